#pragma once

#include <string_view>

// The live page at "/": every scale with its weight, state and the age of its reading, for setting up
// and checking the scales. Whole in itself (no outside scripts, styles or fonts), so it works on a
// machine without internet and a strict content policy can forbid everything else.
std::string_view BridgePageHtml();
