#pragma once

#include "labels/LabelBitmap.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

// A thermal label printer on a loopback port: it takes connections one after another, keeps what each
// sends, and answers the status questions of ZPL (~HS) and TSPL (<ESC>!?) as a ready printer does, or
// never (a silent printer). It reads as a printer does, or slowly, or never, or resets the connection
// once `resetAfter` bytes have come.
class FakeLabelPrinter {
public:
    enum class Answer { Ready, PaperOut, Silent };
    enum class Reading { Normal, Slow, Never, Reset };

    explicit FakeLabelPrinter(Answer answer = Answer::Ready, Reading reading = Reading::Normal,
                              qsizetype resetAfter = 0);
    ~FakeLabelPrinter();
    FakeLabelPrinter(const FakeLabelPrinter&) = delete;
    FakeLabelPrinter& operator=(const FakeLabelPrinter&) = delete;

    int port() const { return listeningPort; }
    // The data of each finished connection; waits up to `timeoutMs` for `count` of them.
    QList<QByteArray> jobs(int count = 1, int timeoutMs = 20000);

private:
    void serve();

    Answer answer;
    Reading reading;
    qsizetype resetAfter;
    int listener = -1;
    int listeningPort = 0;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    QList<QByteArray> received;
    std::thread thread;
};

// The labels in a printer's data read back as dots: every graphic field of a ZPL job (^GFA or the CUPS
// driver's ~DG) and every BITMAP of a TSPL job.
QList<LabelBitmap> zplGraphics(const QByteArray& job, int dpi);
QList<LabelBitmap> tsplBitmaps(const QByteArray& job, int dpi);
