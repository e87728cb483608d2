// The keyboard shortcuts of the ribbon's commands, and the tooltip text that shows them: Ctrl+O
// Open, F or Home 全体表示, 1 to 4 the four display modes, Ctrl+Q exit. The keys are written as
// QKeySequence reads them in portable form. Pure, no toolkit.
#pragma once

#include "app/command_table.h"

#include <array>
#include <string>

namespace kelto {

struct CommandShortcut {
    CommandId id;
    std::array<const char*, 2> keys;  // the first is the one shown first; nullptr: none
};

inline constexpr std::array<CommandShortcut, 7> SHORTCUTS{{
    {ID_FILE_OPEN, {"Ctrl+O", nullptr}},
    {ID_VIEW_FIT, {"F", "Home"}},
    {ID_VIEW_WIREFRAME, {"1", nullptr}},
    {ID_VIEW_HLR, {"2", nullptr}},
    {ID_VIEW_SHADING, {"3", nullptr}},
    {ID_VIEW_SHADING_WIRE, {"4", nullptr}},
    {ID_APP_EXIT, {"Ctrl+Q", nullptr}},
}};

// The shortcuts of `id`, or nullptr.
constexpr const CommandShortcut* find_shortcut(std::int32_t id) {
    for (const CommandShortcut& s : SHORTCUTS)
        if (s.id == id) return &s;
    return nullptr;
}

// A command's tooltip with its keys after it: "全体表示 (F, Home)"; the text alone without keys.
inline std::string tooltip_with_keys(const std::string& tooltip, std::int32_t id) {
    const CommandShortcut* shortcut = find_shortcut(id);
    if (!shortcut) return tooltip;
    std::string keys;
    for (const char* key : shortcut->keys) {
        if (!key) continue;
        if (!keys.empty()) keys += ", ";
        keys += key;
    }
    return tooltip + " (" + keys + ")";
}

}  // namespace kelto
