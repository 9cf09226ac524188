// The skin list and the "Оформление" switch.
#include "TFMain.h"
#include "ui_TFMain.h"

// Each entry shows the skin's Russian name and carries the name the settings keep.
void TFMain::listSkins() {
    const QStringList names = skinManager.skinNames();
    skinListUpdating = true;
    ui->sComboBoxSkins->clear();
    if (names.isEmpty())
        ui->sComboBoxSkins->addItem(QStringLiteral("Нет доступных оформлений"));
    for (const QString& name : names)
        ui->sComboBoxSkins->addItem(SkinManager::shownName(name), name);
    ui->sComboBoxSkins->setCurrentIndex(ui->sComboBoxSkins->findData(skinManager.skinName()));
    skinListUpdating = false;
}

void TFMain::applyChosenSkin() {
    if (skinListUpdating)
        return;
    const QString chosen = ui->sComboBoxSkins->currentData().toString();
    if (!chosen.isEmpty() && chosen != skinManager.skinName())
        skinManager.setSkinName(chosen);
    // An entry that is no skin (the "Нет доступных оформлений" line) leaves the active one selected.
    if (ui->sComboBoxSkins->currentData().toString() != skinManager.skinName()) {
        skinListUpdating = true;
        ui->sComboBoxSkins->setCurrentIndex(ui->sComboBoxSkins->findData(skinManager.skinName()));
        skinListUpdating = false;
    }
}

void TFMain::setSkinsActive(bool active) {
    ui->sComboBoxSkins->setEnabled(active);
    skinManager.setActive(active);
}
