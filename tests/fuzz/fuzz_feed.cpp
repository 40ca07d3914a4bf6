// Promotion feeds from the fuzzer, read by the promotion icon as the main menu reads the
// shipped feed: a bad feed must end in one error line and no icon, never a crash.

#include <chrono>
#include <thread>

#include "ads/promo_icon.h"
#include "fuzz_support.h"

namespace {

host::testing::Harness& feedHarness() {
    static host::testing::Harness& h = [&]() -> host::testing::Harness& {
        host::testing::Harness& made = fuzzsupport::harness();
        std::filesystem::create_directories(made.contentDir() / "promo");
        std::filesystem::copy(std::filesystem::path(REEFGUARD_SOURCE_CONTENT_DIR) / "promo" / "thumbs",
                              made.contentDir() / "promo" / "thumbs", std::filesystem::copy_options::recursive);
        const std::string feed = "file://" + (made.contentDir() / "promo" / "feed.xml").string();
        made.writeContent("scenes/Promo.json", R"({"objects": [{"name": "Icon",
            "components": [{"type": "FadeGroup"}, {"type": "PromoIcon", "gameName": "Caption#Text",
                            "promoImage": "Thumb#RawImage", "crossPromoXMLUrlWeb": ")" + feed + R"("}],
            "children": [{"name": "Thumb", "components": [{"type": "RawImage"}]},
                         {"name": "Caption", "components": [{"type": "Text"}]}]}]})");
        return made;
    }();
    return h;
}

// Frames until no fetch has been running for a few frames (thumbnails start after the feed).
void settle(host::testing::Harness& h) {
    int idle = 0;
    for (int frame = 0; frame < 400 && idle < 3; ++frame) {
        h.step();
        idle = h.runtime().web().activeCount() == 0 ? idle + 1 : 0;
        if (idle == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::testing::Harness& h = feedHarness();
    h.writeContent("promo/feed.xml", fuzzsupport::asText(data, size));
    if (!h.loadScene("Promo")) return 0;  // the icon reads the feed on its first frame
    settle(h);
    // A click opens the game shown and reads the feed again, one game further on.
    if (host::SceneObject* icon = h.runtime().find("/Icon"))
        if (auto* promo = icon->getComponent<game::PromoIcon>()) (void)h.runtime().call(*promo, "goPromoGame");
    settle(h);
    h.clearLog();
    return 0;
}
