#pragma once
// Which build the game believes it runs as. The desktop answers Desktop; a command-line
// option can make it answer as another build, for testing.

#include <optional>
#include <string_view>

namespace host {

enum class Platform { Desktop, WindowsDesktop, Android, IPhone };

/// "desktop", "windows", "android", "iphone".
[[nodiscard]] std::optional<Platform> platformNamed(std::string_view name);

}  // namespace host
