/*
 * Carries out the add-in's properties and methods against a CScalesManager for either front-end.
 * ReadProperty maps a property index to a number or the version text. CallAsFunc checks the count
 * and reads every input through IAddInParams before touching the scales, then turns the scale's
 * result into a result code; CallAsProc handles the procedure forms. The front-end owns the
 * parameters and reports BadParams with the failure it recorded.
 */
#include "CAddInCalls.h"

#include "AddInTables.h"
#include "CAddInApp.h"

#include <CScalesManager.h>
#include <ScalesResult.h>

using namespace AddInTables;

bool CAddInCalls::ReadProperty(int index, PropertyValue& value) const {
    // Reset so that no text from an earlier read survives into a numeric property.
    value = PropertyValue{};
    switch (index) {
    case Weight:
        value.number = m_scales.Weight();
        return true;
    case Price:
        value.number = m_scales.Price();
        return true;
    case Cost:
        value.number = m_scales.Cost();
        return true;
    case Res:
        value.number = ResultCode(m_scales.Res());
        return true;
    case IsStab:
        value.number = m_scales.IsStab();
        return true;
    case Code:
    case IsNew:
        value.number = kFixedPropertyValue;
        return true;
    case GetVersion:
        value.isText = true;
        value.text = CAddInApp::kVersion;
        return true;
    default:
        return false;
    }
}

CAddInCalls::Outcome CAddInCalls::CallAsFunc(int index, IAddInParams& params, int32_t& result) {
    // ClosePort has only a procedure form.
    if (!IsMethod(index) || index == ClosePort)
        return Outcome::NotHandled;
    // For example GetWeight needs 5 elements, although only the name is read.
    if (!params.Holds(kParamCounts[index]))
        return Outcome::BadParams;
    // Every parameter is read before anything is done, so a bad one leaves the scales untouched.
    std::string name;
    int32_t first = 0;
    int32_t second = 0;
    // SetScalesType reads a type number into first; every other method reads the scale name from
    // slot 0. OpenEthernetPort("addr", 5000, 3) gives name "addr", first 5000 and second 3;
    // SetPrice puts the price in first.
    bool read = index == SetScalesType ? params.Integer(0, first) : params.Text(0, name);
    if (read && (index == OpenPort || index == OpenEthernetPort || index == SetPrice))
        read = params.Integer(1, first);
    if (read && (index == OpenPort || index == OpenEthernetPort))
        read = params.Integer(2, second);
    if (!read)
        return Outcome::BadParams;

    switch (index) {
    case OpenPort:
        result = ResultCode(m_scales.OpenByName(name.c_str(), first, second, false));
        break;
    case OpenEthernetPort:
        // Differs from OpenPort only in the final flag, true here.
        result = ResultCode(m_scales.OpenByName(name.c_str(), first, second, true));
        break;
    case SetPrice:
        result = ResultCode(m_scales.SetPrice(name.c_str(), first));
        break;
    case SetScalesType:
        result = ResultCode(ScalesResult::NotSupported); // a type is chosen only by opening a scale
        break;
    case PressT:
        result = ResultCode(m_scales.PressT(name.c_str()));
        break;
    case GetWeight: {
        double weight = 0.0;
        double price = 0.0;
        double cost = 0.0;
        int stable = 0;
        // The stability flag comes back as an int; any non-zero value counts as stable.
        result = ResultCode(m_scales.GetWeight(name.c_str(), weight, price, cost, stable));
        // The outputs are written whatever the result: a failed reading gives what the scale left.
        if (!params.PutReading(weight, price, cost, stable != 0))
            return Outcome::BadParams;
        break;
    }
    default:
        return Outcome::NotHandled;
    }
    return Outcome::Done;
}

CAddInCalls::Outcome CAddInCalls::CallAsProc(int index, IAddInParams& params) {
    switch (index) {
    case ClosePort: {
        std::string name;
        // Only ClosePort reads parameters, and the scale's answer to closing is not passed back.
        if (!params.Holds(kParamCounts[ClosePort]) || !params.Text(0, name))
            return Outcome::BadParams;
        m_scales.ClosePort(name.c_str());
        return Outcome::Done;
    }
    case SetPrice:
    case PressT:
    case GetWeight:
        return Outcome::Done; // called as procedures these do nothing, as scripts written for the host expect
    default:
        return Outcome::NotHandled;
    }
}
