// The real libkestrov.so, loaded through dlopen and its seven C exports as
// a host would, plus pictures and helpers shared by the Kestrov tests.
#pragma once

#include "kestrov/kestrov.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

// Puts pictures through the library's C interface. A Picture owns its pixels and lends the library
// a record pointing at them; a FilterCall holds a filter name and parameters, and calling it
// creates a handle, sets both images and the parameters, runs the filter and deletes the handle.
// The function table is filled on first use and shared by later calls, with initialize run before
// a caller can receive it. The picture generators are seeded, so equal arguments give equal
// pixels.
struct Kestrov {
    decltype(&::initialize) initialize;
    decltype(&::createFilter) createFilter;
    decltype(&::setParameterImage) setParameterImage;
    decltype(&::setParameterInteger) setParameterInteger;
    decltype(&::setParameterFloat) setParameterFloat;
    decltype(&::run) run;
    decltype(&::deleteFilter) deleteFilter;
};

inline const Kestrov &kestrov()
{
    static const Kestrov api = [] {
        // RTLD_NOW resolves the library's undefined functions here, so a missing one fails at load
        // and not in the middle of a test.
        void *library = dlopen(KESTROV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ADD_FAILURE() << dlerror();
            // ADD_FAILURE only records the failure; without the abort the code would go on to look
            // up symbols through a null handle.
            std::abort();
        }
        auto bind = [&](const char *name) {
            void *symbol = dlsym(library, name);
            if (!symbol) {
                ADD_FAILURE() << "missing export " << name;
                std::abort();
            }
            return symbol;
        };
        Kestrov k;
        // dlsym matches by name alone. The signatures come from the header, so the header must
        // agree with the library that is loaded.
        k.initialize = reinterpret_cast<decltype(k.initialize)>(bind("initialize"));
        k.createFilter = reinterpret_cast<decltype(k.createFilter)>(bind("createFilter"));
        k.setParameterImage =
            reinterpret_cast<decltype(k.setParameterImage)>(bind("setParameterImage"));
        k.setParameterInteger =
            reinterpret_cast<decltype(k.setParameterInteger)>(bind("setParameterInteger"));
        k.setParameterFloat =
            reinterpret_cast<decltype(k.setParameterFloat)>(bind("setParameterFloat"));
        k.run = reinterpret_cast<decltype(k.run)>(bind("run"));
        k.deleteFilter = reinterpret_cast<decltype(k.deleteFilter)>(bind("deleteFilter"));
        k.initialize();
        return k;
    }();
    return api;
}

// A record owning its pixels.
struct Picture {
    // Must keep its size after construction: a reallocation would leave record.pixels dangling.
    std::vector<TFColor32> pixels;
    TFImage record;
    Picture(int w, int h, TFColor32 fill = 0)
        : pixels(std::size_t(w) * std::size_t(h), fill), record{w, h, nullptr}
    {
        record.pixels = pixels.data();
    }
    Picture(const Picture &other) : pixels(other.pixels), record(other.record)
    {
        // The copied record still points at the other picture's pixels until this line redirects
        // it.
        record.pixels = pixels.data();
    }
    TFColor32 &at(int x, int y)
    {
        return pixels[std::size_t(y) * std::size_t(record.width) + std::size_t(x)];
    }
    TFColor32 at(int x, int y) const
    {
        return pixels[std::size_t(y) * std::size_t(record.width) + std::size_t(x)];
    }
};

// Alpha goes in the top byte and the level in the three below: grey(100) is 0xFF646464. A level
// above 255 would spill into the next channel.
inline TFColor32 grey(int level, int alpha = 255)
{
    const auto v = TFColor32(level);
    return (TFColor32(alpha) << 24) | (v << 16) | (v << 8) | v;
}

// shift is a bit offset (0, 8, 16 or 24), not a channel index.
inline int channel(TFColor32 pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// Smooth relief, a raised block with sharp steps and a little noise: the
// kind of picture the filters exist for.
inline Picture depthLike(int w, int h, unsigned seed = 1)
{
    Picture p(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The noise is -3..3, so levels stay within 47..153, or 117..223 on the raised block.
            double v = 100 + 50 * std::sin(x * 0.11) * std::cos(y * 0.07) + int(random() % 7) - 3;
            if (x > w / 2 && y > h / 3)
                v += 70;
            p.at(x, y) = grey(std::clamp(int(std::lround(v)), 0, 255));
        }
    return p;
}

// Independent random levels in every channel, alpha included.
inline Picture noise(int w, int h, unsigned seed = 2)
{
    Picture p(w, h);
    std::mt19937 random(seed);
    for (auto &pixel : p.pixels)
        pixel = TFColor32(random());
    return p;
}

// Runs one filter from in to out with the given parameters.
struct FilterCall {
    const char *filter;
    std::vector<std::pair<const char *, std::int64_t>> integers = {};
    std::vector<std::pair<const char *, float>> floats = {};

    // Returns void because ASSERT_NE needs that; on() wraps it to hand back a picture.
    void operator()(Picture &in, Picture &out) const
    {
        const Kestrov &k = kestrov();
        KestrovFilter handle = k.createFilter(filter);
        ASSERT_NE(handle, nullptr) << filter;
        k.setParameterImage(handle, "inImage", &in.record);
        k.setParameterImage(handle, "outImage", &out.record);
        for (auto [name, value] : integers)
            EXPECT_EQ(k.setParameterInteger(handle, name, value), 1) << name;
        for (auto [name, value] : floats)
            EXPECT_EQ(k.setParameterFloat(handle, name, value), 1) << name;
        // EXPECT and not ASSERT, so the handle is deleted even after a failed run.
        EXPECT_EQ(k.run(handle), 1);
        EXPECT_EQ(k.deleteFilter(handle), 1);
    }

    Picture on(Picture in) const
    {
        Picture out(in.record.width, in.record.height);
        (*this)(in, out);
        return out;
    }
};

inline FilterCall blur(int mode, std::int64_t radius)
{
    return {"filterBlur", {{"mode", mode}, {"radius", radius}}};
}
// range is a fraction of full scale: the accuracy tests take 0.1 as 25.5 levels of 255.
inline FilterCall bilateral(float domain, float range)
{
    return {"filtersmoothbilateral", {}, {{"domainSigma", domain}, {"rangeSigma", range}}};
}
