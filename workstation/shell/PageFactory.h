#pragma once

#include "widgets/PageKind.h"

#include <functional>
#include <map>

class TFMain;
class TFramePage;

// How one kind of page is made and started. Pages start in different orders around their placement
// (some load before they are placed, some after), so both steps are given; either may be empty.
struct PageType {
    std::function<TFramePage*(TFMain& main)> create;
    std::function<void(TFMain& main, TFramePage& page)> beforePlacement;
    std::function<void(TFMain& main, TFramePage& page)> afterPlacement;
};

// The pages this build has. A navigation button whose page is not registered stays disabled.
class PageFactory {
public:
    void registerPage(PageKind kind, PageType type);
    bool has(PageKind kind) const { return types.count(kind) != 0; }
    const PageType* find(PageKind kind) const;

private:
    std::map<PageKind, PageType> types;
};
