// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/error_box_text.h"

#include <cwchar>
#include <new>

#include "encoding/codepage.h"
#include "x87/errors.h"

namespace kalmira {

namespace {

// A text in the C library's current multibyte character set (LC_CTYPE) as
// Windows-1252. Such texts (strerror's, for std::system_error) are not
// Windows-1252, and shown as if they were, "verfügbar" reads "verfÃ¼gbar".
std::string Cp1252FromLocaleText(const char* text)
{
    std::string out;
    std::mbstate_t state{};
    const char* at = text;
    const char* const end = text + std::char_traits<char>::length(text);
    while (at < end) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, at, static_cast<std::size_t>(end - at), &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            out += '?';
            ++at;
            state = std::mbstate_t{};
            continue;
        }
        out += Cp1252FromUnicode(static_cast<char32_t>(wide));
        at += used == 0 ? 1 : used;
    }
    return out;
}

}  // namespace

std::string ErrorMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return kOutOfMemoryMessage;
    } catch (const std::exception& e) {
        return Cp1252FromLocaleText(e.what());
    } catch (...) {
        return "Unbekannter Fehler";
    }
}

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string ErrorBoxTextOf(const std::exception_ptr& error)
{
    return ErrorBoxText(ErrorMessage(error));
}

}  // namespace kalmira
