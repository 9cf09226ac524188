#pragma once

#include "CNameTable.h"

#include <array>
#include <string_view>

// The add-in's properties and methods, by index as the host addresses them.
namespace AddInTables {

enum Property { Weight, Price, Cost, Code, Res, IsNew, IsStab, GetVersion, PropertyCount };
enum Method {
    OpenPort,
    ClosePort,
    SetPrice,
    SetScalesType,
    PressT,
    GetWeight,
    OpenEthernetPort,
    MethodCount
};

inline constexpr std::array<std::string_view, PropertyCount> kPropertyNames{
    "Weight,Вес",    "Price,Цена",        "Cost,Стоимость",   "Code,КодТовара",
    "Res,Результат", "IsNew,НовыеДанные", "IsStab,Стабильно", "GetVersion,ПолучитьВерсию",
};

inline constexpr std::array<std::string_view, MethodCount> kMethodNames{
    "OpenPort,ОткрытьПорт",
    "ClosePort,ЗакрытьПорт",
    "SetPrice,УстановитьЦену",
    "SetScalesType",
    "PressT",
    "GetWeight",
    "OpenEthernetPort,ОткрытьСетевоеСоединение",
};

inline constexpr std::array<int, MethodCount> kParamCounts{3, 1, 2, 1, 1, 5, 3};

// What each parameter is, in Russian, for the messages that tell a script which parameter it got wrong.
inline constexpr std::array<std::array<std::string_view, 5>, MethodCount> kParamNames{{
    {"порт", "скорость", "тип весов"},
    {"порт"},
    {"порт", "цена"},
    {"тип весов"},
    {"порт"},
    {"порт", "вес", "цена", "стоимость", "стабильность"},
    {"адрес", "порт TCP", "тип весов"},
}};

// The checks take the widest index a host passes (the Native API's `long` is 64 bits), so an index is
// judged whole before anything narrows it: 2^32 + 1 is no method, not method 1.
inline bool IsProperty(long long index) {
    return index >= 0 && index < PropertyCount;
}
inline bool IsMethod(long long index) {
    return index >= 0 && index < MethodCount;
}
// ClosePort is the one procedure; every other method returns its result code.
inline bool HasReturnValue(long long index) {
    return IsMethod(index) && index != ClosePort;
}

// Product code and new-data flag of the property table are fixed numbers kept for scripts that read them.
inline constexpr int kFixedPropertyValue = 1234;

inline const CNameTable& Properties() {
    static const CNameTable table(kPropertyNames);
    return table;
}

inline const CNameTable& Methods() {
    static const CNameTable table(kMethodNames);
    return table;
}

} // namespace AddInTables
