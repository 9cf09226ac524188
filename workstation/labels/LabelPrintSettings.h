#pragma once

#include <QPointF>
#include <QString>

// Section PRINT of settings.ini: where labels go and the printer's calibration.
struct LabelPrintSettings {
    // How labels reach the printer: through CUPS (the queue's own driver), or rendered here into the
    // printer's own language and sent to PrinterUri as one graphic.
    enum class Language { Cups, Zpl, Tspl };

    QString PrinterName; // a CUPS queue; empty: the system's default printer (language cups)
    QString PdfFolder;   // not empty: every label is written there as a PDF file instead of printed
    double OffsetX = 0;  // mm, added to every position (printer calibration; negative moves left/up)
    double OffsetY = 0;
    Language PrinterLanguage = Language::Cups;
    QString PrinterUri; // languages zpl and tspl: a CUPS queue name (sent raw) or tcp://host:port
    int PrinterDpi = 0; // the printer's resolution; 0: ask the printer (CUPS), else the common 203
    int Darkness = -1;  // zpl 0..30, tspl 0..15; -1: the printer's own setting
    // zpl and tspl over TCP: ask the printer's state before each label (auto), or never (off) for a
    // printer or print server that answers the question wrongly.
    bool AskPrinterStatus = true;

    QPointF offsetMm() const { return {OffsetX, OffsetY}; }

    // Offsets accept "." or ","; anything unreadable, or beyond ±50 mm, counts as 0. An unknown
    // language counts as cups, a resolution outside 0..2400 as 0, an unreadable darkness as -1,
    // PrinterStatus other than "off" as auto.
    static LabelPrintSettings read(const QString& fileName);
    void write(const QString& fileName) const;

    static QString languageName(Language language); // "cups", "zpl", "tspl"
    // The highest darkness the language knows (ZPL ~SD 30, TSPL DENSITY 15); -1 for cups.
    static int maxDarkness(Language language);
};
