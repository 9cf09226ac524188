#pragma once

#include "labels/LabelJob.h"
#include "labels/LabelPrintSettings.h"
#include "labels/LabelQueue.h"
#include "labels/LabelQueueWorker.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class LabelOutput;
class LabelQueueWindow;
class OperationsData;
class QLabel;
class QToolButton;
class QWidget;

// The station's label printing: every label becomes a job of the label queue (a file beside the
// settings) and goes out on the queue's own thread, so the operator's thread only writes the job. The
// status bar's button counts what waits or failed and opens the queue window; a failure is named in the
// status line.
class LabelPrinting : public QObject {
    Q_OBJECT

public:
    LabelPrinting(QWidget& window, QLabel& statusLine);
    ~LabelPrinting() override;

    // Opens the queue file; a failure is said in the status line and labels are then refused.
    void open(const QString& path);
    // Starts sending (after recover, so no job is sent for an item that was never stored).
    void start();
    void stop();

    // Where labels go with these settings: the PDF folder, the printer in its own language, CUPS; with no
    // printer at all the folder "Labels" in the data folder, and `fallbackNote` says so.
    static std::unique_ptr<LabelOutput> outputFor(const LabelPrintSettings& settings, QString* fallbackNote);

    // A label to send; throws with the reason when the queue cannot take it.
    void add(LabelJob job, const LabelPrintSettings& settings);
    // An item's label, written inside the item's transaction and sent once release says the item was
    // stored. Never throws (a refusal there would undo the item): a job the file refused is kept here
    // and added at the release.
    qint64 hold(LabelJob job, const LabelPrintSettings& settings);
    void release(qint64 id, bool itemStored);
    // Held jobs left by a crash: those whose item is in the database go out, the others are dropped.
    void recover(OperationsData& data);

    QToolButton* statusButton() const { return button; }
    LabelQueue& queue() { return store; }
    void showWindow();

signals:
    // A job failed, with the line the operator sees; a job went out whole.
    void failure(const QString& text);
    void printed();

private:
    void useSettings(const LabelPrintSettings& settings);
    void enqueue(LabelJob job);
    void updateButton();
    void failed(qint64 id, const QString& reason);
    void noted(const QString& text);

    QWidget& window;
    QLabel& statusLine;
    LabelQueue store;
    std::unique_ptr<LabelQueueWorker> worker;
    QToolButton* button = nullptr;
    QPointer<LabelQueueWindow> queueWindow;
    std::optional<LabelJob> unheld;
    QString fallbackSaid; // the printerless folder is named once per run
};
