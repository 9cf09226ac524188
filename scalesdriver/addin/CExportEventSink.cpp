#include "CExportEventSink.h"

#include <charconv>

void CExportEventSink::Set(PFN_ScalesEventCallback callback, void* context) {
    std::lock_guard lock(m_mutex);
    m_callback = callback;
    m_context = context;
}

void CExportEventSink::ExternalEvent(const std::string&, const std::string&, const std::string&) {
    // Every scale of the exports' list has a number; an event without one belongs to no caller.
}

void CExportEventSink::NumberedEvent(const std::string& num, const std::string&, const std::string& message,
                                     const std::string& data) {
    int32_t number = 0;
    const auto [end, error] = std::from_chars(num.data(), num.data() + num.size(), number);
    if (error != std::errc() || end != num.data() + num.size())
        return;
    std::lock_guard lock(m_mutex);
    if (m_callback != nullptr)
        m_callback(m_context, number, message.c_str(), data.c_str());
}
