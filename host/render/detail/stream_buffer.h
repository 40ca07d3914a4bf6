#pragma once
// Inside the renderer: GL buffers that each frame streams into. They grow to the largest frame
// seen and keep that size, so a frame never makes or orphans a buffer (a driver that keeps
// every orphaned copy alive until its frame is drawn grows without bound). Uploads take turns
// between two buffers: with at most two frames in flight, the one written was last read two
// uploads ago, by a frame that is already drawn, so the write never waits for the driver.

#include <array>
#include <cstddef>

namespace host::detail {

class StreamBuffer {
public:
    StreamBuffer();
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    /// The buffer the last upload went to.
    [[nodiscard]] unsigned name() const { return m_buffers[m_current].name; }
    /// Binds the next buffer as the array buffer and copies `bytes` of `data` to its start;
    /// at most once a frame.
    void upload(const void* data, std::size_t bytes);

private:
    struct Buffer {
        unsigned name = 0;
        std::size_t capacity = 0;  // bytes
    };
    std::array<Buffer, 2> m_buffers;
    std::size_t m_current = 0;
};

}  // namespace host::detail
