/*
 * Overwrites, on the first frame, whatever value the flag held before.
 */
#include "boat/ponit.h"

#include "host/reflect/type_info.h"

namespace game {

void Ponit::describe(host::TypeBuilder<Ponit>& t) { t.field("Assigned", &Ponit::Assigned); }

void Ponit::onFirstFrame() { Assigned = false; }

}  // namespace game
