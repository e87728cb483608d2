// `kelto` as a user starts it, on the test display: every start-up stop reached through the
// KELTO_TEST_HIDE seam shows its message and ends with exit code 1; closing the window ends the
// program with exit code 0, with the validation layer silent (and, in trace builds, the
// start-up trace written in order).
#include "render/trace.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct ProcessRun {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

// The environment of every run: message boxes on stderr, the validation layer on (trace builds
// turn it on themselves, with their own messenger on stderr).
std::vector<std::string> run_environment(const std::string& hide) {
    std::vector<std::string> env = {"KELTO_NONINTERACTIVE=1"};
    if (!kelto::trace_enabled) env.push_back("VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation");
    if (!hide.empty()) env.push_back("KELTO_TEST_HIDE=" + hide);
    return env;
}

pid_t start_kelto(const std::string& hide, const std::string& log_path) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        for (const std::string& e : run_environment(hide)) putenv(strdup(e.c_str()));
        execl(KELTO_EXE, KELTO_EXE, "--size", "320x240", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits up to `timeout` for the process to end; kills it when it does not.
int wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string log_path(const char* name) {
    return testing::TempDir() + "kelto_" + name + "_" + std::to_string(getpid()) + ".log";
}

ProcessRun run_until_exit(const std::string& hide) {
    const std::string path = log_path("stop");
    const pid_t pid = start_kelto(hide, path);
    ProcessRun run;
    run.exit_code = wait_exit(pid, 20s);
    run.output = read_file(path);
    std::remove(path.c_str());
    return run;
}

// The kelto window among the display's top-level windows (by _NET_WM_PID), or 0.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

xcb_window_t find_window_of(xcb_connection_t* c, pid_t pid) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t net_wm_pid = atom(c, "_NET_WM_PID");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_property_reply_t* p =
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], net_wm_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (p && xcb_get_property_value_length(p) == 4 &&
            *static_cast<std::uint32_t*>(xcb_get_property_value(p)) == static_cast<std::uint32_t>(pid))
            found = children[i];
        std::free(p);
    }
    std::free(tree);
    return found;
}

// What a window manager sends when the user clicks the close button.
void send_close(xcb_connection_t* c, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

ProcessRun run_and_close(const std::string& hide) {
    const std::string path = log_path("close");
    const pid_t pid = start_kelto(hide, path);
    // Start-up with the validation layer can take long on a loaded machine.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t window = 0;
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!window && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(50ms);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = xcb_connect(nullptr, nullptr);
        }
        window = find_window_of(c, pid);
    }
    ProcessRun run;
    if (window) {
        std::this_thread::sleep_for(1500ms);  // the first frames
        send_close(c, window);
        run.exit_code = wait_exit(pid, 20s);
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ADD_FAILURE() << "kelto's window never appeared";
    }
    xcb_disconnect(c);
    run.output = read_file(path);
    std::remove(path.c_str());
    return run;
}

bool validation_reported(const std::string& output) {
    return output.find("Validation Error") != std::string::npos ||
           output.find("Validation Warning") != std::string::npos || output.find("ERROR : ") != std::string::npos ||
           output.find("WARNING : ") != std::string::npos;
}

TEST(KeltoProcess, EveryMissingPrerequisiteStopsWithItsMessageAndExitCode1) {
    struct Case {
        const char* hide;
        const char* message;
    };
    const Case cases[] = {
        {"VK_KHR_surface",
         "[ インスタンス・エクステンション取得中 ... ]\n\n   > \"VK_KHR_SURFACE_EXTENSION_NAME\" が見つかりません。\n   > 終了します。"},
        {"VK_KHR_xcb_surface",
         "[ インスタンス・エクステンション取得中 ... ]\n\n   > \"VK_KHR_XCB_SURFACE_EXTENSION_NAME\" が見つかりません。\n   > 終了します。"},
        {"physical-devices", "[ 物理デバイス取得中 ... ]\n\n   > 物理デバイスの取得に失敗しました。\n   > 終了します。"},
        {"physical-devices-memory", "[ 物理デバイス取得中 ... ]\n\n   > メモリが不足しています。\n   > 終了します。"},
        {"VK_KHR_swapchain",
         "[ デバイス・エクステンション取得中 ... ]\n\n   > \"VK_KHR_SWAPCHAIN_EXTENSION_NAME\" が見つかりません。\n   > 終了します。"},
        {"graphics-queue", "[ キューの取得中 ... ]\n\n   > 対応しているキューが見つかりません。\n   > 終了します。"},
        // A graphics family that cannot present stops too.
        {"present-support", "[ キューの取得中 ... ]\n\n   > 対応しているキューが見つかりません。\n   > 終了します。"},
        {"mailbox,fifo",
         "[ スワップチェーン作成中 ... ]\n\n   > このプレゼントモードはサポートされていません。\n   > 終了します。"},
        // Only builds with the trace require the validation layer.
        {"VK_LAYER_KHRONOS_validation",
         kelto::trace_enabled ? "[ 検証レイヤー取得中 ... ]\n\n   > \"VK_LAYER_KHRONOS_validation\" が見つかりません。\n   > 終了します。"
                              : nullptr},
    };
    for (const Case& c : cases) {
        if (!c.message) continue;
        SCOPED_TRACE(c.hide);
        const ProcessRun run = run_until_exit(c.hide);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The teardown after a stop releases whatever existed.
        EXPECT_FALSE(validation_reported(run.output)) << run.output;
    }
}

TEST(KeltoProcess, ClosingTheWindowEndsWithExitCode0AndNoValidationMessage) {
    // With MAILBOX and, hidden, with FIFO, which must be accepted.
    for (const char* hide : {"mailbox", ""}) {
        SCOPED_TRACE(hide);
        const ProcessRun run = run_and_close(hide);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_FALSE(validation_reported(run.output)) << run.output;
    }
}

// In trace builds the start-up steps announce themselves in order, and the first paint builds
// the swapchain, images and framebuffers. The steps that need no window, up to the pipelines,
// run on a thread of their own from launch: each thread's steps keep their order.
TEST(KeltoProcess, TraceBuildWritesTheStartUpTraceInOrder) {
    if (!kelto::trace_enabled) GTEST_SKIP() << "built without KELTO_TRACE";
    const ProcessRun run = run_and_close("");
    EXPECT_EQ(run.exit_code, 0);
    const std::vector<std::vector<const char*>> threads = {
        {"vk_init()", "vk_init2()", "check_layers()", "create_device()", "prepare_vs_coordinate()",
         "prepare_fs_logo()", "prepare_descriptor_layout()", "prepare_pipeline_layout_stl()",
         "prepare_pipeline_layout_stl_section()", "prepare_render_pass()", "prepare_render_pass_select_mode()",
         "prepare_pipeline_coordinate()", "prepare_pipeline_pick_facet_B__back_display__section()"},
        {"vk_init_swapchain()", "create_surface()", "ReSize()", "prepare()", "prepare_swapchain()",
         "prepare_depth()", "prepare_select_image()", "prepare_framebuffers()", "prepare_framebuffers_select_mode()",
         "ReDraw()", "cleanup()"},
    };
    for (const auto& steps : threads) {
        std::size_t at = 0;
        for (const char* function : steps) {
            const std::size_t next = run.output.find(std::string("  :  ") + function, at);
            ASSERT_NE(next, std::string::npos) << function << " missing after offset " << at;
            at = next;
        }
    }
}

}  // namespace
