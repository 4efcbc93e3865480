// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QList>
#include <QMenu>
#include <QMouseEvent>

#include "encoding/codepage.h"
#include "window/event_handler.h"
#include "window/qt_text.h"

namespace kalmira {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    // Characters reach the field only as key events, so the key filter sees
    // each of them; an input method would commit text around it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    // Far above anything typed, and far below what makes the field slow: a
    // line edit lays its whole text out afresh for every paint, so each blink
    // of the cursor in a field of 5,000,000 characters cost a third of a
    // second (a core kept busy while the field had the focus), and its undo
    // history held one entry per character. What a paste brings beyond the
    // limit is refused, with a beep.
    setMaxLength(kMaxFieldLength);
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    setFocusPolicy(Qt::StrongFocus);
}

bool TEdit::RunExit()
{
    if (!onExit) return true;
    inExit = true;
    focusTakenBack = false;
    // An error in the check (a scan overflowing) is shown by the error box and
    // the move goes on, as no position message was given.
    RunEventHandler(onExit);
    inExit = false;
    return !focusTakenBack;
}

std::string TEdit::Text() const
{
    return Cp1252FromQString(text());
}

void TEdit::SetFocus()
{
    if (inExit) focusTakenBack = true;
    // After a modal box the window may not be active again yet (that is up to
    // the desktop); the focus is to be in this field when it is.
    if (!window()->isActiveWindow()) window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void TEdit::Paste()
{
    PasteText(QApplication::clipboard()->text(QClipboard::Clipboard));
}

void TEdit::PasteText(const QString& pasted)
{
    if (isReadOnly()) return;
    if (!onPaste) {
        insert(pasted);
        return;
    }
    std::optional<std::string> inserted;
    RunEventHandler([&] { inserted = onPaste(Cp1252FromQString(pasted)); });
    if (!inserted) {
        QApplication::beep();
        return;
    }
    insert(QStringFromCp1252(*inserted));
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    // The platform's paste keys (Ctrl+V, Shift+Insert) paste through OnPaste;
    // the field's own paste would insert the text unjudged.
    if (onPaste && event->matches(QKeySequence::Paste)) {
        Paste();
        event->accept();
        return;
    }
    const std::optional<char> typed = onKeyPress ? CharacterOf(*event) : std::nullopt;
    if (!typed) {
        // Alt combinations type nothing into a field (they would be menu
        // accelerators); everything else without a character edits as usual.
        if (onKeyPress && (event->modifiers() & Qt::AltModifier) &&
            !(event->modifiers() & Qt::ControlModifier) && !event->text().isEmpty()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    char key = *typed;
    RunEventHandler([&] { onKeyPress(key); });
    if (key == 0) {
        event->accept();
        return;
    }
    if (key == *typed) {
        // Control codes the field acts on (Backspace, Enter, Escape) keep
        // their key; printable characters insert their own text.
        if (static_cast<unsigned char>(key) < 32) {
            QLineEdit::keyPressEvent(event);
            return;
        }
    }
    const QString text(QChar(static_cast<char16_t>(UnicodeFromCp1252(static_cast<unsigned char>(key)))));
    QKeyEvent changed(event->type(), Qt::Key_unknown, Qt::NoModifier, text, event->isAutoRepeat(),
                      static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (onPaste) {
        // The menu's "Einfügen" pastes as the keys do. The entry is known by
        // its text, looked up as the menu looked it up (the toolkit names
        // none of its entries), with the key after the tab.
        for (QAction* action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste")) continue;
            action->setObjectName(QStringLiteral("edit-paste"));
            action->disconnect(this);
            connect(action, &QAction::triggered, this, &TEdit::Paste);
        }
    }
    menu->popup(event->globalPos());
}

void TEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where the desktop has one.
    if (onPaste && event->button() == Qt::MiddleButton && !isReadOnly() &&
        QApplication::clipboard()->supportsSelection()) {
        deselect();
        PasteText(QApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

std::optional<char> CharacterOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event.key();
    switch (key) {
        case Qt::Key_Backspace:
            return static_cast<char>(ctrl ? 127 : 8);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return static_cast<char>(ctrl ? 10 : 13);
        case Qt::Key_Escape:
            return static_cast<char>(27);
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Plain and Shift+Tab move the focus before any key event; what is
            // left (Ctrl+Tab) types a tab character.
            return static_cast<char>(9);
        default:
            break;
    }
    if (alt && !ctrl) return std::nullopt;
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char>(key - Qt::Key_A + 1);
        if (key == Qt::Key_BracketLeft) return static_cast<char>(27);
        if (key == Qt::Key_Backslash) return static_cast<char>(28);
        if (key == Qt::Key_BracketRight) return static_cast<char>(29);
        return std::nullopt;
    }
    const QString text = event.text();
    if (text.isEmpty()) return std::nullopt;
    const char32_t u = text.toUcs4().value(0);
    // Delete and other keys may report control text; only real characters and
    // the codes handled above count as typed.
    if (u < 32 || u == 127) return std::nullopt;
    return Cp1252FromUnicode(u);
}

}  // namespace kalmira
