// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef TST_WINDOWSRULES_H
#define TST_WINDOWSRULES_H

#include "fakebrowserengine.h"

#include <QObject>

#include <memory>

class DefaultBrowserRecorder;

// In a header of its own so that the class's moc output needs nothing of the source: the source
// is syntax-checked for Windows on Linux too, where this suite is not built.
class TestWindowsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mainWindowRectangleIsThePrimaryMonitor();
    void mainWindowMaximizesAndComesBack();
    void usageWindowIsCentredOwnedAndOffTheTaskbar();
    void programExitCode_data();
    void programExitCode();
    void registryKeyComesBackAsItWas_data();
    void registryKeyComesBackAsItWas();
    void saveDialogLeavesTheRegistryAsItWas();

private:
    std::shared_ptr<FakeBrowserEngine::Log> m_log;
    std::unique_ptr<DefaultBrowserRecorder> m_browser;
};

#endif // TST_WINDOWSRULES_H
