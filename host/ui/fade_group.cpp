/*
 * Fades a group's opacity over time and answers what the groups around an object add up to.
 * crossFadeAlpha records the fade and onAnimate advances it; the free functions combine the
 * enabled groups from the object up to the root.
 */
#include "host/ui/fade_group.h"

#include <algorithm>

#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

void FadeGroup::crossFadeAlpha(float target, float seconds, bool realTime) {
    m_fadeFrom = alpha;
    m_fadeTo = target;
    m_fadeDuration = seconds;
    m_fadeElapsed = 0.0f;
    m_fadeRealTime = realTime;
    // Without a positive duration the target applies at once, which also keeps onAnimate from
    // dividing by zero.
    m_fading = seconds > 0.0f;
    if (!m_fading) alpha = target;
}

void FadeGroup::onAnimate() {
    if (!m_fading) return;
    const Clock& clock = services().clock();
    m_fadeElapsed += m_fadeRealTime ? clock.realDeltaTime() : clock.deltaTime();
    // Fading from 1 to 0 over 2 seconds, 0.5 elapsed gives t = 0.25 and alpha 0.75.
    const float t = std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
    alpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * t;
    if (t >= 1.0f) m_fading = false;
}

void FadeGroup::describe(TypeBuilder<FadeGroup>& t) {
    t.field("alpha", &FadeGroup::alpha);
    t.field("interactable", &FadeGroup::interactable);
    t.field("blocksPointer", &FadeGroup::blocksPointer);
}

namespace {

// A disabled group is skipped, but the walk goes on to its ancestors.
template <class Visit>
void forEachGroup(const SceneObject& object, Visit visit) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (const FadeGroup* g : o->getComponents<FadeGroup>())
            if (g->enabled()) visit(*g);
}

}  // namespace

float groupAlpha(const SceneObject& object) {
    float product = 1.0f;
    // Clamped per group, so an alpha of 1.5 cannot brighten what a parent at 0.5 dims.
    forEachGroup(object, [&](const FadeGroup& g) { product *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return product;
}

bool groupInteractable(const SceneObject& object) {
    bool all = true;
    forEachGroup(object, [&](const FadeGroup& g) { all = all && g.interactable; });
    return all;
}

bool groupBlocksPointer(const SceneObject& object) {
    bool all = true;
    forEachGroup(object, [&](const FadeGroup& g) { all = all && g.blocksPointer; });
    return all;
}

}  // namespace host
