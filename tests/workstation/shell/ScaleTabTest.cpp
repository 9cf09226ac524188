#include "ShellFixture.h"

#include "shell/TFMain.h"
#include "ui_TFMain.h"

#include "SimEndpoint.h"
#include "WorkstationSimProtocols.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using ScaleTabTest = ShellFixture;

std::unique_ptr<SimEndpoint> plugInBta60(const QString& link, double kg) {
    auto sim = SimEndpoint::OpenPty(makeWorkstationSimProtocol("bta60"), workstationProtocolBaud("bta60"));
    sim->SetBitsPerChar(workstationProtocolBitsPerChar("bta60"));
    SimReading reading;
    reading.weight = kg;
    sim->SetReading(reading);
    QFile::remove(link);
    QFile::link(QString::fromStdString(sim->SlavePath()), link);
    return sim;
}

TEST_F(ScaleTabTest, StoredPortShowsTheWeightAndAnUnpluggedScaleShowsOff) {
    const QString port = path(QStringLiteral("scale"));
    auto sim = plugInBta60(port, 0.75);
    writeSettings("[COMPORT]\nCOMNAME=" + port.toUtf8() + "\nVESTYPE=0\n");
    TFMain& main = start(false);
    QLabel* display = main.form()->LabelVes;
    EXPECT_EQ(display->text(), QStringLiteral("отключен"));

    main.FormShow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return display->text() == QStringLiteral("0.750"); }, 3000));

    sim.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return display->text() == QStringLiteral("откл."); }, 3000));
    EXPECT_EQ(main.scale.VesNow, 0);
}

TEST_F(ScaleTabTest, PortThatDoesNotOpenIsNamedInTheStatusBar) {
    TFMain& main = start();
    Ui::TFMain* ui = main.form();
    const QString missing = path(QStringLiteral("ttyUSB-gone"));
    ui->sComboBoxCOMPort->setEditText(missing);
    emit ui->sComboBoxCOMPort->lineEdit()->editingFinished();
    EXPECT_TRUE(main.statusPanel(0)->text().contains(missing));
    EXPECT_EQ(ui->LabelVes->text(), QStringLiteral("отключен"));
    EXPECT_TRUE(messages.texts.isEmpty());
}

} // namespace
