/*
 * Registers only the BoatHealth base, because the class adds no fields.
 */
#include "boat/heath.h"

#include "host/reflect/type_info.h"

namespace game {

void Heath::describe(host::TypeBuilder<Heath>& t) { t.base<BoatHealth>(); }

}  // namespace game
