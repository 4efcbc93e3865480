// SPDX-License-Identifier: GPL-3.0-or-later
// ReellAlsText and ReellAusText against vectors from an independent oracle:
// tests/data/make_number_text_vectors.py follows both algorithms with exact
// rational arithmetic rounded to double-extended at every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "numbertext/number_texts.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using test::FromBits;
using test::SameBits;

// Each line of the file is one case: "A" formats a number given by its bits, "R" reads a text. The
// EXPECT checks let the loop go on, so one run reports every wrong line.
TEST(NumberTextVectors, MatchTheExactOracle)
{
    std::ifstream in(KALMIRA_TEST_DATA "/number_text_vectors.txt");
    ASSERT_TRUE(in) << "vectors file missing";
    EstablishFloatingPointSetting();
    int formatted = 0;
    int read = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "A") {
            std::string se, m, sep, expected;
            int precision, exponentDigits;
            fields >> se >> m >> precision >> exponentDigits >> sep >> expected;
            test::SeparatorScope scope(sep[0]);
            EXPECT_EQ(ReellAlsText(FromBits(se, m), precision, exponentDigits), expected) << line;
            ++formatted;
        } else if (kind == "R") {
            // The text stands between the first and the last bar, because it may hold blanks,
            // which >> would split. In "R , |1 5| refused" the bars are at 4 and 8, so substr(5,
            // 3) gives "1 5".
            const auto open = line.find('|');
            const auto close = line.rfind('|');
            const std::string text = line.substr(open + 1, close - open - 1);
            const char sep = line[2];
            std::istringstream rest(line.substr(close + 1));
            std::string se, m;
            rest >> se >> m;
            test::SeparatorScope scope(sep);
            if (se == "refused") {
                EXPECT_THROW(ReellAusText(text), EConvertError) << line;
            } else {
                // Caught here so that a refusal is reported with its line; an exception leaving
                // the loop would end the test.
                try {
                    EXPECT_TRUE(SameBits(ReellAusText(text), FromBits(se, m))) << line;
                } catch (const EConvertError&) {
                    ADD_FAILURE() << "refused: " << line;
                }
            }
            ++read;
        }
    }
    // An empty or cut-off file would otherwise pass with few or no comparisons.
    EXPECT_GT(formatted, 4000);
    EXPECT_GT(read, 400);
}

}  // namespace
}  // namespace kalmira
