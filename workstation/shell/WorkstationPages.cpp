#include "PageFactory.h"

#include "HandlerGuard.h"
#include "MainWindowPageHosts.h"
#include "TFMain.h"
#include "admin/TFrameBoxNames.h"
#include "admin/TFrameGoods.h"
#include "admin/TFrameSettings.h"
#include "admin/TFrameUsers.h"
#include "packing/TFrameFasovkaGood.h"
#include "views/TFrameBoxesList.h"
#include "views/TFrameJurnal.h"
#include "views/TFrameOverview.h"

void registerWorkstationPages(PageFactory& factory) {
    factory.registerPage(
        PageKind::Fasovka,
        {[](TFMain& main) { return new TFrameFasovkaGood(main.packingPageHost(), &main); },
         [](TFMain&, TFramePage& page) { static_cast<TFrameFasovkaGood&>(page).OnBeforeCreateForm(); },
         [](TFMain&, TFramePage& page) {
             static_cast<TFrameFasovkaGood&>(page).OnCreateForm();
         }});
    factory.registerPage(PageKind::Settings,
                         {[](TFMain& main) {
                              return new TFrameSettings(
                                  main.config,
                                  [&main] { return runHandler([&main] { main.saveSettings(); }); }, &main);
                          },
                          [](TFMain&, TFramePage& page) { static_cast<TFrameSettings&>(page).OnCreated(); },
                          {}});
    factory.registerPage(
        PageKind::Goods,
        {[](TFMain& main) { return new TFrameGoods(main.pageHosts(), &main); },
         [](TFMain&, TFramePage& page) { static_cast<TFrameGoods&>(page).RefreshGoodList(0); },
         [](TFMain&, TFramePage& page) {
             static_cast<TFrameGoods&>(page).OnPlaced();
         }});
    factory.registerPage(PageKind::Users,
                         {[](TFMain& main) { return new TFrameUsers(main.pageHosts(), &main); },
                          {},
                          [](TFMain&, TFramePage& page) {
                              static_cast<TFrameUsers&>(page).OnCreateForm();
                          }});
    factory.registerPage(PageKind::BoxNames,
                         {[](TFMain& main) { return new TFrameBoxNames(main.pageHosts(), &main); },
                          {},
                          [](TFMain&, TFramePage& page) {
                              static_cast<TFrameBoxNames&>(page).OnCreated();
                          }});
    factory.registerPage(PageKind::BoxesList,
                         {[](TFMain& main) { return new TFrameBoxesList(main.pageHosts(), &main); },
                          {},
                          [](TFMain&, TFramePage& page) {
                              static_cast<TFrameBoxesList&>(page).OnCreated();
                          }});
    factory.registerPage(PageKind::Jurnal,
                         {[](TFMain& main) { return new TFrameJurnal(main.SqlBD(), &main); },
                          [](TFMain&, TFramePage& page) { static_cast<TFrameJurnal&>(page).OnCreated(); },
                          // Opened, it shows today's operations at once, as "Обновить" would.
                          [](TFMain&, TFramePage& page) {
                              static_cast<TFrameJurnal&>(page).sBitBtn2Click();
                          }});
    factory.registerPage(PageKind::Overview,
                         {[](TFMain& main) { return new TFrameOverview(main.SqlBD(), &main); },
                          {},
                          // Opened, it shows today at once.
                          [](TFMain&, TFramePage& page) {
                              static_cast<TFrameOverview&>(page).refresh();
                          }});
}
