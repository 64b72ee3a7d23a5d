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
    // kept (a backsight to one of them is not checked), and once full a name
    // given again keeps its earlier place.
    static constexpr std::size_t kLimit = 10000;

    KnownPoints() = default;
    // A copy shares what the table held and adds on its own: the names the
    // original added since its last copy are frozen into a shared layer, so
    // that the reader copied at every block of a dump copies no table.
    KnownPoints(const KnownPoints& other);
    KnownPoints& operator=(const KnownPoints& other);
    KnownPoints(KnownPoints&&) = default;
    KnownPoints& operator=(KnownPoints&&) = default;

    // Whether no more names are kept.
    bool Full() const { return m_count >= kLimit; }
    // Keeps `at` under `name` (the last given wins), unless the table is full.
    void Add(std::string_view name, const Position& at);
    std::optional<Position> Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name).has_value(); }
    // Puts `station` on the point `name` where it is known; false, and the
    // station untouched, where it is not (the station then stands at 0, 0, 0).
    bool PlaceStation(std::string_view name, StationSetup& station) const {
        const std::optional<Position> at = Find(name);
        if (!at) return false;
        station.Northing = at->Northing;
        station.Easting = at->Easting;
        station.Height = at->Height;
        return true;
    }

  private:
    using Table = std::unordered_map<std::uint64_t, Position>;
    struct Layer {
        Table table;
        std::shared_ptr<const Layer> below;
        std::size_t depth = 1;  // layers down to the last, this one counted
    };
    // Deeper chains are merged into one layer: a name is looked up in every
    // layer, and a dump read in blocks makes a layer per block.
    static constexpr std::size_t kMaxDepth = 8;
    // Moves the names added since the last copy into a shared layer.
    void Freeze() const;

    mutable std::shared_ptr<const Layer> m_shared;
    mutable Table m_own;
    std::size_t m_count = 0;  // names added, a name given again counted again
};

// A 64-bit hash of a name, for tables of names.
std::uint64_t NameHash(std::string_view name);
