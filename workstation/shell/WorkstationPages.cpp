#include "PageFactory.h"

#include "TFMain.h"
#include "admin/TFrameSettings.h"
#include "views/TFrameBoxesList.h"
#include "views/TFrameJurnal.h"

void registerWorkstationPages(PageFactory& factory) {
    factory.registerPage(PageKind::Settings,
                         {[](TFMain& main) { return new TFrameSettings(main.config, &main); },
                          [](TFMain&, TFramePage& page) { static_cast<TFrameSettings&>(page).OnCreated(); },
                          {}});
    factory.registerPage(PageKind::BoxesList, {[](TFMain& main) { return new TFrameBoxesList(main, &main); },
                                               {},
                                               [](TFMain&, TFramePage& page) {
                                                   static_cast<TFrameBoxesList&>(page).OnCreated();
                                               }});
    factory.registerPage(PageKind::Jurnal,
                         {[](TFMain& main) { return new TFrameJurnal(main.SqlBD(), &main); },
                          [](TFMain&, TFramePage& page) { static_cast<TFrameJurnal&>(page).OnCreated(); },
                          {}});
}
