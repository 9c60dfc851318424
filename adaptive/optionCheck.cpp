/*
 * Stops at the first check that fails, by throwing std::invalid_argument, so the order matters:
 * both sizes are known not to be negative before the sample count is taken from the field and
 * compared with its arrays.
 */
#include "adaptive/optionCheck.h"

#include <limits>
#include <sstream>
#include <stdexcept>

namespace adaptive {

void checkOptions(const HeightField &field, const AdaptiveOptions &options)
{
    // Negated so that NaN, for which every such comparison is false, is rejected as well; infinity
    // passes.
    if (!(options.maxError >= 0)) {
        std::ostringstream message;
        message << "the error bound must be a number of 0 or more, not " << options.maxError;
        throw std::invalid_argument(message.str());
    }
    if (options.threads < 0)
        throw std::invalid_argument("the thread count must be 0 (all cores) or more");
    if (field.width < 0 || field.height < 0)
        throw std::invalid_argument("the height field has a negative size");
    const std::size_t n = field.sampleCount();
    const std::size_t held = field.depth == SampleDepth::U8    ? field.heights.size()
                             : field.depth == SampleDepth::U16 ? field.wide.size()
                                                               : field.real.size();
    // Only the array that the depth selects is counted. It may hold more than n samples, whereas a
    // validity mask must match n exactly.
    if (held < n)
        throw std::invalid_argument("the height field holds fewer samples than its size needs");
    if (field.hasHoles() && field.validity.size() != n)
        throw std::invalid_argument("the height field's validity mask does not match its size");
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("the height field is too large for 32-bit vertex indices");
}

} // namespace adaptive
