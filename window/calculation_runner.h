// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the calculation off the window's thread, so that the window keeps
// repainting and can be moved while a long run is on. The run still reads and
// writes the fields and shows its boxes on the window's thread, one at a time
// and in its own order, waiting for each. While it runs the window takes no
// input (no second run can start); a progress dialog offers "Abbrechen" while
// the run has computed for more than half a second and is not waiting for a
// box, and Escape stops the run as well. A stopped run leaves the fields
// written so far and shows no error. Closing the window stops the run, also
// while one of its boxes is open (the box goes with it).

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "run/fields.h"

class QProgressDialog;
class QTimer;
class QWidget;

namespace kalmira {

class TEdit;

// The control of each field, by the field.
using FieldEdits = std::array<TEdit*, kFieldCount>;

class CalculationRunner : public QObject {
    Q_OBJECT

public:
    // `fieldsWindow` holds the field controls `fieldEdits`, which it fills in
    // before the first run.
    CalculationRunner(QWidget* fieldsWindow, const FieldEdits& fieldEdits);
    ~CalculationRunner() override;

    bool Running() const;
    // Starts a run unless one is going; returns at once. If the system has no
    // thread for the run, the error box says so and nothing runs.
    void Start();
    // Asks the run to stop; it does within a fraction of a second. The
    // box of the run that is open, if any, is closed.
    void Cancel();
    // Stops a run still going and waits for it to end; a run that does not
    // stop within two seconds ends the process (exit code 0).
    void StopAndWait();

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Run;
    void Work(Run& run, char separator);
    // Shows the run's box; no progress dialog meanwhile.
    void ShowBox(const std::function<void()>& box);
    void ComputingEnded();
    void UpdateProgress();
    void Finish();
    bool IsWindowInput(QObject* receiver) const;

    QWidget* window;
    const FieldEdits& edits;
    std::unique_ptr<Run> current;
    QPointer<QProgressDialog> progress;
    QTimer* ticker;
    QElapsedTimer started;
    bool computing = false;  // the run has not yet reached its end (or its error box)
    int boxesOpen = 0;
};

}  // namespace kalmira
