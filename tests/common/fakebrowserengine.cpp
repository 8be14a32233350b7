// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakebrowserengine.h"

#include <QMetaEnum>

FakeBrowserEngine::FakeBrowserEngine(std::shared_ptr<Log> log, bool canCreate)
    : m_log(std::move(log)), m_canCreate(canCreate)
{
    m_log->engine = this;
}

bool FakeBrowserEngine::createView(QWidget *host, const QRect &rect)
{
    m_log->calls.append(QStringLiteral("createView"));
    if (!m_canCreate)
        return false;
    // A real child widget, so that what covers the panel can be looked at.
    m_log->view = new QWidget(host);
    m_log->view->setObjectName(QStringLiteral("fakeView"));
    m_log->view->setFocusPolicy(Qt::StrongFocus);
    m_log->view->setGeometry(rect);
    m_log->view->show();
    m_log->viewRect = rect;
    return true;
}

void FakeBrowserEngine::navigate(const QUrl &address)
{
    m_log->calls.append(QStringLiteral("navigate(%1)").arg(address.toString()));
}

void FakeBrowserEngine::runChoice(const QString &script)
{
    m_log->calls.append(QStringLiteral("runChoice(%1)").arg(script));
}

void FakeBrowserEngine::fitView(const QRect &rect)
{
    m_log->viewRect = rect;
    if (m_log->view)
        m_log->view->setGeometry(rect);
}

void FakeBrowserEngine::focusView()
{
    m_log->viewFocused = true;
    if (m_log->view)
        m_log->view->setFocus();
}

void FakeBrowserEngine::run(Command command)
{
    m_log->calls.append(QStringLiteral("run(%1)").arg(
            QString::fromLatin1(QMetaEnum::fromType<Command>().valueToKey(int(command)))));
}

void FakeBrowserEngine::reloadLostPage()
{
    m_log->calls.append(QStringLiteral("reloadLostPage()"));
}

void FakeBrowserEngine::release()
{
    m_log->calls.append(QStringLiteral("release"));
    delete m_log->view.data();
}

void FakeBrowserEngine::requestClose()
{
    m_log->calls.append(QStringLiteral("requestClose"));
    // Later, as the real page answers.
    QMetaObject::invokeMethod(
            this, [this] { emit (m_log->pageLetsGo ? closeAgreed() : closeRefused()); },
            Qt::QueuedConnection);
}

BrowserEngineFactory FakeBrowserEngine::factory(std::shared_ptr<Log> log, bool canCreate)
{
    return [log, canCreate]() -> std::unique_ptr<BrowserEngine> {
        return std::make_unique<FakeBrowserEngine>(log, canCreate);
    };
}
