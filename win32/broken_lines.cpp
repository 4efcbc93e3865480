// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/broken_lines.h"

#include <algorithm>

namespace kalmira {

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The lines of one paragraph (a text without line breaks).
void BreakParagraph(HDC dc, std::wstring_view paragraph, int width, std::vector<std::wstring>& lines)
{
    std::size_t start = 0;
    do {
        const std::wstring_view rest = paragraph.substr(start);
        int fit = 0;
        SIZE size{};
        GetTextExtentExPointW(dc, rest.data(), static_cast<int>(rest.size()), std::max(width, 0), &fit,
                              nullptr, &size);
        const auto fits = static_cast<std::size_t>(std::max(fit, 0));
        if (fits >= rest.size()) {
            lines.emplace_back(rest);
            return;
        }
        // The last blank within what fits, or the one just after it: the
        // line ends before it. None: the word is wider than the line and
        // breaks where the line is full.
        std::size_t end = fits;
        while (end > 0 && !IsBlank(rest[end])) --end;
        if (end == 0 && !IsBlank(rest[0])) end = std::max<std::size_t>(fits, 1);
        std::size_t next = end;
        while (next < rest.size() && IsBlank(rest[next])) ++next;
        // Blanks at the line's end are dropped with the break.
        std::size_t shown = end;
        while (shown > 0 && IsBlank(rest[shown - 1])) --shown;
        lines.emplace_back(rest.substr(0, shown));
        start += next;
    } while (start < paragraph.size());
}

}  // namespace

std::vector<std::wstring> BrokenLines(HDC dc, std::wstring_view text, int width)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring_view paragraph = text.substr(start, end == std::wstring_view::npos ? end : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
        if (paragraph.empty())
            lines.emplace_back();
        else
            BreakParagraph(dc, paragraph, width, lines);
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace kalmira
