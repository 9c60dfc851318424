/*
 * Builds the bytes that precede a GLB file's binary data, from counts, bounds and names alone.
 * glbPrologue checks the sizes, has document describe the single mesh as JSON, pads that text and
 * wraps it in the file and chunk headers. Whoever writes the file must then send exactly
 * glbBinaryLength bytes, vertex records first and indices after, because the lengths and offsets
 * are already fixed in the JSON.
 */
#include "gltf/glbLayout.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

static_assert(std::endian::native == std::endian::little, "GLB needs a little-endian host");

namespace {

using nlohmann::json;

constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;
constexpr int kPoints = 0, kTriangles = 4;

// glTF links its parts by array position, so the order of the pushes matters: accessors 0, 1 and 2
// are position, normal and colour, as the attributes name them, and 3 is the indices.
json document(const GlbContent &content)
{
    const std::uint64_t vertexBytes = content.vertices * kGlbVertexRecord;
    const bool hasTriangles = content.triangles > 0;

    json views = json::array();
    views.push_back({{"buffer", 0},
                     {"byteOffset", 0},
                     {"byteLength", vertexBytes},
                     {"byteStride", kGlbVertexRecord},
                     {"target", kArrayBuffer}});
    json accessors = json::array();
    // glTF requires min and max on the POSITION accessor; the other accessors may go without.
    accessors.push_back({{"bufferView", 0},
                         {"byteOffset", 0},
                         {"componentType", kFloat},
                         {"count", content.vertices},
                         {"type", "VEC3"},
                         {"min", {content.min[0], content.min[1], content.min[2]}},
                         {"max", {content.max[0], content.max[1], content.max[2]}}});
    // The normal starts after three position floats, 3 * 4 = 12 bytes into each record; the colour
    // follows at 24 and fills the record to 28.
    accessors.push_back({{"bufferView", 0},
                         {"byteOffset", 12},
                         {"componentType", kFloat},
                         {"count", content.vertices},
                         {"type", "VEC3"}});
    accessors.push_back({{"bufferView", 0},
                         {"byteOffset", 24},
                         {"componentType", kUnsignedByte},
                         {"normalized", true},
                         {"count", content.vertices},
                         {"type", "VEC4"}});
    json primitive = {{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}},
                      {"material", 0},
                      {"mode", hasTriangles ? kTriangles : kPoints}};
    if (hasTriangles) {
        // The indices begin where the vertices end, at 4 * 28 = 112 for four vertices. As 28 is a
        // multiple of 4, the uint32 values stay aligned.
        views.push_back({{"buffer", 0},
                         {"byteOffset", vertexBytes},
                         {"byteLength", content.triangles * 12},
                         {"target", kElementArrayBuffer}});
        accessors.push_back({{"bufferView", 1},
                             {"byteOffset", 0},
                             {"componentType", kUnsignedInt},
                             {"count", content.triangles * 3},
                             {"type", "SCALAR"}});
        primitive["indices"] = 3;
    }
    json mesh = {{"primitives", json::array({primitive})}};
    json node = {{"mesh", 0}};
    if (!content.name.empty())
        mesh["name"] = node["name"] = content.name;

    // The colours are the shading: a rough, non-metallic white lets them show
    // as the viewer does; both sides, as a height sheet is open underneath.
    json material = {{"name", "height grey"},
                     {"pbrMetallicRoughness", {{"metallicFactor", 0}, {"roughnessFactor", 1}}},
                     {"doubleSided", true}};

    json asset = {{"version", "2.0"}, {"generator", "Vardelo " VARDELO_VERSION}};
    if (!content.geoTags.empty()) {
        // Keyed by tag name, so of two tags with the same name the later value stays.
        json tags = json::object();
        for (const GeoTag &tag : content.geoTags)
            tags[tag.name] = tag.value;
        asset["extras"] = {{"georeference", tags}};
    }
    // The buffer has no uri, which in a GLB means its data is the binary chunk.
    return {{"asset", asset},
            {"scene", 0},
            {"scenes", json::array({json{{"nodes", json::array({0})}}})},
            {"nodes", json::array({node})},
            {"meshes", json::array({mesh})},
            {"materials", json::array({material})},
            {"buffers", json::array({{{"byteLength", glbBinaryLength(content)}}})},
            {"bufferViews", views},
            {"accessors", accessors}};
}

// Copies the word in host byte order, which is the order GLB wants only because of the
// little-endian assertion above.
void putWord(std::string &out, std::uint32_t word)
{
    char bytes[4];
    std::memcpy(bytes, &word, 4);
    out.append(bytes, 4);
}

} // namespace

// A 2 x 2 grid has 4 vertices and 2 triangles: 112 + 24 = 136 bytes. Both terms are multiples of
// 4, so the binary chunk needs no padding.
std::uint64_t glbBinaryLength(const GlbContent &content)
{
    return content.vertices * kGlbVertexRecord + content.triangles * 12;
}

std::string glbPrologue(const GlbContent &content)
{
    if (content.vertices == 0)
        throw std::runtime_error("A mesh without vertices cannot be written as GLB");
    // Counts this large cannot come from memory anyway; checked so the
    // products below cannot wrap.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
    if (content.vertices > kLimit || content.triangles > kLimit)
        throw std::runtime_error("The mesh is larger than a GLB file can hold (4 GiB)");
    // Invalid UTF-8 in a name is replaced rather than refused.
    std::string text = document(content).dump(-1, ' ', false, json::error_handler_t::replace);
    // Chunks must end on a 4-byte boundary, and spaces are harmless after JSON: 61 bytes become
    // 64, while 64 stay 64.
    text.resize((text.size() + 3) / 4 * 4, ' ');
    // File header, JSON chunk header and text, binary chunk header and data. The check below also
    // keeps the 32-bit casts further down from cutting anything off.
    const std::uint64_t total = 12 + 8 + text.size() + 8 + glbBinaryLength(content);
    if (total > kLimit)
        throw std::runtime_error("The mesh needs " + std::to_string(total) +
                                 " bytes as GLB, more than the 4 GiB the format can count");

    std::string out;
    out.reserve(28 + text.size());
    out.append("glTF", 4);
    putWord(out, 2);
    putWord(out, std::uint32_t(total));
    putWord(out, std::uint32_t(text.size()));
    out.append("JSON", 4);
    out += text;
    putWord(out, std::uint32_t(glbBinaryLength(content)));
    // The explicit length keeps the closing zero byte of the chunk type, which a plain C string
    // append would drop.
    out.append("BIN\0", 4);
    return out;
}
