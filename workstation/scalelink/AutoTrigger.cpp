#include "AutoTrigger.h"

#include "AutoPackingPage.h"
#include "station/ScaleState.h"

void UpdateAvtomatVes(ScaleState& state, int AutoCount, AutoPackingPage* page) {
    if (!page || !page->automaticPackingOn())
        return;
    if (state.VesNow > 0)
        page->FindAutoGood(state.PriceCodeNow);
    // FindAutoGood may have handled a command code and disarmed the scale; the rest sees that.
    if (state.VesIsNull && state.VesNow > 0 && (state.VesNow == state.VesOld || AutoCount <= 1)) {
        ++state.AutoCountNow;
        if (state.AutoCountNow == AutoCount) {
            page->setAutoProgress(page->autoProgressMaximum());
            page->pressCreateAndPrint();
        }
    } else {
        state.AutoCountNow = 0;
        state.VesOld = state.VesNow;
    }
    page->setAutoProgress(state.VesIsNull ? state.AutoCountNow : 0);
}
