#pragma once
// Trigger and contact moments. After each step the touching collider pairs are compared
// with the previous step's: new pairs begin, pairs still touching stay (once per step),
// pairs gone end. Moments go out after the step in pair order, exactly once each.

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "host/physics/contact.h"
#include "host/physics/physics_world.h"
#include "host/scene/handle.h"

namespace host::detail {

struct ColliderBody;

/// Who hears the end of a pair cut short by a removal or a trigger switch.
enum class EndDelivery {
    OtherSide,  // the side being removed or turned off hears nothing
    BothSides,  // both still exist (a trigger switched to solid)
    Nobody,     // the world itself is going away
};

class ContactTracker {
public:
    /// Reads Bullet's manifolds after a step and queues the moments of that step.
    void collect(PhysicsWorld::Impl& world);
    /// Delivers the queued moments. A moment may turn objects off; what that ends is
    /// delivered at once and nothing more of it follows.
    void dispatch();
    /// Ends every pair of collider `id`.
    void purge(std::uint32_t id, EndDelivery delivery);
    /// While held, the ends that purges find wait (the world is mid-change).
    void hold() { ++m_holding; }
    void release();

    [[nodiscard]] std::size_t pairCount() const { return m_pairs.size(); }

private:
    struct Key {
        std::uint32_t a = 0;  // the lower collider id
        std::uint32_t b = 0;
        bool trigger = false;
        auto operator<=>(const Key&) const = default;
    };
    struct Pair {
        Handle<Collider> a;
        Handle<Collider> b;
        std::uint64_t serial = 0;
        bool announced = false;  // its begin went out
    };
    enum class Moment { Begin, Stay, End };
    struct Event {
        Key key;
        std::uint64_t serial = 0;
        Moment moment = Moment::Begin;
        Handle<Collider> a;
        Handle<Collider> b;
        bool toA = true;
        bool toB = true;
        std::vector<ContactPoint> points;  // as `a` sees them: normals from b towards a
        glm::vec3 relativeVelocity{0.0f};  // of a relative to b
        float impulse = 0.0f;
    };

    struct Touching {
        Key key;
        ColliderBody* a = nullptr;
        ColliderBody* b = nullptr;
        std::vector<ContactPoint> points;
        float impulse = 0.0f;
    };

    void deliver(const Event& e);
    [[nodiscard]] bool current(const Event& e) const;

    std::map<Key, Pair> m_pairs;
    std::vector<Event> m_queued;
    std::vector<Event> m_held;
    std::vector<Touching> m_touching;  // reused by collect
    std::uint64_t m_purges = 0;         // pairs cut short so far: a change means look again
    int m_holding = 0;
    std::uint64_t m_serial = 0;
};

}  // namespace host::detail
