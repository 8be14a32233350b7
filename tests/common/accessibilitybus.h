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

    // From here on what that application tells of the text of its fields is followed, as a
    // screen reader hears it (tests/common/atspi-text.py): false when the listener did not
    // come up.
    bool followText(const QString &application);
    // The text events since followText(), in order, each {"event" (such as
    // "object:text-changed:insert"), "role", "name", "states", "data" (the text the event
    // carries), "text" and "selected" (what the field's text interface then answers)}.
    QList<QJsonObject> textEvents();

    // Depth-first, the nodes of a tree (or subtree) whose role is role.
    static QList<QJsonObject> nodesWithRole(const QJsonObject &node, const QString &role);
    // The first node of that role and name, or an empty object.
    static QJsonObject findNode(const QJsonObject &node, const QString &role, const QString &name);
    static bool hasState(const QJsonObject &node, const QString &state);

private:
    // A listener script's JSON lines: started, and read so far.
    struct Listener
    {
        QProcess process;
        QByteArray output;
    };
    bool startListener(Listener &listener, const char *script, const QString &application);
    static QList<QJsonObject> events(Listener &listener);

    QTemporaryDir m_dir;
    QProcess m_sessionBus;
    QProcess m_launcher;
    Listener m_focusListener;
    Listener m_textListener;
    QString m_address;
    bool m_up = false;
};

#endif // ACCESSIBILITYBUS_H
