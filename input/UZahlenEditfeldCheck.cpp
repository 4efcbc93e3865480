// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/UZahlenEditfeldCheck.h"

#include "common/meldung.h"
#include "numbertext/number_texts.h"

namespace kalmira {

namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEscape = 27;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What every filter lets through: the three control keys, the editing keys,
// "#", "$" and digits.
bool InCommonSet(char c)
{
    return c == kBackspace || c == kEnter || c == kEscape || IstBearbeitungstaste(c) || c == '#' ||
           c == '$' || IsDigit(c);
}

bool IsControlCode(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code < 32 || code == 127;
}

// A paste moves no focus: its characters go through the filter with Enter
// already refused, so the window is never asked.
class NoFocusWindow : public FocusWindow {
public:
    void SelectNext() override {}
};

void PointBecomesComma(char& key)
{
    if (key == '.') key = ',';
}

void RefuseUnless(bool inSet, char& key)
{
    if (!inSet) key = 0;
}

void ReportPosition(CheckedField& field, std::int32_t position)
{
    Meldung(PositionFehler(position));
    field.SetFocus();
}

}  // namespace

std::string PositionFehler(std::int32_t position)
{
    return "Fehler an der Position " + GanzAlsText(position);
}

bool IstBearbeitungstaste(char key)
{
    return key == 1 || key == 3 || key == 22 || key == 24 || key == 26;
}

void EnterZumNaechsten(FocusWindow& window, char key)
{
    if (key == kEnter) window.SelectNext();
}

void TasteReellMitVorzeichen(FocusWindow& window, char& key)
{
    PointBecomesComma(key);
    RefuseUnless(InCommonSet(key) || key == ',' || key == '-', key);
    EnterZumNaechsten(window, key);
}

void TasteReellPositiv(FocusWindow& window, char& key)
{
    PointBecomesComma(key);
    RefuseUnless(InCommonSet(key) || key == ',', key);
    EnterZumNaechsten(window, key);
}

void TasteGanzzahl(FocusWindow& window, char& key)
{
    RefuseUnless(InCommonSet(key), key);
    EnterZumNaechsten(window, key);
}

std::optional<std::string> EinfuegeText(KeyFilter filter, std::string_view pasted)
{
    // 1. Line ends at the end go.
    while (!pasted.empty() && (pasted.back() == '\n' || pasted.back() == '\r')) pasted.remove_suffix(1);
    // 2. Each character as the filter turns it; a control code or a refused
    // character refuses the whole paste.
    NoFocusWindow window;
    std::string inserted;
    inserted.reserve(pasted.size());
    for (const char c : pasted) {
        if (IsControlCode(c)) return std::nullopt;
        char key = c;
        filter(window, key);
        if (key == 0) return std::nullopt;
        inserted.push_back(key);
    }
    return inserted;
}

bool PruefeReellText(std::string text, extended& value, std::int32_t& position)
{
    // 1. Every comma becomes a point; the length stays, so positions still
    // count the characters the user sees.
    for (char& c : text)
        if (c == ',') c = '.';
    // 2. Scan the copy.
    const ReellScan scan = ScanReell(text);
    value = scan.value;
    position = scan.position;
    // 3. A text ending in the separator is refused at its last character,
    // whatever the scan said.
    if (!text.empty() && text.back() == '.') position = static_cast<std::int32_t>(text.size());
    // 4. Valid where no position was refused.
    return position <= 0;
}

bool PruefeGanzText(const std::string& text, std::int32_t& value, std::int32_t& position)
{
    const GanzScan scan = ScanGanz(text);
    value = scan.value;
    position = scan.position;
    return position <= 0;
}

void PruefeReellFeld(CheckedField& field)
{
    extended value;
    std::int32_t position;
    if (!PruefeReellText(field.Text(), value, position)) ReportPosition(field, position);
}

void PruefeGanzFeld(CheckedField& field)
{
    std::int32_t value;
    std::int32_t position;
    if (!PruefeGanzText(field.Text(), value, position)) ReportPosition(field, position);
}

}  // namespace kalmira
