// What other parts of the window reach on the packing page and the goods card.
#include "TFMain.h"

#include "TFramePage.h"

#include "scalelink/AutoPackingPage.h"

AutoPackingPage* TFMain::autoPackingPage() const {
    return dynamic_cast<AutoPackingPage*>(CurrentFrame);
}

void TFMain::EditGoodCard(const QString&) {}
