/*
 * Exercises the basic settings page through its generated form widgets: values load from a
 * WorkstationConfig, any edit enables Save and Cancel together, Save writes back into the config
 * and calls the save callback, and Cancel reloads from the config. Each test fills the fixture's
 * config first, then calls open(), which builds a fresh page, runs OnCreated and returns the form.
 * The test then clicks or sets widgets and inspects the config. The callback counts its calls in
 * saves and returns saveWorks, so a test can make the write fail. A single QApplication serves the
 * whole process, since widgets cannot be built without one.
 */
#include "admin/TFrameSettings.h"
#include "station/WorkstationConfig.h"
#include "ui_TFrameSettings.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class TFrameSettingsTest : public ::testing::Test {
protected:
    // Widgets need a QApplication, and QApplication keeps referring to argc and argv, so they are
    // static to outlive it. The instance check avoids creating a second application when another
    // suite already made one.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_admin";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    // Assigning to page builds the new page and then destroys the previous one, so a test may call
    // open() repeatedly, as the loop in EveryChangeEnablesTheButtons does. The form shows config
    // as it stands at this call, so tests set config values before it.
    Ui::TFrameSettings& open() {
        page = std::make_unique<TFrameSettings>(config, [this] {
            ++saves;
            return saveWorks;
        });
        page->OnCreated();
        return *page->form();
    }
    // Save and Cancel must change state together. The EXPECT records any split, while the caller
    // still gets Save's state.
    bool buttonsEnabled() const {
        const bool save = page->form()->sButtonSave->isEnabled();
        EXPECT_EQ(save, page->form()->sButtonCancel->isEnabled());
        return save;
    }

    // The page edits this object in place, so tests read it directly after Save to see what was
    // written.
    WorkstationConfig config;
    int saves = 0;
    // Returned by the save callback; setting it to false makes the page treat the file write as
    // failed.
    bool saveWorks = true;
    std::unique_ptr<TFrameSettings> page;
};

TEST_F(TFrameSettingsTest, LoadingShowsTheValuesWithBothButtonsDisabled) {
    config.PrintCount = 7;
    config.ScalesPosPoint = 2;
    config.isEkran800480 = true;
    config.workWithoutConteyner = false;
    config.AvtomatON = true;
    Ui::TFrameSettings& ui = open();
    EXPECT_EQ(ui.LabelHeading->text(), QStringLiteral("Настройки основные"));
    EXPECT_EQ(ui.sSpinEdit1->value(), 7);
    EXPECT_EQ(ui.sSpinEditPointPos->value(), 2);
    EXPECT_TRUE(ui.sSpinEditPointPos->isEnabled());
    EXPECT_FALSE(ui.sCheckBoxPointPos->isChecked());
    EXPECT_TRUE(ui.sCheckBoxIs800480->isChecked());
    EXPECT_FALSE(ui.sCheckBoContOFF->isChecked());
    // Automatic packing acts only without containers: disabled here, but its mark is kept.
    EXPECT_TRUE(ui.sCheckBoxAvtomatON->isChecked());
    EXPECT_FALSE(ui.sCheckBoxAvtomatON->isEnabled());
    EXPECT_FALSE(buttonsEnabled());
}

TEST_F(TFrameSettingsTest, ScaleDecimalsFromTheScaleShowThreeAndUncheckingSavesThree) {
    // A value of -1 means the decimals come from the scale: the box is ticked, the spin box is
    // disabled and shows 3. Unticking and saving stores the shown 3; ticking again and saving
    // stores -1 back.
    config.ScalesPosPoint = -1;
    Ui::TFrameSettings& ui = open();
    EXPECT_TRUE(ui.sCheckBoxPointPos->isChecked());
    EXPECT_FALSE(ui.sSpinEditPointPos->isEnabled());
    EXPECT_EQ(ui.sSpinEditPointPos->value(), 3);
    ui.sCheckBoxPointPos->click();
    EXPECT_TRUE(ui.sSpinEditPointPos->isEnabled());
    EXPECT_TRUE(buttonsEnabled());
    ui.sButtonSave->click();
    EXPECT_EQ(config.ScalesPosPoint, 3);
    EXPECT_FALSE(buttonsEnabled());

    ui.sCheckBoxPointPos->click();
    ui.sButtonSave->click();
    EXPECT_EQ(config.ScalesPosPoint, -1);
}

// "Сохранить" has the file written at once; a file that cannot be written leaves the change pending, so
// the operator can press again.
TEST_F(TFrameSettingsTest, SavingWritesTheFileAtOnceAndAFailureKeepsTheChangePending) {
    Ui::TFrameSettings& ui = open();
    ui.sSpinEdit1->setValue(3);
    ui.sButtonSave->click();
    // saves counts calls into the callback, so one press of Save triggers exactly one write.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(buttonsEnabled());

    saveWorks = false;
    ui.sSpinEdit1->setValue(4);
    ui.sButtonSave->click();
    EXPECT_EQ(saves, 2);
    // Even when the write fails, config already holds PrintCount 4. Only the buttons stay enabled,
    // so Save can be pressed again.
    EXPECT_EQ(config.PrintCount, 4);
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(TFrameSettingsTest, EveryChangeEnablesTheButtons) {
    const struct {
        const char* name;
        std::function<void(Ui::TFrameSettings&)> change;
    } cases[] = {
        {"copies",
         [](Ui::TFrameSettings& ui) {
             ui.sSpinEdit1->setValue(2);
         }},
        {"decimals",
         [](Ui::TFrameSettings& ui) {
             ui.sSpinEditPointPos->setValue(1);
         }},
        {"from scale",
         [](Ui::TFrameSettings& ui) {
             ui.sCheckBoxPointPos->click();
         }},
        {"800x480",
         [](Ui::TFrameSettings& ui) {
             ui.sCheckBoxIs800480->click();
         }},
        {"no containers",
         [](Ui::TFrameSettings& ui) {
             ui.sCheckBoContOFF->click();
         }},
        {"automatic",
         [](Ui::TFrameSettings& ui) {
             ui.sCheckBoxAvtomatON->click();
         }},
        {"scale reconnect",
         [](Ui::TFrameSettings& ui) {
             ui.sCheckBoxAutoReconnect->click();
         }},
    };
    // Any value other than -1 leaves the decimals spin box enabled, so setting it to 1 is a real
    // change. Each case opens a fresh page so the previous case's edit cannot carry over.
    config.ScalesPosPoint = 0;
    for (const auto& c : cases) {
        Ui::TFrameSettings& ui = open();
        // ASSERT stops the loop at the first case whose fresh page already has the buttons
        // enabled, and names that case.
        ASSERT_FALSE(buttonsEnabled()) << c.name;
        c.change(ui);
        EXPECT_TRUE(buttonsEnabled()) << c.name;
    }
}

TEST_F(TFrameSettingsTest, SavingTakesTheDisabledAutomaticMarkAndCancelRestores) {
    config.workWithoutConteyner = true;
    config.AvtomatON = false;
    Ui::TFrameSettings& ui = open();
    // Ticking automatic and then unticking "no containers" leaves the automatic box disabled but
    // still checked. Save stores that mark as AvtomatON true.
    ui.sCheckBoxAvtomatON->click();
    ui.sCheckBoContOFF->click();
    EXPECT_FALSE(ui.sCheckBoxAvtomatON->isEnabled());
    EXPECT_TRUE(ui.sCheckBoxAvtomatON->isChecked());
    ui.sSpinEdit1->setValue(12);
    ui.sCheckBoxIs800480->click();
    ui.sCheckBoxAutoReconnect->click();
    ui.sButtonSave->click();
    EXPECT_FALSE(config.AutoReconnect);
    EXPECT_FALSE(config.workWithoutConteyner);
    EXPECT_TRUE(config.AvtomatON);
    EXPECT_EQ(config.PrintCount, 12);
    EXPECT_TRUE(config.isEkran800480);

    // Cancel reloads from config as last saved: 12 copies, containers back in use and automatic
    // disabled again. Config itself keeps 12.
    ui.sSpinEdit1->setValue(40);
    ui.sCheckBoContOFF->click();
    ui.sButtonCancel->click();
    EXPECT_EQ(ui.sSpinEdit1->value(), 12);
    EXPECT_FALSE(ui.sCheckBoContOFF->isChecked());
    EXPECT_FALSE(ui.sCheckBoxAvtomatON->isEnabled());
    EXPECT_FALSE(buttonsEnabled());
    EXPECT_EQ(config.PrintCount, 12);
}

TEST_F(TFrameSettingsTest, NumberFieldsStayInTheirRanges) {
    config.PrintCount = 5000; // a hand-edited settings file
    Ui::TFrameSettings& ui = open();
    // The loaded 5000 is clamped to the spin box maximum of 999. The copies minimum is 1, and
    // decimals are held between 0 and 3.
    EXPECT_EQ(ui.sSpinEdit1->value(), 999);
    ui.sSpinEdit1->setValue(0);
    EXPECT_EQ(ui.sSpinEdit1->value(), 1);
    ui.sSpinEditPointPos->setValue(4);
    EXPECT_EQ(ui.sSpinEditPointPos->value(), 3);
    ui.sSpinEditPointPos->setValue(-1);
    EXPECT_EQ(ui.sSpinEditPointPos->value(), 0);
}

} // namespace

// Print settings load from config.print. Save stores the PDF folder with its surrounding spaces
// trimmed, a negative offset as typed, and an empty printer name.
TEST_F(TFrameSettingsTest, LabelPrintGroupShowsAndSavesThePrintSection) {
    config.print.PrinterName = QStringLiteral("Zebra_GK420");
    config.print.OffsetX = 1.5;
    Ui::TFrameSettings& ui = open();
    EXPECT_EQ(ui.sComboBoxPrinterName->currentText(), QStringLiteral("Zebra_GK420"));
    EXPECT_DOUBLE_EQ(ui.sSpinOffsetX->value(), 1.5);
    EXPECT_FALSE(buttonsEnabled());

    ui.sEditPdfFolder->setText(QStringLiteral(" /srv/labels "));
    ui.sSpinOffsetY->setValue(-0.7);
    ui.sComboBoxPrinterName->setCurrentText(QString());
    EXPECT_TRUE(buttonsEnabled());
    ui.sButtonSave->click();
    EXPECT_EQ(config.print.PdfFolder, QStringLiteral("/srv/labels"));
    EXPECT_DOUBLE_EQ(config.print.OffsetY, -0.7);
    EXPECT_EQ(config.print.PrinterName, QString()); // the default printer
    EXPECT_FALSE(buttonsEnabled());
}

// With a printer language set, the URI field is enabled and the darkness range follows that
// language. Darkness at its minimum shows the spin box's special text instead of a number.
TEST_F(TFrameSettingsTest, APrintersOwnLanguageTakesItsAddressResolutionAndDarkness) {
    config.print.PrinterLanguage = LabelPrintSettings::Language::Tspl;
    config.print.PrinterUri = QStringLiteral("tcp://127.0.0.1:9100");
    config.print.PrinterDpi = 203;
    Ui::TFrameSettings& ui = open();
    EXPECT_EQ(ui.sComboBoxPrinterLanguage->currentText(), QStringLiteral("TSPL"));
    EXPECT_TRUE(ui.sEditPrinterUri->isEnabled());
    EXPECT_EQ(ui.sSpinDarkness->maximum(), 15); // TSPL's DENSITY
    EXPECT_EQ(ui.sSpinDarkness->text(), QStringLiteral("как настроен принтер"));
    EXPECT_FALSE(buttonsEnabled());

    ui.sComboBoxPrinterLanguage->setCurrentText(QStringLiteral("ZPL"));
    // 25 is above the TSPL maximum of 15, so this value only holds because switching to ZPL first
    // widened the darkness range.
    ui.sSpinDarkness->setValue(25);
    ui.sSpinPrinterDpi->setValue(0);
    ui.sButtonSave->click();
    EXPECT_EQ(config.print.PrinterLanguage, LabelPrintSettings::Language::Zpl);
    EXPECT_EQ(config.print.Darkness, 25);
    EXPECT_EQ(config.print.PrinterDpi, 0); // ask the printer
    EXPECT_EQ(config.print.PrinterUri, QStringLiteral("tcp://127.0.0.1:9100"));

    ui.sComboBoxPrinterLanguage->setCurrentIndex(0); // through CUPS: the queue's own driver
    // The stored URI is kept in config (checked just above); the first entry only disables the
    // field and the darkness spin box.
    EXPECT_FALSE(ui.sEditPrinterUri->isEnabled());
    EXPECT_FALSE(ui.sSpinDarkness->isEnabled());
}
