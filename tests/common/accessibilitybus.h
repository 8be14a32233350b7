// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ACCESSIBILITYBUS_H
#define ACCESSIBILITYBUS_H

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A session bus and an accessibility bus of their own, as a desktop with a screen reader has
// them, for the programs a test starts; the test process itself stays off them. The tree is read
// the way a screen reader reads it, through AT-SPI (tests/common/atspi-tree.py).
class AccessibilityBus
{
public:
    AccessibilityBus();
    ~AccessibilityBus();

    // Both buses are up.
    bool isUp() const { return m_up; }

    // What a screen reader sets when it starts and clears when it stops (ScreenReaderEnabled and
    // IsEnabled of org.a11y.Status).
    bool setScreenReaderEnabled(bool enabled);

    // The environment for a program to start on these buses.
    QProcessEnvironment environment(QProcessEnvironment base
                                    = QProcessEnvironment::systemEnvironment()) const;

    // The accessible tree of the application of that name: {"found", "tree"}; with focusRole,
    // the first node of that role and name is focused first ({"focused"}). Empty on failure.
    QJsonObject tree(const QString &application, const QString &focusRole = QString(),
                     const QString &focusName = QString()) const;

    // From here on the focus of that application is followed, as a screen reader follows it:
    // false when the listener did not come up.
    bool followFocus(const QString &application);
    // The accessibles that gained the focus and the windows that became active since
    // followFocus(), last one last, each {"event": "focus" or "window", "role", "name", "states"}.
    QList<QJsonObject> focusEvents();
    // The last of them, or an empty object.
    QJsonObject lastFocus();

    // Depth-first, the nodes of a tree (or subtree) whose role is role.
    static QList<QJsonObject> nodesWithRole(const QJsonObject &node, const QString &role);
    // The first node of that role and name, or an empty object.
    static QJsonObject findNode(const QJsonObject &node, const QString &role, const QString &name);
    static bool hasState(const QJsonObject &node, const QString &state);

private:
    QTemporaryDir m_dir;
    QProcess m_sessionBus;
    QProcess m_launcher;
    QProcess m_focusListener;
    QByteArray m_focusOutput;
    QString m_address;
    bool m_up = false;
};

#endif // ACCESSIBILITYBUS_H
