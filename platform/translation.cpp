#include "platform/translation.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelto {
namespace {

// How deep the parts a pattern takes are translated again.
constexpr int MAX_DEPTH = 4;

bool is_argument(std::string_view text, std::size_t at) {
    return text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
}

// A pattern as its fixed pieces with the argument numbers between them:
// literals[0] arg[0] literals[1] … arg[n-1] literals[n].
struct Pattern {
    std::vector<std::string_view> literals;
    std::vector<int> arguments;
    std::string_view english;
    std::size_t fixed_length = 0;  // the literals' bytes: the longer, the more specific
    // Which of two patterns that match a text is taken: the one with the longer fixed start
    // ("OFF: %1" over "%1 行目: %2" for "OFF: 4 行目: …"), then the one with more fixed bytes.
    bool more_specific_than(const Pattern& other) const {
        if (literals[0].size() != other.literals[0].size()) return literals[0].size() > other.literals[0].size();
        return fixed_length > other.fixed_length;
    }
};

struct Index {
    std::unordered_map<std::string_view, std::string_view> whole;
    std::vector<Pattern> patterns;
};

const Index& english_index() {
    static const Index index = [] {
        Index built;
        for (const TranslatedText& entry : ENGLISH_TEXTS) {
            Pattern pattern{.english = entry.english};
            std::size_t start = 0;
            for (std::size_t at = 0; at < entry.source.size(); ++at) {
                if (!is_argument(entry.source, at)) continue;
                pattern.literals.push_back(entry.source.substr(start, at - start));
                pattern.arguments.push_back(entry.source[at + 1] - '0');
                start = at + 2;
                ++at;
            }
            pattern.literals.push_back(entry.source.substr(start));
            if (pattern.arguments.empty()) {
                built.whole.emplace(entry.source, entry.english);
                continue;
            }
            for (std::string_view literal : pattern.literals) pattern.fixed_length += literal.size();
            built.patterns.push_back(std::move(pattern));
        }
        return built;
    }();
    return index;
}

// Matches the literals from `piece` on against text[at…], filling the parts; the last literal
// ends the text, earlier ones are tried at each place they occur, leftmost first. A part never
// spans a line break: a text of several lines that no pattern takes whole goes line by line.
bool match_from(const Pattern& p, std::size_t piece, std::string_view text, std::size_t at,
                std::vector<std::string_view>& parts) {
    const std::string_view literal = p.literals[piece];
    if (piece + 1 == p.literals.size()) {
        if (text.size() - at < literal.size() || text.substr(text.size() - literal.size()) != literal) return false;
        parts[piece - 1] = text.substr(at, text.size() - literal.size() - at);
        return parts[piece - 1].find('\n') == std::string_view::npos;
    }
    for (std::size_t found = text.find(literal, at); found != std::string_view::npos;
         found = text.find(literal, found + 1)) {
        parts[piece - 1] = text.substr(at, found - at);
        if (parts[piece - 1].find('\n') != std::string_view::npos) break;
        if (match_from(p, piece + 1, text, found + literal.size(), parts)) return true;
        if (literal.empty()) break;  // an empty literal between two parts: the first split is as good as any
    }
    return false;
}

std::string translate(std::string_view text, int depth);

std::optional<std::string> translate_whole(std::string_view text, int depth) {
    const Index& index = english_index();
    if (const auto found = index.whole.find(text); found != index.whole.end()) return std::string(found->second);
    const Pattern* best = nullptr;
    std::vector<std::string_view> best_parts;
    for (const Pattern& p : index.patterns) {
        if (best && !p.more_specific_than(*best)) continue;
        if (text.substr(0, p.literals[0].size()) != p.literals[0]) continue;
        std::vector<std::string_view> parts(p.arguments.size());
        if (!match_from(p, 1, text, p.literals[0].size(), parts)) continue;
        best = &p;
        best_parts = std::move(parts);
    }
    if (!best) return std::nullopt;
    std::string out;
    for (std::size_t at = 0; at < best->english.size(); ++at) {
        if (!is_argument(best->english, at)) {
            out += best->english[at];
            continue;
        }
        const int number = best->english[++at] - '0';
        for (std::size_t k = 0; k < best->arguments.size(); ++k)
            if (best->arguments[k] == number) {
                out += translate(best_parts[k], depth + 1);
                break;
            }
    }
    return out;
}

std::string translate(std::string_view text, int depth) {
    if (depth > MAX_DEPTH || text.empty()) return std::string(text);
    if (std::optional<std::string> whole = translate_whole(text, depth)) return *whole;
    if (text.find('\n') == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (std::optional<std::string> done = line.empty() ? std::nullopt : translate_whole(line, depth))
            out += *done;
        else
            out += line;
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string translated(std::string_view text, Language language) {
    if (language == Language::japanese) return std::string(text);
    return translate(text, 0);
}

std::string shown_text(std::string_view text) { return translated(text, shown_language()); }

}  // namespace kelto
