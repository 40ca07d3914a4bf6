#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The host's includes point down its layers (host/README.md draws them): an include that
// points up or into the game is a mistake the compiler would take without a word.

namespace {

namespace fs = std::filesystem;

// Each host folder's layer. Folders of layer 1 (the scene graph and what it is made of)
// use each other; everywhere else an include goes to a lower layer or stays in its folder.
const std::map<std::string, int> kLayerOf = {
    {"util", 0},                                                                         // bottom
    {"time", 1},    {"reflect", 1}, {"scene", 1}, {"data", 1},                           // scene graph
    {"physics", 2}, {"audio", 2},   {"input", 2}, {"anim", 2},  {"prefs", 2},            // subsystems
    {"ui", 3},                                                                           // on input
    {"render", 4},  {"web", 4},     {"adsdk", 4},                                        // on ui
    {"kits", 5},                                                                         // on them all
    {"app", 6},     {"testing", 7},                                                      // top
};
constexpr int kSceneGraphLayer = 1;

struct Include {
    std::string file;    // "host/ui/button.cpp"
    std::string target;  // "host/app/runtime.h"
};

std::vector<Include> hostIncludes() {
    const fs::path root = fs::path(REEFGUARD_SOURCE_CONTENT_DIR).parent_path();
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(root / "host")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = entry.path().lexically_relative(root).generic_string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const std::string prefix = "#include \"";
            if (line.rfind(prefix, 0) != 0) continue;
            const auto end = line.find('"', prefix.size());
            if (end != std::string::npos) out.push_back({file, line.substr(prefix.size(), end - prefix.size())});
        }
    }
    return out;
}

// "host/ui/button.h" -> "ui"; "" for a path outside host/.
std::string hostFolderOf(const std::string& path) {
    if (path.rfind("host/", 0) != 0) return "";
    const auto slash = path.find('/', 5);
    return slash == std::string::npos ? "" : path.substr(5, slash - 5);
}

TEST(HostLayers, IncludesPointDownAndNeverIntoTheGame) {
    const std::vector<Include> includes = hostIncludes();
    ASSERT_GT(includes.size(), 100u) << "the host's sources were not found";
    for (const Include& inc : includes) {
        const std::string from = hostFolderOf(inc.file);
        const std::string to = hostFolderOf(inc.target);
        ASSERT_TRUE(kLayerOf.count(from)) << "host/" << from << "/ has no layer: add it here and to host/README.md";
        if (to.empty()) {
            // The only quoted includes outside host/ are the game's folders.
            ADD_FAILURE() << inc.file << " includes the game: " << inc.target;
            continue;
        }
        ASSERT_TRUE(kLayerOf.count(to)) << inc.target;
        if (from == to) continue;
        const int a = kLayerOf.at(from), b = kLayerOf.at(to);
        const bool sameSceneGraph = a == kSceneGraphLayer && b == kSceneGraphLayer;
        EXPECT_TRUE(b < a || sameSceneGraph) << inc.file << " includes " << inc.target << ": host/" << to
                                             << "/ is not below host/" << from << "/";
    }
}

}  // namespace
