// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/keys/browserkeys.h"

#include <QMetaEnum>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Command = BrowserEngine::Command;

// A command by its name, or none.
QString nameOf(std::optional<Command> command)
{
    return command ? QString::fromLatin1(QMetaEnum::fromType<Command>().valueToKey(int(*command)))
                   : QString();
}

} // namespace

// Which key is which browser command, on every platform the program runs on; where the main
// window sends them is tst_mainwindow's keyRule.
class TestBrowserKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandFor_data();
    void commandFor();
};

void TestBrowserKeys::commandFor_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("key");
    // The command's name, or none.
    QTest::addColumn<QString>("command");

    const auto row = [](const char *name, Qt::KeyboardModifiers modifiers, Qt::Key key,
                        std::optional<Command> command) {
        QTest::newRow(name) << modifiers << int(key) << nameOf(command);
    };
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    const Qt::KeyboardModifiers keypad(Qt::KeypadModifier);

    row("F5", none, Qt::Key_F5, Command::Reload);
    row("Ctrl+R", ctrl, Qt::Key_R, Command::Reload);
    row("Alt+Left", alt, Qt::Key_Left, Command::Back);
    row("Alt+Right", alt, Qt::Key_Right, Command::Forward);
    row("Ctrl+plus", ctrl, Qt::Key_Plus, Command::ZoomIn);
    row("Ctrl+Shift+=, plus on a US keyboard", ctrl | shift, Qt::Key_Plus, Command::ZoomIn);
    row("Ctrl+=", ctrl, Qt::Key_Equal, Command::ZoomIn);
    row("Ctrl+minus", ctrl, Qt::Key_Minus, Command::ZoomOut);
    row("Ctrl+0", ctrl, Qt::Key_0, Command::ZoomReset);
    // The keypad's keys are the same keys.
    row("Ctrl+plus on the keypad", ctrl | keypad, Qt::Key_Plus, Command::ZoomIn);
    row("Ctrl+minus on the keypad", ctrl | keypad, Qt::Key_Minus, Command::ZoomOut);
    row("Ctrl+0 on the keypad", ctrl | keypad, Qt::Key_0, Command::ZoomReset);
    row("Alt+Left on the keypad", alt | keypad, Qt::Key_Left, Command::Back);
    // Near them, still the page's.
    row("Left", none, Qt::Key_Left, std::nullopt);
    row("R", none, Qt::Key_R, std::nullopt);
    row("Shift+F5", shift, Qt::Key_F5, std::nullopt);
    row("Ctrl+Alt+Left", ctrl | alt, Qt::Key_Left, std::nullopt);
    row("Alt+Shift+Right", alt | shift, Qt::Key_Right, std::nullopt);
    row("Ctrl+Alt+plus", ctrl | alt, Qt::Key_Plus, std::nullopt);
    row("0", none, Qt::Key_0, std::nullopt);
    row("minus", none, Qt::Key_Minus, std::nullopt);
    // Back and Forward among Windows' own keys, but in a field they delete what was typed.
    row("Backspace", none, Qt::Key_Backspace, std::nullopt);
    row("Shift+Backspace", shift, Qt::Key_Backspace, std::nullopt);
}

void TestBrowserKeys::commandFor()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, key);
    QFETCH(QString, command);
    QCOMPARE(nameOf(browserCommandFor(QKeyCombination(modifiers, Qt::Key(key)))), command);
}

QTEST_MAIN(TestBrowserKeys)
#include "tst_browserkeys.moc"
