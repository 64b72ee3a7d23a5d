#include "Instruments.h"

#include "Geodimeter.h"
#include "LeicaGsi.h"
#include "NikonRaw.h"
#include "PentaxCsv.h"
#include "SokkiaSdr.h"
#include "TopconGts.h"
#include "TopconText.h"
#include "TrimbleM5.h"
#include "ZeissR4.h"

namespace {

// Each row in the order of its Kind: the group's index is the Kind.
constexpr Instrument kInstruments[] = {
    {.Kind = InstrumentKind::Sokkia,
     .Caption = "Sokkia",
     .CliWord = "sokkia",
     .MakeReader = MakeSokkiaSdrReader,
     .Fields = SdrCoordinateFields,
     .AngleList = nullptr,
     .LooseLines = false,
     .IsRecord = IsSdrRecord,
     .Tags = nullptr,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::PentaxCsv,
     .Caption = "Pentax CSV",
     .CliWord = "pentax",
     .MakeReader = MakePentaxCsvReader,
     .Fields = PentaxCsvFields,
     .AngleList = PentaxAngleList,
     .LooseLines = true,
     .IsRecord = nullptr,
     .Tags = nullptr,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::ZeissR4,
     .Caption = "Zeiss R4",
     .CliWord = "zeiss",
     .MakeReader = MakeZeissR4Reader,
     .Fields = ZeissR4Fields,
     .AngleList = nullptr,
     .LooseLines = false,
     .IsRecord = IsZeissR4Record,
     .Tags = nullptr,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::Leica,
     .Caption = "Leica",
     .CliWord = "leica",
     .MakeReader = MakeLeicaReader,
     .Fields = nullptr,
     .AngleList = nullptr,
     .LooseLines = true,
     .IsRecord = IsGsiRecord,
     .Tags = nullptr,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::NikonRaw,
     .Caption = "Nikon RAW",
     .CliWord = "nikon",
     .MakeReader = MakeNikonRawReader,
     .Fields = nullptr,
     .AngleList = nullptr,
     .LooseLines = false,
     .IsRecord = IsNikonRecord,
     .Tags = kNikonTags,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::TopconText,
     .Caption = "Topcon",
     .CliWord = "topcon",
     .MakeReader = MakeTopconTextReader,
     .Fields = nullptr,
     .AngleList = nullptr,
     .LooseLines = false,
     .IsRecord = IsTopconRecord,
     .Tags = kTopconTags,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::Geodimeter,
     .Caption = "Geodimeter",
     .CliWord = "geodimeter",
     .MakeReader = MakeGeodimeterReader,
     .Fields = nullptr,
     .AngleList = nullptr,
     .LooseLines = false,
     .IsRecord = IsGeodimeterRecord,
     .Tags = nullptr,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::TopconGts,
     .Caption = "Topcon GTS",
     .CliWord = "topcon-gts",
     .MakeReader = MakeTopconGtsReader,
     .Fields = nullptr,
     .AngleList = nullptr,
     .LooseLines = false,
     .IsRecord = IsGtsRecord,
     .Tags = nullptr,
     .UsualLine = nullptr},
    {.Kind = InstrumentKind::TrimbleM5,
     .Caption = "Trimble M5",
     .CliWord = "trimble-m5",
     .MakeReader = MakeTrimbleM5Reader,
     .Fields = nullptr,
     .AngleList = nullptr,
     .LooseLines = false,
     .IsRecord = IsTrimbleM5Record,
     .Tags = nullptr,
     .UsualLine = nullptr},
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
    for (const Instrument& instrument : kInstruments)
        if (instrument.Kind == kind) return &instrument;
    return nullptr;
}

const char* InstrumentCaption(InstrumentKind kind) {
    const Instrument* row = FindInstrument(kind);
    return row != nullptr ? row->Caption : "";
}

std::unique_ptr<LineReader> MakeLineReader(InstrumentKind kind, char decimalSeparator,
                                           const ReadChoices& choices) {
    const Instrument* row = FindInstrument(kind);
    if (row == nullptr) return std::make_unique<NoPointReader>();
    return row->MakeReader(decimalSeparator, choices);
}

std::string InstrumentWordList(bool withIndex) {
    std::string list;
    const std::size_t count = std::size(kInstruments);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) list += i + 1 == count ? " or " : ", ";
        list += kInstruments[i].CliWord;
        if (withIndex) list += " (" + std::to_string(static_cast<int>(kInstruments[i].Kind)) + ")";
    }
    return list;
}
