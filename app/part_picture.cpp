/*
 * Renders a part's thumbnail by spawning the offscreen program beside this one with the picture
 * size, the STL and PNG paths, and draft options when a draft axis is set. The child's stdout and
 * stderr both go into one pipe. That pipe is read to end of file before the child is reaped. A
 * zero exit status means success; otherwise the collected text, trimmed of trailing newlines and
 * spaces, becomes the error.
 */
#include "app/part_picture.h"

#include "app/programs.h"
#include "model/view_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelto {

bool draw_part_picture(const std::string& stl, const std::string& png, const PictureColours& colours,
                       std::string& error) {
    const std::string program = sibling_program(OFFSCREEN_PROGRAM);
    std::vector<std::string> words{program, "--thumbnail", std::to_string(CHECK_PICTURE_SIZE), stl, png};
    if (colours.draft_axis != DRAFT_NONE) {
        // Both inserts go after the program name: with DRAFT_X and release the command becomes
        // program --draft x --release --thumbnail 256 STL PNG.
        words.insert(words.begin() + 1, {"--draft", colours.draft_axis == DRAFT_X ? "x" : (colours.draft_axis == DRAFT_Y ? "y" : "z")});
        if (colours.release) words.insert(words.begin() + 3, "--release");
    }
    std::vector<char*> argv;
    // argv points into the strings held by words, so words must not change from here on.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end here; otherwise the read loop below would never see end of
    // file once the child exits.
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return false;
    }
    std::string said;
    char buf[4096];
    for (;;) {
        // Everything is read before waitpid, since a child blocked writing into a full pipe would
        // never exit.
        const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
        if (n > 0) said.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(pipe_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    error = said.empty() ? "the offscreen renderer ended without a picture" : said;
    return false;
}

}  // namespace kelto
