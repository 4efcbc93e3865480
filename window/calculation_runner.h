// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the calculation off the window's thread, so that the window keeps
// repainting and can be moved while a long run is on. The run still reads and
// writes the fields and shows its boxes on the window's thread, one at a time
// and in its own order, waiting for each. While it runs the window takes no
// input (no second run can start); after half a second a progress dialog
// offers "Abbrechen", and Escape stops the run as well. A stopped run leaves
// the fields written so far and shows no error.

#include <QObject>
#include <QPointer>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;

namespace kalmira {

class CalculationRunner : public QObject {
    Q_OBJECT

public:
    // `window` holds the fields, found by their names.
    explicit CalculationRunner(QWidget* fieldsWindow);
    // Stops a run still going and waits for it; a run that does not stop
    // within two seconds ends the process (exit code 0).
    ~CalculationRunner() override;

    bool Running() const;
    // Starts a run unless one is going; returns at once.
    void Start();
    // Asks the run to stop; it does within a fraction of a second.
    void Cancel();

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Run;
    void ShowProgress();
    void UpdateProgress();
    void Finish();
    bool IsWindowInput(QObject* receiver) const;

    QWidget* window;
    std::unique_ptr<Run> current;
    QPointer<QProgressDialog> progress;
    QTimer* ticker;
};

}  // namespace kalmira
