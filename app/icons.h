// The program's own icons, drawn with QPainter: one per large ribbon button (open, clear, fit,
// the two overlays, the four display modes, the three bounding-box modes, the draft axes and
// their reversal, the three back-face modes, the three section planes and their reversal, the
// four 計測 commands) and
// the application icon of the window, the about box and the desktop entry.
//
// All share one look: a 32 x 32 grid, dark outlines, the model in a blue-grey, the pull direction
// and the section in the colours the view itself uses (red x, green y, blue z; a red cut).
// Drawn at any size; a command without an icon gets a null QIcon. UI thread only.
#pragma once

#include <QIcon>
#include <QImage>

#include <cstdint>

namespace kelto {

// The icon of a ribbon command (a CommandId), or a null icon.
QIcon command_icon(std::int32_t command_id);

// The application icon, and one square image of it (for the installed icon files).
QIcon application_icon();
QImage application_icon_image(int size);

}  // namespace kelto
