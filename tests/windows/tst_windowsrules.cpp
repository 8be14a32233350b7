// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tst_windowsrules.h"

#include "app/mainwindow.h"
#include "app/settings.h"
#include "browser/browserpanel.h"
#include "browser/dialogs/pagedialogs.h"
#include "browser/windows/registrykeystate.h"
#include "defaultbrowserrecorder.h"
#include "help/usagewindow.h"
#include "testconfig.h"
#include "testmain.h"

#include <QFileDialog>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWindow>

#include <qt_windows.h>

#include <optional>

namespace {

const Settings settings { u"http://127.0.0.1:1/space.html"_s, u"https://maker.example.org/"_s };

HWND handleOf(const QWidget *window)
{
    return reinterpret_cast<HWND>(window->winId());
}

// What Windows itself says of a window, apart from Qt's idea of it.
QRect windowRect(HWND hwnd)
{
    RECT rect;
    if (!GetWindowRect(hwnd, &rect))
        return {};
    return { rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top };
}

LONG_PTR styleOf(HWND hwnd)
{
    return GetWindowLongPtrW(hwnd, GWL_STYLE);
}

LONG_PTR extendedStyleOf(HWND hwnd)
{
    return GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
}

// The primary monitor as the monitor API has it, not as the program measured it.
QRect primaryMonitor()
{
    MONITORINFO info {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &info))
        return {};
    const RECT &rect = info.rcMonitor;
    return { rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top };
}

bool hasStyle(LONG_PTR style, LONG_PTR bits)
{
    return (style & bits) == bits;
}

// The visible top-level windows of another process, with their captions.
struct ProcessWindow
{
    HWND hwnd = nullptr;
    QString caption;
};

QList<ProcessWindow> visibleWindowsOf(qint64 pid)
{
    struct Search
    {
        DWORD pid;
        QList<ProcessWindow> found;
    } search { DWORD(pid), {} };
    EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto *search = reinterpret_cast<Search *>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(hwnd, &owner);
                if (owner == search->pid && IsWindowVisible(hwnd)) {
                    wchar_t text[512];
                    const int length = GetWindowTextW(hwnd, text, 512);
                    search->found.append({ hwnd, QString::fromWCharArray(text, length) });
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A key's values under HKEY_CURRENT_USER, read without writing anything; nothing when the key is
// not there.
std::optional<QMap<QString, QByteArray>> registryValues(const QString &path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.toStdWString().c_str(), 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return std::nullopt;
    QMap<QString, QByteArray> values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        BYTE data[4096];
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize)
            != ERROR_SUCCESS)
            break;
        values.insert(QString::fromWCharArray(name, int(nameLength)),
                      QByteArray::number(qulonglong(type)) + ':'
                              + QByteArray(reinterpret_cast<const char *>(data), int(dataSize)));
    }
    RegCloseKey(key);
    return values;
}

bool setRegistryValue(const QString &path, const QString &name, const QString &text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.toStdWString().c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const std::wstring value = text.toStdWString();
    const bool set = RegSetValueExW(key, name.toStdWString().c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE *>(value.c_str()),
                                    DWORD((value.size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

} // namespace

void TestWindowsRules::init()
{
    failOnAnyWarning();
    m_log = std::make_shared<FakeBrowserEngine::Log>();
    m_browser = std::make_unique<DefaultBrowserRecorder>();
}

void TestWindowsRules::cleanup()
{
    m_browser.reset();
}

void TestWindowsRules::mainWindowRectangleIsThePrimaryMonitor()
{
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    window.showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const HWND hwnd = handleOf(&window);
    QTRY_COMPARE(windowRect(hwnd), primaryMonitor());
    QVERIFY(!IsZoomed(hwnd));
    QVERIFY(!IsIconic(hwnd));

    const LONG_PTR style = styleOf(hwnd);
    // Fixed border and title bar, control box, both boxes; no thick frame, so no edge drag and
    // no taskbar over the window.
    QVERIFY(hasStyle(style, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    QVERIFY(!(style & WS_THICKFRAME));
    QVERIFY(!(style & WS_CHILD));
    // No owner: a taskbar button of its own.
    QCOMPARE(GetWindow(hwnd, GW_OWNER), HWND(nullptr));
    QVERIFY(!(extendedStyleOf(hwnd) & WS_EX_TOOLWINDOW));
}

void TestWindowsRules::mainWindowMaximizesAndComesBack()
{
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    window.showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const HWND hwnd = handleOf(&window);
    QTRY_COMPARE(windowRect(hwnd), primaryMonitor());
    QVERIFY(window.panel());
    const QSize panelSize = window.panel()->size();

    // As the title bar's box does it.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    QTRY_VERIFY(IsZoomed(hwnd));
    QTRY_VERIFY(window.isMaximized());
    QVERIFY(!(styleOf(hwnd) & WS_THICKFRAME));
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    QTRY_VERIFY(!IsZoomed(hwnd));
    QTRY_COMPARE(windowRect(hwnd), primaryMonitor());
    QVERIFY(hasStyle(styleOf(hwnd), WS_MAXIMIZEBOX));
    QCOMPARE(window.panel()->size(), panelSize);
}

void TestWindowsRules::usageWindowIsCentredOwnedAndOffTheTaskbar()
{
    MainWindow main(settings, FakeBrowserEngine::factory(m_log));
    main.showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Read while the window is open, from inside its modal loop.
    bool seen = false;
    QRect rect;
    QSize wantedSize;
    LONG_PTR style = 0;
    LONG_PTR extendedStyle = 0;
    HWND owner = nullptr;
    bool ownerVisible = true;
    bool mainEnabled = true;
    QTimer::singleShot(0, this, [&] {
        UsageWindow *window = nullptr;
        const bool open = QTest::qWaitFor([&] {
            window = qobject_cast<UsageWindow *>(QApplication::activeModalWidget());
            return window && window->isVisible();
        });
        if (!open)
            return;
        const HWND hwnd = handleOf(window);
        wantedSize = (QSizeF(UsageWindow::outerSize()) * window->devicePixelRatio()).toSize();
        // A size that never comes right is what the comparisons below report.
        static_cast<void>(QTest::qWaitFor([&] { return windowRect(hwnd).size() == wantedSize; }));
        seen = true;
        rect = windowRect(hwnd);
        style = styleOf(hwnd);
        extendedStyle = extendedStyleOf(hwnd);
        owner = GetWindow(hwnd, GW_OWNER);
        ownerVisible = owner && IsWindowVisible(owner);
        mainEnabled = IsWindowEnabled(handleOf(&main));
        window->close();
    });
    QVERIFY(openUsageWindow(settings.windowCaption(), &main));

    QVERIFY(seen);
    const QRect monitor = primaryMonitor();
    QCOMPARE(rect.size(), wantedSize);
    QCOMPARE(rect.topLeft(),
             QPoint((monitor.width() - wantedSize.width()) / 2,
                    (monitor.height() - wantedSize.height()) / 2));
    // Fixed border, close box, neither minimize nor maximize box.
    QVERIFY(hasStyle(style, WS_CAPTION | WS_SYSMENU));
    QVERIFY(!(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)));
    // Owned by a hidden window that is not the main window: no taskbar button of its own.
    QVERIFY(owner);
    QVERIFY(owner != handleOf(&main));
    QVERIFY(!ownerVisible);
    QVERIFY(!(extendedStyle & WS_EX_APPWINDOW));
    // Modal: the main window takes no input while it is open, and takes it again after.
    QVERIFY(!mainEnabled);
    QTRY_VERIFY(IsWindowEnabled(handleOf(&main)));
}

void TestWindowsRules::programExitCode_data()
{
    QTest::addColumn<bool>("engineMissing");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("closedCaption");
    QTest::newRow("main window closed")
            << false << 0 << u"Marovine | "_s + QStringLiteral(MAROVINE_LOCALTEST_MAKER);
    // Without its helper process the engine cannot be made: the box says so, then -1.
    QTest::newRow("engine missing") << true << -1 << u"Marovine"_s;
}

void TestWindowsRules::programExitCode()
{
    QFETCH(bool, engineMissing);
    QFETCH(int, exitCode);
    QFETCH(QString, closedCaption);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The first page is one nothing answers: the exit codes do not depend on it.
    env.insert(QStringLiteral(MAROVINE_LOCALTEST_SPACE_VARIABLE), u"http://127.0.0.1:9/"_s);
    if (engineMissing)
        env.insert(u"QTWEBENGINEPROCESS_PATH"_s, u"C:/nonexistent/QtWebEngineProcess.exe"_s);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MAROVINE_LOCALTEST_BINARY), {});
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));

    // The window to close, as a user's close box or OK button would: by WM_CLOSE.
    HWND target = nullptr;
    QList<ProcessWindow> windows;
    const bool shown = QTest::qWaitFor(
            [&] {
                windows = visibleWindowsOf(program.processId());
                for (const ProcessWindow &window : std::as_const(windows)) {
                    if (window.caption == closedCaption)
                        target = window.hwnd;
                }
                return target != nullptr || program.state() == QProcess::NotRunning;
            },
            60000);
    if (!shown) {
        program.kill();
        program.waitForFinished(10000);
    }
    QVERIFY2(target, "the program showed no window captioned as expected");
    if (engineMissing) {
        // Only the box: the main window never showed.
        for (const ProcessWindow &window : std::as_const(windows))
            QVERIFY2(!window.caption.startsWith(u"Marovine | "_s), qPrintable(window.caption));
    }
    PostMessageW(target, WM_CLOSE, 0, 0);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
}

void TestWindowsRules::registryKeyComesBackAsItWas_data()
{
    QTest::addColumn<bool>("keyThere");
    QTest::newRow("key and the one above it new") << false;
    QTest::newRow("key there with values") << true;
}

void TestWindowsRules::registryKeyComesBackAsItWas()
{
    QFETCH(bool, keyThere);
    // A scratch key of this run's own, gone at the end whatever happens.
    const QString top = u"Software\\Marovine test "_s + QUuid::createUuid().toString();
    const auto removeTop
            = qScopeGuard([&] { RegDeleteTreeW(HKEY_CURRENT_USER, top.toStdWString().c_str()); });
    const QString path = top + u"\\FileDialog"_s;
    if (keyThere) {
        QVERIFY(setRegistryValue(path, u"lastVisited"_s, u"file:///C:/Users/a"_s));
        QVERIFY(setRegistryValue(path, u"viewMode"_s, u"Detail"_s));
    }
    const std::optional<QMap<QString, QByteArray>> before = registryValues(path);

    const RegistryKeyState state(path);
    // What a dialog writes: a value changed, one added.
    QVERIFY(setRegistryValue(path, u"lastVisited"_s, u"file:///C:/Users/b/secret"_s));
    QVERIFY(setRegistryValue(path, u"history"_s, u"file:///C:/Users/b"_s));
    state.restore();

    QCOMPARE(registryValues(path), before);
    QCOMPARE(registryValues(top).has_value(), keyThere);
}

void TestWindowsRules::saveDialogLeavesTheRegistryAsItWas()
{
    const QString path = u"Software\\QtProject\\OrganizationDefaults\\FileDialog"_s;
    const std::optional<QMap<QString, QByteArray>> before = registryValues(path);
    QFileDialog *dialog = makeSaveDialog(u"保存文件"_s, u"page.html"_s, QString(), nullptr);
    QVERIFY(dialog);
    // Qt's own dialog, not the shell's, whose lists of folders and names live in the registry.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog)
            || QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->reject();
    delete dialog;
    QCOMPARE(registryValues(path), before);
}

MAROVINE_TEST_MAIN(TestWindowsRules)
