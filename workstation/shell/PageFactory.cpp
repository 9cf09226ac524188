/*
 * Keeps one page type per kind; registering a kind again replaces the earlier type.
 */
#include "PageFactory.h"

void PageFactory::registerPage(PageKind kind, PageType type) {
    types[kind] = std::move(type);
}

const PageType* PageFactory::find(PageKind kind) const {
    const auto it = types.find(kind);
    return it == types.end() ? nullptr : &it->second;
}
