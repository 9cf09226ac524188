#include "ShellFixture.h"

#include "data/IniFile.h"
#include "data/TTSqlBD.h"
#include "labels/CupsClient.h"
#include "shell/TFMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>

namespace {

class LabelPrintingTest : public ShellFixture {
protected:
    // Starts the workstation on a new database whose seeded good prints good-format-60x40.fr3, with the
    // shipped templates in its Formats folder, and packs one item of that good.
    TFMain& startWithItem() {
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
        itemId = QString::number(main.SqlBD().InsertPackedItem(input).id);
        return main;
    }

    static int pdfPages(const QString& file) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        info.waitForFinished();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        return out.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    }

    QString itemId;
};

} // namespace

TEST_F(LabelPrintingTest, PdfFolderFromTheSettingsGetsOneFilePerPrintAndOnePagePerCopy) {
    writeSettings("[PRINT]\r\nPdfFolder=" + path(QStringLiteral("out")).toUtf8() +
                  "\r\nOffsetX=1,5\r\nOffsetY=-0.5\r\n");
    TFMain& main = startWithItem();
    EXPECT_EQ(main.config.print.PdfFolder, path(QStringLiteral("out")));
    EXPECT_DOUBLE_EQ(main.config.print.OffsetX, 1.5);
    EXPECT_DOUBLE_EQ(main.config.print.OffsetY, -0.5);

    main.PrintEtiketka(itemId, 2);
    const QStringList files = QDir(path(QStringLiteral("out"))).entryList({QStringLiteral("item-*.pdf")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(pdfPages(path(QStringLiteral("out/")) + files[0]), 2);
    EXPECT_TRUE(main.statusPanel(2)->text().isEmpty());
    EXPECT_TRUE(messages.texts.isEmpty()); // no dialog of any kind
}

TEST_F(LabelPrintingTest, WithoutAnyPrinterLabelsGoToTheLabelsFolderAndTheStatusBarSaysSoOnce) {
    if (!CupsClient::queueNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    TFMain& main = startWithItem();
    main.PrintEtiketka(itemId, 1);
    const QString folder = path(QStringLiteral("Labels"));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("item-*.pdf")}).size(), 1);
    EXPECT_EQ(main.statusPanel(2)->text(),
              QStringLiteral("Принтер не найден: этикетки сохраняются в папку ") +
                  QDir::toNativeSeparators(folder));
    main.statusPanel(2)->clear();
    main.PrintEtiketka(itemId, 1);
    EXPECT_TRUE(main.statusPanel(2)->text().isEmpty());
}

TEST_F(LabelPrintingTest, SettingsOfThePrintSectionAreWrittenBackOnClose) {
    TFMain& main = startWithItem();
    main.config.print.PrinterName = QStringLiteral("Zebra_GK420");
    main.config.print.OffsetX = -1.25;
    main.close();
    const QString settings = path(QStringLiteral("settings.ini"));
    EXPECT_EQ(IniReadString(QStringLiteral("PRINT"), QStringLiteral("PrinterName"), settings),
              QStringLiteral("Zebra_GK420"));
    EXPECT_EQ(IniReadString(QStringLiteral("PRINT"), QStringLiteral("OffsetX"), settings),
              QStringLiteral("-1.25"));
    EXPECT_EQ(IniReadString(QStringLiteral("PRINT"), QStringLiteral("PdfFolder"), settings), QString());
}

TEST_F(LabelPrintingTest, UnknownPrinterIsTheReasonAndTheItemStays) {
    TFMain& main = startWithItem();
    main.config.print.PrinterName = QStringLiteral("NoSuchPrinter");
    main.PrintEtiketka(itemId, 1);
    // Without a CUPS scheduler the reason goes on to say so.
    EXPECT_TRUE(main.statusPanel(2)->text().startsWith(
        QStringLiteral("Этикетка не напечатана: «good-format-60x40.fr3»: принтер «NoSuchPrinter» не найден")))
        << main.statusPanel(2)->text().toStdString();
    EXPECT_EQ(main.SqlBD().GetPrintParams(itemId, main.frReport1.item), 1);
    EXPECT_TRUE(QDir(path(QStringLiteral("Labels"))).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(messages.texts.isEmpty());
}
