#include "CoordLine.h"

#include <string>

#include "NumberText.h"

namespace {

constexpr int kDecimals = 3;

// The fast path: each coordinate straight from its text (or its 16-byte
// column); nullptr where one of them is not written as it stands.
char* PutFromTexts(char* w, const LinePoint& point, char decimalSeparator) {
    const std::string_view texts[3] = {point.XText, point.YText, point.ZText};
    for (int i = 0; i < 3; ++i) {
        *w++ = ',';
        char* next = nullptr;
        if (point.Column16[i] != nullptr)
            next = PutFixedFromColumn16(w, point.Column16[i], kDecimals, decimalSeparator);
        if (next == nullptr) next = PutFixedFromText(w, texts[i], kDecimals, decimalSeparator);
        if (next == nullptr) return nullptr;
        w = next;
    }
    return w;
}

}  // namespace

void AppendCoordinate(std::string& out, const LinePoint& point, Real value, char decimalSeparator) {
    if (point.Origin == PointOrigin::Coordinate) {
        AppendFixed(out, value, kDecimals, decimalSeparator);
    } else {
        AppendFixedFromDouble(out, static_cast<double>(value), kDecimals, decimalSeparator);
    }
}

bool AppendCoordLine(ByteBuffer& out, const LinePoint& point, char decimalSeparator) {
    if (point.FromText) {
        char* w = out.Room(point.Name.size() + point.XText.size() + point.YText.size() +
                           point.ZText.size() + point.Code.size() + 3 * kFixedFromTextRoom + 8);
        w = PutFromTexts(ByteBuffer::Put(w, point.Name), point, decimalSeparator);
        if (w != nullptr) {
            *w++ = ',';
            w = ByteBuffer::Put(w, point.Code);
            out.Done(ByteBuffer::Put(w, ",\r\n"));
            return true;
        }
    }
    if (!point.FromText && point.Origin == PointOrigin::Observed) {
        // A computed point: each value rounded once from its double.
        char* w = out.Room(point.Name.size() + point.Code.size() + 3 * kFixedFromDoubleRoom + 8);
        w = ByteBuffer::Put(w, point.Name);
        for (const Real value : {point.X, point.Y, point.Z}) {
            *w++ = ',';
            w = PutFixedFromDouble(w, static_cast<double>(value), kDecimals, decimalSeparator);
            if (w == nullptr) break;
        }
        if (w != nullptr) {
            *w++ = ',';
            w = ByteBuffer::Put(w, point.Code);
            out.Done(ByteBuffer::Put(w, ",\r\n"));
            return true;
        }
    }
    // The general path: the values, rounded from their decimal form, or once
    // from the double they were computed in.
    Real values[3];
    if (!PointValues(point, decimalSeparator, values[0], values[1], values[2])) return false;
    thread_local std::string line;
    line.assign(point.Name);
    for (const Real value : values) {
        line += ',';
        AppendCoordinate(line, point, value, decimalSeparator);
    }
    line += ',';
    line += point.Code;
    line += ",\r\n";
    out.Append(line);
    return true;
}
