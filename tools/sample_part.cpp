// Writes Kelto's sample part as a binary STL file: a moulded cover, 120 x 80 mm, with
//   - side walls drafted 3 degrees inwards towards the top (positive draft along +Z),
//   - a half-round groove around the side walls near the parting plane (an undercut),
//   - rounded corners and a filleted top edge,
//   - a thin round rib on the top face with vertical faces (0 degrees draft),
//   - a screw boss in the middle, drafted 1.5 degrees, with a blind hole drafted 1 degree.
// The bottom face is flat (the parting plane, z = 0).
//
// The surface is one structured grid: COLUMNS points around every ring, rings stacked along a
// profile that runs from the centre of the bottom face, out to its edge, up the side wall,
// over the top, up and over the rib and the boss, down the hole to the centre of its floor.
// The two centres are poles closed with triangle fans. Every facet is built from the same
// point array, so the mesh is closed (each edge shared by exactly two facets), and the grid's
// orientation makes every facet wind counter-clockwise seen from outside.
//
// Usage: kelto_sample_part OUTPUT.stl   (deterministic: same bytes on every run)
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;

struct Vec3 {
    double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Dimensions in millimetres.
constexpr double HALF_LENGTH = 60.0;   // along X at the parting plane
constexpr double HALF_WIDTH = 40.0;    // along Y
constexpr double CORNER_RADIUS = 15.0;
constexpr double HEIGHT = 28.0;        // top face
constexpr double WALL_DRAFT = 3.0 * DEG;
constexpr double TOP_FILLET = 4.0;
constexpr double GROOVE_BOTTOM = 4.0;  // the groove spans these heights
constexpr double GROOVE_TOP = 10.0;
constexpr double GROOVE_DEPTH = 1.6;
constexpr double RIB_OUTER = 24.0;     // radius of the round rib
constexpr double RIB_INNER = 22.5;
constexpr double RIB_HEIGHT = 7.0;
constexpr double BOSS_RADIUS = 9.0;    // at its foot
constexpr double BOSS_HEIGHT = 12.0;
constexpr double BOSS_DRAFT = 1.5 * DEG;
constexpr double HOLE_RADIUS = 3.6;    // at its mouth
constexpr double HOLE_DEPTH = 18.0;
constexpr double HOLE_DRAFT = 1.0 * DEG;

// Points per ring: the outline is sampled side by side, each straight side and each corner
// with a fixed share, so that a point keeps its place on the outline from ring to ring.
constexpr int SIDE_X = 120;     // points along each long side
constexpr int SIDE_Y = 80;      // along each short side
constexpr int CORNER = 50;      // along each corner arc
constexpr int COLUMNS = 2 * SIDE_X + 2 * SIDE_Y + 4 * CORNER;

// Point `i` of a rounded rectangle with half sizes (hx, hy) and corner radius r, centred on
// the Z axis, counter-clockwise seen from +Z, starting at the middle of the +X side.
std::array<double, 2> outline_point(int i, double hx, double hy, double r) {
    struct Piece {
        int count;
        bool corner;
        double cx, cy;   // straight: start point; corner: centre
        double dx, dy;   // straight: direction and length; corner: start angle, unused
    };
    const double ax = hx - r, ay = hy - r;
    const Piece pieces[] = {
        {SIDE_Y / 2, false, hx, 0.0, 0.0, ay},
        {CORNER, true, ax, ay, 0.0, 0.0},
        {SIDE_X, false, ax, hy, -2.0 * ax, 0.0},
        {CORNER, true, -ax, ay, 0.5 * PI, 0.0},
        {SIDE_Y, false, -hx, ay, 0.0, -2.0 * ay},
        {CORNER, true, -ax, -ay, PI, 0.0},
        {SIDE_X, false, -ax, -hy, 2.0 * ax, 0.0},
        {CORNER, true, ax, -ay, 1.5 * PI, 0.0},
        {SIDE_Y - SIDE_Y / 2, false, hx, -ay, 0.0, ay},
    };
    for (const Piece& p : pieces) {
        if (i < p.count) {
            const double f = double(i) / p.count;
            if (!p.corner) return {p.cx + f * p.dx, p.cy + f * p.dy};
            const double angle = p.dx + f * 0.5 * PI;
            return {p.cx + r * std::cos(angle), p.cy + r * std::sin(angle)};
        }
        i -= p.count;
    }
    return {hx, 0.0};
}

// Inward offset of the side wall at height z: the draft plus the groove.
double wall_inset(double z) {
    double inset = z * std::tan(WALL_DRAFT);
    if (z > GROOVE_BOTTOM && z < GROOVE_TOP) {
        const double u = (z - GROOVE_BOTTOM) / (GROOVE_TOP - GROOVE_BOTTOM);
        inset += GROOVE_DEPTH * std::sin(PI * u);
    }
    return inset;
}

// A ring of the outline offset inwards by `inset`, at height z.
std::vector<Vec3> outline_ring(double inset, double z) {
    std::vector<Vec3> ring(COLUMNS);
    for (int i = 0; i < COLUMNS; ++i) {
        auto p = outline_point(i, HALF_LENGTH - inset, HALF_WIDTH - inset, CORNER_RADIUS - inset);
        ring[i] = {p[0], p[1], z};
    }
    return ring;
}

class Grid {
public:
    void add(std::vector<Vec3> ring) { rings_.push_back(std::move(ring)); }
    const std::vector<Vec3>& last() const { return rings_.back(); }

    // Facets with vertices rounded to float once, so shared vertices are bit-identical.
    std::vector<std::array<std::array<float, 3>, 3>> facets(Vec3 bottom_pole, Vec3 top_pole) const {
        using P = std::array<float, 3>;
        auto f = [](Vec3 v) { return P{float(v.x), float(v.y), float(v.z)}; };
        std::vector<std::array<P, 3>> out;
        out.reserve(2 * COLUMNS * rings_.size());
        const P b = f(bottom_pole), t = f(top_pole);
        for (int i = 0; i < COLUMNS; ++i) out.push_back({b, f(rings_[0][(i + 1) % COLUMNS]), f(rings_[0][i])});
        for (std::size_t j = 0; j + 1 < rings_.size(); ++j) {
            for (int i = 0; i < COLUMNS; ++i) {
                const int k = (i + 1) % COLUMNS;
                const P a = f(rings_[j][i]), bb = f(rings_[j][k]);
                const P c = f(rings_[j + 1][k]), d = f(rings_[j + 1][i]);
                out.push_back({a, bb, c});
                out.push_back({a, c, d});
            }
        }
        const auto& top = rings_.back();
        for (int i = 0; i < COLUMNS; ++i) out.push_back({f(top[i]), f(top[(i + 1) % COLUMNS]), t});
        return out;
    }

private:
    std::vector<std::vector<Vec3>> rings_;
};

// Smooth spacing: u in [0, 1] -> [0, 1], denser at both ends.
double ease(double u) { return 0.5 - 0.5 * std::cos(PI * u); }

std::vector<std::array<std::array<float, 3>, 3>> build_part() {
    Grid grid;

    // Bottom face: rings scaled towards the centre.
    const std::vector<Vec3> base = outline_ring(0.0, 0.0);
    constexpr int BOTTOM_RINGS = 24;
    for (int k = 1; k < BOTTOM_RINGS; ++k) {
        const double s = double(k) / BOTTOM_RINGS;
        std::vector<Vec3> ring(COLUMNS);
        for (int i = 0; i < COLUMNS; ++i) ring[i] = {s * base[i].x, s * base[i].y, 0.0};
        grid.add(std::move(ring));
    }
    grid.add(base);

    // Side wall up to the start of the top fillet; finer through the groove.
    const double wall_top = HEIGHT - TOP_FILLET;
    auto add_wall = [&](double z0, double z1, int steps) {
        for (int k = 1; k <= steps; ++k) {
            const double z = z0 + (z1 - z0) * k / steps;
            grid.add(outline_ring(wall_inset(z), z));
        }
    };
    add_wall(0.0, GROOVE_BOTTOM, 8);
    add_wall(GROOVE_BOTTOM, GROOVE_TOP, 28);
    add_wall(GROOVE_TOP, wall_top, 28);

    // Top fillet: a quarter round from the wall onto the top face.
    const double fillet_inset = wall_inset(wall_top);
    constexpr int FILLET_RINGS = 20;
    for (int k = 1; k <= FILLET_RINGS; ++k) {
        const double angle = 0.5 * PI * k / FILLET_RINGS;
        grid.add(outline_ring(fillet_inset + TOP_FILLET * (1.0 - std::cos(angle)),
                              wall_top + TOP_FILLET * std::sin(angle)));
    }

    // From here on every ring lies on the rays from the Z axis through the top face's outline,
    // first moving in along the rays until the outline has become the rib's circle.
    const std::vector<Vec3> top_edge = grid.last();
    std::vector<double> ray_c(COLUMNS), ray_s(COLUMNS), edge_r(COLUMNS);
    for (int i = 0; i < COLUMNS; ++i) {
        edge_r[i] = std::hypot(top_edge[i].x, top_edge[i].y);
        ray_c[i] = top_edge[i].x / edge_r[i];
        ray_s[i] = top_edge[i].y / edge_r[i];
    }
    auto circle = [&](double r, double z) {
        std::vector<Vec3> ring(COLUMNS);
        for (int i = 0; i < COLUMNS; ++i) ring[i] = {r * ray_c[i], r * ray_s[i], z};
        return ring;
    };
    constexpr int TOP_RINGS = 24;
    for (int k = 1; k <= TOP_RINGS; ++k) {
        const double u = double(k) / TOP_RINGS;  // 0 at the edge, 1 at the rib
        std::vector<Vec3> ring(COLUMNS);
        for (int i = 0; i < COLUMNS; ++i) {
            const double r = edge_r[i] + (RIB_OUTER - edge_r[i]) * u;
            ring[i] = {r * ray_c[i], r * ray_s[i], HEIGHT};
        }
        grid.add(std::move(ring));
    }

    // The rib: straight up, across its top, straight down.
    constexpr int RIB_RINGS = 10;
    for (int k = 1; k <= RIB_RINGS; ++k) grid.add(circle(RIB_OUTER, HEIGHT + RIB_HEIGHT * k / RIB_RINGS));
    for (int k = 1; k <= 3; ++k) grid.add(circle(RIB_OUTER + (RIB_INNER - RIB_OUTER) * k / 3, HEIGHT + RIB_HEIGHT));
    for (int k = 1; k <= RIB_RINGS; ++k) grid.add(circle(RIB_INNER, HEIGHT + RIB_HEIGHT * (RIB_RINGS - k) / RIB_RINGS));

    // Top face inside the rib, then the boss wall (narrowing upwards), the boss top, the hole
    // wall (narrowing downwards) and its floor.
    constexpr int INNER_RINGS = 12;
    for (int k = 1; k <= INNER_RINGS; ++k)
        grid.add(circle(RIB_INNER + (BOSS_RADIUS - RIB_INNER) * ease(double(k) / INNER_RINGS), HEIGHT));
    constexpr int BOSS_RINGS = 20;
    for (int k = 1; k <= BOSS_RINGS; ++k) {
        const double h = BOSS_HEIGHT * k / BOSS_RINGS;
        grid.add(circle(BOSS_RADIUS - h * std::tan(BOSS_DRAFT), HEIGHT + h));
    }
    const double boss_top_r = BOSS_RADIUS - BOSS_HEIGHT * std::tan(BOSS_DRAFT);
    const double boss_top_z = HEIGHT + BOSS_HEIGHT;
    constexpr int BOSS_TOP_RINGS = 8;
    for (int k = 1; k <= BOSS_TOP_RINGS; ++k)
        grid.add(circle(boss_top_r + (HOLE_RADIUS - boss_top_r) * k / BOSS_TOP_RINGS, boss_top_z));
    constexpr int HOLE_RINGS = 20;
    for (int k = 1; k <= HOLE_RINGS; ++k) {
        const double d = HOLE_DEPTH * k / HOLE_RINGS;
        grid.add(circle(HOLE_RADIUS - d * std::tan(HOLE_DRAFT), boss_top_z - d));
    }
    const double floor_r = HOLE_RADIUS - HOLE_DEPTH * std::tan(HOLE_DRAFT);
    const double floor_z = boss_top_z - HOLE_DEPTH;
    constexpr int FLOOR_RINGS = 6;
    for (int k = 1; k < FLOOR_RINGS; ++k) grid.add(circle(floor_r * (FLOOR_RINGS - k) / FLOOR_RINGS, floor_z));

    return grid.facets({0.0, 0.0, 0.0}, {0.0, 0.0, floor_z});
}

void put_u32(unsigned char* p, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = static_cast<unsigned char>(v >> (8 * b));
}
void put_f32(unsigned char* p, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(p, bits);
}

bool write_binary_stl(const char* path, const std::vector<std::array<std::array<float, 3>, 3>>& facets) {
    std::vector<unsigned char> bytes(84 + 50 * facets.size(), 0);
    const char header[] = "Kelto sample part";
    std::memcpy(bytes.data(), header, sizeof header - 1);
    put_u32(bytes.data() + 80, static_cast<std::uint32_t>(facets.size()));
    unsigned char* p = bytes.data() + 84;
    for (const auto& f : facets) {
        const Vec3 a{f[0][0], f[0][1], f[0][2]}, b{f[1][0], f[1][1], f[1][2]}, c{f[2][0], f[2][1], f[2][2]};
        Vec3 n = cross(b - a, c - a);
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0.0) n = {n.x / len, n.y / len, n.z / len};
        put_f32(p + 0, float(n.x));
        put_f32(p + 4, float(n.y));
        put_f32(p + 8, float(n.z));
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) put_f32(p + 12 + 12 * v + 4 * k, f[v][k]);
        p += 50;  // the attribute word stays 0
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.stl\n", argv[0]);
        return 2;
    }
    const auto facets = build_part();
    if (!write_binary_stl(argv[1], facets)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
