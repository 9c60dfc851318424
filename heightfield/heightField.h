// The height field every consumer takes: width x height samples, row-major,
// rows top to bottom, kept at the depth the file had so that an 8-bit map
// stays one byte per pixel and the grid writers keep their byte tables.
//
// Height units: an 8-bit sample is its grey level (0 to 255); a 16-bit
// sample s is s / 257 grey levels, so a picture saved at 8 and at 16 bits
// gives the same model; a float sample is its own value (metres for a DEM).
#pragma once

#include "heightfield/geoReference.h"
#include "record/tfimage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class SampleDepth : std::uint8_t { U8, U16, F32 };

struct HeightField {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> heights; // 8-bit samples (depth U8)
    SampleDepth depth = SampleDepth::U8;
    std::vector<std::uint16_t> wide{}; // 16-bit samples (depth U16)
    std::vector<float> real{};         // float samples (depth F32)
    // Which samples hold a height: empty when every one does (the common
    // case, and the path every writer had before no-data); otherwise one
    // byte per sample, row-major, 1 where the sample is valid.
    std::vector<std::uint8_t> validity{};
    // Where the map lies on the Earth, when its file says so.
    std::optional<GeoReference> geo{};

    std::size_t sampleCount() const { return std::size_t(width) * std::size_t(height); }
    bool empty() const { return sampleCount() == 0; }
    bool isByte() const { return depth == SampleDepth::U8; }
    bool hasHoles() const { return !validity.empty(); }
    bool valid(int column, int row) const
    {
        return validity.empty() || validity[index(column, row)] != 0;
    }
    // The cell whose top-left corner is (column, row) has a height at all
    // four corners.
    bool cellValid(int column, int row) const
    {
        return validity.empty() || (valid(column, row) && valid(column + 1, row) &&
                                    valid(column, row + 1) && valid(column + 1, row + 1));
    }

    // 8-bit samples only.
    std::uint8_t at(int column, int row) const { return heights[index(column, row)]; }
    const std::uint8_t *row(int r) const
    {
        return heights.data() + std::size_t(r) * std::size_t(width);
    }

    // The sample in height units, at any depth.
    double heightAt(int column, int row) const
    {
        const std::size_t i = index(column, row);
        switch (depth) {
        case SampleDepth::U8: return heights[i];
        case SampleDepth::U16: return wide[i] / 257.0;
        case SampleDepth::F32: return real[i];
        }
        return 0;
    }
    // The sample as the file stored it: a 16-bit sample's integer, not its
    // height units.
    double storedAt(std::size_t i) const
    {
        switch (depth) {
        case SampleDepth::U8: return heights[i];
        case SampleDepth::U16: return wide[i];
        case SampleDepth::F32: return real[i];
        }
        return 0;
    }
    // The same as the 32-bit float the writers store.
    float heightFloat(int column, int row) const { return float(heightAt(column, row)); }

    std::size_t index(int column, int row) const
    {
        return std::size_t(row) * std::size_t(width) + std::size_t(column);
    }
};

// The height of a pixel is its red channel, byte 2 of the record pixel.
HeightField depthMapFromRecord(const TFImage &record);
