#pragma once
// The coordinates a dump gives points by name (its coordinate records and
// stations), as a reader meets them, for what later lines check against
// them: a measured backsight, and whether a station's point is new. Copies
// share the table until one of them adds to it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "Observation.h"

class KnownPoints {
  public:
    // The names kept at most: the first of a dump, so that a dump of a
    // million coordinate records costs a reader little; later names are not
    // kept (a backsight to one of them is not checked).
    static constexpr std::size_t kLimit = 100000;

    // Whether no more names are kept.
    bool Full() const { return m_table && m_table->size() >= kLimit; }
    // Keeps `at` under `name` (the last given wins), unless the table is
    // full and the name new.
    void Add(std::string_view name, const Position& at);
    std::optional<Position> Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name).has_value(); }

  private:
    using Table = std::unordered_map<std::uint64_t, Position>;
    std::shared_ptr<Table> m_table;
};

// A 64-bit hash of a name, for tables of names.
std::uint64_t NameHash(std::string_view name);
