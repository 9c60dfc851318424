// The fast filters against the sums they stand for, computed directly in
// double precision: within one grey level of the exact value.
#include "domainTransformReference.h"
#include "kestrovLibrary.h"

namespace {

// Separable sampled Gaussian, truncated at 6 sigma, borders replicated.
std::vector<double> directGaussian(const Picture &in, double sigma, int shift)
{
    const int w = in.record.width, h = in.record.height, reach = int(std::ceil(6 * sigma));
    std::vector<double> k(std::size_t(reach) + 1);
    double sum = 0;
    for (int i = 0; i <= reach; ++i) {
        k[i] = std::exp(-0.5 * i * i / (sigma * sigma));
        sum += i ? 2 * k[i] : k[i];
    }
    std::vector<double> across(std::size_t(w) * h), result(across.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0;
            for (int j = -reach; j <= reach; ++j)
                acc += k[std::abs(j)] * channel(in.at(std::clamp(x + j, 0, w - 1), y), shift);
            across[std::size_t(y) * w + x] = acc / sum;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0;
            for (int j = -reach; j <= reach; ++j)
                acc += k[std::abs(j)] * across[std::size_t(std::clamp(y + j, 0, h - 1)) * w + x];
            result[std::size_t(y) * w + x] = acc / sum;
        }
    return result;
}

// Bilateral weighted mean per channel over 6 domain sigmas, borders replicated.
std::vector<double> directBilateral(const Picture &in, double domain, double rangeLevels, int shift)
{
    const int w = in.record.width, h = in.record.height, reach = int(std::ceil(6 * domain));
    std::vector<double> spatial(std::size_t(reach) + 1);
    for (int i = 0; i <= reach; ++i)
        spatial[i] = std::exp(-0.5 * i * i / (domain * domain));
    std::vector<double> result(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double centre = channel(in.at(x, y), shift);
            double num = 0, den = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double v = channel(
                        in.at(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1)), shift);
                    const double weight =
                        spatial[std::abs(dx)] * spatial[std::abs(dy)] *
                        std::exp(-0.5 * (v - centre) * (v - centre) / (rangeLevels * rangeLevels));
                    num += weight * v;
                    den += weight;
                }
            result[std::size_t(y) * w + x] = num / den;
        }
    return result;
}

double largestError(const Picture &got, const std::vector<double> &exact, int shift)
{
    double most = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
        most = std::max(most, std::abs(channel(got.pixels[i], shift) - exact[i]));
    return most;
}

class KestrovGaussian : public testing::TestWithParam<int> {};

// Both the short direct kernel and the recursive filter, at every channel.
TEST_P(KestrovGaussian, IsWithinOneLevelOfDirectConvolution)
{
    const int radius = GetParam();
    for (const Picture &in : {depthLike(70, 50), noise(70, 50)}) {
        const Picture out = blur(2, radius).on(in);
        for (int shift : {0, 8, 16, 24})
            EXPECT_LT(largestError(out, directGaussian(in, radius / 3.0, shift), shift), 1.0)
                << "radius " << radius << " channel " << shift / 8;
    }
}

INSTANTIATE_TEST_SUITE_P(, KestrovGaussian, testing::Values(1, 4, 8, 9, 12, 30, 50, 120, 250));

struct Sigmas {
    float domain, range;
    // The picture of the tiles test.
    int width = 150, height = 90;
};

class KestrovBilateral : public testing::TestWithParam<Sigmas> {};

TEST_P(KestrovBilateral, IsWithinOneLevelOfTheDirectSumOnDepthMaps)
{
    const float domain = GetParam().domain, range = GetParam().range;
    const Picture in = depthLike(60, 44);
    const Picture out = bilateral(domain, range).on(in);
    for (int shift : {0, 8, 16})
        EXPECT_LT(largestError(out, directBilateral(in, domain, range * 255.0, shift), shift), 1.0);
    for (std::size_t i = 0; i < in.pixels.size(); ++i)
        ASSERT_EQ(out.pixels[i] >> 24, in.pixels[i] >> 24) << "alpha changed";
}

// Channels that differ are each smoothed by their own levels.
TEST_P(KestrovBilateral, SmoothsColouredPicturesChannelByChannel)
{
    const float domain = GetParam().domain, range = GetParam().range;
    Picture in = depthLike(40, 30);
    const Picture other = depthLike(40, 30, 9);
    for (std::size_t i = 0; i < in.pixels.size(); ++i)
        in.pixels[i] = (in.pixels[i] & 0x00FF00FFu) | (other.pixels[i] & 0x0000FF00u) | 0x7F000000u;
    in.pixels[0] = (in.pixels[0] & 0xFFFFFF00u) | 0x00000005u;
    const Picture out = bilateral(domain, range).on(in);
    for (int shift : {0, 8, 16})
        EXPECT_LT(largestError(out, directBilateral(in, domain, range * 255.0, shift), shift), 1.0)
            << "channel " << shift / 8;
    EXPECT_EQ(out.pixels[5] >> 24, 0x7Fu);
}

std::string sigmaName(const testing::TestParamInfo<Sigmas> &info)
{
    std::string name =
        "Domain" + std::to_string(info.param.domain) + "Range" + std::to_string(info.param.range);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(, KestrovBilateral,
                         testing::Values(Sigmas{0.4f, 0.3f}, Sigmas{1.0f, 0.02f},
                                         Sigmas{2.0f, 0.1f}, Sigmas{3.0f, 0.15f},
                                         Sigmas{4.0f, 0.3f}, Sigmas{5.0f, 0.1f}, Sigmas{5.0f, 2.0f},
                                         Sigmas{5.0f, 0.01f}, Sigmas{0.5f, 0.01f},
                                         Sigmas{0.1f, 100.0f}, Sigmas{0.5f, 1.0f},
                                         Sigmas{1.0f, 100.0f}, Sigmas{2.5f, 0.01f},
                                         Sigmas{2.5f, 1.0f}, Sigmas{1.6f, 0.02f},
                                         Sigmas{1.6f, 0.3f}, Sigmas{1.3f, 100.0f},
                                         // The narrowest range sigma leaves the
                                         // direct sum no neighbour to weigh.
                                         Sigmas{0.5f, 1e-4f}),
                         sigmaName);

class KestrovBilateralTiles : public testing::TestWithParam<Sigmas> {};

// Larger than one tile of the tiled sum, with partial tiles at the right and
// bottom and the raised block's steps running through several tiles.
TEST_P(KestrovBilateralTiles, IsWithinOneLevelOfTheDirectSumAcrossTilesAndSteps)
{
    const auto [domain, range, width, height] = GetParam();
    const Picture in = depthLike(width, height, 3);
    const Picture out = bilateral(domain, range).on(in);
    EXPECT_LT(largestError(out, directBilateral(in, domain, range * 255.0, 0), 0), 1.0);
    for (const TFColor32 pixel : out.pixels)
        ASSERT_TRUE(channel(pixel, 8) == channel(pixel, 0) &&
                    channel(pixel, 16) == channel(pixel, 0))
            << "a grey picture stays grey";
}

INSTANTIATE_TEST_SUITE_P(, KestrovBilateralTiles,
                         testing::Values(Sigmas{5.0f, 0.01f}, Sigmas{5.0f, 0.03f},
                                         Sigmas{3.0f, 0.01f}, Sigmas{1.0f, 0.04f},
                                         Sigmas{4.0f, 0.3f}, Sigmas{5.0f, 100.0f},
                                         // Where the cells first grow to 2 and 4 pixels.
                                         Sigmas{2.0f, 0.02f}, Sigmas{4.0f, 0.02f},
                                         Sigmas{2.5f, 0.5f}, Sigmas{6.0f, 0.3f},
                                         // The direct sum works in strips of 512
                                         // columns; pairs cross between them and
                                         // reach past every border.
                                         Sigmas{1.05f, 0.2f, 1043, 9}, Sigmas{0.8f, 1.0f, 3, 61},
                                         Sigmas{1.1f, 0.05f, 529, 2},
                                         // The plain Gaussian works in strips of
                                         // 64 columns, the inner ones unclamped.
                                         Sigmas{2.0f, 40.0f, 300, 70}),
                         sigmaName);

// A step between two noisy surfaces stays a step, and each surface is smoothed.
TEST(KestrovAnisotropicBlur, KeepsAStepEdgeAndSmoothsNoiseOnBothSides)
{
    const int w = 80, h = 60, low = 70, high = 170;
    Picture in(w, h);
    std::mt19937 random(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in.at(x, y) = grey((x < w / 2 ? low : high) + int(random() % 13) - 6);

    for (int radius : {15, 60, 250}) {
        const Picture out = blur(1, radius).on(in);
        double spreadIn[2] = {}, spreadOut[2] = {};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int side = x < w / 2 ? 0 : 1, level = side ? high : low;
                const int got = channel(out.at(x, y), 16);
                if (x == w / 2 - 1 || x == w / 2) {
                    EXPECT_LE(std::abs(got - level), 4)
                        << "radius " << radius << " at " << x << "," << y;
                }
                spreadIn[side] += std::pow(channel(in.at(x, y), 16) - level, 2);
                spreadOut[side] += std::pow(got - level, 2);
            }
        for (int side : {0, 1})
            EXPECT_LT(spreadOut[side], spreadIn[side] / 4)
                << "radius " << radius << " side " << side;
    }
}

struct Size {
    int width, height;
};

std::string sizeName(const testing::TestParamInfo<Size> &info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class KestrovAnisotropicColour : public testing::TestWithParam<Size> {};

// Every channel within a level of the filter computed plainly, across the
// steps, the borders and the parts of blocks at the right and bottom.
TEST_P(KestrovAnisotropicColour, IsWithinOneLevelOfTheTransformInDoublePrecision)
{
    const auto [w, h] = GetParam();
    Picture in(w, h);
    const std::vector<TFColor32> pixels = steppedColours(w, h, 3);
    std::copy(pixels.begin(), pixels.end(), in.pixels.begin());
    for (int radius : {3, 60, 250}) {
        const Picture out = blur(1, radius).on(in);
        EXPECT_LT(largestDifference(out.record, referenceDomainTransform(in.record, radius / 3.0)),
                  1.0)
            << "radius " << radius;
    }
}

INSTANTIATE_TEST_SUITE_P(, KestrovAnisotropicColour,
                         testing::Values(Size{150, 90}, Size{16, 16}, Size{17, 33}, Size{9, 70},
                                         Size{70, 9}, Size{1, 40}, Size{40, 1}, Size{1, 1}),
                         sizeName);

// Grey pictures with one alpha are smoothed as a single plane; the result
// is the one the four channels give. One alpha of 254 in the corner sends
// the same picture down the four-channel path; away from that corner the
// two agree within a level. Sizes off the plane's strips and blocks.
TEST(KestrovAnisotropicBlur, SmoothsAGreyPictureAsOnePlaneLikeItsFourChannels)
{
    for (const auto &[w, h] :
         {std::pair{150, 90}, std::pair{64, 64}, std::pair{1, 70}, std::pair{70, 1}}) {
        const Picture grey = depthLike(w, h, 4);
        Picture four = grey;
        four.pixels[0] = (four.pixels[0] & 0x00FFFFFFu) | 0xFE000000u;
        for (int radius : {3, 60, 250}) {
            const Picture a = blur(1, radius).on(grey), b = blur(1, radius).on(four);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (x < 3 && y < 3)
                        continue;
                    const TFColor32 p = a.at(x, y);
                    ASSERT_EQ(p >> 24, 255u);
                    ASSERT_TRUE(channel(p, 8) == channel(p, 0) && channel(p, 16) == channel(p, 0));
                    for (int shift : {0, 8, 16})
                        ASSERT_LE(std::abs(channel(p, shift) - channel(b.at(x, y), shift)), 1)
                            << w << "x" << h << " radius " << radius << " at " << x << "," << y;
                }
        }
    }
}

} // namespace
