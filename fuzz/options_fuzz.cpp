// libFuzzer harness over the command line and the section position box: the input, split at
// NUL bytes, is the argument list for parse_options; each argument is also typed into the
// position box (read, clamped, formatted as the box shows it), and the first twelve bytes are the
// range and extent of the box's list. Built with -fsanitize=fuzzer by `make fuzz`; without it,
// fuzz/replay_main.cpp replays the seed corpus through the same function as a test.
#include "app/command_table.h"
#include "app/options.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelto;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t at = 0;;) {
        const std::size_t nul = text.find('\0', at);
        args.push_back(text.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
        if (nul == std::string::npos) break;
        at = nul + 1;
    }
    const ParseResult parsed = parse_options(args);
    if (parsed.error.empty() && parsed.options.section_position)
        (void)format_position(*parsed.options.section_position);

    for (const std::string& arg : args) {
        const std::optional<double> read = read_position_text(arg);
        if (!read) continue;
        const double v = *read;
        const float p = clamp_position(v, -1000.0f, 1000.0f);
        if (!(p >= -1000.0f && p <= 1000.0f)) {
            std::fprintf(stderr, "clamp_position left the range: %g\n", static_cast<double>(p));
            std::abort();
        }
        (void)format_position(p);
        (void)format_position(static_cast<float>(v));
    }
    if (size >= 12) {
        float r[3];
        std::memcpy(r, data, sizeof r);
        if (section_combo_items(r[0], r[1], r[2]).size() > MAX_SECTION_ITEMS) std::abort();
    }
    return 0;
}
