/*
 * Builds the whole SVG document as one string, then writes it out in a single call. MapSvg lets a
 * MapScene lay out the points for the drawing's size, then turns the resulting frame into markup:
 * marks first, then names, scale bar and caption. Markup goes through SvgOut's << operators
 * unescaped, while text from the data goes through Data and AppendXmlText. Numbers in the markup
 * use a point as separator, whatever separator the texts use.
 */
#include "MapSvg.h"

#include <cmath>

#include "MapLayout.h"
#include "NumberText.h"
#include "OutputFile.h"

namespace {

// The names' font: a monospaced one, so that a name's width is known without
// the font at hand.
constexpr double kFontSize = 11;
// Gives 6.6 pixels a character, so "N52" counts as 19.8 wide.
constexpr double kCharWidth = 0.6 * kFontSize;
const LabelStyle kSvgLabels{13, 10, 5};

// Writes one, two or three bytes, enough for codes up to 0xFFFF. For example 0xE9 becomes C3 A9,
// and 0x2407 becomes E2 90 87.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendNumber(std::string& out, double value) { AppendFixed(out, value, 2, '.'); }

// The argument's type picks the form: an int is written whole, a double with two decimals, so 5
// gives "5" but 5.0 gives "5.00". Strings passed to << are appended as they are, so names and
// codes must go through Data.
class SvgOut {
  public:
    std::string text;

    SvgOut& operator<<(std::string_view s) {
        text += s;
        return *this;
    }
    SvgOut& operator<<(double value) {
        AppendNumber(text, value);
        return *this;
    }
    SvgOut& operator<<(int value) {
        text += std::to_string(value);
        return *this;
    }
    // Character data, escaped.
    SvgOut& Data(std::string_view bytes) {
        AppendXmlText(text, bytes);
        return *this;
    }
};

}  // namespace

void AppendXmlText(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and give wrong codes without
        // this cast.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // A line break passes unchanged because PointSummary separates its fields with it. Tab
            // and carriage return get no such case and become pictures below.
            case '\n':
                out += '\n';
                break;
            default:
                // XML allows no C0 control but tab and line breaks: each is
                // shown by its picture, as the DEL is.
                if (byte < 0x20)
                    AppendUtf8(out, 0x2400 + byte);
                else if (byte == 0x7F)
                    AppendUtf8(out, 0x2421);
                else
                    AppendUtf8(out, byte);
        }
    }
}

std::string MapSvg(const MapPoints& points, InstrumentKind kind, const SvgMapOptions& options) {
    // Keeps the drawing at least one pixel each way when the options hold zero or a negative size.
    const int width = std::max(options.Width, 1);
    const int height = std::max(options.Height, 1);
    SvgOut svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (points.empty()) {
        svg << "<text class=\"message\" x=\"" << width / 2.0 << "\" y=\"" << height / 2.0
            << "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"14\">";
        svg.Data(NoPointsMessage(kind)) << "</text>\n</svg>\n";
        return svg.text;
    }

    // A name's byte count serves as its character count, since AppendXmlText turns each byte into
    // one character. The final false keeps a mark for each visible point, even where several share
    // a pixel.
    MapScene scene(
        kSvgLabels,
        [](std::string_view text) { return kCharWidth * static_cast<double>(text.size()); },
        options.DecimalSeparator, false);
    scene.SetPoints(points);
    // Size and axes must be set before Fit, which computes centre and scale from both; Frame then
    // lays out for that view. The frame is a reference into the scene, so the scene has to live
    // until the drawing is done.
    scene.Viewport().SetSize(width, height);
    scene.Viewport().SetSwapAxes(options.SwapAxes);
    scene.Fit();
    const MapFrame& frame = scene.Frame();

    // Classes only on the groups: ImageMagick's own SVG renderer gives up
    // on a drawing with thousands of them.
    svg << "<g class=\"marks\" stroke=\"#1f3a93\" stroke-width=\"1\" fill=\"none\">\n";
    // Marks holds indices into Visible, and each visible mark in turn holds the index of its
    // point, which is valid in `points` too because the scene was given the same list.
    for (const std::uint32_t v : frame.Marks) {
        const MapMark& mark = frame.Visible[v];
        if (IsStation(points, mark.Point)) {
            // A station: a triangle standing on the point, as on a plan.
            svg << "<path class=\"station\" d=\"M" << mark.X << " " << mark.Y - kMarkArm - 1 << "L"
                << mark.X + kMarkArm + 1 << " " << mark.Y + kMarkArm << "L" << mark.X - kMarkArm - 1
                << " " << mark.Y + kMarkArm << "Z\"><title>";
        } else {
            // Two strokes crossing at the point: for a mark at 100, 50 the first runs from x 97 to
            // 103, the second from y 47 to 53. A station there would have its tip at 100, 46 and
            // its base at y 53 from x 96 to 104.
            svg << "<path d=\"M" << mark.X - kMarkArm << " " << mark.Y << "H" << mark.X + kMarkArm
                << "M" << mark.X << " " << mark.Y - kMarkArm << "V" << mark.Y + kMarkArm
                << "\"><title>";
        }
        svg.Data(PointSummary(points.Records[mark.Point], options.DecimalSeparator))
            << "</title></path>\n";
    }
    // The cast picks the int form, giving "11" rather than "11.00". The size and the monospaced
    // font must agree with kCharWidth, or names would outgrow the boxes they were fitted by.
    svg << "</g>\n<g class=\"names\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\""
        << static_cast<int>(kFontSize)
        // A name's blanks are its own: kept, not collapsed.
        << "\" fill=\"#202020\" xml:space=\"preserve\">\n";
    for (const MapLabel& label : frame.Labels) {
        svg << "<text x=\"" << label.Left << "\" y=\"" << label.Baseline << "\">";
        svg.Data(LabelText(points.Records[label.Point])) << "</text>\n";
    }
    svg << "</g>\n";

    const ScaleBar& bar = frame.Scale;
    // Draws the bar with a 5 pixel tick upwards at each end. At height 750 its line lies at y 738;
    // a bar 100 pixels wide runs from x 12 to 112 and its label starts at 118.
    const double left = kScaleBarInset;
    const double bottom = height - kScaleBarInset;
    svg << "<g class=\"scale\" stroke=\"black\" stroke-width=\"1\">\n<path d=\"M" << left << " "
        << bottom - 5 << "V" << bottom << "H" << left + bar.Pixels << "V" << bottom - 5
        << "\" fill=\"none\"/>\n<text x=\"" << left + bar.Pixels + kScaleLabelGap << "\" y=\""
        << bottom
        << "\" stroke=\"none\" font-family=\"sans-serif\" "
           "font-size=\"11\">";
    svg.Data(bar.Label) << "</text>\n</g>\n";

    svg << "<text class=\"caption\" x=\"" << kScaleBarInset << "\" y=\"" << kScaleBarInset + 4
        << "\" font-family=\"sans-serif\" font-size=\"11\">";
    // Uses PointCount rather than the number of records, so a station that isn't also a point of
    // the file is left out of the caption's count.
    svg.Data(MapCaption(kind, points.PointCount(), options.SwapAxes)) << "</text>\n</svg>\n";
    return svg.text;
}

void WriteMapSvg(const std::string& fileName, const MapPoints& points, InstrumentKind kind,
                 const SvgMapOptions& options) {
    // The document is complete before the file function is entered, so a failure while building it
    // never reaches the file.
    WriteWholeFile(fileName, MapSvg(points, kind, options));
}
