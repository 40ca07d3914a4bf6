/*
 * Turns a platform's name into its enum value by exact, case-sensitive match; unknown or empty
 * text gives nullopt.
 */
#include "host/app/platform.h"

namespace host {

std::optional<Platform> platformNamed(std::string_view name) {
    if (name == "desktop") return Platform::Desktop;
    if (name == "windows") return Platform::WindowsDesktop;
    if (name == "android") return Platform::Android;
    if (name == "iphone") return Platform::IPhone;
    return std::nullopt;
}

}  // namespace host
