#include "EventText.h"

#include <iconv.h>

#include <vector>

namespace {

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    if (isAscii(ansi))
        return std::string(ansi);
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter on this system: the bytes outside ASCII cannot be told, and passed on raw they
        // would not be UTF-8.
        std::string out(ansi);
        for (char& c : out)
            if (static_cast<unsigned char>(c) >= 0x80)
                c = '?';
        return out;
    }
    std::string out;
    std::vector<char> buffer(4);
    for (char c : ansi) {
        char* in = &c;
        std::size_t inLeft = 1;
        char* dst = buffer.data();
        std::size_t outLeft = buffer.size();
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1))
            out += '?';
        else
            out.append(buffer.data(), dst);
    }
    iconv_close(cd);
    return out;
}
