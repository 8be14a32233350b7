// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibilityupdates.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QList>
#include <QTimer>

#include <utility>

#if QT_CONFIG(accessibility)

namespace {

QAccessible::UpdateHandler previousHandler = nullptr;

void mend(QAccessibleEvent *event);

void forward(QAccessibleEvent *event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // Qt hands an update to the platform's bridge itself only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(mend);
}

QString bullets(const QString &text)
{
    return QString(text.size(), QChar(0x2022));
}

// WORKAROUND for Qt 6.4 to 6.8.2 (not fixed in 6.8.2; no Qt bug found): a QLineEdit in Password
// mode reports its text as empty to assistive technologies, but the text-inserted, text-removed and
// text-updated events it sends carry the characters typed or erased, and Orca speaks them. Every
// such event of a password field goes on with a "•" for each character instead, as Chromium's own
// password fields do; nothing else of the field carries its text (its text, selected or not, is
// empty, and caret and selection events carry positions only). True when the event went on masked.
bool maskedPassword(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::TextInserted && type != QAccessible::TextRemoved
        && type != QAccessible::TextUpdated && type != QAccessible::ValueChanged)
        return false;
    QAccessibleInterface *field = event->accessibleInterface();
    if (!field || !field->isValid() || !field->state().passwordEdit)
        return false;
    switch (type) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent masked(field, inserted->changePosition(),
                                          bullets(inserted->textInserted()));
        masked.setCursorPosition(inserted->cursorPosition());
        forward(&masked);
        return true;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent masked(field, removed->changePosition(),
                                          bullets(removed->textRemoved()));
        masked.setCursorPosition(removed->cursorPosition());
        forward(&masked);
        return true;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent masked(field, updated->changePosition(),
                                          bullets(updated->textRemoved()),
                                          bullets(updated->textInserted()));
        masked.setCursorPosition(updated->cursorPosition());
        forward(&masked);
        return true;
    }
    default: {
        const QVariant value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
        if (value.typeId() != QMetaType::QString)
            return false;
        QAccessibleValueChangeEvent masked(field, bullets(value.toString()));
        forward(&masked);
        return true;
    }
    }
}

// WORKAROUND for Qt before 6.8 (gone with 6.8 and Orca 48; no Qt bug or fixing commit found): a
// field that takes the keyboard tells of its caret and selection before it tells that it has the
// focus, and Orca, taking the caret's field for the focus without a word, then finds nothing new to
// say of the focus: Tab into a field is heard as "Tab" alone. Caret and selection events of an
// accessible other than the focused one wait until the event that follows them: sent after it when
// it gives that accessible the focus, before it otherwise, and at the latest once the event loop
// runs again.
struct Held
{
    QAccessible::Id id;
    QAccessible::Event type;
    int first;
    int second;
};
QList<Held> held;
QAccessible::Id focusedId = 0;

void sendHeld()
{
    const QList<Held> waiting = std::exchange(held, {});
    for (const Held &event : waiting) {
        QAccessibleInterface *iface = QAccessible::accessibleInterface(event.id);
        if (!iface || !iface->isValid())
            continue;
        if (event.type == QAccessible::TextCaretMoved) {
            QAccessibleTextCursorEvent caret(iface, event.first);
            forward(&caret);
        } else {
            QAccessibleTextSelectionEvent selection(iface, event.first, event.second);
            forward(&selection);
        }
    }
}

// True when the event waits.
bool heldBack(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::TextCaretMoved && type != QAccessible::TextSelectionChanged)
        return false;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface || !iface->isValid())
        return false;
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    if (id == focusedId)
        return false;
    if (type == QAccessible::TextCaretMoved) {
        held.append({ id, type, static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition(),
                      0 });
    } else {
        const auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        held.append({ id, type, selection->selectionStart(), selection->selectionEnd() });
    }
    if (held.size() == 1)
        QTimer::singleShot(0, qApp, sendHeld);
    return true;
}

// The engine tells of a change of a text field's value with a value event, which Qt's AT-SPI
// bridge can only pass on for an accessible with a value (a slider, a spin box) or a combo box;
// for any other it writes a warning to the program's standard error at every key typed into a
// page's field, and passes nothing on. The field's text events tell assistive technologies of
// the change.
bool unheardValueChange(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::ValueChanged)
        return false;
    QAccessibleInterface *iface = event->accessibleInterface();
    return iface && iface->isValid() && !iface->valueInterface()
            && iface->role() != QAccessible::ComboBox;
}

// WORKAROUND (seen with Qt 6.8.2; no report found in Qt's tracker): a QLabel whose text can be
// selected with the mouse (a page dialog's message) has its text control tell of the label's
// text, but the label's accessible has no text interface, and Qt's AT-SPI bridge, which can only
// pass such an event on for one that has, writes a warning to the program's standard error each
// time a screen reader listens, and passes nothing on.
bool unheardTextChange(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::TextInserted && type != QAccessible::TextRemoved
        && type != QAccessible::TextUpdated)
        return false;
    QAccessibleInterface *iface = event->accessibleInterface();
    return iface && iface->isValid() && !iface->textInterface();
}

void mend(QAccessibleEvent *event)
{
    if (heldBack(event) || unheardValueChange(event) || unheardTextChange(event))
        return;
    const bool focus = event->type() == QAccessible::Focus;
    if (focus) {
        QAccessibleInterface *iface = event->accessibleInterface();
        focusedId = iface ? QAccessible::uniqueId(iface) : 0;
    } else {
        sendHeld();
    }
    if (!maskedPassword(event))
        forward(event);
    if (focus)
        sendHeld();
}

} // namespace

void mendAccessibilityUpdates()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousHandler = QAccessible::installUpdateHandler(mend);
}

#else

void mendAccessibilityUpdates() { }

#endif
