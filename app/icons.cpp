/*
 * Paints every command icon and the application icon with QPainter on a 32 x 32 design grid,
 * scaled to each output size, so no image files are involved. Most pictures are assembled from a
 * few helpers: iso projects unit-cube points, box_faces and shaded_box fill a box's three visible
 * faces, wire_box strokes its edges, and arrow, stroke_letter and colour_scale add pointers, axis
 * letters and the draft scale. paint_command picks the drawing for a command id. ICON_COMMANDS
 * decides which ids get one, and command_icon returns an empty QIcon for the rest. render draws
 * antialiased into a transparent image, and icon_of gathers five sizes into one QIcon.
 */
#include "app/icons.h"

#include "app/command_table.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace kelto {
namespace {

// The palette shared by every icon.
const QColor INK(0x3a, 0x40, 0x48);          // outlines
// Three shades of one blue, lightest on top, give the boxes their lit look.
const QColor MODEL_TOP(0xc9, 0xd6, 0xe6);     // the model's three visible faces
const QColor MODEL_LEFT(0x8f, 0xa6, 0xc2);
const QColor MODEL_RIGHT(0x6b, 0x86, 0xa8);
// The axis colours also serve as the red-green-blue stops of the draft colour scale.
const QColor AXIS_X(0xd8, 0x3a, 0x2e);
const QColor AXIS_Y(0x2e, 0x9a, 0x3c);
const QColor AXIS_Z(0x2f, 0x62, 0xc8);
const QColor CUT(0xe0, 0x28, 0x28);
const QColor FOLDER(0xe8, 0xb8, 0x4a);
const QColor MEASURE_ORANGE(0xff, 0x8c, 0x00);  // the view's dimension lines

// A point of the unit cube [-1, 1]^3 seen from the usual isometric direction, in the 32 x 32
// grid around `centre` at `scale` pixels per unit.
QPointF iso(double x, double y, double z, QPointF centre = {16, 17}, double scale = 7.5) {
    // 0.866 and 0.5 are cos 30° and sin 30°, and z is subtracted because screen y grows downward.
    // With the defaults, iso(1, -1, 0) lands at (16 + 7.5 * 0.866 * 2, 17) ≈ (29.0, 17), and
    // iso(1, 1, 1) at (16, 17).
    return {centre.x() + scale * 0.866 * (x - y), centre.y() + scale * 0.5 * (x + y) - scale * z};
}

// Round caps and joins keep thin strokes smooth at 16 pixels.
QPen ink(double width = 1.6) { return QPen(INK, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QPolygonF face(std::initializer_list<QPointF> points) { return QPolygonF(points); }

// The three visible faces of a box from lo to hi (unit-cube coordinates).
struct BoxFaces {
    QPolygonF top, left, right;
};

BoxFaces box_faces(double lo, double hi, QPointF centre = {16, 17}, double scale = 7.5) {
    auto p = [&](double x, double y, double z) { return iso(x, y, z, centre, scale); };
    // The faces are z = hi, y = hi and x = hi, the three meeting at corner (hi, hi, hi), which
    // faces the viewer in this projection.
    return {face({p(lo, lo, hi), p(hi, lo, hi), p(hi, hi, hi), p(lo, hi, hi)}),
            face({p(lo, hi, lo), p(hi, hi, lo), p(hi, hi, hi), p(lo, hi, hi)}),
            face({p(hi, lo, lo), p(hi, hi, lo), p(hi, hi, hi), p(hi, lo, hi)})};
}

void shaded_box(QPainter& p, double lo = -1, double hi = 1, QPointF centre = {16, 17}, double scale = 7.5,
                bool edges = true) {
    const BoxFaces f = box_faces(lo, hi, centre, scale);
    // With edges false the faces get no outline, as the plain shading icon needs.
    p.setPen(edges ? ink(1.2) : Qt::NoPen);
    p.setBrush(MODEL_TOP);
    p.drawPolygon(f.top);
    p.setBrush(MODEL_LEFT);
    p.drawPolygon(f.left);
    p.setBrush(MODEL_RIGHT);
    p.drawPolygon(f.right);
}

// The cube's twelve edges; the three that meet at the hidden corner dashed or left out.
enum class Hidden { dashed, removed };

void wire_box(QPainter& p, Hidden hidden) {
    // Bit 0 of i picks x, bit 1 y, bit 2 z, each -1 when clear and 1 when set: i = 5 gives (1, -1,
    // 1).
    auto c = [](int i) { return iso(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1); };
    // Each pair joins corners that differ in one bit, so the twelve pairs are exactly the cube's
    // edges.
    const std::array<std::array<int, 2>, 12> edges{{{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
    p.setBrush(Qt::NoBrush);
    for (const auto& e : edges) {
        // Only {0, 1}, {0, 2} and {0, 4} start at corner 0, so exactly three edges are treated as
        // hidden.
        const bool back = e[0] == 0;  // corner 0 (-1, -1, -1) is the one facing away
        if (back && hidden == Hidden::removed) continue;
        // Hidden edges are drawn thinner and dashed 2 on, 2 off.
        QPen pen = ink(back ? 1.0 : 1.6);
        if (back) pen.setDashPattern({2, 2});
        p.setPen(pen);
        p.drawLine(c(e[0]), c(e[1]));
    }
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 2.0) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // A zero-length arrow keeps its shaft but gets no head, since its direction cannot be
    // normalised.
    if (length <= 0) return;
    // u runs along the shaft and n across it. The head's tip is 1.5 past `to`, and its base lies
    // 4.5 back, 3 to each side.
    const QPointF u = d / length, n(-u.y(), u.x());
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawPolygon(face({to + u * 1.5, to - u * 4.5 + n * 3.0, to - u * 4.5 - n * 3.0}));
}

// A letter drawn with strokes (no font needed) in the box from (x, y), w x h.
void stroke_letter(QPainter& p, char letter, QRectF box, const QColor& colour) {
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF tl = box.topLeft(), tr = box.topRight(), bl = box.bottomLeft(), br = box.bottomRight();
    // Only X, Y and Z are drawn; any other letter leaves the box empty.
    switch (letter) {
        case 'X':
            p.drawLine(tl, br);
            p.drawLine(tr, bl);
            break;
        case 'Y': {
            const QPointF mid = box.center();
            p.drawLine(tl, mid);
            p.drawLine(tr, mid);
            p.drawLine(mid, QPointF(mid.x(), box.bottom()));
            break;
        }
        // The Z is one polyline: top edge, diagonal to bottom left, bottom edge.
        case 'Z': p.drawPolyline(face({tl, tr, bl, br})); break;
        default: break;
    }
}

// The draft colour scale as a bar filling `bar`, its gradient running from top to bottom.
void colour_scale(QPainter& p, const QRectF& bar) {
    QLinearGradient scale(0, bar.top(), 0, bar.bottom());
    scale.setColorAt(0.0, AXIS_X);
    scale.setColorAt(0.5, AXIS_Y);
    scale.setColorAt(1.0, AXIS_Z);
    p.setPen(ink(1.0));
    p.setBrush(scale);
    p.drawRect(bar);
}

// A draft icon: a tapered part (wider at its foot) and the pull direction along one axis.
void draft_icon(QPainter& p, char axis, const QColor& colour) {
    p.setPen(ink(1.2));
    p.setBrush(MODEL_LEFT);
    // The body is a trapezoid 14 wide at its foot (5 to 19) and 8 wide at its top (8 to 16),
    // showing the taper; the lighter top face sits on it.
    p.drawPolygon(face({{5, 28}, {19, 28}, {16, 12}, {8, 12}}));
    p.setBrush(MODEL_TOP);
    p.drawPolygon(face({{8, 12}, {16, 12}, {17, 9}, {10, 9}}));
    arrow(p, {12, 9}, {12, 2}, colour);
    stroke_letter(p, axis, QRectF(21, 4, 8, 10), colour);
    // The colour scale beside the part.
    colour_scale(p, QRectF(23, 17, 5, 12));
}

// A section icon: the cube and its cutting plane across it, normal to `axis` (2 = z: the XY plane).
void section_icon(QPainter& p, int axis) {
    shaded_box(p);
    auto plane = [&](auto point) {
        QPolygonF poly;
        for (auto [a, b] : std::array<std::pair<double, double>, 4>{{{-1.35, -1.35}, {1.35, -1.35}, {1.35, 1.35}, {-1.35, 1.35}}})
            poly << point(a, b);
        return poly;
    };
    QPolygonF cut;
    // The fixed coordinate is the axis the plane is normal to: z = 0 for 2, x = 0 for 0, and y = 0
    // for anything else (1).
    if (axis == 2) cut = plane([](double a, double b) { return iso(a, b, 0.0); });
    else if (axis == 0) cut = plane([](double a, double b) { return iso(0.0, a, b); });
    else cut = plane([](double a, double b) { return iso(a, 0.0, b); });
    QColor fill = CUT;
    // An alpha of 110 out of 255 leaves the cube visible through the plane.
    fill.setAlpha(110);
    p.setBrush(fill);
    p.setPen(QPen(CUT, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(cut);
}

// Two small parts side by side: the bounding-box icons.
void two_parts(QPainter& p) {
    // Both boxes are scaled to 4.5 per unit at offset centres, so they fit side by side without
    // overlapping.
    shaded_box(p, -1, 1, {10, 19}, 4.5);
    shaded_box(p, -1, 1, {22, 15}, 4.5);
}

void dashed_rect(QPainter& p, QRectF r, const QColor& colour) {
    QPen pen(colour, 1.4);
    pen.setDashPattern({2.5, 1.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// A back-face icon: an open shell whose inner (back) face shows `inside`, or nothing.
void backface_icon(QPainter& p, const QColor* inside) {
    p.setPen(ink(1.2));
    // Without a colour the inner face stays white, showing hidden back faces.
    p.setBrush(inside ? *inside : QColor(Qt::white));
    p.drawPolygon(face({{6, 10}, {20, 6}, {20, 22}, {6, 26}}));  // the inner face, seen through the opening
    p.setBrush(MODEL_RIGHT);
    p.drawPolygon(face({{20, 6}, {27, 10}, {27, 26}, {20, 22}}));
    p.setBrush(MODEL_LEFT);
    p.drawPolygon(face({{6, 26}, {20, 22}, {27, 26}, {13, 30}}));
}

void paint_command(QPainter& p, std::int32_t id) {
    // An id without a case draws nothing, leaving the transparent image as it is.
    switch (id) {
        case ID_FILE_OPEN:
            p.setPen(ink(1.2));
            p.setBrush(FOLDER.darker(115));
            // The folder's back, a shade darker, is drawn first so the front flap covers its lower
            // part.
            p.drawPolygon(face({{3, 8}, {12, 8}, {14, 11}, {27, 11}, {27, 27}, {3, 27}}));
            p.setBrush(FOLDER);
            p.drawPolygon(face({{3, 27}, {7, 15}, {30, 15}, {27, 27}}));
            arrow(p, {22, 13}, {22, 3}, AXIS_Z, 2.2);
            break;
        case ID_VIEW_CLEAR:
            wire_box(p, Hidden::removed);
            p.setPen(QPen(CUT, 3.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(17, 17), QPointF(29, 29));
            p.drawLine(QPointF(29, 17), QPointF(17, 29));
            break;
        case ID_VIEW_FIT: {
            shaded_box(p, -1, 1, {16, 16.5}, 5.5);
            p.setPen(QPen(AXIS_Z, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            for (const QPointF c : {QPointF(3, 3), QPointF(29, 3), QPointF(29, 29), QPointF(3, 29)}) {
                // sx and sy point each bracket's legs inward: for c = (29, 3), sx = -1 and sy = 1
                // give the polyline (29, 9), (29, 3), (23, 3).
                const double sx = c.x() < 16 ? 1 : -1, sy = c.y() < 16 ? 1 : -1;
                p.drawPolyline(face({c + QPointF(0, 6 * sy), c, c + QPointF(6 * sx, 0)}));
            }
            break;
        }
        case ID_VIEW_COORDINATE: {
            const QPointF o(9, 24);
            arrow(p, o, {27, 24}, AXIS_X);
            arrow(p, o, {20, 15}, AXIS_Y);
            arrow(p, o, {9, 4}, AXIS_Z);
            break;
        }
        case ID_VIEW_ORIGIN: {
            // The axes pass through the origin from -1.2 to 1.6, longer on the positive side, with
            // a white dot on top marking the origin.
            const QPointF o = iso(0, 0, 0, {16, 16}, 7.5);
            arrow(p, iso(-1.2, 0, 0, {16, 16}), iso(1.6, 0, 0, {16, 16}), AXIS_X, 1.6);
            arrow(p, iso(0, -1.2, 0, {16, 16}), iso(0, 1.6, 0, {16, 16}), AXIS_Y, 1.6);
            arrow(p, iso(0, 0, -1.2, {16, 16}), iso(0, 0, 1.6, {16, 16}), AXIS_Z, 1.6);
            p.setPen(ink(1.0));
            p.setBrush(Qt::white);
            p.drawEllipse(o, 2.5, 2.5);
            break;
        }
        case ID_VIEW_WIREFRAME: wire_box(p, Hidden::dashed); break;
        case ID_VIEW_HLR: wire_box(p, Hidden::removed); break;
        case ID_VIEW_SHADING: shaded_box(p, -1, 1, {16, 17}, 7.5, false); break;
        case ID_VIEW_SHADING_WIRE: shaded_box(p); break;
        case ID_VIEW_BOUNDING_ALL:
            two_parts(p);
            // All three bounding icons share two_parts: one rectangle around both boxes, one
            // around the right box, or one around each.
            dashed_rect(p, QRectF(2.5, 5, 27, 23), AXIS_Z);
            break;
        case ID_VIEW_BOUNDING_SEL:
            two_parts(p);
            dashed_rect(p, QRectF(15.5, 5.5, 13.5, 18), AXIS_Z);
            break;
        case ID_VIEW_BOUNDING_EACH:
            two_parts(p);
            dashed_rect(p, QRectF(3, 9.5, 14, 18), AXIS_Z);
            dashed_rect(p, QRectF(15.5, 5.5, 13.5, 18), AXIS_Z);
            break;
        case ID_DRAFT_X: draft_icon(p, 'X', AXIS_X); break;
        case ID_DRAFT_Y: draft_icon(p, 'Y', AXIS_Y); break;
        case ID_DRAFT_Z: draft_icon(p, 'Z', AXIS_Z); break;
        case ID_DRAFT_INVERSE: {
            // The scale with arrows in both directions stands for turning the draft colours the
            // other way.
            colour_scale(p, QRectF(4, 4, 7, 24));
            arrow(p, {20, 15}, {20, 3}, INK, 1.8);
            arrow(p, {25, 17}, {25, 29}, INK, 1.8);
            break;
        }
        case ID_SETTING_BACKFACE_HIDDEN: backface_icon(p, nullptr); break;
        case ID_SETTING_BACKFACE_MODEL: backface_icon(p, &MODEL_TOP); break;
        case ID_SETTING_BACKFACE_RED: backface_icon(p, &CUT); break;
        case ID_SECTION_XY: section_icon(p, 2); break;
        case ID_SECTION_YZ: section_icon(p, 0); break;
        case ID_SECTION_ZX: section_icon(p, 1); break;
        case ID_SECTION_INVERSE: {
            shaded_box(p, -1, 1, {12, 19}, 6.0);
            p.setPen(QPen(CUT, 2.0));
            p.drawLine(iso(-1.3, -1.3, 0, {12, 19}, 6.0), iso(1.3, 1.3, 0, {12, 19}, 6.0));
            arrow(p, {26, 18}, {26, 4}, INK, 1.8);
            arrow(p, {26, 18}, {26, 30}, INK, 1.8);
            break;
        }
        // 計測: a dimension line with its arrows, an angle with its arc, a circle with its diameter.
        case ID_MEASURE_DISTANCE:
            p.setPen(ink(1.4));
            p.drawLine(QPointF(5, 8), QPointF(5, 26));
            p.drawLine(QPointF(27, 8), QPointF(27, 26));
            arrow(p, {16, 17}, {6, 17}, MEASURE_ORANGE, 1.8);
            arrow(p, {16, 17}, {26, 17}, MEASURE_ORANGE, 1.8);
            break;
        case ID_MEASURE_ANGLE:
            p.setPen(ink(1.8));
            p.drawLine(QPointF(5, 27), QPointF(28, 27));
            p.drawLine(QPointF(5, 27), QPointF(22, 6));
            p.setPen(QPen(MEASURE_ORANGE, 2.0));
            p.setBrush(Qt::NoBrush);
            // Qt's arc angles are in sixteenths of a degree. The 28 x 28 rectangle centres the arc
            // at (5, 27), where the two lines meet. The sloping line rises 21 over 17, about 51°,
            // so the arc spans the angle exactly.
            p.drawArc(QRectF(-9, 13, 28, 28), 0, 51 * 16);
            break;
        case ID_MEASURE_DIAMETER:
            p.setPen(ink(1.8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(4, 4, 24, 24));
            p.setPen(QPen(MEASURE_ORANGE, 2.0));
            // The line runs from (8, 24) to (24, 8), through the circle's centre at (16, 16), so
            // it is a true diameter.
            p.drawLine(QPointF(8, 24), QPointF(24, 8));
            break;
        case ID_MEASURE_CLEAR:
            p.setPen(QPen(MEASURE_ORANGE, 2.0));
            p.drawLine(QPointF(3, 10), QPointF(20, 10));
            p.setPen(QPen(CUT, 3.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(17, 17), QPointF(29, 29));
            p.drawLine(QPointF(29, 17), QPointF(17, 29));
            break;
        default: break;
    }
}

// The commands with an icon, in the order of the ribbon's image strip.
constexpr std::array<std::int32_t, 27> ICON_COMMANDS{
    ID_VIEW_CLEAR,        ID_FILE_OPEN,         ID_VIEW_FIT,          ID_VIEW_COORDINATE,
    ID_VIEW_ORIGIN,       ID_VIEW_WIREFRAME,    ID_VIEW_HLR,          ID_VIEW_SHADING,
    ID_VIEW_SHADING_WIRE, ID_VIEW_BOUNDING_ALL, ID_VIEW_BOUNDING_SEL, ID_VIEW_BOUNDING_EACH,
    ID_DRAFT_X,           ID_DRAFT_Y,           ID_DRAFT_Z,           ID_DRAFT_INVERSE,
    ID_SETTING_BACKFACE_HIDDEN, ID_SETTING_BACKFACE_MODEL, ID_SETTING_BACKFACE_RED,
    ID_SECTION_XY,        ID_SECTION_YZ,        ID_SECTION_ZX,        ID_SECTION_INVERSE,
    ID_MEASURE_DISTANCE,  ID_MEASURE_ANGLE,     ID_MEASURE_DIAMETER,  ID_MEASURE_CLEAR,
};

// A linear search over the 27 ids; any id not listed gets no icon.
bool has_icon(std::int32_t id) { return std::find(ICON_COMMANDS.begin(), ICON_COMMANDS.end(), id) != ICON_COMMANDS.end(); }

// The 32 x 32 drawing at `size` pixels.
QImage render(int size, const std::function<void(QPainter&)>& draw) {
    // The image is filled transparent, so anything a drawing leaves out shows the background.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by size / 32 maps the design grid onto the image: at 48 pixels each grid unit is 1.5
    // pixels.
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    return image;
}

QIcon icon_of(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    // Five pixmaps from 16 to 64 pixels, each drawn fresh at its size rather than scaled from
    // another.
    for (const int size : {16, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(render(size, draw)));
    return icon;
}

void paint_application(QPainter& p) {
    // A rounded tile in the program's blue, a shaded part, the red cut across it.
    QLinearGradient tile(0, 0, 0, 32);
    tile.setColorAt(0.0, QColor(0x3d, 0x7b, 0xd9));
    tile.setColorAt(1.0, QColor(0x1f, 0x4a, 0x94));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // The same cube as the command icons, with lighter faces and a darker outline to stand out on
    // the blue tile.
    const BoxFaces f = box_faces(-1, 1, {16, 17}, 7.5);
    p.setPen(QPen(QColor(0x20, 0x28, 0x38), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf2, 0xf5, 0xfa));
    p.drawPolygon(f.top);
    p.setBrush(QColor(0xc4, 0xd0, 0xe0));
    p.drawPolygon(f.left);
    p.setBrush(QColor(0x9d, 0xb0, 0xc8));
    p.drawPolygon(f.right);
    p.setPen(QPen(CUT, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // At z = 0.1 the red line runs along the left (y = 1) and right (x = 1) faces, just above
    // mid-height, as the cut.
    p.drawPolyline(face({iso(-1, 1, 0.1), iso(1, 1, 0.1), iso(1, -1, 0.1)}));
}

}  // namespace

QIcon command_icon(std::int32_t command_id) {
    if (!has_icon(command_id)) return QIcon();
    // icon_of calls the drawing while building the icon; the lambda holds the id by value.
    return icon_of([command_id](QPainter& p) { paint_command(p, command_id); });
}

QIcon application_icon() { return icon_of(paint_application); }

// One image at the requested size.
QImage application_icon_image(int size) { return render(size, paint_application); }

}  // namespace kelto
