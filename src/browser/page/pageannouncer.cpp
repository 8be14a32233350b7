// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pageannouncer.h"

#include <QAccessible>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

// A world of the program's own for the live regions, apart from the page's and from the one
// the Flash notes run in.
constexpr quint32 liveRegionWorld = QWebEngineScript::UserWorld;

// Watches the document's live regions and hands the text of each one that changed to the
// program; a region's text counts once it is shown.
constexpr char16_t watcher[] = uR"((function () {
  const isLive = (element) => {
    const live = (element.getAttribute('aria-live') || '').toLowerCase();
    const role = (element.getAttribute('role') || '').toLowerCase();
    return (live !== '' && live !== 'off') || role === 'status' || role === 'alert'
        || role === 'log';
  };
  const regionOf = (node) => {
    for (let n = node && node.nodeType === 1 ? node : node && node.parentElement; n;
         n = n.parentElement) {
      if (isLive(n))
        return n;
    }
    return null;
  };
  let announcer = null;
  new QWebChannel(qt.webChannelTransport, (channel) => {
    announcer = channel.objects.announcer;
  });
  const observer = new MutationObserver((records) => {
    const changed = new Set();
    for (const record of records) {
      const region = regionOf(record.target);
      if (region)
        changed.add(region);
    }
    for (const region of changed) {
      if (!announcer || !region.isConnected || region.closest('[aria-hidden="true"]')
          || region.getClientRects().length === 0)
        continue;
      const text = (region.innerText || '').trim();
      if (text !== '') {
        const assertive = (region.getAttribute('role') || '').toLowerCase() === 'alert'
            || (region.getAttribute('aria-live') || '').toLowerCase() === 'assertive';
        announcer.liveRegionChanged(text.slice(0, 1000), assertive);
      }
    }
  });
  observer.observe(document, { subtree: true, childList: true, characterData: true });
})();)";

} // namespace

void PageAnnouncer::prepare(QWebEngineProfile *profile)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelScript.open(QIODevice::ReadOnly))
        return;
    QWebEngineScript script;
    script.setName(QStringLiteral("liveRegions"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(liveRegionWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(channelScript.readAll()) + u'\n'
                         + QString::fromUtf16(watcher));
    profile->scripts()->insert(script);
#else
    Q_UNUSED(profile);
#endif
}

PageAnnouncer::PageAnnouncer(QWebEngineView *view) : QObject(view), m_view(view)
{
    m_newPageTimer.setInterval(100);
    connect(&m_newPageTimer, &QTimer::timeout, this, &PageAnnouncer::checkForTheNewPage);
    QWebEnginePage *page = view->page();
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        if (!ok || !m_view)
            return;
        tellOfTheNewPage();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // What a browser says once a page is in: its name, so that the user knows where the
        // keys now go.
        const QString title = page->title().simplified();
        announce(title.isEmpty() ? QStringLiteral("载入完成")
                                 : QStringLiteral("载入 %1 完成").arg(title.left(maxLength)),
                 false);
#else
        Q_UNUSED(page);
#endif
    });
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    m_pendingTimer.setSingleShot(true);
    connect(&m_pendingTimer, &QTimer::timeout, this, &PageAnnouncer::sendPending);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("announcer"), this);
    page->setWebChannel(m_channel, liveRegionWorld);
#endif
}

void PageAnnouncer::tellOfTheNewPage()
{
    // The page that was there has gone, and with it the element a screen reader named last,
    // which it would name again when asked where the keyboard is. The engine tells nothing of
    // the new page, whose document has the keyboard now, and its accessibility tree shows the
    // page that has gone for a moment after the new one has loaded: the document is named once
    // the tree has it, unless an element of the page has taken the keyboard by then.
    m_newPageChecks = 0;
    m_newPageTimer.start();
}

void PageAnnouncer::checkForTheNewPage()
{
    QWidget *inner = m_view ? m_view->focusProxy() : nullptr;
    if (!QAccessible::isActive() || !inner || !inner->hasFocus() || ++m_newPageChecks > 30) {
        m_newPageTimer.stop();
        return;
    }
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(m_view.data());
    QAccessibleInterface *focused = view ? view->focusChild() : nullptr;
    if (!focused || focused == view || !focused->isValid())
        return;
    const QAccessible::Role role = focused->role();
    if (role != QAccessible::WebDocument && role != QAccessible::Document)
        return;
    if (focused->text(QAccessible::Name) != m_view->page()->title())
        return;
    m_newPageTimer.stop();
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void PageAnnouncer::liveRegionChanged(const QString &text, bool assertive)
{
    // The page decides what its regions show and how often: at most one announcement in each
    // interval, the newest text, and no longer than a few sentences.
    m_pending = text.simplified().left(maxLength);
    m_pendingAssertive = assertive;
    if (m_pending.isEmpty() || m_pendingTimer.isActive())
        return;
    if (m_lastLiveRegion.isValid() && m_lastLiveRegion.elapsed() < intervalMs) {
        m_pendingTimer.start(int(intervalMs - m_lastLiveRegion.elapsed()));
        return;
    }
    sendPending();
}

void PageAnnouncer::sendPending()
{
    if (m_pending.isEmpty())
        return;
    m_lastLiveRegion.start();
    announce(std::exchange(m_pending, QString()), m_pendingAssertive);
}

void PageAnnouncer::announce(const QString &text, bool assertive)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!m_view || !QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(m_view.data(), text);
    event.setPoliteness(assertive ? QAccessible::AnnouncementPoliteness::Assertive
                                  : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(text);
    Q_UNUSED(assertive);
#endif
}
