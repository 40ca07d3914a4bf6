/*
 * Draws one frame at a time into an offscreen target and owns that target. The constructor builds
 * the programs and fixed geometry; render then waits for an older frame, sizes the target,
 * refreshes the draw lists, runs the passes in a fixed order and leaves a fence for a later frame
 * to wait on. The wait and the fence share a two-slot ring whose index moves on at the end of
 * render. blitToWindow and readFrame use the target as the last render left it.
 */
#include "host/render/renderer.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/render/camera.h"
#include "host/render/detail/shaders.h"
#include "host/render/detail/stream_buffer.h"
#include "host/render/draw_lists.h"
#include "host/render/meshes.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

using namespace detail;  // the look and the shader programs

namespace {
constexpr int kWaterCells = 160;
// Long enough for any frame a software driver draws; past it the frame goes ahead unpaced.
constexpr GLuint64 kFrameWaitNanoseconds = 5'000'000'000;
}  // namespace

Renderer::Renderer(std::filesystem::path fontFile) {
    m_meshProgram = program(kMeshShaders);
    m_skyProgram = program(kSkyShaders);
    m_waterProgram = program(kWaterShaders);
    m_particleProgram = program(kParticleShaders);
    m_quadProgram = program(kQuadShaders);
    glGenVertexArrays(1, &m_emptyVao);
    m_instanceStream = std::make_unique<StreamBuffer>();

    // The water grid.
    const MeshData grid = buildGrid(kWaterCells);
    glGenVertexArrays(1, &m_grid.vao);
    glGenBuffers(1, &m_grid.vbo);
    glBindVertexArray(m_grid.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_grid.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.vertices.size() * sizeof(MeshVertex)), grid.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The position is three floats at the start of each MeshVertex. There is no index buffer, so
    // the count below is of vertices.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    m_grid.count = static_cast<int>(grid.vertices.size());

    // One unit quad serves the billboards (centred) and the 2D pass (from the corner).
    const float centred[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    const float corner[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &m_particleVao);
    glBindVertexArray(m_particleVao);
    unsigned cornerBuffer = 0;
    glGenBuffers(1, &cornerBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof centred, centred, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    m_particleStream = std::make_unique<StreamBuffer>();
    // Attributes 1 and 2 advance once per instance, not once per corner. Their pointers are not
    // set here, so they must be aimed at the stream before an instanced draw.
    for (int i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribDivisor(1 + i, 1);
    }
    glGenVertexArrays(1, &m_quadVao);
    glBindVertexArray(m_quadVao);
    glGenBuffers(1, &m_quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corner, corner, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    // Only the font is opened here: glyphs are rasterised at each size when first drawn. A font
    // that cannot be read is one log line, and texts are then not drawn.
    m_atlas.load(fontFile);
}

Renderer::~Renderer() {
    // The context must still be current. A slot is null before its first frame and again once its
    // fence has been waited for.
    for (void* fence : m_framesInFlight)
        if (fence) glDeleteSync(static_cast<GLsync>(fence));
    for (auto& [key, mesh] : m_meshes) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
    }
    for (auto& [path, texture] : m_textures)
        if (texture) glDeleteTextures(1, &texture);
    for (auto& [name, picture] : m_pictures) glDeleteTextures(1, &picture.texture);
    glDeleteTextures(static_cast<GLsizei>(m_glyphPages.size()), m_glyphPages.data());
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteTextures(1, &m_color);
    glDeleteRenderbuffers(1, &m_depth);
    for (unsigned p : {m_meshProgram, m_skyProgram, m_waterProgram, m_particleProgram, m_quadProgram}) glDeleteProgram(p);
}

// The three GL names are made once and kept; a new size just gives them new storage, and an
// unchanged one returns at once. A non-zero m_fbo marks that the target exists.
void Renderer::ensureTarget(int width, int height) {
    if (m_fbo && width == m_width && height == m_height) return;
    if (!m_fbo) {
        glGenFramebuffers(1, &m_fbo);
        glGenTextures(1, &m_color);
        glGenRenderbuffers(1, &m_depth);
    }
    m_width = width;
    m_height = height;
    glBindTexture(GL_TEXTURE_2D, m_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and only level 0 exists here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
}

// Without an object tagged MainCamera the view sits unrotated at the origin with the default lens;
// a tagged object without a Camera still gives its position and rotation.
Renderer::View Renderer::viewOf(Services& services, float aspect) const {
    float fov = 60.0f, nearPlane = 0.1f, farPlane = 1000.0f;
    glm::vec3 eye{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    if (SceneObject* o = services.findWithTag("MainCamera")) {
        if (const Camera* camera = o->getComponent<Camera>()) {
            // The limits keep the projection usable: a field of view of 200 becomes 179, a near
            // plane of 0 becomes 0.001, and near 10 with far 5 gives far 20.
            fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
            nearPlane = std::max(camera->nearPlane, 0.001f);
            farPlane = std::max(camera->farPlane, nearPlane * 2.0f);
        }
        eye = o->transform().position();
        rotation = o->transform().rotation();
    }
    // The scene's forward is +z with +x to the right; the view looks down its -z.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(rotation);
    View v;
    v.eye = eye;
    // In camera space a point 5 units ahead has z = +5; the scale turns that into -5, the side
    // glm::perspective looks at. The mirroring also reverses triangle winding.
    v.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
    v.projection = glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
    v.viewProjection = v.projection * v.view;
    return v;
}

void Renderer::render(Services& services, int width, int height) {
    // A size of 0 becomes 1, so the aspect below never divides by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    waitForFrameBeforeLast();
    ensureTarget(width, height);
    releaseDroppedPictures();
    services.drawLists().refresh(services);
    m_screenWidth = width;
    m_screenHeight = height;
    m_time = static_cast<float>(services.clock().gameTime());
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, width, height);
    glClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_drawCalls = 0;

    const View view = viewOf(services, static_cast<float>(width) / static_cast<float>(height));
    // The sky ignores depth and covers what is there, so it must come first. The sea follows the
    // models so that a see-through colour has them behind it, and the widgets and GUI list go over
    // the finished scene.
    drawSky(view);
    drawModels(services, view);
    drawWater(services, view);
    updateParticles(services);
    drawParticles(view);
    drawWidgets(services, view);
    drawGuiList(services);
    glBindVertexArray(0);
    // Refills the slot the wait emptied: frame 0 uses slot 0, frame 1 slot 1, and frame 2 waits on
    // slot 0, so on frame 0.
    m_framesInFlight[m_oldestFrame] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    m_oldestFrame = (m_oldestFrame + 1) % m_framesInFlight.size();
    // Must follow the fence: the wait passes no flush flag, so an unflushed fence might never
    // signal.
    glFlush();  // the driver starts on this frame while the run goes on with the next
}

void Renderer::waitForFrameBeforeLast() {
    void*& oldest = m_framesInFlight[m_oldestFrame];
    if (!oldest) return;
    // Emptying the slot as the fence is taken keeps the destructor from deleting it twice.
    const GLsync fence = static_cast<GLsync>(std::exchange(oldest, nullptr));
    // Running out of time, after 5 seconds, is treated like success; only the assert reads the
    // result.
    [[maybe_unused]] const GLenum waited = glClientWaitSync(fence, 0, kFrameWaitNanoseconds);
    assert(waited != GL_WAIT_FAILED);
    glDeleteSync(fence);
}

void Renderer::drawSky(const View& view) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(m_skyProgram);
    setLook(m_skyProgram, view.eye);
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    glUniformMatrix4fv(at(m_skyProgram, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    // A core profile needs a vertex array bound even when the draw reads no attributes.
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Depth writes must be back on for the models and for the next frame's depth clear. Depth
    // testing stays off, so a pass that needs it must enable it.
    glDepthMask(GL_TRUE);
}

void Renderer::blitToWindow(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Stretches to the window's proportions. GL accepts linear filtering here because the mask
    // holds colour alone.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FrameImage Renderer::readFrame() const {
    FrameImage image;
    // Before the first render there is no target, and the caller gets an empty image.
    if (!m_fbo) return image;
    image.width = m_width;
    image.height = m_height;
    image.rgba.resize(static_cast<std::size_t>(m_width) * m_height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows run bottom up; images run top down.
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    // With 5 rows, 0 trades with 4 and 1 with 3, while the middle row stays.
    for (int y = 0; y < m_height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                         image.rgba.begin() + (m_height - 1 - y) * row);
    // The frame is opaque even where widgets blended into it.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace host
