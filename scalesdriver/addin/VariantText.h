#pragma once

#include "ComAbi.h"

#include <string>

// The text of a host value, as the platform's conversion to VT_BSTR gives it: a text stays as it is,
// numbers become their decimal text ("." as decimal point, whatever the locale), a boolean -1 or 0,
// empty becomes "". Values that have no text (null, objects, arrays, error codes) give
// DISP_E_TYPEMISMATCH, an unknown type DISP_E_BADVARTYPE; `text` is then left as it was.
HRESULT VariantToText(const VARIANT& value, std::string& text);

// The 32-bit integer of a host value, as the platform's conversion to VT_I4 gives it: integers of any
// width and reals (also currency, decimal and dates) by value, rounded half to even; a boolean -1 or 0;
// a numeric text ("20", " 20.0 ", "2e1"); empty is 0. A value outside the 32-bit range gives
// DISP_E_OVERFLOW, a text that is no number and the values without text DISP_E_TYPEMISMATCH; `number`
// is then left as it was.
HRESULT VariantToInteger(const VARIANT& value, int32_t& number);
