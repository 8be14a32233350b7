// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browserpanel.h"

#include "addresstext.h"
#include "common/windowsystem.h"
#include "nopagenotice.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

BrowserPanel::BrowserPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("浏览器"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_bubble = new QLabel(this);
    m_bubble->setObjectName(QStringLiteral("statusBubble"));
    m_bubble->setTextFormat(Qt::PlainText);
    m_bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bubble->setFocusPolicy(Qt::NoFocus);
    m_bubble->setFrameShape(QFrame::Box);
    m_bubble->setMargin(2);
    m_bubble->setAutoFillBackground(true);
    m_bubble->setBackgroundRole(QPalette::ToolTipBase);
    m_bubble->setForegroundRole(QPalette::ToolTipText);
    m_bubble->hide();

    m_notice = new NoPageNotice(this);
    m_notice->hide();
    connect(m_notice, &NoPageNotice::reloadRequested, this, [this] {
        showNoPageNotice(false);
        if (m_engine)
            m_engine->reloadLostPage();
    });
}

BrowserPanel::~BrowserPanel()
{
    setBusy(false);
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
    connect(m_engine.get(), &BrowserEngine::addressChanged, this,
            [this](const QUrl &address, const QUrl &origin) {
                m_shownAddress = address;
                m_origin = origin;
                emit addressChanged(address, origin);
            });
    connect(m_engine.get(), &BrowserEngine::linkHovered, this, [this](const QUrl &link) {
        m_hovered = link;
        updateBubble();
    });
    connect(m_engine.get(), &BrowserEngine::loadProgress, this, &BrowserPanel::onLoadProgress);
    connect(m_engine.get(), &BrowserEngine::closeAgreed, this, &BrowserPanel::closeAgreed);
    connect(m_engine.get(), &BrowserEngine::closeRefused, this, &BrowserPanel::closeRefused);
    connect(m_engine.get(), &BrowserEngine::drawableChanged, this,
            [this](bool drawable) { showNoPageNotice(!drawable); });
    if (!m_url.isEmpty())
        m_engine->navigate(QUrl(m_url));
    return true;
}

void BrowserPanel::setUrl(const QString &address)
{
    m_url = address;
    if (m_engine)
        m_engine->navigate(QUrl(m_url));
}

void BrowserPanel::runChoice(const QString &itemScript)
{
    m_url = itemScript;
    static constexpr QLatin1StringView scriptScheme("javascript:");
    if (m_engine)
        m_engine->runChoice(itemScript.startsWith(scriptScheme, Qt::CaseInsensitive)
                                    ? itemScript.sliced(scriptScheme.size())
                                    : itemScript);
}

void BrowserPanel::run(BrowserEngine::Command command)
{
    if (m_engine)
        m_engine->run(command);
}

void BrowserPanel::requestClose()
{
    if (m_engine)
        m_engine->requestClose();
    else
        QMetaObject::invokeMethod(this, &BrowserPanel::closeAgreed, Qt::QueuedConnection);
}

void BrowserPanel::focusPage()
{
    if (m_engine)
        m_engine->focusView();
    else
        setFocus(Qt::OtherFocusReason);
}

void BrowserPanel::onLoadProgress(const QUrl &address, int percent)
{
    m_loading = percent < 100 ? address : QUrl();
    setBusy(percent < 100);
    updateBubble();
}

void BrowserPanel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The engine's view sets the page's own pointer on a widget of its own, over anything the
    // panel could set; while a page loads, the program's pointer is the one that tells.
    // WORKAROUND for QTBUG-117067 (fixed in Qt 6.6.1, qtwayland f2c95767; 6cc9cdbfd on dev): an
    // animated pointer, as the busy one is in most cursor themes, lets a frame callback reach a
    // deleted object now and then, and the program dies in the middle of a load. There the page
    // loads with the plain pointer.
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 1)
    if (onWayland())
        return;
#endif
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

QString BrowserPanel::bubbleText() const
{
    return m_bubble->isVisibleTo(this) ? m_bubble->text() : QString();
}

QRect BrowserPanel::shownRect() const
{
    const QWidget *top = window();
    if (top == this)
        return rect();
    return rect() & QRect(mapFrom(top, QPoint(0, 0)), top->size());
}

void BrowserPanel::watchWindow()
{
    if (m_watchedWindow == window())
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window();
    if (m_watchedWindow != this)
        m_watchedWindow->installEventFilter(this);
}

void BrowserPanel::showNoPageNotice(bool shown)
{
    if (shown == m_notice->isVisibleTo(this))
        return;
    // The keyboard goes with it where it was the page's: Enter reloads, Esc is the window's.
    QWidget *focus = window()->focusWidget();
    const bool hadPage = !focus || focus == this || isAncestorOf(focus);
    if (!shown) {
        const bool hadNotice = focus && m_notice->isAncestorOf(focus);
        m_notice->hide();
        if (hadNotice && m_engine)
            m_engine->focusView();
        return;
    }
    watchWindow();
    placeNoPageNotice();
    m_notice->raise();
    m_notice->show();
    if (hadPage)
        m_notice->reloadButton()->setFocus(Qt::OtherFocusReason);
}

void BrowserPanel::placeNoPageNotice()
{
    m_notice->setGeometry(shownRect());
}

void BrowserPanel::updateBubble()
{
    // A link under the pointer says more than the page that is loading.
    const QUrl &address = m_hovered.isEmpty() ? m_loading : m_hovered;
    const QString prefix = m_hovered.isEmpty() && !m_loading.isEmpty()
            ? QStringLiteral("正在载入 ")
            : QString();
    const QString text = address.isEmpty() ? QString() : prefix + readableAddress(address);
    if (text.isEmpty()) {
        m_bubble->hide();
        return;
    }
    watchWindow();
    const QRect shown = shownRect();
    const QFontMetrics metrics = m_bubble->fontMetrics();
    const int chrome = 2 * (m_bubble->margin() + m_bubble->frameWidth());
    const int widest = qMax(chrome + metrics.averageCharWidth() * 8, shown.width() / 2);
    // Shortened as the corner is: the site's own domain stays whole.
    const QString fitted = fittedAddress(text, siteHostOf(address), metrics, widest - chrome);
    m_bubble->setText(fitted);
    m_bubble->setToolTip(text);
    m_bubble->setAccessibleName(text);
    const QSize size(qMin(widest, metrics.horizontalAdvance(fitted) + chrome + 2),
                     metrics.height() + chrome);
    m_bubble->setGeometry(QRect(QPoint(shown.left(), shown.bottom() - size.height() + 1), size));
    m_bubble->raise();
    m_bubble->show();
}

bool BrowserPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        if (m_bubble->isVisibleTo(this))
            updateBubble();
        if (m_notice->isVisibleTo(this))
            placeNoPageNotice();
    }
    return QWidget::eventFilter(watched, event);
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
    if (m_bubble->isVisibleTo(this))
        updateBubble();
    if (m_notice->isVisibleTo(this))
        placeNoPageNotice();
}

void BrowserPanel::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_engine)
        m_engine->focusView();
}
