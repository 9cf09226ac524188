#pragma once

#include "LabelOutput.h"
#include "LabelPrintSettings.h"

// Prints labels in a thermal printer's own language (ZPL or TSPL): the label is drawn here at the
// printer's resolution into one 1-bit graphic, so every barcode module is whole dots by construction,
// and sent with the label size and the copies for the printer to count, to a TCP address or a raw CUPS
// queue (LabelPrinterLink).
class DirectLabelOutput : public LabelOutput {
public:
    static constexpr int DefaultDpi = 203; // when the settings name none: the common thermal printer

    // `askStatus` false: the printer is never asked for its state (one that answers wrongly or slowly).
    DirectLabelOutput(LabelPrintSettings::Language language, QString uri, int dpi = 0, int darkness = -1,
                      bool askStatus = true);

    QString print(const Job& job, const DrawPage& drawPage) override;

    // The bytes of the last job, for tests and the benchmark.
    const QByteArray& lastJob() const { return jobBytes; }

private:
    LabelPrintSettings::Language language;
    QString uri;
    int dpi;
    int darkness;
    bool askStatus;
    QByteArray jobBytes;
};
