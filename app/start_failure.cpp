// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_failure.h"

#include <unistd.h>

#include <QMessageBox>
#include <QtGlobal>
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

// The toolkit's messages while it starts; only that stretch is watched.
std::mutex heldLock;
std::vector<HeldMessage>* held = nullptr;
QtMessageHandler previousHandler = nullptr;

void HoldOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // The toolkit gives up only when it has no platform to draw on: no
        // display, or one it cannot reach.
        WriteStartFailure(NoGraphicalSessionText());
        std::_Exit(kStartFailed);
    }
    std::lock_guard guard(heldLock);
    if (held != nullptr)
        held->push_back({type, context.file, context.function, context.category, context.line, text});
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
    previousHandler = qInstallMessageHandler(HoldOrExplain);
}

void ToolkitStartWatch::Started()
{
    std::vector<HeldMessage>* messages = nullptr;
    {
        std::lock_guard guard(heldLock);
        if (held == nullptr) return;
        qInstallMessageHandler(previousHandler);
        std::swap(messages, held);
    }
    for (const HeldMessage& m : *messages) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    delete messages;
}

ToolkitStartWatch::~ToolkitStartWatch()
{
    Started();
}

const char* NoGraphicalSessionText()
{
    return "Keine grafische Sitzung gefunden: Das Fenster kann nicht "
           "geöffnet werden (DISPLAY bzw. WAYLAND_DISPLAY ist nicht gesetzt oder nicht erreichbar).\n"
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
