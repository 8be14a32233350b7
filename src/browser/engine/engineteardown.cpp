// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engineteardown.h"

#include "browser/dialogs/pagedialogs.h"
#include "browser/page/enginepage.h"
#include "browser/page/engineview.h"

#include <QWebEngineProfile>

void tearDownEngine(const QList<QPointer<EngineView>> &views, QWebEngineProfile *profile)
{
    const auto teardown = [views, profile] {
        // Pages must go before the profile they belong to.
        for (const QPointer<EngineView> &view : views)
            delete view.data();
        delete profile;
    };
    if (!pageDialogsRunning()) {
        teardown();
        return;
    }

    // A page is waiting in one of its dialogs, deep inside a call of the engine's: deleting the
    // page now would pull the engine's own state from under that call. The pages leave their
    // windows now; once the last dialog has returned, deleteLater() has them go as soon as that
    // call is back in the event loop, or as QApplication::exec() returns if the loop has ended.
    // Either way before the application goes and Qt Quick's scene graph with it: a page left
    // for the engine to release after that takes the program down as its view closes.
    // (aboutToQuit comes too early for this: Qt 6.8 sends it as soon as quit() is asked, before
    // the main window's children, this engine among them, have gone.)
    for (const QPointer<EngineView> &view : std::as_const(views)) {
        if (auto *page = qobject_cast<EnginePage *>(view->page()))
            page->setClosing();
        view->hide();
        view->setParent(nullptr);
    }
    auto *pending = new QObject;
    QObject::connect(pending, &QObject::destroyed, teardown);
    whenPageDialogsEnd([pending] { pending->deleteLater(); });
    rejectPageDialogs();
}
