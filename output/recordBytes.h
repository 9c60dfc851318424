// Binary records built in place: each value copied on its own. A small
// array of values copied as a whole would be read back in wider words than
// it was written, which stalls store forwarding in the writers' loops.
#pragma once

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the binary formats are little-endian, as this host must be");

// Copies value's bytes to p; returns the end.
template <class T>
char *putBytes(char *p, T value)
{
    std::memcpy(p, &value, sizeof value);
    return p + sizeof value;
}
