// Debian's admesh, a repair tool for STL, must find nothing to repair in a
// small solid.
#include "solid/modelExport.h"
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace {

class Admesh : public ScratchFolder {};

// The number admesh gives after label and its colon, or -1.
long figure(const std::string &report, const std::string &label)
{
    // A missing label carries npos through to the check for a colon, and a report that ends after
    // the colon fails digits < report.size(); both give -1. For "Edges fixed : 0" the result is 0.
    const std::size_t at = report.find(label);
    const std::size_t colon = at == std::string::npos ? at : report.find(':', at);
    if (colon == std::string::npos)
        return -1;
    const std::size_t digits = report.find_first_not_of(' ', colon + 1);
    return digits < report.size() && std::isdigit(static_cast<unsigned char>(report[digits]))
               ? std::stol(report.substr(digits))
               : -1;
}

} // namespace

TEST_F(Admesh, FindsNothingToRepairInASolid)
{
    if (std::system("command -v admesh >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    // The 9 by 6 samples step by 97 modulo 256: 0, 97, 194, 35 and so on. As 97 is odd, all 54
    // heights differ, which gives a rough surface.
    HeightField field{9, 6, std::vector<std::uint8_t>(54)};
    for (std::size_t i = 0; i < field.heights.size(); ++i)
        field.heights[i] = std::uint8_t((i * 97) % 256);
    for (const bool adaptive : {false, true}) {
        const AdaptiveOptions options{2.0, 1, {}};
        ModelRequest request;
        request.size = {80, 10, 2};
        request.solid = true;
        // The request keeps only a pointer, so options must live until writeModelFile returns.
        // Null selects the non-adaptive solid.
        request.adaptive = adaptive ? &options : nullptr;
        const std::string stl = path("solid.stl"), report = path("report.txt");
        writeModelFile(ModelFormat::StlBinary, field, request, stl);
        ASSERT_EQ(std::system(("admesh '" + stl + "' >'" + report + "' 2>&1").c_str()), 0);
        const std::string text = read(report);
        EXPECT_EQ(figure(text, "Number of parts"), 1) << text;
        // A label missing from the report reads as -1 and fails here too, so a change in admesh's
        // wording cannot pass as zero repairs.
        for (const char *label :
             {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
              "Facets reversed", "Backwards edges", "Normals fixed", "Total disconnected facets"})
            EXPECT_EQ(figure(text, label), 0) << label << "\n" << text;
    }
}
