/*
 * Decodes two binary mesh formats from bytes in memory. readPly turns the text header into a list
 * of elements with their properties and lets that list steer one pointer through the body. readGlb
 * checks the container, parses its JSON chunk and has accessorData copy each attribute out of the
 * binary chunk. Both report a broken file through require, and both copy bytes unchanged into
 * native numbers, which gives the right values on a little-endian machine.
 */
#include "tests/support/meshFileReader.h"

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

void require(bool condition, const std::string &what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// The little-endian number of PLY type at p, before last, as double; size
// is set to its bytes.
double plyValue(const std::string &type, const char *p, const char *last, std::size_t &size)
{
    // The argument only carries a type: get(float()) makes value a float, and its size sets the
    // bounds check, the copy and the size reported. A double holds every value of these types
    // exactly.
    auto get = [&](auto value) {
        // The caller moves p by a size that has passed this check, so last - p is never negative
        // and the cast keeps its value.
        require(std::size_t(last - p) >= sizeof value, "PLY body ends early");
        std::memcpy(&value, p, sizeof value);
        size = sizeof value;
        return double(value);
    };
    if (type == "char" || type == "int8")
        return get(std::int8_t());
    if (type == "uchar" || type == "uint8")
        return get(std::uint8_t());
    if (type == "short" || type == "int16")
        return get(std::int16_t());
    if (type == "ushort" || type == "uint16")
        return get(std::uint16_t());
    if (type == "int" || type == "int32")
        return get(std::int32_t());
    if (type == "uint" || type == "uint32")
        return get(std::uint32_t());
    if (type == "float" || type == "float32")
        return get(float());
    if (type == "double" || type == "float64")
        return get(double());
    throw std::runtime_error("unknown PLY type " + type);
}

struct PlyProperty {
    std::string name, type, countType; // countType set for a list
};
// Properties stay in header order, which is also the order of their bytes in each item of the
// body.
struct PlyElement {
    std::string name;
    std::size_t count = 0;
    std::vector<PlyProperty> properties;
};

} // namespace

ReadMesh readPly(const std::string &bytes)
{
    const std::size_t end = bytes.find("end_header\n");
    // rfind with position 0 looks at the very start alone, so a "ply" line further on does not
    // count.
    require(bytes.rfind("ply\n", 0) == 0 && end != std::string::npos, "not a PLY header");
    std::istringstream header(bytes.substr(0, end));
    ReadMesh mesh;
    std::vector<PlyElement> elements;
    std::string line;
    while (std::getline(header, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "format") {
            std::string format;
            words >> format;
            require(format == "binary_little_endian", "format " + format);
        } else if (word == "comment") {
            // Cutting off the 8 characters of "comment " keeps the spaces within the text, which
            // reading it word by word would lose.
            mesh.comments.push_back(line.substr(8));
        } else if (word == "element") {
            elements.emplace_back();
            words >> elements.back().name >> elements.back().count;
        } else if (word == "property") {
            // A property belongs to the element declared last, so one must exist before back() is
            // used.
            require(!elements.empty(), "property before element");
            PlyProperty property;
            words >> property.type;
            // For a list the type is read twice: "list uchar int vertex_indices" puts "list" in
            // type, then uchar in countType and int in type.
            if (property.type == "list")
                words >> property.countType >> property.type;
            words >> property.name;
            elements.back().properties.push_back(property);
        }
    }
    // 11 is the length of "end_header" and its line break, so p starts on the first byte of the
    // body.
    const char *p = bytes.data() + end + 11;
    const char *const last = bytes.data() + bytes.size();
    // Elements of other names are decoded too and their values dropped, because reading their
    // properties is what moves p to the next element.
    for (const PlyElement &element : elements)
        for (std::size_t i = 0; i < element.count; ++i) {
            std::map<std::string, std::vector<double>> values;
            for (const PlyProperty &property : element.properties) {
                std::size_t size = 0, count = 1;
                if (!property.countType.empty()) {
                    // A list's length comes from the body, not the header: with a uchar count of 3
                    // and int items, the list takes 1 + 3 * 4 = 13 bytes.
                    count = std::size_t(plyValue(property.countType, p, last, size));
                    p += size;
                }
                for (std::size_t k = 0; k < count; ++k) {
                    values[property.name].push_back(plyValue(property.type, p, last, size));
                    p += size;
                }
            }
            if (element.name == "vertex") {
                mesh.vertices.push_back(
                    {float(values["x"][0]), float(values["y"][0]), float(values["z"][0])});
                mesh.colours.push_back({std::uint8_t(values["red"][0]),
                                        std::uint8_t(values["green"][0]),
                                        std::uint8_t(values["blue"][0]), 255});
            } else if (element.name == "face") {
                const std::vector<double> &v = values["vertex_indices"];
                require(v.size() == 3, "a face that is not a triangle");
                mesh.triangles.push_back(
                    {std::uint32_t(v[0]), std::uint32_t(v[1]), std::uint32_t(v[2])});
            }
        }
    // Catches a header whose counts are too small; counts that are too large already fail in
    // plyValue.
    require(p == last, "bytes after the PLY body");
    return mesh;
}

namespace {

std::uint32_t word(const std::string &bytes, std::size_t at)
{
    require(at + 4 <= bytes.size(), "GLB ends early");
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The elements of accessor index: count items of n components each.
template <class T, std::size_t N>
std::vector<std::array<T, N>> accessorData(const nlohmann::json &doc, const std::string &bin,
                                           int index, int componentType, const char *type)
{
    // T and N decide how many bytes are copied, while componentType and type are what the file is
    // checked against. Nothing ties the two together, so a caller must pass matching pairs, such
    // as float and 3 with "VEC3".
    const nlohmann::json &accessor = doc["accessors"][std::size_t(index)];
    require(accessor["componentType"] == componentType && accessor["type"] == type,
            "accessor " + std::to_string(index) + " has another type");
    const nlohmann::json &view = doc["bufferViews"][accessor["bufferView"].get<std::size_t>()];
    // Without a byteStride the items lie packed, 12 bytes apart for three floats. With a stride of
    // 16, item 2 starts 32 bytes after the first.
    const std::size_t stride = view.value("byteStride", sizeof(T) * N);
    // The accessor's offset counts from its view: a view at 100 and an accessor offset of 12 give
    // 112. Either may be left out and is then 0.
    const std::size_t start =
        view.value("byteOffset", std::size_t(0)) + accessor.value("byteOffset", std::size_t(0));
    const std::size_t count = accessor["count"];
    std::vector<std::array<T, N>> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = start + i * stride;
        // Tests the end of the item itself and not of its stride, so the last item needs no
        // padding after it.
        require(at + sizeof(T) * N <= bin.size(), "accessor past the buffer");
        std::memcpy(items[i].data(), bin.data() + at, sizeof(T) * N);
    }
    return items;
}

} // namespace

ReadMesh readGlb(const std::string &bytes)
{
    // 20 bytes are the file header of 12 and the first chunk's length and tag, so the fixed reads
    // below stay in range.
    require(bytes.size() >= 20 && bytes.compare(0, 4, "glTF") == 0, "not a GLB");
    require(word(bytes, 4) == 2, "GLB version");
    // The stored length covers the whole file, so lost or added bytes are refused here.
    require(word(bytes, 8) == bytes.size(), "GLB length");
    const std::uint32_t jsonLength = word(bytes, 12);
    require(bytes.compare(16, 4, "JSON") == 0, "first chunk is not JSON");
    ReadMesh mesh;
    mesh.document = nlohmann::json::parse(bytes.substr(20, jsonLength));
    std::string bin;
    const std::size_t binAt = 20 + jsonLength;
    if (binAt < bytes.size()) {
        // The second chunk has its length at binAt, its tag 4 bytes on and its data after 8. The
        // explicit 4 keeps the tag's zero byte, at which a plain literal would end.
        require(bytes.compare(binAt + 4, 4, std::string("BIN\0", 4)) == 0, "second chunk");
        bin = bytes.substr(binAt + 8, word(bytes, binAt));
    }
    // Through a const reference operator[] does not insert missing keys, so the document handed
    // back stays as parsed.
    const nlohmann::json &doc = mesh.document;
    const nlohmann::json &primitive = doc["meshes"][0]["primitives"][0];
    const nlohmann::json &attributes = primitive["attributes"];
    constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedInt = 5125;
    mesh.vertices = accessorData<float, 3>(doc, bin, attributes["POSITION"], kFloat, "VEC3");
    mesh.normals = accessorData<float, 3>(doc, bin, attributes["NORMAL"], kFloat, "VEC3");
    mesh.colours =
        accessorData<std::uint8_t, 4>(doc, bin, attributes["COLOR_0"], kUnsignedByte, "VEC4");
    if (primitive.contains("indices")) {
        // A missing mode counts as 4, which means triangles.
        require(primitive.value("mode", 4) == 4, "indices of another mode than triangles");
        const auto indices =
            accessorData<std::uint32_t, 1>(doc, bin, primitive["indices"], kUnsignedInt, "SCALAR");
        // Makes i + 1 and i + 2 valid for every step of the loop. A primitive without indices
        // skips this block and leaves triangles empty.
        require(indices.size() % 3 == 0, "indices not in triples");
        for (std::size_t i = 0; i < indices.size(); i += 3)
            mesh.triangles.push_back({indices[i][0], indices[i + 1][0], indices[i + 2][0]});
    }
    return mesh;
}
