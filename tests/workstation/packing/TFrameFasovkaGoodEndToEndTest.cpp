// The packing table end to end: a simulated scale on a real pseudo-terminal, the scale link, the
// automatic trigger, the packing page, the data store and the label PDFs read back as a scanner would.
#include "PackingPageFixture.h"

#include "SimEndpoint.h"
#include "WorkstationSimProtocols.h"
#include "shell/TFMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using PackingEndToEndTest = PackingPageFixture;

SimReading weighing(double kg) {
    SimReading reading;
    reading.weight = kg;
    return reading;
}

// The barcode a scanner reads from the label's first page, printed at a thermal printer's resolution.
QString scannedBarcode(const QString& pdf) {
    QTemporaryDir work;
    const QString image = work.filePath(QStringLiteral("label"));
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdf, image});
    QProcess scan;
    scan.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), image + ".png"});
    scan.waitForFinished(30000);
    return QString::fromUtf8(scan.readAllStandardOutput()).trimmed();
}

TEST_F(PackingEndToEndTest, ThreeLoadsOnASimulatedScaleGiveThreeItemsAndThreeReadableLabels) {
    copyShippedTemplates();
    auto scale = SimEndpoint::OpenPty(makeWorkstationSimProtocol("bta60"), workstationProtocolBaud("bta60"));
    scale->SetBitsPerChar(workstationProtocolBitsPerChar("bta60"));
    scale->SetReading(weighing(0));
    const QString good = addGood(QStringLiteral("Сыр"), QString());
    start(Options().automaticAtStart().settings(
        "[COMPORT]\nCOMNAME=" + QByteArray::fromStdString(scale->SlavePath()) + "\nVESTYPE=0\n"));
    selectGood(good);
    // The trigger arms on the empty platform's first reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main().scale.VesIsNull; }, 10000));

    for (const double kg : {0.512, 0.734, 1.046}) {
        const int before = itemCount();
        scale->SetReading(weighing(kg));
        ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount() == before + 1; }, 15000))
            << kg << " kg: VesNow " << main().scale.VesNow << ", armed " << main().scale.VesIsNull;
        scale->SetReading(weighing(0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return main().scale.VesIsNull; }, 10000))
            << "unloaded after " << kg;
    }
    EXPECT_EQ(itemCount(), 3);

    QStringList stored;
    for (int n = 0; n < 3; ++n)
        stored << rawValue(
            QStringLiteral("SELECT fBarCode FROM tblOperations WHERE fOperType = 8 ORDER BY fId "
                           "LIMIT 1 OFFSET ?"),
            {qint64(n)});
    QStringList scanned;
    const QDir labels(labelFolder());
    for (const QString& pdf : labelFiles(QStringLiteral("item-*.pdf")))
        scanned << scannedBarcode(labels.filePath(pdf));
    stored.sort();
    scanned.sort();
    EXPECT_EQ(scanned, stored);
}

} // namespace
