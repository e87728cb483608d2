#include "model/off_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace kelto {
namespace {

[[noreturn]] void refuse(const std::string& cause) {
    throw MeshFormatError("OFF: " + cause);
}

// The text as lines of tokens: "#" starts a comment to the end of its line, blank lines are
// passed over.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    // Moves to the next line with a token; false at the end of the text.
    bool next() {
        while (pos_ < text_.size()) {
            const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
            line_ = text_.substr(pos_, end - pos_);
            line_ = line_.substr(0, std::min(line_.find('#'), line_.size()));
            at_ = 0;
            pos_ = end + 1;
            ++number_;
            if (has_token()) return true;
        }
        return false;
    }
    bool has_token() {
        while (at_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[at_]))) ++at_;
        return at_ < line_.size();
    }
    std::string_view token() {
        has_token();
        const std::size_t start = at_;
        while (at_ < line_.size() && !std::isspace(static_cast<unsigned char>(line_[at_]))) ++at_;
        return line_.substr(start, at_ - start);
    }
    template <class T>
    T number(const char* what) {
        if (!has_token()) refuse(std::to_string(number_) + " 行目: " + what + "がありません");
        std::string_view t = token();
        if (!t.empty() && t[0] == '+') t.remove_prefix(1);
        T v{};
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || p != t.data() + t.size())
            refuse(std::to_string(number_) + " 行目: " + what + "が数値ではありません: \"" + std::string(t.substr(0, 40)) + "\"");
        return v;
    }
    std::size_t remaining_bytes() const { return text_.size() - std::min(pos_, text_.size()); }

private:
    std::string_view text_;
    std::string_view line_;
    std::size_t pos_ = 0, at_ = 0;
    std::uint64_t number_ = 0;
};

}  // namespace

PolygonMesh parse_off(std::string_view bytes) {
    Lines lines(bytes);
    if (!lines.next()) refuse("「OFF」がありません");
    const std::string_view keyword = lines.token();
    // [ST][C][N][4][n]OFF: texture coordinates, colours and normals follow a vertex's position.
    if (keyword.size() < 3 || keyword.substr(keyword.size() - 3) != "OFF") refuse("「OFF」がありません");
    const std::string_view prefix = keyword.substr(0, keyword.size() - 3);
    if (prefix.find_first_not_of("STCN") != std::string_view::npos) refuse("\"" + std::string(keyword) + "\" の形式は読めません");
    if (lines.has_token()) {
        const std::string_view rest = lines.token();
        if (rest == "BINARY") refuse("バイナリ形式は読めません");
        lines = Lines(bytes);  // the counts follow the keyword on its own line: read them again
        lines.next();
        lines.token();
    } else if (!lines.next()) {
        refuse("個数の行がありません");
    }
    const auto vertices = lines.number<std::uint64_t>("頂点数");
    const auto faces = lines.number<std::uint64_t>("面数");
    if (vertices > std::numeric_limits<std::uint32_t>::max()) refuse("頂点が多すぎます");
    // Every vertex and face takes a line of at least two bytes: no count reserves more.
    const std::uint64_t most = lines.remaining_bytes() / 2 + 1;

    PolygonMesh mesh;
    mesh.positions.reserve(std::min(vertices, most) * 3);
    for (std::uint64_t v = 0; v < vertices; ++v) {
        if (!lines.next()) refuse("ファイルが途中で終わっています (頂点の " + std::to_string(v + 1) + " 個目)");
        const auto x = lines.number<float>("x 座標");
        const auto y = lines.number<float>("y 座標");
        const auto z = lines.number<float>("z 座標");
        mesh.add_vertex(x, y, z);
    }
    mesh.corner_counts.reserve(std::min(faces, most));
    for (std::uint64_t f = 0; f < faces; ++f) {
        if (!lines.next()) refuse("ファイルが途中で終わっています (面の " + std::to_string(f + 1) + " 個目)");
        const auto n = lines.number<std::uint32_t>("面の頂点数");
        mesh.corner_counts.push_back(n);
        for (std::uint32_t k = 0; k < n; ++k) mesh.corners.push_back(lines.number<std::uint32_t>("頂点番号"));
    }
    return mesh;
}

}  // namespace kelto
