/*
 * Copies the driver's strings into plain data and formats them apart, so describe() needs no GL
 * context.
 */
#include "host/render/gl_description.h"

#include <epoxy/gl.h>

namespace host {
namespace {

std::string glText(GLenum name) {
    // glGetString returns null on an error, and a std::string must not be built from a null
    // pointer.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

std::string orUnknown(const std::string& text) { return text.empty() ? "unknown" : text; }

}  // namespace

GlFacts currentGlFacts() {
    return {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), !epoxy_is_desktop_gl()};
}

std::string describe(const GlFacts& facts) {
    return "vendor " + orUnknown(facts.vendor) + ", renderer " + orUnknown(facts.renderer) + ", version " +
           orUnknown(facts.version) + (facts.es ? ", OpenGL ES" : ", desktop OpenGL");
}

}  // namespace host
