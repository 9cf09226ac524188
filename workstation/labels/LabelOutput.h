#pragma once

#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// Where finished labels go: a printer, a PDF file, or a test's recorder. The caller describes the job
// and draws each page; the output opens the device at the exact paper size, without any dialog, and
// calls `drawPage` once per copy with the painter's origin at the paper's top-left corner.
class LabelOutput {
public:
    struct Job {
        QSizeF paperMm;
        int copies = 1;
        QString title;    // the template's file name, for the print queue
        QString fileStem; // "item-<id>" or "box-<id>", for outputs that write files
    };

    virtual ~LabelOutput() = default;
    // Empty when every copy went out; otherwise the reason, and nothing was printed or written.
    virtual QString print(const Job& job, const std::function<void(QPainter&)>& drawPage) = 0;
    // Where the last job went, for the status bar (a file path); empty for a printer.
    virtual QString lastDestination() const { return {}; }
};
