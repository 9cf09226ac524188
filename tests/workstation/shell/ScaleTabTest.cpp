/*
 * Runs the main window's scale tab against a simulated bta60 scale on a pseudo-terminal, reached
 * through a symlink placed at the port path that the settings name. Each test writes the settings
 * before start(), because the window reads the stored port when it starts. The tests then watch
 * the weight label, the status bar and the link's reconnecting state. Unplugging is done by
 * destroying the simulator, and plugging in by creating the link after the start.
 */
#include "ShellFixture.h"

#include "scalelink/ScaleLink.h"
#include "shell/TFMain.h"
#include "ui_TFMain.h"

#include "SimEndpoint.h"
#include "WorkstationSimProtocols.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QTest>

#include <memory>

namespace {

using ScaleTabTest = ShellFixture;

// Opens the pty with the protocol's baud rate and character size and sets the weight it reports.
// The link at `link` is removed first, because QFile::link refuses to replace an existing file.
// The returned endpoint keeps the pty open; destroying it unplugs the scale.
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

    // Closing the pty leaves the link dangling, as an unplugged USB adapter would.
    sim.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return display->text() == QStringLiteral("откл."); }, 3000));
    EXPECT_EQ(main.scale.VesNow, 0);
}

TEST_F(ScaleTabTest, PortThatDoesNotOpenIsNamedInTheStatusBar) {
    TFMain& main = start();
    Ui::TFMain* ui = main.form();
    const QString missing = path(QStringLiteral("ttyUSB-gone"));
    ui->sComboBoxCOMPort->setEditText(missing);
    // setEditText alone does not finish the edit, so the signal the window reacts to is emitted by
    // hand.
    emit ui->sComboBoxCOMPort->lineEdit()->editingFinished();
    EXPECT_EQ(main.statusPanel(0)->text(),
              QStringLiteral("Порт весов %1 не найден, ожидание подключения").arg(missing));
    EXPECT_EQ(ui->LabelVes->text(), QStringLiteral("отключен"));
    // A missing port is reported only in the status bar, never in a message box.
    EXPECT_TRUE(messages.texts.isEmpty());
}

// A scale plugged in after the start, and a port another program holds at the start, are waited for
// as a lost port is, and the status bar says why in the operator's words.
TEST_F(ScaleTabTest, ScaleMissingOrBusyAtStartIsWaitedForWithTheReasonInTheStatusBar) {
    const QString port = path(QStringLiteral("scale"));
    writeSettings("[COMPORT]\nCOMNAME=" + port.toUtf8() + "\nVESTYPE=0\n");
    TFMain& main = start();
    QLabel* display = main.form()->LabelVes;
    EXPECT_EQ(main.form()->sComboBoxCOMPort->currentText(), port) << "the stored port stays chosen";
    EXPECT_EQ(main.statusPanel(0)->text(),
              QStringLiteral("Порт весов %1 не найден, ожидание подключения").arg(port));
    EXPECT_EQ(display->text(), QStringLiteral("отключен"));
    EXPECT_TRUE(main.scaleLink().reconnecting());

    // The scale appears only after the start. The 8000 ms wait, longer than the 3000 ms above,
    // leaves room for the reconnect attempts.
    auto sim = plugInBta60(port, 0.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display->text() == QStringLiteral("0.500"); }, 8000));
    EXPECT_TRUE(main.statusPanel(0)->text().contains(port));
    EXPECT_TRUE(messages.texts.isEmpty());
    // Ends the first workstation before a second start on the same port, while the simulated scale
    // stays plugged in.
    workstation.reset();

    // Held by another program: its lock is there at the start and goes a little later.
    auto holder = std::make_unique<QSerialPort>(port);
    // The holder opens the port before the second start, so the port's lock is already taken when
    // the window tries it.
    ASSERT_TRUE(holder->open(QIODevice::ReadWrite));
    TFMain& again = start();
    EXPECT_EQ(again.statusPanel(0)->text(),
              QStringLiteral("Порт весов %1 занят другой программой, ожидание освобождения").arg(port));
    holder.reset();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return again.form()->LabelVes->text() == QStringLiteral("0.500"); }, 8000));
}

TEST_F(ScaleTabTest, WithoutReconnectingAMissingStoredPortIsNotChosen) {
    // With AutoReconnect=0 a stored port that cannot be found is dropped: the combo stays empty
    // and nothing waits for it.
    writeSettings("[COMPORT]\nCOMNAME=" + path(QStringLiteral("scale")).toUtf8() + "\nAutoReconnect=0\n");
    TFMain& main = start();
    EXPECT_TRUE(main.form()->sComboBoxCOMPort->currentText().isEmpty());
    EXPECT_EQ(main.form()->LabelVes->text(), QStringLiteral("отключен"));
    EXPECT_FALSE(main.scaleLink().reconnecting());
}

} // namespace
