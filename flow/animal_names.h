#pragma once
// Texts of the match that speak of the animals say "{animals}", so that they name the species
// the player chose in the menu.

#include <string>
#include <vector>

namespace game {

/// `text` with every "{animals}" replaced by the name of the species chosen in the menu:
/// `animalId` (the saved "AnimalID") counts from 1 into `names`; 0 (nothing chosen) or a
/// number without a name names the first. Texts without the mark, or no names, come back as
/// they are.
[[nodiscard]] std::string withChosenAnimals(std::string text, const std::vector<std::string>& names, int animalId);

}  // namespace game
