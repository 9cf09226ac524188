/*
 * Builds the one table of workstation pages and answers questions about it. Each entry ties a page
 * kind to the right that guards it, its navigation section and its button's object name. It also
 * says how the page is made: a function that creates the frame on the main window, plus two
 * start-up steps, either of which may be left empty as {}. The table is built on first use and
 * kept for the program's life. Lookups scan it in order, and registration passes each entry's type
 * to a page factory.
 */
#include "WorkstationPages.h"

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
#include "widgets/HandlerGuard.h"

#include <algorithm>

namespace {

// The start-up step of a page, given on the page's own class.
template <class Page> std::function<void(TFMain&, TFramePage&)> step(void (Page::*start)()) {
    // The member pointer is captured by value. The page is downcast with static_cast, which does
    // no check, so the step must only be given the frame made by the same entry's creator.
    return [start](TFMain&, TFramePage& page) {
        (static_cast<Page&>(page).*start)();
    };
}

// The entries' order is the order of their buttons. Each creator receives the main window as the
// frame's parent; some also receive its page hosts, others its database.
std::vector<PageEntry> makeTable() {
    using S = NavigationSection;
    namespace R = UserRights;
    return {
        {PageKind::Packing,
         R::WriteOperations,
         S::Packing,
         "ButtonFasovka",
         {[](TFMain& main) { return new TFrameFasovkaGood(main.packingPageHost(), &main); },
          step(&TFrameFasovkaGood::OnBeforeCreateForm), step(&TFrameFasovkaGood::OnCreateForm)}},
        {PageKind::ContainerList,
         R::ReadConteynerList,
         S::Packing,
         "ButtonConteyners",
         {[](TFMain& main) { return new TFrameBoxesList(main.pageHosts(), &main); },
          {},
          step(&TFrameBoxesList::OnCreated)}},
        // Opened, the journal shows today's operations at once, as "Обновить" would.
        {PageKind::Journal,
         R::ReadReport,
         S::Packing,
         "ButtonJurnal",
         {[](TFMain& main) { return new TFrameJurnal(main.SqlBD(), &main); }, step(&TFrameJurnal::OnCreated),
          step(&TFrameJurnal::sBitBtn2Click)}},
        // Opened, the overview shows today at once.
        {PageKind::Overview,
         R::ReadOverview,
         S::Packing,
         "ButtonOverview",
         {[](TFMain& main) { return new TFrameOverview(main.SqlBD(), &main); },
          {},
          step(&TFrameOverview::refresh)}},
        {PageKind::Goods,
         R::WriteGoods,
         S::Catalogues,
         "ButtonGoods",
         {[](TFMain& main) { return new TFrameGoods(main.pageHosts(), &main); },
          [](TFMain&, TFramePage& page) { static_cast<TFrameGoods&>(page).RefreshGoodList(0); },
          step(&TFrameGoods::OnPlaced)}},
        {PageKind::ContainerTypes,
         R::WriteConteynersName,
         S::Catalogues,
         "ButtonBoxNames",
         {[](TFMain& main) { return new TFrameBoxNames(main.pageHosts(), &main); },
          {},
          step(&TFrameBoxNames::OnCreated)}},
        {PageKind::Users,
         R::WriteUsers,
         S::Catalogues,
         "ButtonUsers",
         {[](TFMain& main) { return new TFrameUsers(main.pageHosts(), &main); },
          {},
          step(&TFrameUsers::OnCreateForm)}},
        {PageKind::Settings,
         R::WriteSettings,
         S::Settings,
         "ButtonSettings",
         {[](TFMain& main) {
              // The save callback captures the main window by reference and hands the frame
              // whatever runHandler returns for the saveSettings call.
              return new TFrameSettings(
                  main.config, [&main] { return runHandler([&main] { main.saveSettings(); }); }, &main);
          },
          step(&TFrameSettings::OnCreated),
          {}}},
    };
}

} // namespace

const std::vector<PageEntry>& workstationPages() {
    // A function-local static is built once, on the first call. Every caller then shares the same
    // vector, so the pointers handed out by findWorkstationPage stay valid.
    static const std::vector<PageEntry> table = makeTable();
    return table;
}

// Returns nullptr when no entry has this kind, and the first match when several do.
const PageEntry* findWorkstationPage(PageKind kind) {
    const std::vector<PageEntry>& table = workstationPages();
    const auto it =
        std::find_if(table.begin(), table.end(), [kind](const PageEntry& e) { return e.kind == kind; });
    return it == table.end() ? nullptr : &*it;
}

void registerWorkstationPages(PageFactory& factory) {
    // Registers in table order, handing over each entry's type as stored.
    for (const PageEntry& page : workstationPages())
        factory.registerPage(page.kind, page.type);
}
