/*
 * Parses the two test environment variables into lookups. read_list splits a comma-separated
 * value. hidden_by_test_seam reads KELTO_TEST_HIDE once into a function-local static.
 * test_seam_memory_limit reparses KELTO_TEST_MEMORY through read_memory_limits at every call, so
 * it sees a value changed between calls.
 */
#include "render/test_seam.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kelto {
namespace {

// The comma-separated entries of an environment variable; none when it is unset.
std::vector<std::string> read_list(const char* variable) {
    std::vector<std::string> names;
    const char* value = std::getenv(variable);
    if (!value) return names;
    std::string_view rest(value);
    // Empty entries are dropped: "a,,b" gives a and b, ",a" gives a, and "a," stops after a
    // because nothing is left.
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (!name.empty()) names.emplace_back(name);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return names;
}

std::vector<std::pair<std::string, std::uint64_t>> read_memory_limits() {
    std::vector<std::pair<std::string, std::uint64_t>> limits;
    for (const std::string& entry : read_list("KELTO_TEST_MEMORY")) {
        const auto equals = entry.find('=');
        if (equals == std::string::npos) continue;
        std::uint64_t bytes = 0;
        const char* first = entry.data() + equals + 1;
        const char* last = entry.data() + entry.size();
        const auto [end, error] = std::from_chars(first, last, bytes);
        // An entry is skipped when nothing follows '=', when text trails the digits ("heap=12k"),
        // or when the number overflows 64 bits and from_chars reports an error.
        if (error != std::errc() || end != last || first == last) continue;
        limits.emplace_back(entry.substr(0, equals), bytes);
    }
    return limits;
}

}  // namespace

std::optional<std::uint64_t> test_seam_memory_limit(std::string_view name) {
    const std::vector<std::pair<std::string, std::uint64_t>> limits = read_memory_limits();
    // When a name is listed twice, the first well-formed entry wins.
    for (const auto& [n, bytes] : limits)
        if (n == name) return bytes;
    return std::nullopt;
}

bool hidden_by_test_seam(std::string_view name) {
    static const std::vector<std::string> hidden = read_list("KELTO_TEST_HIDE");
    for (const std::string& h : hidden)
        if (h == name) return true;
    return false;
}

}  // namespace kelto
