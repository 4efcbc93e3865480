// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt window's part of a run's life cycle (run/run_life_cycle.h): its
// calls reach the window's thread as queued calls, the window's input is held
// back by an application-wide event filter, the progress dialog is a
// QProgressDialog, the run's open box is rejected.

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

#include "run/fields.h"
#include "run/run_life_cycle.h"

class QProgressDialog;
class QTimer;
class QWidget;

namespace kalmira {

class TEdit;

// The control of each field, by the field.
using FieldEdits = std::array<TEdit*, kFieldCount>;

class CalculationRunner : public QObject, private RunWindow {
    Q_OBJECT

public:
    // `fieldsWindow` holds the field controls `fieldEdits`, which it fills in
    // before the first run.
    CalculationRunner(QWidget* fieldsWindow, const FieldEdits& fieldEdits);
    ~CalculationRunner() override;

    bool Running() const { return life.Running(); }
    void Start() { life.Start(); }
    void Cancel() { life.Cancel(); }
    void StopAndWait() { life.StopAndWait(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's fields, read and written on the window's thread.
    class WindowFields : public FieldTexts {
    public:
        explicit WindowFields(const FieldEdits& fieldEdits) : edits(fieldEdits) {}
        std::string Text(Field field) const override;
        void SetText(Field field, const std::string& text) override;

    private:
        const FieldEdits& edits;
    };

    bool Post(std::function<void()> perform) override;
    FieldTexts& Fields() override { return fields; }
    void RunBegan() override;
    void RunOver() override;
    void ShowProgress(double fraction) override;
    void HideProgress() override;
    void ShowErrorBox(const std::string& message) override;
    void CloseRunBoxes() override;
    bool IsWindowInput(QObject* receiver) const;

    QWidget* window;
    WindowFields fields;
    QPointer<QProgressDialog> progress;
    QTimer* ticker;
    RunLifeCycle life{*this};
};

}  // namespace kalmira
