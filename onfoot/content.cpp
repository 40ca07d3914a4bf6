/*
 * Registers the marker with an empty description, as it has no fields.
 */
#include "onfoot/content.h"

#include "host/reflect/type_info.h"

namespace game {

void Content::describe(host::TypeBuilder<Content>&) {}

}  // namespace game
