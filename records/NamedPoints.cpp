#include "NamedPoints.h"

#include <algorithm>

#include "KnownPoints.h"
#include "NumberField.h"

void NamedPoints::Add(std::string_view name, std::string_view northing, std::string_view easting,
                      std::string_view height) {
    const std::size_t bytes = northing.size() + easting.size() + height.size() + 3;
    // Chunks are never grown past their first room, so that no append copies
    // what came before.
    if (m_chunks.empty() || m_chunks.back().use_count() > 1 ||
        m_chunks.back()->Texts.size() + bytes > m_chunks.back()->Texts.capacity()) {
        // Small at first (a copy that adds a name or two), larger as they come.
        const std::size_t room = m_chunks.empty()
                                     ? std::size_t(4096)
                                     : std::min(2 * m_chunks.back()->Texts.capacity(), kChunkBytes);
        auto chunk = std::make_shared<Chunk>();
        chunk->Texts.reserve(std::max(room, bytes));
        chunk->Index.reserve(room / 32);
        m_chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = *m_chunks.back();
    chunk.Index.emplace_back(NameHash(name), static_cast<std::uint32_t>(chunk.Texts.size()));
    chunk.Texts.append(northing).append(1, ',').append(easting).append(1, ',');
    chunk.Texts.append(height).append(1, '\n');
}

bool NamedPoints::Has(std::string_view name) const {
    const std::uint64_t hash = NameHash(name);
    for (const auto& chunk : m_chunks)
        for (const auto& entry : chunk->Index)
            if (entry.first == hash) return true;
    return false;
}

std::optional<NamedPoints::Coordinates> NamedPoints::Find(std::string_view name) const {
    const std::uint64_t hash = NameHash(name);
    for (auto chunk = m_chunks.rbegin(); chunk != m_chunks.rend(); ++chunk) {
        const auto& index = (*chunk)->Index;
        auto found = index.rbegin();
        while (found != index.rend() && found->first != hash) ++found;
        if (found == index.rend()) continue;
        std::string_view rest = std::string_view((*chunk)->Texts).substr(found->second);
        rest = rest.substr(0, rest.find('\n'));
        std::string_view fields[3];
        for (auto& field : fields) {
            const std::size_t comma = rest.find(',');
            field = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        const NumberField n = ReadNumberField(fields[0], m_separator);
        const NumberField e = ReadNumberField(fields[1], m_separator);
        const NumberField h = ReadNumberField(fields[2], m_separator);
        if (!n.IsNumber() || !e.IsNumber() || h.IsBad()) return std::nullopt;
        return Coordinates{n.value, e.value, h.OrZero()};
    }
    return std::nullopt;
}
