// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A single-line edit field with the events the program hangs its guards on:
// OnKeyPress sees every typed character before the field does and may change
// or swallow it; OnPaste sees every text pasted (Ctrl+V, Shift+Insert, the
// context menu, the middle button) and may change or refuse it; OnExit runs
// when the focus is about to move to another control of the same window
// (TForm calls RunExit).

#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>

#include "input/UZahlenEditfeldCheck.h"

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;

namespace kalmira {

// The most characters a field holds.
inline constexpr int kMaxFieldLength = 8192;

class TEdit : public QLineEdit, public CheckedField {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);

    // The key is an 8-bit code by reference; 0 swallows it.
    using KeyPressHandler = std::function<void(char& key)>;
    // What a paste inserts (Windows-1252); nothing refuses it.
    using PasteHandler = std::function<std::optional<std::string>(const std::string& pasted)>;
    using ExitHandler = std::function<void()>;
    void SetOnKeyPress(KeyPressHandler handler) { onKeyPress = std::move(handler); }
    void SetOnPaste(PasteHandler handler) { onPaste = std::move(handler); }
    void SetOnExit(ExitHandler handler) { onExit = std::move(handler); }
    bool HasOnExit() const { return static_cast<bool>(onExit); }

    // Runs OnExit before the focus leaves; false when the handler gave the
    // focus back to this field, so the move must not happen.
    bool RunExit();

    // Pastes the clipboard's text through OnPaste, in place of the selection;
    // a refused paste beeps and leaves the field as it was.
    void Paste();

    // CheckedField: the text in Windows-1252, and the focus back with the
    // whole text selected.
    std::string Text() const override;
    void SetFocus() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PasteText(const QString& pasted);
    KeyPressHandler onKeyPress;
    PasteHandler onPaste;
    ExitHandler onExit;
    bool inExit = false;
    bool focusTakenBack = false;
};

// The 8-bit character a key event types, as the program's key events receive
// it: Backspace 8, Enter 13 (Ctrl+Enter 10), Escape 27, Ctrl+A..Z 1..26,
// Ctrl+Backspace 127, printable text by its Windows-1252 code ("?" when the
// code page lacks it). Nothing for keys that type no character (arrows, Home,
// Delete, Insert, function keys) and for Alt combinations.
std::optional<char> CharacterOf(const QKeyEvent& event);

}  // namespace kalmira
