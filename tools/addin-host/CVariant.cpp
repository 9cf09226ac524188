/*
 * Wraps a VARIANT with copying through VariantCopy and with factories for integer, real and text
 * values, and renders the value as short text for the tool's output.
 */
#include "CVariant.h"

#include <Utf16Text.h>
#include <VariantText.h>

#include <cstdio>

CVariant::CVariant(const CVariant& other) {
    VariantInit(&m_value);
    VariantCopy(&m_value, &other.m_value);
}

CVariant& CVariant::operator=(const CVariant& other) {
    // VariantCopy clears the old contents of m_value before copying, so an owned BSTR there is
    // released.
    VariantCopy(&m_value, &other.m_value);
    return *this;
}

CVariant CVariant::Int(int32_t number) {
    CVariant v;
    v.m_value.vt = VT_I4;
    v.m_value.lVal = number;
    return v;
}

CVariant CVariant::Real(double number) {
    CVariant v;
    v.m_value.vt = VT_R8;
    v.m_value.dblVal = number;
    return v;
}

CVariant CVariant::Text(const std::string& utf8) {
    CVariant v;
    v.m_value.bstrVal = Utf16Text::NewBstr(utf8);
    // vt is set only when the BSTR was made, so a failed allocation leaves an empty value rather
    // than a null text.
    if (v.m_value.bstrVal != nullptr)
        v.m_value.vt = VT_BSTR;
    return v;
}

std::string CVariant::Describe() const {
    if (m_value.vt == VT_EMPTY)
        return "(empty)";
    if (m_value.vt == VT_BSTR)
        return "\"" + Utf16Text::BstrToUtf8(m_value.bstrVal) + "\"";
    if (m_value.vt == VT_R8) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", m_value.dblVal);
        return buffer;
    }
    std::string text;
    // Other types go through VariantToText, and if that fails the type number is shown instead.
    if (SUCCEEDED(VariantToText(m_value, text)))
        return text;
    return "(type " + std::to_string(m_value.vt) + ")";
}
