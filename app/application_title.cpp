// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_title.h"

#include <unistd.h>

#include <array>

namespace kalmira {

QString ApplicationTitle(const QString& programFile)
{
    // 1. What follows the last separator (both kinds, whatever the path).
    const qsizetype slash = std::max(programFile.lastIndexOf('/'), programFile.lastIndexOf('\\'));
    QString name = programFile.mid(slash + 1);
    // 2. Cut at the first period.
    const qsizetype period = name.indexOf('.');
    if (period >= 0) name.truncate(period);
    // 3. The first character keeps its case.
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ProgramFilePath(const QString& fallback)
{
    std::array<char, 4096> buffer{};
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return fallback;
    return QString::fromLocal8Bit(buffer.data(), n);
}

}  // namespace kalmira
