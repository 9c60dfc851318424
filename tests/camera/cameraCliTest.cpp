// vardelo-export over depth photos: the Done line, and options that cannot
// make a camera refused before anything is written.
#include "tests/cli/cliFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the command-line exporter on a small synthetic depth frame and checks its exit code, its
// messages and the exact set of files left behind. The fixture writes the frame, and each test
// then passes its options together with that file's name. Accepted options must leave the expected
// outputs beside the input, while refused ones must leave the input alone. The frame therefore has
// to be written before each run.
class DepthPhotoCli : public Cli {
protected:
    // A 16-bit PGM of millimetres: a box at 1 m before a wall at 1.5 m.
    void writeBoxFrame()
    {
        std::string bytes = "P5\n32 24\n65535\n";
        for (int v = 0; v < 24; ++v)
            for (int u = 0; u < 32; ++u) {
                // The box covers columns 10 to 21 and rows 8 to 15, so 12 x 8 = 96 of the 768
                // pixels are near. No pixel is zero.
                const int mm = u >= 10 && u < 22 && v >= 8 && v < 16 ? 1000 : 1500;
                // PGM stores 16-bit samples high byte first: 1000 becomes 3, 232 and 1500 becomes
                // 5, 220.
                bytes += char(mm >> 8);
                bytes += char(mm & 0xff);
            }
        write(path("frame.pgm"), bytes);
    }
};

TEST_F(DepthPhotoCli, WritesEachFormatWithItsCount)
{
    writeBoxFrame();
    // Both runs share one directory, so the listing below covers their combined output. The point
    // count is 32 x 24 = 768, one for each pixel.
    for (const auto &[arguments, done] :
         {std::pair{"--fov 60 --format ply --format glb frame.pgm", "frame.glb ("},
          std::pair{"--fov 60 --points --format ply --output points.ply frame.pgm",
                    "points.ply (768 points)"}}) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_NE(outcome.out.find(done), std::string::npos) << outcome.out;
    }
    // Without --output the files take the input's stem; this also proves the PLY, which the first
    // run's message check passes over.
    EXPECT_EQ(names(),
              (std::vector<std::string>{"frame.glb", "frame.pgm", "frame.ply", "points.ply"}));
}

struct Refusal {
    const char *name;
    const char *arguments;
    const char *message;
};

class RefusedDepthPhoto : public DepthPhotoCli, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedDepthPhoto, WritesNothing)
{
    writeBoxFrame();
    const Outcome outcome = run(std::string(GetParam().arguments) + " frame.pgm");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
    // Finding just the input shows that no partial output was left.
    EXPECT_EQ(names(), std::vector<std::string>{"frame.pgm"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedDepthPhoto,
    testing::Values(
        Refusal{"FovZero", "--fov 0", "--fov needs a horizontal field of view above 0"},
        Refusal{"FovStraight", "--fov 180", "below 180 degrees"},
        Refusal{"FocalLengthZero", "--camera 0,50,16,12", "the focal lengths above 0"},
        Refusal{"ThreeIntrinsics", "--camera 50,50,16", "--camera needs FX,FY,CX,CY"},
        Refusal{"PrincipalPointFarOutside", "--camera 50,50,200,12",
                "Cannot make a model of \"frame.pgm\": the principal point"},
        Refusal{"DisparityWithoutBaseline", "--camera 50,50,16,12 --depth-kind disparity",
                "needs --baseline"},
        Refusal{"DisparityWithoutFocalLength", "--fov 60 --depth-kind disparity --baseline 0.1",
                "needs --camera"},
        Refusal{"CameraAndFov", "--fov 60 --camera 50,50,16,12", "cannot be given together"},
        Refusal{"DepthOptionWithoutCamera", "--depth-scale 0.001", "need --camera"},
        Refusal{"Solid", "--fov 60 --solid", "do not apply"},
        Refusal{"Cropped", "--fov 60 --window 0,0,8,8", "unprojected whole"},
        Refusal{"PointsAsObj", "--fov 60 --points", "give --format ply"},
        Refusal{"RangeBackwards", "--fov 60 --depth-range 2,1", "0 < NEAR < FAR"},
        Refusal{"ViewAngleOver90", "--fov 60 --max-view-angle 95", "at most 90 degrees"},
        Refusal{"UnknownKind", "--fov 60 --depth-kind metric", "z, ray, inverse or disparity"}),
    [](const testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
