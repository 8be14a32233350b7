// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboardfocus.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPointer>
#include <QVariant>
#include <QWidget>

void drawKeyboardFocus(QWidget *dialog)
{
    // The frame moves in beside the control it is drawn round; the dialog keeps a note of it.
    static constexpr char drawn[] = "marovineKeyboardFocusDrawn";
    if (!dialog || dialog->property(drawn).toBool())
        return;
    dialog->setProperty(drawn, true);
    auto *frame = new QFocusFrame(dialog);
    const auto follow = [dialog, frame = QPointer<QFocusFrame>(frame)](QWidget *, QWidget *now) {
        if (!frame || !now || now == dialog || now->window() != dialog)
            return;
        // A frame beside the control is clipped by its parent; one that the control fills
        // whole (a file list in the pages of its views) would hide it: the frame goes round that.
        QWidget *shown = now;
        while (shown->parentWidget() && shown->parentWidget() != dialog
               && shown->geometry() == shown->parentWidget()->rect())
            shown = shown->parentWidget();
        frame->setWidget(shown);
    };
    QObject::connect(qApp, &QApplication::focusChanged, frame, follow);
    // The control the dialog starts on is known before the dialog has the keyboard.
    if (QWidget *first = dialog->focusWidget())
        follow(nullptr, first);
}
