// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef TESTMAIN_H
#define TESTMAIN_H

#include "app/startup.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// The platforms with a real display: X11, Wayland and Windows' own.
inline bool onRealDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland")
            || platform == QLatin1String("windows");
}

// Like QTEST_MAIN, but the engine is prepared the way the program prepares it, and a run without
// a display stops at once instead of skipping what needs one.
#define MAROVINE_TEST_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        prepareEngineStart(); \
        QApplication app(argc, argv); \
        if (!onRealDisplay()) { \
            qCritical("These tests need a real display (xcb, wayland or windows), not the " \
                      "\"%s\" platform", \
                      qPrintable(QGuiApplication::platformName())); \
            return 2; \
        } \
        prepareEngineView(); \
        describeApplication(); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

// Call from init(): any Qt warning during a test function fails it.
inline void failOnAnyWarning()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

#endif // TESTMAIN_H
