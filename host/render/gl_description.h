#pragma once
// Which GL a run got: for the log's first line and for reports from players' machines.

#include <string>

namespace host {

/// What the current GL context is. Empty texts where the driver names nothing.
struct GlFacts {
    std::string vendor;
    std::string renderer;
    std::string version;
    bool es = false;  // an OpenGL ES context (the phones' GL), not desktop GL
};

/// Asks the current context; needs one to be current.
[[nodiscard]] GlFacts currentGlFacts();
/// "vendor Mesa, renderer llvmpipe (LLVM 15.0.6, 256 bits), version OpenGL ES 3.2 Mesa 22.3.6,
/// OpenGL ES".
[[nodiscard]] std::string describe(const GlFacts& facts);

}  // namespace host
