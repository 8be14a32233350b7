// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PAGESCRIPT_H
#define PAGESCRIPT_H

#include <QApplication>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

// Runs script in the page and waits for its value; "<no answer>" after timeoutMs. The state is
// shared with the callback, which may still come after a timeout.
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 30000)
{
    struct Answer
    {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, timeoutMs))
        return QStringLiteral("<no answer>");
    return answer->value;
}

// Where the element with that id is drawn, in the page's coordinates (for a click on the view's
// focus proxy), once the page has been painted; a null point when it is not there in time.
inline QPoint centreOf(QWebEnginePage *page, const QString &id, int timeoutMs = 30000)
{
    const QString painted = QStringLiteral(
            "if (!window.paintWatch) { window.paintWatch = true;"
            " requestAnimationFrame(function () { requestAnimationFrame("
            " function () { window.painted = true; }); }); }"
            " window.painted === true");
    if (!QTest::qWaitFor([&] { return evaluate(page, painted).toBool(); }, timeoutMs))
        return QPoint();
    const QVariantList box =
            evaluate(page,
                     QStringLiteral("(function () { const r = document.getElementById('%1')"
                                    ".getBoundingClientRect();"
                                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                             .arg(id))
                    .toList();
    return box.size() == 2 ? QPoint(box.at(0).toInt(), box.at(1).toInt()) : QPoint();
}

// The engine's view inside the browser panel.
inline QWebEngineView *viewOf(const QWidget *panel)
{
    return panel->findChild<QWebEngineView *>();
}

// The windows pages opened: visible top-level views (the panel's own view is a child).
inline QList<QWebEngineView *> pageOpenedWindows()
{
    QList<QWebEngineView *> views;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (auto *view = qobject_cast<QWebEngineView *>(widget); view && view->isVisible())
            views.append(view);
    }
    return views;
}

#endif // PAGESCRIPT_H
