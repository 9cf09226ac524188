// What other parts of the window reach on the packing page and the goods card.
#include "TFMain.h"

#include "PackingPageHost.h"
#include "TFramePage.h"

#include "admin/TFGoodEdit.h"
#include "scalelink/AutoPackingPage.h"

#include <QLabel>

namespace {

class MainWindowPackingHost : public PackingPageHost {
public:
    explicit MainWindowPackingHost(TFMain& window)
        : main(window) {}

    TTSqlBD& dataStore() override { return main.SqlBD(); }
    PackingContext& packingContext() override { return main.packing; }
    ScaleState& scaleState() override { return main.scale; }
    WorkstationConfig& config() override { return main.config; }
    const SignedInOperator& signedInOperator() const override { return main.user; }
    bool weighsGross() const override { return main.weighsGross(); }
    QDate packingDate() const override { return main.packingDate(); }
    void showStatus(int panel, const QString& text) override { main.statusPanel(panel)->setText(text); }
    TFConfirm& confirmation() override { return main.FConfirm(); }
    TFormConfirmCreateNewE& unloadedScaleConfirmation() override { return main.FormConfirmCreateNewE(); }
    void printItemLabel(const ItemPrintFields& label, int copies) override {
        main.PrintEtiketka(label, copies);
    }
    void printItemLabel(const QString& itemId, int copies) override { main.PrintEtiketka(itemId, copies); }
    void printSummaryLabel(const QString& containerId) override { main.PrintSummEtiketka(containerId, 1); }
    void editGoodCard(const QString& goodId) override { main.EditGoodCard(goodId); }
    void requestSignIn(const QString& reason) override { main.requestSignIn(reason); }
    int readIniInteger(const QString& section, const QString& key, int fallback) override {
        return main.ReadFromIniInteger(section, key, fallback);
    }
    void saveToIni(const QString& section, const QString& key, const QString& value) override {
        main.SaveToIni(section, key, value);
    }

private:
    TFMain& main;
};

} // namespace

std::unique_ptr<PackingPageHost> TFMain::packingPageHost() {
    return std::make_unique<MainWindowPackingHost>(*this);
}

AutoPackingPage* TFMain::autoPackingPage() const {
    return dynamic_cast<AutoPackingPage*>(CurrentFrame);
}

void TFMain::EditGoodCard(const QString& goodId) {
    // The same rule as the goods page: only an operator who may change goods opens the card.
    if (goodId.isEmpty() || !user.IfPermissionWriteGoods(-1))
        return;
    TFGoodEdit::run(*this, goodId, false, QStringLiteral("Редактирование товара"));
}
