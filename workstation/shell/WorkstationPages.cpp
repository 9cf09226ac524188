#include "PageFactory.h"

#include "TFMain.h"
#include "admin/TFrameSettings.h"

void registerWorkstationPages(PageFactory& factory) {
    factory.registerPage(PageKind::Settings,
                         {[](TFMain& main) { return new TFrameSettings(main.config, &main); },
                          [](TFMain&, TFramePage& page) { static_cast<TFrameSettings&>(page).OnCreated(); },
                          {}});
}
