/*
 * Parses a PLY file in two passes over the same bytes. read_header walks the header lines up to
 * end_header and builds an Element for each element line, with a typed Property for each property
 * line. It marks which properties supply x, y and z or the face corners, and it records where the
 * body begins. parse_ply then passes that Header to read_text for an ASCII body or to read_binary
 * for either byte order, and both append to one PolygonMesh in element order. Elements the reader
 * does not use are still walked so the cursor stays aligned. Every failure throws MeshFormatError
 * through refuse.
 */
#include "model/ply_reader.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace kelto {
namespace {

// none marks a scalar's absent count type and is the only value missing from TYPES, so bytes_of
// gives 0 for it.
enum class Type : std::uint8_t { none, i8, u8, i16, u16, i32, u32, f32, f64 };

struct TypeName {
    std::string_view name;
    Type type;
    int bytes;
};
// Each PLY type name maps to its decoded type and to its width in a binary body; the old spelling
// and the sized spelling of a type map to the same entry values.
constexpr TypeName TYPES[] = {
    {"char", Type::i8, 1},     {"int8", Type::i8, 1},     {"uchar", Type::u8, 1},   {"uint8", Type::u8, 1},
    {"short", Type::i16, 2},   {"int16", Type::i16, 2},   {"ushort", Type::u16, 2}, {"uint16", Type::u16, 2},
    {"int", Type::i32, 4},     {"int32", Type::i32, 4},   {"uint", Type::u32, 4},   {"uint32", Type::u32, 4},
    {"float", Type::f32, 4},   {"float32", Type::f32, 4}, {"double", Type::f64, 8}, {"float64", Type::f64, 8},
};

// Returns the width of the first entry with this type. For none nothing matches and the result is
// 0, which is what a scalar's count_bytes must be.
int bytes_of(Type t) {
    for (const TypeName& n : TYPES)
        if (n.type == t) return n.bytes;
    return 0;
}

// What the reader takes from a property: nothing, one coordinate, or the face's corners.
enum class Role : std::uint8_t { skip, x, y, z, corners };

// bytes and count_bytes are filled from the two types as soon as the property line is parsed, so
// the binary readers never look them up again.
struct Property {
    Type type = Type::none;
    Type count_type = Type::none;  // none: a scalar; otherwise the list's count type
    // Stays skip unless read_header matches the name on the first vertex or face element. The
    // readers use role minus one as an index into xyz, which relies on x, y and z being 1, 2 and
    // 3.
    Role role = Role::skip;
    int bytes = 0, count_bytes = 0;  // the sizes of the two types in a binary body
};

struct Element {
    std::string name;
    std::uint64_t count = 0;
    std::vector<Property> properties;
    bool vertices = false, faces = false;  // the element the reader takes its vertices / faces from
};

enum class Encoding { ascii, little, big };

struct Header {
    Encoding encoding = Encoding::ascii;
    std::vector<Element> elements;
    std::size_t body = 0;  // offset of the first byte after the header
};

// Every failure passes through here, so all messages share the "PLY: " prefix. It never returns,
// which lets a function such as type_named end without a return.
[[noreturn]] void refuse(const std::string& cause) {
    throw MeshFormatError("PLY: " + cause);
}

// Splits on space, tab and carriage return only, so a header with CRLF line ends parses like one
// with LF. Empty runs produce no word.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

Type type_named(std::string_view name) {
    for (const TypeName& n : TYPES)
        if (n.name == name) return n.type;
    refuse("型 \"" + std::string(name) + "\" は読めません");
}

Header read_header(std::string_view bytes) {
    Header h;
    std::size_t pos = 0;
    bool first = true, format = false;
    // Each pass takes one newline-terminated line. A header without end_header, or without a
    // newline after it, is refused rather than read past the end of the bytes.
    for (;;) {
        const std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) refuse("見出しが end_header で終わっていません");
        const std::vector<std::string_view> w = words(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (first) {
            // The first line must be the single word ply, so "ply extra" or a leading blank line
            // is refused.
            if (w.size() != 1 || w[0] != "ply") refuse("先頭が \"ply\" ではありません");
            first = false;
            continue;
        }
        if (w.empty() || w[0] == "comment" || w[0] == "obj_info") continue;
        if (w[0] == "end_header") break;
        if (w[0] == "format") {
            if (w.size() < 2) refuse("format の行が短すぎます");
            // A later format line overrides an earlier one, and the version word after the
            // encoding is not checked.
            if (w[1] == "ascii") h.encoding = Encoding::ascii;
            else if (w[1] == "binary_little_endian") h.encoding = Encoding::little;
            else if (w[1] == "binary_big_endian") h.encoding = Encoding::big;
            else refuse("形式 \"" + std::string(w[1]) + "\" は読めません");
            format = true;
        } else if (w[0] == "element") {
            Element e;
            if (w.size() != 3) refuse("element の行は名前と個数です");
            e.name = std::string(w[1]);
            // from_chars into a uint64 rejects a sign, a fraction and trailing characters. For
            // "12x" it stops at x, p falls short of the end, and the count is refused.
            const auto [p, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), e.count);
            if (ec != std::errc() || p != w[2].data() + w[2].size())
                refuse("element " + e.name + " の個数が読めません");
            h.elements.push_back(std::move(e));
        } else if (w[0] == "property") {
            // A property belongs to the most recent element line, so a property before any element
            // has no owner.
            if (h.elements.empty()) refuse("element の前に property があります");
            Element& e = h.elements.back();
            Property prop;
            std::string_view name;
            // A list line is "property list <count type> <item type> <name>", five words; a scalar
            // line has three.
            if (w.size() == 5 && w[1] == "list") {
                prop.count_type = type_named(w[2]);
                prop.type = type_named(w[3]);
                if (prop.count_type == Type::f32 || prop.count_type == Type::f64)
                    refuse("リストの個数の型は整数です");
                name = w[4];
            } else if (w.size() == 3) {
                prop.type = type_named(w[1]);
                name = w[2];
            } else {
                refuse("property の行が読めません");
            }
            prop.bytes = bytes_of(prop.type);
            prop.count_bytes = bytes_of(prop.count_type);
            // Coordinates come only from scalar properties of an element named vertex, so a list
            // named x gets no role.
            if (e.name == "vertex" && prop.count_type == Type::none) {
                if (name == "x") prop.role = Role::x;
                if (name == "y") prop.role = Role::y;
                if (name == "z") prop.role = Role::z;
            }
            // Only a list can supply the corners. A scalar named vertex_indices stays skip, and
            // the face check below then refuses the element.
            if (e.name == "face" && prop.count_type != Type::none &&
                (name == "vertex_indices" || name == "vertex_index"))
                prop.role = Role::corners;
            e.properties.push_back(prop);
        } else {
            refuse("見出しの行 \"" + std::string(w[0]) + "\" が読めません");
        }
    }
    if (!format) refuse("format の行がありません");
    // The body starts just past the newline of end_header; both body readers begin here.
    h.body = pos;

    // The first element of each name is the one read; it must carry what the reader needs.
    bool vertices = false, faces = false;
    // Roles were assigned by name on every vertex and face element. This pass keeps them only on
    // the first element of each name and clears the rest, so a second vertex element is walked but
    // adds nothing.
    for (Element& e : h.elements) {
        if (e.name == "vertex" && !vertices) {
            int axes = 0;
            // Bits 1, 2 and 4 record x, y and z. A repeated x still gives 7 as long as all three
            // appear, and the readers then keep the value of the later one.
            for (const Property& p : e.properties) axes |= p.role == Role::x ? 1 : p.role == Role::y ? 2 : p.role == Role::z ? 4 : 0;
            if (axes != 7) refuse("頂点 (vertex) に x, y, z がありません");
            e.vertices = vertices = true;
        } else if (e.name == "face" && !faces) {
            int lists = 0;
            // Exactly one corners list is required, so a face element with both vertex_indices and
            // vertex_index is refused.
            for (const Property& p : e.properties) lists += p.role == Role::corners ? 1 : 0;
            if (lists != 1) refuse("面 (face) に vertex_indices がありません");
            e.faces = faces = true;
        } else {
            for (Property& p : e.properties) p.role = Role::skip;
        }
    }
    if (!vertices) refuse("頂点 (vertex) の要素がありません");
    if (!faces) refuse("面 (face) の要素がありません");
    return h;
}

// --- binary ---------------------------------------------------------------------------------

template <class T>
T load(const unsigned char* p, bool swap) {
    // A single byte needs no byte order. A wider value is copied into an unsigned integer of the
    // same size, swapped if needed, then copied into T, so the alignment of the bytes never
    // matters.
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(*p);
    } else {
        using U = std::conditional_t<sizeof(T) == 2, std::uint16_t, std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
        U u;
        std::memcpy(&u, p, sizeof u);
        if (swap) {
            if constexpr (sizeof(T) == 2) u = __builtin_bswap16(u);
            else if constexpr (sizeof(T) == 4) u = __builtin_bswap32(u);
            else u = __builtin_bswap64(u);
        }
        T v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
}

// Widens any numeric type to double, which holds every value of these types exactly; none decodes
// to 0.
double decode(Type t, const unsigned char* p, bool swap) {
    switch (t) {
    case Type::i8: return load<std::int8_t>(p, swap);
    case Type::u8: return load<std::uint8_t>(p, swap);
    case Type::i16: return load<std::int16_t>(p, swap);
    case Type::u16: return load<std::uint16_t>(p, swap);
    case Type::i32: return load<std::int32_t>(p, swap);
    case Type::u32: return load<std::uint32_t>(p, swap);
    case Type::f32: return load<float>(p, swap);
    case Type::f64: return load<double>(p, swap);
    case Type::none: break;
    }
    return 0;
}

// An index or a count in a binary body: integer types directly, floating ones through whole().
std::uint32_t whole(double v, const char* what);
// Unsigned types are returned as they are. Signed types pass through a 64-bit value so a negative
// index is caught: an int16 of -1 is refused rather than wrapping to 4294967295. Float and double
// go through whole.
inline std::uint32_t decode_whole(Type t, const unsigned char* p, bool swap, const char* what) {
    std::int64_t v = 0;
    switch (t) {
    case Type::u8: return *p;
    case Type::i8: v = load<std::int8_t>(p, swap); break;
    case Type::u16: return load<std::uint16_t>(p, swap);
    case Type::i16: v = load<std::int16_t>(p, swap); break;
    case Type::u32: return load<std::uint32_t>(p, swap);
    case Type::i32: v = load<std::int32_t>(p, swap); break;
    default: return whole(decode(t, p, swap), what);
    }
    if (v < 0) refuse(std::string(what) + "が負か整数ではありません");
    return static_cast<std::uint32_t>(v);
}

// An index or a count: a whole number from 0 to 2^32 - 1.
std::uint32_t whole(double v, const char* what) {
    // The negated range test also refuses NaN, whose comparisons are all false. 3.0 gives 3, while
    // -1, 2.5 and 4294967296 are refused.
    if (!(v >= 0 && v <= 4294967295.0) || v != std::floor(v)) refuse(std::string(what) + "が負か整数ではありません");
    return static_cast<std::uint32_t>(v);
}

// record counts from 0, so the message adds one: record 0 is reported as the first record.
[[noreturn]] void ended_early(const Element& e, std::uint64_t record) {
    refuse("ファイルが途中で終わっています (" + e.name + " の " + std::to_string(record + 1) + " 個目)");
}

bool fixed_size(const Element& e) {
    return std::all_of(e.properties.begin(), e.properties.end(), [](const Property& p) { return p.count_type == Type::none; });
}

// Vertices of scalar properties only: records of one size, the three coordinates at fixed
// offsets. The caller has checked that the records fit.
const unsigned char* read_fixed_vertices(const Element& e, const unsigned char* p, bool swap, PolygonMesh& mesh) {
    // stride is the sum of every property's width, and offset and type record where each
    // coordinate sits in a record. Example: float x, float y, float z, uchar red gives stride 13
    // and offsets 0, 4 and 8.
    std::size_t stride = 0, offset[3] = {0, 0, 0};
    Type type[3] = {Type::none, Type::none, Type::none};
    for (const Property& prop : e.properties) {
        if (prop.role != Role::skip) {
            const int axis = static_cast<int>(prop.role) - 1;
            offset[axis] = stride;
            type[axis] = prop.type;
        }
        stride += static_cast<std::size_t>(prop.bytes);
    }
    // When the file uses the machine's byte order and all three coordinates are float32, the bytes
    // are copied straight into positions without decoding.
    if (!swap && type[0] == Type::f32 && type[1] == Type::f32 && type[2] == Type::f32) {  // the usual layout
        const std::size_t at = mesh.positions.size();
        reserve_populated(mesh.positions, e.count * 3);
        mesh.positions.resize(at + e.count * 3);
        float* out = mesh.positions.data() + at;
        for (std::uint64_t r = 0; r < e.count; ++r, p += stride, out += 3) {
            std::memcpy(out, p + offset[0], 4);
            std::memcpy(out + 1, p + offset[1], 4);
            std::memcpy(out + 2, p + offset[2], 4);
        }
        return p;
    }
    // Any other layout decodes each coordinate with the right swap and narrows it to float.
    for (std::uint64_t r = 0; r < e.count; ++r, p += stride)
        mesh.add_vertex(static_cast<float>(decode(type[0], p + offset[0], swap)),
                        static_cast<float>(decode(type[1], p + offset[1], swap)),
                        static_cast<float>(decode(type[2], p + offset[2], swap)));
    return p;
}

// Faces of the corner list alone, the most common layout.
const unsigned char* read_bare_faces(const Element& e, const unsigned char* p, const unsigned char* end, bool swap,
                                     PolygonMesh& mesh) {
    // The element has one property, and read_header required exactly one corners list, so this
    // property is that list.
    const Property& list = e.properties.front();
    const auto size = static_cast<std::size_t>(list.bytes);
    // The reservation is capped by how many indices the remaining bytes could hold, so a huge
    // declared count cannot force a huge allocation.
    reserve_populated(mesh.corners, std::min<std::uint64_t>(e.count * 3, static_cast<std::uint64_t>(end - p) / size));
    // A uchar count with 32-bit indices in the machine's byte order: counts are read as single
    // bytes and indices are copied without decoding.
    if (!swap && list.count_type == Type::u8 && (list.type == Type::i32 || list.type == Type::u32)) {  // the usual layout
        // For int32 indices a set top bit means a negative value. For uint32 the mask is 0, so
        // every index is accepted.
        const std::uint32_t negative = list.type == Type::i32 ? 0x80000000u : 0u;
        for (std::uint64_t r = 0; r < e.count; ++r) {
            if (p == end) ended_early(e, r);
            const std::uint32_t n = *p++;
            // Dividing the remaining bytes avoids multiplying n. Example: with 10 bytes left and n
            // = 3, 10 / 4 = 2 < 3, so the face ends early.
            if (static_cast<std::size_t>(end - p) / 4 < n) ended_early(e, r);
            mesh.corner_counts.push_back(n);
            std::uint32_t bits = 0;
            for (std::uint32_t k = 0; k < n; ++k, p += 4) {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                bits |= v;
                mesh.corners.push_back(v);
            }
            // The sign is checked once per face over the OR of its indices. A face holding -1
            // (0xFFFFFFFF) throws, and the throw ends the whole parse.
            if (bits & negative) refuse("頂点番号が負か整数ではありません");
        }
        return p;
    }
    for (std::uint64_t r = 0; r < e.count; ++r) {
        // Other count and index types are decoded one at a time, and each size check is made
        // before the bytes are read.
        if (end - p < list.count_bytes) ended_early(e, r);
        const std::uint32_t n = decode_whole(list.count_type, p, swap, "リストの個数");
        p += list.count_bytes;
        if (static_cast<std::size_t>(end - p) / size < n) ended_early(e, r);
        mesh.corner_counts.push_back(n);
        for (std::uint32_t k = 0; k < n; ++k, p += size) mesh.corners.push_back(decode_whole(list.type, p, swap, "頂点番号"));
    }
    return p;
}

void read_binary(std::string_view bytes, const Header& h, PolygonMesh& mesh) {
    // Swap when the file's byte order differs from the machine's. A big-endian file on a
    // little-endian machine gives true == true, so the bytes are swapped; a little-endian file
    // there gives false == true, so they are not.
    const bool swap = (h.encoding == Encoding::big) == (std::endian::native == std::endian::little);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + h.body;
    const auto* end = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
    for (const Element& e : h.elements) {
        // The smallest a record can be: a count that needs more bytes than remain is a lie.
        std::uint64_t least = 0;
        for (const Property& prop : e.properties)
            least += static_cast<std::uint64_t>(prop.count_type == Type::none ? prop.bytes : prop.count_bytes);
        // A list counts only its count field here, because a list may be empty. Example: three
        // floats give 12 bytes; with 100 bytes left, 100 / 12 = 8, so a count of 9 fails and the
        // ninth record is named. An element without properties skips this check.
        if (least > 0 && e.count > static_cast<std::uint64_t>(end - p) / least) ended_early(e, static_cast<std::uint64_t>(end - p) / least);
        if (e.vertices) {
            // Vertex numbers are 32-bit, so more vertices than that could not all be addressed.
            if (e.count > std::numeric_limits<std::uint32_t>::max()) refuse("頂点が多すぎます");
            mesh.positions.reserve(e.count * 3);
        }
        if (e.faces) reserve_populated(mesh.corner_counts, e.count);
        if (e.vertices && fixed_size(e)) {
            p = read_fixed_vertices(e, p, swap, mesh);
            continue;
        }
        if (e.faces && e.properties.size() == 1) {
            p = read_bare_faces(e, p, end, swap, mesh);
            continue;
        }
        // The general path walks every property of every record in declaration order, which keeps
        // the cursor in step even for skipped elements.
        for (std::uint64_t r = 0; r < e.count; ++r) {
            float xyz[3] = {0, 0, 0};
            for (const Property& prop : e.properties) {
                if (prop.count_type == Type::none) {
                    const int size = prop.bytes;
                    if (end - p < size) ended_early(e, r);
                    if (prop.role != Role::skip)
                        xyz[static_cast<int>(prop.role) - 1] = static_cast<float>(decode(prop.type, p, swap));
                    p += size;
                    continue;
                }
                const int count_size = prop.count_bytes;
                if (end - p < count_size) ended_early(e, r);
                const std::uint32_t n = decode_whole(prop.count_type, p, swap, "リストの個数");
                p += count_size;
                const int size = prop.bytes;
                // The product is taken in 64 bits so a large count times a width cannot wrap.
                if (static_cast<std::uint64_t>(end - p) < std::uint64_t{n} * static_cast<std::uint64_t>(size)) ended_early(e, r);
                if (prop.role == Role::corners) {
                    mesh.corner_counts.push_back(n);
                    for (std::uint32_t k = 0; k < n; ++k, p += size)
                        mesh.corners.push_back(decode_whole(prop.type, p, swap, "頂点番号"));
                } else {
                    p += std::size_t{n} * static_cast<std::size_t>(size);
                }
            }
            if (e.vertices) mesh.add_vertex(xyz[0], xyz[1], xyz[2]);
        }
    }
}

// --- text -----------------------------------------------------------------------------------

class Tokens {
public:
    // Reads the body as one run of numbers separated by white space, with line breaks ignored. A
    // record split over several lines and several records on one line therefore read alike.
    explicit Tokens(std::string_view text) : text_(text) {}
    // The next number, or false at the end of the text; a token that is no number is refused.
    bool next(double& v) {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ == text_.size()) return false;
        std::size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        // A leading plus sign is skipped because from_chars does not accept one.
        if (text_[start] == '+') ++start;
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        const auto [p, ec] = std::from_chars(first, last, v);
        // The whole token must parse: for "1.5abc", p stops short of last and the token is
        // refused. The message quotes at most 40 characters of it.
        if (ec != std::errc() || p != last) refuse("数値ではありません: \"" + std::string(text_.substr(start, pos_ - start).substr(0, 40)) + "\"");
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

void read_text(std::string_view bytes, const Header& h, PolygonMesh& mesh) {
    Tokens tokens(bytes.substr(h.body));
    // Every value takes at least two bytes ("0 "): no count reserves more than the text holds.
    const std::uint64_t most = (bytes.size() - h.body) / 2 + 1;
    for (const Element& e : h.elements) {
        if (e.vertices) {
            if (e.count > std::numeric_limits<std::uint32_t>::max()) refuse("頂点が多すぎます");
            mesh.positions.reserve(std::min(e.count, most) * 3);
        }
        if (e.faces) mesh.corner_counts.reserve(std::min(e.count, most));
        for (std::uint64_t r = 0; r < e.count; ++r) {
            float xyz[3] = {0, 0, 0};
            double v = 0;
            for (const Property& prop : e.properties) {
                if (prop.count_type == Type::none) {
                    if (!tokens.next(v)) ended_early(e, r);
                    if (prop.role != Role::skip) xyz[static_cast<int>(prop.role) - 1] = static_cast<float>(v);
                    continue;
                }
                if (!tokens.next(v)) ended_early(e, r);
                // Each list count, and each corner index, must be a whole number. Items of a list
                // without a role are still read and checked as numbers, then dropped.
                const std::uint32_t n = whole(v, "リストの個数");
                if (prop.role == Role::corners) mesh.corner_counts.push_back(n);
                for (std::uint32_t k = 0; k < n; ++k) {
                    if (!tokens.next(v)) ended_early(e, r);
                    if (prop.role == Role::corners) mesh.corners.push_back(whole(v, "頂点番号"));
                }
            }
            if (e.vertices) mesh.add_vertex(xyz[0], xyz[1], xyz[2]);
        }
    }
}

}  // namespace

// The header's encoding picks the body reader. Either reader throws on failure, so a returned mesh
// holds every declared vertex and face of the elements it reads.
PolygonMesh parse_ply(std::string_view bytes) {
    const Header h = read_header(bytes);
    PolygonMesh mesh;
    if (h.encoding == Encoding::ascii) read_text(bytes, h, mesh);
    else read_binary(bytes, h, mesh);
    return mesh;
}

}  // namespace kelto
