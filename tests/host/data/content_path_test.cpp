// Paths named by content stay inside the content folder: every reader of one refuses a path
// that leads elsewhere, even to a good file, with a line naming it.

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "host/app/settings.h"
#include "host/data/content_path.h"
#include "host/testing/harness.h"
#include "host/ui/texture.h"

namespace {

using host::testing::Harness;

// The base folder is the bare name "c", which this test does not create, so the cases turn on the
// text of the path: "a/../b.json" comes back as "c/b.json" with no folder "a" anywhere.
TEST(ContentPath, RelativePathsStayInsideTheFolder) {
    struct Case {
        std::string relative;
        std::optional<std::string> inside;  // the path under "c"; none: refused
        std::string why;
    };
    // What counts is where the path ends up, not whether it holds "..": "a/../b.json" goes one
    // down and one up and stays, while "a/../../x.json" goes one down and two up and is refused.
    // The NUL case passes its length, 3, because a string built from the bare literal would end at
    // the NUL and hold just "a".
    const Case cases[] = {
        {"templates/boat.json", "c/templates/boat.json", ""},
        {"a/../b.json", "c/b.json", ""},
        {"./ui//x.png", "c/ui/x.png", ""},
        {"../x.json", std::nullopt, "\"..\" leaves the content folder"},
        {"a/../../x.json", std::nullopt, "\"..\" leaves the content folder"},
        {"..", std::nullopt, "\"..\" leaves the content folder"},
        {"/etc/passwd", std::nullopt, "an absolute path leaves the content folder"},
        {"", std::nullopt, "the path is empty"},
        {std::string("a\0b", 3), std::nullopt, "the path holds a NUL character"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto path = host::pathInside("c", c.relative, &why);
        EXPECT_EQ(path.has_value(), c.inside.has_value()) << c.relative;
        // A mismatch was already reported above; this guard keeps an empty optional from being
        // dereferenced after it.
        if (path && c.inside) {
            EXPECT_EQ(path->generic_string(), *c.inside);
        }
        // Accepted paths are checked here too: their reason must stay empty.
        EXPECT_EQ(why, c.why) << c.relative;
    }
}

// Gives scenes and templates a field that names an image, so a texture path can come from content.
struct Badge : host::Component {
    host::Texture picture;
    static void describe(host::TypeBuilder<Badge>& t) { t.field("picture", &Badge::picture); }
};

// One way of reaching a file by a path, with the exact line the log must then hold.
struct Reader {
    const char* name;
    /// Writes what the case needs and reads it as the game does.
    std::function<void(Harness&, const std::string& outside)> read;
    std::string logged;  // "{outside}" stands for the folder above the content folder
};

// Good files wait just outside the content folder; every reader must refuse to reach them.
TEST(ContentPath, EveryReaderRefusesPathsThatLeaveTheContentFolder) {
    const std::vector<Reader> readers = {
        {"TemplateClimbingOut",
         [](Harness& h, const std::string&) {
             // Column 35 in the expected line is the opening quote of the "use" value, so the
             // message points at the path itself and not at its key.
             h.writeContent("scenes/Bad.json", R"({"objects": [{"name": "A", "use": "../outside.json"}]})");
             EXPECT_FALSE(h.loadScene("Bad"));
         },
         "scenes/Bad.json:1:35: /A: use: \"../outside.json\" is refused: \"..\" leaves the content folder"},
        {"TemplateByAbsolutePath",
         [](Harness& h, const std::string& outside) {
             h.writeContent("scenes/Bad.json", R"({"objects": [{"name": "A", "use": ")" + outside + R"(/outside.json"}]})");
             EXPECT_FALSE(h.loadScene("Bad"));
         },
         "scenes/Bad.json:1:35: /A: use: \"{outside}/outside.json\" is refused: an absolute path leaves the content folder"},
        {"TextureClimbingOut",
         [](Harness& h, const std::string&) {
             // "ui/.." returns to the content folder and the second ".." steps out of it. Starting
             // with a harmless folder name must not help.
             h.writeContent("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Badge", "picture": "ui/../../outside.png"}]}]})");
             EXPECT_FALSE(h.loadScene("Bad"));
         },
         "scenes/Bad.json:1:72: /A: Badge.picture: texture \"ui/../../outside.png\" is refused: \"..\" leaves the content folder"},
        {"TextureLoadedByCode",
         [](Harness& h, const std::string& outside) {
             // No scene file is involved in this call, so the expected line has no file position
             // and starts with the texture's path instead.
             EXPECT_FALSE(host::Texture::load(h.contentDir(), outside + "/outside.png").valid());
         },
         "Texture {outside}/outside.png is refused: an absolute path leaves the content folder"},
        {"SceneListClimbingOut",
         [](Harness& h, const std::string&) {
             // Scene names are looked up under "scenes/" with ".json" added, so it takes two ".."
             // to get from there to the outside.json above the content folder. One bad entry drops
             // the whole list, the good "Good" included.
             h.writeContent("scenes/list.json", R"({"scenes": ["Good", "../../outside"]})");
             h.restart();
             EXPECT_TRUE(h.runtime().scenes().sceneList().empty());
         },
         "scenes/list.json:1:21: /scenes/1: scene \"../../outside\" is refused: \"..\" leaves the content folder; no scene list"},
        {"SceneLoadedByName",
         [](Harness& h, const std::string&) { EXPECT_FALSE(h.loadScene("../../outside")); },
         "Scene \"../../outside\" is refused: \"..\" leaves the content folder; nothing loaded"},
        {"SceneLoadedInTheBackground",
         [](Harness& h, const std::string&) { EXPECT_TRUE(h.runtime().scenes().loadInBackground("../../outside")->failed()); },
         "Scene \"../../outside\" is refused: \"..\" leaves the content folder; nothing loaded"},
        {"TemplateInstantiatedByCode",
         [](Harness& h, const std::string&) { EXPECT_EQ(h.runtime().instantiate("../outside.json"), nullptr); },
         "{outside}/outside.json: the template is outside the content folder; refused"},
        {"PromotionFolder",
         [](Harness& h, const std::string&) {
             // A server given as a folder follows the same rule as other paths; on refusal the
             // setting falls back to its default instead of staying empty.
             h.writeContent("config/settings.json", R"({"promoServer": "../promo"})");
             EXPECT_EQ(host::Settings::load(h.contentDir()).promoServer, "https://studio.example.com");
         },
         "config/settings.json: promoServer \"../promo\" is refused: \"..\" leaves the content folder; using the studio's server"},
    };
    // Each case gets a fresh harness, so a line logged by one reader cannot satisfy the next.
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        host::testing::HarnessOptions o;
        o.registerTypes = [](host::TypeRegistry& t) { t.add<Badge>("Badge"); };
        Harness h(o);
        const std::filesystem::path outside = h.contentDir().parent_path();
        // The file serves both as a template, through "name", and as a scene, through "objects".
        // Either way of loading it would leave a root called /Outside, which is looked for below.
        std::ofstream(outside / "outside.json") << R"({"name": "Outside", "objects": [{"name": "Outside"}]})";
        std::vector<unsigned char> pixels(4 * 4 * 4, 255);
        // The last argument is the length of a row in bytes: 4 pixels of 4 channels, 16.
        ASSERT_TRUE(stbi_write_png((outside / "outside.png").c_str(), 4, 4, 4, pixels.data(), 4 * 4));
        std::filesystem::create_directories(outside / "promo");
        h.writeContent("scenes/Good.json", R"({"objects": [{"name": "Keep"}]})");
        ASSERT_TRUE(h.loadScene("Good"));

        r.read(h, outside.string());
        std::string expected = r.logged;
        // 9 is the length of "{outside}". One replacement is enough, as no expected line holds the
        // mark twice.
        if (const auto at = expected.find("{outside}"); at != std::string::npos) expected.replace(at, 9, outside.string());
        EXPECT_TRUE(h.logged(expected)) << "wanted: " << expected << "\n" << testing::PrintToString(h.log());
        EXPECT_EQ(h.runtime().find("/Outside"), nullptr) << "nothing from outside was built";
        EXPECT_TRUE(h.loadScene("Good")) << "the game goes on";
    }
}

// The counterpart of the refusals: "." and ".." are fine as long as the path ends inside the
// folder.
TEST(ContentPath, PathsThatWanderButStayInsideStillLoad) {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& t) { t.add<Badge>("Badge"); };
    Harness h(o);
    std::vector<unsigned char> pixels(4 * 4 * 4, 255);
    // The image writer does not create folders, so "ui" has to exist first.
    std::filesystem::create_directories(h.contentDir() / "ui");
    ASSERT_TRUE(stbi_write_png((h.contentDir() / "ui/badge.png").c_str(), 4, 4, 4, pixels.data(), 4 * 4));
    h.writeContent("templates/badge.json", R"({"name": "Badge", "components": [{"type": "Badge", "picture": "templates/../ui/badge.png"}]})");
    h.writeContent("scenes/Fine.json", R"({"objects": [{"use": "ui/../templates/badge.json"}]})");
    ASSERT_TRUE(h.loadScene("Fine")) << testing::PrintToString(h.log());
    // The scene entry has no name and takes the template's, hence /Badge. A width of 4 shows that
    // the picture was really read from disk.
    EXPECT_EQ(h.runtime().find("/Badge")->getComponent<Badge>()->picture.width, 4);
    EXPECT_NE(h.runtime().instantiate("./templates/badge.json"), nullptr);
}

}  // namespace
