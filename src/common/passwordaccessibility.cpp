// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passwordaccessibility.h"

#include <QAccessible>

#if QT_CONFIG(accessibility)

namespace {

QAccessible::UpdateHandler previousHandler = nullptr;

void maskPasswords(QAccessibleEvent *event);

QString bullets(const QString &text)
{
    return QString(text.size(), QChar(0x2022));
}

void forward(QAccessibleEvent *event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // Qt hands an update to the platform's bridge itself only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(maskPasswords);
}

// WORKAROUND (not fixed as of Qt 6.8.2; no report found in Qt's tracker): a QLineEdit in
// Password mode reports its text as empty to assistive technologies, but the text-inserted,
// text-removed and text-updated events it sends carry the characters typed or erased, and Orca
// speaks them. Every such event of a password field is sent on with a "•" for each character
// instead, as Chromium's own password fields do; the bridge gets nothing else of them (their
// text, selected or not, is empty, and caret and selection events carry positions only).
void maskPasswords(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::TextInserted && type != QAccessible::TextRemoved
        && type != QAccessible::TextUpdated && type != QAccessible::ValueChanged) {
        forward(event);
        return;
    }
    QAccessibleInterface *field = event->accessibleInterface();
    if (!field || !field->isValid() || !field->state().passwordEdit) {
        forward(event);
        return;
    }
    switch (type) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent masked(field, inserted->changePosition(),
                                          bullets(inserted->textInserted()));
        masked.setCursorPosition(inserted->cursorPosition());
        forward(&masked);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent masked(field, removed->changePosition(),
                                          bullets(removed->textRemoved()));
        masked.setCursorPosition(removed->cursorPosition());
        forward(&masked);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent masked(field, updated->changePosition(),
                                          bullets(updated->textRemoved()),
                                          bullets(updated->textInserted()));
        masked.setCursorPosition(updated->cursorPosition());
        forward(&masked);
        break;
    }
    default: {
        const auto *changed = static_cast<QAccessibleValueChangeEvent *>(event);
        const QVariant value = changed->value();
        if (value.typeId() != QMetaType::QString) {
            forward(event);
            break;
        }
        QAccessibleValueChangeEvent masked(field, bullets(value.toString()));
        forward(&masked);
        break;
    }
    }
}

} // namespace

void keepPasswordsFromAssistiveTechnology()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousHandler = QAccessible::installUpdateHandler(maskPasswords);
}

#else

void keepPasswordsFromAssistiveTechnology() { }

#endif
