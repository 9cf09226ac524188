#pragma once

#include "admin/BoxNamesPageHost.h"
#include "admin/GoodCardHost.h"
#include "admin/GoodsPageHost.h"
#include "admin/LabelDesignerHost.h"
#include "admin/UsersPageHost.h"
#include "views/ContainerCardHost.h"
#include "views/ContainersPageHost.h"

class TFMain;

// The main window as each page and dialog of the catalogues and the container views sees it: every one
// of them is handed only its own host interface, all answered here from the window.
class MainWindowPageHosts final : public BoxNamesPageHost,
                                  public LabelDesignerHost,
                                  public GoodsPageHost,
                                  public GoodCardHost,
                                  public UsersPageHost,
                                  public ContainersPageHost,
                                  public ContainerCardHost {
public:
    explicit MainWindowPageHosts(TFMain& window)
        : main(window) {}

    TTSqlBD& dataStore() override;
    TFConfirm& confirmation() override;
    const SignedInOperator& signedInOperator() const override;
    bool mayEditGoods() const override;
    bool smallScreen() const override;
    void runLabelDesigner(const QString& templateField, const LabelDesignerSource& source) override;
    void printItemLabel(const QString& itemId, int copies) override;
    void printSummaryLabel(const QString& containerId) override;
    void makeContainerCurrent(qint64 containerId) override;

    LabelDesignerHost& typeEditorHost() override { return *this; }
    GoodCardHost& goodCardHost() override { return *this; }
    ContainerCardHost& containerCardHost() override { return *this; }

private:
    TFMain& main;
};
