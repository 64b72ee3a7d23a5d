// quorvane-cli plot: the map of the received points as an SVG drawing.

#include <iostream>

#include "Cli.h"
#include "MapPoints.h"
#include "MapSvg.h"
#include "PointList.h"

namespace {

const char kPlotHelp[] =
    "Usage: quorvane-cli plot [--instrument KIND] [OPTIONS] INPUT OUTPUT.svg\n"
    "\n"
    "Draws the points that INPUT's lines hold in the instrument's format, as the\n"
    "window's map tab shows them: a cross per point, the names that fit without\n"
    "overlapping (of two that would, the earlier line's), and a scale bar in\n"
    "metres. North is up: X runs east and Y north, or the other way round with\n"
    "--swap-axes. Hovering over a cross in a browser shows the point's name, X,\n"
    "Y, Z and code. Points whose values a double cannot hold are left out. With\n"
    "no points the drawing says so. The window's status words go to standard\n"
    "error as for coord.\n"
    "\n"
    "Options:\n"
    "@INSTRUMENT@"
    "  --swap-axes             X north, Y east\n"
    "  --width N, --height N   the drawing's size in pixels, 16 to 10000 (default\n"
    "                          1000 by 750)\n"
    "  --decimal-separator C   the decimal separator for numbers (default: the\n"
    "                          locale settings' one, \".\" where they name none)\n"
    "  --help                  this text\n"
    "INPUT and OUTPUT may be \"-\" for standard input and output. An OUTPUT file is\n"
    "replaced only when it has been written whole.\n";

// The layout keeps a bit per pixel of the drawing: 10000 by 10000 is 12.5 MB.
constexpr int kMaxPixels = 10000;

int Pixels(const CliArgs& args, const std::string& option, int fallback) {
    if (!args.has(option)) return fallback;
    const std::string text = args.get(option, "");
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > kMaxPixels) {
            value = -1;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (text.empty() || value < 16 || value > kMaxPixels)
        throw CliUsageError(option + " takes a whole number of pixels from 16 to " +
                            std::to_string(kMaxPixels));
    return value;
}

}  // namespace

int RunPlot(const std::vector<std::string>& words) {
    const CliArgs args =
        ParseCliArgs(words, {"--instrument", "--decimal-separator", "--width", "--height"},
                     {"--help", "--swap-axes"});
    if (args.flags.count("--help")) {
        std::string help = kPlotHelp;
        help.replace(help.find("@INSTRUMENT@"), 12, InstrumentOptionHelp());
        std::cout << help;
        return 0;
    }
    NeedPositional(args, 2);
    const InstrumentKind kind = CliInstrument(args);
    SvgMapOptions options;
    options.DecimalSeparator = CliDecimalSeparator(args);
    options.Width = Pixels(args, "--width", options.Width);
    options.Height = Pixels(args, "--height", options.Height);
    options.SwapAxes = args.flags.count("--swap-axes") != 0;
    const std::string input = ReadInput(args.positional[0]);
    const MapPoints points = LoadMapPoints(input, kind, options.DecimalSeparator);
    WriteOutput(args.positional[1], MapSvg(points, kind, options));
    SayPoints("-", input, TallyPoints(input, kind, options.DecimalSeparator), kind,
              options.DecimalSeparator);
    return 0;
}
