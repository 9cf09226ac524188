#pragma once

#include "ScriptedMessages.h"
#include "data/SqliteDatabase.h"
#include "packing/TFrameFasovkaGood.h"
#include "shell/Workstation.h"
#include "ui_TFrameFasovkaGood.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

class TFMain;

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A workstation on a temporary folder whose database holds a small catalogue, started as the program
// starts (Admin signs in by himself), with the packing page on show. The scale is faked by setting the
// main window's scale state, as the scale link would.
class PackingPageFixture : public ::testing::Test {
protected:
    PackingPageFixture();
    ~PackingPageFixture() override;

    struct Options {
        bool withoutContainer = true;
        bool gross = false;
        bool avtomatOn = false;
        bool smallScreen = false;
        QByteArray extraSettings;

        Options& withContainers() {
            withoutContainer = false;
            return *this;
        }
        Options& grossWeight(bool on) {
            gross = on;
            return *this;
        }
        Options& automaticAtStart() {
            avtomatOn = true;
            return *this;
        }
        Options& onSmallScreen() {
            smallScreen = true;
            return *this;
        }
        Options& settings(const QByteArray& text) {
            extraSettings = text;
            return *this;
        }
    };
    // Puts the shipped label templates into the workstation's Formats folder, so that every label is
    // printed (as a PDF file); without them a press says that its label's template is missing.
    void copyShippedTemplates();
    // Builds the window, runs its start-up and returns the packing page.
    TFrameFasovkaGood& start(const Options& options);
    TFrameFasovkaGood& start() { return start(Options()); }
    // The program again on the same folder and settings, the window before it gone without a close.
    TFrameFasovkaGood& restart();

    TFMain& main() const;
    // Where the labels are written as PDF files.
    QString labelFolder() const;
    // The label files matching `pattern`, once the label queue has sent all it was given: it writes them
    // on its own thread, after the press that queued them has returned.
    QStringList labelFiles(const QString& pattern = QStringLiteral("*.pdf"));
    Ui::TFrameFasovkaGood& ui() const { return *page->form(); }

    // A good as the goods card would store it; returns its number.
    QString addGood(const QString& name, const QString& weightCode,
                    const QString& price = QStringLiteral("25"), const QString& tare = QStringLiteral("0"),
                    const QString& barcodeTemplate = QStringLiteral("23CCCCCWWWWW"),
                    const QString& expire = QString());
    // Selects the good by its number in the list, as a click would.
    void selectGood(const QString& id);
    // Switches manual values on and puts the texts into the fields as they are; the fields' own
    // filters are tested apart.
    void typeManualValues(const QString& weight, const QString& tare, const QString& price);
    // A load put on a scale that was unloaded before.
    void load(int grams);
    // Presses "Создать и печать" (through the handler guard, as a click).
    void createAndPrint();

    QString rawValue(const QString& sql, const SqlParams& params = {});
    QStringList rawRow(const QString& sql, const SqlParams& params = {});
    int itemCount();

    QTemporaryDir dir;
    QString dbPath;
    ScriptedMessages messages;
    std::unique_ptr<Workstation> workstation;
    TFrameFasovkaGood* page = nullptr;
    SqliteDatabase raw;
};
