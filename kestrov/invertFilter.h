// "invert": 255 minus each of red, green and blue; alpha kept.
#pragma once

#include "kestrov/filter.h"

namespace kestrov {

class InvertFilter final : public Filter {
protected:
    void apply(const TFImage &in, TFImage &out) override;
};

} // namespace kestrov
