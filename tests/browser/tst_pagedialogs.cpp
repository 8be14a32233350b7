// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The dialogs a page brings up, answered as a user answers them: by real clicks and keys on the
// display (xdotool), in the panel's window and in a window the page opened.

#include "browser/browserpanel.h"
#include "browser/dialogs/credentialsdialog.h"
#include "browser/dialogs/javascriptdialog.h"
#include "browser/dialogs/pagedialogs.h"
#include "localserver.h"
#include "pagescript.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

#include <memory>

namespace {

constexpr int loadTimeout = 30000;

// Every kind of dialog a page can bring up, each from a click on its element. What the page
// saw is in window.results; where the keyboard is afterwards, in window.keys.
const QByteArray dialogsPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>dialogs</title>
<style>
  body { margin: 0 }
  .row { position: absolute; left: 20px; width: 160px; height: 32px }
</style></head><body>
<button id="alert" class="row" style="top: 10px" onclick="alert('提醒'); note('alert', 'done')">alert</button>
<button id="confirm" class="row" style="top: 50px" onclick="note('confirm', confirm('要继续吗？'))">confirm</button>
<button id="prompt" class="row" style="top: 90px" onclick="note('prompt', prompt('名字？', 'default'))">prompt</button>
<button id="leave" class="row" style="top: 130px" onclick="window.holding = true; location.href = '/other.html'">leave</button>
<button id="signin" class="row" style="top: 170px"
        onclick="fetch('/private.txt?' + Date.now()).then(r => note('signin', r.status), () => note('signin', 'error'))">signin</button>
<input id="file" type="file" class="row" style="top: 210px"
       onchange="note('file', this.files.length ? this.files[0].name : 'none')">
<input id="colour" type="color" class="row" style="top: 250px" value="#336699">
<a id="download" class="row" style="top: 290px" href="/file.txt">download</a>
<button id="four" class="row" style="top: 330px"
        onclick="for (let i = 1; i <= 4; ++i) alert('第 ' + i + ' 个'); note('four', 'done')">four</button>
<script>
window.results = [];
window.note = function (what, value) { results.push(what + '=' + value); };
window.keys = [];
document.addEventListener('keydown', function (event) {
    keys.push((document.activeElement && document.activeElement.id || 'none') + ':' + event.key);
}, true);
window.addEventListener('beforeunload', function (event) {
    if (window.holding) { event.preventDefault(); event.returnValue = 'stay'; }
});
</script></body></html>)html");

const QByteArray openerPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><title>opener</title></head><body>
<a id="open" href="/dialogs.html" target="_blank"
   style="position: absolute; left: 20px; top: 20px; width: 200px; height: 40px">open</a>
</body></html>)html");

// The dialogs on the screen now: the page's, and the colour chooser the engine opens itself.
QList<QDialog *> visibleDialogs()
{
    QList<QDialog *> dialogs;
    const QList<QWidget *> windows = QApplication::allWidgets();
    for (QWidget *widget : windows) {
        if (auto *dialog = qobject_cast<QDialog *>(widget);
            dialog && dialog->isWindow() && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

// Runs xdotool while this thread goes on answering the engine.
bool xdotool(const QStringList &args)
{
    QProcess tool;
    tool.start(u"xdotool"_s, args);
    return tool.waitForStarted()
            && QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, loadTimeout)
            && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool clickAt(const QPoint &global)
{
    // Not --sync: it waits for a move, and there is none when the pointer is there already.
    return xdotool({ u"mousemove"_s, QString::number(global.x()), QString::number(global.y()),
                     u"click"_s, u"1"_s });
}

// The button of the dialog that reads text, mnemonics aside.
QAbstractButton *buttonOf(QDialog *dialog, const QString &text)
{
    const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->isVisible() && button->text().remove(u'&') == text)
            return button;
    }
    return nullptr;
}

// xdotool's arguments for one step of a user's answer: a key, "type=<text>", or
// "click=<the text of a button or box>"; none when there is no such button.
QStringList xdotoolStep(const QString &step, QDialog *dialog)
{
    if (step.startsWith(u"type="_s))
        return { u"type"_s, u"--delay"_s, u"30"_s, step.mid(5) };
    if (step.startsWith(u"click="_s)) {
        QAbstractButton *button = buttonOf(dialog, step.mid(6));
        if (!button)
            return {};
        const QPoint at = button->mapToGlobal(button->rect().center());
        return { u"mousemove"_s, QString::number(at.x()), QString::number(at.y()),
                 u"click"_s, u"1"_s };
    }
    return { u"key"_s, step };
}

// Answers each dialog as it shows, from a timer: for the n-th, the n-th list of steps. A dialog
// waits in an event loop of its own, deep below whatever the test was doing when it came, and
// the next may come inside the loop of the one before as it returns; so nothing here waits:
// each tick takes at most one step. A dialog that does not go once answered is rejected, so
// that the test goes on to fail instead of waiting for ever, and the failure is kept.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(QList<QStringList> answers) : m_answers(std::move(answers))
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { tick(); });
        m_poll.start();
    }
    ~DialogAnswerer()
    {
        m_tool.kill();
        m_tool.waitForFinished();
    }

    qsizetype answered() const { return m_done; }
    // The next answer is for no dialog: the page asks no more.
    void skip() { ++m_done; }
    QStringList failures() const { return m_failures; }

private:
    void tick()
    {
        if (m_tool.state() != QProcess::NotRunning)
            return;
        if (m_dialog || m_step > 0) {
            answerOn();
            return;
        }
        for (QDialog *dialog : visibleDialogs()) {
            if (m_seen.contains(dialog))
                continue;
            if (m_done >= m_answers.size()) {
                QStringList texts;
                for (const QLabel *label : dialog->findChildren<QLabel *>())
                    texts << label->text();
                m_failures << u"a dialog more: %1 (%2)"_s.arg(dialog->windowTitle(),
                                                              texts.join(u" / "_s));
                m_seen.append(dialog);
                dialog->reject();
                return;
            }
            // It is the window the user answers in, with the keyboard: once it has it, and not
            // before, the keys go to it.
            if (!dialog->isActiveWindow()) {
                if (!m_since.isValid())
                    m_since.start();
                if (m_since.elapsed() < 10000)
                    return;
                m_failures << u"dialog %1 never took the keyboard"_s.arg(m_done + 1);
            }
            if (!dialog->isEnabled())
                m_failures << u"dialog %1 is greyed"_s.arg(m_done + 1);
            // Modal in Qt's sense, it would keep the main window from closing.
            if (QApplication::activeModalWidget())
                m_failures << u"dialog %1 is modal"_s.arg(m_done + 1);
            m_seen.append(dialog);
            m_dialog = dialog;
            m_step = 0;
            m_since.invalidate();
            answerOn();
            return;
        }
    }

    void answerOn()
    {
        const QStringList steps = m_answers.at(m_done);
        if (m_step < steps.size()) {
            const QString step = steps.at(m_step++);
            if (!m_dialog) {
                m_failures << u"dialog %1 went before %2"_s.arg(m_done + 1).arg(step);
                return finish();
            }
            const QStringList args = xdotoolStep(step, m_dialog);
            if (args.isEmpty()) {
                QStringList buttons;
                for (const QAbstractButton *button : m_dialog->findChildren<QAbstractButton *>())
                    buttons << button->text() + (button->isVisible() ? u""_s : u" (hidden)"_s);
                m_failures << u"dialog %1: no way to %2 among %3"_s.arg(m_done + 1).arg(step,
                                                                           buttons.join(u", "_s));
                return finish();
            }
            m_tool.start(u"xdotool"_s, args);
            return;
        }
        if (!m_dialog || !m_dialog->isVisible())
            return finish();
        if (!m_since.isValid())
            m_since.start();
        if (m_since.elapsed() > 10000) {
            m_failures << u"dialog %1 stays after %2"_s.arg(m_done + 1).arg(steps.join(u' '));
            m_dialog->reject();
            finish();
        }
    }

    void finish()
    {
        if (m_dialog && m_dialog->isVisible())
            m_dialog->reject();
        m_dialog.clear();
        m_step = 0;
        m_since.invalidate();
        ++m_done;
    }

    QList<QStringList> m_answers;
    QTimer m_poll;
    QProcess m_tool;
    QList<QPointer<QDialog>> m_seen;
    QPointer<QDialog> m_dialog;
    qsizetype m_step = 0;
    qsizetype m_done = 0;
    QElapsedTimer m_since;
    QStringList m_failures;
};

} // namespace

class TestPageDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { failOnAnyWarning(); }
    void cleanup();

    void answeredByRealInput_data();
    void answeredByRealInput();
    void focusIsDrawn_data();
    void focusIsDrawn();

private:
    // The page with the dialogs, in the panel's window or in a window it opened by a click.
    QWebEngineView *showDialogsPage(const QString &window);

    LocalServer m_server;
    QTemporaryDir m_home;
    std::unique_ptr<QWidget> m_host;
    BrowserPanel *m_panel = nullptr;
};

void TestPageDialogs::initTestCase()
{
    QVERIFY(m_server.isListening());
    QVERIFY(m_home.isValid());
    // The download question starts there, and the upload finds its file there.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOWNLOAD_DIR");
    m_server.addPage(u"/dialogs.html"_s, dialogsPage);
    m_server.addPage(u"/opener.html"_s, openerPage);
    m_server.addPage(u"/other.html"_s, QByteArrayLiteral("<title>other</title>other"));
    m_server.addPage(u"/file.txt"_s, QByteArrayLiteral("downloaded content"),
                     QByteArrayLiteral("application/octet-stream"),
                     QByteArrayLiteral("Content-Disposition: attachment; filename=\"file.txt\"\r\n"));
    m_server.addPage(u"/private.txt"_s, QByteArrayLiteral("inside"),
                     QByteArrayLiteral("text/plain"));
    m_server.requireCredentials(u"/private.txt"_s, QByteArrayLiteral("user:secret"));
}

void TestPageDialogs::cleanup()
{
    m_host.reset();
    m_panel = nullptr;
    QTRY_VERIFY(pageOpenedWindows().isEmpty());
    QTRY_VERIFY(visibleDialogs().isEmpty());
    for (const QString &name : QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(m_home.filePath(name));
}

QWebEngineView *TestPageDialogs::showDialogsPage(const QString &window)
{
    m_host = std::make_unique<QWidget>();
    m_host->setGeometry(0, 0, 700, 500);
    m_panel = new BrowserPanel(m_host.get());
    m_panel->setGeometry(0, 8, 680, 480);
    m_panel->setUrl(m_server.url(window == u"main"_s ? u"/dialogs.html"_s : u"/opener.html"_s)
                            .toString());
    if (!m_panel->create(createWebEngine()))
        return nullptr;
    QWebEngineView *view = viewOf(m_panel);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    m_host->show();
    m_host->activateWindow();
    if (!QTest::qWaitForWindowActive(m_host.get())
        || !QTest::qWaitFor([&] { return !loaded.isEmpty(); }, loadTimeout))
        return nullptr;
    if (window == u"main"_s)
        return view;
    // A real click on the link, so that the window is the user's and takes the keyboard.
    const QPoint link = centreOf(view->page(), u"open"_s);
    if (link.isNull() || !clickAt(view->focusProxy()->mapToGlobal(link))
        || !QTest::qWaitFor([] { return pageOpenedWindows().size() == 1; }, loadTimeout))
        return nullptr;
    QWebEngineView *opened = pageOpenedWindows().constFirst();
    if (!QTest::qWaitForWindowActive(opened)
        || !QTest::qWaitFor(
                [&] { return evaluate(opened->page(), u"document.readyState"_s) == u"complete"_s; },
                loadTimeout))
        return nullptr;
    return opened;
}

void TestPageDialogs::answeredByRealInput_data()
{
    // For each dialog in turn, the keys and clicks that answer it; the element clicked for each
    // (once, where the page brings its dialogs up one after the other).
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("clickForEach");
    QTest::addColumn<QList<QStringList>>("answers");
    // What the page saw, and the file written in the home folder (none: nothing is).
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("saved");

    const QString upload = m_home.filePath(u"upload.txt"_s);
    struct Row
    {
        const char *name;
        QString element;
        bool clickForEach;
        QList<QStringList> answers;
        QString results;
        QString saved;
    };
    const QList<Row> rows {
        { "alert, 确定 clicked", u"alert"_s, true, { { u"click=确定"_s } }, u"alert=done"_s, {} },
        { "alert, Enter", u"alert"_s, true, { { u"Return"_s } }, u"alert=done"_s, {} },
        { "alert, Space", u"alert"_s, true, { { u"space"_s } }, u"alert=done"_s, {} },
        { "confirm, 取消 clicked", u"confirm"_s, true, { { u"click=取消"_s } },
          u"confirm=false"_s, {} },
        { "confirm, Esc", u"confirm"_s, true, { { u"Escape"_s } }, u"confirm=false"_s, {} },
        { "confirm, Enter", u"confirm"_s, true, { { u"Return"_s } }, u"confirm=true"_s, {} },
        { "prompt, typed and Enter", u"prompt"_s, true, { { u"type=answer"_s, u"Return"_s } },
          u"prompt=answer"_s, {} },
        { "prompt, Esc", u"prompt"_s, true, { { u"Escape"_s } }, u"prompt=null"_s, {} },
        { "leave-page question, Esc stays", u"leave"_s, true, { { u"Escape"_s } }, QString(),
          {} },
        { "leave-page question, 确定 clicked leaves", u"leave"_s, true, { { u"click=确定"_s } },
          u"<other>"_s, {} },
        { "sign-in, typed and Enter", u"signin"_s, true,
          { { u"type=user"_s, u"Tab"_s, u"type=secret"_s, u"Return"_s } }, u"signin=200"_s, {} },
        { "sign-in, 取消 clicked", u"signin"_s, true, { { u"click=取消"_s } }, u"signin=401"_s,
          {} },
        { "sign-in, no more after the third", u"signin"_s, true,
          { { u"Escape"_s }, { u"Escape"_s }, { u"click=禁止此页再要求登录"_s, u"Escape"_s }, {} },
          u"signin=401,signin=401,signin=401,signin=401"_s, {} },
        { "dialogs, no more after the third", u"four"_s, false,
          { { u"Return"_s }, { u"space"_s }, { u"Tab"_s, u"space"_s, u"Return"_s } },
          u"four=done"_s, {} },
        { "file chooser, Esc", u"file"_s, true, { { u"Escape"_s } }, QString(), {} },
        // In Qt's words, in the test's language.
        { "file chooser, Cancel clicked", u"file"_s, true, { { u"click=Cancel"_s } }, QString(),
          {} },
        { "file chooser, a file typed", u"file"_s, true, { { u"type="_s + upload, u"Return"_s } },
          u"file=upload.txt"_s, {} },
        { "colour chooser, Esc", u"colour"_s, true, { { u"Escape"_s } }, QString(), {} },
        { "colour chooser, Enter", u"colour"_s, true, { { u"Return"_s } }, QString(), {} },
        { "download question, Esc", u"download"_s, true, { { u"Escape"_s } }, QString(), {} },
        { "download question, Enter saves", u"download"_s, true, { { u"Return"_s } }, QString(),
          u"file.txt"_s },
    };
    for (const QString &window : { u"page"_s, u"main"_s }) {
        for (const Row &row : rows) {
            QTest::addRow("%s, in the %s window", row.name, qPrintable(window))
                    << window << row.element << row.clickForEach << row.answers << row.results
                    << row.saved;
        }
    }
}

void TestPageDialogs::answeredByRealInput()
{
    QFETCH(QString, window);
    QFETCH(QString, element);
    QFETCH(bool, clickForEach);
    QFETCH(QList<QStringList>, answers);
    QFETCH(QString, results);
    QFETCH(QString, saved);

    QFile upload(m_home.filePath(u"upload.txt"_s));
    QVERIFY(upload.open(QIODevice::WriteOnly));
    upload.write("to upload");
    upload.close();

    QWebEngineView *view = showDialogsPage(window);
    QVERIFY2(view, "the page did not show in its window");
    QWebEnginePage *page = view->page();
    const QPoint at = centreOf(page, element);
    QVERIFY(!at.isNull());

    DialogAnswerer answerer(answers);
    for (qsizetype index = 0; index < answers.size(); ++index) {
        if (index == 0 || clickForEach)
            QVERIFY(clickAt(view->focusProxy()->mapToGlobal(at)));
        if (answers.at(index).isEmpty()) {
            // Asked no more: the page has its answer without a dialog.
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.results.length"_s).toInt(),
                                      int(index) + 1, loadTimeout);
            QVERIFY(visibleDialogs().isEmpty());
            answerer.skip();
            continue;
        }
        QTRY_VERIFY2_WITH_TIMEOUT(answerer.answered() > index,
                                  qPrintable(u"dialog %1 was not answered"_s.arg(index + 1)),
                                  loadTimeout);
        QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join(u"; "_s)));
    }
    QTRY_VERIFY(visibleDialogs().isEmpty());

    if (results == u"<other>"_s) {
        // Left for the other page.
        QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"other"_s, loadTimeout);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.results.join(',')"_s).toString(),
                                  results, loadTimeout);
        QCOMPARE(page->title(), u"dialogs"_s);
        // The keyboard is back on the element that had it, in the page.
        QTRY_VERIFY(view->window()->isActiveWindow());
        QVERIFY(xdotool({ u"key"_s, u"k"_s }));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.keys.join(' ')"_s).toString(),
                                  element + u":k"_s, 10000);
    }
    if (!saved.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home.filePath(saved)), loadTimeout);
    } else {
        QTest::qWait(200);
        const QStringList written = QDir(m_home.path()).entryList(QDir::AllEntries | QDir::Hidden
                                                                  | QDir::NoDotAndDotDot);
        QCOMPARE(written, QStringList { u"upload.txt"_s });
    }
}

void TestPageDialogs::focusIsDrawn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("alert with the offer to stop the page") << u"alert"_s;
    QTest::newRow("confirm") << u"confirm"_s;
    QTest::newRow("prompt") << u"prompt"_s;
    QTest::newRow("sign-in with the site's words and the offer") << u"signin"_s;
    QTest::newRow("download question") << u"download"_s;
}

// Each control of the dialog, as Tab goes round from the one it opens on, looks different with
// the keyboard on it than with the keyboard on the next: a user who cannot see where the
// keyboard is cannot answer the dialog by keys.
void TestPageDialogs::focusIsDrawn()
{
    QFETCH(QString, kind);
    QWidget page;
    page.resize(400, 300);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QDialog *dialog = nullptr;
    if (kind == u"signin"_s) {
        auto *signIn = new CredentialsDialog(u"127.0.0.1"_s, u"site's realm"_s, false, &page);
        signIn->offerToSuppress();
        dialog = signIn;
    } else if (kind == u"download"_s) {
        dialog = makeSaveDialog(u"保存文件"_s, u"file.txt"_s, QString(), &page);
    } else {
        auto *script = new JavaScriptDialog(kind == u"alert"_s ? JavaScriptDialog::Alert
                                                   : kind == u"confirm"_s ? JavaScriptDialog::Confirm
                                                                         : JavaScriptDialog::Prompt,
                                            u"127.0.0.1"_s, u"消息"_s, &page);
        if (kind == u"alert"_s)
            script->offerToSuppress();
        dialog = script;
    }

    QStringList unseen;
    int controls = 0;
    bool looked = false;
    QTimer::singleShot(0, dialog, [&] {
        looked = true;
        if (!QTest::qWaitForWindowActive(dialog))
            return;
        QList<QPointer<QWidget>> focused;
        QList<QImage> shots;
        // The first as the dialog opens, before any key; then after each Tab, round to it.
        for (int step = 0; step < 40; ++step) {
            QTest::qWait(100);
            QWidget *now = QApplication::focusWidget();
            if (!now || (!focused.isEmpty() && now == focused.constFirst()))
                break;
            focused.append(now);
            shots.append(dialog->grab().toImage());
            QTest::keyClick(now, Qt::Key_Tab);
        }
        controls = int(focused.size());
        for (qsizetype i = 0; i < focused.size(); ++i) {
            QWidget *control = focused.at(i);
            if (!control)
                continue;
            // With room for a frame drawn round the control.
            const QRect around = QRect(control->mapTo(dialog, QPoint()), control->size())
                                         .adjusted(-4, -4, 4, 4) & dialog->rect();
            const qsizetype other = (i + 1) % focused.size();
            if (shots.at(i).copy(around) == shots.at(other).copy(around)) {
                const auto *button = qobject_cast<QAbstractButton *>(control);
                unseen << u"%1 %2%3"_s.arg(QString::fromLatin1(control->metaObject()->className()),
                                           button ? button->text() : control->objectName(),
                                           i == 0 ? u" (as it opens)"_s : QString());
            }
        }
        dialog->reject();
    });
    runPageDialog(dialog, &page);
    QVERIFY(looked);
    QVERIFY2(controls >= 2, qPrintable(u"Tab went round %1 controls"_s.arg(controls)));
    QVERIFY2(unseen.isEmpty(), qPrintable(u"no focus drawn on "_s + unseen.join(u", "_s)));
}

MAROVINE_TEST_MAIN(TestPageDialogs)
#include "tst_pagedialogs.moc"
