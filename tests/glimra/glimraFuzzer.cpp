// libFuzzer target (clang only): the input bytes choose an export, the
// record sizes, the parameters and the pixels. The library is loaded with
// dlopen, as a host loads it; a write outside the output shows as a changed
// guard word, anything worse as a crash.
#include "glimraHost.h"
#include "testRecord.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : data(data), size(size) {}

    template <typename T>
    T take()
    {
        T value{};
        const size_t count = std::min(sizeof(T), size);
        std::memcpy(&value, data, count);
        data += count;
        size -= count;
        return value;
    }

    void fill(TestRecord &record)
    {
        for (int y = 0; y < record.height(); ++y)
            for (int x = 0; x < record.width(); ++x)
                record.at(x, y) = take<uint32_t>();
    }

private:
    const uint8_t *data;
    size_t size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ByteReader reader(data, size);
    const uint8_t choice = reader.take<uint8_t>();
    const int width = 1 + reader.take<uint8_t>() % 64;
    const int height = 1 + reader.take<uint8_t>() % 64;
    const bool shared = choice & 0x80;
    const int32_t a = reader.take<int32_t>(), b = reader.take<int32_t>();
    const int32_t c = reader.take<int32_t>(), d = reader.take<int32_t>();
    const float magnitude = reader.take<float>();

    TestRecord input(width, height);
    reader.fill(input);
    const TestRecord original = input;
    TestRecord output(width, height, 0x5A5A5A5Au);
    TFImage *out = shared ? input.get() : output.get();

    const GlimraExports &g = glimra();
    switch ((choice & 0x7F) % 7) {
    case 0: g.canny(input.get(), out, a, b); break;
    case 1: g.contours(input.get(), out, a, b, c, d); break;
    case 2: g.distTransform(input.get(), out, a); break;
    case 3: g.houghCircles(input.get(), out); break;
    case 4: g.houghLines(input.get(), out); break;
    case 5: g.logPolar(input.get(), out, a % 128, b % 128, magnitude, c); break;
    default: g.sobel(input.get(), out); break;
    }
    if (!input.guardsIntact() || !output.guardsIntact() || (!shared && !(input == original)))
        std::abort();
    return 0;
}
