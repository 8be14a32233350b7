// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PAGESCRIPT_H
#define PAGESCRIPT_H

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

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

#endif // PAGESCRIPT_H
