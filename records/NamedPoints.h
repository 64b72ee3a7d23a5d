#pragma once
// The coordinates of points by name, as a reader met them in the coordinate
// records of a dump, for the station records that name them later.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Copies share what was there when they were made and add on their own.
// Adding keeps the texts (a dump of a million coordinate records must not
// wait for a million numbers read on one thread); finding reads them.
class NamedPoints {
  public:
    // Numbers of the texts added are read with `decimalSeparator`.
    explicit NamedPoints(char decimalSeparator = '.') : m_separator(decimalSeparator) {}

    struct Coordinates {
        double Northing = 0, Easting = 0, Height = 0;
    };
    void Add(std::string_view name, std::string_view northing, std::string_view easting,
             std::string_view height);
    // The last coordinates added under `name`: nullopt where
    // there are none, or the northing or easting is not a number (a blank
    // height is 0).
    std::optional<Coordinates> Find(std::string_view name) const;
    // Whether anything was added under `name`.
    bool Has(std::string_view name) const;

  private:
    struct Chunk {
        // Name hash and the offset of "northing,easting,height\n" in texts,
        // in the order added: an append costs next to nothing, and the
        // rare station looks back through them.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> Index;
        std::string Texts;
    };
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 18;
    // Chunks from the oldest; one that another copy shares is never changed.
    std::vector<std::shared_ptr<Chunk>> m_chunks;
    char m_separator;
};
