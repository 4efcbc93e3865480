// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input/UZahlenEditfeldCheck.h"
#include "test_support.h"
#include "x87/errors.h"

namespace kalmira {
namespace {

class CountingWindow : public FocusWindow {
public:
    void SelectNext() override { ++moves; }
    int moves = 0;
};

using Filter = void (*)(FocusWindow&, char&);

struct FilterCase {
    const char* name;
    Filter filter;
    std::string letThrough;  // the set, written out
    bool pointToComma;
};

// The editing keys as they arrive: Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z.
const std::string kEditingKeys("\x01\x03\x16\x18\x1A");

const FilterCase kFilters[] = {
    {"TasteReellMitVorzeichen", TasteReellMitVorzeichen, kEditingKeys + "\x08\x0D\x1B#$,-0123456789", true},
    {"TasteReellPositiv", TasteReellPositiv, kEditingKeys + "\x08\x0D\x1B#$,0123456789", true},
    {"TasteGanzzahl", TasteGanzzahl, kEditingKeys + "\x08\x0D\x1B#$0123456789", false},
};

// The sets are the documented ones (README, using the window; the filters in
// input/UZahlenEditfeldCheck.h): digits, "#" and "$" in all, "," in the real
// fields with "." turned into it, "-" only in the signed one; the keys
// backspace (8), Enter (13) and Escape (27); and the editing keys, which the
// field acts on as the platform's fields do.
TEST(KeyFilters, EveryCodeAgainstTheSets)
{
    for (const auto& f : kFilters) {
        for (int code = 0; code < 256; ++code) {
            const char original = static_cast<char>(code);
            char key = original;
            CountingWindow window;
            f.filter(window, key);
            char expected = original;
            if (f.pointToComma && expected == '.') expected = ',';
            if (f.letThrough.find(expected) == std::string::npos || code == 0) expected = 0;
            EXPECT_EQ(key, expected) << f.name << " code " << code;
            EXPECT_EQ(window.moves, code == 13 ? 1 : 0) << f.name << " code " << code;
        }
    }
}

TEST(KeyFilters, EnterZumNaechstenMovesOnlyOnEnter)
{
    CountingWindow window;
    EnterZumNaechsten(window, 10);
    EnterZumNaechsten(window, 0);
    EXPECT_EQ(window.moves, 0);
    EnterZumNaechsten(window, 13);
    EXPECT_EQ(window.moves, 1);
}

// A paste is judged as typing its text: the expected texts by hand from the
// filter sets above, refused whole where any character is outside the set.
TEST(EinfuegeText, ThroughTheFieldsFilter)
{
    const struct {
        const char* name;
        Filter filter;
        std::string pasted;
        std::optional<std::string> inserted;
    } cases[] = {
        {"point becomes comma", TasteReellPositiv, "0.25", "0,25"},
        {"comma stays", TasteReellPositiv, "0,25", "0,25"},
        {"letters refused in n", TasteGanzzahl, "abc", std::nullopt},
        {"one letter refuses all", TasteGanzzahl, "12a", std::nullopt},
        {"point refused in an integer field", TasteGanzzahl, "2.5", std::nullopt},
        {"minus refused where typing refuses it", TasteReellPositiv, "-1", std::nullopt},
        {"minus in a signed field", TasteReellMitVorzeichen, "-1.5", "-1,5"},
        {"hexadecimal", TasteGanzzahl, "$FF", std::nullopt},
        {"dollar and digits", TasteGanzzahl, "$20", "$20"},
        {"a spreadsheet cell's line end goes", TasteGanzzahl, "20\r\n", "20"},
        {"a line end inside refuses", TasteGanzzahl, "2\n0", std::nullopt},
        {"a tab refuses", TasteGanzzahl, "20\t", std::nullopt},
        {"a blank refuses", TasteReellPositiv, " 0,7", std::nullopt},
        {"an editing key's code refuses", TasteGanzzahl, "2\x16", std::nullopt},
        {"Backspace's code refuses", TasteGanzzahl, "2\x08", std::nullopt},
        {"a Windows-1252 letter refuses", TasteReellPositiv, "0,5\xE4", std::nullopt},
        {"empty", TasteGanzzahl, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EinfuegeText(c.filter, c.pasted), c.inserted) << c.name;
}

// Positions by hand from the check's defined rule: every "," read as "."
// by ScanReell's rules (see number_texts_test.cpp), and a text ending in the
// separator refused at its last position ("5," at 2, "20," at 3).
TEST(PruefeReellText, Examples)
{
    const struct {
        const char* text;
        std::int32_t position;
    } cases[] = {
        {"0,7", 0}, {",5", 0},   {"5,", 2},    {",", 1},     {"20,", 3}, {"#5", 1},  {"5#", 2},
        {"$3", 1},  {"5-", 2},   {"1#2,", 4},  {"1,5,3", 4}, {"", 1},    {"0.7", 0}, {"-3,5", 0},
        {"1e5", 0}, {"1,5e", 5}, {"1,5e-", 6}, {" 5", 0},    {"5 ", 2},  {"1.,", 3},
    };
    for (const auto& c : cases) {
        extended value = -1;
        std::int32_t position = -1;
        EXPECT_EQ(PruefeReellText(c.text, value, position), c.position == 0) << c.text;
        EXPECT_EQ(position, c.position) << "'" << c.text << "'";
    }
    extended value;
    std::int32_t position;
    ASSERT_TRUE(PruefeReellText("-2,5e1", value, position));
    EXPECT_EQ(value, -25.0L);
}

TEST(PruefeReellText, TooManyDigitsRaiseTheOverflow)
{
    extended value;
    std::int32_t position;
    EXPECT_THROW(PruefeReellText(std::string(5000, '7'), value, position), EOverflow);
}

// Positions and values by hand from ScanGanz's rules ("$20" is 32).
TEST(PruefeGanzText, Examples)
{
    const struct {
        const char* text;
        std::int32_t position;
        std::int32_t value;
    } cases[] = {
        {"20", 0, 20}, {"2147483647", 0, 2147483647},
        {"2#", 2, 0},  {"4,5", 2, 0},
        {"", 1, 0},    {"$20", 0, 32},
        {"$", 2, 0},   {"-7", 0, -7},
    };
    for (const auto& c : cases) {
        std::int32_t value = -1;
        std::int32_t position = -1;
        EXPECT_EQ(PruefeGanzText(c.text, value, position), c.position == 0) << c.text;
        EXPECT_EQ(position, c.position) << "'" << c.text << "'";
        if (c.position == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

class FakeField : public CheckedField {
public:
    explicit FakeField(std::string t) : text(std::move(t)) {}
    std::string Text() const override { return text; }
    void SetFocus() override { ++focusReturns; }
    std::string text;
    int focusReturns = 0;
};

// "Fehler an der Position <n>" is the documented box (README, using the
// window); the positions as in the examples above.
TEST(FieldChecks, BadTextNamesThePositionAndTakesTheFocusBack)
{
    test::MeldungRecorder meldungen;
    FakeField real("5,");
    PruefeReellFeld(real);
    FakeField integer("");
    PruefeGanzFeld(integer);
    FakeField good("0,7");
    PruefeReellFeld(good);
    FakeField goodInteger("$14");
    PruefeGanzFeld(goodInteger);

    EXPECT_EQ(meldungen.texts,
              (std::vector<std::string>{"Fehler an der Position 2", "Fehler an der Position 1"}));
    EXPECT_EQ(real.focusReturns, 1);
    EXPECT_EQ(integer.focusReturns, 1);
    EXPECT_EQ(good.focusReturns, 0);
    EXPECT_EQ(goodInteger.focusReturns, 0);
    EXPECT_EQ(real.text, "5,") << "the check never changes the text";
}

}  // namespace
}  // namespace kalmira
