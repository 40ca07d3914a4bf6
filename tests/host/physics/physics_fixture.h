#pragma once
// Small helpers shared by the physics tests: objects with colliders, a recorder of the
// moments an object hears, and stepping by physics steps rather than frames.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "host/physics/character_controller.h"
#include "host/physics/collider.h"
#include "host/physics/contact.h"
#include "host/physics/rigid_body.h"
#include "host/testing/harness.h"

namespace physics_test {

using host::BoxCollider;
using host::Collider;
using host::Contact;
using host::RigidBody;
using host::SceneObject;
using host::testing::Harness;

/// Runs frames until `steps` more physics steps have happened (a 1/60 s frame runs at most one).
inline void stepPhysics(Harness& h, int steps) {
    const std::uint64_t target = h.runtime().physics().stepCount() + static_cast<std::uint64_t>(steps);
    while (h.runtime().physics().stepCount() < target) h.step();
}

inline std::uint64_t stepsOf(Harness& h) { return h.runtime().physics().stepCount(); }

/// Every moment an object hears, with the step it came in.
struct Moments : host::Component {
    struct Entry {
        std::string what;   // "trigger begin", "contact stay", ...
        std::string other;  // the other collider's object
        std::string own;    // the receiver's own collider's object (contacts)
        std::uint64_t step = 0;
        std::vector<host::ContactPoint> points;
        glm::vec3 relativeVelocity{0.0f};
        float impulse = 0.0f;
        bool otherHasBody = false;
    };
    std::vector<Entry> entries;

    void note(std::string what, Collider& other) {
        entries.push_back({std::move(what), other.object().name(), "", runtime().physics().stepCount(), {}, {}, 0.0f,
                           other.attachedRigidBody() != nullptr});
    }
    void note(std::string what, const Contact& c) {
        entries.push_back({std::move(what), c.other->object().name(), c.collider->object().name(),
                           runtime().physics().stepCount(), c.points, c.relativeVelocity, c.impulse,
                           c.otherBody != nullptr});
    }
    void onTriggerBegin(Collider& o) override { note("trigger begin", o); }
    void onTriggerStay(Collider& o) override { note("trigger stay", o); }
    void onTriggerEnd(Collider& o) override { note("trigger end", o); }
    void onContactBegin(const Contact& c) override { note("contact begin", c); }
    void onContactStay(const Contact& c) override { note("contact stay", c); }
    void onContactEnd(const Contact& c) override { note("contact end", c); }

    [[nodiscard]] int count(std::string_view what, std::string_view other = {}) const {
        int n = 0;
        for (const Entry& e : entries)
            if (e.what == what && (other.empty() || e.other == other)) ++n;
        return n;
    }
    [[nodiscard]] const Entry* first(std::string_view what) const {
        for (const Entry& e : entries)
            if (e.what == what) return &e;
        return nullptr;
    }
    [[nodiscard]] std::vector<std::string> sequence() const {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.what + " " + e.other);
        return out;
    }
};

inline SceneObject& object(Harness& h, const std::string& name, glm::vec3 position, SceneObject* parent = nullptr) {
    SceneObject& o = h.runtime().createObject(name, parent);
    o.transform().setPosition(position);
    return o;
}

/// A box collider on a new object (static unless a body is added).
inline BoxCollider& box(Harness& h, const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
    return object(h, name, position).addComponent<BoxCollider>([&](BoxCollider& b) {
        b.size = size;
        b.isTrigger = trigger;
    });
}

/// A dynamic 1 kg sphere; gravity off unless asked.
inline RigidBody& ball(Harness& h, const std::string& name, glm::vec3 position, float radius = 0.25f,
                       bool gravity = false) {
    SceneObject& o = object(h, name, position);
    o.addComponent<host::SphereCollider>([&](host::SphereCollider& s) { s.radius = radius; });
    return o.addComponent<RigidBody>([&](RigidBody& b) { b.useGravity = gravity; });
}

/// Layers for tests that need more than "Default".
inline void useLayers(Harness& h, std::string_view json) {
    h.writeContent("config/layers.json", json);
    h.restart();
}

}  // namespace physics_test
