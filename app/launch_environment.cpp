/*
 * Adjusts the process environment before anything reads it. The allocator tunables are merged into
 * GLIBC_TUNABLES without overriding any the user set. When no driver variable is set and /dev/dri
 * has no render node, the Vulkan loader is pointed at Mesa's software driver manifests found in
 * its search folders.
 */
#include "app/launch_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace kelto {
namespace {

// Whether `list` (name=value pairs joined by ':') names the tunable `name`.
bool names_tunable(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::size_t end = list.find(':');
        const std::string_view item = list.substr(0, end);
        // Compares the part before '=', or the whole item when there is none: "a=1:b=2" names b,
        // but "ab=1" does not name a.
        if (item.substr(0, item.find('=')) == name) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

bool render_node_present() {
    std::error_code error;
    // A missing or unreadable /dev/dri ends the loop through error and counts as no render node;
    // rfind at 0 is a prefix test.
    for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// The folders the loader reads driver manifests from, in its order.
std::vector<std::string> manifest_folders() {
    auto env = [](const char* name, const char* fallback) {
        const char* v = std::getenv(name);
        // An unset or empty variable takes the fallback.
        return std::string(v && *v ? v : fallback);
    };
    std::vector<std::string> folders;
    auto add_list = [&](const std::string& list) {
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = list.find(':', start);
            const std::string item = list.substr(start, end - start);
            // Empty items are skipped, so "a::b", or an empty fallback when HOME is unset, adds no
            // extra folder.
            if (!item.empty()) folders.push_back(item + "/vulkan/icd.d");
            if (end == std::string::npos) break;
            start = end + 1;
        }
    };
    add_list(env("XDG_CONFIG_DIRS", "/etc/xdg"));
    folders.push_back("/etc/vulkan/icd.d");
    const char* home = std::getenv("HOME");
    const std::string home_data = home && *home ? std::string(home) + "/.local/share" : std::string();
    add_list(env("XDG_DATA_HOME", home_data.c_str()));
    add_list(env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
    return folders;
}

// Mesa's software driver's manifests (lvp_icd.<arch>.json), one per architecture at most.
std::vector<std::string> software_manifests() {
    std::vector<std::string> found, names;
    for (const std::string& folder : manifest_folders()) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Only files named lvp_icd*.json count.
            if (name.rfind("lvp_icd", 0) != 0 || name.size() < 5 || name.substr(name.size() - 5) != ".json") continue;
            bool seen = false;
            for (const std::string& n : names) seen = seen || n == name;
            // A name already found in an earlier folder is skipped, so the first folder in
            // manifest_folders' order wins.
            if (seen) continue;
            names.push_back(name);
            found.push_back(it->path().string());
        }
    }
    return found;
}

}  // namespace

std::string with_allocator_tunables(const char* current) {
    std::string value = current ? current : "";
    // Appends only the tunables the current value lacks and keeps the user's own: with current
    // "x=1" and a list naming x and y, x stays as it is and y is added after ':'.
    for (const auto& [name, setting] : ALLOCATOR_TUNABLES) {
        if (names_tunable(value, name)) continue;
        if (!value.empty()) value += ':';
        value += std::string(name) + "=" + setting;
    }
    return value;
}

std::optional<std::string> software_driver_files(bool render_node, bool driver_variable_set,
                                                 const std::vector<std::string>& software_manifests) {
    if (render_node || driver_variable_set || software_manifests.empty()) return std::nullopt;
    std::string files;
    for (const std::string& m : software_manifests) files += (files.empty() ? "" : ":") + m;
    return files;
}

void prepare_launch_environment() {
    setenv("GLIBC_TUNABLES", with_allocator_tunables(std::getenv("GLIBC_TUNABLES")).c_str(), 1);
    bool driver_variable_set = false;
    // Any of these variables being set, even to an empty value, leaves the driver choice wholly to
    // the user.
    for (const char* name : DRIVER_VARIABLES) driver_variable_set = driver_variable_set || std::getenv(name);
    if (driver_variable_set) return;
    // Passes false because the driver variables were already checked above; both loader variable
    // names get the same ':'-joined list.
    if (const std::optional<std::string> files =
            software_driver_files(render_node_present(), false, software_manifests())) {
        setenv("VK_DRIVER_FILES", files->c_str(), 1);
        setenv("VK_ICD_FILENAMES", files->c_str(), 1);
    }
}

}  // namespace kelto
