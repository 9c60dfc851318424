// Values taken one after another from a fuzz input; past its end they read
// as zero bytes, so every input, however short, makes a whole case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzReader {
    const std::uint8_t *data;
    std::size_t size;
    template <typename T>
    T take()
    {
        T value{};
        const std::size_t n = size < sizeof(T) ? size : sizeof(T);
        if (n == 0) // an empty case replays with no buffer at all
            return value;
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};
