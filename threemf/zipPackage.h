// A zip archive written front to back into a sink, as 3MF packages need
// it: small entries stored with their sizes known, and a large entry whose
// deflated pieces arrive in order, its sizes and CRC given after it (data
// descriptor). ZIP64 fields appear only where a size or offset needs them:
// some readers (assimp's) refuse a package whose entries carry them
// needlessly.
#pragma once

#include "output/outputBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

class ZipPackage {
public:
    explicit ZipPackage(OutputBuffer &out) : m_out(out) {}

    void addStored(const std::string &name, const std::string &bytes);
    // The streamed entry: begin, pieces of raw deflate data each with the
    // CRC and length of the text it holds (the last one ends the deflate
    // stream), then end. sizeBound is at least the entry's larger size,
    // deflated or not: at 4 GiB or more its local header and data
    // descriptor take ZIP64 sizes (they are written before the sizes are
    // known), and the directory does where the sizes turn out to need it.
    // Passing a smaller bound throws instead of writing a broken archive.
    void beginDeflated(const std::string &name, std::uint64_t sizeBound);
    void addPiece(const std::string &deflated, std::uint32_t crc, std::uint64_t length);
    void endDeflated();
    // The central directory and its end records.
    void finish();

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0, size = 0, offset = 0;
        bool deflated = false;
        bool zip64Local = false; // local header and data descriptor
    };
    void put(const void *data, std::size_t size);
    template <class T>
    void put(T value);

    OutputBuffer &m_out;
    std::uint64_t m_written = 0;
    std::vector<Entry> m_entries;
};
