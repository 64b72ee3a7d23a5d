#include "Instruments.h"

#include "LeicaGsi.h"
#include "NikonRaw.h"
#include "PentaxCsv.h"
#include "SokkiaSdr.h"
#include "ZeissR4.h"

namespace {

constexpr Instrument kInstruments[] = {
    {InstrumentKind::Sokkia, "Sokkia", "sokkia", MakeSokkiaSdrReader, SdrCoordinateFields, nullptr,
     false},
    {InstrumentKind::PentaxCsv, "Pentax CSV", "pentax", MakePentaxCsvReader, PentaxCsvFields,
     PentaxAngleList, true},
    {InstrumentKind::ZeissR4, "Zeiss R4", "zeiss", MakeZeissR4Reader, ZeissR4Fields, nullptr,
     false},
    {InstrumentKind::Leica, "Leica", "leica", MakeLeicaReader, nullptr, nullptr, true},
    {InstrumentKind::NikonRaw, "Nikon RAW", "nikon", MakeNikonRawReader, nullptr, nullptr, false},
};

// What a value outside the table reads: nothing.
class NoPointReader final : public LineReader {
  public:
    std::unique_ptr<LineReader> Clone() const override { return std::make_unique<NoPointReader>(); }
    LineOutcome ReadInto(std::string_view, std::vector<LinePoint>&) override { return {}; }
};

}  // namespace

std::span<const Instrument> Instruments() { return kInstruments; }

const Instrument* FindInstrument(InstrumentKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(kInstruments) ? &kInstruments[index] : nullptr;
}

const char* InstrumentCaption(InstrumentKind kind) {
    const Instrument* row = FindInstrument(kind);
    return row != nullptr ? row->Caption : "";
}

std::unique_ptr<LineReader> MakeLineReader(InstrumentKind kind, char decimalSeparator) {
    const Instrument* row = FindInstrument(kind);
    if (row == nullptr) return std::make_unique<NoPointReader>();
    return row->MakeReader(decimalSeparator);
}

std::string InstrumentWordList(bool withIndex) {
    std::string list;
    const std::size_t count = std::size(kInstruments);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) list += i + 1 == count ? " or " : ", ";
        list += kInstruments[i].CliWord;
        if (withIndex) list += " (" + std::to_string(i) + ")";
    }
    return list;
}
