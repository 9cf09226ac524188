#pragma once

#include "CHostEventLog.h"

#include <ComAbi.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The connection object a host hands to the add-in's Init: it offers the host's error log, property
// profile, status line and event interfaces, each of which can be withheld to play a poorer host.
// Events may arrive from any thread; they are kept in order and handed to an optional listener.
class CHostConnection final : public IErrorLog,
                              public IPropertyProfile,
                              public IStatusLine,
                              public IAsyncEvent {
public:
    struct Offer {
        bool errorLog = true;
        bool propertyProfile = true;
        bool statusLine = true;
        bool asyncEvent = true;
    };

    // A new object with one reference, owned by the caller.
    static CHostConnection* Create(Offer offer);

    // Called for each event, on the thread that raised it, one at a time.
    void SetListener(std::function<void(const HostEvent&)> listener) {
        m_eventLog.SetListener(std::move(listener));
    }
    std::vector<HostEvent> Events() const { return m_eventLog.Events(); }
    // Waits until at least `count` events have arrived or the time is up; the events so far.
    std::vector<HostEvent> WaitForEvents(size_t count, std::chrono::milliseconds timeout) const {
        return m_eventLog.WaitForEvents(count, timeout);
    }

    std::string RegisteredProfile() const;
    LONG EventBufferDepth() const;
    // References held on this object, the creator's included.
    ULONG References() const { return m_refs.load(); }

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT AddError(const OLECHAR* propertyName, EXCEPINFO* info) override;
    HRESULT Read(const OLECHAR* propertyName, VARIANT* value, IErrorLog* errorLog) override;
    HRESULT Write(const OLECHAR* propertyName, VARIANT* value) override;
    HRESULT RegisterProfileAs(BSTR profileName) override;
    HRESULT SetStatusLine(BSTR text) override;
    HRESULT ResetStatusLine() override;
    HRESULT SetEventBufferDepth(LONG depth) override;
    HRESULT GetEventBufferDepth(LONG* depth) override;
    HRESULT ExternalEvent(BSTR source, BSTR message, BSTR data) override;
    HRESULT CleanBuffer() override;

private:
    explicit CHostConnection(Offer offer)
        : m_offer(offer) {}
    ~CHostConnection() = default;

    const Offer m_offer;
    std::atomic<ULONG> m_refs{0};
    mutable std::mutex m_mutex;
    CHostEventLog m_eventLog;
    std::string m_profile;
    LONG m_depth = 1;
};
