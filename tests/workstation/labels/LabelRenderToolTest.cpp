/*
 * Runs the label render tool as a separate process and checks its exit code, its standard error
 * and what it produced. The output is either a PDF read back through LabelPdfProbe or the ZPL job
 * a FakeLabelPrinter received over TCP. Each test builds a command line from the shipped 60x40
 * template and options such as --out, --set, --barcode, --copies, --dpi, --rows, --language and
 * --uri. Successful runs exit 0. Each listed failure must exit 1 with one line of error text and
 * leave no output file.
 */
#include "FakeLabelPrinter.h"
#include "LabelPdfProbe.h"
#include "QStringPrinter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one tool run: the process exit code, plus everything the tool wrote to standard error,
// decoded as UTF-8.
struct ToolRun {
    int exitCode;
    QString errors;
};

// Starts the tool at the LABEL_RENDER_TOOL path with the given arguments and blocks up to 60000 ms
// for it to finish, then collects the exit code and standard error.
ToolRun runTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(LABEL_RENDER_TOOL), args);
    tool.waitForFinished(60000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

// The shipped 60x40 template, shared by the tests below.
const QString goodTemplate = QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3");

} // namespace

TEST(LabelRenderTool, WritesThePdfWithLatinAndRussianNamesAndTheBarcode) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // gName and Цена are label variables in Latin and Russian spelling, while Нечто is not one.
    // --copies 2 should yield two pages, and --dpi 300 is the resolution the barcode is decoded at
    // below.
    const ToolRun run = runTool(
        {goodTemplate, QStringLiteral("--out"), pdf, QStringLiteral("--set"), QStringLiteral("gName=Колбаса"),
         QStringLiteral("--set"), QStringLiteral("Цена=99.90"), QStringLiteral("--set"),
         QStringLiteral("Нечто=1"), QStringLiteral("--barcode"), QStringLiteral("2300042005123"),
         QStringLiteral("--copies"), QStringLiteral("2"), QStringLiteral("--dpi"), QStringLiteral("300")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // An unknown --set name is only a warning on standard error: the run still exits 0 and the PDF
    // is still written.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("«Нечто» не переменная этикетки")));
    const QString text = LabelPdfProbe::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Колбаса")));
    EXPECT_TRUE(text.contains(QStringLiteral("Цена: 99.90 руб./кг")));
    EXPECT_EQ(LabelPdfProbe::pages(pdf), 2);
    // value(0) returns an empty string when no barcode is decoded, so the comparison also fails in
    // that case rather than reading out of range.
    EXPECT_EQ(LabelPdfProbe::barcodes(pdf, 300).value(0), QStringLiteral("EAN-13:2300042005123"));
}

TEST(LabelRenderTool, FailuresExitWithOneLineAndNoFile) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // A file of plain text stands for a template that cannot be parsed as XML.
    QFile notXml(dir.filePath(QStringLiteral("bad.fr3")));
    ASSERT_TRUE(notXml.open(QIODevice::WriteOnly));
    notXml.write("not a template");
    notXml.close();
    // Each case pairs a command line with a word its single error line must contain. All cases use
    // the same pdf path, which must still be absent after every case.
    const struct {
        const char* name;
        QStringList args;
        const char* reasonWord;
    } cases[] = {
        {"no output", {goodTemplate}, "usage"},
        {"template not XML", {notXml.fileName(), QStringLiteral("--out"), pdf}, "не XML"},
        {"missing template",
         {dir.filePath(QStringLiteral("none.fr3")), QStringLiteral("--out"), pdf},
         "не найден"},
        {"barcode letters",
         {goodTemplate, QStringLiteral("--out"), pdf, QStringLiteral("--barcode"),
          QStringLiteral("23000420051AB")},
         "BarCode1"},
        {"copies not a number",
         {goodTemplate, QStringLiteral("--out"), pdf, QStringLiteral("--copies"), QStringLiteral("x")},
         "--copies"},
        {"set without value",
         {goodTemplate, QStringLiteral("--out"), pdf, QStringLiteral("--set"), QStringLiteral("gName")},
         "--set"},
        {"unwritable output",
         {goodTemplate, QStringLiteral("--out"), dir.filePath(QStringLiteral("no/such/dir/x.pdf"))},
         "не создаётся"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 1);
        // Exactly one newline in standard error means the reason, even for the usage case, fits on
        // one line.
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.reasonWord))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// --help counts as success: exit code 0, with text on standard output rather than standard error
// that names each listed option.
TEST(LabelRenderTool, HelpExitsZero) {
    QProcess tool;
    tool.start(QStringLiteral(LABEL_RENDER_TOOL), {QStringLiteral("--help")});
    tool.waitForFinished(60000);
    EXPECT_EQ(tool.exitCode(), 0);
    const QString help = QString::fromUtf8(tool.readAllStandardOutput());
    for (const char* option : {"--out", "--printer", "--language", "--uri", "--rows", "--dpi"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST(LabelRenderTool, RowsMakeOneLabelEachInOnePdfOrOnePrintJob) {
    QTemporaryDir dir;
    QFile rows(dir.filePath(QStringLiteral("rows.csv")));
    ASSERT_TRUE(rows.open(QIODevice::WriteOnly));
    // Semicolon-separated with a header row. The quoted second value holds a semicolon of its own
    // and must arrive as one field, «Сыр; твёрдый».
    rows.write("Имя;Цена;BarCode1\n"
               "Колбаса;99.9;2300042005123\n"
               "\"Сыр; твёрдый\";450;2300043007515\n"
               "Масло;120.5;2300044001239\n");
    rows.close();

    const QString pdf = dir.filePath(QStringLiteral("batch.pdf"));
    ToolRun run =
        runTool({goodTemplate, QStringLiteral("--rows"), rows.fileName(), QStringLiteral("--out"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // One page per data row with the header excluded, so three rows give three pages. 120.5 is
    // printed with two decimals as 120.50.
    EXPECT_EQ(LabelPdfProbe::pages(pdf), 3);
    const QString text = LabelPdfProbe::text(pdf);
    for (const char* line : {"Колбаса", "Сыр; твёрдый", "Цена: 120.50 руб./кг"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    const QStringList codes = {QStringLiteral("EAN-13:2300042005123"), QStringLiteral("EAN-13:2300043007515"),
                               QStringLiteral("EAN-13:2300044001239")};
    // Barcodes come back in page order, one per row.
    EXPECT_EQ(LabelPdfProbe::barcodes(pdf, 203), codes);

    FakeLabelPrinter printer;
    // The same rows are sent as ZPL to the fake printer's local TCP port instead of to a file, so
    // no --out is given.
    run = runTool({goodTemplate, QStringLiteral("--rows"), rows.fileName(), QStringLiteral("--language"),
                   QStringLiteral("zpl"), QStringLiteral("--uri"),
                   QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port())});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QList<QByteArray> jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), 1); // one connection, one job
    // All three labels travel inside that single job, found by zplGraphics at 203 dpi.
    EXPECT_EQ(zplGraphics(jobs[0], 203).size(), 3);
}
