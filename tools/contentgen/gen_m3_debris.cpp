// The debris pieces of the match-3 board: for every piece table the board builds, the thing that
// breaks is put together from its pictures exactly where the board draws it, then cut into the
// numbered pieces so that each piece, drawn with its top-left corner at its table offset, lands
// on the part of the picture it came from.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/contentgen/gen_m3.h"

namespace m3gen {

namespace {

namespace pal = gen::pal;

using Offsets = std::vector<std::pair<int, int>>;

// The toggle spaces break like a chain for pieces 1 to 3; pieces 4 and 5 pick up the upper left
// and the lower right of the space, both inside the cell.
const Offsets kChainOffsets = {{39, 0}, {24, 16}, {0, 29}};
const Offsets kToggleOffsets = {{39, 0}, {24, 16}, {0, 29}, {4, 4}, {40, 38}};
const Offsets kBombOffsets = {{-11, -9}, {36, -4}, {39, 25}, {23, 12}, {17, 48},
                              {-3, 44},  {18, 34}, {-4, 25}, {-5, -3}};

std::vector<std::string> Numbered(const char* format, int count, int group = 0) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char buf[128];
        if (group) std::snprintf(buf, sizeof buf, format, group, i);
        else std::snprintf(buf, sizeof buf, format, i);
        names.push_back(buf);
    }
    return names;
}

// A few loose leaves, one by each offset, for the leaf covers of a coin.
cairo_surface_t* LeafCluster(const Offsets& offsets, unsigned seed) {
    cairo_surface_t* s = gen::NewSurface(256, 256);   // debris-origin coordinates, shifted by 64
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_translate(cr, 64, 64);
    gen::Rng rng(seed);
    for (const auto& o : offsets) {
        const double x = o.first + 2, y = o.second + 10, a = rng.Uniform(-0.6, 0.4), len = rng.Uniform(18, 23);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a);
        Path leaf = [len](cairo_t* k) {
            cairo_move_to(k, 0, 0);
            cairo_curve_to(k, len * 0.3, -len * 0.34, len * 0.75, -len * 0.32, len, 0);
            cairo_curve_to(k, len * 0.75, len * 0.32, len * 0.3, len * 0.34, 0, 0);
            cairo_close_path(k);
        };
        const gen::Rgba c = gen::Mix(pal::Green, pal::Yellow, rng.Uniform(0.0, 0.35));
        Style st = BodyStyle(c);
        st.rimWidth = 1.0;
        st.rim = gen::Darker(c, 0.6);
        st.shadow = 0.25;
        Body(cr, leaf, -len * 0.3, len * 0.3, st);
        cairo_move_to(cr, len * 0.08, 0);
        cairo_line_to(cr, len * 0.85, 0);
        gen::SetColor(cr, gen::Darker(c, 0.5));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

}  // namespace

void DrawDebrisPieces(gen::GenContext& ctx, Bank& bank) {
    auto pic = [&](const char* name) { return bank.Get(name); };
    auto at = [&](const char* name, double x, double y, double scale, double angle = 0) {
        cairo_surface_t* p = pic(name);
        Layer l{p, {}};
        if (p) l.m = SpriteMatrix(p, x, y, scale, angle);
        return l;
    };
    const char* kWalls[2][2] = {{"graph\\m3\\border\\board_intercell_boards.png", "graph\\m3\\item_eff\\walls\\boards\\"},
                                {"graph\\m3\\border\\board_intercell_stones.png", "graph\\m3\\item_eff\\walls\\stones\\"}};
    // Wall debris starts at the middle of the wall's cell side: a bottom wall's at (0, 32) of the
    // owning cell, drawn by the board with its quad at (11, 9) turned a quarter; a right wall's
    // at (32, 0), drawn at (40, -24).
    const Offsets wallOffsets[2][2] = {
        {{{2, 22}, {-12, 16}, {32, 14}, {33, 24}, {1, 16}}, {{14, -12}, {25, 1}, {15, 7}, {13, 33}, {14, 40}}},
        {{{46, 14}, {34, 13}, {11, 14}, {-13, 15}, {-5, 15}}, {{14, -14}, {14, 6}, {14, 7}, {16, 26}, {15, 30}}}};
    for (int k = 0; k < 2; ++k) {
        const std::string dir = kWalls[k][1];
        CutDebris(ctx, {at(kWalls[k][0], 11, 9 - 32, 0.5, M_PI / 2)}, Numbered((dir + "hor\\%d.png").c_str(), 5),
                  wallOffsets[k][0], 11 + k);
        CutDebris(ctx, {at(kWalls[k][0], 40 - 32, -24, 0.5)}, Numbered((dir + "ver\\%d.png").c_str(), 5),
                  wallOffsets[k][1], 13 + k);
    }
    CutDebris(ctx, {at("graph\\m3\\fig_spec_ICE.png", -2, -2, 0.5)},
              Numbered("graph\\m3\\item_eff\\FIG_spec_ICE_01_0%d.png", 8),
              {{54, 9}, {25, 9}, {54, 33}, {12, 52}, {4, 9}, {6, 37}, {38, 40}, {28, 19}}, 3);
    CutDebris(ctx, {at("graph\\m3\\fig_spec_BARREL_01.png", 0, 0, 0.5)},
              Numbered("graph\\m3\\item_eff\\FIG_spec_BOX_ver_0%d.png", 9),
              {{7, 10}, {7, 37}, {59, 10}, {60, 38}, {18, 10}, {19, 24}, {19, 38}, {39, 38}, {19, 54}}, 5);
    CutDebris(ctx, {at("graph\\m3\\bottle\\bottle.png", -10, -2.5, 0.5), at("graph\\m3\\bottle\\front.png", -10, -2.5, 0.5)},
              Numbered("graph\\m3\\item_eff\\bottle\\%d.png", 6), {{15, 73}, {-6, 69}, {18, 38}, {3, 32}, {22, -2}, {7, 1}},
              7);
    CutDebris(ctx, {at("graph\\m3\\Stone\\FIG_spec_WALL_01.png", -8, -8, 0.5)},
              Numbered("graph\\m3\\item_eff\\stone\\ground\\p%d.png", 5), {{-6, -3}, {8, -5}, {-8, 12}, {13, 23}, {20, -1}},
              17);
    CutDebris(ctx, {at("graph\\m3\\Stone\\FIG_spec_WALL_bomb_01.png", -8, -8, 0.5)},
              Numbered("graph\\m3\\item_eff\\stone\\dropping\\piece%d.png", 5),
              {{5, 15}, {-10, 23}, {22, 27}, {25, -6}, {-9, -11}}, 19);
    CutDebris(ctx, {at("graph\\m3\\FIG_spec_TREE_BLOCK_01.png", -8, -8, 0.5)},
              Numbered("graph\\m3\\item_eff\\tree\\p%d.png", 4), {{-7, -8}, {25, -9}, {-5, 26}, {31, 23}}, 23);
    CutDebris(ctx, {at("graph\\m3\\FIG_spec_COIN_LOCK.png", 0, 0, 0.5)},
              Numbered("graph\\m3\\item_eff\\FIG_spec_COIN_LOCK_0%d.png", 5), {{14, 9}, {7, 7}, {41, 7}, {6, 36}, {40, 36}},
              29);
    CutDebris(ctx, {at("graph\\m3\\Coin\\Stoned.png", 0, 0, 1.0)}, Numbered("graph\\m3\\item_eff\\stoned_coin\\p%d.png", 5),
              {{16, 3}, {4, 18}, {15, 17}, {26, 45}, {36, 8}}, 31);
    CutDebris(ctx, {at("graph\\m3\\Chain.png", 2, 2, 0.5)}, Numbered("graph\\m3\\item_eff\\chain\\%d.png", 3), kChainOffsets,
              37);
    for (int g = 1; g <= 2; ++g) {
        char space[64];
        std::snprintf(space, sizeof space, "graph\\m3\\ToggleButtonSpace%don.png", g);
        CutDebris(ctx, {at(space, 0, 0, 1.0)}, Numbered("graph\\m3\\item_eff\\toggle_button\\%d\\%d.png", 5, g),
                  kToggleOffsets, 41 + g);
    }
    const Offsets coinLeaves[3] = {{{38, 9}, {28, 36}, {3, 39}, {-4, 18}},
                                   {{1, 28}, {18, 33}, {35, 8}},
                                   {{37, 32}, {8, 27}, {-5, 20}, {-2, -1}}};
    for (int v = 0; v < 3; ++v) {
        cairo_surface_t* cluster = LeafCluster(coinLeaves[v], 0x1EAF5 + v);
        Layer l{cluster, {}};
        cairo_matrix_init_translate(&l.m, -64, -64);
        CutDebris(ctx, {l}, Numbered("graph\\m3\\item_eff\\coin_leaf\\%d\\piece%d.png", int(coinLeaves[v].size()), v + 1),
                  coinLeaves[v], 47 + v);
        cairo_surface_destroy(cluster);
    }
    CutDebris(ctx, {at("graph\\m3\\Bomb1-1.png", -12, -12, 0.5)}, Numbered("graph\\m3\\item_eff\\OrangeBomb%d.png", 9),
              kBombOffsets, 53);
    CutDebris(ctx, {at("graph\\m3\\Bomb2-1.png", -12, -12, 0.5)}, Numbered("graph\\m3\\item_eff\\BlueBomb%d.png", 9),
              kBombOffsets, 59);
}

}  // namespace m3gen
