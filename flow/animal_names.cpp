/*
 * Fills the chosen animal's name into a text by search and replace on its own copy.
 */
#include "flow/animal_names.h"

#include <string_view>


namespace game {

std::string withChosenAnimals(std::string text, const std::vector<std::string>& names, int animalId) {
    constexpr std::string_view kMark = "{animals}";
    if (names.empty() || text.find(kMark) == std::string::npos) return text;
    const bool named = animalId >= 1 && static_cast<std::size_t>(animalId) <= names.size();
    const std::string& name = named ? names[static_cast<std::size_t>(animalId - 1)] : names.front();
    // The search resumes behind the inserted name; otherwise a name containing the mark would be
    // replaced without end.
    for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + name.size()))
        text.replace(at, kMark.size(), name);
    return text;
}

}  // namespace game
