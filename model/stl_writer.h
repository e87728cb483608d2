// Writing facets as a binary STL file, without ever leaving a half-written or destroyed file.
//
// The facets (18 floats each, as the model store keeps them; the first corner's normal is the
// facet's) are written to a new temporary file in the destination's folder, flushed to the disk
// and then renamed over the destination, so a failure at any step leaves whatever was there
// before untouched and no temporary file behind. A destination that exists and is not a regular
// file (a folder, a device, a FIFO) is refused. Pure, no toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace kelto {

// True when the file was written; otherwise false and the reason in `error`.
bool write_binary_stl(const std::string& path, const float* facets, std::int64_t facet_count,
                      const std::string& header, std::string& error);

}  // namespace kelto
