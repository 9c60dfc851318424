// Unsigned decimal digits written straight into a buffer, for the hot loops
// that build output text.
#pragma once

#include <charconv>
#include <cstdint>

// Writes the digits of value at out (room for 20 characters) and returns
// the end.
inline char *writeDecimal(char *out, std::uint64_t value)
{
    return std::to_chars(out, out + 20, value).ptr;
}

// The digits of a number that only ever grows by one: cheaper than
// formatting each value afresh when a whole row of numbers is needed.
class DecimalCounter {
public:
    explicit DecimalCounter(std::uint64_t start)
    {
        char digits[20];
        const char *end = writeDecimal(digits, start);
        m_size = int(end - digits);
        for (int i = 0; i < m_size; ++i)
            m_digits[kRoom - m_size + i] = digits[i];
    }
    const char *begin() const { return m_digits + kRoom - m_size; }
    const char *end() const { return m_digits + kRoom; }
    void increment()
    {
        int i = kRoom - 1;
        while (i >= kRoom - m_size && m_digits[i] == '9')
            m_digits[i--] = '0';
        if (i < kRoom - m_size) {
            m_digits[i] = '1';
            ++m_size;
        } else {
            ++m_digits[i];
        }
    }

private:
    static constexpr int kRoom = 20;
    char m_digits[kRoom];
    int m_size;
};
