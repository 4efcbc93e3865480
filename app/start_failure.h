// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program says when it cannot start: no graphical session to open
// its window on, or an error while the window is built (out of memory, say).
// Both end the program with exit code 1, never with a crash; the last resort
// writes to standard error without going through the toolkit.

#include <QString>
#include <exception>

namespace kalmira {

constexpr int kStartFailed = 1;

// Lives across the construction of the application object. When the toolkit
// finds no display there, it would print its own English advice and abort;
// instead standard error gets NoGraphicalSessionText() and the process ends
// with kStartFailed. What the toolkit says on the way is held back and passed
// on by Started(), once the toolkit is up.
class ToolkitStartWatch {
public:
    ToolkitStartWatch();
    ~ToolkitStartWatch();
    void Started();
    ToolkitStartWatch(const ToolkitStartWatch&) = delete;
    ToolkitStartWatch& operator=(const ToolkitStartWatch&) = delete;
};

// The German explanation for a start without a graphical session, with the
// way to the same calculation on the command line.
const char* NoGraphicalSessionText();

// Shows `message` in a box captioned "Anwendungsfehler" through `showBox`;
// without one (no toolkit yet), or if that fails too (the box itself needs
// memory), writes it to standard error without allocating. An empty message
// stands for one that could not be had: an allocation failure's. Returns
// kStartFailed.
int ReportStartFailure(const QString& message, void (*showBox)(const QString& message)) noexcept;

// The box ReportStartFailure normally shows.
void ShowApplicationErrorBox(const QString& message);

// The message of an error that ended the start (Windows-1252 texts of the
// core converted); empty when even that cannot be had.
QString StartErrorMessage(const std::exception_ptr& error) noexcept;

// Writes "kalmira: ", `utf8` and a line break to standard error, allocating
// nothing.
void WriteStartFailure(const char* utf8) noexcept;

}  // namespace kalmira
