#include "KnownPoints.h"

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

void KnownPoints::Add(std::string_view name, const Position& at) {
    const std::uint64_t hash = NameHash(name);
    if (!m_table) {
        m_table = std::make_shared<Table>();
    } else {
        if (m_table->size() >= kLimit && m_table->find(hash) == m_table->end()) return;
        // A copy reads the table as it was.
        if (m_table.use_count() > 1) m_table = std::make_shared<Table>(*m_table);
    }
    (*m_table)[hash] = at;
}

std::optional<Position> KnownPoints::Find(std::string_view name) const {
    if (!m_table) return std::nullopt;
    const auto found = m_table->find(NameHash(name));
    if (found == m_table->end()) return std::nullopt;
    return found->second;
}
