#include "render/test_seam.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kelto {
namespace {

std::vector<std::string> read_hidden_names() {
    std::vector<std::string> names;
    const char* value = std::getenv("KELTO_TEST_HIDE");
    if (!value) return names;
    std::string_view rest(value);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (!name.empty()) names.emplace_back(name);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return names;
}

}  // namespace

bool hidden_by_test_seam(std::string_view name) {
    static const std::vector<std::string> hidden = read_hidden_names();
    for (const std::string& h : hidden)
        if (h == name) return true;
    return false;
}

}  // namespace kelto
