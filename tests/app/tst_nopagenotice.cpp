// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mainwindow.h"
#include "app/settings.h"
#include "browser/browserpanel.h"
#include "browser/nopagenotice.h"
#include "defaultbrowserrecorder.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "processkill.h"
#include "testmain.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

// The main window with the real engine, in this process, when the engine can no longer start the
// process that draws pages: the panel says so in a widget of its own, over the page, with
// 重新加载, which brings the page back once a renderer can start again; Esc still closes the
// window.
class TestNoPageNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void shownWhileNoRendererCanStart_data();
    void shownWhileNoRendererCanStart();
};

namespace {

const QByteArray spacePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body><p>space</p>
<script>fetch('/loaded');</script>
</body></html>)");

constexpr int loadTimeout = 30000;

// Every renderer is forked from one of the engine's zygotes, with its limits: a little more room
// than a zygote holds is enough for it to go on, and far from enough for a renderer, which dies
// as it starts.
bool limitAddressSpace(const QList<qint64> &zygotes, QList<rlimit> *before)
{
    for (qint64 pid : zygotes) {
        QFile status(u"/proc/%1/status"_s.arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray all = status.readAll();
        const qsizetype at = all.indexOf("VmSize:");
        if (at < 0)
            return false;
        const rlim_t held = all.mid(at + 7, all.indexOf('\n', at) - at - 7)
                                    .replace("kB", "")
                                    .trimmed()
                                    .toULongLong()
                * 1024;
        const rlimit limit { held + (rlim_t(512) << 20), RLIM_INFINITY };
        rlimit old {};
        if (held == 0 || ::prlimit(pid_t(pid), RLIMIT_AS, &limit, &old) != 0)
            return false;
        before->append(old);
    }
    return true;
}

bool restoreAddressSpace(const QList<qint64> &zygotes, const QList<rlimit> &before)
{
    for (qsizetype i = 0; i < zygotes.size(); ++i) {
        if (::prlimit(pid_t(zygotes.at(i)), RLIMIT_AS, &before.at(i), nullptr) != 0)
            return false;
    }
    return true;
}

} // namespace

void TestNoPageNotice::shownWhileNoRendererCanStart_data()
{
    // How the renderer is kept from starting: every renderer forked with too little address
    // space, until the limit is lifted; or its zygote killed, for good (for the rest of this
    // process too, so last).
    QTest::addColumn<QString>("how");
    QTest::newRow("address space, then 重新加载") << u"address space"_s;
    QTest::newRow("zygote killed, Esc closes") << u"zygote"_s;
}

void TestNoPageNotice::shownWhileNoRendererCanStart()
{
    QFETCH(QString, how);
    LocalServer server;
    server.addPage(u"/space.html"_s, spacePage);
    server.addPage(u"/loaded"_s, "yes", "text/plain");
    DefaultBrowserRecorder browser;
    const Settings settings { server.url(u"/space.html"_s).toString(),
                              u"https://maker.example.org/"_s };
    QPointer<MainWindow> window = new MainWindow(settings, createWebEngine);
    QVERIFY(window->isLoaded());
    window->showOverDisplay();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().contains(u"/loaded"_s), loadTimeout);
    BrowserPanel *panel = window->panel();
    NoPageNotice *notice = panel->noPageNotice();
    QVERIFY(!notice->isVisible());

    const qint64 self = QCoreApplication::applicationPid();
    const QList<qint64> zygotes = MarovineProcess::engineProcessesOf(self, u"zygote"_s);
    const QList<qint64> renderers = MarovineProcess::engineProcessesOf(self, u"renderer"_s);
    QVERIFY(!zygotes.isEmpty() && !renderers.isEmpty());
    QList<rlimit> before;
    if (how == u"zygote"_s) {
        for (qint64 pid : zygotes)
            QVERIFY(killProcess(pid));
    } else {
        QVERIFY(limitAddressSpace(zygotes, &before));
    }
    for (qint64 pid : renderers)
        QVERIFY(killProcess(pid));

    // The program's own words, over the part of the panel the window shows, whose button has
    // the keyboard the page had.
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), loadTimeout);
    const auto *heading = notice->findChild<QLabel *>(u"heading"_s);
    const auto *explanation = notice->findChild<QLabel *>(u"explanation"_s);
    QVERIFY(heading && explanation);
    QCOMPARE(heading->text(), u"无法显示此页面"_s);
    QVERIFY(explanation->text().contains(u"地址空间"_s));
    QCOMPARE(notice->reloadButton()->text(), u"重新加载"_s);
    QCOMPARE(notice->geometry(), panel->rect() & QRect(panel->mapFrom(window, QPoint(0, 0)),
                                                       window->size()));
    QVERIFY(notice->reloadButton()->hasFocus());

    if (how == u"zygote"_s) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(browser.opened().size(), 1);
        return;
    }

    // Once renderers can start again, 重新加载 brings the page back, and the notice goes.
    QVERIFY(restoreAddressSpace(zygotes, before));
    const qsizetype loads = server.requests().count(u"/loaded"_s);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().count(u"/loaded"_s) > loads, loadTimeout);
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(panel->shownAddress(), server.url(u"/space.html"_s));
    delete window.data();
}

MAROVINE_TEST_MAIN(TestNoPageNotice)
#include "tst_nopagenotice.moc"
