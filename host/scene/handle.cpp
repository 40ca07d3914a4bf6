#include "host/scene/handle.h"

namespace host {
namespace {

struct Slot {
    Tracked* live = nullptr;
    std::uint32_t generation = 0;
};

// Process-wide: handles must stay comparable across Runtimes (a fresh Runtime never
// revives an old handle because generations only grow).
struct SlotTable {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
};

SlotTable& table() {
    static SlotTable t;
    return t;
}

}  // namespace

Tracked::Tracked() {
    SlotTable& t = table();
    if (!t.free.empty()) {
        m_index = t.free.back();
        t.free.pop_back();
    } else {
        m_index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[m_index];
    m_generation = ++slot.generation;
    slot.live = this;
}

Tracked::~Tracked() {
    SlotTable& t = table();
    Slot& slot = t.slots[m_index];
    slot.live = nullptr;
    ++slot.generation;  // old handles now miss
    t.free.push_back(m_index);
}

Tracked* Tracked::lookup(std::uint32_t index, std::uint32_t generation) {
    const SlotTable& t = table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[index];
    return slot.generation == generation ? slot.live : nullptr;
}

}  // namespace host
