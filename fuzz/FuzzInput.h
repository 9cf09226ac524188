#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// Takes a fuzz input apart into the small values a target needs, consuming from the front; once the
// bytes run out every read gives zero or an empty text, so any input is a complete case.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : data(data)
        , size(size) {}

    bool empty() const { return pos >= size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    // A text of at most `limit` bytes, its length given by the byte before it.
    std::string text(std::size_t limit = 64) {
        const std::size_t length = std::min<std::size_t>(byte(), limit);
        const std::size_t n = std::min(length, size - std::min(pos, size));
        std::string out(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return out;
    }
    // Everything not read yet.
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data + std::min(pos, size)),
                        size - std::min(pos, size));
        pos = size;
        return out;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};
