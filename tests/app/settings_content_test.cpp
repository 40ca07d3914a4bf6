// The content check knows the settings panel: one that has nowhere to go back to, or no way
// out, is one line each; as shipped (a panel, BACK bound, the panel it came from) it passes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/content_check.h"

namespace {

namespace fs = std::filesystem;

// Builds the menu scene around two inserted pieces of JSON. The first follows the "panel" field
// directly, so it is either empty or starts with a comma; the second is the content of the onClick
// list, and empty means a button bound to nothing.
std::string menu(const std::string& settings, const std::string& back) {
    return R"({ "objects": [ { "name": "Canvas", "children": [
      { "name": "Menu", "components": [{ "type": "Text", "text": "Menu" }] },
      { "name": "Settings", "components": [{ "type": "SettingsPanel", "panel": "Panel")" + settings + R"( }],
        "children": [{ "name": "Panel", "active": false, "components": [{ "type": "Image", "color": [0, 0, 0, 0.8] }],
          "children": [{ "name": "Back", "components": [{ "type": "Button", "onClick": [)" + back + R"(] }] }] }] } ] } ] })";
}

TEST(SettingsContent, APanelWithNowhereToGoBackToIsOneLineEach) {
    // From Back, ".." is Panel and "../.." is Settings, the object that holds the SettingsPanel.
    const std::string bound = R"({ "target": "../..#SettingsPanel", "call": "btnSettingsBack" })";
    struct Case {
        const char* what;
        std::string settings, back;
        std::vector<std::string> problems;
    };
    // The faulty cases each take away one of the two pieces and keep the other, so each line can
    // be traced to its own cause.
    const std::vector<Case> cases = {
        {"as shipped", R"(, "returnTo": "/Canvas/Menu")", bound, {}},
        {"no panel to go back to", "", bound,
         {"scenes/Menu.json: /Canvas/Settings: SettingsPanel.returnTo: not set, so BACK leaves nothing on the screen"}},
        {"no way out", R"(, "returnTo": "/Canvas/Menu")", "",
         {"scenes/Menu.json: /Canvas/Settings: SettingsPanel.panel: no way out of /Canvas/Settings/Panel: no button "
          "there is bound to anything"}},
    };
    const fs::path dir = fs::temp_directory_path() / ("reefguard-settings-content-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so each starts by clearing what the last one left. Removing
        // a folder that is not there is no error.
        fs::remove_all(dir);
        // Also makes the folder that the config is copied into on the next line.
        fs::create_directories(dir / "scenes");
        fs::copy(fs::path(REEFGUARD_SOURCE_CONTENT_DIR) / "config", dir / "config", fs::copy_options::recursive);
        std::ofstream(dir / "scenes/list.json") << R"({ "scenes": ["Menu"] })";
        std::ofstream(dir / "scenes/Menu.json") << menu(c.settings, c.back);
        // The whole list is compared, so the shipped form must give no line at all.
        EXPECT_EQ(app::checkContent(dir).problems, c.problems);
    }
    fs::remove_all(dir);
}

}  // namespace
