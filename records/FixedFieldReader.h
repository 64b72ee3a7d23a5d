#pragma once
// The reader of a format whose lines are points on their own: fields cut
// from one line, no state carried from line to line (SDR coordinate records,
// Pentax CSV, Zeiss R4).

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "LineReader.h"

// The texts of a line's fields, as a format cuts them before the numbers
// are read: a point exactly when X, Y and Z are number texts, with Name and
// Code as these texts. The views point into the line.
struct PointFields {
    std::string_view Name, X, Y, Z, Code;
};

// Cuts a line's fields; nullopt for a line that is not of the format.
using CutPointFields = std::optional<PointFields> (*)(std::string_view line);

// Columns first..last of `line`, counted from 1; only those that exist.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

inline LinePoint PointOfFields(const PointFields& f) {
    LinePoint point;
    point.Name = f.Name;
    point.Code = f.Code;
    point.XText = f.X;
    point.YText = f.Y;
    point.ZText = f.Z;
    return point;
}

// A reader of one line at a time through `Cut`.
template <CutPointFields Cut>
class FixedFieldReader : public LineReader {
  public:
    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<FixedFieldReader>(*this);
    }
    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        if (const auto fields = Cut(line)) points.push_back(PointOfFields(*fields));
        return {};
    }
};
