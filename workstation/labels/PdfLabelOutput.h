#pragma once

#include "LabelOutput.h"

#include <QDateTime>

// Writes every job as one PDF file in a folder, one page per copy, named
// "<fileStem>-<yyyyMMdd-HHmmss-zzz>.pdf" ("…-2.pdf" and on when that name is taken). The file appears only
// once it is complete. The resolution is the printer's the PDF stands in for, so barcode bars fall on its
// whole dots; the page has the label's exact size, not Qt's whole points.
class PdfLabelOutput : public LabelOutput {
public:
    static constexpr int DefaultDpi = 203; // the common thermal label printer

    explicit PdfLabelOutput(QString folder, int dpi = DefaultDpi);

    QString print(const Job& job, const DrawPage& drawPage) override;
    QString lastDestination() const override { return lastFile; }

    // Writes one job to exactly this file (the label-render tool).
    static QString writeFile(const QString& path, int dpi, const Job& job, const DrawPage& drawPage);
    // The job as PDF bytes, one page per copy of each label; empty when `drawPage` refused, with its reason
    // in `error`.
    static QByteArray render(int dpi, const Job& job, const DrawPage& drawPage, QString* error);

    // Tests fix the clock that names the files.
    std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    };

private:
    // The file appears whole or not at all; a full disk keeps an earlier file as it was.
    static QString writeBytes(const QString& path, const QByteArray& bytes);

    QString folder;
    int dpi;
    QString lastFile;
};

// Writes the job to exactly one given file (the label-render tool, tests).
class PdfFileLabelOutput : public LabelOutput {
public:
    PdfFileLabelOutput(QString path, int dpi)
        : path(std::move(path))
        , dpi(dpi) {}

    QString print(const Job& job, const DrawPage& drawPage) override {
        return PdfLabelOutput::writeFile(path, dpi, job, drawPage);
    }
    QString lastDestination() const override { return path; }

private:
    QString path;
    int dpi;
};
