/*
 * Picks a filter by name, gathers its parameters through the setters, and has run check both
 * images before the subclass's apply does the work. Images are held as bare pointers, so they must
 * outlive run.
 */
#include "kestrov/filter.h"

#include "kestrov/bilateralFilter.h"
#include "kestrov/blurFilter.h"
#include "kestrov/invertFilter.h"

namespace kestrov {

namespace {

// A record the filters can walk: sizes at least 1, pixels present, and no
// more pixels than a record may hold.
bool usable(const TFImage *image)
{
    // Multiplied in 64 bits, as 65536 x 65536 would overflow an int before the comparison.
    return image && image->pixels && image->width > 0 && image->height > 0 &&
           std::int64_t(image->width) * image->height <= 536870911;
}

} // namespace

bool Filter::setImage(std::string_view name, TFImage *image)
{
    // A null is refused, leaving any image set earlier in place.
    if (!image)
        return false;
    if (name == "inImage")
        m_in = image;
    else if (name == "outImage")
        m_out = image;
    else
        return false;
    return true;
}

bool Filter::setInteger(std::string_view, std::int64_t) { return false; }
bool Filter::setFloat(std::string_view, float) { return false; }

bool Filter::run()
{
    // Both pointers are checked before the sizes are read through them.
    if (!usable(m_in) || !usable(m_out) || m_in->width != m_out->width ||
        m_in->height != m_out->height)
        return false;
    apply(*m_in, *m_out);
    return true;
}

std::unique_ptr<Filter> makeFilter(std::string_view name)
{
    if (name == "invert")
        return std::make_unique<InvertFilter>();
    if (name == "filterBlur")
        return std::make_unique<BlurFilter>();
    if (name == "filtersmoothbilateral")
        return std::make_unique<BilateralFilter>();
    return nullptr;
}

} // namespace kestrov
