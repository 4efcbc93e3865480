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

// Lives across the application object's life. When the toolkit finds no
// display while the object is made, it would print its own English advice and
// abort; instead standard error gets NoGraphicalSessionText() (or, where a
// display was there but the toolkit could not load its part for it,
// ToolkitNotLoadedText()) and the process ends with kStartFailed. What the
// toolkit says on the way is held back and passed on by Started(), once the
// toolkit is up. Until the watch ends, a thread of the toolkit's own that the
// system does not start (no memory for its stack) ends the program at once
// with the out-of-memory message: the toolkit would wait for that thread
// forever (a frozen start, a window that neither paints nor closes).
class ToolkitStartWatch {
public:
    ToolkitStartWatch();
    ~ToolkitStartWatch();
    void Started();
    ToolkitStartWatch(const ToolkitStartWatch&) = delete;
    ToolkitStartWatch& operator=(const ToolkitStartWatch&) = delete;
};

// While it lives, an allocation that fails ends the program at once with
// "kalmira: Zu wenig Arbeitsspeicher" on standard error and kStartFailed,
// before anything unwinds: the toolkit's half-built objects cannot be taken
// apart safely (its destructors crash on them). The start holds it from
// before the application object is made until its window is shown; after
// that, a handler's allocation failure is its error box as usual.
class StartMemoryGuard {
public:
    StartMemoryGuard();
    ~StartMemoryGuard();
    StartMemoryGuard(const StartMemoryGuard&) = delete;
    StartMemoryGuard& operator=(const StartMemoryGuard&) = delete;
};

// From now on, a crash while the system will not give the process one more
// megabyte ends it with "kalmira: Zu wenig Arbeitsspeicher" and kStartFailed:
// the toolkit does not check every allocation itself (its font lookup, say,
// on the first paint). Any other crash stays a crash.
void WatchCrashesForLackOfMemory();

// Ends the process with `code` after a start failure was reported, without
// running the toolkit's destructors (after a failure they may crash).
[[noreturn]] void EndFailedStart(int code) noexcept;

// The German explanation for a start without a graphical session, with the
// way to the same calculation on the command line.
const char* NoGraphicalSessionText();

// The German explanation for a start where a display was named but the
// toolkit could not load what it needs to draw on it.
const char* ToolkitNotLoadedText();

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
