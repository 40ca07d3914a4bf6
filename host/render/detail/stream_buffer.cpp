#include "host/render/detail/stream_buffer.h"

#include <algorithm>

#include <epoxy/gl.h>

namespace host::detail {

StreamBuffer::StreamBuffer() {
    for (Buffer& b : m_buffers) glGenBuffers(1, &b.name);
}

StreamBuffer::~StreamBuffer() {
    for (Buffer& b : m_buffers) glDeleteBuffers(1, &b.name);
}

void StreamBuffer::upload(const void* data, std::size_t bytes) {
    m_current = (m_current + 1) % m_buffers.size();
    Buffer& b = m_buffers[m_current];
    glBindBuffer(GL_ARRAY_BUFFER, b.name);
    if (bytes > b.capacity) {
        // Doubling: a scene that fills up over a level reallocates a handful of times.
        b.capacity = std::max(bytes, b.capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace host::detail
