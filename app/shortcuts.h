// The keyboard shortcuts of the ribbon's commands, the one list of them, and the tooltip text
// that shows them: Ctrl+O Open, F or Home 全体表示, 1 to 4 the four display modes, Ctrl+Q exit,
// Ctrl+1 … Ctrl+6 and Ctrl+0 the seven viewpoints, Ctrl+8 / Ctrl+9 the views along the pull.
// Every key works wherever the focus is in the window. The keys are written as QKeySequence
// reads them in portable form. Pure, no toolkit.
#pragma once

#include "app/command_table.h"

#include <array>
#include <string>

namespace kelto {

struct CommandShortcut {
    CommandId id;
    std::array<const char*, 2> keys;  // the first is the one shown first; nullptr: none
};

inline constexpr std::array<CommandShortcut, 16> SHORTCUTS{{
    {ID_FILE_OPEN, {"Ctrl+O", nullptr}},
    {ID_VIEW_FIT, {"F", "Home"}},
    {ID_VIEW_WIREFRAME, {"1", nullptr}},
    {ID_VIEW_HLR, {"2", nullptr}},
    {ID_VIEW_SHADING, {"3", nullptr}},
    {ID_VIEW_SHADING_WIRE, {"4", nullptr}},
    {ID_APP_EXIT, {"Ctrl+Q", nullptr}},
    {ID_VIEW_TOP, {"Ctrl+1", nullptr}},
    {ID_VIEW_BOTTOM, {"Ctrl+2", nullptr}},
    {ID_VIEW_FRONT, {"Ctrl+3", nullptr}},
    {ID_VIEW_BACK, {"Ctrl+4", nullptr}},
    {ID_VIEW_LEFT, {"Ctrl+5", nullptr}},
    {ID_VIEW_RIGHT, {"Ctrl+6", nullptr}},
    {ID_VIEW_ISO, {"Ctrl+0", nullptr}},
    {ID_VIEW_PULL, {"Ctrl+8", nullptr}},
    {ID_VIEW_PULL_REVERSE, {"Ctrl+9", nullptr}},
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
