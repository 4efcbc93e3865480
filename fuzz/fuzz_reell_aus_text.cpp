// SPDX-License-Identifier: GPL-3.0-or-later
// ReellAusText on any text, under either separator, with or without sticky
// flags already pending.
#include <cfloat>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

using namespace kalmira;
using namespace kalmira::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    SetDecimalSeparator((data[0] & 1) ? ',' : '.');
    const bool pendingOverflow = (data[0] & 2) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    EstablishFloatingPointSetting();
    if (pendingOverflow) {
        volatile extended huge = LDBL_MAX;
        const extended inf = Unchecked::Mul(huge, 2.0L);
        FUZZ_CHECK(FaultedBy(inf), "set up a pending overflow");
    }
    const FpuState before = ReadFpuState();
    // ReellAusText leaves the control word and the flags as it found them,
    // whether it accepts the text or refuses it, and refuses only with
    // EConvertError quoting the text.
    try {
        const extended v = ReellAusText(text);
        (void)v;
    } catch (const EConvertError& e) {
        FUZZ_CHECK(e.Message() == "'" + text + "' ist kein g\xFCltiger Gleitkommawert",
                   "message quotes the text");
    }
    FUZZ_CHECK(ReadFpuState() == before, "control word and flags as found");
    EstablishFloatingPointSetting();
    return 0;
}
