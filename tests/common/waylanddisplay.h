// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef WAYLANDDISPLAY_H
#define WAYLANDDISPLAY_H

#include <QDBusConnection>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

// A Wayland desktop of the test's own, with real keyboard and pointer input reaching its clients
// as a user's does:
// - weston on its X11 backend, inside an Xvfb of its own; input through xdotool on that X display.
// - mutter (GNOME's compositor) headless on a virtual monitor; input through its remote-desktop
//   interface on the session bus, as a remote-desktop client gives it.
// - kwin_wayland (KDE Plasma's compositor) on its virtual backend; input through its fake-input
//   protocol, from the marovine-fakeinput helper.
// Each has a runtime folder and a session bus of its own, so that suites can each have one at once.
class WaylandDisplay
{
public:
    enum class Compositor { Weston, Mutter, KWin };

    WaylandDisplay();
    ~WaylandDisplay();

    static QString name(Compositor compositor);
    // What this machine lacks to run the compositor's desktop; empty when nothing.
    static QString missing(Compositor compositor);

    // False when the desktop did not come up, with the compositor's log for the failure
    // message in log(); output size in pixels. second, for mutter only, is a second virtual
    // monitor, right of the first, which stays primary.
    bool start(Compositor compositor, const QSize &size = QSize(1280, 800),
               const QSize &second = QSize());
    // mutter only: the desktop keeps the second monitor alone, as when the first is unplugged,
    // and it becomes primary (org.gnome.Mutter.DisplayConfig, as GNOME's settings apply it).
    bool keepOnlySecondMonitor();
    // kwin only: the output at that scale, as Plasma's display settings set it (kscreen-doctor).
    bool scaleOutput(double scale);
    Compositor compositor() const { return m_compositor; }
    QString log() const;

    // What a Wayland client of this desktop needs, the protocol log of its client side on its
    // standard error included; no X display, so that it cannot fall back to X11.
    QProcessEnvironment clientEnvironment(const QProcessEnvironment &base) const;

    // Real input, at points of the compositor's output. Keys by their X keysym names ("Escape",
    // "Return", "Up", "x"); "alt+F4" holds Alt.
    bool moveTo(const QPoint &point);
    bool moveBy(const QPoint &by);
    // Where the pointer is, and the keys pressed right after it, in one go: the compositor has
    // them all before the program can answer the click.
    bool click(const QString &thenKeys = {});
    bool click(const QPoint &point);
    // Where a client saw the pointer, for the moves after.
    void pointerIsAt(const QPoint &point) { m_pointer = point; }
    // Whether the pointer lands where it is moved to; where not (mutter), a test corrects it.
    bool movesExactly() const { return m_compositor != Compositor::Mutter; }
    bool key(const QString &keys);

private:
    bool startBus();
    bool startWeston(const QSize &size);
    bool startMutter(const QSize &size, const QSize &second);
    bool startKWin(const QSize &size);
    bool waitForSocket();
    bool xdotool(const QStringList &args) const;
    struct RemoteCall
    {
        QString method;
        QVariantList args;
    };
    bool remoteDesktop(const QString &method, const QVariantList &args);
    bool remoteDesktop(const QList<RemoteCall> &calls);
    bool keyCalls(const QString &keys, QList<RemoteCall> &calls) const;
    bool fakeInput(const QStringList &steps);
    static bool keySteps(const QString &keys, QStringList &steps);

    Compositor m_compositor = Compositor::Weston;
    QTemporaryDir m_runtime;
    QString m_socket;
    QString m_busAddress;
    QString m_xDisplay;
    QProcess m_bus;
    QProcess m_server;
    QProcess m_compositorProcess;
    // kwin's input: the fake-input helper, connected for as long as the desktop runs.
    QProcess m_input;
    // mutter's input: a remote-desktop session, which lasts while the connection that made it.
    std::unique_ptr<QDBusConnection> m_connection;
    QString m_session;
    QPoint m_pointer;
    QSize m_second;
};

#endif // WAYLANDDISPLAY_H
