// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef BROWSERENGINE_H
#define BROWSERENGINE_H

#include <QtCore/qglobal.h>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QRect;
class QString;
class QWidget;
QT_END_NAMESPACE

// What the browser panel needs of a web engine. The panel is the only user; it never learns how
// a call went, so nothing here reports back.
class BrowserEngine
{
public:
    virtual ~BrowserEngine() = default;

    // Puts the engine's view into host, over rect. False when the engine cannot be created.
    virtual bool createView(QWidget *host, const QRect &rect) = 0;
    virtual void setOffline(bool offline) = 0;
    virtual void setSilent(bool silent) = 0;
    // level 0..4, smallest to largest; 2 is the engine's normal size
    virtual void setTextSize(int level) = 0;
    // Returns before the page has loaded or the script has run.
    virtual void navigate(const QString &address) = 0;
    virtual void fitView(const QRect &rect) = 0;
    virtual void focusView() = 0;
    // Ends the engine and every window it opened; safe to call more than once.
    virtual void release() = 0;
};

using BrowserEngineFactory = std::function<std::unique_ptr<BrowserEngine>()>;

// The Qt WebEngine implementation, kept behind this function so that nothing else in the program
// includes a Qt WebEngine header.
std::unique_ptr<BrowserEngine> createWebEngine();

#endif // BROWSERENGINE_H
