// libFuzzer harness over the PLY reader: the input is a file's bytes; what the reader accepts
// must pass the checks of mesh_reader_checks.h. Built with -fsanitize=fuzzer by `make fuzz`;
// without it, fuzz/replay_main.cpp replays the seed corpus in fuzz/corpus/ply as a test.
#include "mesh_reader_checks.h"
#include "model/ply_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kelto::fuzz_mesh_reader(kelto::parse_ply, data, size);
}
