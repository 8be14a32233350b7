// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "addressline.h"

#include "browser/addresstext.h"
#include "browser/page/enginepage.h"

#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

AddressLine::AddressLine(QWebEngineView *view) : QLineEdit(view), m_view(view)
{
    setObjectName(QStringLiteral("addressLine"));
    setReadOnly(true);
    // Read, selected and copied with the mouse, and reached by Tab from the page's last element
    // (Shift+Tab from its first), as a browser's address bar is; the next Tab goes on into the
    // page.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("地址"));
    // The view lays its page out inside its contents rectangle.
    view->setContentsMargins(0, sizeHint().height(), 0, 0);
    view->installEventFilter(this);
    if (auto *page = qobject_cast<EnginePage *>(view->page()))
        connect(page, &EnginePage::shownAddressChanged, this, &AddressLine::showAddress);
    else
        connect(view->page(), &QWebEnginePage::urlChanged, this, &AddressLine::showAddress);
    showAddress();
    place();
    show();
}

void AddressLine::showAddress()
{
    if (const auto *page = qobject_cast<const EnginePage *>(m_view->page()))
        setText(readableAddress(page->shownAddress(), page->documentOrigin()));
    else
        setText(readableAddress(m_view->page()->url()));
    setCursorPosition(0);
    // Qt WebEngine shows assistive technology only the page among the view's children (its
    // accessible interface for the view lists nothing else, in 6.4 and in 6.8), so the window
    // says its address too.
    m_view->setAccessibleDescription(text());
}

void AddressLine::place()
{
    setGeometry(0, 0, m_view->width(), m_view->contentsMargins().top());
    raise();
}

bool AddressLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        place();
    return QLineEdit::eventFilter(watched, event);
}
