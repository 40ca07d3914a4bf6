#pragma once
// The player's saved progress: the level to play, the highest unlocked level and a few
// counters and flags. Every change is written to the preference store and flushed at once,
// so progress survives the game being killed right after it.

#include <cstdint>
#include <memory>

namespace game {

class Preferences {
public:
    /// The one progress record of the run, created (and loaded) on first access.
    static Preferences& Instance();

    // Each write stores the value unchanged (no validation) and saves all eight keys.
    [[nodiscard]] int Level() const { return _level; }
    void Level(int value);
    [[nodiscard]] int LevelUnlock() const { return _levelUnlock; }
    void LevelUnlock(int value);
    [[nodiscard]] int Score() const { return _score; }
    void Score(int value);
    [[nodiscard]] int RateUs() const { return _rateUs; }
    void RateUs(int value);
    [[nodiscard]] int Control() const { return _control; }
    void Control(int value);
    [[nodiscard]] int SwordSelected() const { return _SwordSelected; }
    void SwordSelected(int value);
    [[nodiscard]] int Sword1Unlock() const { return _Sword1Unlock; }
    void Sword1Unlock(int value);
    [[nodiscard]] int Sword2Unlock() const { return _Sword2Unlock; }
    void Sword2Unlock(int value);

    /// Deletes every key of the store (not only these eight), then reads the defaults back.
    /// Nothing is written until the next property write.
    void Reset();

    static void resetStatics();

private:
    struct Key;
    static const Key kKeys[8];

    Preferences();
    void Load();
    void Save();

    int _level;
    int _levelUnlock;
    int _score;
    int _rateUs;
    int _control;
    int _SwordSelected;
    int _Sword1Unlock;
    int _Sword2Unlock;
    std::uint64_t _storeGeneration = 0;  // the store's values that the fields were read from

    static std::unique_ptr<Preferences> _instance;
};

}  // namespace game
