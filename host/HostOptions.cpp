/*
 * Turns the arguments of a host's command line into a THostOptions, or into the exit code with
 * which the program should stop. ReadCommandLine is the outer step: it calls ParseHostOptions,
 * prints the usage text when an EHostUsage comes out, and answers --help and --version itself.
 * ParseHostOptions walks the arguments once, handing structured values to the small parsers above
 * it, and checks combinations of options only after the walk, so the order of the options does not
 * matter for them. The same takesPlugin flag steers both the parser and the usage text, which
 * keeps the two in step.
 */
#include "host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

// Options are read in the C locale whatever the user's: a command line in a script must mean
// the same on every machine.
bool ParseNumber(const std::string& text, double& value) {
    // strtod would skip a leading space and read an empty text as no number at all, so both are
    // refused first.
    if (text.empty() || text.front() == ' ') return false;
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an older error would otherwise
    // refuse a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The end test refuses trailing text such as "12abc"; isfinite refuses "inf" and "nan", which
    // strtod reads without an error.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Gives one part more than there are separators, empty ones included: "1,,3" yields "1", "" and
// "3", and an empty text yields one empty part. For the last part `at` is npos, and substr cuts
// the oversized length at the end of the text.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

void ParseLandscape(const std::string& text, THostOptions& options) {
    auto parts = Split(text, ',');
    double v[4];
    // Empty parts count here, so "0,0,,5" passes this test and is refused below, where the empty
    // part is not a number.
    if (parts.size() != 4) throw EHostUsage("--landscape wants MINX,MINY,MAXX,MAXY");
    for (int i = 0; i < 4; ++i)
        if (!ParseNumber(parts[i], v[i]))
            throw EHostUsage("--landscape: not a number: " + parts[i]);
    // Stored only once all four have been read, so a refused value leaves the extent in options
    // untouched.
    options.MinX = v[0];
    options.MinY = v[1];
    options.MaxX = v[2];
    options.MaxY = v[3];
}

// NAME or NAME,P1,P2. A name may hold commas itself; only two trailing numbers are values.
TLayerOption ParseLayer(const std::string& text) {
    // Starts with the whole text as the name and 0,0 as values; this stands unless both trailing
    // fields are numbers. "A,B,1,2" becomes "A,B" with 1 and 2, while "A,5" and "A,B,5" stay names
    // as they are.
    TLayerOption layer{text, 0, 0};
    auto second = text.rfind(',');
    // A comma at position 0 has nothing before it to search, and second - 1 would wrap round to
    // npos.
    if (second != std::string::npos && second > 0) {
        auto first = text.rfind(',', second - 1);
        double p1, p2;
        if (first != std::string::npos &&
            ParseNumber(text.substr(first + 1, second - first - 1), p1) &&
            ParseNumber(text.substr(second + 1), p2))
            layer = {text.substr(0, first), p1, p2};
    }
    // Checked after the numbers are cut off: ",1,2" ends here with an empty name, and the limit of
    // 256 does not count the values.
    if (layer.Name.empty()) throw EHostUsage("--layer wants a name");
    if (layer.Name.size() > 256)
        throw EHostUsage("--layer: a layer name holds at most 256 characters");
    return layer;
}

}  // namespace

std::optional<int> ReadCommandLine(int argc, char** argv, const std::string& program,
                                   bool takesPlugin, THostOptions& options) {
    try {
        // argv + 1 skips the program name, so argc must be at least 1. If parsing throws, the
        // assignment never happens and the caller's options stay as they were.
        options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), takesPlugin);
    } catch (const EHostUsage& e) {
        // The usage goes to standard error after a mistake but to standard output when asked for,
        // so it can be piped.
        std::cerr << program << ": " << e.what() << "\n" << HostUsage(program, takesPlugin);
        return 2;
    }
    if (options.Help) {
        std::cout << HostUsage(program, takesPlugin);
        return 0;
    }
    if (options.Version) {
        std::cout << program << " " << ORV_VERSION << "\n";
        return 0;
    }
    return std::nullopt;
}

THostOptions ParseHostOptions(const std::vector<std::string>& args, bool takesPlugin) {
    THostOptions options;
    // Collected apart from options.Layers, which already holds the default "Terrain": the first
    // --layer must replace that default, not add to it.
    std::vector<TLayerOption> layers;
    bool noLayers = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It may begin with a dash, as in "--log -". `arg` stays bound to the option's name, which
        // the messages need.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw EHostUsage(arg + " wants a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--plugin" && takesPlugin) {
            options.Plugin = value();
        } else if (arg == "--landscape") {
            ParseLandscape(value(), options);
        } else if (arg == "--layer") {
            layers.push_back(ParseLayer(value()));
        } else if (arg == "--layers") {
            if (value() != "0") throw EHostUsage("--layers takes only 0 (no terrain layer)");
            noLayers = true;
        } else if (arg == "--script") {
            options.ScriptPath = value();
        } else if (arg == "--log") {
            options.LogPath = value();
        } else if (arg == "--svg") {
            options.SvgPath = value();
        } else if (arg == "--count") {
            options.CountOnly = true;
        } else if (arg == "--fpu-traps") {
            options.FpuTraps = true;
        } else if (arg == "--workers" && !takesPlugin) {
            double workers = 0;
            const std::string& text = value();
            // The range is checked while the number is still a double, so the conversion to int
            // below cannot overflow. "1e1" is taken as 10 and "2.5" is refused; 0 is a set value,
            // distinct from no --workers at all.
            if (!ParseNumber(text, workers) || workers != std::floor(workers) || workers < 0 ||
                workers > 16)
                throw EHostUsage("--workers wants a number of threads from 0 to 16: " + text);
            options.Workers = int(workers);
        } else if (arg == "--fpu-entries") {
            options.FpuEntries = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Also reached by --plugin where the host takes none and by --workers where it takes a
            // plug-in. A lone "-" is too short for this test and counts as the positional file.
            throw EHostUsage("unknown option " + arg);
        } else if (options.ShapeFile.empty()) {
            options.ShapeFile = arg;
        } else {
            throw EHostUsage("only one FILE.shp, got a second: " + arg);
        }
    }
    // Leaves before the checks on combinations, so --help works without the required --plugin. An
    // unknown option has already thrown by now, even next to --help.
    if (options.Help || options.Version) return options;
    if (noLayers && !layers.empty()) throw EHostUsage("--layers 0 and --layer exclude each other");
    if (noLayers) options.Layers.clear();
    if (!layers.empty()) options.Layers = std::move(layers);
    if (takesPlugin && options.Plugin.empty()) throw EHostUsage("--plugin PATH.dll is required");
    if (options.CountOnly && !options.SvgPath.empty())
        throw EHostUsage("--count keeps no vertices, so there is nothing to draw for --svg");
    return options;
}

std::string HostUsage(const std::string& program, bool takesPlugin) {
    // Options that only one of the hosts accepts are shown under the same takesPlugin condition
    // that ParseHostOptions tests.
    return "usage: " + program + (takesPlugin ? " --plugin PATH.dll" : "") +
           " [OPTIONS] [FILE.shp]\n"
           "  --landscape MINX,MINY,MAXX,MAXY   extent the host reports (default 0,0,1000,1000)\n"
           "  --layer NAME[,P1,P2]              one terrain layer, repeatable, in index order\n"
           "                                    (default one layer \"Terrain\" with 0,0)\n"
           "  --layers 0                        no terrain layer\n"
           "  --script FILE                     user actions to run against the dialog\n"
           "  --log FILE                        the call log (- for standard output)\n"
           "  --svg FILE                        picture of what was imported\n"
           "  --count                           count calls only, keep no vertices\n"
           "  --fpu-traps                       run with floating-point exceptions unmasked and\n"
           "                                    check that the plug-in leaves them so\n"
           "  --fpu-entries                     unmask them in each host entry, as it starts,\n"
           "                                    after checking what the plug-in left\n"
           "  --version                         print the release of the program and stop\n" +
           (takesPlugin
                ? ""
                : "  --workers N                       N worker threads decode ahead on every\n"
                  "                                    file, however small\n") +
           "Without a script, FILE.shp is chosen and imported whole, then the dialog closes.\n";
}
