/*
 * Records what a Native API component reports back to the host. Errors go into one vector under
 * m_mutex, and events go into the event log, which locks on its own. Each text is converted to
 * UTF-8 with kTextLimit as the length limit. Profile and status-line calls are accepted without
 * storing anything.
 */
#include "CNativeConnection.h"

#include <NativeText.h>

namespace {
// The texts a component passes are its own; a host reads no further than a sane length.
constexpr size_t kTextLimit = 1 << 20;
} // namespace

std::vector<HostError> CNativeConnection::Errors() const {
    std::lock_guard lock(m_mutex);
    return m_errors;
}

std::vector<HostError> CNativeConnection::TakeErrors() {
    std::lock_guard lock(m_mutex);
    // m_taken marks how many errors earlier calls handed out. The vector itself is never trimmed,
    // so Errors() still returns the full history.
    std::vector<HostError> taken(m_errors.begin() + static_cast<std::ptrdiff_t>(m_taken), m_errors.end());
    m_taken = m_errors.size();
    return taken;
}

long CNativeConnection::EventBufferDepth() const {
    std::lock_guard lock(m_mutex);
    return m_depth;
}

bool CNativeConnection::AddError(unsigned short wcode, const WCHAR_T* source, const WCHAR_T* description,
                                 long scode) {
    std::lock_guard lock(m_mutex);
    m_errors.push_back(
        {wcode, NativeText::ToUtf8(source, kTextLimit), NativeText::ToUtf8(description, kTextLimit), scode});
    return true;
}

// The host keeps no profile: reads find nothing, writes are accepted and forgotten.
bool CNativeConnection::Read(WCHAR_T*, tVariant*, long*, WCHAR_T**) {
    return false;
}

bool CNativeConnection::Write(WCHAR_T*, tVariant*) {
    return true;
}

bool CNativeConnection::RegisterProfileAs(WCHAR_T*) {
    return true;
}

bool CNativeConnection::SetEventBufferDepth(long depth) {
    std::lock_guard lock(m_mutex);
    m_depth = depth;
    return true;
}

long CNativeConnection::GetEventBufferDepth() {
    // This goes through the locked accessor, so a depth set from another thread is read whole.
    return EventBufferDepth();
}

bool CNativeConnection::ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) {
    // A null in any of the three texts refuses the whole event, and nothing is logged.
    if (source == nullptr || message == nullptr || data == nullptr)
        return false;
    m_eventLog.Add({NativeText::ToUtf8(source, kTextLimit), NativeText::ToUtf8(message, kTextLimit),
                    NativeText::ToUtf8(data, kTextLimit)});
    return true;
}

void CNativeConnection::CleanEventBuffer() {
    m_eventLog.Clear();
}

bool CNativeConnection::SetStatusLine(WCHAR_T*) {
    return true;
}

void CNativeConnection::ResetStatusLine() {}
