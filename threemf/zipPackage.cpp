/*
 * Streams a zip archive through one byte counter, which gives each entry's offset and the
 * directory's position without seeking back. Stored entries go out whole; a streamed entry is
 * opened, fed its deflate pieces in order and closed by a descriptor with its totals. Both kinds
 * leave a record in the entry list, from which finish() writes the central directory, so finish()
 * comes last. No other entry may start between beginDeflated() and endDeflated(), since the pieces
 * are charged to the newest record.
 */
#include "threemf/zipPackage.h"

#include <bit>
#include <stdexcept>
#include <zlib.h>

static_assert(std::endian::native == std::endian::little, "zip fields are little-endian");

namespace {

constexpr std::uint32_t kSaturated = 0xffffffffu;
constexpr std::uint16_t kZip64Version = 45, kPlainVersion = 20;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
constexpr std::uint16_t kZip64Extra = 0x0001;
// 1980-01-01 00:00 in MS-DOS form: the same bytes for the same model.
constexpr std::uint16_t kTime = 0, kDate = (0 << 9) | (1 << 5) | 1;

// The limit value itself counts as too large, because 0xffffffff in a 32-bit field tells readers
// to look in the ZIP64 fields: 4294967294 is written as it is, 4294967295 is not.
bool needsZip64(std::uint64_t value) { return value >= kSaturated; }

} // namespace

// The archive's bytes all pass through here, so m_written is the offset of the next byte from the
// archive's start. Output that bypassed it would shift the recorded offsets.
void ZipPackage::put(const void *data, std::size_t size)
{
    m_out.append(static_cast<const char *>(data), size);
    m_written += size;
}

// Writes the value's bytes as they lie in memory. Callers name T because it sets the field's
// width: put<std::uint32_t>(0x04034b50) gives the four bytes 50 4b 03 04.
template <class T>
void ZipPackage::put(T value)
{
    put(&value, sizeof value);
}

void ZipPackage::addStored(const std::string &name, const std::string &bytes)
{
    // Small entries only: their sizes sit in 32-bit fields.
    if (needsZip64(bytes.size()))
        throw std::length_error("a stored zip entry of 4 GiB or more");
    // Built before the first put, so the offset is that of the local header. Stored bytes are not
    // compressed, hence the same size twice.
    Entry e{
        name,
        std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size()))),
        bytes.size(),
        bytes.size(),
        m_written,
        false,
        false};
    put<std::uint32_t>(0x04034b50);
    put<std::uint16_t>(kPlainVersion);
    put<std::uint16_t>(0); // flags
    put<std::uint16_t>(0); // stored
    put<std::uint16_t>(kTime);
    put<std::uint16_t>(kDate);
    put<std::uint32_t>(e.crc);
    put<std::uint32_t>(std::uint32_t(e.compressed));
    put<std::uint32_t>(std::uint32_t(e.size));
    put<std::uint16_t>(std::uint16_t(name.size()));
    put<std::uint16_t>(0);
    put(name.data(), name.size());
    put(bytes.data(), bytes.size());
    m_entries.push_back(e);
}

void ZipPackage::beginDeflated(const std::string &name, std::uint64_t sizeBound)
{
    Entry e;
    e.name = name;
    // Taken before the header is written, as the directory must point at the header's first byte.
    e.offset = m_written;
    e.deflated = true;
    // The sizes are known only at the end: the bound decides whether the
    // local header and the data descriptor carry them in 64 bits.
    e.zip64Local = needsZip64(sizeBound);
    put<std::uint32_t>(0x04034b50);
    put<std::uint16_t>(e.zip64Local ? kZip64Version : kPlainVersion);
    put<std::uint16_t>(kDataDescriptorFlag);
    put<std::uint16_t>(8); // deflate
    put<std::uint16_t>(kTime);
    put<std::uint16_t>(kDate);
    put<std::uint32_t>(0);
    // Saturated sizes send the reader to the ZIP64 extra field, which also marks the descriptor's
    // sizes as 64-bit.
    put<std::uint32_t>(e.zip64Local ? kSaturated : 0);
    put<std::uint32_t>(e.zip64Local ? kSaturated : 0);
    put<std::uint16_t>(std::uint16_t(name.size()));
    // 20 bytes: a 2-byte id, a 2-byte length and the two 8-byte sizes.
    put<std::uint16_t>(e.zip64Local ? 20 : 0);
    put(name.data(), name.size());
    if (e.zip64Local) {
        // Sizes follow in the data descriptor.
        put<std::uint16_t>(kZip64Extra);
        put<std::uint16_t>(16);
        put<std::uint64_t>(0);
        put<std::uint64_t>(0);
    }
    // From here on addPiece() and endDeflated() reach this entry as the last of the list.
    m_entries.push_back(e);
}

void ZipPackage::addPiece(const std::string &deflated, std::uint32_t crc, std::uint64_t length)
{
    Entry &e = m_entries.back();
    // Joins the checksums without the text itself: the CRC so far, that of the new piece and the
    // piece's length suffice. The start value 0 is the CRC of no bytes, so the first piece needs
    // no special case.
    e.crc = std::uint32_t(crc32_combine(e.crc, crc, z_off_t(length)));
    e.size += length;
    e.compressed += deflated.size();
    // The header already promised 32-bit sizes and cannot be changed, so this throws before the
    // piece is written. Earlier pieces are already out by then, and the archive must be given up.
    if (!e.zip64Local && (needsZip64(e.size) || needsZip64(e.compressed)))
        throw std::logic_error("the zip entry " + e.name +
                               " grew past the size bound given for it");
    put(deflated.data(), deflated.size());
}

void ZipPackage::endDeflated()
{
    const Entry &e = m_entries.back();
    put<std::uint32_t>(0x08074b50);
    put<std::uint32_t>(e.crc);
    // The width must match the choice made in beginDeflated(), even if the sizes turned out small.
    // The compressed size comes first here, the reverse of the order in the ZIP64 extra field.
    if (e.zip64Local) {
        put<std::uint64_t>(e.compressed);
        put<std::uint64_t>(e.size);
    } else {
        put<std::uint32_t>(std::uint32_t(e.compressed));
        put<std::uint32_t>(std::uint32_t(e.size));
    }
}

void ZipPackage::finish()
{
    const std::uint64_t directory = m_written;
    for (const Entry &e : m_entries) {
        // Only what the sizes and offset need, whatever the local header
        // carries: readers such as assimp's take no ZIP64 fields here.
        const bool bigSizes = needsZip64(e.size) || needsZip64(e.compressed);
        const bool farOffset = needsZip64(e.offset);
        const bool zip64 = bigSizes || farOffset;
        // An entry with a 64-bit local header keeps version 45 here even when its directory record
        // needs no ZIP64 field.
        const std::uint16_t version = zip64 || e.zip64Local ? kZip64Version : kPlainVersion;
        // The ZIP64 extra holds only the saturated fields, in this order.
        const std::uint16_t extra = std::uint16_t((bigSizes ? 16 : 0) + (farOffset ? 8 : 0));
        put<std::uint32_t>(0x02014b50);
        put<std::uint16_t>(version); // made by
        put<std::uint16_t>(version);
        put<std::uint16_t>(e.deflated ? kDataDescriptorFlag : 0);
        put<std::uint16_t>(e.deflated ? 8 : 0);
        put<std::uint16_t>(kTime);
        put<std::uint16_t>(kDate);
        put<std::uint32_t>(e.crc);
        put<std::uint32_t>(bigSizes ? kSaturated : std::uint32_t(e.compressed));
        put<std::uint32_t>(bigSizes ? kSaturated : std::uint32_t(e.size));
        put<std::uint16_t>(std::uint16_t(e.name.size()));
        // The field's length includes its 4-byte id and length: large sizes and a far offset give
        // 16 + 8 + 4 = 28.
        put<std::uint16_t>(extra == 0 ? 0 : std::uint16_t(extra + 4));
        put<std::uint16_t>(0); // comment
        put<std::uint16_t>(0); // disk
        put<std::uint16_t>(0); // internal attributes
        put<std::uint32_t>(0); // external attributes
        put<std::uint32_t>(farOffset ? kSaturated : std::uint32_t(e.offset));
        put(e.name.data(), e.name.size());
        if (extra != 0) {
            put<std::uint16_t>(kZip64Extra);
            put<std::uint16_t>(extra);
            if (bigSizes) {
                put<std::uint64_t>(e.size);
                put<std::uint64_t>(e.compressed);
            }
            if (farOffset)
                put<std::uint64_t>(e.offset);
        }
    }
    // Measured before the end records, which are not part of the directory.
    const std::uint64_t directorySize = m_written - directory;
    const auto count = std::uint16_t(m_entries.size());
    // Large entries alone do not call for the ZIP64 end records: 5 GB of text deflated to 1 GB
    // leaves the directory within 32-bit reach.
    const bool zip64 = needsZip64(directory) || needsZip64(directorySize);
    if (zip64) {
        const std::uint64_t record = m_written;
        put<std::uint32_t>(0x06064b50);
        // Counts what follows this field: 2 + 2 + 4 + 4 + 4 * 8 = 44 bytes.
        put<std::uint64_t>(44);
        put<std::uint16_t>(kZip64Version);
        put<std::uint16_t>(kZip64Version);
        put<std::uint32_t>(0);
        put<std::uint32_t>(0);
        put<std::uint64_t>(count);
        put<std::uint64_t>(count);
        put<std::uint64_t>(directorySize);
        put<std::uint64_t>(directory);
        // The locator, which sits right before the plain end record and leads readers back to the
        // ZIP64 record.
        put<std::uint32_t>(0x07064b50);
        put<std::uint32_t>(0);
        put<std::uint64_t>(record);
        put<std::uint32_t>(1);
    }
    put<std::uint32_t>(0x06054b50);
    put<std::uint16_t>(0);
    put<std::uint16_t>(0);
    put<std::uint16_t>(count);
    put<std::uint16_t>(count);
    // Each field saturates on its own: a 200-byte directory at 5 GB keeps its size here and gives
    // up only its offset.
    put<std::uint32_t>(needsZip64(directorySize) ? kSaturated : std::uint32_t(directorySize));
    put<std::uint32_t>(needsZip64(directory) ? kSaturated : std::uint32_t(directory));
    put<std::uint16_t>(0);
}
