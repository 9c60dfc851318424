#include "viewer/slicedUpload.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

void SlicedUpload::add(unsigned target, unsigned &buffer, const void *data, std::size_t bytes)
{
    if (buffer == 0)
        glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    m_parts.push_back({target, buffer, static_cast<const char *>(data), bytes});
    m_total += bytes;
}

bool SlicedUpload::step(std::size_t budget)
{
    std::size_t went = 0;
    while (m_next < m_parts.size() && went < budget) {
        Part &part = m_parts[m_next];
        const std::size_t n = std::min(kChunkBytes, part.bytes - part.sent);
        glBindBuffer(part.target, part.buffer);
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
    return m_total == 0 ? 1.0 : double(m_sent) / double(m_total);
}
