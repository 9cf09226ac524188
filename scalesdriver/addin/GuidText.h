#pragma once

#include "ComAbi.h"

#include <string>
#include <string_view>

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex, the registry's form of a class id.
std::string GuidToText(const GUID& guid);
// Accepts that form in either case; false (and guid untouched) for anything else.
bool GuidFromText(std::string_view text, GUID& guid);
