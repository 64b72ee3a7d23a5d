// The map tab at 100,000 points (an "08TP" dump of a site 900 by 4000 km,
// the points spread evenly: names crowd everywhere), on the offscreen
// platform:
//   BM_MapReadPoints     the points read from the text (ReadPoints, doubles)
//   BM_MapLayOut         fit and lay out a fresh scene: marks, names (measured
//                        in the window's font), scale bar, hover index
//   BM_MapOpen           what opening the tab costs: read, fit, lay out and
//                        render the canvas into a QImage
//   BM_MapRedraw         a zoom step: lay out again and render
//   BM_MapTabInWindow    the real window, the dump in Memo1: switch to the
//                        map tab (the lines taken from Memo1, read, fitted)
//                        and render the canvas

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "BenchSupport.h"
#include "MapView.h"
#include "NumberText.h"
#include "TextArea.h"
#include "UFTotalLink.h"
#include "UFmain.h"

namespace {

constexpr std::size_t kPoints = 100000;

const std::string& Dump() {
    static const std::string dump = bench::MakeSdrDump(kPoints);
    return dump;
}

QImage Render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    return image;
}

void BM_MapReadPoints(benchmark::State& state) {
    for (auto _ : state) {
        MapPoints points = LoadMapPoints(Dump(), InstrumentKind::Sokkia, '.');
        if (points.size() != kPoints) state.SkipWithError("points lost");
        benchmark::DoNotOptimize(points.X.data());
    }
}
BENCHMARK(BM_MapReadPoints)->Unit(benchmark::kMillisecond);

void BM_MapLayOut(benchmark::State& state) {
    const MapPoints points = LoadMapPoints(Dump(), InstrumentKind::Sokkia, '.');
    const QFontMetricsF metrics(TFQuorvane::WindowFont());
    std::size_t labels = 0;
    for (auto _ : state) {
        MapScene scene(
            LabelStyle{metrics.height(), metrics.ascent(), 5},
            [&](std::string_view text) { return metrics.horizontalAdvance(BytesToAreaText(text)); },
            '.', true);
        scene.SetPoints(points);
        scene.Viewport().SetSize(800, 600);
        scene.Fit();
        labels = scene.Frame().Labels.size();
    }
    state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_MapLayOut)->Unit(benchmark::kMillisecond);

// A map tab of its own, 800 by 600, shown offscreen.
struct Tab {
    MapView view;
    Tab() {
        view.resize(800, 600 + 30);
        view.SetSource([] { return MapSource{Dump(), InstrumentKind::Sokkia}; });
        view.show();
        QApplication::processEvents();
    }
};

void BM_MapOpen(benchmark::State& state) {
    Tab tab;
    for (auto _ : state) {
        tab.view.hide();
        tab.view.MarkStale();
        tab.view.show();  // reads the points and fits
        benchmark::DoNotOptimize(Render(*tab.view.Canvas).bits());
    }
    state.counters["marks"] = static_cast<double>(tab.view.Canvas->Scene().Frame().Marks.size());
    state.counters["labels"] = static_cast<double>(tab.view.Canvas->Scene().Frame().Labels.size());
}
BENCHMARK(BM_MapOpen)->Unit(benchmark::kMillisecond);

void BM_MapRedraw(benchmark::State& state) {
    Tab tab;
    MapViewport& viewport = tab.view.Canvas->Scene().Viewport();
    int step = 0;
    for (auto _ : state) {
        viewport.ZoomAbout({400, 300}, (step++ % 2) ? 1 / 1.25 : 1.25);
        benchmark::DoNotOptimize(Render(*tab.view.Canvas).bits());
    }
}
BENCHMARK(BM_MapRedraw)->Unit(benchmark::kMillisecond);

void BM_MapTabInWindow(benchmark::State& state) {
    TFQuorvane window;
    window.resize(1000, 800);
    window.show();
    TFTotalLink& link = *window.FTotalLink1;
    link.Memo1->setPlainText(BytesToAreaText(Dump()));
    QApplication::processEvents();
    for (auto _ : state) {
        link.PageControl1->setCurrentIndex(0);
        link.mapView->MarkStale();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        link.PageControl1->setCurrentIndex(2);
        benchmark::DoNotOptimize(Render(*link.mapView->Canvas).bits());
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (link.mapView->Canvas->Scene().Points().size() != kPoints)
            state.SkipWithError("points lost");
    }
}
BENCHMARK(BM_MapTabInWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
