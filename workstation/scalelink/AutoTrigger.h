#pragma once

struct ScaleState;
class AutoPackingPage;

// UpdateAvtomatVes: on every reading, counts repeated readings of one positive weight on a freshly
// loaded scale and presses the packing page's create-and-print button when there were enough.
// `page` is the packing page while it is shown, null otherwise.
void UpdateAvtomatVes(ScaleState& state, int AutoCount, AutoPackingPage* page);
