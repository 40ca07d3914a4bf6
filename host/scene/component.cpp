/*
 * Connects a component to its object and to the run's services: time requests go to the scheduler
 * with the component as owner, and enabling reaches scripts through callbacks. services() needs
 * m_object to be set, and so does whatever is built on it.
 */
#include "host/scene/component.h"

#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/scheduler.h"
#include "host/util/log.h"

namespace host {

Component::~Component() {
    // A component that was never attached has no services to tell.
    if (m_object) m_object->services().componentDestroyed(*this);
}

Services& Component::services() const { return m_object->services(); }

bool Component::isActiveAndEnabled() const { return m_enabled && m_created && m_object->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    // The flag is stored even when the object is inactive; just the callback is skipped.
    m_enabled = enabled;
    if (!m_created || !m_object->activeInHierarchy()) return;
    // Set before the callback, so if onEnabled calls setEnabled(false), the nested call's value
    // stays.
    m_notifiedEnabled = enabled;
    if (enabled) {
        onEnabled();
    } else {
        onDisabled();
    }
}

std::uint64_t Component::startRoutine(Routine routine) {
    if (!m_created || !m_object->activeInHierarchy()) {
        log("Routine of " + m_type->name() + " on " + m_object->path() + " not started: the object is inactive");
        return 0;
    }
    return services().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(std::uint64_t id) { services().scheduler().stop(id); }

void Component::stopAllRoutines() { services().scheduler().stopRoutinesOf(*this); }

void Component::callLater(std::string_view name, float seconds, Value arg) {
    // The name is resolved now, not when the delay ends.
    const Operation* op = m_type->findOperation(name);
    if (!op) {
        log("No operation \"" + std::string(name) + "\" on " + m_type->name() + " (" + m_object->path() +
            "): delayed call dropped");
        return;
    }
    services().scheduler().scheduleCall(*this, *op, seconds, std::move(arg));
}

bool Component::isCallPending(std::string_view name) const {
    return m_object->services().scheduler().isCallPending(*this, name);
}

void Component::cancelCalls(std::string_view name) { services().scheduler().cancelCalls(*this, name); }

}  // namespace host
