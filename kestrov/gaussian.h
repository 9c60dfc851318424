// Gaussian smoothing, all channels alike, borders by replication. Cost per pixel does not grow with
// sigma: small sigmas use a direct separable kernel of at most 25 taps, larger ones Deriche's
// fourth-order recursive filter in parallel form, whose border state is the
// exact response to the replicated edge value.
#pragma once

#include "kestrov/floatImage.h"
#include "kestrov/lineKernels.h"
#include "record/tfimage.h"

#include <vector>

namespace kestrov {

// Taps 0..reach of the sampled Gaussian, normalised to unit sum.
std::vector<float> sampledKernel(double sigma, int reach);

// The 1-D Gaussian of one sigma, applied to lines of kStripFloats lanes.
class GaussianLine {
public:
    explicit GaussianLine(double sigma);
    // True when the kernel is too narrow to change an 8-bit picture.
    bool identity() const { return m_identity; }
    void operator()(float *x, int n) const;

private:
    bool m_identity = false;
    bool m_recursive = false;
    std::vector<float> m_kernel;
    Deriche m_deriche{};
};

// in and out of the same size; they may be the same record.
void gaussianBlur(const TFImage &in, TFImage &out, double sigma);
// The same on a row-major float plane; in may be out.
void gaussianBlurPlane(const float *in, float *out, int width, int height, double sigma);

} // namespace kestrov
