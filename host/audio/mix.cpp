/*
 * Group names match exactly, case included; any other text gives none.
 */
#include "host/audio/mix.h"

namespace host {

std::optional<SoundGroup> soundGroupNamed(std::string_view name) {
    if (name == "effects") return SoundGroup::Effects;
    if (name == "music") return SoundGroup::Music;
    return std::nullopt;
}

}  // namespace host
