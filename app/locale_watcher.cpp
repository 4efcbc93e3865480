// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/locale_watcher.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/window_separator.h"

namespace kalmira {

LocaleWatcher::LocaleWatcher() { QCoreApplication::instance()->installEventFilter(this); }

LocaleWatcher::~LocaleWatcher() { QCoreApplication::instance()->removeEventFilter(this); }

bool LocaleWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        ReadWindowDecimalSeparator();
    return QObject::eventFilter(watched, event);
}

}  // namespace kalmira
