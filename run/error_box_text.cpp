// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/error_box_text.h"

namespace kalmira {

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

}  // namespace kalmira
