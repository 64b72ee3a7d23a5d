// The SVG drawing, read back by an independent XML parser (Python's
// xml.etree): every point's mark and name, the positions the view gives,
// 8-bit names as characters, and the message in place of an empty drawing.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "MapLayout.h"
#include "MapSvg.h"
#include "TestFiles.h"

namespace {

// Prints, one line each: "mark <name> <x> <y>" for every mark (its centre and
// the first line of its title), "name <text> <x> <y>" for every name, then
// "message <text>" and "scale <text>" where there are.
const char kReader[] = R"PY(
import re, sys, xml.etree.ElementTree as ET
ns = {'s': 'http://www.w3.org/2000/svg'}
root = ET.parse(sys.argv[1]).getroot()
out = []
groups = {g.get('class'): g for g in root.iter('{http://www.w3.org/2000/svg}g')}
for p in groups['marks'] if 'marks' in groups else []:
    n = [float(v) for v in re.findall(r'-?[0-9.]+', p.get('d'))]
    title = p.find('s:title', ns).text.split('\n')[0]
    out.append('mark %s %.2f %.2f' % (title, n[2] - 3, n[1]))
for t in groups['names'] if 'names' in groups else []:
    out.append('name %s %s %s' % (t.text, t.get('x'), t.get('y')))
for t in root.iter('{http://www.w3.org/2000/svg}text'):
    if t.get('class') == 'message':
        out.append('message ' + t.text)
for t in groups['scale'].iter('{http://www.w3.org/2000/svg}text') if 'scale' in groups else []:
    out.append('scale ' + t.text)
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)PY";

class MapSvgTest : public TempFolderTest {
  protected:
    std::string ReadBack(const std::string& svg) {
        WriteBytes(Path("map.svg"), svg);
        WriteBytes(Path("reader.py"), kReader);
        const std::string command = "/usr/bin/python3 '" + Path("reader.py") + "' '" +
                                    Path("map.svg") + "' > '" + Path("out.txt") + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(Path("out.txt"));
        return ReadBytes(Path("out.txt"));
    }
};

TEST_F(MapSvgTest, HoldsOneMarkAndOneNamePerPointWhereTheViewPutsThem) {
    // Leica lines; 8-bit names: "é" as Latin-1, and markup characters.
    const std::string text =
        "P1 0 0 10 a\r\nP2 100 0 11\r\nCAF\xC9 0 100 12 c\r\nA<&>\"B 100 100 13\r\n";
    const MapPoints points = LoadMapPoints(text, InstrumentKind::Leica, '.');
    SvgMapOptions options;
    options.Width = 400;
    options.Height = 300;
    // Fit: 100 m over 300 - 64 pixels, centred on 50, 50; the longest nice
    // bar within 120 pixels is 50 m.
    const double m = 100.0 / 236;
    auto px = [&](double x) { return 200 + (x - 50) / m; };
    auto py = [&](double y) { return 150 - (y - 50) / m; };
    char expected[1000];
    std::snprintf(expected, sizeof expected,
                  "mark P1 %.2f %.2f\nmark P2 %.2f %.2f\nmark CAF\u00c9 %.2f %.2f\n"
                  "mark A<&>\"B %.2f %.2f\n"
                  "name P1 %.2f %.2f\nname P2 %.2f %.2f\nname CAF\u00c9 %.2f %.2f\n"
                  "name A<&>\"B %.2f %.2f\nscale 50 m\n",
                  px(0), py(0), px(100), py(0), px(0), py(100), px(100), py(100), px(0) + 5,
                  py(0) - 6.5 + 10, px(100) + 5, py(0) - 6.5 + 10, px(0) + 5, py(100) - 6.5 + 10,
                  px(100) + 5, py(100) - 6.5 + 10);
    EXPECT_EQ(ReadBack(MapSvg(points, InstrumentKind::Leica, options)), expected);
}

// A plot 10 m by 30 m of four rows of three points, the first two of each
// row 2 m apart: the first name would run over the second point's mark, and
// stands left of its point instead. Every name is drawn.
TEST_F(MapSvgTest, ANameThatCannotStandRightOfItsPointStandsLeftOfIt) {
    std::string text;
    const double xs[] = {0, 2, 10};
    for (int i = 0; i < 12; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "FENCE-%02d %g %d 100\r\n", i + 1, xs[i % 3],
                      10 * (i / 3));
        text += line;
    }
    const MapPoints points = LoadMapPoints(text, InstrumentKind::Leica, '.');
    // 1000 by 750: 30 m over 750 - 64 pixels, centred on 5, 15.
    const double m = 30.0 / 686;
    std::string expected;
    std::string names;
    for (int i = 0; i < 12; ++i) {
        const double x = 500 + (xs[i % 3] - 5) / m, y = 375 - (10 * (i / 3) - 15) / m;
        char line[80];
        std::snprintf(line, sizeof line, "mark FENCE-%02d %.2f %.2f\n", i + 1, x, y);
        expected += line;
        // Names are 6.6 pixels a byte.
        const double left = i % 3 == 0 ? x - 5 - 8 * 6.6 : x + 5;
        std::snprintf(line, sizeof line, "name FENCE-%02d %.2f %.2f\n", i + 1, left, y - 6.5 + 10);
        names += line;
    }
    expected += names + "scale 5 m\n";
    EXPECT_EQ(ReadBack(MapSvg(points, InstrumentKind::Leica, {})), expected);
}

// Stations of observations are triangles; the points observed from them,
// and the caption's count, are the points.
TEST_F(MapSvgTest, StationsAreTrianglesAndPointsCrosses) {
    const MapPoints points =
        LoadMapPoints(Fixture("records-nikon-observations.txt"), InstrumentKind::NikonRaw, '.');
    SvgMapOptions options;
    const std::string svg = MapSvg(points, InstrumentKind::NikonRaw, options);
    std::size_t triangles = 0;
    for (std::size_t at = svg.find("class=\"station\""); at != std::string::npos;
         at = svg.find("class=\"station\"", at + 1)) {
        ++triangles;
        const std::size_t title = svg.find("<title>", at);
        const std::string name = svg.substr(title + 7, 2);
        EXPECT_TRUE(name == "S1" || name == "S2") << name;
        EXPECT_EQ(svg.substr(svg.rfind("<path", at), at - svg.rfind("<path", at)), "<path ");
        EXPECT_NE(svg.find('Z', at), std::string::npos);
    }
    EXPECT_EQ(triangles, 2u);
    EXPECT_NE(svg.find("Nikon RAW: 10 points"), std::string::npos) << svg.substr(svg.size() - 300);
}

TEST_F(MapSvgTest, SwappedAxesMirrorTheMarks) {
    const MapPoints points =
        LoadMapPoints("A 0 0 0\nB 30 0 0\nC 0 10 0\n", InstrumentKind::Leica, '.');
    SvgMapOptions options;
    options.Width = options.Height = 300;
    options.SwapAxes = true;
    // North is X: B lies north of A, C east of it. 30 m over 236 pixels.
    const double m = 30.0 / 236;
    char expected[300];
    std::snprintf(expected, sizeof expected,
                  "mark A %.2f %.2f\nmark B %.2f %.2f\nmark C %.2f %.2f\n", 150 - 5 / m,
                  150 + 15 / m, 150 - 5 / m, 150 - 15 / m, 150 + 5 / m, 150 + 15 / m);
    const std::string out = ReadBack(MapSvg(points, InstrumentKind::Leica, options));
    EXPECT_EQ(out.substr(0, out.find("name")), expected);
}

TEST_F(MapSvgTest, NoPointsGiveTheMessageInPlaceOfAnEmptyDrawing) {
    const MapPoints points = LoadMapPoints("A 0 0 0\n", InstrumentKind::Sokkia, '.');
    EXPECT_EQ(ReadBack(MapSvg(points, InstrumentKind::Sokkia, {})),
              "message No points in the received lines (Sokkia)\n");
    EXPECT_EQ(ReadBack(MapSvg(points, InstrumentKind::ZeissR4, {})),
              "message No points in the received lines (Zeiss R4)\n");
}

TEST(AppendXmlText, EscapesMarkupAndShowsControlsByTheirPictures) {
    std::string out;
    AppendXmlText(out, std::string("a<b>&\"c\x01\t\x7F\xE9\xFF", 12));
    EXPECT_EQ(out, "a&lt;b&gt;&amp;&quot;c\xE2\x90\x81\xE2\x90\x89\xE2\x90\xA1\xC3\xA9\xC3\xBF");
    out.clear();
    AppendXmlText(out, std::string("\0", 1));
    EXPECT_EQ(out, "\xE2\x90\x80");
}

}  // namespace
