// The programs of Kelto and how one hands a command line to another. They lie side by side:
// `kelto` (options, --help, --version, --info), `kelto-viewer` (the window) and
// `kelto-offscreen` (pictures without a display). A hand-over replaces the process, keeping its
// id, arguments and exit code. No toolkit, no Vulkan.
#pragma once

#include <string>

namespace kelto {

inline constexpr const char* VIEWER_PROGRAM = "kelto-viewer";
inline constexpr const char* OFFSCREEN_PROGRAM = "kelto-offscreen";

// The program `name` in the folder of the running one (found through /proc/self/exe, so a link
// or a relative launch still finds it).
std::string sibling_program(const char* name);

// Replaces this process with the program `name` beside it, given `argv` unchanged. Returns only
// when it cannot be started, after "kelto: cannot start ..." on stderr: the caller exits with 1.
int run_sibling(const char* name, char** argv);

// Whether the environment names an X display at all (DISPLAY set and not empty).
bool display_named();

// Whether a program that has saved its picture tears everything down before it ends: under the
// Vulkan validation layer (trace builds, or the layer named in VK_INSTANCE_LAYERS or
// VK_LOADER_LAYERS_ENABLE), which checks the teardown for leaks and misuse. Otherwise the
// picture's work is done once its file is complete, checked and closed.
bool teardown_checked();

// Ends the process at once with `code`, after flushing stdout and stderr: no destructors, no
// teardown of the device (the system takes the memory and the driver's objects back).
[[noreturn]] void end_process_now(int code);

}  // namespace kelto
