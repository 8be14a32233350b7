// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Time from a catalogue entry's trigger to the page's space_addItem running, over many choices,
// beside the bare engine's script round trip measured in the same run.
//
//   cmake --build <build> --target marovine_bench_dispatch
//   xvfb-run -a -s "-screen 0 1024x768x24" <build>/bench/dispatch/marovine_bench_dispatch [choices]
//
// A real MainWindow with the real engine shows a local page (a data: address, so no server is
// involved) whose space_addItem sets the page title to a new value; the title's change is how the
// program side sees that the call ran. Three series run interleaved, one sample of each per round,
// so that whatever the machine does meanwhile falls on all of them alike:
//   entry:      QAction::trigger() on a catalogue entry -> title changed
//   bare/title: QWebEnginePage::runJavaScript(same call) -> title changed
//   bare/reply: QWebEnginePage::runJavaScript(same call) -> its result callback
// "entry" and "bare/title" share the way back, so their difference is what the menus, the
// window's dispatch and the panel add; "bare/reply" is the engine's plain round trip the goal is set against.

#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/startup.h"
#include "browser/browserpanel.h"
#include "catalogue/cataloguemenus.h"
#include "catalogue/decorationcatalogue.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int warmUpRounds = 100;
constexpr int defaultRounds = 2000;
constexpr int sampleTimeoutMs = 10000;

const QString benchPage = uR"(<!doctype html>
<html><head><meta charset="utf-8"><title>0</title>
<script>
window.seen = 0;
window.space_addItem = function () {
    window.seen += 1;
    document.title = String(window.seen);
};
</script></head><body>space</body></html>)"_s;

// The main window opens the maker's home page as it goes; here that lands nowhere.
class UrlSink : public QObject
{
    Q_OBJECT

public:
    UrlSink()
    {
        QDesktopServices::setUrlHandler(u"http"_s, this, "open");
        QDesktopServices::setUrlHandler(u"https"_s, this, "open");
    }
    ~UrlSink() override
    {
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QDesktopServices::unsetUrlHandler(u"https"_s);
    }

public Q_SLOTS:
    void open(const QUrl &) { }
};

struct Series
{
    const char *name;
    std::vector<double> ms;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::max(1.0, fraction * double(values.size()) + 0.999999)) - 1;
    return values[std::min(rank, values.size() - 1)];
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;

    prepareEngineStart();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    UrlSink sink;

    const QString address = u"data:text/html;charset=utf-8;base64,"_s
            + QString::fromLatin1(benchPage.toUtf8().toBase64());
    auto *window
            = new MainWindow(Settings { address, u"http://127.0.0.1:9/maker"_s }, createWebEngine);
    if (!window->isLoaded()) {
        std::fprintf(stderr, "the main window could not be loaded\n");
        return 1;
    }
    QWebEngineView *view = window->panel()->findChild<QWebEngineView *>();
    QWebEnginePage *page = view->page();
    window->showOverDisplay();

    // Each wait ends in a nested loop, the same for every series.
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    auto wait = [&] {
        guard.start(sampleTimeoutMs);
        loop.exec();
        guard.stop();
        return !timedOut;
    };

    bool loaded = false;
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    if (!wait() || !loaded) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }

    // The page counts its calls; a sample ends when the title shows the count it waits for.
    int calls = 0;
    Clock::time_point seenAt;
    bool awaitingTitle = false;
    QObject::connect(page, &QWebEnginePage::titleChanged, &loop, [&](const QString &title) {
        if (awaitingTitle && title == QString::number(calls)) {
            seenAt = Clock::now();
            awaitingTitle = false;
            loop.quit();
        }
    });

    QList<std::pair<QAction *, QString>> entries;
    const DecorationCatalogue &catalogue = DecorationCatalogue::instance();
    for (int c = 1; c <= catalogue.count(); ++c) {
        for (int i = 1; i <= catalogue.category(c)->count(); ++i) {
            auto *action
                    = window->menuBar()->findChild<QAction *>(u"catalogue/%1/%2"_s.arg(c).arg(i));
            const QString script = itemScriptFor(*catalogue.item(c, i));
            entries.append({ action, script.mid(qsizetype(std::strlen("javascript:"))) });
        }
    }

    Series entry { "entry trigger -> space_addItem ran", {} };
    Series bareTitle { "bare runJavaScript -> space_addItem ran", {} };
    Series bareReply { "bare runJavaScript round trip", {} };
    Series triggerCall { "trigger() itself returns after", {} };

    for (int round = -warmUpRounds; round < rounds; ++round) {
        const auto &[action, script] = entries.at((round + warmUpRounds) % entries.size());
        const bool keep = round >= 0;

        ++calls;
        awaitingTitle = true;
        const Clock::time_point triggered = Clock::now();
        action->trigger();
        const Clock::time_point returned = Clock::now();
        if (awaitingTitle && !wait())
            break;
        if (keep) {
            entry.ms.push_back(msSince(triggered, seenAt));
            triggerCall.ms.push_back(msSince(triggered, returned));
        }

        ++calls;
        awaitingTitle = true;
        const Clock::time_point sent = Clock::now();
        page->runJavaScript(script);
        if (awaitingTitle && !wait())
            break;
        if (keep)
            bareTitle.ms.push_back(msSince(sent, seenAt));

        ++calls;
        Clock::time_point repliedAt;
        bool replied = false;
        const Clock::time_point asked = Clock::now();
        page->runJavaScript(script, [&](const QVariant &) {
            repliedAt = Clock::now();
            replied = true;
            loop.quit();
        });
        if (!replied && !wait())
            break;
        // Its title change arrives later and is let pass.
        if (keep)
            bareReply.ms.push_back(msSince(asked, repliedAt));
    }
    if (timedOut) {
        std::fprintf(stderr, "a call did not come back within %d ms\n", sampleTimeoutMs);
        return 1;
    }

    std::printf("catalogue dispatch, Qt %s, %d rounds after %d to warm up, %lld entries in turn\n",
                qVersion(), rounds, warmUpRounds, static_cast<long long>(entries.size()));
    std::printf("%-42s %10s %10s %10s\n", "", "median ms", "p99 ms", "max ms");
    for (const Series *series : { &entry, &bareTitle, &bareReply, &triggerCall }) {
        std::printf("%-42s %10.3f %10.3f %10.3f\n", series->name, median(series->ms),
                    percentile(series->ms, 0.99),
                    *std::max_element(series->ms.begin(), series->ms.end()));
    }
    const double ratio = percentile(entry.ms, 0.99) / percentile(bareReply.ms, 0.99);
    std::printf("p99 entry / p99 bare round trip: %.2f (goal: at most 2)\n", ratio);

    delete window;
    return 0;
}

#include "dispatchbench.moc"
