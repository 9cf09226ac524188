#include "VariantText.h"

#include "Utf16Text.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

std::string RealText(double value, int digits) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    return buffer;
}

// A scaled integer (currency, decimal) as plain decimal text without trailing zeros after the point.
std::string ScaledText(unsigned __int128 magnitude, bool negative, int scale) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.size() - scale, 1, '.');
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    const bool zero = digits == "0";
    return (negative && !zero ? "-" : "") + digits;
}

// A day serial as the short Russian date, with the time when it is not midnight.
std::string DateText(double serial) {
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0)
        return {};
    double whole = std::trunc(serial);
    // Seconds of the day; negative serials count the date backwards but the time forwards.
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(serial - whole) * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += serial < 0 ? -1 : 1;
    }
    // Days since 1899-12-30 to a civil date (proleptic Gregorian).
    int64_t days = static_cast<int64_t>(whole) - 25569 + 719468; // shift to 0000-03-01
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[64];
    int length =
        std::snprintf(buffer, sizeof buffer, "%02" PRId64 ".%02" PRId64 ".%04" PRId64, day, month, year);
    if (seconds != 0)
        std::snprintf(buffer + length, sizeof buffer - length, " %" PRId64 ":%02" PRId64 ":%02" PRId64,
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buffer;
}

} // namespace

HRESULT VariantToText(const VARIANT& value, std::string& text) {
    const VARTYPE vt = value.vt;
    if ((vt & VT_ARRAY) != 0)
        return DISP_E_TYPEMISMATCH;
    if ((vt & VT_BYREF) != 0) {
        if (value.byref == nullptr)
            return E_INVALIDARG;
        VARIANT inner;
        VariantInit(&inner);
        const VARTYPE base = vt & VT_TYPEMASK;
        if (base == VT_VARIANT) {
            // One level of reference only, as the platform allows: a chain (or a variant pointing at
            // itself) is refused instead of being followed without end.
            if (value.pvarVal->vt == (VT_BYREF | VT_VARIANT))
                return E_INVALIDARG;
            return VariantToText(*value.pvarVal, text);
        }
        if (base == VT_DECIMAL) {
            std::memcpy(&inner.decVal, value.byref, sizeof(DECIMAL));
            inner.vt = VT_DECIMAL;
            return VariantToText(inner, text);
        }
        const ULONG size = SafeArrayElementSize(base);
        if (size == 0)
            return DISP_E_BADVARTYPE;
        // The referenced value is borrowed, not owned: copy its bytes and read it as a direct value.
        std::memcpy(&inner.llVal, value.byref, size);
        inner.vt = base;
        return VariantToText(inner, text);
    }
    switch (vt) {
    case VT_EMPTY:
        text.clear();
        return S_OK;
    case VT_BSTR:
        text = Utf16Text::BstrToUtf8(value.bstrVal);
        return S_OK;
    case VT_I1:
        text = std::to_string(value.cVal);
        return S_OK;
    case VT_UI1:
        text = std::to_string(value.bVal);
        return S_OK;
    case VT_I2:
        text = std::to_string(value.iVal);
        return S_OK;
    case VT_UI2:
        text = std::to_string(value.uiVal);
        return S_OK;
    case VT_I4:
    case VT_INT:
        text = std::to_string(value.lVal);
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        text = std::to_string(value.ulVal);
        return S_OK;
    case VT_I8:
        text = std::to_string(value.llVal);
        return S_OK;
    case VT_UI8:
        text = std::to_string(value.ullVal);
        return S_OK;
    case VT_R4:
        text = RealText(value.fltVal, 7);
        return S_OK;
    case VT_R8:
        text = RealText(value.dblVal, 15);
        return S_OK;
    case VT_BOOL:
        text = value.boolVal != 0 ? "-1" : "0";
        return S_OK;
    case VT_CY: {
        const int64_t amount = value.cyVal.int64;
        const unsigned __int128 magnitude = amount < 0 ? static_cast<unsigned __int128>(-(amount + 1)) + 1
                                                       : static_cast<unsigned __int128>(amount);
        text = ScaledText(magnitude, amount < 0, 4);
        return S_OK;
    }
    case VT_DECIMAL: {
        const DECIMAL& d = value.decVal;
        if (d.scale > 28)
            return DISP_E_OVERFLOW;
        const unsigned __int128 magnitude = (static_cast<unsigned __int128>(d.Hi32) << 64) | d.Lo64;
        text = ScaledText(magnitude, (d.sign & 0x80) != 0, d.scale);
        return S_OK;
    }
    case VT_DATE: {
        std::string date = DateText(value.date);
        if (date.empty())
            return DISP_E_OVERFLOW;
        text = std::move(date);
        return S_OK;
    }
    case VT_NULL:
    case VT_ERROR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_BADVARTYPE;
    }
}

HRESULT VariantToInteger(const VARIANT& value, int32_t& number) {
    if (value.vt == VT_EMPTY) {
        number = 0;
        return S_OK;
    }
    double real = 0.0;
    if (value.vt == VT_DATE) {
        real = value.date;
    } else {
        // Every other value goes by its text, which holds integers, reals, currency and decimals
        // exactly enough for the 32-bit range and reads texts the same way.
        std::string text;
        const HRESULT hr = VariantToText(value, text);
        if (FAILED(hr))
            return hr;
        const auto blank = [](char c) {
            return c == ' ' || c == '\t';
        };
        std::size_t first = 0;
        std::size_t last = text.size();
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        if (first < last && text[first] == '+')
            ++first;
        // The decimal comma of a Russian host reads as the point.
        std::string digits = text.substr(first, last - first);
        if (const std::size_t comma = digits.find(','); comma != std::string::npos)
            digits[comma] = '.';
        const char* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, real);
        if (digits.empty() || error == std::errc::invalid_argument || stop != end || std::isnan(real))
            return DISP_E_TYPEMISMATCH;
        if (error == std::errc::result_out_of_range)
            return DISP_E_OVERFLOW;
    }
    const double rounded = std::nearbyint(real); // the default rounding mode: half to even
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return DISP_E_OVERFLOW;
    number = static_cast<int32_t>(rounded);
    return S_OK;
}
