// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The guards of the parameter fields: a filter for each typed character, Enter
// as a move to the next control, and the check of a field's whole text when
// the focus leaves it. Keys are 8-bit Windows-1252 codes; 0 means "no key".

#include <cstdint>
#include <string>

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

// The three filters: "." becomes "," in the real ones, a key outside the
// filter's set becomes 0, then EnterZumNaechsten.
//   signed real:   8 13 27 # $ , - 0..9
//   unsigned real: 8 13 27 # $ , 0..9
//   integer:       8 13 27 # $ 0..9
void TasteReellMitVorzeichen(FocusWindow& window, char& key);
void TasteReellPositiv(FocusWindow& window, char& key);
void TasteGanzzahl(FocusWindow& window, char& key);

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
