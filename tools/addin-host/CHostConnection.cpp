/*
 * Implements the COM-style connection object the add-in receives. AddRef and Release keep an
 * atomic count and delete the object at zero, and QueryInterface answers only the interfaces the
 * Offer flags allow. Most host calls are accepted and discarded. The profile name and event buffer
 * depth are the only state kept here, both under m_mutex so other threads can read them. Events
 * are converted from BSTR to UTF-8 and passed to the event log, which does its own locking and
 * listener dispatch.
 */
#include "CHostConnection.h"

#include <Utf16Text.h>

// The count starts at zero, so this AddRef gives the caller the single reference, and the caller's
// Release deletes the object.
CHostConnection* CHostConnection::Create(Offer offer) {
    auto* connection = new CHostConnection(offer);
    connection->AddRef();
    return connection;
}

std::string CHostConnection::RegisteredProfile() const {
    std::lock_guard lock(m_mutex);
    return m_profile;
}

LONG CHostConnection::EventBufferDepth() const {
    std::lock_guard lock(m_mutex);
    return m_depth;
}

HRESULT CHostConnection::QueryInterface(const GUID& iid, void** out) {
    if (out == nullptr)
        return E_POINTER;
    IUnknown* found = nullptr;
    // IUnknown and IDispatch always succeed through the IErrorLog base, whatever the Offer
    // withholds.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch))
        found = static_cast<IErrorLog*>(this);
    else if (IsEqualGUID(iid, IID_IErrorLog) && m_offer.errorLog)
        found = static_cast<IErrorLog*>(this);
    else if ((IsEqualGUID(iid, IID_IPropertyProfile) || IsEqualGUID(iid, IID_IPropertyBag)) &&
             m_offer.propertyProfile)
        found = static_cast<IPropertyProfile*>(this);
    else if (IsEqualGUID(iid, IID_IStatusLine) && m_offer.statusLine)
        found = static_cast<IStatusLine*>(this);
    else if (IsEqualGUID(iid, IID_IAsyncEvent) && m_offer.asyncEvent)
        found = static_cast<IAsyncEvent*>(this);
    *out = found;
    if (found == nullptr)
        return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
}

ULONG CHostConnection::AddRef() {
    return ++m_refs;
}

ULONG CHostConnection::Release() {
    // The decrement and its result come from one atomic operation, so two threads releasing at
    // once cannot both see zero.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CHostConnection::AddError(const OLECHAR*, EXCEPINFO*) {
    return S_OK;
}

// The profile keeps no values: reads find nothing, writes are accepted and forgotten.
HRESULT CHostConnection::Read(const OLECHAR*, VARIANT* value, IErrorLog*) {
    // Nothing is ever stored, so E_INVALIDARG is returned for every name, and the out value is
    // left as an initialised empty VARIANT.
    if (value != nullptr)
        VariantInit(value);
    return E_INVALIDARG;
}

HRESULT CHostConnection::Write(const OLECHAR*, VARIANT*) {
    return S_OK;
}

HRESULT CHostConnection::RegisterProfileAs(BSTR profileName) {
    std::lock_guard lock(m_mutex);
    m_profile = Utf16Text::BstrToUtf8(profileName);
    return S_OK;
}

HRESULT CHostConnection::SetStatusLine(BSTR) {
    return S_OK;
}

HRESULT CHostConnection::ResetStatusLine() {
    return S_OK;
}

HRESULT CHostConnection::SetEventBufferDepth(LONG depth) {
    std::lock_guard lock(m_mutex);
    m_depth = depth;
    return S_OK;
}

HRESULT CHostConnection::GetEventBufferDepth(LONG* depth) {
    if (depth == nullptr)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *depth = m_depth;
    return S_OK;
}

HRESULT CHostConnection::ExternalEvent(BSTR source, BSTR message, BSTR data) {
    // There is no lock here: the event log serialises Add itself and calls the listener on this
    // thread.
    m_eventLog.Add(
        {Utf16Text::BstrToUtf8(source), Utf16Text::BstrToUtf8(message), Utf16Text::BstrToUtf8(data)});
    return S_OK;
}

HRESULT CHostConnection::CleanBuffer() {
    m_eventLog.Clear();
    return S_OK;
}
