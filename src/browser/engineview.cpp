#include "engineview.h"

EngineView::EngineView(QWidget *parent) : QWebEngineView(parent) { }

QWebEngineView *EngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type);
    return m_opener ? m_opener() : nullptr;
}
