#pragma once

#include "PageFactory.h"
#include "data/UserRights.h"
#include "widgets/PageKind.h"

#include <vector>

// The sections of the navigation bar, top to bottom.
enum class NavigationSection { Packing, Catalogues, Settings };

// One page of the workstation: the right an operator needs to see it, the section and the button (its
// object name in that section's panel) that open it, and how it is made.
struct PageEntry {
    PageKind kind;
    UserRights::Right right;
    NavigationSection section;
    const char* button;
    PageType type;
};

// Every page of this build, in the order of their buttons. The shown page and the right check, the
// navigation bar's buttons and the page factory are all filled from here.
const std::vector<PageEntry>& workstationPages();
const PageEntry* findWorkstationPage(PageKind kind);

// Registers the factory of every page of the table.
void registerWorkstationPages(PageFactory& factory);
