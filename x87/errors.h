// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error classes that end a conversion or a calculation. Messages are
// Windows-1252 texts, exactly as the user sees them (before the error box
// adds its period).

#include <exception>
#include <string>

namespace kalmira {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : text(std::move(message)) {}
    const std::string& Message() const noexcept { return text; }
    const char* what() const noexcept override { return text.c_str(); }

private:
    std::string text;
};

// A field text that is no number of the wanted kind.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EExternal : public Exception {
public:
    using Exception::Exception;
};

class EMathError : public EExternal {
public:
    using EExternal::EExternal;
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp();
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide();
};

class EOverflow : public EMathError {
public:
    EOverflow();
};

// The conversion errors, with the refused text put in as data.
EConvertError KeinIntegerwert(const std::string& text);
EConvertError KeinGleitkommawert(const std::string& text);

}  // namespace kalmira
