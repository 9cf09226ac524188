/*
 * Converts the three UTF-8 texts to UTF-16 and passes them to the platform's ExternalEvent; the
 * local strings own the buffers only for the length of that call.
 */
#include "CNativeEventSink.h"

#include <Utf16Text.h>

void CNativeEventSink::ExternalEvent(const std::string& source, const std::string& message,
                                     const std::string& data) {
    std::u16string wideSource = Utf16Text::FromUtf8(source);
    std::u16string wideMessage = Utf16Text::FromUtf8(message);
    std::u16string wideData = Utf16Text::FromUtf8(data);
    m_connection->ExternalEvent(wideSource.data(), wideMessage.data(), wideData.data());
}
