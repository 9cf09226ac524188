#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

struct LabelBitmap;

// The workstation's few words with CUPS (libcups): what a queue is (its default resolution, whether its
// driver reads raster dots as label printer drivers do, and its state now), jobs handed over in one
// request, and a job's state afterwards. The server is the one libcups finds (CUPS_SERVER, client.conf,
// the local scheduler). Every exchange has its own connection with every wait bounded by TimeoutMs, so
// a scheduler that hangs costs that long and then a reason, from any thread.
namespace CupsClient {

constexpr int TimeoutMs = 4000;

struct Queue {
    QString name;
    int dpi = 0;              // the queue's default resolution; 0 when neither its PPD nor IPP names one
    bool takesRaster = false; // its driver reads CUPS raster: the label's dots go to it as they are
    QString problem; // what the printer's state reasons say now ("нет бумаги"); empty when nothing
};

using Options = QList<std::pair<QByteArray, QByteArray>>;

// The named queue, or the system's default for an empty name, with its state asked now. Empty, and the
// reason in `error`, when the queue is unknown, stopped, refuses jobs, or CUPS does not answer.
std::optional<Queue> queue(const QString& name, QString* error);
// Forgets what the queue's PPD said (after a failed job), so it is read again.
void forget(const QString& name);

// The queues CUPS knows, for the settings page; the system's default queue, empty when there is none.
QStringList queueNames();
QString defaultQueueName();

struct Submitted {
    QString error; // empty when CUPS took the job
    int jobId = 0;
    // The document went out but no answer came: CUPS may have taken it, so it must not go again unasked.
    bool maybeTaken = false;
};
// One document as one job (Print-Job).
Submitted submit(const QString& queue, const QString& title, const char* format, const QByteArray& document,
                 const Options& options = {});

struct JobState {
    enum Stage { Going, Completed, Failed };
    Stage stage = Going; // Going also while CUPS cannot be asked
    QString reason; // why it failed, or what holds it ("принтер остановлен", "нет бумаги")
};
JobState jobState(int jobId);

// The label's dots as a CUPS raster page for the queue's driver, in the colour space and depth its PPD
// asks for, with the label's exact size and the copies counted by the driver. Empty when the driver
// wants a form of raster this cannot give.
// One page per label.
QByteArray rasterJob(const QString& queue, const QList<LabelBitmap>& labels, int copies);

// Points to another scheduler (tests); empty goes back to the default.
void useServer(const QString& server);

} // namespace CupsClient
