// Every shader the renderer links, validated offline by glslangValidator in both dialects it
// ships: desktop GLSL 3.30 and GLSL ES 3.00 (the phones'). A driver here may accept what a
// phone's rejects; the reference compiler holds each text to its own version's rules.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/render/detail/shaders.h"

namespace {

namespace fs = std::filesystem;
using host::detail::GlslDialect;
using host::detail::ShaderStage;

std::string validatorOnPath() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / "glslangValidator";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

struct Outcome {
    int status = -1;
    std::string output;
};

// The validator's own arguments are file names we made: no quoting is needed beyond spaces.
Outcome run(const std::string& command) {
    Outcome outcome;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    outcome.status = ::pclose(pipe);
    return outcome;
}

class ShaderDialects : public ::testing::TestWithParam<GlslDialect> {
protected:
    void SetUp() override {
        m_validator = validatorOnPath();
        if (m_validator.empty())
            GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools; scripts/setup.sh adds it)";
        m_folder = fs::temp_directory_path() /
                   ("reefguard-shaders-" + std::to_string(::getpid()) + "-" + std::to_string(static_cast<int>(GetParam())));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ec;
        if (!m_folder.empty()) fs::remove_all(m_folder, ec);
    }
    // The stage goes by the file's extension, as the validator reads it.
    fs::path write(const host::detail::ShaderText& shader) {
        std::string file = shader.name;
        for (char& c : file)
            if (c == ' ') c = '_';
        const fs::path path = m_folder / (file + (shader.stage == ShaderStage::Vertex ? ".vert" : ".frag"));
        std::ofstream(path) << shader.source;
        return path;
    }
    std::string m_validator;
    fs::path m_folder;
};

TEST_P(ShaderDialects, EveryShaderCompilesAndEachPairLinks) {
    const std::vector<host::detail::ShaderText> shaders = host::detail::allShaders(GetParam());
    ASSERT_FALSE(shaders.empty());
    const std::string firstLine = GetParam() == GlslDialect::Es300 ? "#version 300 es\n" : "#version 330 core\n";
    std::vector<fs::path> files;
    for (const auto& shader : shaders) {
        ASSERT_EQ(shader.source.rfind(firstLine, 0), 0u) << shader.name << " starts with its dialect's version line";
        files.push_back(write(shader));
        const Outcome alone = run(m_validator + " " + files.back().string());
        EXPECT_EQ(alone.status, 0) << shader.name << ":\n" << alone.output << "\n--- source ---\n" << shader.source;
    }
    // A vertex shader's outputs must meet its fragment shader's inputs (type, name, and in ES
    // the precision of uniforms both declare): only linking the pair shows that.
    for (std::size_t i = 0; i + 1 < files.size(); i += 2) {
        ASSERT_EQ(shaders[i].stage, ShaderStage::Vertex);
        ASSERT_EQ(shaders[i + 1].stage, ShaderStage::Fragment);
        const Outcome linked = run(m_validator + " -l " + files[i].string() + " " + files[i + 1].string());
        EXPECT_EQ(linked.status, 0) << shaders[i].name << " with " << shaders[i + 1].name << ":\n" << linked.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderer, ShaderDialects, ::testing::Values(GlslDialect::Desktop330, GlslDialect::Es300),
                         [](const auto& info) { return info.param == GlslDialect::Es300 ? "GlslEs300" : "Glsl330"; });

}  // namespace
