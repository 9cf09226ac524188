#pragma once

// The pages the navigation bar opens, and the page shown in place of one whose right is missing.
enum class PageKind {
    Packing,
    ContainerList,
    Journal,  // operations journal
    Overview, // production overview
    Goods,
    ContainerTypes,
    Users, // operators
    Settings,
    AccessDenied,
};
