// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef FAKEBROWSERENGINE_H
#define FAKEBROWSERENGINE_H

#include "browser/browserengine.h"

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>

// Records every call the panel makes, in order, as text: "navigate(http://...)",
// "runChoice(window.top...)", "run(Reload)". The log
// outlives the engine (the panel owns and destroys it), so tests keep a shared pointer to it.
class FakeBrowserEngine : public BrowserEngine
{
public:
    struct Log
    {
        QStringList calls;
        QRect viewRect;
        bool viewFocused = false;
        QPointer<QWidget> view;
        // The engine while it lives, for a test to send its signals as the real one would.
        QPointer<FakeBrowserEngine> engine;
        // How the page answers requestClose(): false, the user stays.
        bool pageLetsGo = true;
    };

    explicit FakeBrowserEngine(std::shared_ptr<Log> log, bool canCreate = true);

    bool createView(QWidget *host, const QRect &rect) override;
    void navigate(const QUrl &address) override;
    void runChoice(const QString &script) override;
    void fitView(const QRect &rect) override;
    void focusView() override;
    void run(Command command) override;
    void reloadLostPage() override;
    void release() override;
    void requestClose() override;

    // A factory for MainWindow that hands out fakes writing into log.
    static BrowserEngineFactory factory(std::shared_ptr<Log> log, bool canCreate = true);

private:
    std::shared_ptr<Log> m_log;
    bool m_canCreate = true;
};

#endif // FAKEBROWSERENGINE_H
