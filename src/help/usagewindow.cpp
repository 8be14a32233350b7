// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "usagewindow.h"

#include "common/modal.h"
#include "common/placement/outerframe.h"
#include "common/placement/screenpixels.h"
#include "common/windowsframe.h"
#include "common/x11frame.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The fallback face that draws the Chinese lines is taller than a 14-pixel line of the label's
// own face; at its natural height the fourth line would fall below the label's bottom edge.
// Every line, the empty ones too, is held at this height: 7 lines take 112 of the 123 pixels.
constexpr int lineHeight = 16;

QString labelMarkup(const QString &text)
{
    // Rich text only for the fixed line height: the text is escaped, and pre-wrap keeps its
    // spaces and breaks as written, each CR LF one line break.
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    return u"<p style=\"margin:0; white-space:pre-wrap; line-height:%1px; "
           u"-qt-line-height-type:fixed\">"_s.arg(lineHeight)
            + shown.toHtmlEscaped() + u"</p>"_s;
}

QFont labelFont()
{
    // No face of its own: the default face, which on these desktops reaches the Chinese glyphs
    // through fontconfig's fallback.
    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Requests in the screen's pixels before a window manager with ideas of its own is left with
// them.
constexpr int fitsInScreenPixels = 3;

constexpr Qt::WindowFlags usageWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

QString usageText()
{
    return u"打开此工具后首先登录需要装扮的QQ号，登录后在工具顶上菜单\r\n\r\n"
           u"栏里选择物品查看效果，不喜欢的话，再重复选择一次就能去掉\r\n\r\n"
           u"了，选择好物品后，点一下空间上的“自定义”，最后把物品拖\r\n\r\n"
           u"放到适当的位置再点空间上的“保留”就可以了！"_s;
}

UsageWindow::UsageWindow(const QString &caption, QWidget *parent)
    : QDialog(parent, usageWindowFlags)
{
    setObjectName(u"UsageWindow"_s);
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    // Until the window manager has framed the window its frame is not known, so the outer size
    // is first given to the client area; fitOuterFrame() takes the frame off once it is known.
    setFixedSize(outerSize());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(centredPosition(screen->geometry()));

    m_label = new QLabel(this);
    m_label->setObjectName(u"标签1"_s);
    m_label->setGeometry(labelRect());
    m_label->setFont(labelFont());
    QPalette text = m_label->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(text);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setText(labelMarkup(usageText()));
    // A screen reader reads the text as written, four lines with an empty one between each two,
    // not whatever the markup for the line height makes of it.
    m_label->setAccessibleName(QString(usageText()).replace(u"\r\n"_s, u"\n"_s));
}

QPoint UsageWindow::centredPosition(const QRect &display)
{
    return centredOn(display, outerSize());
}

void UsageWindow::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    fitOuterFrame();
}

void UsageWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitOuterFrame();
}

void UsageWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Windows frames the window as it is made, so no move or resize need follow the show; the fit
    // waits until Qt has put its own rectangle on screen.
    if (WindowsFrame::isAvailable())
        QMetaObject::invokeMethod(this, &UsageWindow::fitOuterFrame, Qt::QueuedConnection);
}

void UsageWindow::fitOuterFrame()
{
    if (m_frameFitted || !isVisible())
        return;
    if (WindowsFrame::isAvailable()) {
        fitWindowRectangle();
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && OuterFrame::inScreenPixels()) {
        // In the screen's own pixels: at a scale factor Qt's cannot make an odd frame end on
        // the designed size. Designed in the program's pixels: each is that many of the
        // screen's, from the monitor's corner.
        const std::optional<QRect> outer = OuterFrame::of(this);
        if (!outer)
            return;
        const QRect wanted
                = inScreenPixels(screen, QRect(centredPosition(screen->geometry()), outerSize()));
        // A window manager that insists on another place or size keeps it.
        if (*outer == wanted || ++m_fits > fitsInScreenPixels) {
            m_frameFitted = true;
            return;
        }
        OuterFrame::request(this, wanted);
        return;
    }
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    if (outer.size() == outerSize() || outer.size() == inner.size())
        return;
    // Once only: a window manager that insists on another size keeps it.
    m_frameFitted = true;
    setFixedSize(outerSize().shrunkBy(OuterFrame::margins(this)));
    if (screen)
        move(centredPosition(screen->geometry()));
}

void UsageWindow::fitWindowRectangle()
{
    // The outer size is Windows' window rectangle, which counts the invisible borders that Qt's
    // frame leaves out; in the screen's pixels, so scaled as Qt scales the window.
    m_frameFitted = true;
    const qreal ratio = devicePixelRatio();
    const QSize outer = (QSizeF(outerSize()) * ratio).toSize();
    const std::optional<QSize> client = WindowsFrame::clientSizeFor(windowHandle(), outer);
    if (!client)
        return;
    // The fixed size bounds the window rectangle too, so it goes first.
    setFixedSize((QSizeF(*client) / ratio).toSize());
    WindowsFrame::requestOuterGeometry(
            windowHandle(), QRect(centredOn(WindowsFrame::primaryDisplay(), outer), outer));
}

bool openUsageWindow(const QString &caption, QWidget *over)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        auto *open = qobject_cast<UsageWindow *>(widget);
        // A hidden one has been closed and is on its way out.
        if (!open || !open->isVisible())
            continue;
        if (open->isMinimized()) {
            open->showNormal();
        } else {
            open->raise();
            open->activateWindow();
        }
        return true;
    }

    if (!QGuiApplication::primaryScreen())
        return false;
#ifdef Q_OS_WIN
    // On Windows a dialog without a parent gets a taskbar button of its own, and one with a
    // parent shares the parent's. A hidden owner of its own keeps it off the taskbar without
    // tying it to the main window. (On X11 execModal() makes it transient for the main window,
    // and it asks taskbars to leave it out.)
    QWidget owner;
    owner.winId();
    UsageWindow window(caption, &owner);
#else
    UsageWindow window(caption);
#endif
    // Making the native window now is what can fail; then nothing has been shown yet.
    window.winId();
    if (!window.windowHandle() || !window.windowHandle()->handle())
        return false;
    // No taskbar button of its own under any window manager, whatever it makes of the window's
    // transient parent.
    X11Frame::keepOffTaskbar(window.windowHandle());
    execModal(window, over);
    return true;
}
