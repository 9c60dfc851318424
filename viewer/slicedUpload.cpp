/*
 * Works through queued parts in order, giving each its storage and then its bytes. Position and
 * progress live in members, so each step resumes where the last stopped.
 */
#include "viewer/slicedUpload.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

void SlicedUpload::add(unsigned target, unsigned &buffer, const void *data, std::size_t bytes)
{
    m_parts.push_back({target, &buffer, false, static_cast<const char *>(data), bytes});
    m_total += bytes;
}

bool SlicedUpload::step(std::size_t budget)
{
    std::size_t went = 0;
    while (m_next < m_parts.size() && went < budget) {
        Part &part = m_parts[m_next];
        // Once bytes went in this call, the next part's allocation waits for another.
        if (!part.allocated && went > 0)
            break;
        if (!part.allocated) {
            if (*part.buffer == 0)
                glGenBuffers(1, part.buffer);
            glBindBuffer(part.target, *part.buffer);
            glBufferData(part.target, GLsizeiptr(part.bytes), nullptr, GL_STATIC_DRAW);
            glBindBuffer(part.target, 0);
            part.allocated = true;
            // With an 8 MiB budget, a 10 MiB part takes three calls: storage, 4 + 4 MiB, then 2
            // MiB.
            if (part.bytes > kChunkBytes)
                break;
            continue;
        }
        const std::size_t n = std::min(kChunkBytes, part.bytes - part.sent);
        glBindBuffer(part.target, *part.buffer);
        glBufferSubData(part.target, GLintptr(part.sent), GLsizeiptr(n), part.data + part.sent);
        glBindBuffer(part.target, 0);
        part.sent += n;
        went += n;
        m_sent += n;
        if (part.sent == part.bytes)
            ++m_next;
    }
    return done();
}

double SlicedUpload::fraction() const
{
    // With no bytes queued this reports complete instead of dividing zero by zero.
    return m_total == 0 ? 1.0 : double(m_sent) / double(m_total);
}
