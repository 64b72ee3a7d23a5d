// The map tab on Qt's offscreen platform: the rendered image read pixel by
// pixel, the axis switch, zoom, pan and fit, hover, the message in place of
// an empty drawing, and a dump received from the simulated instrument.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "AppTestSupport.h"
#include "MapView.h"
#include "RadioGroup.h"

namespace {

using Marks = std::set<std::pair<int, int>>;

// The centres of the crosses in `image`: a pixel of the mark colour with
// three more of it on each side, horizontally and vertically.
Marks FindMarks(const QImage& image) {
    auto mark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               image.pixel(x, y) == MapCanvas::kMarkRgb;
    };
    Marks found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            bool cross = mark(x, y);
            for (int d = 1; cross && d <= 3; ++d)
                cross = mark(x - d, y) && mark(x + d, y) && mark(x, y - d) && mark(x, y + d);
            if (cross) found.insert({x, y});
        }
    return found;
}

// Whether `image` holds a dark pixel (a letter) in the rectangle.
bool HasInk(const QImage& image, QRect rect) {
    rect = rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160 && image.pixel(x, y) != MapCanvas::kMarkRgb)
                return true;
    return false;
}

class MapTabTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window->show();
        map = link->mapView;
        canvas = map->Canvas;
    }
    void PutReceived(const std::string& bytes) {
        link->Memo1->setPlainText(BytesToAreaText(bytes));
    }
    void OpenMap() {
        link->PageControl1->setCurrentIndex(2);
        QApplication::processEvents();
    }
    QImage Image() { return canvas->grab().toImage(); }
    // Runs the event loop until `done` holds (a change waits for the typing
    // to pause), or for ten seconds at most.
    bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
    void Send(QEvent& event) { QApplication::sendEvent(canvas, &event); }
    // The canvas draws each name of the layout where the layout puts it.
    void ExpectInkInEveryLabel(const QImage& image) {
        const LabelStyle& style = canvas->Scene().Style();
        for (const MapLabel& label : canvas->Scene().Frame().Labels) {
            const QRect box(
                static_cast<int>(label.Left), static_cast<int>(label.Baseline - style.Ascent),
                static_cast<int>(std::ceil(label.Width)), static_cast<int>(style.Height));
            EXPECT_TRUE(HasInk(image, box))
                << "no name " << canvas->Scene().Points().Records[label.Point].Name;
        }
    }

    // Where the fit puts the fixture's points (X, Y): east over north, the
    // larger span decides the scale, centred, 32 pixels left free.
    Marks ExpectedMarks(bool swap) {
        const double w = canvas->width(), h = canvas->height();
        const double spanEast = swap ? 40 : 100, spanNorth = swap ? 100 : 40;
        const double m = std::max(spanEast / (w - 64), spanNorth / (h - 64));
        const double centreX = 1050, centreY = 2020;
        Marks marks;
        for (const auto& [x, y] : kFixturePoints) {
            const double east = swap ? y - centreY : x - centreX;
            const double north = swap ? x - centreX : y - centreY;
            marks.insert({static_cast<int>(std::floor(w / 2 + east / m)),
                          static_cast<int>(std::floor(h / 2 - north / m))});
        }
        return marks;
    }

    static constexpr std::pair<double, double> kFixturePoints[] = {
        {1000, 2000}, {1100, 2000}, {1000, 2040}, {1060, 2030}};
    MapView* map = nullptr;
    MapCanvas* canvas = nullptr;
};

TEST_F(MapTabTest, IsTheThirdTabAndReadsTheLinesOnlyOnceShown) {
    EXPECT_EQ(link->PageControl1->tabText(2), QString::fromUtf16(u"\u0646\u0642\u0634\u0647"));
    EXPECT_EQ(link->PageControl1->indexOf(link->mapTab), 2);
    EXPECT_EQ(link->PageControl1->currentIndex(), 0);

    PutReceived(Fixture("map-points.txt"));
    QApplication::processEvents();
    EXPECT_TRUE(canvas->Scene().Points().empty());  // not read while hidden

    OpenMap();
    ASSERT_EQ(canvas->Scene().Points().size(), 4u);
    EXPECT_EQ(canvas->Scene().Points().Records[3].Name, "P4");

    // A change while the map is shown is read once the changes pause.
    link->Memo1->appendPlainText(
        "08TP              P5999.000         2001.000        1.0             ");
    ASSERT_TRUE(WaitFor([&] { return canvas->Scene().Points().size() == 5; }));
    link->RadioGrInstrument->SetItemIndex(1);
    ASSERT_TRUE(WaitFor([&] { return !canvas->Message().isEmpty(); }));
    EXPECT_EQ(canvas->Message(), "No points in the received lines (Pentax CSV)");
}

TEST_F(MapTabTest, PutsEachPointAtThePixelItsCoordinatesGiveWithItsNameBeside) {
    const std::string text = Fixture("map-points.txt");
    PutReceived(text);
    OpenMap();
    const QImage image = Image();
    EXPECT_EQ(FindMarks(image), ExpectedMarks(false));
    for (const auto& [x, y] : ExpectedMarks(false)) {
        EXPECT_TRUE(HasInk(image, QRect(x + 5, y - 6, 14, 12)))
            << "no name right of " << x << "," << y;
        EXPECT_FALSE(HasInk(image, QRect(x - 20, y - 6, 16, 12)))
            << "ink left of " << x << "," << y;
    }
    // Nothing the map does touches the received lines.
    EXPECT_EQ(Bytes(link->Memo1), text);
}

TEST_F(MapTabTest, ANameThatDoesNotFitRightOfItsPointIsDrawnLeftOfIt) {
    // Leica lines 1000 m wide and 200 m high: the fit leaves the eastmost
    // point 32 pixels from the edge, too few for its name.
    link->RadioGrInstrument->SetItemIndex(3);
    PutReceived("W 0 0 0\nMID 500 0 0\nEASTERN_CORNER_STONE 1000 200 0\n");
    OpenMap();
    const MapFrame& frame = canvas->Scene().Frame();
    ASSERT_EQ(frame.Labels.size(), 3u);
    const MapLabel& east = frame.Labels[2];
    ASSERT_EQ(canvas->Scene().Points().Records[east.Point].Name, "EASTERN_CORNER_STONE");
    EXPECT_EQ(east.Place, LabelPlace::Left);
    const QImage image = Image();
    ExpectInkInEveryLabel(image);
    const Marks marks = FindMarks(image);
    ASSERT_EQ(marks.size(), 3u);
    const auto [x, y] = *marks.rbegin();
    EXPECT_TRUE(HasInk(image, QRect(x - 25, y - 6, 18, 12))) << "no name left of " << x;
    EXPECT_FALSE(HasInk(image, QRect(x + 5, y - 6, 27, 12))) << "ink right of " << x;
}

TEST_F(MapTabTest, TheAxisSwitchMirrorsThePoints) {
    PutReceived(Fixture("map-points.txt"));
    OpenMap();
    map->SwapAxesBox->setChecked(true);
    QApplication::processEvents();
    EXPECT_EQ(FindMarks(Image()), ExpectedMarks(true));
    map->SwapAxesBox->setChecked(false);
    QApplication::processEvents();
    EXPECT_EQ(FindMarks(Image()), ExpectedMarks(false));
}

TEST_F(MapTabTest, WheelZoomsAboutThePointerDragPansAndFitAllComesBack) {
    PutReceived(Fixture("map-points.txt"));
    OpenMap();
    const Marks fitted = FindMarks(Image());
    ASSERT_EQ(fitted, ExpectedMarks(false));

    // Zoom out one notch about P4 (1060, 2030): P4 stays, P1 comes nearer.
    const double w = canvas->width(), h = canvas->height();
    const double m = std::max(100 / (w - 64), 40 / (h - 64));
    const QPointF at(w / 2 + 10 / m, h / 2 - 10 / m);
    const QPointF p1(w / 2 - 50 / m, h / 2 + 20 / m);
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    Send(wheel);
    const Marks zoomed = FindMarks(Image());
    ASSERT_EQ(zoomed.size(), 4u);
    EXPECT_TRUE(
        zoomed.count({static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))}));
    const QPointF p1Zoomed = at + (p1 - at) * 0.8;
    EXPECT_TRUE(zoomed.count(
        {static_cast<int>(std::floor(p1Zoomed.x())), static_cast<int>(std::floor(p1Zoomed.y()))}));

    // Drag by 30, 10 pixels: every mark follows.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50),
                      canvas->mapToGlobal(QPointF(50, 50)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 60), canvas->mapToGlobal(QPointF(80, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(80, 60),
                        canvas->mapToGlobal(QPointF(80, 60)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    Send(press);
    Send(move);
    Send(release);
    const Marks panned = FindMarks(Image());
    ASSERT_EQ(panned.size(), 4u);
    auto z = zoomed.begin();
    for (auto p = panned.begin(); p != panned.end(); ++p, ++z) {
        EXPECT_NEAR(p->first, z->first + 30, 1);
        EXPECT_NEAR(p->second, z->second + 10, 1);
    }
    // The pointer's coordinates follow it.
    EXPECT_TRUE(map->PointerLabel->text().startsWith("X "))
        << map->PointerLabel->text().toStdString();

    map->FitButton->click();
    EXPECT_EQ(FindMarks(Image()), fitted);
}

TEST_F(MapTabTest, HoverShowsTheFieldsOfThePointUnderThePointer) {
    PutReceived(Fixture("map-points.txt"));
    OpenMap();
    const double w = canvas->width(), h = canvas->height();
    const double m = std::max(100 / (w - 64), 40 / (h - 64));
    const QPoint p2(static_cast<int>(w / 2 + 50 / m) - 1, static_cast<int>(h / 2 + 20 / m) + 1);
    EXPECT_EQ(canvas->PointInfoAt(p2), "P2\nX 1100.000\nY 2000.000\nZ 102.250\nCode CORNER");
    EXPECT_EQ(canvas->PointInfoAt(QPoint(static_cast<int>(w / 2), static_cast<int>(h / 2))), "");

    QHelpEvent help(QEvent::ToolTip, p2, canvas->mapToGlobal(p2));
    Send(help);
    EXPECT_EQ(QToolTip::text(), "P2\nX 1100.000\nY 2000.000\nZ 102.250\nCode CORNER");
    QToolTip::hideText();
}

TEST_F(MapTabTest, NoPointsShowTheMessageInPlaceOfAnEmptyDrawing) {
    PutReceived("00NMSDR33 V04-04.02\r\nnot a point\r\n");
    OpenMap();
    EXPECT_EQ(canvas->Message(), "No points in the received lines (Sokkia)");
    const QImage image = Image();
    EXPECT_TRUE(FindMarks(image).empty());
    EXPECT_TRUE(
        HasInk(image, image.rect().adjusted(0, image.height() / 3, 0, -image.height() / 3)));
}

TEST_F(MapTabTest, OnePlaceAndFarDigitsStillShowEveryPointAtAReadableScale) {
    // Leica lines: two points at one place, two differing in the 12th digit,
    // and one beyond a double, which is left out.
    link->RadioGrInstrument->SetItemIndex(3);
    PutReceived(
        "A 1234567.8901 7654321.0987 1\nB 1234567.8901 7654321.0987 2\n"
        "C 1234567.89010001 7654321.09870002 3\nHUGE 1e400 1 1\n");
    OpenMap();
    ASSERT_EQ(canvas->Scene().Points().size(), 3u);
    const Marks marks = FindMarks(Image());
    EXPECT_EQ(marks.size(), 1u);  // at one pixel: 10 m across the view
    EXPECT_EQ(canvas->Scene().Frame().Scale.Label.back(), 'm');
    EXPECT_GE(canvas->Scene().Frame().Scale.Metres, 1);
}

TEST_F(MapTabTest, ShowsTheSampleDumpReceivedFromTheSimulatedInstrument) {
    InstrumentSim sim;
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("1");
    const std::string dump = ReadBytes(std::string(QUORVANE_SAMPLES) + "/sdr-dump.txt");
    {
        Player player(sim, dump);
        link->Button1Click();
    }
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Port Available");
    OpenMap();
    const MapFrame& frame = canvas->Scene().Frame();
    std::vector<std::string> names;
    for (const MapLabel& label : frame.Labels)
        names.push_back(canvas->Scene().Points().Records[label.Point].Name);
    // The station is named as its points are.
    EXPECT_EQ(names, (std::vector<std::string>{"ST1", "N52", "N53", "N54", "N55", "N56", "BM1"}));
    const QImage image = Image();
    EXPECT_EQ(FindMarks(image).size(), 6u);
    ExpectInkInEveryLabel(image);
}

// The README's map of observations: the sample dump of two stations, received
// from the simulated instrument, puts each shot where it was laid out (the
// sample's angles are rounded to the second) and the stations as stations.
TEST_F(MapTabTest, ShowsTheObservationSampleWithItsStations) {
    InstrumentSim sim;
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("1");
    const std::string dump = ReadBytes(std::string(QUORVANE_SAMPLES) + "/sdr-observations.txt");
    {
        Player player(sim, dump);
        link->Button1Click();
    }
    ASSERT_EQ(boxes.messages.size(), 1u);
    OpenMap();
    const struct {
        const char* name;
        double east, north;
        bool station;
    } laidOut[] = {
        {"S1", 5000, 3000, true},  {"H1", 5020, 3025, false}, {"H2", 5035, 3025, false},
        {"H3", 5035, 3012, false}, {"H4", 5020, 3012, false}, {"T1", 4985, 3030, false},
        {"T2", 4990, 2975, false}, {"K1", 4965, 2990, false}, {"K2", 5000, 2982, false},
        {"K3", 5040, 2976, false}, {"S2", 5080, 3040, true},  {"H2", 5035, 3025, false},
        {"F1", 5100, 3065, false}, {"F2", 5112, 3035, false}, {"F3", 5106, 3004, false},
        {"T3", 5062, 3068, false},
    };
    const MapPoints& points = canvas->Scene().Points();
    ASSERT_EQ(points.size(), std::size(laidOut));
    // The stations are points of the file too, drawn once as stations.
    EXPECT_EQ(points.PointCount(), 16u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(laidOut[i].name);
        EXPECT_EQ(points.Records[i].Name, laidOut[i].name);
        EXPECT_NEAR(points.X[i], laidOut[i].east, 0.001);
        EXPECT_NEAR(points.Y[i], laidOut[i].north, 0.001);
        EXPECT_EQ(IsStation(points, i), laidOut[i].station);
    }
    // Both stations are named beside their triangles.
    std::vector<std::string> stationNames;
    for (const MapLabel& label : canvas->Scene().Frame().Labels)
        if (IsStation(points, label.Point))
            stationNames.push_back(points.Records[label.Point].Name);
    EXPECT_EQ(stationNames, (std::vector<std::string>{"S1", "S2"}));
    ExpectInkInEveryLabel(Image());
}

}  // namespace
