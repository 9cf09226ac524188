#pragma once

#include <string>
#include <string_view>

// Scales print their texts in the Russian ANSI code page (Windows-1251); event sinks take UTF-8.
// Bytes that are not valid in the code page become '?', so the sink always gets well-formed text.
std::string AnsiToUtf8(std::string_view ansi);
