#pragma once
// A small clickable icon that advertises another of the studio's games. It reads the
// promotion feed, shows the next game of a rotation that lasts the whole run and opens that
// game's link on a click. It stays invisible until a thumbnail has arrived, so a missing
// network or a bad feed simply leaves no icon on screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/time/routine.h"
#include "host/ui/raw_image.h"
#include "host/ui/text.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

/// The icon hides and shows itself through a FadeGroup on its own object.
class PromoIcon : public host::Component {
public:
    /// The feed addresses default to the promotion server of the settings.
    PromoIcon();

    // Designer fields.
    /// Caption under the thumbnail; receives promoText.
    host::Handle<host::Text> gameName;
    /// Receives the downloaded thumbnail.
    host::Handle<host::RawImage> promoImage;
    std::string crossPromoXMLUrlAndroid;
    std::string crossPromoXMLUrlIOS;
    /// Every platform other than Android and iPhone.
    std::string crossPromoXMLUrlWeb;

    /// Number of games in the rotation; a feed's count element overwrites it.
    int countAds = 3;
    // The picked game, as the feed describes it.
    std::string promoText;
    std::string thumbURL;
    std::string link;

    /// Number of the game picked last (0 before the first feed). Shared by every icon and
    /// kept across scene loads for the whole run.
    static double pickGame;

    /// The click: opens the game's link and reads the feed again for the next game.
    void goPromoGame();

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<PromoIcon>& t);
    static void resetStatics();

private:
    host::Routine readFeed();
    host::Routine setThumb(std::string feedAddress);
    [[nodiscard]] const std::string& feedAddress() const;
    void setVisible(bool visible);

    // Feeds in a row whose picked game was this game itself. A feed that lists only this game
    // would otherwise be fetched again and again for the rest of the run.
    int m_selfMatchesInARow = 0;
};

/// A whole decimal number in the signed 16-bit range, with an optional sign and optional
/// surrounding white space (" -12 "); none for anything else ("1.5", "0x10", "40000", "").
[[nodiscard]] std::optional<std::int16_t> parseInt16(std::string_view text);

}  // namespace game
