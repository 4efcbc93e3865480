// SPDX-License-Identifier: GPL-3.0-or-later
// ScanReell and PruefeReellText on any text.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "input/UZahlenEditfeldCheck.h"
#include "numbertext/number_texts.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

using namespace kalmira;
using namespace kalmira::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EstablishFloatingPointSetting();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto length = static_cast<std::int64_t>(text.size());

    // The scan reports through the position, and raises only the overflow of
    // a digit string or a scaling too large for extended.
    try {
        const ReellScan scan = ScanReell(text);
        FUZZ_CHECK(scan.position == 0 || (scan.position >= 1 && scan.position <= length + 1),
                   "position in range");
    } catch (const EOverflow&) {
    }
    // Whatever happened, the next operation starts clean.
    FUZZ_CHECK((ReadFpuState().flags & kFaultMask) == 0, "no pending fault after the scan");

    // The real field check: positions within the text (or just past it), a
    // text ending in "," or "." refused at its last character, and no other
    // error than the scan's overflow.
    try {
        extended value = 0.0L;
        std::int32_t position = 0;
        const bool valid = PruefeReellText(text, value, position);
        FUZZ_CHECK(valid == (position == 0), "verdict matches position");
        FUZZ_CHECK(position >= 0 && position <= length + 1, "check position in range");
        if (!text.empty() && (text.back() == ',' || text.back() == '.'))
            FUZZ_CHECK(position == length, "a trailing separator is refused at the last character");
        if (text.empty()) FUZZ_CHECK(position == 1, "the empty text at 1");
    } catch (const EOverflow&) {
    }
    FUZZ_CHECK((ReadFpuState().flags & kFaultMask) == 0, "no pending fault after the check");
    return 0;
}
