/*
 * Joins the label queue file, its worker thread and the status-bar button: jobs are written to the
 * store, the worker is woken to send them, and its signals refresh the button's counts and the
 * status line. Held jobs stay in the store until release reports whether their item was stored.
 */
#include "LabelPrinting.h"

#include "LabelQueueWindow.h"
#include "labels/LabelOutput.h"
#include "labels/LabelOutputs.h"
#include "station/AppPaths.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>

#include <stdexcept>

LabelPrinting::LabelPrinting(QWidget& window, QLabel& statusLine)
    : window(window)
    , statusLine(statusLine)
    , worker(std::make_unique<LabelQueueWorker>(store, nullptr)) {
    button = new QToolButton(&window);
    button->setObjectName(QStringLiteral("LabelQueueButton"));
    button->setAutoRaise(true);
    button->setToolTip(QStringLiteral("Очередь этикеток"));
    connect(button, &QToolButton::clicked, this, &LabelPrinting::showWindow);
    connect(worker.get(), &LabelQueueWorker::changed, this, &LabelPrinting::updateButton);
    connect(worker.get(), &LabelQueueWorker::failed, this, &LabelPrinting::failed);
    connect(worker.get(), &LabelQueueWorker::note, this, &LabelPrinting::noted);
    connect(worker.get(), &LabelQueueWorker::sent, this, &LabelPrinting::printed);
    // Gives the worker an output from default settings before any label sets one.
    useSettings(LabelPrintSettings());
    updateButton();
}

LabelPrinting::~LabelPrinting() {
    worker->stop();
}

void LabelPrinting::open(const QString& path) {
    if (const QString error = store.open(path); !error.isEmpty())
        statusLine.setText(error);
    store.forgetFinished(30);
    updateButton();
}

void LabelPrinting::start() {
    worker->start();
}

void LabelPrinting::stop() {
    worker->stop();
}

std::unique_ptr<LabelOutput> LabelPrinting::outputFor(const LabelPrintSettings& settings,
                                                      QString* fallbackNote) {
    return LabelOutputs::fromSettings(settings, QDir(AppPaths::baseDir()).filePath(QStringLiteral("Labels")),
                                      fallbackNote);
}

void LabelPrinting::useSettings(const LabelPrintSettings& settings) {
    // The worker makes its output from the settings of the last label queued, on its own thread.
    worker->setOutputs([this, settings]() {
        QString note;
        std::unique_ptr<LabelOutput> output = outputFor(settings, &note);
        if (!note.isEmpty())
            QMetaObject::invokeMethod(this, [this, note] { noted(note); });
        return output;
    });
}

void LabelPrinting::add(LabelJob job, const LabelPrintSettings& settings) {
    useSettings(settings);
    enqueue(std::move(job));
}

void LabelPrinting::enqueue(LabelJob job) {
    job.state = LabelJob::State::Waiting;
    QString error;
    // A zero id means the queue refused the job; the reason comes back in error.
    if (store.add(job, &error) == 0)
        throw std::runtime_error(error.toStdString());
    worker->wake();
    updateButton();
}

qint64 LabelPrinting::hold(LabelJob job, const LabelPrintSettings& settings) {
    useSettings(settings);
    job.state = LabelJob::State::Held;
    const qint64 id = store.add(job);
    // A zero id marks the refusal; the job waits in unheld for release, and a second refused hold
    // replaces the first.
    if (id == 0)
        unheld = job;
    return id;
}

void LabelPrinting::release(qint64 id, bool itemStored) {
    // Taking unheld clears it on every release, so a kept job is used by at most one release; with
    // id 0 it is queued only when the item was stored, otherwise dropped.
    std::optional<LabelJob> kept = std::exchange(unheld, std::nullopt);
    if (id == 0) {
        if (kept && itemStored)
            enqueue(*kept);
        return;
    }
    store.release(id, itemStored);
    worker->wake();
    updateButton();
}

void LabelPrinting::recover(OperationsData& data) {
    store.recoverHeld(data);
    updateButton();
}

void LabelPrinting::showWindow() {
    if (!queueWindow) {
        queueWindow = new LabelQueueWindow(store, &window);
        connect(worker.get(), &LabelQueueWorker::changed, queueWindow, &LabelQueueWindow::refresh);
        connect(queueWindow, &LabelQueueWindow::queueChanged, this, [this] {
            worker->wake();
            updateButton();
        });
    }
    queueWindow->refresh();
    queueWindow->show();
    queueWindow->raise();
    queueWindow->activateWindow();
}

void LabelPrinting::updateButton() {
    // Sending jobs count as waiting. Example: 3 waiting, 1 sending and 2 failed give "Этикетки: в
    // очереди 4, ошибок 2"; with none waiting the failures read "Этикетки: ошибок 2".
    const int waiting = store.count(LabelJob::State::Waiting) + store.count(LabelJob::State::Sending);
    const int failedJobs = store.count(LabelJob::State::Failed);
    QString text = QStringLiteral("Этикетки");
    if (waiting > 0)
        text += QStringLiteral(": в очереди %1").arg(waiting);
    if (failedJobs > 0)
        text += (waiting > 0 ? QStringLiteral(", ошибок %1") : QStringLiteral(": ошибок %1")).arg(failedJobs);
    button->setText(text);
}

void LabelPrinting::failed(qint64 id, const QString& reason) {
    updateButton();
    const std::optional<LabelJob> job = store.job(id);
    // The report says "Этикетка не напечатана: …"; the operator is told which one.
    static const QString unnamed = QStringLiteral("Этикетка не напечатана: ");
    QString line = reason;
    // Example: title "Soap" and reason "Этикетка не напечатана: нет бумаги" give "Soap не
    // напечатана: нет бумаги"; a reason that already names the job is shown as it is.
    if (job && reason.startsWith(unnamed))
        line = QStringLiteral("%1 не напечатана: %2").arg(job->title(), reason.mid(unnamed.size()));
    else if (job && !reason.contains(job->title()))
        line = QStringLiteral("%1 не напечатана: %2").arg(job->title(), reason);
    statusLine.setText(line);
    emit failure(line);
}

void LabelPrinting::noted(const QString& text) {
    // The printerless-folder note is shown once per distinct text; every other note is shown each
    // time it comes.
    if (text.startsWith(QStringLiteral("Принтер не найден:"))) {
        if (fallbackSaid == text)
            return;
        fallbackSaid = text;
    }
    statusLine.setText(text);
}
