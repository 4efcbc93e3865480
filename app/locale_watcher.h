// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decimal separator follows the desktop: when it announces changed locale
// settings (Qt's LocaleChange event to the application), the separator is
// read again from the user's locale (ReadWindowDecimalSeparator).

#include <QObject>

namespace kalmira {

class LocaleWatcher : public QObject {
    Q_OBJECT

public:
    // Watches the application object for the lifetime of this object.
    LocaleWatcher();
    ~LocaleWatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kalmira
