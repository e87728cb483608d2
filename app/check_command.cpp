/*
 * Carries out the check command. It parses the options, gathers rows either by checking the found
 * part files or by reading earlier JSON results, then writes the CSV, JSON and HTML asked for and
 * prints the summary. Checking and picture drawing share one pattern: an atomic index hands out
 * rows, the calling thread works alongside jobs-1 extra threads, and each row goes only into its
 * own slot, so the output follows the input order. The `sound` flag gathers every read or write
 * failure for the exit code.
 */
#include "app/check_command.h"

#include "app/check_options.h"
#include "app/check_report.h"
#include "app/part_check.h"
#include "app/part_files.h"
#include "app/part_picture.h"
#include "platform/translation.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kelto {
namespace {

namespace fs = std::filesystem;

// The stream is checked only after close(), so a failure to open, to write or to flush all give
// false with one message.
bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "kelto: cannot write %s\n", path.c_str());
    return false;
}

// The picture's file name beside the page: the row's number, so two parts of one name in
// different folders keep their own.
std::string picture_name(std::size_t row) {
    // The number is one-based: row 0 becomes part-0001.png and row 11 becomes part-0012.png.
    char buf[32];
    std::snprintf(buf, sizeof buf, "part-%04zu.png", row + 1);
    return buf;
}

// The progress line on a terminal: "[ done/total ] file" while checking, "[ done/total ] picture
// file" while drawing, rewritten in place.
class Progress {
public:
    // The line is drawn only when stderr is a terminal, so redirected stderr gets no control
    // sequences.
    Progress(std::size_t total, const char* what) : total_(total), what_(what), shown_(isatty(STDERR_FILENO) == 1) {}
    ~Progress() {
        // Goes back to the start of the line and erases it, so the last progress text does not
        // remain.
        if (shown_) std::fputs("\r\x1b[K", stderr);
    }
    void started(const std::string& file) { show(file, false); }
    // An empty name leaves current_ as the file last started, so only the count moves.
    void finished() { show({}, true); }

private:
    void show(const std::string& file, bool one_more) {
        if (!shown_) return;
        const std::lock_guard lock(mutex_);
        if (one_more) ++done_;
        if (!file.empty()) current_ = file;
        std::fprintf(stderr, "\r\x1b[K[ %zu/%zu ] %s%s", done_, total_, what_, current_.c_str());
        std::fflush(stderr);
    }
    std::mutex mutex_;
    std::size_t total_, done_ = 0;
    std::string current_;
    const char* what_;
    bool shown_;
};

PictureColours picture_colours(const CheckOptions& o) {
    PictureColours c;
    // The draft axis colours the picture only when a draft or release check ran; otherwise it
    // stays 0.
    if (o.min_draft || o.release) c.draft_axis = o.draft_axis;
    c.release = o.release;
    return c;
}

// The pictures of the rows' parts in the page's folder, `jobs` at a time; a part without one
// gets a message and an empty name.
std::vector<std::string> draw_pictures(const std::vector<CheckRow>& rows, const CheckOptions& o, unsigned jobs) {
    std::vector<std::string> names(rows.size());
    std::atomic<std::size_t> next{0};
    std::mutex messages;
    Progress progress(rows.size(), "picture ");
    auto work = [&] {
        // next++ is atomic, so each index goes to exactly one thread, and every thread stops once
        // the counter passes the row count.
        for (std::size_t i = next++; i < rows.size(); i = next++) {
            progress.started(rows[i].file);
            // The destructor counts the row as finished on every way out of the iteration,
            // including the continue below.
            struct Done {
                Progress& progress;
                ~Done() { progress.finished(); }
            } done{progress};
            if (rows[i].result == "error" && rows[i].figures.empty()) continue;  // nothing was read
            std::string error;
            const std::string name = picture_name(i);
            if (draw_part_picture(rows[i].file, (fs::path(o.html) / name).string(), picture_colours(o), error)) {
                names[i] = name;
            } else {
                const std::lock_guard lock(messages);
                std::fprintf(stderr, "kelto: no picture of %s: %s\n", rows[i].file.c_str(), shown_text(error).c_str());
            }
        }
    };
    std::vector<std::thread> pool;
    // k starts at 1 because the calling thread runs work itself; with jobs of 1, no extra thread
    // is started.
    for (unsigned k = 1; k < jobs; ++k) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return names;
}

}  // namespace

int run_check(const std::vector<std::string>& args) {
    const CheckParse parsed = parse_check_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kelto check: %s\n\n%s", parsed.error.c_str(), check_usage_text().c_str());
        return 2;
    }
    CheckOptions o = parsed.options;
    if (o.help) {
        std::fputs(check_usage_text().c_str(), stdout);
        return 0;
    }
    // hardware_concurrency may return 0, hence the floor of 1.
    const unsigned jobs = o.jobs > 0 ? unsigned(o.jobs) : std::max(1u, std::thread::hardware_concurrency());
    bool sound = true;  // every input read and every output written
    std::vector<CheckRow> rows;

    if (o.merge) {
        for (const std::string& path : o.paths) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string error = "cannot be read";
            // error starts as "cannot be read" for a stream failure, and read_check_json replaces
            // it when the text itself is rejected. The checks read from each file also extend o,
            // which the outputs below use.
            if (!in || !read_check_json(text.str(), rows, o, error)) {
                std::fprintf(stderr, "kelto: %s: %s\n", path.c_str(), shown_text(error).c_str());
                sound = false;
            }
        }
    } else {
        const FoundFiles found = find_part_files(o.paths);
        for (const FoundFiles::Failure& f : found.failures)
            std::fprintf(stderr, "kelto: %s: %s\n", f.path.c_str(), shown_text(f.reason).c_str());
        if (found.files.empty()) {
            std::fprintf(stderr, "kelto: no STL file found\n");
            return 1;
        }
        // Any path that could not be searched makes the run unsound, even when every file found
        // passes.
        sound = found.failures.empty();
        rows.resize(found.files.size());
        Progress progress(found.files.size(), "");
        std::atomic<std::size_t> next{0};
        // Each worker takes the next file, holds only it while it is checked, and writes its
        // row into the file's place.
        auto work = [&] {
            for (std::size_t i = next++; i < found.files.size(); i = next++) {
                progress.started(found.files[i]);
                // rows was sized beforehand, so each worker writes only its own element and takes
                // no lock.
                rows[i] = check_part(found.files[i], o);
                progress.finished();
            }
        };
        std::vector<std::thread> pool;
        // There are never more threads than files: 3 files with -j 8 start 2 extra threads beside
        // the caller.
        for (unsigned k = 1; k < std::min<std::size_t>(jobs, found.files.size()); ++k) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    }

    // write_text comes before the &&, so each output is still written when sound is already false.
    if (!o.csv.empty()) sound = write_text(o.csv, check_csv(rows)) && sound;
    if (!o.json.empty()) sound = write_text(o.json, check_json(rows, o)) && sound;
    if (!o.html.empty()) {
        std::error_code ec;
        fs::create_directories(o.html, ec);
        // Without the folder, neither the pictures nor index.html are written.
        if (ec) {
            std::fprintf(stderr, "kelto: cannot make the folder %s: %s\n", o.html.c_str(), ec.message().c_str());
            sound = false;
        } else {
            const std::vector<std::string> pictures = draw_pictures(rows, o, jobs);
            sound = write_text((fs::path(o.html) / "index.html").string(), check_html(rows, pictures, o)) && sound;
        }
    }
    std::printf("%s\n", check_summary(rows).c_str());
    const bool all_pass = std::all_of(rows.begin(), rows.end(), [](const CheckRow& r) { return r.result == "pass"; });
    return all_pass && sound ? 0 : 1;
}

}  // namespace kelto
