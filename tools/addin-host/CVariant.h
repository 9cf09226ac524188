#pragma once

#include <ComAbi.h>

#include <cstdint>
#include <string>

// A VARIANT that frees what it owns when it goes.
class CVariant {
public:
    CVariant() { VariantInit(&m_value); }
    ~CVariant() { VariantClear(&m_value); }
    CVariant(const CVariant& other);
    CVariant& operator=(const CVariant& other);

    static CVariant Int(int32_t number);
    static CVariant Real(double number);
    static CVariant Text(const std::string& utf8);

    VARIANT* Get() { return &m_value; }
    const VARIANT& Value() const { return m_value; }
    VARTYPE Type() const { return m_value.vt; }

    // How the host tool prints a value: numbers plainly, texts quoted, empty as "(empty)".
    std::string Describe() const;

private:
    VARIANT m_value;
};
