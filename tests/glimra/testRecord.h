// An image record for tests: owns its pixels, with guard words before and
// after them so that any write outside the record shows.
#pragma once

#include "record/tfimage.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

// Bytes in memory order: byte 0 is the least significant.
constexpr TFColor32 pixel(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return TFColor32(b0) | TFColor32(b1) << 8 | TFColor32(b2) << 16 | TFColor32(b3) << 24;
}

constexpr TFColor32 grey(uint8_t value, uint8_t alpha = 255)
{
    return pixel(value, value, value, alpha);
}

std::array<uint8_t, 4> bytesOf(TFColor32 value);

class TestRecord {
public:
    TestRecord(int width, int height, TFColor32 fill = 0);
    TestRecord(const TestRecord &other);
    TestRecord &operator=(const TestRecord &other);

    TFImage *get() { return &record; }
    const TFImage *get() const { return &record; }
    int width() const { return record.width; }
    int height() const { return record.height; }

    TFColor32 &at(int x, int y)
    {
        return record.pixels[size_t(y) * size_t(record.width) + size_t(x)];
    }
    TFColor32 at(int x, int y) const
    {
        return record.pixels[size_t(y) * size_t(record.width) + size_t(x)];
    }
    std::vector<TFColor32> pixels() const;
    void fill(TFColor32 value);

    // Drawing helpers for test pictures; parts outside the record are skipped.
    void fillRect(int x0, int y0, int x1, int y1, TFColor32 value); // inclusive corners
    void ring(double cx, double cy, double radius, double thickness, TFColor32 value);
    void line(double x0, double y0, double x1, double y1, TFColor32 value);

    bool guardsIntact() const;

private:
    static constexpr size_t guardWords = 64;
    std::vector<TFColor32> storage;
    TFImage record{};
};

bool operator==(const TestRecord &a, const TestRecord &b);

// Keeps failure messages short: the size and the first differing pixels
// are what matter, not a dump of every byte.
void PrintTo(const TestRecord &record, std::ostream *out);

// Black picture with alpha 255 and white shapes: two rings, a long line,
// a filled square; something for every filter to find.
TestRecord testScene(int width, int height);
