// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browserpanel.h"

#include "browserengine.h"

#include <QPalette>
#include <QResizeEvent>

BrowserPanel::BrowserPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("浏览器"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

BrowserPanel::~BrowserPanel()
{
    if (m_engine)
        m_engine->release();
}

bool BrowserPanel::create(std::unique_ptr<BrowserEngine> engine)
{
    if (!engine || !engine->createView(this, rect())) {
        if (engine)
            engine->release();
        return false;
    }
    m_engine = std::move(engine);
    m_engine->setOffline(m_offline);
    m_engine->setSilent(m_silent);
    m_engine->setTextSize(m_fontSize);
    if (!m_url.isEmpty())
        m_engine->navigate(m_url);
    return true;
}

void BrowserPanel::setUrl(const QString &address)
{
    m_url = address;
    if (m_engine)
        m_engine->navigate(m_url);
}

void BrowserPanel::setWidth(int width)
{
    resize(width, height());
    fitView();
}

void BrowserPanel::setHeight(int height)
{
    resize(width(), height);
    fitView();
}

void BrowserPanel::fitView()
{
    if (m_engine)
        m_engine->fitView(rect());
}

void BrowserPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitView();
}

void BrowserPanel::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_engine)
        m_engine->focusView();
}
