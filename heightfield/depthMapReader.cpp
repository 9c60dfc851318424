#include "heightfield/depthMapReader.h"

#include "heightfield/depthReaders.h"
#include "heightfield/noDataMarks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool startsWith(std::string_view head, std::string_view magic)
{
    return head.substr(0, magic.size()) == magic;
}

bool isPng(std::string_view h) { return startsWith(h, "\x89PNG\r\n\x1a\n"); }
// Classic and BigTIFF, either byte order.
bool isTiff(std::string_view h)
{
    for (const std::string_view magic :
         {std::string_view("II*\0", 4), std::string_view("MM\0*", 4), std::string_view("II+\0", 4),
          std::string_view("MM\0+", 4)})
        if (startsWith(h, magic))
            return true;
    return false;
}
bool isJpeg(std::string_view h) { return startsWith(h, "\xff\xd8\xff"); }
bool isBmp(std::string_view h) { return startsWith(h, "BM"); }
bool isNetpbm(std::string_view h)
{
    return h.size() > 2 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6';
}
bool isPfm(std::string_view h)
{
    return h.size() > 2 && h[0] == 'P' && (h[1] == 'f' || h[1] == 'F') &&
           std::strchr(" \t\r\n", h[2]) && h[2] != '\0';
}
bool anything(std::string_view) { return true; }

using depthread::Source;

// A georeferenced TIFF goes to GDAL, which reads what its tags say.
bool isGeoTiff(std::string_view h, const Source &source)
{
    return isTiff(h) && depthread::gdalTakesTiff(source);
}
// What GDAL identifies and no reader of ours reads: geodata formats (VRT,
// SRTM .hgt, ASCII grids, Erdas IMG, GeoPackage, netCDF...).
bool isGeodata(std::string_view, const Source &source) { return depthread::gdalTakes(source); }

HeightField readGdalFirstBand(const Source &source, std::int64_t maxPixels)
{
    return depthread::readThroughGdal(source, maxPixels, 1, source.note);
}

struct DepthReader {
    bool (*recognises)(std::string_view head, const Source &source);
    depthread::FileReader read;
};

template <bool (*byHead)(std::string_view)>
bool head(std::string_view h, const Source &)
{
    return byHead(h);
}

// First match wins; GDAL takes what our readers do not, the module's
// decoders the rest.
const DepthReader kReaders[] = {
    {isGeoTiff, readGdalFirstBand},
    {head<isPng>, depthread::readPng},
    {head<isTiff>, depthread::readTiff},
    {head<isJpeg>, depthread::readJpeg},
    {head<isBmp>, depthread::readBmp},
    {head<isNetpbm>, depthread::readNetpbm},
    {head<isPfm>, depthread::readPfm},
    {isGeodata, readGdalFirstBand},
    {head<anything>, depthread::readThroughModule},
};

// The likely decoding of a colour picture read as grey, from its red
// channel (the field): terrain-RGB puts 0 to 3 there for heights up to
// 9000 m, Terrarium 126 to 163 for -500 to 9000 m.
std::string colourNote(const std::string &name, const HeightField &field)
{
    std::string text = "\"" + name + "\" is a colour picture read as grey (its red channel)";
    if (!field.isByte() || field.heights.empty())
        return text;
    const auto [low, high] = std::minmax_element(field.heights.begin(), field.heights.end());
    if (*high <= 3)
        return text + "; if it is an encoded elevation tile, it looks like --decode terrain-rgb";
    if (*low >= 112 && *high <= 175)
        return text + "; if it is an encoded elevation tile, it looks like --decode terrarium";
    return text;
}

// A descriptor that stays open while the readers run: the stream copied
// into an anonymous file, so each reader can seek and learn its length.
struct OpenInput {
    int fd = -1;
    std::string readerPath; // what the readers open
    ~OpenInput()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void copyStream(const std::string &name, int from, OpenInput &input)
{
    input.fd = ::memfd_create("vardelo-input", MFD_CLOEXEC);
    if (input.fd < 0)
        throw depthread::openError(name, std::string("no room for its data (") +
                                             std::strerror(errno) + ")");
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw depthread::openError(name, std::string("it cannot be read (") +
                                                 std::strerror(errno) + ")");
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(input.fd, buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                throw depthread::openError(name, std::string("no room for its data (") +
                                                     std::strerror(errno) + ")");
            done += put;
        }
    }
    input.readerPath = "/proc/self/fd/" + std::to_string(input.fd);
}

// Opens path into input; returns the name messages give it.
std::string openInput(const std::string &path, OpenInput &input, bool &regularFile)
{
    std::string name = path == "-" ? std::string("standard input") : path;
    if (path == "-") {
        // A person typing is no depth map: refused rather than waited for.
        if (::isatty(STDIN_FILENO))
            throw depthread::openError(name, "it is a terminal, not a picture");
        copyStream(name, STDIN_FILENO, input);
    } else {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                throw depthread::openError(path, "no such file");
            throw depthread::openError(path, std::string("it cannot be read (") +
                                                 std::strerror(errno) + ")");
        }
        if (S_ISDIR(info.st_mode))
            throw depthread::openError(path, "it is a folder, not a picture");
        // A device such as /dev/zero would never end.
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            throw depthread::openError(path, "it is a device, not a picture");
        if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
            // Read once, here: a second open of a pipe would wait for a
            // writer that has already gone.
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throw depthread::openError(path, std::string("it cannot be read (") +
                                                     std::strerror(errno) + ")");
            try {
                copyStream(name, fd, input);
            } catch (...) {
                ::close(fd);
                throw;
            }
            ::close(fd);
        } else if (!S_ISREG(info.st_mode)) {
            throw depthread::openError(path, "it is not a regular file");
        } else {
            input.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (input.fd < 0)
                throw depthread::openError(path, std::string("it cannot be read (") +
                                                     std::strerror(errno) + ")");
            input.readerPath = "/proc/self/fd/" + std::to_string(input.fd);
            regularFile = true;
        }
    }
    return name;
}

} // namespace

HeightField readDepthMap(const std::string &path, std::int64_t maxPixels)
{
    return readDepthMap(path, ReadRequest{}, maxPixels);
}

HeightField readDepthMap(const std::string &path, const ReadRequest &request,
                         std::int64_t maxPixels)
{
    OpenInput input;
    bool regularFile = false;
    const std::string name = openInput(path, input, regularFile);
    char head[16] = {};
    const ssize_t got = ::pread(input.fd, head, sizeof head, 0);
    if (got <= 0)
        throw depthread::openError(name, "it is empty");
    const std::string_view prefix(head, std::size_t(got));
    bool coloursDiffer = false;
    const Source source{name, input.readerPath, regularFile ? path : std::string(), &coloursDiffer,
                        request.note};
    HeightField field;
    if (request.decode != ElevationEncoding::None)
        field = depthread::readEncodedElevation(source, maxPixels, request.decode);
    else if (request.band > 1)
        field = depthread::readThroughGdal(source, maxPixels, request.band, request.note);
    else {
        const auto reader =
            std::find_if(std::begin(kReaders), std::end(kReaders),
                         [&](const DepthReader &r) { return r.recognises(prefix, source); });
        if (reader == std::end(kReaders))
            throw depthread::openError(name, "it is no picture or depth map");
        field = reader->read(source, maxPixels);
    }
    depthread::markUndefined(field);
    if (request.noData)
        markNoDataValue(field, *request.noData);
    if (coloursDiffer && request.note)
        request.note(colourNote(name, field));
    return field;
}
