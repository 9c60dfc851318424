/*
 * Builds, draws and compares the pictures the filter tests work on. Each record keeps its pixels
 * in one vector between two blocks of guard words, and the TFImage given to a filter points just
 * past the first block. The drawing methods stay inside the pixels, so a changed guard word means
 * that a stray write came from elsewhere.
 */
#include "testRecord.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace {

constexpr TFColor32 guardPattern = 0xA5C3E1F7u;

} // namespace

std::array<uint8_t, 4> bytesOf(TFColor32 value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// The whole vector starts as guard pattern, then the middle gets the fill. A negative side counts
// as 0 for the storage but stays as given in the record, which then has no pixels to access.
TestRecord::TestRecord(int width, int height, TFColor32 fill)
    : storage(guardWords * 2 + size_t(std::max(width, 0)) * size_t(std::max(height, 0)),
              guardPattern)
{
    record = TFImage{width, height, storage.data() + guardWords};
    std::fill(storage.begin() + guardWords, storage.end() - guardWords, fill);
}

// The pixel pointer is rebuilt from this object's own vector; a copied one would point into the
// other record.
TestRecord::TestRecord(const TestRecord &other) : storage(other.storage)
{
    record = TFImage{other.record.width, other.record.height, storage.data() + guardWords};
}

TestRecord &TestRecord::operator=(const TestRecord &other)
{
    // The vector may reallocate here, so pixel pointers taken earlier from this record no longer
    // hold, while get() stays valid.
    storage = other.storage;
    record = TFImage{other.record.width, other.record.height, storage.data() + guardWords};
    return *this;
}

std::vector<TFColor32> TestRecord::pixels() const
{
    return {storage.begin() + guardWords, storage.end() - guardWords};
}

void TestRecord::fill(TFColor32 value)
{
    std::fill(storage.begin() + guardWords, storage.end() - guardWords, value);
}

void TestRecord::fillRect(int x0, int y0, int x1, int y1, TFColor32 value)
{
    for (int y = std::max(y0, 0); y <= std::min(y1, height() - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, width() - 1); ++x)
            at(x, y) = value;
}

// Sets pixels whose distance from the centre is within half the thickness of the radius: radius 60
// and thickness 3 cover 58.5 to 61.5.
void TestRecord::ring(double cx, double cy, double radius, double thickness, TFColor32 value)
{
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (std::abs(std::hypot(x - cx, y - cy) - radius) <= thickness / 2)
                at(x, y) = value;
}

void TestRecord::line(double x0, double y0, double x1, double y1, TFColor32 value)
{
    // One step more than the longer side keeps successive points less than a pixel apart, so the
    // line has no gaps. It also gives a line of zero length one step, which avoids a division by
    // zero below.
    const int steps = int(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const int x = int(std::lround(x0 + (x1 - x0) * i / steps));
        const int y = int(std::lround(y0 + (y1 - y0) * i / steps));
        if (x >= 0 && x < width() && y >= 0 && y < height())
            at(x, y) = value;
    }
}

// Looks at the vector itself, not at the record's fields, so the answer holds even if a filter
// changed those.
bool TestRecord::guardsIntact() const
{
    const auto intact = [](auto first, auto last) {
        return std::all_of(first, last, [](TFColor32 word) { return word == guardPattern; });
    };
    return intact(storage.begin(), storage.begin() + guardWords) &&
           intact(storage.end() - guardWords, storage.end());
}

bool operator==(const TestRecord &a, const TestRecord &b)
{
    // The sizes must be compared as well: a 2 x 3 and a 3 x 2 record can hold equal pixel lists.
    // Guard words take no part.
    return a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels();
}

void PrintTo(const TestRecord &record, std::ostream *out)
{
    *out << record.width() << "x" << record.height() << " record, pixels" << std::hex;
    const std::vector<TFColor32> values = record.pixels();
    for (size_t i = 0; i < std::min<size_t>(values.size(), 6); ++i)
        *out << " " << std::setw(8) << std::setfill('0') << values[i];
    *out << (values.size() > 6 ? " ..." : "") << std::dec;
}

TestRecord testScene(int width, int height)
{
    TestRecord scene(width, height, grey(0));
    // Radii and the square scale with an eighth of the shorter side: in a 120 x 90 scene the unit
    // is 11.25 and the rings have radii 16.875 and 13.5.
    const double unit = std::min(width, height) / 8.0;
    scene.ring(width * 0.3, height * 0.4, unit * 1.5, 3, grey(255));
    scene.ring(width * 0.7, height * 0.6, unit * 1.2, 3, grey(230));
    scene.line(width * 0.05, height * 0.9, width * 0.95, height * 0.8, grey(255));
    scene.fillRect(int(width * 0.55), int(height * 0.1), int(width * 0.55 + unit),
                   int(height * 0.1 + unit), pixel(40, 200, 120, 255));
    return scene;
}
