// The skin list and the "Skinned" switch.
#include "TFMain.h"
#include "ui_TFMain.h"

void TFMain::FillSkinsList() {
    const QStringList names = skinManager.skinNames();
    skinListUpdating = true;
    ui->sComboBoxSkins->clear();
    if (names.isEmpty())
        ui->sComboBoxSkins->addItem(QStringLiteral("No skins available"));
    else
        ui->sComboBoxSkins->addItems(names);
    ui->sComboBoxSkins->setCurrentIndex(ui->sComboBoxSkins->findText(skinManager.skinName()));
    skinListUpdating = false;
}

void TFMain::applyChosenSkin() {
    if (skinListUpdating)
        return;
    const QString chosen = ui->sComboBoxSkins->currentText();
    if (chosen != skinManager.skinName())
        skinManager.setSkinName(chosen);
    // An entry that is no skin (the "No skins available" line) leaves the active one selected.
    if (ui->sComboBoxSkins->currentText() != skinManager.skinName()) {
        skinListUpdating = true;
        ui->sComboBoxSkins->setCurrentIndex(ui->sComboBoxSkins->findText(skinManager.skinName()));
        skinListUpdating = false;
    }
}

void TFMain::ActionSkinnedExecute(bool checked) {
    ui->sComboBoxSkins->setEnabled(checked);
    skinManager.setActive(checked);
}
