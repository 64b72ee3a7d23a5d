#pragma once
// Values found by a name's 64-bit hash (NameHash): one array probed in
// place, so that a name added costs no allocation of its own (a table of
// nodes made one for every shot of a dump), and emptied in one step however
// full it is.

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Value>
class NameHashTable {
  public:
    // The value added for `key`, or nullptr; valid until the next Add or Clear.
    const Value* Find(std::uint64_t key) const {
        if (m_slots.empty()) return nullptr;
        for (std::size_t at = Home(key);; at = (at + 1) & Mask()) {
            const Slot& slot = m_slots[at];
            if (slot.generation != m_generation) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }

    // Adds `value` for `key`, which must not be in the table.
    void Add(std::uint64_t key, const Value& value) {
        if (2 * (m_size + 1) > m_slots.size()) Grow();
        Place(key, value);
        ++m_size;
    }

    void Clear() {
        m_size = 0;
        if (++m_generation == 0) {
            // Once in four billion clears: every slot marked empty by hand.
            for (Slot& slot : m_slots) slot.generation = 0;
            m_generation = 1;
        }
    }

    std::size_t size() const { return m_size; }

    // Calls fn(Value&) on every value in the table.
    template <class Fn>
    void ForEachValue(Fn&& fn) {
        for (Slot& slot : m_slots)
            if (slot.generation == m_generation) fn(slot.value);
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t generation = 0;  // in use when it is the table's
        Value value{};
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    // FNV's low bits vary little between names alike: the high bits of a
    // multiple spread them.
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15u) >> m_shift);
    }

    void Place(std::uint64_t key, const Value& value) {
        std::size_t at = Home(key);
        while (m_slots[at].generation == m_generation) at = (at + 1) & Mask();
        m_slots[at] = Slot{key, m_generation, value};
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        const std::uint32_t generation = m_generation;
        m_slots.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
        m_shift = 64;
        for (std::size_t n = m_slots.size(); n > 1; n /= 2) --m_shift;
        m_generation = 1;
        for (const Slot& slot : old)
            if (slot.generation == generation) Place(slot.key, slot.value);
    }

    std::vector<Slot> m_slots;  // a power of two of them, at most half in use
    std::size_t m_size = 0;
    std::uint32_t m_generation = 1;
    unsigned m_shift = 64;
};
