// Kestrov's exports with records and parameters taken from the fuzz input:
// any size, NaN and infinite sigmas, negative and huge radii. Nothing may
// crash, and no byte outside the output record's pixels may change.
#include "fuzzReader.h"
#include "kestrov/kestrov.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Takes the size, filter name, parameters and pixels from the input in a fixed order, which
// decides what each byte of a kept case means. It then creates one filter, sets its images and
// numbers, runs it and deletes it. The output pixels lie between two runs of guard bytes in one
// buffer, so a write just outside them shows as a changed byte.
constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xA5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzReader in{data, size};
    const int width = 1 + in.take<std::uint8_t>() % 96;
    const int height = 1 + in.take<std::uint8_t>() % 96;
    // The last name goes through the same calls as the others, so setting, running and deleting
    // must also survive an unknown filter.
    const char *names[] = {"invert", "filterBlur", "filtersmoothbilateral", "nonsense"};
    const char *name = names[in.take<std::uint8_t>() % 4];
    const auto mode = in.take<std::int64_t>();
    const auto radius = in.take<std::int64_t>();
    const auto domain = in.take<float>();
    const auto range = in.take<float>();
    const auto mismatch = in.take<std::uint8_t>();

    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<TFColor32> input(count);
    for (auto &pixel : input)
        pixel = in.take<std::uint32_t>();
    // When the low three bits are all set, the output record is one column wider than the input.
    // The buffer is sized from outWidth, so the record still describes memory that exists.
    const int outWidth = (mismatch & 7) == 7 ? width + 1 : width;
    const std::size_t outCount = std::size_t(outWidth) * std::size_t(height);
    std::vector<std::uint8_t> guarded(kGuard + outCount * 4 + kGuard, kGuardByte);
    TFImage inRecord{width, height, input.data()};
    TFImage outRecord{outWidth, height, reinterpret_cast<TFColor32 *>(guarded.data() + kGuard)};

    KestrovFilter filter = createFilter(name);
    setParameterImage(filter, "inImage", &inRecord);
    setParameterImage(filter, "outImage", &outRecord);
    setParameterInteger(filter, "mode", mode);
    setParameterInteger(filter, "radius", radius);
    setParameterFloat(filter, "domainSigma", domain);
    setParameterFloat(filter, "rangeSigma", range);
    run(filter);
    deleteFilter(filter);

    for (std::size_t i = 0; i < kGuard; ++i)
        if (guarded[i] != kGuardByte || guarded[guarded.size() - 1 - i] != kGuardByte)
            __builtin_trap();
    return 0;
}
