// The quoting library on any text: the length it reports is the text with each single quote doubled,
// the copy is that text, and a buffer one byte short receives nothing.
#include "FuzzCheck.h"

#include <Quotrix.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The library takes a C string: the text ends at the first zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    std::string expected;
    for (const char c : text) {
        expected += c;
        if (c == '\'')
            expected += '\'';
    }
    const int length = GetStringFormatted(text.c_str(), nullptr, nullptr);
    FUZZ_CHECK(length == static_cast<int>(expected.size()));

    std::vector<char> buffer(expected.size() + 1, '#');
    int room = length - 1;
    if (room >= 0) {
        FUZZ_CHECK(GetStringFormatted(text.c_str(), buffer.data(), &room) == length);
        FUZZ_CHECK(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '#'; }));
    }
    room = length;
    FUZZ_CHECK(GetStringFormatted(text.c_str(), buffer.data(), &room) == length);
    FUZZ_CHECK(room == length);
    FUZZ_CHECK(std::string(buffer.data()) == expected);
    return 0;
}
