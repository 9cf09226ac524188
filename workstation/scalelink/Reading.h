#pragma once

#include "data/Weight.h"

// The scale as an item is asked for: the weight it shows, and whether it was unloaded (or read no
// weight) since the last item was made; a second item from one load is asked about first.
struct Reading {
    Weight weight;
    bool unloaded = false;
};
