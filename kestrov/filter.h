// A filter behind a Kestrov handle: holds its named parameters until run.
#pragma once

#include "record/tfimage.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kestrov {

class Filter {
public:
    virtual ~Filter() = default;

    // Each returns false, changing nothing, for a name the filter lacks.
    bool setImage(std::string_view name, TFImage *image);
    virtual bool setInteger(std::string_view name, std::int64_t value);
    virtual bool setFloat(std::string_view name, float value);
    // Filters "inImage" into "outImage"; false, writing nothing, when either
    // is missing or unusable or their sizes differ.
    bool run();

protected:
    virtual void apply(const TFImage &in, TFImage &out) = 0;

private:
    TFImage *m_in = nullptr;
    TFImage *m_out = nullptr;
};

// "invert", "filterBlur", "filtersmoothbilateral"; null for any other name.
std::unique_ptr<Filter> makeFilter(std::string_view name);

} // namespace kestrov
