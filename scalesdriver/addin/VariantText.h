#pragma once

#include "ComAbi.h"

#include <string>

// The text of a host value, as the platform's conversion to VT_BSTR gives it: a text stays as it is,
// numbers become their decimal text ("." as decimal point, whatever the locale), a boolean -1 or 0,
// empty becomes "". Values that have no text (null, objects, arrays, error codes) give
// DISP_E_TYPEMISMATCH, an unknown type DISP_E_BADVARTYPE; `text` is then left as it was.
HRESULT VariantToText(const VARIANT& value, std::string& text);
