/*
 * Holds the GLSL text of the renderer's programs and turns it into linked GL programs. A
 * ProgramSource pairs a vertex body with a fragment body; shaderText puts the version line and a
 * common prelude in front, and program compiles and links the result on the current context. The
 * same assembled texts come out of allShaders without touching GL. Drawing code finds uniforms by
 * name through at and supplies the common light, fog and eye values through setLook. Compile and
 * link failures are logged, and the GL name is returned all the same.
 */
#include "host/render/detail/shaders.h"

#include <string>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "host/util/log.h"

namespace host::detail {
namespace {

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
// Takes the place of kShared in vertex stages that do not ask for the look uniforms; both set the
// same float precision.
const char* const kPrecision = "precision highp float;\n";

// Compiles one stage. On failure it logs the driver's message, cut to the buffer's size, and still
// returns the shader, so the link in program fails as well and logs its own message.
unsigned compile(GLenum kind, const char* program, const std::string& text) {
    const char* source = text.c_str();
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log(std::string("The ") + program + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader did not compile: " + text);
    }
    return shader;
}

// The attribute locations must match those set in meshFor and pointInstances. The normal matrix
// arrives ready made per instance, so it is not derived from the model matrix for each vertex.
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

// Interpolation shortens normals between vertices, so they are normalised again before lighting.
// Faces turned away from the sun get the ambient light only, and fog is mixed in after lighting so
// that distance hides lit and unlit surfaces alike.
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

// Covers the screen with one triangle made from the vertex number alone, with no vertex
// attributes. Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), and the parts outside the
// view are clipped. A z equal to w puts the sky on the far plane.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel to the far plane and subtracts the eye to get the view direction.
// Directions below the horizon keep the horizon colour. The exponent 0.6 brings the zenith colour
// in early: a dir.y of 0.5 already mixes in about 66% of it. The exponent 400 keeps the sun small,
// as a dot product of 0.99 leaves under 2% of its glow.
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

// Waves are computed from world positions, so the pattern stays in place when uCentre moves. The
// amplitudes add up to 1, which makes uHeight the greatest rise or fall. Angular speed follows the
// deep-water relation, the square root of gravity times k, so long waves travel faster: a uLength
// of 10 gives the first wave a k of about 0.63 and a period of about 2.5 seconds. uLength is a
// divisor and must not be zero.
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

// Uses Schlick's approximation for reflection: 0.04 when looking straight at the surface, rising
// to 1 at a grazing angle. The same factor drives colour and alpha, so water seen edge-on takes
// the horizon colour and turns opaque, while from above it stays close to uColor's own alpha.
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

// The fourth component of iCentre is the size that drawParticles packs after the position.
// Offsetting along the camera's right and up keeps the quad facing the view.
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

// Cuts the quad to a disc of radius 0.5 in corner units and softens it toward the rim: halfway
// out, r is 0.5 and 75% of the alpha remains.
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

// uRect is left, top, width and height in pixels, with y growing downward, so y is flipped for
// clip space. On an 800 by 600 screen, pixel (0, 0) maps to (-1, 1) and (400, 300) to (0, 0).
// vLocal.y also grows downward, which is why the fill from the bottom tests 1 - vLocal.y.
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

}  // namespace

const ProgramSource kMeshShaders{"mesh", kMeshVertex, kMeshFragment};
const ProgramSource kSkyShaders{"sky", kSkyVertex, kSkyFragment};
const ProgramSource kWaterShaders{"water", kWaterVertex, kWaterFragment, true};
const ProgramSource kParticleShaders{"particle", kParticleVertex, kParticleFragment, true};
const ProgramSource kQuadShaders{"quad", kQuadVertex, kQuadFragment};

// Joins version line, prelude and stage body. GLSL wants the version directive ahead of any other
// code, so the bodies must not carry one. Fragment stages get the shared block with the look
// uniforms and fogged; vertex stages get it only when lookInVertex is set.
std::string shaderText(const ProgramSource& program, ShaderStage stage, GlslDialect dialect) {
    const bool vertex = stage == ShaderStage::Vertex;
    std::string text = dialect == GlslDialect::Desktop330 ? "#version 330 core\n" : "#version 300 es\n";
    text += !vertex || program.lookInVertex ? kShared : kPrecision;
    text += vertex ? program.vertex : program.fragment;
    return text;
}

// A program the renderer links belongs here too: the tests validate these texts offline.
std::vector<ShaderText> allShaders(GlslDialect dialect) {
    std::vector<ShaderText> shaders;
    // Five programs with two stages each give ten texts, labelled in the manner of "sky vertex".
    for (const ProgramSource* p : {&kMeshShaders, &kSkyShaders, &kWaterShaders, &kParticleShaders, &kQuadShaders})
        for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Fragment})
            shaders.push_back({std::string(p->name) + (stage == ShaderStage::Vertex ? " vertex" : " fragment"), stage,
                               shaderText(*p, stage, dialect)});
    return shaders;
}

// Needs a current GL context. The caller receives the program name and has to keep it, as nothing
// here does.
unsigned program(const ProgramSource& source) {
    // ES contexts take only ES shaders; epoxy tells which kind is current.
    const GlslDialect dialect = epoxy_is_desktop_gl() ? GlslDialect::Desktop330 : GlslDialect::Es300;
    const unsigned p = glCreateProgram();
    const unsigned vs = compile(GL_VERTEX_SHADER, source.name, shaderText(source, ShaderStage::Vertex, dialect));
    const unsigned fs = compile(GL_FRAGMENT_SHADER, source.name, shaderText(source, ShaderStage::Fragment, dialect));
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader that is deleted lives on until its program goes, so deleting here leaves
    // only the program to clean up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(p, sizeof text, nullptr, text);
        log(std::string("The ") + source.name + " shader program did not link: " + text);
    }
    return p;
}

// GL answers -1 for a name the linked program does not use, and setting a uniform at -1 is
// silently ignored. That lets setLook send its full set to programs that use only part of it, such
// as the sky, which applies no fog.
int at(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// Uniform calls write to the program in use, so p must already be current through glUseProgram, as
// in drawModels and drawParticles. Uniform values stay with their program, so each program needs
// its own call when the eye moves.
void setLook(unsigned p, const glm::vec3& eye) {
    glUniform3fv(at(p, "uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(at(p, "uSun"), 1, glm::value_ptr(kSunDirection));
    glUniform3fv(at(p, "uSunColor"), 1, glm::value_ptr(kSunColor));
    glUniform3fv(at(p, "uAmbient"), 1, glm::value_ptr(kAmbient));
    glUniform3fv(at(p, "uHorizon"), 1, glm::value_ptr(kHorizon));
    glUniform3fv(at(p, "uZenith"), 1, glm::value_ptr(kZenith));
    glUniform1f(at(p, "uFogDensity"), kFogDensity);
}

}  // namespace host::detail
