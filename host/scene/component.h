#pragma once
// The base of every script component, and the moments at which the host calls it.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/reflect/value.h"
#include "host/scene/handle.h"
#include "host/time/routine.h"

namespace host {

class Collider;
class Gui;
class Runtime;
struct Contact;
class SceneObject;
class Services;
class TypeInfo;

class Component : public Tracked {
public:
    Component() = default;
    ~Component() override;

    [[nodiscard]] SceneObject& object() const { return *m_object; }
    /// What the host's own components reach of the running game.
    [[nodiscard]] Services& services() const;
    /// The whole run, for the game's components: defined in host/app/runtime.h, so only
    /// code above the host can call it.
    [[nodiscard]] inline Runtime& runtime() const;
    [[nodiscard]] const TypeInfo& type() const { return *m_type; }
    [[nodiscard]] Handle<Component> handle() { return Handle<Component>(this); }

    [[nodiscard]] bool enabled() const { return m_enabled; }
    /// Turning a component off calls onDisabled; its routines keep running (turn the object
    /// off to end them).
    void setEnabled(bool enabled);
    /// Enabled and on an object that is active in hierarchy: the host calls its moments.
    [[nodiscard]] bool isActiveAndEnabled() const;

    // ---- host moments (see the frame order in host/app/runtime.h) ----
    /// Once, when the object is created, or first activated if it was created inactive;
    /// before any component of its scene has its first frame.
    virtual void onCreate() {}
    /// Once, at the first frame in which the component is enabled on an active object.
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    /// After all per-frame work of the frame.
    virtual void afterFrame() {}
    /// Every fixed physics step, before the world steps.
    virtual void onPhysicsStep() {}
    virtual void onTriggerBegin(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerEnd(Collider& /*other*/) {}
    /// Collisions of this object's solid colliders (points and normals every step; the
    /// relative velocity on the first).
    virtual void onContactBegin(const Contact& /*contact*/) {}
    virtual void onContactStay(const Contact& /*contact*/) {}
    virtual void onContactEnd(const Contact& /*contact*/) {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    /// Draw immediate-mode GUI; called once a frame after the scene is drawn.
    virtual void onGui(Gui& /*gui*/) {}
    /// The application is quitting.
    virtual void onQuit() {}
    /// For the runtime's own components (animation, fades, path followers, particles):
    /// they advance here, after routines and before afterFrame.
    virtual void onAnimate() {}

    // ---- time services ----
    /// Runs `routine` at once up to its first wait, then from the frame loop. The routine
    /// belongs to this component's object: it ends when the object is removed or turned off.
    /// Returns 0 (and logs) when the object is inactive.
    std::uint64_t startRoutine(Routine routine);
    void stopRoutine(std::uint64_t id);
    void stopAllRoutines();
    /// Runs this component's operation `name` once after `seconds` of game time. An unknown
    /// name is logged and nothing is scheduled.
    void callLater(std::string_view name, float seconds, Value arg = {});
    [[nodiscard]] bool isCallPending(std::string_view name) const;
    void cancelCalls(std::string_view name);

private:
    friend class SceneObject;
    friend class Runtime;
    friend class SceneBuilder;

    SceneObject* m_object = nullptr;
    const TypeInfo* m_type = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_firstFrameDone = false;
    bool m_notifiedEnabled = false;  // onEnabled was the last of onEnabled/onDisabled called
    std::size_t m_orderIndex = 0;  // place in the runtime's creation order
};

}  // namespace host
