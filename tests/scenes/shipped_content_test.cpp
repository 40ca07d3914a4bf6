// The shipped content reads cleanly through the checked JSON path: every scene file (listed
// or not), every template and every config file.

#include <gtest/gtest.h>

#include "host/adsdk/house_ad_network.h"
#include "host/app/settings.h"
#include "host/input/sdl_input.h"
#include "support/game_harness.h"

namespace {

std::vector<std::string> jsonFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Lines that say a file or a value in one was refused.
std::vector<std::string> fileComplaints(const host::testing::Harness& h) {
    std::vector<std::string> lines;
    for (const std::string& line : h.log())
        for (const char* sign : {".json", "did not load", "refused", "keeping the default", "using the default"})
            if (line.find(sign) != std::string::npos) {
                lines.push_back(line);
                break;
            }
    return lines;
}

TEST(ShippedContent, EverySceneTemplateAndConfigFileReadsWithoutComplaint) {
    const std::filesystem::path content = REEFGUARD_SOURCE_CONTENT_DIR;
    host::testing::Harness h(testsupport::gameOptions(/*projectContent=*/true));
    EXPECT_EQ(fileComplaints(h), std::vector<std::string>{}) << "settings, layers and the scene list";
    EXPECT_FALSE(h.runtime().scenes().sceneList().empty());
    EXPECT_EQ(host::Settings::load(content).web.maxPictureSide, host::WebLimits{}.maxPictureSide);
    (void)host::InputMapping::load(content);
    (void)host::readHouseAdSettings(content / "config" / "ads.json");
    EXPECT_EQ(fileComplaints(h), std::vector<std::string>{}) << "the input map and the ad settings";

    const std::vector<std::string> scenes = jsonFiles(content / "scenes");
    ASSERT_GT(scenes.size(), 5u);
    for (const std::string& name : scenes) {
        if (name == "list") continue;
        EXPECT_TRUE(h.loadScene(name)) << name;
    }
    // Templates name objects of the match (its camera), as they do when the game places them.
    ASSERT_TRUE(h.loadScene("GamePlay"));
    const std::vector<std::string> templates = jsonFiles(content / "templates");
    ASSERT_FALSE(templates.empty());
    for (const std::string& name : templates)
        EXPECT_NE(h.runtime().instantiate("templates/" + name + ".json"), nullptr) << name;
    EXPECT_EQ(fileComplaints(h), std::vector<std::string>{});
}

}  // namespace
