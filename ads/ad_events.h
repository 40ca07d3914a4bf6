#pragma once
// Event names for the ad SDK's event reporting. The game sends none of them yet; they are
// kept beside the ad manager for when it does.

namespace game {

struct AdEvents {
    struct EventNames {
        static constexpr const char* UserLoggedIn = "login";
        static constexpr const char* UserCreatedAccount = "registration";
        static constexpr const char* UserCompletedTutorial = "tutorial";
        static constexpr const char* UserCompletedLevel = "level";
        static constexpr const char* UserCompletedAchievement = "achievement";
        static constexpr const char* UserSpentVirtualCurrency = "vcpurchase";
        static constexpr const char* UserCompletedInAppPurchase = "iap";
        static constexpr const char* UserSentInvitation = "invite";
        static constexpr const char* UserSharedLink = "share";
    };
};

}  // namespace game
