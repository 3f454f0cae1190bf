// The drawing kit of the match-3 pictures: the picture bank, the body style and the debris cutter.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/contentgen/gen_m3.h"

namespace m3gen {

namespace pal = gen::pal;

// The bank owns each surface it stores, so a pointer handed out by Emit or Get must not be used
// after the bank is gone.
Bank::~Bank() {
    for (auto& p : m_pics) cairo_surface_destroy(p.second);
}

// The drawing callback works in the coordinates of the place, not in pixels: a point p lands on
// pixel (p - place) / scale. With place.x = 10 and scale 2, x = 30 is drawn at pixel 10. The
// returned surface still belongs to the bank.
cairo_surface_t* Bank::Emit(gen::GenContext& ctx, const std::string& name, int w, int h, const Place& place,
                            const Draw& draw) {
    cairo_surface_t* s = gen::NewSurface(w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_scale(cr, 1.0 / place.scale, 1.0 / place.scale);
    cairo_translate(cr, -place.x, -place.y);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    ctx.WritePng(name, s);
    // Emitting a name a second time destroys the earlier surface, so pointers obtained for that
    // name before are dead from here on.
    auto it = m_pics.find(name);
    if (it != m_pics.end()) cairo_surface_destroy(it->second);
    m_pics[name] = s;
    return s;
}

// Returns null for a name that was not emitted. CutDebris accepts such a null in a layer and
// reports it, but SpriteMatrix needs a real picture.
cairo_surface_t* Bank::Get(const std::string& name) const {
    auto it = m_pics.find(name);
    return it == m_pics.end() ? nullptr : it->second;
}

Style BodyStyle(const Rgba& colour) {
    Style s;
    s.top = gen::Lighter(colour, 0.28);
    s.bottom = gen::Darker(colour, 0.32);
    return s;
}

// Builds a blurred look from three widening strokes of the shifted outline and one fill. At
// opacity 0.5 a stroke gets 0.11; where all three overlap next to the outline they add up to about
// 0.29, and only the widest reaches 1.5 times spread outwards.
void SoftShadow(cairo_t* cr, const Path& path, double dx, double dy, double opacity, double spread) {
    if (opacity <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 3; i >= 1; --i) {
        cairo_new_path(cr);
        path(cr);
        cairo_set_line_width(cr, spread * i);
        gen::SetColor(cr, WithAlpha(pal::Ink, opacity * 0.22));
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    path(cr);
    gen::SetColor(cr, WithAlpha(pal::Ink, opacity * 0.6));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Lays a white ellipse over the upper part of the shape. For a box 100 high it spans -4 to 48 from
// the top, and the gradient reaches zero at 50, so the lower edge of the ellipse hardly shows.
void Gloss(cairo_t* cr, const Path& path, double x0, double y0, double x1, double y1, double opacity) {
    if (opacity <= 0) return;
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    // The clip keeps the ellipse from spilling over the outline and also consumes the path, so the
    // arc below starts a fresh one.
    cairo_clip(cr);
    const double cx = (x0 + x1) / 2, w = x1 - x0, h = y1 - y0;
    cairo_save(cr);
    cairo_translate(cr, cx, y0 + h * 0.22);
    cairo_scale(cr, w * 0.42, h * 0.26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Undoes only the ellipse's scaling. The arc is already in the path, while the gradient below
    // must be read in the shape's own coordinates.
    cairo_restore(cr);
    gen::FillPattern(cr, gen::LinearGradient(0, y0, 0, y0 + h * 0.5, WithAlpha(pal::White, opacity),
                                             WithAlpha(pal::White, 0.0)));
    cairo_restore(cr);
}

// Calls the path function anew for each layer, so it must append the same outline each time. The
// layers go shadow, fill, gloss, rim; y0 and y1 steer only the colour gradient.
void Body(cairo_t* cr, const Path& path, double y0, double y1, const Style& style) {
    double x0, yy0, x1, yy1;
    cairo_new_path(cr);
    path(cr);
    // The gloss is fitted to the measured outline, which may be shorter or taller than the y0 to
    // y1 range.
    cairo_path_extents(cr, &x0, &yy0, &x1, &yy1);
    cairo_new_path(cr);
    SoftShadow(cr, path, style.shadowDx, style.shadowDy, style.shadow);
    cairo_new_path(cr);
    path(cr);
    gen::FillPattern(cr, gen::LinearGradient(0, y0, 0, y1, style.top, style.bottom));
    Gloss(cr, path, x0, yy0, x1, yy1, style.highlight);
    // A width of zero means no rim. It is stroked last and centred on the outline, so half its
    // width covers the edges of fill and gloss.
    if (style.rimWidth > 0) {
        cairo_new_path(cr);
        path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, style.rimWidth);
        gen::SetColor(cr, style.rim);
        cairo_stroke(cr);
    }
    // Leaves no path behind even without a rim; Leaf depends on this when it starts its vein
    // straight after.
    cairo_new_path(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double r, const Rgba& colour, double opacity) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    Rgba in = colour, out = colour;
    // The opacity replaces the colour's own alpha, and the outer stop changes alpha alone, so the
    // glow fades without shifting its tint.
    in.a = opacity;
    out.a = 0;
    gen::FillPattern(cr, gen::RadialGradient(cx, cy, r, in, out));
}

void Stud(cairo_t* cr, double cx, double cy, double r, const Rgba& colour) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // The small bright circle sits up and to the left, which makes the disc look domed. It stays
    // inside the outer one: for r = 10 its far edge is about 6 from the centre.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r);
    const Rgba hi = gen::Lighter(colour, 0.6), lo = gen::Darker(colour, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
    gen::FillPatternPreserve(cr, p);
    gen::SetColor(cr, WithAlpha(pal::Ink, 0.7));
    // The floor of 0.4 takes over below a radius of about 1.8, so that tiny studs keep a visible
    // outline.
    cairo_set_line_width(cr, std::max(0.4, r * 0.22));
    cairo_stroke(cr);
}

// Appends to the current path without clearing it. Angles are radians and y points down, so -pi/2
// as the start puts the first corner at the top and the rest follow clockwise.
void PolygonPath(cairo_t* cr, double cx, double cy, double r, int sides, double startAngle) {
    for (int i = 0; i < sides; ++i) {
        const double a = startAngle + i * 2 * M_PI / sides;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double startAngle) {
    std::vector<std::pair<double, double>> pts;
    // Even steps give tips and odd steps notches: five points make ten corners, 36 degrees apart.
    for (int i = 0; i < points * 2; ++i) {
        const double a = startAngle + i * M_PI / points;
        const double r = i % 2 ? inner : outer;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    RoundedPolygon(cr, pts, outer * 0.08);
}

// Cuts each corner and bridges the cut with a curve. Fewer than three points add nothing, and
// neighbouring points must differ because each edge is divided by its length.
void RoundedPolygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double rr) {
    const size_t n = pts.size();
    if (n < 3) return;
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping: for i = 0 and n = 5
        // it gives 4, the last point.
        const auto& p0 = pts[(i + n - 1) % n];
        const auto& p1 = pts[i];
        const auto& p2 = pts[(i + 1) % n];
        double ax = p0.first - p1.first, ay = p0.second - p1.second;
        double bx = p2.first - p1.first, by = p2.second - p1.second;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        // Two corners share each edge, so capping a cut at 0.45 of the shorter edge keeps them
        // from crossing. With rr = 8 and edges of 10 and 30 the cut is 4.5.
        const double r = std::min(rr, 0.45 * std::min(la, lb));
        ax /= la, ay /= la, bx /= lb, by /= lb;
        const double sx = p1.first + ax * r, sy = p1.second + ay * r;
        const double ex = p1.first + bx * r, ey = p1.second + by * r;
        if (i == 0) cairo_move_to(cr, sx, sy);
        else cairo_line_to(cr, sx, sy);
        cairo_curve_to(cr, p1.first, p1.second, p1.first, p1.second, ex, ey);
    }
    cairo_close_path(cr);
}

// The point x, y is the stem end, and the leaf grows from it along the angle. As the whole drawing
// is rotated, its light side and shadow turn with it.
void Leaf(cairo_t* cr, double x, double y, double len, double angle, const Rgba& c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    Path leaf = [len](cairo_t* k) {
        cairo_move_to(k, 0, 0);
        cairo_curve_to(k, len * 0.3, -len * 0.32, len * 0.75, -len * 0.3, len, 0);
        cairo_curve_to(k, len * 0.75, len * 0.3, len * 0.3, len * 0.32, 0, 0);
        cairo_close_path(k);
    };
    Style s = BodyStyle(c);
    s.rimWidth = 1.0;
    s.rim = gen::Darker(c, 0.6);
    s.shadow = 0.3;
    Body(cr, leaf, -len * 0.3, len * 0.3, s);
    cairo_move_to(cr, len * 0.08, 0);
    cairo_line_to(cr, len * 0.85, 0);
    Rgba vein = gen::Darker(c, 0.5);
    vein.a = 0.7;
    gen::SetColor(cr, vein);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Cairo applies the step added last first: scale, move the centre to the origin, rotate, move into
// place. A 40 by 20 picture at scale 2 placed at 10, 5 thus keeps its centre at 50, 25 for any
// angle.
cairo_matrix_t SpriteMatrix(cairo_surface_t* pic, double x, double y, double scale, double angle) {
    const double w = cairo_image_surface_get_width(pic) * scale, h = cairo_image_surface_get_height(pic) * scale;
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    cairo_matrix_translate(&m, x + w / 2, y + h / 2);
    cairo_matrix_rotate(&m, angle);
    cairo_matrix_translate(&m, -w / 2, -h / 2);
    cairo_matrix_scale(&m, scale, scale);
    return m;
}

namespace {

// A smooth, deterministic wobble of the seams between pieces (a few pixels).
double SeamJitter(int x, int y, unsigned seed) {
    // The seed only shifts the phases of the waves; the sum stays within 4.7 pixels either way.
    const double s = seed * 0.37;
    return 2.2 * std::sin(x * 0.61 + y * 0.23 + s) + 1.6 * std::sin(y * 0.83 - x * 0.31 + 2.1 * s) +
           0.9 * std::sin((x + y) * 1.7 + s * 3.0);
}

}  // namespace

// Paints the layers into one picture, gives each visible pixel to one piece, then writes a file
// per piece. Offsets use the same coordinates as the layer matrices, and names pair with offsets
// by index.
void CutDebris(gen::GenContext& ctx, const std::vector<Layer>& layers, const std::vector<std::string>& names,
               const std::vector<std::pair<int, int>>& offsets, unsigned seed) {
    if (names.size() != offsets.size() || offsets.empty()) {
        ctx.Fail("debris table with mismatched names and offsets");
        return;
    }
    // The whole, in debris-origin coordinates shifted by `kMargin` so negative offsets fit.
    const int kMargin = 64, kSize = 256;
    // With the margin taken off, the sheet covers coordinates -64 to 191; anything painted outside
    // is lost.
    cairo_surface_t* whole = gen::NewSurface(kSize, kSize);
    cairo_t* cr = cairo_create(whole);
    for (const Layer& l : layers) {
        if (!l.pic) {
            ctx.Fail("debris made of a picture that was not drawn");
            continue;
        }
        cairo_save(cr);
        cairo_translate(cr, kMargin, kMargin);
        cairo_transform(cr, &l.m);
        cairo_set_source_surface(cr, l.pic, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(whole);
    const int stride = cairo_image_surface_get_stride(whole);
    const uint8_t* px = cairo_image_surface_get_data(whole);

    // Owner of every pixel (-1: none).
    std::vector<int> owner(kSize * kSize, -1);
    const size_t n = offsets.size();
    std::vector<int> maxX(n, -1), maxY(n, -1);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t v = *reinterpret_cast<const uint32_t*>(px + y * stride + x * 4);
            if ((v >> 24) == 0) continue;
            const int ox = x - kMargin, oy = y - kMargin;
            int best = -1;
            double bestD = 0;
            for (size_t i = 0; i < n; ++i) {
                const int dx = ox - offsets[i].first, dy = oy - offsets[i].second;
                // A piece's picture begins at its offset, so it cannot hold pixels to the left of
                // or above it.
                if (dx < 0 || dy < 0) continue;
                // The seed differs per piece on purpose: with one shared wobble the term would
                // cancel in the comparison and the seams would run straight.
                const double d = std::sqrt(double(dx * dx + dy * dy)) + SeamJitter(ox, oy, seed + unsigned(i) * 7);
                if (best < 0 || d < bestD) best = int(i), bestD = d;
            }
            // A pixel left of or above each offset, in either direction, has no candidate and goes
            // into no piece.
            if (best < 0) continue;
            owner[y * kSize + x] = best;
            maxX[best] = std::max(maxX[best], x);
            maxY[best] = std::max(maxY[best], y);
        }

    for (size_t i = 0; i < n; ++i) {
        // The picture starts at the offset itself so that it lands where the board puts it.
        const int x0 = offsets[i].first + kMargin, y0 = offsets[i].second + kMargin;
        // A piece that won no pixels still has -1 as its maximum, which the clamp turns into a 1
        // by 1 picture, so its file is written anyway.
        const int w = std::max(1, maxX[i] - x0 + 1), h = std::max(1, maxY[i] - y0 + 1);
        cairo_surface_t* piece = gen::NewSurface(w, h);
        cairo_surface_flush(piece);
        uint8_t* dst = cairo_image_surface_get_data(piece);
        const int dstStride = cairo_image_surface_get_stride(piece);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = x0 + x, sy = y0 + y;
                if (sx < 0 || sy < 0 || sx >= kSize || sy >= kSize || owner[sy * kSize + sx] != int(i)) continue;
                uint32_t v = *reinterpret_cast<const uint32_t*>(px + sy * stride + sx * 4);
                // Darken the rim of the break a little so each piece reads as a shard.
                bool edge = false;
                for (int k = 0; k < 4 && !edge; ++k) {
                    const int nx = sx + (k == 0) - (k == 1), ny = sy + (k == 2) - (k == 3);
                    if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize) {
                        const int o = owner[ny * kSize + nx];
                        // Only another piece counts as a break. Empty neighbours are -1, so the
                        // outer silhouette keeps its full colour.
                        edge = o >= 0 && o != int(i);
                    }
                }
                if (edge) {
                    const uint32_t a = v >> 24;
                    // Alpha stays as it is while the colours drop to three fifths, for example 200
                    // to 120. Premultiplied colours therefore remain no larger than alpha.
                    const uint32_t r = ((v >> 16) & 0xFF) * 3 / 5, g = ((v >> 8) & 0xFF) * 3 / 5, b = (v & 0xFF) * 3 / 5;
                    v = (a << 24) | (r << 16) | (g << 8) | b;
                }
                *reinterpret_cast<uint32_t*>(dst + y * dstStride + x * 4) = v;
            }
        // Cairo must be told about pixels written behind its back before the surface is used
        // again.
        cairo_surface_mark_dirty(piece);
        ctx.WritePng(names[i], piece);
        cairo_surface_destroy(piece);
    }
    // The pixel pointer px reads from this surface, so it can go only after the last piece is cut.
    cairo_surface_destroy(whole);
}

}  // namespace m3gen
