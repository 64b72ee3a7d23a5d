/*
 * Feeds single lines of SDR and Nikon dumps to ReadSdrRecord and ReadNikonRecord and compares what
 * comes back with a text written by hand. Both readers return a variant; std::visit passes it to
 * Describe, which writes the record it holds as one line, with Show for numbers and units. The
 * rows of SdrCases and NikonCases become one test each. No row depends on another, and angles are
 * expected as the digits stand in the line, not converted: 45.3000 stays 45.300000 whatever the
 * unit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "NikonRaw.h"
#include "SokkiaSdr.h"

namespace {

// An SDR33 line: the 4-character record type, then each text in its own
// 16-character field from column 5, left-aligned.
std::string Sdr(const std::string& type, std::initializer_list<std::string> fields) {
    std::string line = type;
    // A field may have at most 16 characters. The subtraction is unsigned, so a longer one would
    // wrap to a huge count and make std::string throw.
    for (const std::string& f : fields) line += f + std::string(16 - f.size(), ' ');
    return line;
}

// "Number" for a field read as the number `v`, "Blank", "Bad" for a text that
// is not a number: how a row writes what it expects of a NumberField.
std::string Show(const NumberField& f) {
    // Blank and Bad are kept apart from a number, so a missing field cannot pass for 0. Only the
    // Number case leaves the switch and goes on to the formatting.
    switch (f.state) {
        case NumberField::State::Blank:
            return "Blank";
        case NumberField::State::NotANumber:
            return "Bad";
        case NumberField::State::Number:
            break;
    }
    char text[64];
    // Six fixed decimals make the expected texts independent of how the line wrote the number:
    // "1.4" and "1.400" both show as 1.400000.
    std::snprintf(text, sizeof text, "%.6f", f.value);
    return text;
}

std::string Show(const std::optional<AngleUnit>& unit) {
    // An empty optional means the record was recognised but its unit was not, which differs from a
    // line that gives no record.
    if (!unit) return "unknown";
    switch (*unit) {
        case AngleUnit::Gon:
            return "gon";
        case AngleUnit::DegreesDecimal:
            return "degrees";
        case AngleUnit::DegreesSexagesimal:
            return "DDD.MMSS";
        case AngleUnit::Mil:
            return "mil";
    }
    // Reached only by a value outside the enumerators; the function needs a return on that path
    // too.
    return "?";
}

// Every record as one line of text, field by field, so that a row says all
// it expects in one string.
struct Describe {
    // The empty alternative stands for a line that gives no record. std::visit needs an overload
    // for every alternative, so a record type added to either variant must get one here before the
    // tests compile.
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(const SdrHeader& h) const {
        return "header " + Show(h.Angle) + (h.EastingFirst ? " ENZ" : " NEZ");
    }
    std::string operator()(const SdrStation& s) const {
        // The first two coordinates are shown in the order of the line, because which of them is
        // the easting is told by the header, not by the station record.
        return "station " + std::string(s.Name) + " " + Show(s.First) + " " + Show(s.Second) + " " +
               Show(s.Elevation) + " hi " + Show(s.InstrumentHeight) + " [" + std::string(s.Code) +
               "]";
    }
    std::string operator()(const SdrInstrument& i) const {
        // The optional is tested before it is dereferenced, giving three outcomes: empty is
        // unknown, true is horizon, false is zenith.
        return std::string("instrument vertical zero ") + (!i.FromHorizon   ? "unknown"
                                                           : *i.FromHorizon ? "horizon"
                                                                            : "zenith");
    }
    std::string operator()(const SdrTargetHeight& t) const { return "target " + Show(t.Height); }
    std::string operator()(const SdrBacksight& b) const {
        return "backsight " + std::string(b.Station) + ">" + std::string(b.Backsight) + " az " +
               Show(b.Azimuth) + " reading " + Show(b.Reading);
    }
    std::string operator()(const SdrObservation& o) const {
        // The order is that of the SDR fields, zenith angle before horizontal reading. A Nikon
        // shot has the two the other way round, and its text below follows that.
        return "obs " + std::string(o.From) + ">" + std::string(o.To) + " sd " +
               Show(o.SlopeDistance) + " z " + Show(o.Zenith) + " hz " + Show(o.Horizontal) + " [" +
               std::string(o.Code) + "]";
    }
    std::string operator()(const NikonStation& s) const {
        return "station " + std::string(s.Name) + ">" + std::string(s.Backsight) + " hi " +
               Show(s.InstrumentHeight) + " az " + Show(s.BacksightAzimuth) + " reading " +
               Show(s.BacksightReading);
    }
    std::string operator()(const NikonShot& s) const {
        // Sideshots, control points and backsight shots share one record type, so the flag has to
        // appear in the text to tell them apart.
        return std::string(s.Backsight ? "backsight " : "shot ") + std::string(s.Name) + " ht " +
               Show(s.TargetHeight) + " sd " + Show(s.SlopeDistance) + " hz " + Show(s.Horizontal) +
               " z " + Show(s.Zenith) + " [" + std::string(s.Code) + "]";
    }
    std::string operator()(const NikonCoordOrder& o) const {
        // An order that is named but not understood stays unknown instead of falling back to NEZ,
        // as a short SDR header does.
        return std::string("order ") + (!o.EastingFirst   ? "unknown"
                                        : *o.EastingFirst ? "ENZ"
                                                          : "NEZ");
    }
    std::string operator()(const NikonAngleUnits& u) const { return "units " + Show(u.Angle); }
    std::string operator()(const NikonVerticalZero& z) const {
        return std::string("vertical zero ") + (!z.FromHorizon   ? "unknown"
                                                : *z.FromHorizon ? "horizon"
                                                                 : "zenith");
    }
};

// One row for either format: the line, the decimal separator given to the reader, and the text
// Describe should make of the record.
struct RecordCase {
    std::string line;
    char separator;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the quoted line of a failing row
// instead of the bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << Quoted(c.line); }

std::vector<RecordCase> SdrCases() {
    // The text before the units is 4 + 16 + 4 + 16 = 40 characters long, which puts the first unit
    // digit in column 41.
    auto header = [](const std::string& units) {
        // Version 5-20, "0000", date and time 25-40, the unit digits from 41.
        return "00NMSDR33 V04-01.00 0000" + std::string("15-Dec-26 09:15 ") + units;
    };
    // In "221121" the first digit 2 gives gon and the fifth digit 2 puts the easting first; "2211"
    // has no fifth digit and reads as NEZ. For the instrument record, "01KI1" and 44 blanks make
    // 49 characters, so the last of the two digits after them is column 51: 1 is zenith, 2
    // horizon, x unknown. A line that ends before that column reads as zenith.
    return {
        // Angle digit (column 41), distance digit, pressure, temperature, order.
        {header("121111"), '.', "header degrees NEZ"},
        {header("221121"), '.', "header gon ENZ"},
        {header("411111"), '.', "header mil NEZ"},
        // 3 is read as mils by some descriptions, not by the instruments'
        // own: not understood, as any other digit.
        {header("311111"), '.', "header unknown NEZ"},
        {header("911111"), '.', "header unknown NEZ"},
        {header(""), '.', "header unknown NEZ"},
        {header("2211"), '.', "header gon NEZ"},
        {Sdr("02TP", {"S1", "1000.000", "2000.000", "100.000", "1.550", "STN"}), '.',
         "station S1 1000.000000 2000.000000 100.000000 hi 1.550000 [STN]"},
        {Sdr("02KI", {"S2", "", "", "", "1.4"}), '.',
         "station S2 Blank Blank Blank hi 1.400000 []"},
        {Sdr("02TP", {"S3", "1000,5", "2x", "7", "1"}), ',',
         "station S3 1000.500000 Bad 7.000000 hi 1.000000 []"},
        {"01KI1" + std::string(44, ' ') + "11", '.', "instrument vertical zero zenith"},
        {"01NM:SET610 V31-07   024315SET610 V31-07   02431532", '.',
         "instrument vertical zero horizon"},
        {"01KI1" + std::string(44, ' ') + "1x", '.', "instrument vertical zero unknown"},
        {"01KI1SET", '.', "instrument vertical zero zenith"},
        {Sdr("03NM", {"1.800"}), '.', "target 1.800000"},
        {"03NM", '.', "target Blank"},
        {Sdr("07TP", {"S1", "B1", "45.3000", "0.0000"}), '.',
         "backsight S1>B1 az 45.300000 reading 0.000000"},
        {Sdr("09F1", {"S1", "P1", "12.345", "90.0000", "123.4500", "FENCE"}), '.',
         "obs S1>P1 sd 12.345000 z 90.000000 hz 123.450000 [FENCE]"},
        {Sdr("09F2", {"S1", "P1", "12.346", "269.5960", "303.4500"}), '.',
         "obs S1>P1 sd 12.346000 z 269.596000 hz 303.450000 []"},
        {Sdr("09MC", {"S1", "P1", "", "90", "10"}), '.',
         "obs S1>P1 sd Blank z 90.000000 hz 10.000000 []"},
        // An observation cut short: the fields it lacks are blank.
        {Sdr("09F1", {"S1", "P1", "5"}), '.', "obs S1>P1 sd 5.000000 z Blank hz Blank []"},
        {"09f1            S1", '.', "none"},
        {"0", '.', "none"},
        {Sdr("08TP", {"P1", "1", "2", "3"}), '.', "none"},
        {Sdr("13NM", {"note"}), '.', "none"},
        {"", '.', "none"},
    };
}

// A fixture of its own keeps these rows apart from the Nikon ones, since a TEST_P runs with every
// row instantiated for its fixture.
class SdrRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(SdrRecords, ReadAsTheirFields) {
    const RecordCase& c = GetParam();
    // The separator comes from the row: with a comma, "1000,5" reads as 1000.5.
    EXPECT_EQ(std::visit(Describe{}, ReadSdrRecord(c.line, c.separator)), c.expected);
}

// GoogleTest wants unique test names of letters, digits and underscores, so the names are made
// from the lines by NameByText.
INSTANTIATE_TEST_SUITE_P(Observation, SdrRecords, testing::ValuesIn(SdrCases()),
                         NameByText<&RecordCase::line>());

std::vector<RecordCase> NikonCases() {
    // Fields are found by counting commas, so empty ones still hold their place: after ST come the
    // name, a skipped field, the backsight, another skipped field, then height, azimuth and
    // reading. CP has one more field than SS after the name, which moves its values on by one. For
    // CO lines, a known setting with an unknown value gives a record marked unknown, while a
    // setting that is not read, such as the distance unit, gives none.
    return {
        {"ST,1,,2,,1.400,55.4500,55.4500", '.',
         "station 1>2 hi 1.400000 az 55.450000 reading 55.450000"},
        {"ST,S10,A,,,1.5,,", '.', "station S10> hi 1.500000 az Blank reading Blank"},
        {"SS,3,1.200,330.706,326.027,20.320,8:34:46,SIGN", '.',
         "shot 3 ht 1.200000 sd 330.706000 hz 326.027000 z 20.320000 [SIGN]"},
        {"SS,5,1.218,363.344,328.032,30.105,8:38:57,TREE R", '.',
         "shot 5 ht 1.218000 sd 363.344000 hz 328.032000 z 30.105000 [TREE R]"},
        // The code runs to the end of the line, commas included.
        {"SS,6,1.2,10,0,90,9:00:00,WALL,NORTH", '.',
         "shot 6 ht 1.200000 sd 10.000000 hz 0.000000 z 90.000000 [WALL,NORTH]"},
        {"SS,7,1.2,,0,90", '.', "shot 7 ht 1.200000 sd Blank hz 0.000000 z 90.000000 []"},
        {"SS,8", '.', "shot 8 ht Blank sd Blank hz Blank z Blank []"},
        {"SS,9,1.2,abc,0,90,,", '.', "shot 9 ht 1.200000 sd Bad hz 0.000000 z 90.000000 []"},
        {"CP,101,ID7,1.500,25.000,100.0000,90.0000,10:00:00,CTRL", '.',
         "shot 101 ht 1.500000 sd 25.000000 hz 100.000000 z 90.000000 [CTRL]"},
        {"CO,Angle Units: DDDMMSS", '.', "units DDD.MMSS"},
        {"CO,Angle Units: Gons", '.', "units gon"},
        {"CO,Angle Units: Degrees", '.', "units degrees"},
        {"CO,Angle Units: Mils", '.', "units mil"},
        {"CO,Angle Units: Radians", '.', "units unknown"},
        {"CO,Zero VA: Zenith", '.', "vertical zero zenith"},
        {"CO,Zero VA: Horizon", '.', "vertical zero horizon"},
        {"CO, Zero VA:  Compass ", '.', "vertical zero horizon"},
        {"CO,Zero VA: Nadir", '.', "vertical zero unknown"},
        // Other makers' instruments that write the format leave out "Zero".
        {"CO,VA: Zenith", '.', "vertical zero zenith"},
        {"CO,VA: Horizon", '.', "vertical zero horizon"},
        {"CO,Coord Order: NEZ", '.', "order NEZ"},
        {"CO,Coord Order: ENZ", '.', "order ENZ"},
        {"CO,Coord Order: XYZ", '.', "order unknown"},
        {"CO,Dist Units: Metres", '.', "none"},
        {"UP,1,,100.000,200.000,10.000,", '.', "none"},
        // The backsight shots of a set-up: the fields of a sideshot, no code.
        {"F1,,,,0.0000,90.0000,8:27:58", '.',
         "backsight  ht Blank sd Blank hz 0.000000 z 90.000000 []"},
        {"F2,B1,1.5,120.000,180.0000,270.0000,8:28:10", '.',
         "backsight B1 ht 1.500000 sd 120.000000 hz 180.000000 z 270.000000 []"},
        {"SO,1003,,1.240,331.220,326.783,19.998,8:42:17,", '.', "none"},
        {"", '.', "none"},
    };
}

class NikonRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(NikonRecords, ReadAsTheirFields) {
    const RecordCase& c = GetParam();
    // The same Describe serves here, as it has overloads for the records of both formats.
    EXPECT_EQ(std::visit(Describe{}, ReadNikonRecord(c.line, c.separator)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Observation, NikonRecords, testing::ValuesIn(NikonCases()),
                         NameByText<&RecordCase::line>());

}  // namespace
