#include "host/scene/component.h"

#include "host/app/log.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"

namespace host {

Component::~Component() {
    if (m_object) m_object->runtime().componentDestroyed(*this);
}

Runtime& Component::runtime() const { return m_object->runtime(); }

bool Component::isActiveAndEnabled() const { return m_enabled && m_created && m_object->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (!m_created || !m_object->activeInHierarchy()) return;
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
    return runtime().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(std::uint64_t id) { runtime().scheduler().stop(id); }

void Component::stopAllRoutines() { runtime().scheduler().stopRoutinesOf(*this); }

void Component::callLater(std::string_view name, float seconds, Value arg) {
    const Operation* op = m_type->findOperation(name);
    if (!op) {
        log("No operation \"" + std::string(name) + "\" on " + m_type->name() + " (" + m_object->path() +
            "): delayed call dropped");
        return;
    }
    runtime().scheduler().scheduleCall(*this, *op, seconds, std::move(arg));
}

bool Component::isCallPending(std::string_view name) const {
    return m_object->runtime().scheduler().isCallPending(*this, name);
}

void Component::cancelCalls(std::string_view name) { runtime().scheduler().cancelCalls(*this, name); }

}  // namespace host
