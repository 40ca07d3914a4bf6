#include "host/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "host/app/log.h"
#include "host/app/runtime.h"
#include "host/data/content_path.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "host/render/meshes.h"
#include "host/render/particle_emitter.h"
#include "host/render/water_surface.h"
#include "host/input/virtual_stick.h"
#include "host/ui/button.h"
#include "host/ui/fade_group.h"
#include "host/ui/image.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/slider.h"
#include "host/ui/text.h"

namespace host {
namespace {

// The look of every scene: sun, sky and fog.
const glm::vec3 kSunDirection = glm::normalize(glm::vec3(0.35f, 0.8f, 0.25f));
const glm::vec3 kSunColor{1.0f, 0.97f, 0.9f};
const glm::vec3 kAmbient{0.42f, 0.47f, 0.55f};
const glm::vec3 kZenith{0.22f, 0.48f, 0.85f};
const glm::vec3 kHorizon{0.74f, 0.86f, 0.95f};
constexpr float kFogDensity = 0.0045f;
constexpr int kWaterCells = 160;
constexpr float kTextSize = 22.0f;  // GUI text height in reference pixels

// Shaders keep to what GLSL ES 3.00 also accepts; only the first line differs.
const char* const kShared = R"(
precision highp float;
uniform vec3 uEye;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform float uFogDensity;
vec3 fogged(vec3 color, vec3 world) {
    float d = length(world - uEye) * uFogDensity;
    return mix(color, uHorizon, clamp(1.0 - exp(-d * d), 0.0, 1.0));
}
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv;
    vColor = iColor;
    gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextured;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 base = vColor;
    if (uTextured == 1) base *= texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    vec3 lit = base.rgb * (uAmbient + uSunColor * max(dot(n, uSun), 0.0));
    oColor = vec4(fogged(lit, vWorld), base.a);
}
)";

const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(uHorizon, uZenith, pow(up, 0.6));
    float sun = pow(max(dot(dir, uSun), 0.0), 400.0);
    oColor = vec4(sky + uSunColor * sun, 1.0);
}
)";

const char* const kWaterVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform vec3 uCentre;
uniform float uSize;
uniform float uTime;
uniform float uHeight;
uniform float uLength;
out vec3 vWorld;
out vec3 vNormal;
// Three crossing waves; the normal follows from the height's slopes.
void main() {
    vec2 p = uCentre.xz + aPosition.xz * uSize;
    vec2 dirs[3] = vec2[3](vec2(1.0, 0.3), vec2(-0.4, 1.0), vec2(0.7, -0.7));
    float lengths[3] = float[3](1.0, 0.61, 0.37);
    float amps[3] = float[3](0.6, 0.28, 0.12);
    float h = 0.0;
    vec2 slope = vec2(0.0);
    for (int i = 0; i < 3; ++i) {
        vec2 d = normalize(dirs[i]);
        float k = 6.2831853 / (uLength * lengths[i]);
        float w = sqrt(9.81 * k);
        float phase = dot(d, p) * k + uTime * w;
        h += amps[i] * sin(phase);
        slope += amps[i] * k * cos(phase) * d;
    }
    vWorld = vec3(p.x, uCentre.y + h * uHeight, p.y);
    vNormal = normalize(vec3(-slope.x * uHeight, 1.0, -slope.y * uHeight));
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

const char* const kWaterFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vWorld);
    float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 body = uColor.rgb * (uAmbient + uSunColor * max(dot(n, uSun), 0.0) * 0.6);
    vec3 color = mix(body, uHorizon, fresnel);
    float glint = pow(max(dot(reflect(-uSun, n), v), 0.0), 120.0);
    color += uSunColor * glint * 0.8;
    oColor = vec4(fogged(color, vWorld), mix(uColor.a, 1.0, fresnel));
}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentre;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vCorner = aCorner;
    vColor = iColor;
    vWorld = iCentre.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iCentre.w;
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
layout(location = 0) out vec4 oColor;
void main() {
    float r = length(vCorner) * 2.0;
    if (r > 1.0) discard;
    oColor = vec4(fogged(vColor.rgb, vWorld), vColor.a * (1.0 - r * r));
}
)";

const char* const kQuadVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;
uniform vec2 uScreen;
uniform vec4 uUv;
out vec2 vLocal;
out vec2 vUv;
void main() {
    vLocal = aCorner;
    vUv = mix(uUv.xy, uUv.zw, aCorner);
    vec2 pixel = uRect.xy + aCorner * uRect.zw;
    gl_Position = vec4(pixel.x / uScreen.x * 2.0 - 1.0, 1.0 - pixel.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Fill methods: 0 horizontal from the left, 1 vertical from the bottom, 2 radial clockwise
// from the top, 3 none, 4 a disc inscribed in the quad; uMode: 0 colour, 1 texture times colour, 2 glyph coverage.
const char* const kQuadFragment = R"(
in vec2 vLocal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uMode;
uniform int uFillMethod;
uniform float uFill;
layout(location = 0) out vec4 oColor;
void main() {
    if (uFillMethod == 0 && vLocal.x > uFill) discard;
    if (uFillMethod == 1 && 1.0 - vLocal.y > uFill) discard;
    if (uFillMethod == 2) {
        vec2 d = vLocal - 0.5;
        float turn = atan(d.x, -d.y) / 6.2831853;
        if (turn < 0.0) turn += 1.0;
        if (turn > uFill) discard;
    }
    if (uFillMethod == 4 && length(vLocal - 0.5) > 0.5) discard;
    vec4 c = uColor;
    if (uMode == 1) c *= texture(uTexture, vUv);
    if (uMode == 2) c.a *= texture(uTexture, vUv).r;
    oColor = c;
}
)";

unsigned compile(GLenum kind, const char* body, bool withShared) {
    const char* header = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
    const char* parts[3] = {header, withShared ? kShared : "precision highp float;\n", body};
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log(std::string("A shader did not compile: ") + text);
    }
    return shader;
}

// The vertex shaders of the water and the particles use the shared uniforms too.
unsigned program(const char* vertex, const char* fragment, bool sharedInVertex = false) {
    const unsigned p = glCreateProgram();
    const unsigned vs = compile(GL_VERTEX_SHADER, vertex, sharedInVertex);
    const unsigned fs = compile(GL_FRAGMENT_SHADER, fragment, true);
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(p, sizeof text, nullptr, text);
        log(std::string("A shader program did not link: ") + text);
    }
    return p;
}

GLint at(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

void setLook(unsigned p, const glm::vec3& eye) {
    glUniform3fv(at(p, "uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(at(p, "uSun"), 1, glm::value_ptr(kSunDirection));
    glUniform3fv(at(p, "uSunColor"), 1, glm::value_ptr(kSunColor));
    glUniform3fv(at(p, "uAmbient"), 1, glm::value_ptr(kAmbient));
    glUniform3fv(at(p, "uHorizon"), 1, glm::value_ptr(kHorizon));
    glUniform3fv(at(p, "uZenith"), 1, glm::value_ptr(kZenith));
    glUniform1f(at(p, "uFogDensity"), kFogDensity);
}

bool underCanvas(const SceneObject& object) {
    for (const SceneObject* o = object.parent(); o; o = o->parent())
        if (o->name() == "Canvas") return true;
    return false;
}

}  // namespace

glm::u8vec4 FrameImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool FrameImage::writePng(const std::filesystem::path& file) const {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (width <= 0 || !stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
        log("Screenshot " + file.string() + " could not be written");
        return false;
    }
    return true;
}

Renderer::Renderer(std::filesystem::path fontFile) {
    m_meshProgram = program(kMeshVertex, kMeshFragment);
    m_skyProgram = program(kSkyVertex, kSkyFragment);
    m_waterProgram = program(kWaterVertex, kWaterFragment, true);
    m_particleProgram = program(kParticleVertex, kParticleFragment, true);
    m_quadProgram = program(kQuadVertex, kQuadFragment);
    glGenVertexArrays(1, &m_emptyVao);
    glGenBuffers(1, &m_instanceBuffer);

    // The water grid.
    const MeshData grid = buildGrid(kWaterCells);
    glGenVertexArrays(1, &m_grid.vao);
    glGenBuffers(1, &m_grid.vbo);
    glBindVertexArray(m_grid.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_grid.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.vertices.size() * sizeof(MeshVertex)), grid.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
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
    glGenBuffers(1, &m_particleBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleBuffer);
    for (int i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(i * 4 * sizeof(float)));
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

    if (m_atlas.load(fontFile, 32)) {
        glGenTextures(1, &m_atlasTexture);
        glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, m_atlas.width(), m_atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE, m_atlas.pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

Renderer::~Renderer() {
    for (auto& [key, mesh] : m_meshes) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
    }
    for (auto& [path, texture] : m_textures)
        if (texture) glDeleteTextures(1, &texture);
    for (auto& [name, picture] : m_pictures) glDeleteTextures(1, &picture.texture);
    glDeleteTextures(1, &m_atlasTexture);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteTextures(1, &m_color);
    glDeleteRenderbuffers(1, &m_depth);
    for (unsigned p : {m_meshProgram, m_skyProgram, m_waterProgram, m_particleProgram, m_quadProgram}) glDeleteProgram(p);
}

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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
}

Renderer::Mesh& Renderer::meshFor(const std::string& shape, bool smooth) {
    auto [it, added] = m_meshes.try_emplace({shape, smooth});
    if (!added) return it->second;
    const MeshData data = buildMesh(shape, smooth);
    if (data.vertices.empty()) log("MeshRenderer shape \"" + shape + "\" is unknown; it is not drawn");
    Mesh& mesh = it->second;
    mesh.count = static_cast<int>(data.vertices.size());
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // Per-instance model matrix, normal matrix and colour come from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const auto attribute = [](int location, int components, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offset));
        glVertexAttribDivisor(location, 1);
    };
    for (int c = 0; c < 4; ++c) attribute(3 + c, 4, offsetof(Instance, model) + c * sizeof(glm::vec4));
    attribute(7, 3, offsetof(Instance, normal0));
    attribute(8, 3, offsetof(Instance, normal1));
    attribute(9, 3, offsetof(Instance, normal2));
    attribute(10, 4, offsetof(Instance, color));
    glBindVertexArray(0);
    return mesh;
}

unsigned Renderer::textureFor(Runtime& runtime, const std::string& path) {
    auto [it, added] = m_textures.try_emplace(path, 0u);
    if (!added) return it->second;
    std::string why;
    const auto inside = pathInside(runtime.contentDir(), path, &why);
    if (!inside) {
        log("Texture " + path + " is refused: " + why + "; it is drawn as plain colour");
        return 0;
    }
    int w = 0, h = 0, channels = 0;
    const std::string file = inside->string();
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        log("Texture " + path + " could not be read; it is drawn as plain colour");
        return 0;
    }
    it->second = upload(pixels, w, h);
    stbi_image_free(pixels);
    return it->second;
}

unsigned Renderer::textureFor(Runtime& runtime, const Texture& texture) {
    if (!texture.pixels) return texture.path.empty() ? 0 : textureFor(runtime, texture.path);
    auto [it, added] = m_pictures.try_emplace(texture.path);
    if (added) it->second = {upload(texture.pixels->data(), texture.width, texture.height), texture.pixels};
    return it->second.texture;
}

unsigned Renderer::upload(const unsigned char* rgba, int width, int height) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

void Renderer::releaseDroppedPictures() {
    std::erase_if(m_pictures, [](auto& entry) {
        if (!entry.second.pixels.expired()) return false;
        glDeleteTextures(1, &entry.second.texture);
        return true;
    });
}

Renderer::View Renderer::viewOf(Runtime& runtime, float aspect) const {
    float fov = 60.0f, nearPlane = 0.1f, farPlane = 1000.0f;
    glm::vec3 eye{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    if (SceneObject* o = runtime.findWithTag("MainCamera")) {
        if (const Camera* camera = o->getComponent<Camera>()) {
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
    v.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
    v.projection = glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
    v.viewProjection = v.projection * v.view;
    return v;
}

void Renderer::render(Runtime& runtime, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    ensureTarget(width, height);
    releaseDroppedPictures();
    m_screenWidth = width;
    m_screenHeight = height;
    m_time = static_cast<float>(runtime.clock().gameTime());
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, width, height);
    glClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_drawCalls = 0;

    const View view = viewOf(runtime, static_cast<float>(width) / static_cast<float>(height));
    drawSky(view);
    drawModels(runtime, view);
    drawWater(runtime, view);
    updateParticles(runtime);
    drawParticles(view);
    drawWidgets(runtime, view);
    drawGuiList(runtime);
    glBindVertexArray(0);
}

void Renderer::drawSky(const View& view) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(m_skyProgram);
    setLook(m_skyProgram, view.eye);
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    glUniformMatrix4fv(at(m_skyProgram, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void Renderer::drawModels(Runtime& runtime, const View& view) {
    std::map<BatchKey, std::vector<Instance>> batches;
    runtime.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (MeshRenderer* r : o.getComponents<MeshRenderer>()) {
            if (!r->enabled()) continue;
            const glm::mat4 model = o.transform().worldMatrix() * glm::scale(glm::mat4(1.0f), r->size);
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
            batches[{r->shape, r->smooth, r->texture}].push_back({model, normal[0], normal[1], normal[2], r->color});
        }
    });
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // mirrored and negatively scaled models stay visible
    glDisable(GL_BLEND);
    glUseProgram(m_meshProgram);
    setLook(m_meshProgram, view.eye);
    glUniformMatrix4fv(at(m_meshProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(at(m_meshProgram, "uTexture"), 0);
    for (auto& [key, instances] : batches) {
        const auto& [shape, smooth, texturePath] = key;
        Mesh& mesh = meshFor(shape, smooth);
        if (mesh.count == 0) continue;
        const unsigned texture = texturePath.empty() ? 0 : textureFor(runtime, texturePath);
        glUniform1i(at(m_meshProgram, "uTextured"), texture ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(mesh.vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.count, static_cast<GLsizei>(instances.size()));
        ++m_drawCalls;
    }
}

void Renderer::drawWater(Runtime& runtime, const View& view) {
    std::vector<const WaterSurface*> surfaces;
    runtime.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (const auto* w = o.getComponent<WaterSurface>(); w && w->enabled()) surfaces.push_back(w);
    });
    if (surfaces.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_waterProgram);
    setLook(m_waterProgram, view.eye);
    glUniformMatrix4fv(at(m_waterProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1f(at(m_waterProgram, "uTime"), m_time);
    glBindVertexArray(m_grid.vao);
    for (const WaterSurface* w : surfaces) {
        const glm::vec3 centre = w->object().transform().position();
        glUniform3fv(at(m_waterProgram, "uCentre"), 1, glm::value_ptr(centre));
        glUniform1f(at(m_waterProgram, "uSize"), std::max(w->size, 0.0f));
        glUniform1f(at(m_waterProgram, "uHeight"), w->waveHeight);
        glUniform1f(at(m_waterProgram, "uLength"), std::max(w->waveLength, 0.1f));
        glUniform4fv(at(m_waterProgram, "uColor"), 1, glm::value_ptr(w->color));
        glDrawArrays(GL_TRIANGLES, 0, m_grid.count);
        ++m_drawCalls;
    }
    glDisable(GL_BLEND);
}

void Renderer::updateParticles(Runtime& runtime) {
    const float dt = runtime.clock().deltaTime();
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y -= p.gravity * dt;
        p.velocity *= 1.0f / (1.0f + dt * 1.5f);  // air and water slow them
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (auto& [emitter, state] : m_emitters) state.seen = false;
    runtime.forEachObject([&](SceneObject& o) {
        for (ParticleEmitter* e : o.getComponents<ParticleEmitter>()) {
            EmitterState& state = m_emitters[e];
            state.seen = true;
            int count = e->takeBurst();
            if (e->isEmitting() && o.activeInHierarchy() && e->enabled()) {
                state.carry += std::max(e->rate, 0.0f) * dt;
                count += static_cast<int>(state.carry);
                state.carry -= std::floor(state.carry);
            }
            count = std::min(count, 2000);
            const glm::vec3 origin = o.transform().position();
            const glm::vec3 up = o.transform().up();
            for (int i = 0; i < count; ++i) {
                const glm::vec3 spread{unit(m_random), unit(m_random), unit(m_random)};
                const glm::vec3 dir = glm::normalize(up + spread * 0.6f + glm::vec3(0, 0.001f, 0));
                m_particles.push_back({origin, dir * e->speed * (0.6f + 0.4f * std::abs(unit(m_random))),
                                       0.0f, std::max(e->lifetime, 0.01f), e->size, e->color, e->gravity});
            }
        }
    });
    std::erase_if(m_emitters, [](const auto& entry) { return !entry.second.seen; });
}

void Renderer::drawParticles(const View& view) {
    if (m_particles.empty()) return;
    std::vector<float> data;
    data.reserve(m_particles.size() * 8);
    for (const Particle& p : m_particles) {
        const float life = p.age / p.lifetime;
        data.insert(data.end(), {p.position.x, p.position.y, p.position.z, p.size * (0.6f + 0.8f * life),
                                 p.color.r, p.color.g, p.color.b, p.color.a * (1.0f - life)});
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_particleProgram);
    setLook(m_particleProgram, view.eye);
    glUniformMatrix4fv(at(m_particleProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    const glm::mat4 toWorld = glm::inverse(view.view);
    glUniform3fv(at(m_particleProgram, "uRight"), 1, glm::value_ptr(glm::vec3(toWorld[0])));
    glUniform3fv(at(m_particleProgram, "uUp"), 1, glm::value_ptr(glm::vec3(toWorld[1])));
    glBindBuffer(GL_ARRAY_BUFFER, m_particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glBindVertexArray(m_particleVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(m_particles.size()));
    ++m_drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::drawWidgets(Runtime& runtime, const View& view) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float sw = static_cast<float>(m_screenWidth), sh = static_cast<float>(m_screenHeight);

    // World-anchored widgets first (animal health bars), so the HUD covers them.
    std::vector<SceneObject*> anchored;
    std::vector<SceneObject*> canvases;
    runtime.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (o.name() == "Canvas" && !underCanvas(o)) canvases.push_back(&o);
        else if (o.getComponent<RectTransform>() && !underCanvas(o) && o.getComponent<Image>()) anchored.push_back(&o);
    });
    for (SceneObject* o : anchored) {
        const glm::vec4 clip = view.viewProjection * glm::vec4(o->transform().position(), 1.0f);
        if (clip.w <= 0.0f) continue;  // behind the camera
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const ScreenRect point{(ndc.x * 0.5f + 0.5f) * sw, (0.5f - ndc.y * 0.5f) * sh, 0, 0};
        const ScreenRect r = o->getComponent<RectTransform>()->place(point, sw, sh);
        drawWidget(runtime, *o, r.x, r.y, r.width, r.height);
    }
    for (SceneObject* canvas : canvases) drawWidgetTree(runtime, *canvas);
}

void Renderer::drawWidgetTree(Runtime& runtime, SceneObject& object) {
    if (!object.activeInHierarchy()) return;
    if (auto rect = layoutRect(object, static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight)))
        drawWidget(runtime, object, rect->x, rect->y, rect->width, rect->height);
    for (std::size_t i = 0; i < object.children().size(); ++i) drawWidgetTree(runtime, *object.children()[i]);
}

void Renderer::drawWidget(Runtime& runtime, SceneObject& object, float x, float y, float w, float h) {
    const float alpha = groupAlpha(object);
    if (alpha <= 0.0f) return;
    const Button* button = object.getComponent<Button>();
    const glm::vec4 tint = button && button->enabled() ? button->tint() : glm::vec4(1.0f);
    if (const Image* image = object.getComponent<Image>(); image && image->enabled()) {
        glm::vec4 color = image->color * tint;
        color.a *= image->fadeAlpha() * alpha;
        const RawImage* raw = dynamic_cast<const RawImage*>(image);
        const unsigned texture = raw && raw->texture().pixels ? textureFor(runtime, raw->texture())
                                 : image->picture.empty()     ? 0
                                                              : textureFor(runtime, image->picture);
        drawQuad(x, y, w, h, color, texture, static_cast<int>(image->fillMethod), image->fillAmount());
    } else if (button && button->enabled()) {
        drawQuad(x, y, w, h, tint * glm::vec4(1, 1, 1, alpha));
    }
    if (const Slider* slider = object.getComponent<Slider>(); slider && slider->enabled()) {
        // A track, its filled part and a knob; a tall slider runs from the bottom up.
        const float t = slider->normalizedValue();
        const bool vertical = h > w;
        const glm::vec4 fade{1, 1, 1, alpha};
        drawQuad(x, y, w, h, glm::vec4{0.08f, 0.12f, 0.18f, 0.55f} * fade);
        drawQuad(x, y, w, h, glm::vec4{0.95f, 0.75f, 0.2f, 0.9f} * fade, 0, vertical ? 1 : 0, t);
        const float knob = (vertical ? w : h) * 1.3f;
        if (vertical)
            drawQuad(x + w / 2 - knob / 2, y + h * (1 - t) - knob / 2, knob, knob, glm::vec4{1, 1, 1, 0.95f} * fade, 0, 3);
        else drawQuad(x + w * t - knob / 2, y + h / 2 - knob / 2, knob, knob, glm::vec4{1, 1, 1, 0.95f} * fade, 0, 3);
    }
    if (const VirtualStick* stick = object.getComponent<VirtualStick>(); stick && stick->enabled()) {
        // A round base filling the rectangle and a knob a third of its size; the knob's
        // travel is the base's radius, y upward as the axes read.
        const float base = std::min(w, h), knob = base / 3.0f;
        const glm::vec2 centre{x + w / 2, y + h / 2};
        const glm::vec2 at = centre + glm::vec2(stick->value().x, -stick->value().y) * (base - knob) * 0.5f;
        drawQuad(centre.x - base / 2, centre.y - base / 2, base, base, {0.1f, 0.15f, 0.2f, 0.45f * alpha}, 0, 4);
        drawQuad(at.x - knob / 2, at.y - knob / 2, knob, knob, {1, 1, 1, (stick->held() ? 0.95f : 0.7f) * alpha}, 0, 4);
    }
    if (const Text* text = object.getComponent<Text>(); text && text->enabled() && !text->text.empty()) {
        glm::vec4 color = text->color;
        color.a *= alpha;
        const float scale = referenceScale(static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight));
        drawTextIn(text->text, {x, y, w, h}, text->fontSize * scale, color, static_cast<int>(text->alignment),
                   text->wrap);
    }
}

void Renderer::drawGuiList(Runtime& runtime) {
    const float scale = referenceScale(static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight));
    for (const Gui::Command& c : runtime.gui().commands()) {
        if (c.kind == Gui::Command::Kind::Texture) {
            const unsigned texture = textureFor(runtime, c.texture);
            if (texture) drawQuad(c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.color, texture, 3);
        } else if (c.kind == Gui::Command::Kind::Rect) {
            drawQuad(c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.color, 0, 3);
        } else {
            drawText(c.text, c.rect.x, c.rect.y, c.rect.width, kTextSize * scale, c.color);
        }
    }
}

void Renderer::drawQuad(float x, float y, float w, float h, glm::vec4 color, unsigned texture, int fillMethod, float fill,
                        glm::vec4 uv, bool glyph) {
    if (w <= 0.0f || h <= 0.0f || color.a <= 0.0f) return;
    glUseProgram(m_quadProgram);
    glUniform4f(at(m_quadProgram, "uRect"), x, y, w, h);
    glUniform2f(at(m_quadProgram, "uScreen"), static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight));
    glUniform4fv(at(m_quadProgram, "uUv"), 1, glm::value_ptr(uv));
    glUniform4fv(at(m_quadProgram, "uColor"), 1, glm::value_ptr(color));
    glUniform1i(at(m_quadProgram, "uMode"), glyph ? 2 : (texture ? 1 : 0));
    glUniform1i(at(m_quadProgram, "uFillMethod"), fillMethod);
    glUniform1f(at(m_quadProgram, "uFill"), fill);
    glUniform1i(at(m_quadProgram, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(m_quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void Renderer::drawText(const std::string& text, float x, float y, float w, float pixelSize, glm::vec4 color) {
    if (!m_atlasTexture) return;
    for (const GlyphAtlas::Quad& q : m_atlas.layout(text, {x, y}, pixelSize, w))
        drawQuad(q.topLeft.x, q.topLeft.y, q.size.x, q.size.y, color, m_atlasTexture, 3, 1.0f,
                 {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}, true);
}

void Renderer::drawTextIn(const std::string& text, const ScreenRect& box, float pixelSize, glm::vec4 color,
                          int alignment, bool wrap) {
    if (!m_atlasTexture || pixelSize <= 0.0f) return;
    std::vector<GlyphAtlas::Quad> quads = m_atlas.layout(text, {box.x, box.y}, pixelSize, wrap ? box.width : 0.0f);
    if (quads.empty()) return;
    // Alignments run upper, middle, lower rows of left, centre, right.
    const float column = static_cast<float>(std::clamp(alignment, 0, 8) % 3) * 0.5f;
    const float row = static_cast<float>(std::clamp(alignment, 0, 8) / 3) * 0.5f;
    // The layout starts a new line wherever the pen goes back left: each line moves on its own.
    std::size_t start = 0;
    float top = quads.front().topLeft.y, bottom = top;
    for (std::size_t i = 0; i <= quads.size(); ++i) {
        if (i < quads.size()) {
            top = std::min(top, quads[i].topLeft.y);
            bottom = std::max(bottom, quads[i].topLeft.y + quads[i].size.y);
        }
        if (i < quads.size() && (i == start || quads[i].topLeft.x >= quads[i - 1].topLeft.x)) continue;
        const float lineWidth = quads[i - 1].topLeft.x + quads[i - 1].size.x - box.x;
        const float shift = (box.width - lineWidth) * column;
        for (std::size_t k = start; k < i; ++k) quads[k].topLeft.x += shift;
        start = i;
    }
    const float lift = (box.height - (bottom - box.y)) * row;
    for (const GlyphAtlas::Quad& q : quads)
        drawQuad(q.topLeft.x, q.topLeft.y + lift, q.size.x, q.size.y, color, m_atlasTexture, 3, 1.0f,
                 {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}, true);
}

void Renderer::blitToWindow(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FrameImage Renderer::readFrame() const {
    FrameImage image;
    if (!m_fbo) return image;
    image.width = m_width;
    image.height = m_height;
    image.rgba.resize(static_cast<std::size_t>(m_width) * m_height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows run bottom up; images run top down.
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    for (int y = 0; y < m_height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                         image.rgba.begin() + (m_height - 1 - y) * row);
    // The frame is opaque even where widgets blended into it.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace host
