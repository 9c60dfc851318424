// One filter command's frame around a Kestrov filter: create the filter,
// turn the as-loaded picture into the input record, make an empty output
// record of its size and hand both over; release records and filter when it
// ends, on every path. The handle and records live in the caller's slots
// for the duration, so they are visible there and null afterwards.
#pragma once

#include "filters/kestrovApi.h"

#include <QImage>

class FilterRun {
public:
    // Throws std::runtime_error when a record cannot be made; the slots are
    // then already released again.
    FilterRun(const KestrovApi &api, const char *filterName, QImage &asLoaded,
              KestrovFilter &handleSlot, TFImage *&inSlot, TFImage *&outSlot);
    ~FilterRun();
    FilterRun(const FilterRun &) = delete;
    FilterRun &operator=(const FilterRun &) = delete;

    void setInteger(const char *name, std::int64_t value);
    void setFloat(const char *name, float value);
    void run();
    // What the filter wrote, all zeros if it wrote nothing.
    const TFImage *output() const { return m_out; }

private:
    void release() noexcept;

    const KestrovApi &m_api;
    KestrovFilter &m_handle;
    TFImage *&m_in;
    TFImage *&m_out;
};
