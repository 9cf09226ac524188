#pragma once

// The pages the navigation bar opens, and the page shown in place of one whose right is missing.
enum class PageKind {
    Fasovka,   // packing
    BoxesList, // containers
    Jurnal,    // operations journal
    Overview,  // production overview
    Goods,
    BoxNames, // container types
    Users,    // operators
    Settings,
    PermissDen,
};
