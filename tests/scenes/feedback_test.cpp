// What a player sees and hears of the fight in the shipped match: a bite flashes the screen's
// edges with the bite sound, a hit splashes at the animal, a kill leaves its burst behind.
// The animals and their receivers are the shipped ones; only the touches are scripted.

#include <gtest/gtest.h>

#include <string>

#include "boat/bite_flash.h"
#include "boat/boat_health.h"
#include "creatures/animal_destroy.h"
#include "creatures/hit_body.h"
#include "creatures/hit_feedback.h"
#include "flow/preferences.h"
#include "host/audio/audio_source.h"
#include "host/kits/hit_receiver.h"
#include "host/physics/collider.h"
#include "host/render/particle_emitter.h"
#include "host/testing/harness.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;

SceneObject* childNamed(SceneObject& parent, const std::string& name) {
    for (const auto& c : parent.children())
        if (c->name() == name) return c.get();
    return nullptr;
}

struct Match {
    Match() : h(testsupport::gameOptions(/*projectContent=*/true)) {
        game::Preferences::Instance().Level(1);
        game::Preferences::Instance().LevelUnlock(1);
        loaded = h.loadScene("GamePlay");
        if (!loaded) return;
        h.step(2);
        boat = h.runtime().find("/Boat");
        flashObject = h.runtime().find("/Canvas/BiteFlash");
        flash = flashObject ? flashObject->getComponent<game::BiteFlash>() : nullptr;
        animals = h.runtime().find("/Levels/Level 1/Animals");
        shark = animals && !animals->children().empty() ? animals->children().front().get() : nullptr;
        SceneObject& arrow = h.runtime().createObject("Scripted Arrow");
        arrow.setTag("arrow");
        arrow.transform().setPosition({0.0f, -500.0f, 0.0f});
        arrowCollider = &arrow.addComponent<host::BoxCollider>();
    }

    // The first edge strip's opacity: they all fade together.
    [[nodiscard]] float stripAlpha() const {
        const host::Image* strip = flashObject->child(0)->getComponent<host::Image>();
        return strip ? strip->fadeAlpha() : -1.0f;
    }
    [[nodiscard]] int biteSounds() const { return flashObject->getComponent<host::AudioSource>()->playCount(); }

    void bite() {
        boat->getComponent<game::BoatHealth>()->onTriggerBegin(*shark->getComponent<host::Collider>());
    }
    void arrowStrike(glm::vec3 offset = glm::vec3(0.0f)) {
        arrowCollider->object().transform().setPosition(shark->transform().position() + offset);
        for (auto* receiver : shark->getComponents<host::Component>()) receiver->onTriggerBegin(*arrowCollider);
        // Back out of reach before the next physics step, so the contact counts once.
        arrowCollider->object().transform().setPosition({0.0f, -500.0f, 0.0f});
    }
    // Objects named `name` that exist right now, and the first of them.
    int count(const std::string& name, SceneObject** first = nullptr) {
        int n = 0;
        h.runtime().forEachObject([&](SceneObject& o) {
            if (o.name() != name) return;
            if (n++ == 0 && first) *first = &o;
        });
        return n;
    }

    host::testing::Harness h;
    bool loaded = false;
    SceneObject* boat = nullptr;
    SceneObject* flashObject = nullptr;
    game::BiteFlash* flash = nullptr;
    SceneObject* animals = nullptr;
    SceneObject* shark = nullptr;
    host::Collider* arrowCollider = nullptr;
};

TEST(Feedback, ABiteFlashesTheEdgesAndPlaysTheBiteSound) {
    Match m;
    ASSERT_TRUE(m.loaded);
    ASSERT_NE(m.flash, nullptr);
    ASSERT_NE(m.shark, nullptr);
    m.h.step(3);
    EXPECT_EQ(m.stripAlpha(), 0.0f) << "no flash before any bite";
    EXPECT_EQ(m.biteSounds(), 0);

    const float before = m.boat->getComponent<game::BoatHealth>()->healthImage->fillAmount();
    m.bite();
    m.h.step(2);
    EXPECT_LT(m.boat->getComponent<game::BoatHealth>()->healthImage->fillAmount(), before) << "the bite still costs health";
    EXPECT_GT(m.stripAlpha(), 0.5f);
    EXPECT_EQ(m.biteSounds(), 1);
    EXPECT_EQ(m.flashObject->getComponent<host::AudioSource>()->clip, "sounds/bite.wav");

    m.h.stepSeconds(1.5);
    EXPECT_EQ(m.stripAlpha(), 0.0f) << "the flash fades away";

    // A contact that costs nothing (the bar already empty) shows nothing.
    m.boat->getComponent<game::BoatHealth>()->healthImage->setFillAmount(0.0f);
    m.h.step(2);
    const int bites = m.flash->bites();
    m.bite();
    m.h.step(2);
    EXPECT_EQ(m.flash->bites(), bites);
}

TEST(Feedback, HitsSplashAtTheAnimal) {
    Match m;
    ASSERT_TRUE(m.loaded);
    ASSERT_NE(m.shark, nullptr);
    m.h.step(3);
    ASSERT_EQ(m.count("Hit Splash"), 0);

    // An arrow: the splash starts where the arrow is, on the animal, and sprays out of the
    // side the arrow went in.
    const host::Bounds volume = m.shark->getComponent<host::Collider>()->bounds();
    const glm::vec3 side(volume.size().x * 0.45f, 0.0f, 0.0f);
    m.arrowStrike(side);
    m.h.step(2);
    SceneObject* splash = nullptr;
    ASSERT_EQ(m.count("Hit Splash", &splash), 1);
    EXPECT_LT(glm::distance(splash->transform().position(), m.shark->transform().position()), 3.0f);
    EXPECT_GT(splash->getComponent<host::AudioSource>()->playCount(), 0);
    const glm::vec3 spray = splash->transform().rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_GT(glm::dot(spray, glm::vec3(1.0f, 0.0f, 0.0f)), 0.99f) << "out of the flank it struck";
    m.h.stepSeconds(1.5);

    // A bullet: the gun kit leaves the same splash at the hit point.
    auto* body = childNamed(*m.shark, "HitBox")->getComponent<game::Hit_Body>();
    ASSERT_NE(body, nullptr);
    host::RayHit hit;
    hit.collider = childNamed(*m.shark, "HitBox")->getComponent<host::Collider>();
    hit.point = m.shark->transform().position() + glm::vec3(0.0f, 0.5f, 0.0f);
    hit.normal = {0.0f, 1.0f, 0.0f};
    body->receiveHit(hit, host::Bullet{});
    m.h.step(2);
    EXPECT_EQ(m.count("Hit Splash"), 1);

    // Each splash removes itself.
    m.h.stepSeconds(1.5);
    EXPECT_EQ(m.count("Hit Splash"), 0);
}

TEST(Feedback, AKillLeavesItsBurstAndSinksTheBody) {
    Match m;
    ASSERT_TRUE(m.loaded);
    ASSERT_NE(m.shark, nullptr);
    m.h.step(3);
    // The species' model draws the animal (nothing chosen in the menu sends sharks).
    SceneObject* model = childNamed(*m.shark, "Shark");
    ASSERT_NE(model, nullptr);
    const float bodyY = childNamed(*model, "Body")->transform().localPosition().y;
    const float barY = childNamed(*m.shark, "HealthBar")->transform().localPosition().y;

    // Six arrows kill a shark (five steps of 0.2 leave a remainder).
    for (int i = 0; i < 6 && m.count("Kill Burst") == 0; ++i) {
        m.arrowStrike();
        m.h.step(1);
    }
    m.h.step(1);
    SceneObject* burst = nullptr;
    ASSERT_EQ(m.count("Kill Burst", &burst), 1);
    EXPECT_TRUE(model->getComponent<game::DeathEffect>()->dead());
    EXPECT_NE(burst->getComponent<host::ParticleEmitter>(), nullptr);
    EXPECT_LT(childNamed(*model, "Body")->transform().localPosition().y, bodyY) << "the body sinks";
    EXPECT_EQ(childNamed(*m.shark, "HealthBar")->transform().localPosition().y, barY) << "only drawn parts move";

    // The animal goes as before; its burst outlives it, then goes too.
    const host::Handle<SceneObject> shark = m.shark;
    m.h.stepSeconds(0.5);
    EXPECT_FALSE(shark) << "removed 0.3 s after the kill, as before";
    EXPECT_EQ(m.count("Kill Burst"), 1);
    m.h.stepSeconds(1.5);
    EXPECT_EQ(m.count("Kill Burst"), 0);
}

}  // namespace
