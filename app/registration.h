#pragma once
// The one list of every component type and process-wide static of the game.

namespace host {
class TypeRegistry;
}

namespace app {

void registerGameTypes(host::TypeRegistry& types);

}  // namespace app
