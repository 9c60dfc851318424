/*
 * Parses one option at a time into the shared DepthCamera. Numeric values go through numbersOf,
 * which answers any malformed text with an empty list, so callers test for that before they index
 * it and then apply their own limits. A field is assigned after its value has passed, so a refused
 * option leaves the camera as it was. Repeating an option replaces the earlier value. Conflicts
 * between options are not looked for here.
 */
#include "cli/cameraOptions.h"

#include "cli/optionValues.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// count comma-separated finite numbers, or none.
std::vector<double> numbersOf(std::string_view text, std::size_t count)
{
    std::vector<double> numbers;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Without a comma, find gives npos and substr takes the rest of the text.
        const std::string_view part = text.substr(0, comma);
        double number = 0;
        const char *end = part.data() + part.size();
        const auto [stop, error] = std::from_chars(part.data(), end, number);
        // The number must fill its whole part, so "5mm" is refused, as is the empty part after the
        // last comma in "1,2,". from_chars accepts "inf" and "nan", hence the finite test.
        if (part.empty() || error != std::errc() || stop != end || !std::isfinite(number))
            return {};
        numbers.push_back(number);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // A wrong count looks the same to the caller as a bad number: "1,2,3" with count 4 gives an
    // empty list.
    return numbers.size() == count ? numbers : std::vector<double>{};
}

double positive(std::string_view name, std::string_view value, std::string_view wanted)
{
    const std::vector<double> n = numbersOf(value, 1);
    if (n.empty() || !(n[0] > 0))
        throw badValue(name, wanted, value);
    return n[0];
}

} // namespace

void parseCameraOption(std::string_view name, std::string_view value, DepthCamera &camera)
{
    if (name == "--camera") {
        const std::vector<double> n = numbersOf(value, 4);
        // Only the focal lengths are limited here; the principal point can be judged once the
        // picture's size is known.
        if (n.empty() || !(n[0] > 0) || !(n[1] > 0))
            throw badValue(name, "FX,FY,CX,CY in pixels, the focal lengths above 0", value);
        camera.intrinsics = Intrinsics{n[0], n[1], n[2], n[3]};
    } else if (name == "--fov") {
        const std::vector<double> n = numbersOf(value, 1);
        // Both ends are excluded: the focal length derived from the angle grows without bound
        // towards 0 and shrinks to nothing towards 180.
        if (n.empty() || !(n[0] > 0 && n[0] < 180))
            throw badValue(name, "a horizontal field of view above 0 and below 180 degrees", value);
        camera.fov = n[0];
    } else if (name == "--depth-scale")
        camera.depthScale = positive(name, value, "a scale above 0");
    else if (name == "--depth-kind") {
        if (value == "z")
            camera.kind = DepthKind::Z;
        else if (value == "ray")
            camera.kind = DepthKind::Ray;
        else if (value == "inverse")
            camera.kind = DepthKind::Inverse;
        else if (value == "disparity")
            camera.kind = DepthKind::Disparity;
        else
            throw badValue(name, "z, ray, inverse or disparity", value);
    } else if (name == "--baseline")
        camera.baseline = positive(name, value, "a baseline above 0 metres");
    else if (name == "--depth-range") {
        const std::vector<double> n = numbersOf(value, 2);
        // NEAR must be above 0 because relative inverse depth divides by it; equal ends are
        // refused too.
        if (n.empty() || !(n[0] > 0) || !(n[0] < n[1]))
            throw badValue(name, "NEAR,FAR in metres with 0 < NEAR < FAR", value);
        camera.range = DepthRange{n[0], n[1]};
    } else if (name == "--max-depth-jump")
        camera.maxDepthJump = positive(name, value, "a relative jump above 0");
    else if (name == "--max-view-angle") {
        const std::vector<double> n = numbersOf(value, 1);
        // 90 is allowed, unlike 180 above: the cosine is then practically 0, so the angle cut
        // drops hardly anything but triangles without area.
        if (n.empty() || !(n[0] > 0 && n[0] <= 90))
            throw badValue(name, "an angle above 0 and at most 90 degrees", value);
        camera.maxViewAngle = n[0];
    } else if (name == "--keep-edges")
        camera.keepEdges = true;
    else if (name == "--points")
        camera.points = true;
}
