#include "flow/preferences.h"

#include "host/app/runtime.h"
#include "host/util/log.h"

namespace game {

// The keys, their order and their defaults are the saved format: changing any of them
// loses the players' progress.
struct Preferences::Key {
    const char* name;
    int Preferences::*field;
    int fallback;
};

const Preferences::Key Preferences::kKeys[8] = {
    {"level", &Preferences::_level, 1},
    {"levelUnlock", &Preferences::_levelUnlock, 1},
    {"score", &Preferences::_score, 0},
    {"rateUs", &Preferences::_rateUs, 1},
    {"control", &Preferences::_control, 1},
    {"swordSelected", &Preferences::_SwordSelected, 1},
    {"sword1Unlock", &Preferences::_Sword1Unlock, 0},
    {"sword2Unlock", &Preferences::_Sword2Unlock, 0},
};

std::unique_ptr<Preferences> Preferences::_instance;

namespace {

host::PreferenceStore* store() {
    host::Runtime* runtime = host::Runtime::current();
    if (!runtime) {
        host::log("Preferences: no runtime, so progress is neither read nor saved");
        return nullptr;
    }
    return &runtime->preferences();
}

}  // namespace

Preferences& Preferences::Instance() {
    if (!_instance) _instance.reset(new Preferences());
    // A save file that was locked at the start may open later with the real progress.
    if (const host::PreferenceStore* s = store(); s && s->generation() != _instance->_storeGeneration)
        _instance->Load();
    return *_instance;
}

void Preferences::resetStatics() { _instance.reset(); }

Preferences::Preferences() {
    for (const Key& key : kKeys) this->*key.field = key.fallback;
    Load();
}

void Preferences::Level(int value) {
    _level = value;
    Save();
}

void Preferences::LevelUnlock(int value) {
    _levelUnlock = value;
    Save();
}

void Preferences::Score(int value) {
    _score = value;
    Save();
}

void Preferences::RateUs(int value) {
    _rateUs = value;
    Save();
}

void Preferences::Control(int value) {
    _control = value;
    Save();
}

void Preferences::SwordSelected(int value) {
    _SwordSelected = value;
    Save();
}

void Preferences::Sword1Unlock(int value) {
    _Sword1Unlock = value;
    Save();
}

void Preferences::Sword2Unlock(int value) {
    _Sword2Unlock = value;
    Save();
}

void Preferences::Reset() {
    if (host::PreferenceStore* s = store()) {
        s->deleteAll();
        s->flush();
    }
    Load();
}

void Preferences::Load() {
    host::PreferenceStore* s = store();
    for (const Key& key : kKeys) this->*key.field = s ? s->getInt(key.name, key.fallback) : key.fallback;
    _storeGeneration = s ? s->generation() : 0;
}

// Writes all eight keys whatever changed, so the store holds the full record after the
// first write of any property.
void Preferences::Save() {
    host::PreferenceStore* s = store();
    if (!s) return;
    for (const Key& key : kKeys) s->setInt(key.name, this->*key.field);
    s->flush();
}

}  // namespace game
