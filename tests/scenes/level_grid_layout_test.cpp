// The shipped level grid as a player sees it: on every screen the game is made for, a
// button's lock badge stays clear of its number, however wide, and of the other buttons.

#include <gtest/gtest.h>

#include <string>

#include "host/app/sdl_presenter.h"
#include "host/render/glyph_atlas.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: one from x 0
// with width 10 and one starting at x 10 give 10 < 10, which is false.
bool overlap(const host::ScreenRect& a, const host::ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string describe(const host::ScreenRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Measures every button three ways on each screen size: its own rectangle, the box around the
// drawn glyphs of its number, and its lock's rectangle. The locks are then compared with the
// screen edges, the numbers and the other buttons. Nothing is rendered; the glyph atlas and the
// layout functions supply the geometry.
TEST(LevelGridLayout, LocksClearEveryNumberAndEveryOtherButtonOnEveryScreen) {
    host::GlyphAtlas atlas;
    if (!atlas.load(host::PresenterOptions{}.fontFile)) GTEST_SKIP() << "the DejaVu font is not installed";
    host::testing::Harness h(testsupport::gameOptions(/*projectContent=*/true));
    ASSERT_TRUE(h.loadScene("MainMenu"));
    host::SceneObject* grid = h.runtime().find("/Canvas/LevelGrid");
    ASSERT_NE(grid, nullptr);
    std::vector<host::SceneObject*> buttons;
    // Finding the prefix at position 0 keeps only names that start with "Level ", so other
    // children of the grid are left out.
    for (std::size_t i = 0; i < grid->childCount(); ++i)
        if (grid->child(i)->name().rfind("Level ", 0) == 0) buttons.push_back(grid->child(i));
    ASSERT_GE(buttons.size(), 12u) << "two-digit levels on the grid";

    // Landscape phones and desktops, a small old window, and a phone held upright.
    for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080), glm::vec2(800, 600), glm::vec2(720, 1280)}) {
        // The atlas is given a font size in screen pixels, so the text's own size has to be scaled
        // for each screen before its glyphs are measured.
        const float scale = host::referenceScale(screen.x, screen.y);
        std::vector<host::ScreenRect> rects, numbers, locks;
        for (host::SceneObject* button : buttons) {
            const host::Text* text = button->getComponent<host::Text>();
            host::SceneObject* lock = button->findChild("lock");
            ASSERT_NE(text, nullptr) << button->name();
            ASSERT_NE(lock, nullptr) << button->name();
            const host::ScreenRect rect = *host::layoutRect(*button, screen.x, screen.y);
            // The box starts inside out, so the first glyph sets both corners. A text that yields
            // no glyphs leaves lo above hi, which the assertion after the loop catches.
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (const host::GlyphAtlas::Quad& q :
                 atlas.arrange(text->text, rect, text->fontSize * scale, text->alignment, text->wrap)) {
                lo = glm::min(lo, q.topLeft);
                hi = glm::max(hi, q.topLeft + q.size);
            }
            ASSERT_LT(lo.x, hi.x) << button->name() << " shows its number";
            // The three lists grow together, one entry per button, so index i means the same
            // button in each of them and in the button list.
            rects.push_back(rect);
            numbers.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
            locks.push_back(*host::layoutRect(*lock, screen.x, screen.y));
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const std::string where = buttons[i]->name() + " at " + std::to_string(int(screen.x)) + "x" +
                                      std::to_string(int(screen.y)) + ": lock " + describe(locks[i]);
            EXPECT_GE(locks[i].x, 0.0f) << where;
            EXPECT_GE(locks[i].y, 0.0f) << where;
            EXPECT_LE(locks[i].x + locks[i].width, screen.x) << where;
            EXPECT_LE(locks[i].y + locks[i].height, screen.y) << where;
            for (std::size_t k = 0; k < buttons.size(); ++k) {
                // This check includes k equal to i: a lock must stay off its own button's number
                // too.
                EXPECT_FALSE(overlap(locks[i], numbers[k])) << where << ", number of " << buttons[k]->name() << " "
                                                            << describe(numbers[k]);
                // A lock is a child of its button and may lie on it, so only the other buttons'
                // rectangles are compared.
                if (k != i) {
                    EXPECT_FALSE(overlap(locks[i], rects[k])) << where << ", " << buttons[k]->name();
                }
            }
        }
    }
}

}  // namespace
