// libFuzzer harness over the text reader alone: the input, as 8-bit text and as UTF-16LE text,
// read into an empty store by read_stl_ascii. A read either succeeds with the facets it counted
// in the arrays, or refuses (false, with a message naming a line) or ends early (FileEndError);
// nothing else may happen, and the detection of the input's kind must give an answer.
// Built with -fsanitize=fuzzer by `make fuzz`; without it, fuzz/replay_main.cpp replays the seed
// corpus through the same function as a test.
#include "model/model_store.h"
#include "model/stl_reader.h"
#include "model/text_lines.h"
#include "platform/recording_ui.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "text reader invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelto;
    const MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.stl");
    (void)text_kind(source);
    for (const TextKind kind : {TextKind::eight_bit, TextKind::utf16le}) {
        RecordingUi ui;
        auto store = std::make_unique<ModelStore>(ui);
        bool read = false;
        try {
            read = read_stl_ascii(*store, 0, source, kind);
        } catch (const FileEndError&) {
            check(ui.messages.empty(), "an early end shows no box of its own");
            continue;
        }
        if (read) {
            check(ui.messages.empty(), "a read text shows no box");
            check(store->facet_counts[0] >= 0, "a count");
            check(store->facets.size() == static_cast<std::size_t>(store->facet_counts[0]) * FLOATS_PER_FACET,
                  "18 floats a facet read");
            for (int c = 0; c < 3; ++c) check(store->file_min[0][c] <= store->file_max[0][c], "ordered bounds");
        } else {
            check(ui.messages.size() == 1 && ui.messages[0].find(" 行目: ") != std::string::npos,
                  "a refusal names its line");
        }
    }
    return 0;
}
