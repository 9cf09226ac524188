#pragma once

#include "widgets/TFramePage.h"

#include <functional>
#include <memory>

namespace Ui {
class TFrameSettings;
}
struct WorkstationConfig;

// Edits the workstation settings the main window holds (and where labels are printed). "Сохранить" changes
// the main window's values and has settings.ini written at once, so a shutdown that never closes the
// window keeps them.
class TFrameSettings : public TFramePage {
    Q_OBJECT

public:
    // save writes the settings file; false when it could not (the page then keeps its changes pending).
    TFrameSettings(WorkstationConfig& config, std::function<bool()> save, QWidget* parent = nullptr);
    ~TFrameSettings() override;

    // Loads the controls from the main window's values; "Отмена" does the same.
    void OnCreated();

    void sButtonSaveClick();
    void sButtonCancelClick();
    void sSpinEdit1Change();
    void sCheckBoxPointPosClick();
    void sCheckBoxIs800480Click();
    void sCheckBoContOFFClick();
    void sCheckBoxAvtomatONClick();
    void markSettingsChanged();

    Ui::TFrameSettings* form() const { return ui.get(); }

private:
    void setButtonsEnabled(bool enabled);
    // The "Печать этикеток" group: printer, PDF folder, calibration offsets, the printer's language,
    // address, resolution and darkness (section PRINT).
    void connectLabelPrint();
    void loadLabelPrint();
    void showPrinterLanguage();

    std::unique_ptr<Ui::TFrameSettings> ui;
    WorkstationConfig& config;
    std::function<bool()> save;
    bool loading = false;
};
