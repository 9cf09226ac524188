#pragma once

#include "widgets/TFramePage.h"

#include <memory>

namespace Ui {
class TFrameGoods;
}
class GoodsPageHost;

// The goods catalogue: the list of goods by name, and new, edit, delete and copy through the goods card.
class TFrameGoods : public TFramePage {
    Q_OBJECT

public:
    explicit TFrameGoods(GoodsPageHost& host, QWidget* parent = nullptr);
    ~TFrameGoods() override;

    // Selects and focuses the good pId; none for 0.
    void RefreshGoodList(qint64 pId);
    // Start-up once the page is placed: the list takes the focus, so that its keys (Ins, F2, F9,
    // Shift+Del, Enter) work at once.
    void OnPlaced();

    void N1_NewClick();
    void N2_EditClick();
    void N3_DelClick();
    void N4_CopyClick();

    Ui::TFrameGoods* form() const { return ui.get(); }

private:
    QString selectedId() const;

    std::unique_ptr<Ui::TFrameGoods> ui;
    GoodsPageHost& host;
};
