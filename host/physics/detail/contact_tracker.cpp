/*
 * Turns Bullet's contact points into begin, stay and end callbacks on the components of two
 * colliders. collect reduces the manifolds to one entry per touching pair, compares these with the
 * pairs already known and queues the moments; dispatch then delivers them. purge can remove a
 * collider's pairs between the two or from inside a callback, so queued begins and stays carry a
 * serial that is checked against the living pair. An end goes out only for a pair whose begin was
 * sent, and ends from purge wait while m_holding is above zero.
 */
#include "host/physics/detail/contact_tracker.h"

#include <algorithm>
#include <array>
#include <optional>

#include "host/physics/collider.h"
#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/world_impl.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"

namespace host::detail {
namespace {

// A resting contact hovers a hair either side of zero distance from step to step; within this
// (or when the solver pushed them apart, even a step before they met) a pair touches.
constexpr float kTouchingDistance = 1.0e-3f;

bool touching(const btManifoldPoint& p) {
    return p.getDistance() <= kTouchingDistance || p.getAppliedImpulse() > 0.0f;
}

}  // namespace

void ContactTracker::collect(PhysicsWorld::Impl& world) {
    // One entry per run of points of one pair; compound bodies give one manifold per child
    // pair, so entries of the same pair are merged after sorting.
    std::vector<Touching>& now = m_touching;
    now.clear();
    btCollisionDispatcher& dispatcher = *world.dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // One side without contact response is enough to make the pair a trigger, whose moments go
        // to the trigger callbacks instead.
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (!touching(p)) continue;  // near, not touching
            ColliderBody* c0 = world.colliderOf(o0, p.m_index0);
            ColliderBody* c1 = world.colliderOf(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // The lower id becomes a, whichever order Bullet has the bodies in, so a pair keeps
            // one key from step to step: ids 7 and 3 give a = 3 and b = 7 with swapped true, and
            // the normal is turned to match.
            const bool swapped = c1->id < c0->id;
            const Key key{swapped ? c1->id : c0->id, swapped ? c0->id : c1->id, trigger};
            if (now.empty() || !(now.back().key == key)) now.push_back({key, swapped ? c1 : c0, swapped ? c0 : c1, {}, 0.0f});
            if (trigger) continue;  // trigger moments carry no points
            Touching& t = now.back();
            // Bullet's normal points from body 1 towards body 0; ours from b towards a.
            const glm::vec3 normal = toGlm(p.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
            const glm::vec3 point = 0.5f * (toGlm(p.getPositionWorldOnA()) + toGlm(p.getPositionWorldOnB()));
            t.points.push_back({point, normal, p.getDistance()});
            t.impulse += p.getAppliedImpulse();
        }
    }
    // Stable, so that points of equal keys are merged in manifold order; the first of them later
    // gives the relative velocity.
    std::stable_sort(now.begin(), now.end(), [](const Touching& x, const Touching& y) { return x.key < y.key; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Compacts in place: for keys A, A, B the second A is merged into slot 0, B moves to slot
        // 1 and the list is cut to 2.
        if (kept > 0 && now[kept - 1].key == now[i].key) {
            Touching& into = now[kept - 1];
            into.points.insert(into.points.end(), now[i].points.begin(), now[i].points.end());
            into.impulse += now[i].impulse;
        } else if (kept != i) {
            now[kept++] = std::move(now[i]);
        } else {
            ++kept;
        }
    }
    now.resize(kept);

    // Walk both in order together: the moments come out in pair order.
    auto was = m_pairs.begin();
    auto is = now.begin();
    while (was != m_pairs.end() || is != now.end()) {
        // With known pairs 1-2 and 1-3 and touching pairs 1-3 and 2-4, 1-2 ends, 1-3 stays and 2-4
        // begins. This needs both sequences in the same key order.
        const bool ended = is == now.end() || (was != m_pairs.end() && was->first < is->key);
        const bool began = !ended && (was == m_pairs.end() || is->key < was->first);
        if (ended) {
            // A pair that parts before its begin was delivered disappears without an end.
            if (was->second.announced) {
                Event e;
                e.key = was->first;
                e.moment = Moment::End;
                e.a = was->second.a;
                e.b = was->second.b;
                m_queued.push_back(std::move(e));
            }
            was = m_pairs.erase(was);
            continue;
        }
        Touching& t = *is;
        Event e;
        e.key = t.key;
        e.points = std::move(t.points);
        e.impulse = t.impulse;
        if (began) {
            Pair pair{Handle<Collider>(t.a->self), Handle<Collider>(t.b->self), ++m_serial, false};
            e.moment = Moment::Begin;
            e.a = pair.a;
            e.b = pair.b;
            e.serial = pair.serial;
            if (!e.points.empty()) {
                const glm::vec3 p = e.points.front().point;
                e.relativeVelocity = world.velocityAt(*t.a, p) - world.velocityAt(*t.b, p);
            }
            // Inserting beside was leaves that iterator on the next known pair, which is still to
            // be compared.
            m_pairs.emplace_hint(was, t.key, pair);
        } else {
            e.moment = Moment::Stay;
            e.a = was->second.a;
            e.b = was->second.b;
            e.serial = was->second.serial;
            ++was;
        }
        m_queued.push_back(std::move(e));
        ++is;
    }
}

// A pair that was purged and has begun again has the same key but a new serial, so moments of its
// earlier life no longer match.
bool ContactTracker::current(const Event& e) const {
    const auto it = m_pairs.find(e.key);
    return it != m_pairs.end() && it->second.serial == e.serial;
}

void ContactTracker::dispatch() {
    std::vector<Event> events;
    // Callbacks may change the tracker while this runs, so the queue is emptied into a local list
    // first.
    events.swap(m_queued);
    for (const Event& e : events) {
        // Ends are not looked up, because collect has already erased their pairs.
        if (e.moment != Moment::End) {
            auto it = m_pairs.find(e.key);
            if (it == m_pairs.end() || it->second.serial != e.serial) continue;  // cut short meanwhile
            // Set before delivery, so that a purge from within the begin callback still produces
            // the matching end.
            if (e.moment == Moment::Begin) it->second.announced = true;
            if (!it->second.announced) continue;
        }
        deliver(e);
    }
}

void ContactTracker::purge(std::uint32_t id, EndDelivery delivery) {
    // Take the pairs out first: the ends may turn more objects off and purge again.
    std::vector<Event> ends;
    for (auto it = m_pairs.begin(); it != m_pairs.end();) {
        if (it->first.a != id && it->first.b != id) {
            ++it;
            continue;
        }
        if (it->second.announced && delivery != EndDelivery::Nobody) {
            Event e;
            e.key = it->first;
            e.moment = Moment::End;
            e.a = it->second.a;
            e.b = it->second.b;
            if (delivery == EndDelivery::OtherSide) {
                // The side being purged is not told: purging id 5 from pair 3-5 leaves toA true
                // and toB false.
                e.toA = it->first.a != id;
                e.toB = it->first.b != id;
            }
            ends.push_back(std::move(e));
        }
        it = m_pairs.erase(it);
        ++m_purges;
    }
    for (Event& e : ends) {
        if (m_holding > 0) {
            m_held.push_back(std::move(e));
        } else {
            deliver(e);
        }
    }
}

void ContactTracker::release() {
    // Holds nest: with m_holding at 2 the first call only lowers it to 1 and the second delivers.
    if (--m_holding > 0) return;
    std::vector<Event> held;
    held.swap(m_held);
    for (const Event& e : held) deliver(e);
}

void ContactTracker::deliver(const Event& e) {
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? e.toA : e.toB)) continue;
        const Handle<Collider>& selfHandle = side == 0 ? e.a : e.b;
        const Handle<Collider>& otherHandle = side == 0 ? e.b : e.a;
        Collider* self = selfHandle.get();
        // A side is skipped when its own collider or the other one is gone, even for an end.
        if (!self || !otherHandle.exists()) continue;

        // The collider's object, then its body's object when that is another one.
        std::array<Handle<SceneObject>, 2> receivers{self->object().handle(), nullptr};
        if (RigidBody* body = self->attachedRigidBody(); body && &body->object() != &self->object())
            receivers[1] = body->object().handle();

        std::optional<Contact> contact;  // built once per side, for the first receiver that hears it
        std::uint64_t checked = m_purges;
        std::vector<Handle<Component>> components;
        for (const Handle<SceneObject>& r : receivers) {
            SceneObject* receiver = r.get();
            if (!receiver) continue;
            components.clear();
            // Callbacks may add or destroy components, so handles are copied first and each is
            // resolved just before its call.
            for (const auto& c : receiver->components()) components.push_back(c->handle());
            for (const Handle<Component>& h : components) {
                Component* c = h.get();
                if (!c || !c->isActiveAndEnabled()) continue;
                // An earlier receiver may have cut the pair short: its end has gone out.
                if (e.moment != Moment::End && checked != m_purges) {
                    // Returning also skips the other side, which would otherwise hear a begin or
                    // stay after the pair was removed.
                    if (!current(e)) return;
                    checked = m_purges;
                }
                // Looked up again for each component, since an earlier callback may have destroyed
                // either collider.
                self = selfHandle.get();
                Collider* other = otherHandle.get();
                if (!self || !other) return;
                if (e.key.trigger) {
                    switch (e.moment) {
                        case Moment::Begin: c->onTriggerBegin(*other); break;
                        case Moment::Stay: c->onTriggerStay(*other); break;
                        case Moment::End: c->onTriggerEnd(*other); break;
                    }
                    continue;
                }
                if (!contact) {
                    contact.emplace();
                    contact->points = e.points;
                    contact->impulse = e.impulse;
                    // The event is stored as seen from a; for b the relative velocity and the
                    // normals change sign, so (2, 0, 0) becomes (-2, 0, 0).
                    contact->relativeVelocity = side == 0 ? e.relativeVelocity : -e.relativeVelocity;
                    if (side == 1)
                        for (ContactPoint& p : contact->points) p.normal = -p.normal;
                }
                contact->collider = self;
                contact->other = other;
                contact->otherBody = other->attachedRigidBody();
                switch (e.moment) {
                    case Moment::Begin: c->onContactBegin(*contact); break;
                    case Moment::Stay: c->onContactStay(*contact); break;
                    case Moment::End: c->onContactEnd(*contact); break;
                }
            }
        }
    }
}

}  // namespace host::detail
