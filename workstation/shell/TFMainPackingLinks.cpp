// What other parts of the window reach on the packing page and the goods card.
#include "TFMain.h"

#include "TFramePage.h"

#include "admin/TFGoodEdit.h"
#include "scalelink/AutoPackingPage.h"

AutoPackingPage* TFMain::autoPackingPage() const {
    return dynamic_cast<AutoPackingPage*>(CurrentFrame);
}

void TFMain::EditGoodCard(const QString& goodId) {
    // The same rule as the goods page: only an operator who may change goods opens the card.
    if (goodId.isEmpty() || !user.IfPermissionWriteGoods(-1))
        return;
    TFGoodEdit::run(*this, goodId, false, QStringLiteral("Редактирование товара"));
}
