#pragma once

#include "widgets/TFramePage.h"

#include <memory>

namespace Ui {
class TFrameBoxesList;
}
class QMenu;
class StringGridModel;
class ContainersPageHost;

// The containers created in a period, or all of them, red while open and green once closed. From here
// the operator opens a container's contents, prints its summary label, opens a closed container again,
// makes a container the packing page's current one and exports the list.
class TFrameBoxesList : public TFramePage {
    Q_OBJECT

public:
    explicit TFrameBoxesList(ContainersPageHost& host, QWidget* parent = nullptr);
    ~TFrameBoxesList() override;

    // Headers, today in both dates, "Показать все" off; fills the list.
    void OnCreated();

    void sBitBtnUpdateClick();
    void RefreshConteyner();
    void N1Click();       // "Список товаров": the contents window
    void N2Click();       // "Печать итоговой этикетки"
    void N4Click();       // "Сделать контейнер открытым"
    void sBitBtn1Click(); // "Экспорт в *.csv"
    void sBitBtn2Click(); // "Выбрать для фасовки"

    Ui::TFrameBoxesList* form() const { return ui.get(); }
    QMenu* popupMenu() const { return PopupMenu1; }
    const StringGridModel& gridModel() const { return *model; }

    // The export buttons go below the date range.
    void arrangeForSmallScreen() override;
    // Another station packed or closed a container: the list is read again, selection kept.
    void databaseWritten() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString selectedId() const;
    void createPopupMenu();

    ContainersPageHost& host;
    std::unique_ptr<Ui::TFrameBoxesList> ui;
    StringGridModel* model = nullptr;
    QMenu* PopupMenu1 = nullptr;
};
