// Command-line options of `kelto`. Pure parsing, no toolkit.
//
//   kelto [options] FILE...          the viewer, with FILE... loaded before the first frame
//   kelto --info [options] FILE...   no window: status lines (and reports) on stdout
//                                    (one JSON document with --json)
//   kelto --thumbnail SIZE IN OUT    no window: a SIZE x SIZE shaded picture of IN, saved as OUT
//   kelto --properties FILE...       no window: each file's volume, area and centre (also with --info)
//   kelto check [checks] PATH...     no window: every STL file under PATH checked (app/check_command.h)
//   kelto --thickness LIMIT FILE...  no window: the wall thickness report (also with --info)
//   kelto --draft AXIS --projected-area [--pressure MPA] FILE...
//                                    no window: the projected area report (also with --info)
//   kelto --health FILE...           no window: status lines and each file's health line
//   kelto --repair OUT IN            no window: IN mended and written to OUT as binary STL
//   kelto --export OUT IN            no window: IN saved as the mesh file OUT (with --draft, coloured)
#pragma once

#include "app/measure_option.h"
#include "interact/camera.h"
#include "model/view_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace kelto {

// The view's size when --size is not given.
inline constexpr int DEFAULT_VIEW_WIDTH = 1024;
inline constexpr int DEFAULT_VIEW_HEIGHT = 768;

struct Options {
    bool info = false;
    bool help = false;
    bool version = false;
    ViewSettings settings;                       // applied before the first frame
    std::optional<float> section_position;       // --section AXIS:POS
    int width = 0, height = 0;                   // --size WxH; 0 = the default view size
    std::string screenshot;                      // --screenshot FILE.png
    std::optional<StandardView> view;            // --view NAME: the side the first frame looks from
    std::string section_out;                     // --section-out FILE.svg|FILE.dxf (with --info)
    bool json = false;                           // --json: --info prints one JSON document
    bool properties = false;                     // --properties: volume, area and centre per file
    bool health = false;                         // --health: the --info run with the health report
    std::string repair_out;                      // --repair OUT.stl IN.stl: the mended file to write
    int thumbnail_size = 0;                      // --thumbnail SIZE IN OUT; 0 = no thumbnail
    std::string thumbnail_in, thumbnail_out;
    std::optional<double> thickness_limit;       // --thickness LIMIT: the wall thickness report
    bool projected_area = false;                 // --projected-area (with --draft): the projected area report
    double pressure = 30.0;                      // --pressure MPA: the cavity pressure of the clamp force
    std::string export_out;                      // --export OUT IN: IN saved as OUT (.stl, .ply, .obj, .3mf)
    std::vector<MeasureRequest> measures;        // --measure KIND:X,Y,Z:...: drawn into the first frame
    std::vector<std::string> files;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: the command line is wrong (exit 2 with the hint to --help)
};

ParseResult parse_options(const std::vector<std::string>& args);  // args without argv[0]
std::string usage_text();

// The line after a command-line error, pointing to the full usage.
inline constexpr const char* HELP_HINT = "Try 'kelto --help' for the list of options.\n";

// The options of a program's own command line; for a wrong one, "kelto: <error>" and the hint
// to --help on stderr and nothing returned (the program exits with 2). Every program of Kelto reads
// its command line through this.
std::optional<Options> read_command_line(int argc, char** argv);

}  // namespace kelto
