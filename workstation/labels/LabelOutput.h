#pragma once

#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// Where finished labels go: a printer, a PDF file, or a test's recorder. The caller describes the job
// and draws each page; the output opens the device at the exact paper size and the printer's own
// resolution, without any dialog, and calls `drawPage` with the painter's origin at the paper's top-left
// corner: for each of the job's labels once per copy, or once when the printer makes the copies itself.
// `drawPage` is told which label (0 .. labels-1) to draw and returns the reason when it cannot be drawn
// right at that resolution; the output then sends or writes nothing. A job of several labels (a batch
// from label-render) is one file or one print job.
class LabelOutput {
public:
    struct Job {
        QSizeF paperMm;
        int copies = 1;   // of each label
        int labels = 1;   // different labels in the job, in order
        QString title;    // the template's file name, for the print queue
        QString fileStem; // "item-<id>" or "box-<id>", for outputs that write files
    };

    using DrawPage = std::function<QString(QPainter&, int label)>;

    // What the last job came to besides its error: how sure the output is that it printed, whether a
    // failed job reached for the printer at all (a label that cannot be drawn never will be) and whether
    // any of it left for the printer (then it may have printed and must not go again by itself), a
    // remark to show once, and the CUPS job to follow.
    struct Delivery {
        bool confirmed = false; // the file is written; a printer never says this when it takes data
        bool tried = false;
        bool started = false;
        QString note;
        int cupsJob = 0;
    };

    virtual ~LabelOutput() = default;
    // Empty when every copy went out; otherwise the reason, and nothing was printed or written.
    virtual QString print(const Job& job, const DrawPage& drawPage) = 0;
    // Where the last job went, for the status bar (a file path); empty for a printer.
    virtual QString lastDestination() const { return {}; }
    const Delivery& lastDelivery() const { return delivery; }

protected:
    Delivery delivery;
};
