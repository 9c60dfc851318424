/*
 * Turns a record into an 8-bit field by keeping bits 16 to 23 of each pixel: 0x00C08040 gives 192.
 */
#include "heightfield/heightField.h"

HeightField depthMapFromRecord(const TFImage &record)
{
    HeightField map;
    map.width = record.width;
    map.height = record.height;
    const std::size_t count = std::size_t(record.width) * std::size_t(record.height);
    map.heights.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        map.heights[i] = std::uint8_t(record.pixels[i] >> 16);
    return map;
}
