// What other parts of the window reach on the packing page and the goods card.
#include "TFMain.h"

#include "MainWindowPageHosts.h"
#include "packing/PackingPageHost.h"
#include "widgets/TFramePage.h"

#include "admin/TFGoodEdit.h"
#include "data/ContainerState.h"
#include "data/IniFile.h"
#include "data/TTSqlBD.h"
#include "scalelink/AutoPackingPage.h"

#include <QLabel>

namespace {

class MainWindowPackingHost : public PackingPageHost {
public:
    // The alerts are the window's own; the page raises and clears its lines in them.
    MainWindowPackingHost(TFMain& window, PackingAlerts& windowAlerts)
        : main(window)
        , packingAlerts(windowAlerts) {}

    TTSqlBD& dataStore() override { return main.SqlBD(); }
    PackingContext& packingContext() override { return main.packing; }
    ScaleState& scaleState() override { return main.scale; }
    WorkstationConfig& config() override { return main.config; }
    const SignedInOperator& signedInOperator() const override { return main.user; }
    bool weighsGross() const override { return main.weighsGross(); }
    QDate packingDate() const override { return main.packingDate(); }
    void showStatus(int panel, const QString& text) override { main.statusPanel(panel)->setText(text); }
    PackingAlerts& alerts() override { return packingAlerts; }
    TFConfirm& confirmation() override { return main.FConfirm(); }
    TFormConfirmCreateNewE& unloadedScaleConfirmation() override { return main.FormConfirmCreateNewE(); }
    qint64 holdItemLabel(const ItemPrintFields& label, int copies) override {
        return main.holdItemLabel(label, copies);
    }
    void releaseItemLabel(qint64 job, bool itemStored, bool pressedByHand) override {
        main.releaseItemLabel(job, itemStored, pressedByHand);
    }
    void printItemLabel(const QString& itemId, int copies) override { main.PrintEtiketka(itemId, copies); }
    void printSummaryLabel(const QString& containerId) override { main.PrintSummEtiketka(containerId, 1); }
    void editGoodCard(const QString& goodId) override { main.EditGoodCard(goodId); }
    void containerShown() override { main.rememberOpenContainer(); }
    void requestSignIn(const QString& reason) override { main.requestSignIn(reason); }
    int readIniInteger(const QString& section, const QString& key, int fallback) override {
        return main.ReadFromIniInteger(section, key, fallback);
    }
    void saveToIni(const QString& section, const QString& key, const QString& value) override {
        main.SaveToIni(section, key, value);
    }

private:
    TFMain& main;
    PackingAlerts& packingAlerts;
};

const QString Global = QStringLiteral("GLOBAL");
const QString OpenContainerKey = QStringLiteral("OpenConteinerID");
const QString OpenContainerBaseKey = QStringLiteral("OpenConteinerBase");

} // namespace

void TFMain::rememberOpenContainer() {
    // Written when it changes, not only at close: a station switched off without closing still finds
    // its container the next morning. The database is kept with it, as the number means nothing in
    // another one: as it is shown (a file's path, or server, database and user), never with a password a
    // connection string may carry.
    const QString base = sqlBD->activeDescription();
    const qint64 open = packing.ConteinerOpened ? packing.ConteinerID : 0;
    if (open == rememberedContainer && base == rememberedContainerBase)
        return;
    SaveToIni(Global, OpenContainerKey, QString::number(open));
    SaveToIni(Global, OpenContainerBaseKey, base);
    rememberedContainer = open;
    rememberedContainerBase = base;
}

void TFMain::reopenRememberedContainer() {
    if (config.workWithoutConteyner || packing.ConteinerID != 0 || !sqlBD->IsOpen())
        return;
    const qint64 id = IniReadString(Global, OpenContainerKey, settingsFile).toLongLong();
    if (id <= 0 || IniReadString(Global, OpenContainerBaseKey, settingsFile) != sqlBD->activeDescription())
        return;
    const ContainerState state = sqlBD->GetConteinerState(id);
    // Closed meanwhile (by another station, or from the container list) it stays closed.
    if (state.isOpened) {
        packing.ConteinerID = id;
        packing.ConteinerOpened = true;
        packing.ConteinerNameID = state.containerNameId;
        packing.ConteinerName = state.sName;
    }
}

std::unique_ptr<PackingPageHost> TFMain::packingPageHost() {
    return std::make_unique<MainWindowPackingHost>(*this, packingAlerts);
}

AutoPackingPage* TFMain::autoPackingPage() const {
    return dynamic_cast<AutoPackingPage*>(currentFrame);
}

void TFMain::EditGoodCard(const QString& goodId) {
    // The same rule as the goods page: only an operator who may change goods opens the card.
    if (goodId.isEmpty() || !user.IfPermissionWriteGoods(-1))
        return;
    TFGoodEdit::run(*hosts, this, goodId, false, QStringLiteral("Редактирование товара"));
}
