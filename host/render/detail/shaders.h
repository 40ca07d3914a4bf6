#pragma once
// Inside the renderer: the look every scene shares (sun, sky, fog) and the GLSL programs that
// draw it. No folder but host/render/ uses this.

#include <glm/glm.hpp>

namespace host::detail {

// The look of every scene: sun, sky and fog.
inline const glm::vec3 kSunDirection = glm::normalize(glm::vec3(0.35f, 0.8f, 0.25f));
inline const glm::vec3 kSunColor{1.0f, 0.97f, 0.9f};
inline const glm::vec3 kAmbient{0.42f, 0.47f, 0.55f};
inline const glm::vec3 kZenith{0.22f, 0.48f, 0.85f};
inline const glm::vec3 kHorizon{0.74f, 0.86f, 0.95f};
inline constexpr float kFogDensity = 0.0045f;

// Shader sources; each is compiled behind a first line for desktop GL or GLES.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

/// A linked program of the two shaders; the fragment shader always gets the shared uniforms
/// (the look), the vertex shader when `sharedInVertex`. Failures are logged.
unsigned program(const char* vertex, const char* fragment, bool sharedInVertex = false);
/// The location of a uniform of `program`.
int at(unsigned program, const char* name);
/// Sets the look's uniforms (and the eye) on the program in use.
void setLook(unsigned p, const glm::vec3& eye);

}  // namespace host::detail
