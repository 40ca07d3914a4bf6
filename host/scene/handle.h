#pragma once
// Generational handles: the only way to keep a scene object or component across frames.

#include <cstdint>
#include <vector>

namespace host {

/// Base of everything a Handle can point at. Each instance takes a slot in a process-wide
/// table; destroying it bumps the slot's generation so every old handle reads as gone.
/// Slots are never handed back to an earlier generation, so handles from an earlier
/// Runtime stay dead as well.
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();

    [[nodiscard]] std::uint32_t slotIndex() const { return m_index; }
    [[nodiscard]] std::uint32_t slotGeneration() const { return m_generation; }

    /// The live object in `index` if its generation still matches, else null.
    static Tracked* lookup(std::uint32_t index, std::uint32_t generation);

private:
    std::uint32_t m_index;
    std::uint32_t m_generation;
};

/// A weak reference that knows whether its target still exists. `get()` is null once the
/// target is destroyed (a removed object, a component of a removed object, an unloaded scene).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) {
            const Tracked* t = target;
            m_index = t->slotIndex();
            m_generation = t->slotGeneration();
        }
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    [[nodiscard]] T* get() const {
        if (m_generation == 0) return nullptr;
        Tracked* t = Tracked::lookup(m_index, m_generation);
        return t ? static_cast<T*>(t) : nullptr;
    }
    [[nodiscard]] bool exists() const { return get() != nullptr; }
    explicit operator bool() const { return exists(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    /// Same target (or both empty), whether or not it still exists.
    friend bool operator==(const Handle& a, const Handle& b) {
        return a.m_index == b.m_index && a.m_generation == b.m_generation;
    }
    void reset() { *this = Handle(); }

private:
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;  // 0: never pointed at anything
};

}  // namespace host
