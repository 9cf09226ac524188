/*
 * Reads and writes one call's platform values for the shared call logic. Holds checks the count
 * first, then Text and Integer read single slots with widening and range rules, and PutReading
 * fills the output slots. Every refusal leaves a Russian message in m_error and returns false, so
 * the caller only has to pass that message on.
 */
#include "CNativeParams.h"

#include "NativeText.h"

#include <AddInTables.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace AddInTables;

namespace {

// A long double on x86-64 has a 64-bit mantissa, so every 64-bit integer compares exactly here,
// and 3000000000 is refused rather than rounded into range.
bool InRange(long double number) {
    return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
}

// The value of an integer type, widened; false for every other type.
bool WholeNumber(const tVariant& value, long double& number) {
    switch (value.vt) {
    case VTYPE_I1:
        number = value.i8Val;
        return true;
    case VTYPE_I2:
        number = value.shortVal;
        return true;
    case VTYPE_I4:
    case VTYPE_INT:
        number = value.lVal;
        return true;
    case VTYPE_UI1:
        number = value.ui8Val;
        return true;
    case VTYPE_UI2:
        number = value.ushortVal;
        return true;
    case VTYPE_UI4:
    case VTYPE_UINT:
        number = value.ulVal;
        return true;
    case VTYPE_I8:
        number = value.llVal;
        return true;
    case VTYPE_UI8:
        number = value.ullVal;
        return true;
    default:
        return false;
    }
}

// Infinities and NaN are refused even though number was already written.
bool RealNumber(const tVariant& value, double& number) {
    if (value.vt == VTYPE_R8)
        number = value.dblVal;
    else if (value.vt == VTYPE_R4)
        number = value.fltVal;
    else
        return false;
    return std::isfinite(number);
}

} // namespace

std::string CNativeParams::MethodTitle(int method) {
    const std::string english(Methods().Name(method, 0));
    const std::string russian(Methods().Name(method, 1));
    // When both aliases are spelled the same, only one name is shown.
    return english == russian ? english : english + " (" + russian + ")";
}

bool CNativeParams::Holds(int count) {
    // The count must match exactly. A non-zero count with a null array is refused and reported as
    // 0 passed, so an expected 2 with 3 passed reads "ожидается параметров: 2, передано: 3".
    if (m_count == count && (count == 0 || m_params != nullptr))
        return true;
    m_error = "Метод " + MethodTitle(m_method) + ": ожидается параметров: " + std::to_string(count) +
              ", передано: " + std::to_string(m_params != nullptr ? m_count : 0);
    return false;
}

bool CNativeParams::Refuse(int index, const char* expected) {
    // The parameter name is looked up only for a known method and an index from 0 to 4; otherwise
    // the parenthesised name is left out. The index is shown counting from 1.
    const std::string_view name =
        IsMethod(m_method) && index >= 0 && index < 5 ? kParamNames[m_method][index] : "";
    m_error = "Метод " + MethodTitle(m_method) + ", параметр " + std::to_string(index + 1) +
              (name.empty() ? "" : " (" + std::string(name) + ")") + ": ожидается " + expected;
    return false;
}

bool CNativeParams::Text(int index, std::string& text) {
    const tVariant& value = m_params[index];
    // A string is tried first, then an integer type, then a finite real, so 42 becomes "42" and
    // 2.5 becomes "2.5".
    if (NativeText::StringValue(value, text))
        return true;
    long double whole = 0;
    double real = 0;
    if (WholeNumber(value, whole)) {
        char buffer[32];
        // "%.0Lf" prints the widened integer with no fraction, and even the largest unsigned
        // 64-bit value fits in the 32 bytes.
        std::snprintf(buffer, sizeof buffer, "%.0Lf", whole);
        text = buffer;
        return true;
    }
    if (RealNumber(value, real)) {
        char buffer[64];
        // "%.15g" keeps 15 significant digits, so 0.1 prints as "0.1" and 1e20 prints as "1e+20".
        std::snprintf(buffer, sizeof buffer, "%.15g", real);
        text = buffer;
        return true;
    }
    return Refuse(index, "строка или число");
}

bool CNativeParams::Integer(int index, int32_t& number) {
    const tVariant& value = m_params[index];
    long double whole = 0;
    double real = 0;
    // A real counts as an integer only when it has no fraction: 3.0 gives 3, while 3.5 is refused
    // as "целое число".
    if (RealNumber(value, real) && std::trunc(real) == real)
        whole = real;
    else if (!WholeNumber(value, whole))
        return Refuse(index, "целое число");
    if (!InRange(whole))
        return Refuse(index, "целое число от -2147483648 до 2147483647");
    number = static_cast<int32_t>(whole);
    return true;
}

bool CNativeParams::PutReading(double weight, double price, double cost, bool stable) {
    // Writes slots 1 to 4 and leaves slot 0 as passed. It indexes without checking m_count, so the
    // call must have at least five values.
    for (const auto& [slot, number] : {std::pair{1, weight}, {2, price}, {3, cost}}) {
        tVariant& out = m_params[slot];
        // Clearing the whole value first resets the union and cbElements before the new type is
        // set.
        out = tVariant{};
        out.vt = VTYPE_R8;
        out.dblVal = number;
    }
    tVariant& out = m_params[4];
    out = tVariant{};
    out.vt = VTYPE_I4;
    out.lVal = stable ? 1 : 0;
    return true;
}
