#include "CAsyncEventSink.h"

#include "Utf16Text.h"

CAsyncEventSink::CAsyncEventSink(IAsyncEvent* host)
    : m_host(host) {}

void CAsyncEventSink::ExternalEvent(const std::string& source, const std::string& message,
                                    const std::string& data) {
    BSTR bstrSource = Utf16Text::NewBstr(source);
    BSTR bstrMessage = Utf16Text::NewBstr(message);
    BSTR bstrData = Utf16Text::NewBstr(data);
    // Out of memory: the reading is dropped, as a full event buffer on the host's side would drop it.
    if (bstrSource != nullptr && bstrMessage != nullptr && bstrData != nullptr)
        m_host->ExternalEvent(bstrSource, bstrMessage, bstrData);
    SysFreeString(bstrSource);
    SysFreeString(bstrMessage);
    SysFreeString(bstrData);
}
