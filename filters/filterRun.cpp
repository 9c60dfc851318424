/*
 * Holds one filter's handle and its input and output records in the caller's slots: the
 * constructor fills them, the setters and run pass the handle on, and release empties them.
 */
#include "filters/filterRun.h"

#include "image/imageIOVideo.h"
#include "record/image.h"

FilterRun::FilterRun(const KestrovApi &api, const char *filterName, QImage &asLoaded,
                     KestrovFilter &handleSlot, TFImage *&inSlot, TFImage *&outSlot)
    : m_api(api), m_handle(handleSlot), m_in(inSlot), m_out(outSlot)
{
    m_handle = m_api.createFilter(filterName);
    // A throwing constructor gets no destructor call, so the handle and any record already made
    // must be released here.
    try {
        m_in = bitmapToImage(asLoaded);
        m_out = createImageLike(m_in);
    } catch (...) {
        release();
        throw;
    }
    m_api.setParameterImage(m_handle, "inImage", m_in);
    m_api.setParameterImage(m_handle, "outImage", m_out);
}

FilterRun::~FilterRun() { release(); }

void FilterRun::setInteger(const char *name, std::int64_t value)
{
    m_api.setParameterInteger(m_handle, name, value);
}

void FilterRun::setFloat(const char *name, float value)
{
    m_api.setParameterFloat(m_handle, name, value);
}

void FilterRun::run() { m_api.run(m_handle); }

void FilterRun::release() noexcept
{
    // The library keeps no use of the records after run, so they go first.
    freeImage(m_in);
    freeImage(m_out);
    // Null when no filter was created, which leaves nothing to delete.
    if (m_handle) {
        m_api.deleteFilter(m_handle);
        m_handle = nullptr;
    }
}
