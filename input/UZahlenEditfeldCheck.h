// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The guards of the parameter fields: a filter for each typed character, Enter
// as a move to the next control, and the check of a field's whole text when
// the focus leaves it. Keys are 8-bit Windows-1252 codes; 0 means "no key".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "x87/extended.h"

namespace kalmira {

// The window whose focus Enter moves: to the next control in tab order, served
// before the call returns (including the check of the field being left).
class FocusWindow {
public:
    virtual ~FocusWindow() = default;
    virtual void SelectNext() = 0;
};

// A parameter field as its check sees it.
class CheckedField {
public:
    virtual ~CheckedField() = default;
    virtual std::string Text() const = 0;  // Windows-1252
    // Gives the focus back to the field, its whole text selected.
    virtual void SetFocus() = 0;
};

// If the key is Enter (13), asks the window to move its focus on.
void EnterZumNaechsten(FocusWindow& window, char key);

// The codes the editing keys arrive as: Ctrl+A (1), Ctrl+C (3), Ctrl+V (22),
// Ctrl+X (24) and Ctrl+Z (26). Every filter lets them through, so that a field
// selects, copies, pastes, cuts and undoes as every field of the platform
// does; the window puts what a paste brings through EinfuegeText.
bool IstBearbeitungstaste(char key);

// The three filters: "." becomes "," in the real ones, a key outside the
// filter's set becomes 0, then EnterZumNaechsten.
//   signed real:   8 13 27 # $ , - 0..9 and the editing keys
//   unsigned real: 8 13 27 # $ , 0..9 and the editing keys
//   integer:       8 13 27 # $ 0..9 and the editing keys
void TasteReellMitVorzeichen(FocusWindow& window, char& key);
void TasteReellPositiv(FocusWindow& window, char& key);
void TasteGanzzahl(FocusWindow& window, char& key);

// A field's key filter, one of the three above.
using KeyFilter = void (*)(FocusWindow& window, char& key);

// What a paste into a field inserts (Windows-1252): its text judged as typing
// it would be, each character through the field's filter ("0.25" becomes
// "0,25" in a real field). Nothing when the filter refuses any character: the
// paste is refused whole rather than inserting part of what was copied. Line
// ends at the end of the text (a copied spreadsheet cell) are dropped first;
// any other control code refuses the paste, as it types no character.
std::optional<std::string> EinfuegeText(KeyFilter filter, std::string_view pasted);

// The text checks; valid when the position is 0. The real check scans a copy
// with every "," as "." and refuses a copy ending in "." at its last position.
// ScanReell may raise EOverflow for thousands of digits.
bool PruefeReellText(std::string text, extended& value, std::int32_t& position);
bool PruefeGanzText(const std::string& text, std::int32_t& value, std::int32_t& position);

// The message for a bad text: "Fehler an der Position <n>".
std::string PositionFehler(std::int32_t position);

// The checks on leaving: on a bad text, Meldung PositionFehler(position)
// and the focus back into the field.
void PruefeReellFeld(CheckedField& field);
void PruefeGanzFeld(CheckedField& field);

}  // namespace kalmira
