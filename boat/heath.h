#pragma once
// The boat's health with a vanishing step: it behaves like BoatHealth, but a contact costs
// 10^-14, which a single-precision bar cannot show. Only a bar the scene set to 0 ends the
// match, on the first animal contact.

#include "boat/boat_health.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Heath final : public BoatHealth {
public:
    static void describe(host::TypeBuilder<Heath>& t);

protected:
    // Any fill amount above about 2.4e-7 is left unchanged by this subtraction.
    [[nodiscard]] float step() const override { return 0.00000000000001f; }
};

}  // namespace game
