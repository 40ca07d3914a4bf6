#pragma once
// Inside the renderer: the look every scene shares (sun, sky, fog) and the GLSL programs that
// draw it. No folder but host/render/ (and its tests) uses this.

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace host::detail {

// The look of every scene: sun, sky and fog.
inline const glm::vec3 kSunDirection = glm::normalize(glm::vec3(0.35f, 0.8f, 0.25f));
inline const glm::vec3 kSunColor{1.0f, 0.97f, 0.9f};
inline const glm::vec3 kAmbient{0.42f, 0.47f, 0.55f};
inline const glm::vec3 kZenith{0.22f, 0.48f, 0.85f};
inline const glm::vec3 kHorizon{0.74f, 0.86f, 0.95f};
inline constexpr float kFogDensity = 0.0045f;

/// The GLSLs the shaders are written for: desktop GL 3.3 core, and GLES 3.0 (phones).
enum class GlslDialect { Desktop330, Es300 };
enum class ShaderStage { Vertex, Fragment };

/// A program's two shader bodies. The fragment shader always gets the shared uniforms (the
/// look); the vertex shader gets them when `lookInVertex`.
struct ProgramSource {
    const char* name;
    const char* vertex;
    const char* fragment;
    bool lookInVertex = false;
};
extern const ProgramSource kMeshShaders;
extern const ProgramSource kSkyShaders;
extern const ProgramSource kWaterShaders;
extern const ProgramSource kParticleShaders;
extern const ProgramSource kQuadShaders;

/// One shader as the driver is given it: the dialect's first line, the shared part, the body.
struct ShaderText {
    std::string name;  // "water fragment"
    ShaderStage stage;
    std::string source;
};
/// The full text of one stage of `program` in `dialect`.
[[nodiscard]] std::string shaderText(const ProgramSource& program, ShaderStage stage, GlslDialect dialect);
/// Every program the renderer links, each as its vertex then its fragment shader.
[[nodiscard]] std::vector<ShaderText> allShaders(GlslDialect dialect);

/// A linked program of the two shaders, in the dialect of the current context. Failures are
/// logged (the program then draws nothing).
unsigned program(const ProgramSource& source);
/// The location of a uniform of `program`.
int at(unsigned program, const char* name);
/// Sets the look's uniforms (and the eye) on the program in use.
void setLook(unsigned p, const glm::vec3& eye);

}  // namespace host::detail
