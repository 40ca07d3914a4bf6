#pragma once
// Draws a frame of the game on the current GL context: the sky, the models, the sea and the
// particles, then the UI widgets under the canvas and the health bars above animals, then
// the frame's GUI list. Everything is drawn into an offscreen target first, so a frame can
// be read back (screenshots, tests) with or without a window.
//
// renderer.cpp holds the frame, the target and the camera; each pass lives in detail/
// (mesh_batches, water_pass, particle_pass, widget_pass, text_pass, textures, shaders). The
// passes read the run's draw lists (draw_lists.h), never the whole tree, and stream into
// buffers that keep their size. At most two frames are in flight: a frame waits until the
// one two before it is drawn, so a driver that does not pace itself never queues more.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "host/render/frame_image.h"
#include "host/render/glyph_atlas.h"
#include "host/ui/gui.h"

namespace host {

namespace detail {
class StreamBuffer;
}
class ParticleEmitter;
class SceneObject;
class Services;

class Renderer {
public:
    /// Needs a current GL 3.3 core (or ES 3.0) context; `fontFile` is the screen-text face.
    explicit Renderer(std::filesystem::path fontFile);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Renders the run's scene, UI and GUI list into the offscreen target.
    void render(Services& services, int width, int height);
    /// Copies the last frame to the window's framebuffer.
    void blitToWindow(int windowWidth, int windowHeight) const;
    [[nodiscard]] FrameImage readFrame() const;

    /// Draw calls of the last frame's 3D pass (one per mesh and material batch).
    [[nodiscard]] int drawCalls() const { return m_drawCalls; }
    /// Texture uploads of glyph atlas pages so far: one when a page is made or gains glyphs.
    [[nodiscard]] int glyphPageUploads() const { return m_glyphUploads; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec3 normal0, normal1, normal2;
        glm::vec4 color;
    };
    // A batch: everything drawn with one mesh, shading and texture. Batches stay once seen,
    // so their instance lists keep their room from frame to frame.
    using BatchKey = std::tuple<std::string, bool, std::string>;
    using BatchLookup = std::tuple<std::string_view, bool, std::string_view>;
    // Finds a batch by views of a renderer's fields, with no copies of its strings.
    struct BatchOrder {
        using is_transparent = void;
        static BatchLookup view(const BatchKey& k) { return {std::get<0>(k), std::get<1>(k), std::get<2>(k)}; }
        static BatchLookup view(const BatchLookup& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return view(a) < view(b);
        }
    };
    struct Batch {
        std::vector<Instance> instances;
        std::size_t first = 0;  // where this frame's instances start in the stream
    };
    struct Particle {
        glm::vec3 position, velocity;
        float age, lifetime, size;
        glm::vec4 color;
        float gravity;
    };
    struct EmitterState {
        float carry = 0.0f;
        bool seen = false;
    };
    struct View {
        glm::mat4 view, projection, viewProjection;
        glm::vec3 eye;
    };

    void ensureTarget(int width, int height);
    Mesh& meshFor(const std::string& shape, bool smooth);
    /// Points the bound mesh's per-instance attributes at the stream from instance `first` on.
    void pointInstances(std::size_t first);
    void waitForFrameBeforeLast();
    unsigned textureFor(Services& services, const std::string& path);
    /// A file texture by its path, or a picture in memory (uploaded once, freed when the
    /// last holder lets it go).
    unsigned textureFor(Services& services, const Texture& texture);
    unsigned upload(const unsigned char* rgba, int width, int height);
    void releaseDroppedPictures();
    View viewOf(Services& services, float aspect) const;

    void drawSky(const View& view);
    void drawModels(Services& services, const View& view);
    void drawWater(Services& services, const View& view);
    void updateParticles(Services& services);
    void drawParticles(const View& view);
    void drawWidgets(Services& services, const View& view);
    void drawWidget(Services& services, SceneObject& object, float x, float y, float w, float h);
    void drawGuiList(Services& services);
    void drawQuad(float x, float y, float w, float h, glm::vec4 color, unsigned texture = 0, int fillMethod = 0,
                  float fill = 1.0f, glm::vec4 uv = {0, 0, 1, 1}, bool glyph = false);
    void drawText(const std::string& text, float x, float y, float w, float pixelSize, glm::vec4 color);
    /// A widget's text inside its rectangle, placed by one of the nine alignments.
    void drawTextIn(const std::string& text, const ScreenRect& box, float pixelSize, glm::vec4 color, int alignment,
                    bool wrap);
    /// Makes or updates the textures of atlas pages that changed.
    void uploadGlyphPages();

    unsigned m_meshProgram = 0, m_skyProgram = 0, m_waterProgram = 0, m_particleProgram = 0, m_quadProgram = 0;
    unsigned m_particleVao = 0, m_quadVao = 0, m_quadBuffer = 0, m_emptyVao = 0;
    std::unique_ptr<detail::StreamBuffer> m_instanceStream, m_particleStream;
    std::map<BatchKey, Batch, BatchOrder> m_batches;
    std::vector<Instance> m_instances;  // this frame's batches one after another
    std::vector<float> m_particleData;
    std::array<void*, 2> m_framesInFlight{};  // fences after the last two frames' commands
    std::size_t m_oldestFrame = 0;
    Mesh m_grid;
    std::map<std::pair<std::string, bool>, Mesh> m_meshes;
    std::map<std::string, unsigned> m_textures;  // 0: could not be loaded (logged once)
    struct MemoryPicture {
        unsigned texture = 0;
        std::weak_ptr<const std::vector<unsigned char>> pixels;
    };
    std::map<std::string, MemoryPicture> m_pictures;
    unsigned m_fbo = 0, m_color = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
    int m_drawCalls = 0;
    float m_time = 0.0f;

    std::map<const ParticleEmitter*, EmitterState> m_emitters;
    std::vector<Particle> m_particles;
    std::minstd_rand m_random{7};

    GlyphAtlas m_atlas;
    std::vector<unsigned> m_glyphPages;  // the atlas pages' textures, by page
    int m_glyphUploads = 0;
    int m_screenWidth = 0, m_screenHeight = 0;
};

}  // namespace host
