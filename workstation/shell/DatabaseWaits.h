#pragma once

#include "data/DataStoreHost.h"
#include "data/SqlDatabase.h"

class QLabel;
class QWidget;

// What the operator sees while the database keeps him waiting: the preparation of a large file behind a
// progress window, and a wait for another workstation's lock in a status line instead of an error box.
namespace DatabaseWaits {

// Runs work on a thread of its own; the window keeps painting and its timers run, and after a moment a
// progress window "Подготовка базы данных к работе…" shows the percentage. Rethrows the work's failure.
void runPreparation(QWidget* parent, const DataStoreHost::PreparationWork& work);

// Shows a wait in the status line (and paints it at once: the window's events wait until the database
// answers); clears it and puts back what the line said before when the wait is over.
class LockWaitLine {
public:
    explicit LockWaitLine(QLabel& line)
        : line(line) {}
    void show(const LockWait& wait);

private:
    QLabel& line;
    bool shown = false;
    QString before;
};

} // namespace DatabaseWaits
