#include "KnownPoints.h"

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

KnownPoints::KnownPoints(const KnownPoints& other) : m_count(other.m_count) {
    other.Freeze();
    m_shared = other.m_shared;
}

KnownPoints& KnownPoints::operator=(const KnownPoints& other) {
    if (this != &other) {
        other.Freeze();
        m_shared = other.m_shared;
        m_own.clear();
        m_count = other.m_count;
    }
    return *this;
}

void KnownPoints::Freeze() const {
    if (m_own.empty()) return;
    auto layer = std::make_shared<Layer>();
    layer->table = std::move(m_own);
    m_own = Table{};
    if (m_shared != nullptr && m_shared->depth >= kMaxDepth) {
        // The upper layers' names first: a name given again keeps its last place.
        for (const Layer* below = m_shared.get(); below != nullptr; below = below->below.get())
            layer->table.insert(below->table.begin(), below->table.end());
    } else if (m_shared != nullptr) {
        layer->depth = m_shared->depth + 1;
        layer->below = std::move(m_shared);
    }
    m_shared = std::move(layer);
}

void KnownPoints::Add(std::string_view name, const Position& at) {
    if (Full()) return;
    m_own[NameHash(name)] = at;
    ++m_count;
}

std::optional<Position> KnownPoints::Find(std::string_view name) const {
    if (m_count == 0) return std::nullopt;
    const std::uint64_t hash = NameHash(name);
    if (const auto found = m_own.find(hash); found != m_own.end()) return found->second;
    for (const Layer* layer = m_shared.get(); layer != nullptr; layer = layer->below.get())
        if (const auto found = layer->table.find(hash); found != layer->table.end())
            return found->second;
    return std::nullopt;
}
