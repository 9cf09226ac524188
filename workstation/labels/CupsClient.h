#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

struct LabelBitmap;

// The workstation's few words with CUPS (libcups): what a queue is (its default resolution and whether
// its driver reads raster dots, as label printer drivers do), and jobs handed over in one request. The
// server is the one libcups finds (CUPS_SERVER, client.conf, the local scheduler).
namespace CupsClient {

struct Queue {
    QString name;
    int dpi = 0;              // the queue's default resolution; 0 when neither its PPD nor IPP names one
    bool takesRaster = false; // its driver reads CUPS raster: the label's dots go to it as they are
};

using Options = QList<std::pair<QByteArray, QByteArray>>;

// The named queue, or the system's default for an empty name. Asked once per queue and run (a print
// error forgets it, so a changed queue is asked again); empty name and the reason in `error` when the
// queue is unknown, does not accept jobs, or CUPS does not answer.
std::optional<Queue> queue(const QString& name, QString* error);
void forget(const QString& name);

// The queues CUPS knows, for the settings page and the choice of a fallback.
QStringList queueNames();
// The default queue is asked once for the run, and again after a failed job.
QString defaultQueueName();

// One document as one job (Print-Job). Empty when CUPS took it; otherwise the reason.
QString submit(const QString& queue, const QString& title, const char* format, const QByteArray& document,
               const Options& options = {});

// The label's dots as a CUPS raster page for the queue's driver, in the colour space and depth its PPD
// asks for, with the label's exact size and the copies counted by the driver. Empty when the driver
// wants a form of raster this cannot give.
// One page per label.
QByteArray rasterJob(const QString& queue, const QList<LabelBitmap>& labels, int copies);

// Points to another scheduler (tests); empty goes back to the default.
void useServer(const QString& server);

} // namespace CupsClient
