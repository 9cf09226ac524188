/*
 * Packs one item into a fresh database and prints its label through TFMain::PrintEtiketka. The
 * results are checked as PDF files, status-panel text, packing alerts and settings written on
 * close. Printing runs on the label queue's thread, so every check on its outcome polls through
 * eventually while the event loop delivers the queue's news.
 */
#include "ShellFixture.h"

#include "data/IniFile.h"
#include "data/TTSqlBD.h"
#include "labels/CupsClient.h"
#include "shell/TFMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QThread>

#include <functional>

namespace {

class LabelPrintingTest : public ShellFixture {
protected:
    // Starts the workstation on a new database whose seeded good prints good-format-60x40.fr3, with the
    // shipped templates in its Formats folder, and packs one item of that good.
    TFMain& startWithItem() {
        // The seeded good refers to its template by file name, so the templates must be in the
        // Formats folder before start.
        QDir().mkpath(path(QStringLiteral("Formats")));
        for (const char* name : {"good-format-60x40.fr3", "box-format-60x40.fr3"})
            QFile::copy(QStringLiteral(QUORVEL_FORMATS_DIR "/") + QLatin1String(name),
                        path(QStringLiteral("Formats/") + QLatin1String(name)));
        TFMain& main = start();
        PackedItemInput input;
        input.boxId = QStringLiteral("0");
        input.goodId = QStringLiteral("1");
        input.qtty = QStringLiteral("0.5");
        input.tara = QStringLiteral("0");
        input.priceOut = QStringLiteral("10");
        input.date = QStringLiteral("45366");
        input.dateExpire = QStringLiteral("45371");
        input.barCode = QStringLiteral("2300015010000");
        // The id of the inserted row is kept for the tests to print by.
        itemId = QString::number(main.SqlBD().InsertPackedItem(input).id);
        return main;
    }

    // Labels go out on the label queue's thread; its news reaches the window through the event loop.
    static bool eventually(const std::function<bool()>& done) {
        // Polls about every 60 ms at most: 50 ms of event processing, then a 10 ms sleep. It gives
        // up after 30 seconds. The last processEvents and check catch news posted just as the loop
        // ended.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        QCoreApplication::processEvents();
        return done();
    }

    QStringList pdfsIn(const QString& folder) const {
        // Only files named item-*.pdf count, so other files in the folder are ignored.
        return QDir(path(folder)).entryList({QStringLiteral("item-*.pdf")});
    }

    static int pdfPages(const QString& file) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        info.waitForFinished();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // Takes the number after "Pages:" in pdfinfo's output, so "Pages:          2" gives 2. If
        // pdfinfo is missing or prints no such line, the result is 0.
        return out.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    }

    QString itemId;
};

} // namespace

TEST_F(LabelPrintingTest, PdfFolderFromTheSettingsGetsOneFilePerPrintAndOnePagePerCopy) {
    // OffsetX uses a decimal comma; the check below expects it read as 1.5.
    writeSettings("[PRINT]\r\nPdfFolder=" + path(QStringLiteral("out")).toUtf8() +
                  "\r\nOffsetX=1,5\r\nOffsetY=-0.5\r\n");
    TFMain& main = startWithItem();
    EXPECT_EQ(main.config.print.PdfFolder, path(QStringLiteral("out")));
    EXPECT_DOUBLE_EQ(main.config.print.OffsetX, 1.5);
    EXPECT_DOUBLE_EQ(main.config.print.OffsetY, -0.5);

    // Two copies of one label give one file with two pages.
    main.PrintEtiketka(itemId, 2);
    ASSERT_TRUE(eventually([&] { return pdfsIn(QStringLiteral("out")).size() == 1; }));
    const QStringList files = pdfsIn(QStringLiteral("out"));
    EXPECT_EQ(pdfPages(path(QStringLiteral("out/")) + files[0]), 2);
    EXPECT_TRUE(main.statusPanel(2)->text().isEmpty());
    // A set PdfFolder prints silently: no status text and no dialog.
    EXPECT_TRUE(messages.texts.isEmpty()); // no dialog of any kind
}

TEST_F(LabelPrintingTest, WithoutAnyPrinterLabelsGoToTheLabelsFolderAndTheStatusBarSaysSoOnce) {
    // The fallback folder is used only when CUPS lists no queue at all, so the test skips on a
    // machine with one.
    if (!CupsClient::queueNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    TFMain& main = startWithItem();
    main.PrintEtiketka(itemId, 1);
    const QString folder = path(QStringLiteral("Labels"));
    const QString note =
        QStringLiteral("Принтер не найден: этикетки сохраняются в папку ") + QDir::toNativeSeparators(folder);
    ASSERT_TRUE(eventually([&] { return pdfsIn(QStringLiteral("Labels")).size() == 1; }));
    EXPECT_TRUE(eventually([&] { return main.statusPanel(2)->text() == note; }))
        << main.statusPanel(2)->text().toStdString();
    // With the panel cleared, a second print that leaves it empty shows that the note appears only
    // once.
    main.statusPanel(2)->clear();
    main.PrintEtiketka(itemId, 1);
    ASSERT_TRUE(eventually([&] { return pdfsIn(QStringLiteral("Labels")).size() == 2; }));
    EXPECT_TRUE(main.statusPanel(2)->text().isEmpty());
}

TEST_F(LabelPrintingTest, SettingsOfThePrintSectionAreWrittenBackOnClose) {
    TFMain& main = startWithItem();
    main.config.print.PrinterName = QStringLiteral("Zebra_GK420");
    main.config.print.OffsetX = -1.25;
    // Closing the window writes the PRINT section back to settings.ini.
    main.close();
    const QString settings = path(QStringLiteral("settings.ini"));
    EXPECT_EQ(IniReadString(QStringLiteral("PRINT"), QStringLiteral("PrinterName"), settings),
              QStringLiteral("Zebra_GK420"));
    EXPECT_EQ(IniReadString(QStringLiteral("PRINT"), QStringLiteral("OffsetX"), settings),
              QStringLiteral("-1.25"));
    // An unset PdfFolder is written back empty.
    EXPECT_EQ(IniReadString(QStringLiteral("PRINT"), QStringLiteral("PdfFolder"), settings), QString());
}

TEST_F(LabelPrintingTest, UnknownPrinterIsTheReasonAndTheItemStays) {
    TFMain& main = startWithItem();
    main.config.print.PrinterName = QStringLiteral("NoSuchPrinter");
    main.PrintEtiketka(itemId, 1);
    // Without a CUPS scheduler the reason goes on to say so.
    const QString reason = QStringLiteral("Этикетка №%1 не напечатана: «good-format-60x40.fr3»: принтер "
                                          "«NoSuchPrinter» не найден")
                               .arg(itemId);
    // Only the start of the text is compared, because the reason may go on to say that no CUPS
    // scheduler was reached.
    EXPECT_TRUE(eventually([&] { return main.statusPanel(2)->text().startsWith(reason); }))
        << main.statusPanel(2)->text().toStdString();
    // The item keeps its print parameters, so its label can be printed again later.
    EXPECT_TRUE(main.SqlBD().GetPrintParams(itemId));
    EXPECT_TRUE(QDir(path(QStringLiteral("Labels"))).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(messages.texts.isEmpty());
    // The packing page's alert area tells it too, until a label goes out whole.
    ASSERT_TRUE(main.alerts().has(PackingAlerts::Labels));
    // The first current alert carries the same reason as the status panel.
    EXPECT_TRUE(main.alerts().current().first().text.startsWith(reason));
    main.config.print.PrinterName.clear();
    // With no printer and a PDF folder set, the next label goes out whole, which must clear the
    // labels alert.
    main.config.print.PdfFolder = path(QStringLiteral("out"));
    main.PrintEtiketka(itemId, 1);
    EXPECT_TRUE(eventually([&] { return !main.alerts().has(PackingAlerts::Labels); }));
}
