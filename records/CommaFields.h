#pragma once
// The fields of a comma-separated record, one at a time; the rest runs to
// the end of the record. Some formats pad their fields with blanks, others
// keep blanks as part of a name: the format says which.

#include <string_view>

#include "TextLines.h"

class CommaFields {
  public:
    enum class Blanks { Keep, Trim };

    explicit CommaFields(std::string_view text, Blanks blanks = Blanks::Keep)
        : m_rest(text), m_trim(blanks == Blanks::Trim) {}

    std::string_view Next() {
        if (m_done) return {};
        const std::size_t comma = m_rest.find(',');
        if (comma == std::string_view::npos) {
            m_done = true;
            return Shaped(m_rest);
        }
        const std::string_view field = m_rest.substr(0, comma);
        m_rest = m_rest.substr(comma + 1);
        return Shaped(field);
    }
    std::string_view Rest() const { return m_done ? std::string_view{} : Shaped(m_rest); }

  private:
    std::string_view Shaped(std::string_view field) const {
        return m_trim ? Trimmed(field) : field;
    }

    std::string_view m_rest;
    bool m_trim;
    bool m_done = false;
};
