#pragma once
// The mix's fixed rules: the two groups every source belongs to, and how music steps aside
// for newer music and dips under a sting.

#include <optional>
#include <string_view>

namespace host {

/// The two volumes the player sets; every source belongs to one.
enum class SoundGroup { Effects, Music };

/// The group an AudioSource names ("music" or "effects"); none for any other text.
[[nodiscard]] std::optional<SoundGroup> soundGroupNamed(std::string_view name);

/// Music under a source that ducks it (a result sting).
inline constexpr float kDuckedMusic = 0.25f;
/// Seconds for newer music to take over from the music before it, and back.
inline constexpr float kMusicTakeoverSeconds = 1.5f;
/// Seconds for the music to dip under a sting, and to come back after it.
inline constexpr float kDuckSeconds = 0.15f;
inline constexpr float kUnduckSeconds = 0.8f;

}  // namespace host
