/*
 * runPreparation runs the work on a second thread while a local event loop and a 100 ms timer keep
 * a progress window current; LockWaitLine swaps the status line's text for a wait message and
 * back.
 */
#include "DatabaseWaits.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace DatabaseWaits {

void runPreparation(QWidget* parent, const DataStoreHost::PreparationWork& work) {
    std::atomic<int> percent{0};
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QEventLoop loop;
    // The thread shares percent, finished and failure by reference; they stay alive because the
    // function joins the thread before it returns.
    std::thread worker([&] {
        try {
            work([&percent](int value) { percent = value; });
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        // The quit is queued to the loop, so it still takes effect when it is posted before exec
        // starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QProgressDialog dialog(QStringLiteral("Подготовка базы данных к работе…"), QString(), 0, 100, parent);
    dialog.setWindowTitle(QStringLiteral("Quorvel"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setCancelButton(nullptr);
    // A small file is ready before the window would show.
    dialog.setMinimumDuration(400);
    dialog.setValue(0);
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &dialog,
                     [&] { dialog.setValue(std::min(99, percent.load())); });
    poll.start();
    if (!finished)
        loop.exec();
    worker.join();
    poll.stop();
    dialog.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void LockWaitLine::show(const LockWait& wait) {
    if (!wait.waiting) {
        if (shown)
            line.setText(before);
        shown = false;
        return;
    }
    // The text is saved only on the first call of a wait, so later updates still restore the
    // original line, not a wait message.
    if (!shown)
        before = line.text();
    shown = true;
    const int seconds = wait.elapsedMs / 1000;
    QString text;
    if (wait.othersPreparing)
        text =
            wait.othersPercent >= 0
                ? QStringLiteral("Другое рабочее место готовит базу данных к работе (%1 %), ожидание %2 с…")
                      .arg(wait.othersPercent)
                      .arg(seconds)
                : QStringLiteral("Другое рабочее место готовит базу данных к работе, ожидание %1 с…")
                      .arg(seconds);
    else
        text = QStringLiteral("База данных занята другим рабочим местом, ожидание %1 с…").arg(seconds);
    line.setText(text);
    // The engine holds the window's thread until the lock is free: only a direct paint shows the line.
    line.repaint();
}

} // namespace DatabaseWaits
