// The widget application of the main-frame tests: made once per process, its per-user settings in
// a temporary folder for the whole run and cleared before every test; and a small box file.
#pragma once

#include "app/file_open.h"
#include "app/settings_file.h"
#include "tests/model/stl_fixtures.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

namespace kelto::test {

struct FrameApplication {
    TempDir settings_dir;
    QApplication* app;
    FrameApplication() {
        QStandardPaths::setTestModeEnabled(true);
        setenv("XDG_CONFIG_HOME", settings_dir.path().c_str(), 1);
        static int argc = 1;
        static char name[] = "kelto-frame-test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);  // lives until the process ends
    }
};

inline void start_application() {
    static FrameApplication application;
    // Every test starts with nothing remembered.
    std::error_code ec;
    std::filesystem::remove(settings_file_path(), ec);
}

// A box of extent 10 x 5 x 10 with z from 0 to 10.
inline std::string box_file(const TempDir& dir, const std::string& name) {
    std::vector<Facet> facets;
    for (float z : {0.0f, 10.0f}) facets.push_back(facet_between(-4, 2, z, 6, 7, z));
    facets.push_back(facet_between(-4, 2, 0, 6, 7, 10));
    return dir.write(name, binary_stl(facets));
}

}  // namespace kelto::test
