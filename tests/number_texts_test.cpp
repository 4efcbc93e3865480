// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext/number_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "encoding/codepage.h"
#include "encoding/cp1252_literal.h"
#include "numbertext/decimal_exponent.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using test::SeparatorScope;

// ---------------------------------------------------------------- ReellAlsText

struct FormatCase {
    const char* name;
    extended value;
    int precision;
    int exponentDigits;
    const char* comma;  // expected with "," as separator
};

// A case by its name and expected text: without it GoogleTest prints the
// bytes of the struct, pointers included, into every test's name, which
// then changes with every build.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name << " -> " << c.comma;
}

// Expected texts worked out by hand or with Python's decimal module, by the
// format's rules: fixed notation from 1E-4 up to 10^precision, scientific
// below and above, trailing zeros dropped; anything below the smallest normal
// written as 0. The ends of the range are 2^-16382 = 3,3621031431120935063E-4932
// and (2 - 2^-63) 2^16383 = 1,189731495357231765E4932 (decimal at 40 digits).
// sqrt(4.2) = 2,0493901531919196767 (the literal below differs in its last
// digits, which the 8 shown do not see); 2/3 and 1/3 in extended are
// 0,66666666666666666668 and 0,33333333333333333334, 0.1 is 0,1000000000000000000014.
const FormatCase kFormatCases[] = {
    {"one half", 0.5L, 12, 11, "0,5"},
    {"fourteen at 8", 14.0L, 8, 2, "14"},
    {"twelve hundred", 1200.0L, 12, 11, "1200"},
    {"four digits and one", 1234.5L, 12, 11, "1234,5"},
    {"minus two and a half", -2.5L, 12, 11, "-2,5"},
    {"1e-4 still fixed", 1e-4L, 12, 11, "0,0001"},
    {"1e-5 plain exponent", 1e-5L, 12, 11, "1E-5"},
    {"1e-5 two exponent digits", 1e-5L, 8, 2, "1E-05"},
    {"1e-5 three exponent digits", 1e-5L, 8, 3, "1E-005"},
    {"1e-5 four exponent digits", 1e-5L, 12, 4, "1E-0005"},
    {"1e-5 exponent digits 0", 1e-5L, 12, 0, "1E-5"},
    {"1e-5 negative exponent digits", 1e-5L, 12, -1, "1E-5"},
    {"twelve digits fixed", 123456789012.0L, 12, 11, "123456789012"},
    {"thirteen digits scientific", 1234567890123.0L, 12, 11, "1,23456789012E12"},
    {"just below 1e12 rounds up", 999999999999.9L, 12, 11, "1E12"},
    {"1e20", 1e20L, 12, 11, "1E20"},
    {"two thirds", 2.0L / 3.0L, 12, 11, "0,666666666667"},
    {"one third at 18", 1.0L / 3.0L, 18, 11, "0,333333333333333333"},
    {"precision clamped up to 2", 1.0L / 3.0L, 1, 11, "0,33"},
    {"precision clamped down to 18", 1.0L / 3.0L, 40, 11, "0,333333333333333333"},
    {"minus zero", -0.0L, 12, 11, "0"},
    {"denormal", LDBL_TRUE_MIN, 12, 11, "0"},
    {"smallest normal", LDBL_MIN, 12, 11, "3,36210314311E-4932"},
    {"largest", LDBL_MAX, 12, 11, "1,18973149536E4932"},
    {"negative scientific", -1.5e300L, 12, 11, "-1,5E300"},
    {"positive exponent padded", 1.5e20L, 8, 3, "1,5E020"},
    {"0.1 at 18 digits", 0.1L, 18, 11, "0,1"},
    {"sqrt 4.2 at 8", 2.04939015319191986L, 8, 3, "2,0493902"},
    {"carry through nines", 0.99999999999996L, 12, 11, "1"},
    {"carry keeps scientific", 9.9999999999996e-7L, 12, 11, "1E-6"},
    {"exactly 1e27", 1e27L, 12, 11, "1E27"},
    {"1e-3 fixed", 1e-3L, 12, 11, "0,001"},
    {"whole number padded with zeros", 1.5e11L, 12, 11, "150000000000"},
};

class ReellAlsTextTest : public testing::TestWithParam<FormatCase> {};

TEST_P(ReellAlsTextTest, CommaSeparator)
{
    SeparatorScope comma(',');
    const FormatCase& c = GetParam();
    EXPECT_EQ(ReellAlsText(c.value, c.precision, c.exponentDigits), c.comma);
}

TEST_P(ReellAlsTextTest, PointSeparatorChangesOnlyTheSeparator)
{
    SeparatorScope point('.');
    const FormatCase& c = GetParam();
    std::string expected = c.comma;
    for (char& ch : expected)
        if (ch == ',') ch = '.';
    EXPECT_EQ(ReellAlsText(c.value, c.precision, c.exponentDigits), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ReellAlsTextTest, testing::ValuesIn(kFormatCases), [](const auto& row) {
    std::string n = row.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// ReellKurzText is ReellAlsText at 15 digits: whole numbers below 10^15 by
// hand (1755 and 16379 are the first refused factorial and coefficient).
TEST(ReellKurzText, WholeNumbersBelow1e15AreWrittenInFull)
{
    SeparatorScope comma(',');
    EXPECT_EQ(ReellKurzText(1755.0L), "1755");
    EXPECT_EQ(ReellKurzText(16379.0L), "16379");
    EXPECT_EQ(ReellKurzText(999999999999999.0L), "999999999999999");
    EXPECT_EQ(ReellKurzText(-2147483648.0L), "-2147483648");
}

// By hand; INT_MAX and INT_MIN are 2^31 - 1 and -2^31.
TEST(GanzAlsText, Table)
{
    EXPECT_EQ(GanzAlsText(0), "0");
    EXPECT_EQ(GanzAlsText(7), "7");
    EXPECT_EQ(GanzAlsText(-31), "-31");
    EXPECT_EQ(GanzAlsText(INT_MAX), "2147483647");
    EXPECT_EQ(GanzAlsText(INT_MIN), "-2147483648");
}

// The decimal exponent decides fixed or scientific notation and the digits; it
// must be exact right at the powers of ten. Expected by hand: the exponent is
// the d with 10^(d-1) <= v < 10^d; 10^27 = 2^27 5^27 and 5^27 < 2^64, so it
// is exact; LDBL_MAX = 1,19E4932 and LDBL_MIN = 3,36E-4932 (see above).
TEST(DecimalExponent, ExactAtPowersOfTen)
{
    EXPECT_EQ(DecimalExponent(1.0L), 1);
    EXPECT_EQ(DecimalExponent(std::nextafter(1.0L, 0.0L)), 0);
    EXPECT_EQ(DecimalExponent(1e27L), 28);  // exact in extended
    EXPECT_EQ(DecimalExponent(std::nextafter(1e27L, 0.0L)), 27);
    // The extended nearest 0.1 lies above 0.1, the one before it below.
    EXPECT_EQ(DecimalExponent(0.1L), 0);
    EXPECT_EQ(DecimalExponent(std::nextafter(0.1L, 0.0L)), -1);
    EXPECT_EQ(DecimalExponent(LDBL_MAX), 4933);
    EXPECT_EQ(DecimalExponent(LDBL_MIN), -4931);
}

// The decimal exponent of a finite v > 0 by counting digits: v = m * 2^e2 is
// D / 10^k with the whole number D = m * 2^e2 (k = 0) or D = m * 5^k
// (k = -e2); if D has d digits, 10^(d-1) <= D < 10^d, so the exponent is d - k.
int DecimalExponentByCountingDigits(extended v)
{
    int e = 0;
    const extended fraction = std::frexp(v, &e);  // v = fraction * 2^e, fraction in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int e2 = e - 64;
    constexpr std::uint32_t kBase = 1000000000;  // D in base 10^9, lowest digit group first
    std::vector<std::uint32_t> groups;
    for (std::uint64_t t = m; t != 0; t /= kBase) groups.push_back(static_cast<std::uint32_t>(t % kBase));
    const auto multiply = [&groups](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& g : groups) {
            const std::uint64_t t = std::uint64_t{g} * factor + carry;
            g = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        for (; carry != 0; carry /= kBase) groups.push_back(static_cast<std::uint32_t>(carry % kBase));
    };
    int k = 0;
    if (e2 >= 0) {
        for (int left = e2; left > 0; left -= 29) multiply(std::uint32_t{1} << std::min(left, 29));
    } else {
        k = -e2;
        for (int left = k; left > 0; left -= 13) {
            std::uint32_t power = 1;
            for (int i = 0; i < std::min(left, 13); ++i) power *= 5;
            multiply(power);
        }
    }
    int digits = 9 * static_cast<int>(groups.size() - 1);
    for (std::uint32_t top = groups.back(); top != 0; top /= 10) ++digits;
    return digits - k;
}

TEST(DecimalExponent, EstimateAgreesWithExactComparisonNearPowersOfTen)
{
    for (int q = -4930; q <= 4931; q += 7) {
        const extended v = std::pow(10.0L, static_cast<extended>(q));
        const int expected = DecimalExponentByCountingDigits(v);
        ASSERT_TRUE(expected == q || expected == q + 1) << "10^" << q << " gave " << expected;
        EXPECT_EQ(DecimalExponent(v), expected) << "10^" << q;
        // And the neighbours on either side of the power of ten.
        for (const extended w : {std::nextafter(v, 0.0L), std::nextafter(v, LDBL_MAX)})
            EXPECT_EQ(DecimalExponent(w), DecimalExponentByCountingDigits(w)) << "next to 10^" << q;
    }
}

// ---------------------------------------------------------------- ScanGanz

// Positions by hand from the scan's rules (numbertext/number_texts.h): the
// 1-based position of the first character that cannot continue a number, the
// length + 1 for a text that ends too early. A decimal digit is bad when the
// value before it is above 214748364, a hexadecimal one when it is above
// $FFFFFFF ("99999999999" at its tenth character, "10000000000" and
// "$100000000" at their eleventh and tenth); a decimal value above 2^31 - 1
// (2^31 with a minus) is refused at the length + 1 ("2147483648"), while
// hexadecimal is the 32-bit pattern ("$FFFFFFFF" is -1, "$80000000" and
// "-$80000000" are -2^31). "$14" is 1 * 16 + 4 = 20.

struct GanzScanCase {
    const char* text;
    std::int32_t position;
    std::int32_t value;  // checked only for position 0
};

const GanzScanCase kGanzScanCases[] = {
    {"", 1, 0},
    {"-", 2, 0},
    {"  ", 3, 0},
    {"3.", 2, 0},
    {"1e", 2, 0},
    {" 5", 0, 5},
    {"5 ", 2, 0},
    {"+5", 0, 5},
    {"$1F", 0, 31},
    {"$14", 0, 20},
    {"0x1F", 0, 31},
    {"X1f", 0, 31},
    {"-$1", 0, -1},
    {"$", 2, 0},
    {"0x", 3, 0},
    {"$FFFFFFFF", 0, -1},
    {"$80000000", 0, INT_MIN},
    {"-$80000000", 0, INT_MIN},
    {"$100000000", 10, 0},
    {"2147483647", 0, INT_MAX},
    {"-2147483648", 0, INT_MIN},
    {"2147483648", 11, 0},
    {"-2147483649", 12, 0},
    {"10000000000", 11, 0},
    {"99999999999", 10, 0},
    {"0000000000005", 0, 5},
    {"--5", 2, 0},
    {"2#", 2, 0},
    {"4,5", 2, 0},
    {"#5", 1, 0},
    {"5\t", 2, 0},
};

TEST(ScanGanz, PositionsAndValues)
{
    for (const auto& c : kGanzScanCases) {
        const GanzScan scan = ScanGanz(c.text);
        EXPECT_EQ(scan.position, c.position) << "'" << c.text << "'";
        if (c.position == 0) {
            EXPECT_EQ(scan.value, c.value) << "'" << c.text << "'";
        }
    }
}

TEST(GanzAusText, AcceptsWhatTheScanAccepts)
{
    for (const auto& c : kGanzScanCases) {
        if (c.position == 0) {
            EXPECT_EQ(GanzAusText(c.text), c.value) << c.text;
        } else {
            EXPECT_THROW(GanzAusText(c.text), EConvertError) << c.text;
        }
    }
}

// The messages are the program's defined text, the field's text quoted whole.
TEST(GanzAusText, MessageQuotesTheWholeText)
{
    const auto message = [](const std::string& text) {
        try {
            GanzAusText(text);
        } catch (const EConvertError& e) {
            return e.Message();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(""), "'' ist kein gültiger Integerwert"_cp1252);
    EXPECT_EQ(message("5 "), "'5 ' ist kein gültiger Integerwert"_cp1252);
    // A field text is data, never a format.
    EXPECT_EQ(message("%s%n%d"), "'%s%n%d' ist kein gültiger Integerwert"_cp1252);
}

// ---------------------------------------------------------------- ReellAusText

std::string ConvertMessage(const std::string& text)
{
    try {
        ReellAusText(text);
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return "accepted";
}

// Values by hand; the range ends are those of extended: 1E4932 fits below
// 1,19E4932, 2E4932 does not, and 1,5E-4950 lies above the smallest denormal
// (3,6E-4951) while 1E-4999 lies below it.
TEST(ReellAusText, AcceptedTextsUnderComma)
{
    SeparatorScope comma(',');
    EXPECT_EQ(ReellAusText(" 0,7 "), 0.7L);
    EXPECT_EQ(ReellAusText(","), 0.0L);
    EXPECT_EQ(ReellAusText("5,"), 5.0L);
    EXPECT_EQ(ReellAusText("1e"), 1.0L);
    EXPECT_EQ(ReellAusText("1,5E3"), 1500.0L);
    EXPECT_EQ(ReellAusText("-2,5"), -2.5L);
    EXPECT_EQ(ReellAusText("+,5e+1"), 5.0L);
    EXPECT_EQ(ReellAusText("2,5"), 2.5L);
    EXPECT_EQ(ReellAlsText(ReellAusText("1e500"), 12, 11), "1E500");
    EXPECT_EQ(ReellAlsText(ReellAusText("1e0500"), 12, 11), "1E500");
    EXPECT_EQ(ReellAlsText(ReellAusText("1e4932"), 12, 11), "1E4932");
    EXPECT_EQ(ReellAusText("1e-4999"), 0.0L);
    EXPECT_EQ(ReellAusText("1,5e-4950") > 0.0L, true) << "underflow to a denormal is accepted";
    // Thousands of fraction digits scale by 10^-5120 or less: 0, no fault.
    EXPECT_EQ(ReellAusText("0," + std::string(6000, '0') + "1"), 0.0L);
}

TEST(ReellAusText, RefusedTextsUnderComma)
{
    SeparatorScope comma(',');
    for (const std::string text : {"0.7", "", "-", "e5", "1 5", "1e5000", "1e4999", "2e4932", "1,5,", "5-",
                                   "$3", "#5", "1e+-5", " ", "1\t"}) {
        EXPECT_EQ(ConvertMessage(text), "'" + text + "' ist kein gültiger Gleitkommawert"_cp1252)
            << "'" << text << "'";
    }
    // A digit string too long for extended overflows: refused, not raised.
    EXPECT_THROW(ReellAusText(std::string(5000, '9')), EConvertError);
}

TEST(ReellAusText, PointLocaleRefusesTheInitialTexts)
{
    SeparatorScope point('.');
    EXPECT_THROW(ReellAusText("0,7"), EConvertError);
    EXPECT_EQ(ReellAusText("0.7"), 0.7L);
}

TEST(ReellAusText, LeavesControlWordAndFlagsAsItFoundThem)
{
    SeparatorScope comma(',');
    const auto state = [] {
        unsigned short cw, sw;
        asm volatile("fnstcw %0" : "=m"(cw));
        asm volatile("fnstsw %0" : "=a"(sw));
        return std::pair<unsigned short, unsigned short>(cw, static_cast<unsigned short>(sw & 0x3F));
    };
    EstablishFloatingPointSetting();
    const auto clean = state();
    ReellAusText("0,7");
    EXPECT_EQ(state(), clean);
    EXPECT_THROW(ReellAusText("1e4999x"), EConvertError);  // refused by its form
    EXPECT_EQ(state(), clean);
    EXPECT_THROW(ReellAusText("1e4999"), EConvertError);  // refused by overflow
    EXPECT_EQ(state(), clean);
    // Flags that were already pending stay pending.
    volatile extended huge = LDBL_MAX;
    const extended inf = Unchecked::Mul(huge, 2.0L);
    EXPECT_TRUE(FaultedBy(inf));
    const auto pending = state();
    EXPECT_NE(pending, clean);
    ReellAusText("0,5");
    EXPECT_EQ(state(), pending);
    EstablishFloatingPointSetting();
}

// ---------------------------------------------------------------- ScanReell

// Positions by hand from the same rules as ScanGanz's, with "." as the
// separator and no blanks after the number: a lone "." or an exponent with no
// mantissa digits is 0, an exponent without digits ends too early (length + 1).

TEST(ScanReell, Positions)
{
    const struct {
        const char* text;
        std::int32_t position;
    } cases[] = {
        {"", 1},   {"-", 2},   {"3.", 0},  {".", 0},     {"1e", 3},     {"1e+", 4},  {" 5", 0},
        {"5 ", 2}, {"$1F", 1}, {"1,5", 2}, {"1.5.3", 4}, {"1.5e-3", 0}, {"e5", 0},   {".5", 0},
        {"  ", 3}, {"- 5", 2}, {"1ex", 3}, {"1e5x", 4},  {"+", 2},      {"5.e2", 0}, {"#", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanReell(c.text).position, c.position) << "'" << c.text << "'";
}

TEST(ScanReell, Values)
{
    EXPECT_EQ(ScanReell("3.").value, 3.0L);
    EXPECT_EQ(ScanReell(".").value, 0.0L);
    EXPECT_EQ(ScanReell("e5").value, 0.0L);
    EXPECT_EQ(ScanReell("-2.5").value, -2.5L);
    EXPECT_EQ(ScanReell("1.5e-3").value, 1.5L / 1000.0L);
    // A scaling exponent of 5120 or more is infinite without a fault.
    EXPECT_TRUE(std::isinf(ScanReell("1e99999999999999999999").value));
    EXPECT_EQ(ScanReell("1e-99999999999999999999").value, 0.0L);
}

TEST(ScanReell, OverflowIsRaisedNotReported)
{
    EXPECT_THROW(ScanReell(std::string(5000, '9')), EOverflow);
    EXPECT_THROW(ScanReell("1e5000"), EOverflow);
    // The state is clean again for the next operation.
    EXPECT_EQ(ScanReell("0.5").value, 0.5L);
}

// ---------------------------------------------------------------- Code page

// Windows-1252 by its published table: a-umlaut U+00E4 is E4, the euro sign
// U+20AC is 80; the arrow U+2192 has no place in it.

TEST(Codepage, RoundTripAndReplacement)
{
    EXPECT_EQ(Cp1252FromUtf8("ä€"), "\xE4\x80");  // a-umlaut, euro
    EXPECT_EQ(Cp1252FromUtf8("→"), "?");          // arrow: not in the code page
    EXPECT_EQ(Cp1252FromUtf8("\xFF\xC3"), "??");  // malformed bytes
    for (int c = 1; c < 256; ++c) {
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(one)), one) << c;
    }
}

// A malformed sequence is one "?" however many bytes it spans; the byte
// after a cut-off sequence starts afresh. By hand from the UTF-8 rules.
TEST(Codepage, MalformedSequences)
{
    const struct {
        const char* name;
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"cut off before a letter",
         "\xE2\x82"
         "A",
         "?A"},
        {"cut off at the end", "a\xF0\x9F\x98", "a?"},
        {"stray continuation bytes", "\x80\xBF", "??"},
        {"overlong slash (C0 AF): two bytes that begin nothing", "\xC0\xAF", "??"},
        {"overlong three-byte form", "\xE0\x80\xAF", "?"},
        {"surrogate",
         "\xED\xA0\x80"
         "b",
         "?b"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "?"},
        {"largest code point, not in the code page", "\xF4\x8F\xBF\xBF", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.cp1252) << c.name;
}

}  // namespace
}  // namespace kalmira
