// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PAGEWINDOWS_H
#define PAGEWINDOWS_H

#include <QList>
#include <QPointer>

#include <functional>
#include <utility>

QT_BEGIN_NAMESPACE
class QWebEngineView;
QT_END_NAMESPACE

class EnginePage;
class EngineView;

// The windows the pages open: whether one opens (only in the moment after the user's click, key
// or choice, and one for each), where (over the opener's screen, as the page asks within it),
// with the keyboard only when the user asked for it, and with a caption and an address line
// that say whose it is.
class PageWindows
{
public:
    // makeView: a view with a new page of the engine's profile, parentless. adopted: told of
    // each window's page, once the window closes itself when the page asks.
    explicit PageWindows(std::function<EngineView *()> makeView,
                         std::function<void(EnginePage *)> adopted);

    // The window for the page of opener that asks for one, or nullptr when it may not have one.
    QWebEngineView *open(EngineView *opener);
    // The windows open now.
    QList<QPointer<EngineView>> windows() const;
    // Hands over the windows open now, which this no longer knows.
    QList<QPointer<EngineView>> take() { return std::exchange(m_windows, {}); }

private:
    std::function<EngineView *()> m_makeView;
    std::function<void(EnginePage *)> m_adopted;
    QList<QPointer<EngineView>> m_windows;
};

#endif // PAGEWINDOWS_H
