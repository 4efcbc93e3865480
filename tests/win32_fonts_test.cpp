// SPDX-License-Identifier: GPL-3.0-or-later
// The faces the Win32 window draws its captions with are the ones it asks
// for: above all Symbol, whose letters m, s, l, j and F are the Greek μ, σ,
// λ, φ and Φ the captions mean. A system without the face gives another in
// its place, and the captions then read as Latin letters; under Wine that
// happens in a prefix without Wine's own symbol.ttf (scripts/test-windows.sh
// puts it there, as Windows has it).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "form/main_form.h"
#include "win32/look.h"
#include "win32/native_text.h"

using namespace kalmira;

namespace {

std::wstring FaceOf(HDC dc)
{
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    return face;
}

TEST(Win32Fonts, SymbolCaptionsAreDrawnInTheSymbolFaceWithItsGreekLetters)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    int symbolCaptions = 0;
    for (const Control& control : MainForm().controls) {
        if (control.font.face != "Symbol" || control.caption.empty()) continue;
        ++symbolCaptions;
        SCOPED_TRACE(std::string(control.name));
        const HGDIOBJ before = SelectObject(dc, NativeFont(control.font));
        // 1. The face itself, not a text face the font mapper put in its place.
        EXPECT_EQ(FaceOf(dc), L"Symbol");
        // 2. Each letter of the caption has a glyph there. In a symbol face
        // the letters are looked up in its own character set, where m is μ;
        // the check on a letter a face lacks marks it 0xFFFF.
        const std::wstring caption = WideFromUtf8(control.caption);
        std::wstring glyphs(caption.size(), L'\0');
        ASSERT_NE(GetGlyphIndicesW(dc, caption.c_str(), static_cast<int>(caption.size()),
                                   reinterpret_cast<WORD*>(glyphs.data()), GGI_MARK_NONEXISTING_GLYPHS),
                  GDI_ERROR);
        for (std::size_t i = 0; i < caption.size(); ++i)
            EXPECT_NE(static_cast<WORD>(glyphs[i]), 0xFFFF)
                << "no glyph for '" << static_cast<char>(caption[i]) << "'";
        SelectObject(dc, before);
    }
    // μ and σ of the binomial group, λ, μ, σ of the Poisson group, μ, σ, φ, Φ
    // of the normal group and λ of the exponential group (the form's table).
    EXPECT_GE(symbolCaptions, 10);
    DeleteDC(dc);
}

// The Symbol face's μ is not the Latin m of a text face: their outlines
// differ in width at least. Compared with the same letter in Arial, the
// face the form's other captions use.
TEST(Win32Fonts, TheSymbolFacesMIsNotALatinM)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const auto widthOfM = [&](const Font& font) {
        const HGDIOBJ before = SelectObject(dc, NativeFont(font));
        ABC abc{};
        GetCharABCWidthsW(dc, L'm', L'm', &abc);
        SelectObject(dc, before);
        return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    };
    // At 100 pixels the Symbol face's μ is 57.6 wide (576 of its 1000
    // units, from Adobe's metrics of the face; Wine's bold one, made from
    // the regular, comes to 59), Arial's bold m 88.9 (889 of 1000, the
    // same metrics as Helvetica's bold).
    const int greek = widthOfM({"Symbol", 100, FontStyle::Bold});
    const int latin = widthOfM({"Arial", 100, FontStyle::Bold});
    EXPECT_LT(greek, latin - 15) << "Symbol's m is " << greek << " wide, Arial's " << latin;
    DeleteDC(dc);
}

}  // namespace
