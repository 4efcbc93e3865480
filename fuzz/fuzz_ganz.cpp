// SPDX-License-Identifier: GPL-3.0-or-later
// ScanGanz, GanzAusText and PruefeGanzText on any text.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "input/UZahlenEditfeldCheck.h"
#include "numbertext/number_texts.h"
#include "x87/errors.h"

using namespace kalmira;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto length = static_cast<std::int64_t>(text.size());
    const GanzScan scan = ScanGanz(text);

    // Every error position lies between 1 and the text's length + 1.
    FUZZ_CHECK(scan.position == 0 || (scan.position >= 1 && scan.position <= length + 1),
               "position in range");
    // The empty text and a text ending before a digit give length + 1.
    if (text.empty()) FUZZ_CHECK(scan.position == 1, "empty text at 1");

    // GanzAusText accepts exactly the texts whose scan position is 0, returns
    // the scan's value, and otherwise quotes the whole text in its message.
    try {
        const std::int32_t value = GanzAusText(text);
        FUZZ_CHECK(scan.position == 0, "accepted only when the scan accepts");
        FUZZ_CHECK(value == scan.value, "the scan's value");
    } catch (const EConvertError& e) {
        FUZZ_CHECK(scan.position != 0, "refused only when the scan refuses");
        FUZZ_CHECK(e.Message() == "'" + text + "' ist kein g\xFCltiger Integerwert",
                   "message quotes the text");
    }

    // The integer field check is the scan itself: same verdict, position, value.
    std::int32_t value = 0;
    std::int32_t position = 0;
    const bool valid = PruefeGanzText(text, value, position);
    FUZZ_CHECK(valid == (scan.position == 0), "check's verdict");
    FUZZ_CHECK(position == scan.position, "check's position");
    FUZZ_CHECK(value == scan.value, "check's value");
    return 0;
}
