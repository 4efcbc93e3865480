// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_failure.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QMessageBox>
#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "run/error_box_text.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;  // the context, copied
    int line;
    QString text;
};

// The toolkit's messages while it starts, held back; null once it is up.
std::mutex heldLock;
std::vector<HeldMessage>* held = nullptr;
QtMessageHandler previousHandler = nullptr;

// How the toolkit (Qt 6) says that a thread of its own did not start, and
// that the display it was to connect to is not there (X11, Wayland).
constexpr char kThreadNotStarted[] = "QThread::start: Thread creation error";
const char* const kNoDisplay[] = {"could not connect to display", "Failed to create wl_display"};

bool Named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Called with heldLock held, at the toolkit's fatal message during its start.
bool NoDisplayThere()
{
    if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return true;
    if (held != nullptr)
        for (const HeldMessage& m : *held)
            for (const char* said : kNoDisplay)
                if (m.text.contains(QLatin1String(said))) return true;
    return false;
}

void Watch(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String(kThreadNotStarted))) {
        // Whoever started it waits for it: the start, a paint, the bus.
        WriteStartFailure(kOutOfMemoryMessage);
        std::_Exit(kStartFailed);
    }
    std::unique_lock guard(heldLock);
    if (held == nullptr) {
        guard.unlock();
        // Never null: the toolkit hands back its default handler if there
        // was no other.
        if (previousHandler != nullptr) previousHandler(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        // The toolkit gives up only when it has no platform to draw on: no
        // display, one it cannot reach, or its part for the display not
        // loaded (too little memory to map it, say).
        WriteStartFailure(NoDisplayThere() ? NoGraphicalSessionText() : ToolkitNotLoadedText());
        std::_Exit(kStartFailed);
    }
    held->push_back({type, context.file, context.function, context.category, context.line, text});
}

[[noreturn]] void EndForLackOfMemory()
{
    WriteStartFailure(kOutOfMemoryMessage);
    std::_Exit(kStartFailed);
}

// Parts of the toolkit do not check every allocation: short of memory, they
// copy to the null pointer they were given and crash, or (the toolkit's
// event loop library) abort on purpose. Where the system will
// not map even one more megabyte (the least the allocator asks for when its
// heap is full), that is what happened, and the program ends with the message
// instead. Any other crash stays a crash: the handler is gone after the
// first signal, and the faulting instruction runs again.
constexpr std::size_t kProbe = std::size_t(1) << 20;

void CrashedForLackOfMemory(int)
{
    void* probe = mmap(nullptr, kProbe, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) EndForLackOfMemory();
    munmap(probe, kProbe);
}

void WriteAll(const char* text, std::size_t length) noexcept
{
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace

ToolkitStartWatch::ToolkitStartWatch()
{
    std::lock_guard guard(heldLock);
    held = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(Watch);
}

void ToolkitStartWatch::Started()
{
    std::vector<HeldMessage>* messages = nullptr;
    {
        std::lock_guard guard(heldLock);
        std::swap(messages, held);
    }
    if (messages == nullptr) return;
    for (const HeldMessage& m : *messages) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        Watch(m.type, context, m.text);
    }
    delete messages;
}

ToolkitStartWatch::~ToolkitStartWatch()
{
    Started();
    qInstallMessageHandler(previousHandler);
}

StartMemoryGuard::StartMemoryGuard()
{
    std::set_new_handler(EndForLackOfMemory);
}

StartMemoryGuard::~StartMemoryGuard()
{
    std::set_new_handler(nullptr);
}

void WatchCrashesForLackOfMemory()
{
    struct sigaction crash {};
    crash.sa_handler = CrashedForLackOfMemory;
    crash.sa_flags = SA_RESETHAND;
    sigemptyset(&crash.sa_mask);
    sigaction(SIGSEGV, &crash, nullptr);
    sigaction(SIGBUS, &crash, nullptr);
    sigaction(SIGABRT, &crash, nullptr);
}

void EndFailedStart(int code) noexcept
{
    // The message went out through write(2); what stdio holds goes too.
    std::fflush(nullptr);
    std::_Exit(code);
}

const char* NoGraphicalSessionText()
{
    return "Keine grafische Sitzung gefunden: Das Fenster kann nicht "
           "geöffnet werden (DISPLAY bzw. WAYLAND_DISPLAY ist nicht gesetzt oder nicht erreichbar).\n"
           "Dieselbe Berechnung ohne Fenster: kalmira-calc (kalmira-calc --help sagt, wie).";
}

const char* ToolkitNotLoadedText()
{
    return "Das Fenster kann nicht geöffnet werden: Die grafische Oberfläche lässt sich nicht laden "
           "(zu wenig Arbeitsspeicher oder eine unvollständige Installation).\n"
           "Dieselbe Berechnung ohne Fenster: kalmira-calc (kalmira-calc --help sagt, wie).";
}

void WriteStartFailure(const char* utf8) noexcept
{
    static constexpr char kPrefix[] = "kalmira: ";
    WriteAll(kPrefix, sizeof kPrefix - 1);
    WriteAll(utf8, std::strlen(utf8));
    WriteAll("\n", 1);
}

void ShowApplicationErrorBox(const QString& message)
{
    QMessageBox::critical(nullptr, kStartupErrorCaption, message);
}

QString StartErrorMessage(const std::exception_ptr& error) noexcept
{
    try {
        return QStringFromCp1252(ErrorMessage(error));
    } catch (...) {
        return {};
    }
}

int ReportStartFailure(const QString& message, void (*showBox)(const QString& message)) noexcept
{
    try {
        if (showBox != nullptr) {
            showBox(message.isEmpty() ? QString::fromLatin1(kOutOfMemoryMessage) : message);
            return kStartFailed;
        }
    } catch (...) {
    }
    // The box failed too: standard error, and where even the message's
    // bytes cannot be had, the constant text of an allocation failure.
    try {
        const QByteArray utf8 = message.toUtf8();
        if (!utf8.isEmpty()) {
            WriteStartFailure(utf8.constData());
            return kStartFailed;
        }
    } catch (...) {
    }
    WriteStartFailure(kOutOfMemoryMessage);
    return kStartFailed;
}

}  // namespace kalmira
