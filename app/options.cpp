/*
 * Turns the command line into Options. parse_options walks the arguments once, setting fields as
 * flags and their values appear, so a later flag overrides an earlier one, and it stops at the
 * first bad flag or value with a message. After the walk it derives info and health_check from
 * --health and refuses combinations that cannot go together. The helpers match words against fixed
 * tables and read numbers with std::from_chars, so no locale, leading space or trailing text is
 * accepted. read_command_line feeds it argv and prints any message.
 */
#include "app/options.h"

#include "model/mesh_writers.h"
#include "scene/section_drawing.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <utility>

namespace kelto {
namespace {

// Linear search through the table: the first name equal to the word wins and is copied to out,
// which is left untouched when nothing matches.
template <class T>
bool lookup(const std::string& word, std::initializer_list<std::pair<const char*, T>> table, T& out) {
    for (const auto& [name, value] : table) {
        if (word == name) {
            out = value;
            return true;
        }
    }
    return false;
}

// Reads the whole string as a float. std::from_chars rejects a leading plus, so one is skipped
// first, and any trailing character fails, e.g. "2.5mm".
bool parse_float(const std::string& s, float& out) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // Infinities and "nan" pass here; each caller decides what to do with them.
    return ec == std::errc() && ptr == last;
}

// A finite number above 0 (a thickness limit, a pressure).
bool parse_positive(const std::string& s, double& out) {
    // The same reading as parse_float, in double: "+2" gives 2, while "0", "-1", "inf" and "nan"
    // all fail the finite and above-0 test.
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && std::isfinite(out) && out > 0.0;
}

// The largest side of a picture, in pixels.
constexpr int MAX_SIDE = 16384;

// A whole decimal with no sign or trailing text: "256" passes, while "0", "+256" and "16385" fail.
bool parse_side(const std::string& s, int& side) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), side);
    return ec == std::errc() && ptr == s.data() + s.size() && side > 0 && side <= MAX_SIDE;
}

// Splits at the first 'x' and requires each side to be read exactly. "800x600" gives 800 and 600.
// "800x", "x600", "800x600x2" and "0x600" fail, as does either side over MAX_SIDE.
bool parse_size(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    const char* b = s.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + s.size(), h);
    return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() &&
           r2.ptr == b + s.size() && w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE;
}

}  // namespace

// The help text: the forms of the command, then the options with their values and defaults, then
// the language choice.
std::string usage_text() {
    return "usage: kelto [options] [FILE.stl...]\n"
           "       kelto --thumbnail SIZE IN.stl OUT.png\n"
           "       kelto --health [--json] FILE.stl...\n"
           "       kelto --health --screenshot OUT.png [options] FILE.stl...\n"
           "       kelto --repair OUT.stl IN.stl\n"
           "       kelto --export OUT.stl|OUT.ply|OUT.obj|OUT.3mf [--draft x|y|z [--draft-inverse] [--release]] IN\n"
           "       kelto --info [--json] [--draft x|y|z [--draft-inverse] [--release [--release-assembly]]]\n"
           "                    [--section xy|yz|zx[:POS] [--section-out FILE.svg|FILE.dxf]] FILE.stl...\n"
           "       kelto [--info] [--json] --thickness LIMIT FILE.stl...\n"
           "       kelto [--info] [--json] --draft x|y|z --projected-area [--pressure MPA] FILE.stl...\n"
           "       kelto [--info] [--json] --properties FILE.stl...\n"
           "       kelto check [checks] [--csv FILE] [--json FILE] [--html DIR] [-j N] PATH...   (kelto check --help)\n"
           "\n"
           "  --info                     load the files without a window, print status lines and reports\n"
           "  --json                     with --info: print one JSON document instead of text\n"
           "  --properties               no window: each file's enclosed volume, surface area and centre of volume\n"
           "  --health                   like --info, and a line per file: shells, open edges, holes,\n"
           "                             non-manifold, inconsistent edges, flipped, degenerate, duplicate\n"
           "                             facets, intersecting facet pairs, closed or open\n"
           "                             (with --screenshot: the picture shows the problems instead)\n"
           "  --repair OUT.stl IN.stl    mend IN (degenerate and duplicate facets out, facets turned\n"
           "                             outwards, simple holes filled) and write it to OUT as binary STL\n"
           "  --display MODE             wireframe, hlr, shading (default) or shading-wire\n"
           "  --backface MODE            hidden (default), model or red\n"
           "  --no-coordinate            hide the coordinate triad\n"
           "  --origin                   show the origin axes\n"
           "  --bounding MODE            none, all, sel (default) or each\n"
           "  --draft x|y|z              colour facets by draft angle against that axis\n"
           "  --draft-inverse            reverse the draft direction\n"
           "  --release                  with --draft: facets a two-part mould cannot release, in magenta\n"
           "                             (with --info: their count and share of the area); each file is\n"
           "                             judged as a part of its own\n"
           "  --release-assembly         with --release: judge all files together, as one assembly\n"
           "  --section xy|yz|zx[:POS]   cut with a section plane (POS defaults to the centre)\n"
           "  --section-out FILE         with --info: save the section outline as SVG or DXF (by extension)\n"
           "  --section-inverse          show the other half of the section\n"
           "  --thickness LIMIT          no window: each file's wall thickness (min, median, max) and the\n"
           "                             share of its area thinner than LIMIT; with --screenshot (or --export)\n"
           "                             the thickness map: LIMIT (red) to 4 x LIMIT (blue), thinner in magenta\n"
           "  --projected-area           with --draft, no window: each file's area projected along the pull\n"
           "                             and all files' together, with the clamp force; with --screenshot the\n"
           "                             outline filled, seen down the pull\n"
           "  --pressure MPA             with --projected-area: the cavity pressure (default 30)\n"
           "  --view SIDE                look from top, bottom, front, back, left, right or iso\n"
           "  --measure KIND:X,Y,Z:...   draw a measurement into the view: distance (2 points), angle (2 points\n"
           "                             on two faces) or diameter (3 points on a rim); repeatable\n"
           "  --size WxH                 size of the 3-D view in pixels\n"
           "  --screenshot FILE.png      save the first frame and exit (without a display: drawn offscreen)\n"
           "  --thumbnail SIZE IN OUT    save a SIZE x SIZE shaded picture of IN as the PNG file OUT, no window\n"
           "                             (with --draft and --release: in their colours, without the scale)\n"
           "  --export OUT               save the one input file as OUT (binary STL, binary PLY, OBJ or 3MF by\n"
           "                             extension), no window; with --draft (or --thickness) the PLY and 3MF\n"
           "                             carry its colours\n"
           "  --help                     this text\n"
           "  --version                  the program's version\n"
           "\n"
           "KELTO_LANG=ja|en chooses the language of the messages, status lines and the window; without it\n"
           "the choice saved on the Settings tab, then the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG):\n"
           "Japanese under ja_* and the C locale, English under every other.\n";
}

// Each argument is a flag, a flag that takes the next argument through value(), or a file. The
// first error returns at once with result.error set, beside the options parsed so far.
ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    // Returns a copy of the whole result, so a caller tells failure by a non-empty error.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    // Remembers an explicit --pressure, which o.pressure alone cannot show, for the check that it
    // comes with --projected-area.
    bool pressure_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it. It returns false when the flag is last, so
        // "--display" alone fails instead of reading past the end.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Everything after "--" is a file, even a name that starts with a dash.
        if (a == "--") {
            for (++i; i < args.size(); ++i) o.files.push_back(args[i]);
            break;
        } else if (a == "--info") {
            o.info = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--display") {
            // The table maps each word to its mode constant; an unknown word or a missing value
            // gives this option's message.
            if (!value(v) || !lookup<std::int32_t>(v, {{"wireframe", DISPLAY_WIREFRAME},
                                                       {"hlr", DISPLAY_HLR},
                                                       {"shading", DISPLAY_SHADING},
                                                       {"shading-wire", DISPLAY_SHADING_WIRE}},
                                                   o.settings.display_mode))
                return fail("--display takes wireframe, hlr, shading or shading-wire");
        } else if (a == "--backface") {
            if (!value(v) || !lookup<std::int32_t>(v, {{"hidden", BACKFACE_HIDDEN},
                                                       {"model", BACKFACE_MODEL},
                                                       {"red", BACKFACE_RED}},
                                                   o.settings.backface_mode))
                return fail("--backface takes hidden, model or red");
        } else if (a == "--no-coordinate") {
            o.settings.show_coordinate = false;
        } else if (a == "--origin") {
            o.settings.show_origin = true;
        } else if (a == "--bounding") {
            if (!value(v) || !lookup<std::int32_t>(v, {{"none", BOUNDING_NONE},
                                                       {"all", BOUNDING_ALL},
                                                       {"sel", BOUNDING_SEL},
                                                       {"each", BOUNDING_EACH}},
                                                   o.settings.bounding_mode))
                return fail("--bounding takes none, all, sel or each");
        } else if (a == "--draft") {
            // A later --draft replaces an earlier axis. The checks that --projected-area and
            // --release need an axis run after the walk, so their order on the line does not
            // matter.
            if (!value(v) || !lookup<std::int32_t>(v, {{"x", DRAFT_X}, {"y", DRAFT_Y}, {"z", DRAFT_Z}},
                                                   o.settings.draft_axis))
                return fail("--draft takes x, y or z");
        } else if (a == "--draft-inverse") {
            o.settings.draft_inverse = true;
        } else if (a == "--release") {
            o.settings.draft_release = true;
        } else if (a == "--release-assembly") {
            o.settings.release_assembly = true;
        } else if (a == "--view") {
            // Parsed into a local first, so o.view stays unset unless the word is known.
            StandardView view{};
            if (!value(v) || !lookup<StandardView>(v, {{"top", StandardView::top},
                                                      {"bottom", StandardView::bottom},
                                                      {"front", StandardView::front},
                                                      {"back", StandardView::back},
                                                      {"left", StandardView::left},
                                                      {"right", StandardView::right},
                                                      {"iso", StandardView::iso}},
                                                  view))
                return fail("--view takes top, bottom, front, back, left, right or iso");
            o.view = view;
        } else if (a == "--measure") {
            if (!value(v)) return fail("--measure takes distance, angle or diameter and its points");
            std::string error;
            const std::optional<MeasureRequest> request = parse_measure_argument(v, error);
            if (!request) return fail(error);
            o.measures.push_back(*request);
        } else if (a == "--section") {
            if (!value(v)) return fail("--section takes xy, yz or zx, optionally followed by :POS");
            // "zx:12.5" splits into the axis "zx" and the position 12.5; without a colon, substr
            // takes the whole word as the axis.
            const auto colon = v.find(':');
            const std::string axis = v.substr(0, colon);
            if (!lookup<std::int32_t>(axis, {{"xy", SECTION_XY}, {"yz", SECTION_YZ}, {"zx", SECTION_ZX}},
                                      o.settings.section_axis))
                return fail("--section takes xy, yz or zx, optionally followed by :POS");
            if (colon != std::string::npos) {
                float pos = 0.0f;
                // An empty position after the colon, as in "xy:", is no number and fails.
                if (!parse_float(v.substr(colon + 1), pos))
                    return fail("--section position is not a number: " + v.substr(colon + 1));
                // "nan" is no number: 0, clamped later like any position, as the box does.
                o.section_position = std::isnan(pos) ? 0.0f : pos;
            } else {
                // A later --section without a position drops one given by an earlier --section.
                o.section_position.reset();  // each --section's own plane's centre
            }
        } else if (a == "--section-out") {
            // The name is stored before its extension is checked; drawing_format tells SVG from
            // DXF.
            if (!value(o.section_out) || drawing_format(o.section_out) == DrawingFormat::none)
                return fail("--section-out takes a file name ending in .svg or .dxf");
        } else if (a == "--properties") {
            o.properties = true;
        } else if (a == "--thickness") {
            double limit = 0.0;
            // The limit is held in a local and set only when it parses, e.g. "0.8".
            if (!value(v) || !parse_positive(v, limit)) return fail("--thickness takes a wall thickness above 0");
            o.thickness_limit = limit;
        } else if (a == "--projected-area") {
            o.projected_area = true;
        } else if (a == "--pressure") {
            // Parsed straight into o.pressure; a failure ends the parse, so a half-read value is
            // never used.
            if (!value(v) || !parse_positive(v, o.pressure)) return fail("--pressure takes a pressure in MPa above 0");
            pressure_given = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--health") {
            o.health = true;
        } else if (a == "--repair") {
            // Only the output is taken here. The file to mend comes from the positional files and
            // is checked after the walk.
            if (!value(o.repair_out) || o.repair_out.empty()) return fail("--repair takes the file to write and the STL file to mend");
        } else if (a == "--section-inverse") {
            o.settings.section_inverse = true;
        } else if (a == "--size") {
            if (!value(v) || !parse_size(v, o.width, o.height))
                return fail("--size takes WIDTHxHEIGHT in pixels, for example 800x600");
        } else if (a == "--screenshot") {
            // An empty name is refused like a missing one.
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot takes a file name");
        } else if (a == "--thumbnail") {
            // Reads three values in order (size, input, output) and stops at the first missing or
            // bad one. The input is kept apart from the positional files.
            if (!value(v) || !parse_side(v, o.thumbnail_size) || !value(o.thumbnail_in) || !value(o.thumbnail_out) ||
                o.thumbnail_in.empty() || o.thumbnail_out.empty())
                return fail("--thumbnail takes SIZE (1 to 16384 pixels), the STL file and the PNG file to write");
        } else if (a == "--export") {
            if (!value(o.export_out) || export_format_of(o.export_out) == ExportFormat::none)
                return fail("--export takes a file name ending in .stl, .ply, .obj or .3mf");
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option: " + a);
        } else {
            o.files.push_back(a);
        }
    }
    // The health report is a report of the window-less run; with a picture, the picture shows
    // the problems instead.
    if (o.health && o.screenshot.empty()) o.info = true;
    // For example, --health alone sets info and leaves health_check off, while --health
    // --screenshot out.png turns health_check on and info stays off.
    o.settings.health_check = o.health && !o.screenshot.empty();
    // Runs after info was derived, so --health with --repair is refused too.
    if (!o.repair_out.empty()) {
        if (o.info || o.files.size() != 1 || !o.screenshot.empty() || o.thumbnail_size > 0)
            return fail("--repair takes the file to write and one STL file to mend, and no other command");
        // The two names are compared as strings.
        if (o.repair_out == o.files.front()) return fail("--repair never writes over the file it mends: name another file");
    }
    // The option --section-out needs both --info and a section axis, whatever their order on the
    // line.
    if (!o.section_out.empty() && (!o.info || o.settings.section_axis == SECTION_NONE))
        return fail("--section-out goes with --info and --section");
    const bool mould_reports = o.thickness_limit || o.projected_area;
    // The option --json stands without --info only beside a report it can carry: --thickness,
    // --projected-area or --properties.
    if (o.json && !o.info && !mould_reports && !o.properties) return fail("--json goes with --info");
    // The projected area is measured along the pull, so it needs a draft axis.
    if (o.projected_area && o.settings.draft_axis == DRAFT_NONE)
        return fail("--projected-area needs a pull direction: --draft x, y or z");
    // The default pressure stands without --projected-area; only an explicit --pressure is
    // refused.
    if (pressure_given && !o.projected_area) return fail("--pressure goes with --projected-area");
    if (o.properties && (o.thumbnail_size > 0 || !o.screenshot.empty()))
        return fail("--properties prints a report; it cannot go with --screenshot or --thumbnail");
    // The options --thickness and --projected-area are refused beside --thumbnail whether or not
    // --info is given.
    if (mould_reports && o.thumbnail_size > 0)
        return fail("--thickness and --projected-area cannot go with --thumbnail");
    if (mould_reports && o.info && !o.screenshot.empty())
        return fail("--screenshot needs the window; it cannot go with --info");
    if (!o.export_out.empty() && o.projected_area)
        return fail("--export carries the thickness colours, not the projected area");
    // The release options build on each other: --release needs an axis, and --release-assembly
    // needs --release.
    if (o.settings.draft_release && o.settings.draft_axis == DRAFT_NONE)
        return fail("--release needs a pull direction: --draft x, y or z");
    if (o.settings.release_assembly && !o.settings.draft_release)
        return fail("--release-assembly goes with --release");
    // Any positional file is refused with --thumbnail, since its input comes from its own three
    // values.
    if (o.thumbnail_size > 0 && (o.info || !o.screenshot.empty() || !o.files.empty()))
        return fail("--thumbnail draws its one file alone; it cannot go with --info, --screenshot or other files");
    // Any other --info with --screenshot gets the same message.
    if (o.info && !o.screenshot.empty()) return fail("--screenshot needs the window; it cannot go with --info");
    // The option --export needs exactly one positional file; none or two both fail.
    if (!o.export_out.empty() && (o.info || !o.screenshot.empty() || o.thumbnail_size > 0 || o.files.size() != 1))
        return fail("--export saves one input file; it cannot go with --info, --screenshot or --thumbnail");
    // With no error, result.error stays empty and the options are complete.
    return result;
}

std::optional<Options> read_command_line(int argc, char** argv) {
    // The program's name in argv[0] is skipped, so a run with no arguments gets the default
    // Options back.
    const ParseResult parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.error.empty()) return parsed.options;
    // The error goes to stderr after the program's name, followed by HELP_HINT, and the caller
    // gets nullopt.
    std::fprintf(stderr, "kelto: %s\n%s", parsed.error.c_str(), HELP_HINT);
    return std::nullopt;
}

}  // namespace kelto
