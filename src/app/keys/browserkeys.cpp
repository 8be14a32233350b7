// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browserkeys.h"

#include <QKeySequence>

#include <utility>

std::optional<BrowserEngine::Command> browserCommandFor(QKeyCombination key)
{
    using Command = BrowserEngine::Command;
    // Windows names Backspace for Back and Shift+Backspace for Forward; in a page's field they
    // delete what was typed, and browsers no longer navigate with them.
    if (key.key() != Qt::Key_Backspace) {
        static constexpr std::pair<QKeySequence::StandardKey, Command> standardKeys[] = {
            { QKeySequence::Refresh, Command::Reload },  { QKeySequence::Back, Command::Back },
            { QKeySequence::Forward, Command::Forward }, { QKeySequence::ZoomIn, Command::ZoomIn },
            { QKeySequence::ZoomOut, Command::ZoomOut },
        };
        // Compared as QKeyEvent::matches() compares: without the keypad and group switch.
        const QKeySequence pressed(QKeyCombination(
                key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier),
                key.key()));
        for (const auto &[standardKey, command] : standardKeys) {
            if (QKeySequence::keyBindings(standardKey).contains(pressed))
                return command;
        }
    }
    const Qt::KeyboardModifiers modifiers
            = key.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    switch (key.key()) {
    case Qt::Key_F5:
        if (modifiers == Qt::NoModifier)
            return Command::Reload;
        break;
    case Qt::Key_R:
        if (ctrl)
            return Command::Reload;
        break;
    case Qt::Key_Left:
        if (modifiers == Qt::AltModifier)
            return Command::Back;
        break;
    case Qt::Key_Right:
        if (modifiers == Qt::AltModifier)
            return Command::Forward;
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Plus is Shift+= on many keyboards.
        if (ctrl || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
            return Command::ZoomIn;
        break;
    case Qt::Key_Minus:
        if (ctrl)
            return Command::ZoomOut;
        break;
    case Qt::Key_0:
        if (ctrl)
            return Command::ZoomReset;
        break;
    default:
        break;
    }
    return std::nullopt;
}
