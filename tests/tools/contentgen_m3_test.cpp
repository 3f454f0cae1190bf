// Runs the content generator once and checks the match-3 board pictures against the way the board
// draws them: every picture it loads is there and drawn, sizes fit the places the board puts them,
// the frame closes around the board, debris pieces re-form what breaks, and the piece kinds are
// told apart by their outlines alone.
#include <gtest/gtest.h>
#include <png.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FakePyx.h"

namespace fs = std::filesystem;

namespace {

const std::string kContentGen = std::string(BM_BINARY_DIR) + "/bin/contentgen";

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    int Alpha(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : rgba[(y * w + x) * 4 + 3]; }
    bool Same(int x0, int y0, int x1, int y1) const {
        return std::memcmp(&rgba[(y0 * w + x0) * 4], &rgba[(y1 * w + x1) * 4], 4) == 0;
    }
};

// A coverage grid in board pixels: the max alpha that the pictures drawn on it leave at each pixel.
// Origin at (-kPad, -kPad) so pictures may reach out of the cell.
class Grid {
public:
    static constexpr int kPad = 96, kSize = 384;
    Grid() : m_a(kSize * kSize, 0), m_n(kSize * kSize, 0) {}
    // Draws a picture like the board's sprite drawing: top-left (x, y), scaled, turned by
    // quarter turns clockwise about the centre of the scaled quad. Nearest sampling at pixel centres.
    void Draw(const Picture& p, double x, double y, double scale = 1.0, int quarterTurns = 0) {
        const double w = p.w * scale, h = p.h * scale, cx = x + w / 2, cy = y + h / 2;
        const double c = std::cos(quarterTurns * M_PI / 2), s = std::sin(quarterTurns * M_PI / 2);
        const double r = std::max(w, h);
        for (int py = int(std::floor(cy - r)); py <= int(std::ceil(cy + r)); ++py)
            for (int px = int(std::floor(cx - r)); px <= int(std::ceil(cx + r)); ++px) {
                // Back from the screen to the unturned quad, then to picture pixels.
                const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
                const double ux = c * dx + s * dy + w / 2, uy = -s * dx + c * dy + h / 2;
                const int a = p.Alpha(int(std::floor(ux / scale)), int(std::floor(uy / scale)));
                if (a == 0 || !Inside(px, py)) continue;
                const int i = Index(px, py);
                m_a[i] = std::max<int>(m_a[i], a);
                if (a > 24) ++m_n[i];
            }
    }
    // The frame's way: a quad whose turned footprint has its top-left at (x, y).
    void DrawQuad(const Picture& p, double x, double y, double scale, int quarterTurns) {
        const double w = p.w * scale, h = p.h * scale;
        const bool across = quarterTurns % 2 != 0;
        const double fw = across ? h : w, fh = across ? w : h;
        Draw(p, x + fw / 2 - w / 2, y + fh / 2 - h / 2, scale, quarterTurns);
    }
    int Alpha(int x, int y) const { return Inside(x, y) ? m_a[Index(x, y)] : 0; }
    int Layers(int x, int y) const { return Inside(x, y) ? m_n[Index(x, y)] : 0; }
    template <typename F>
    void ForEach(F f) const {
        for (int y = -kPad; y < kSize - kPad; ++y)
            for (int x = -kPad; x < kSize - kPad; ++x) f(x, y, m_a[Index(x, y)], m_n[Index(x, y)]);
    }

private:
    static bool Inside(int x, int y) { return x >= -kPad && y >= -kPad && x < kSize - kPad && y < kSize - kPad; }
    static int Index(int x, int y) { return (y + kPad) * kSize + x + kPad; }
    std::vector<uint8_t> m_a;
    std::vector<uint16_t> m_n;
};

bool DecodePng(const std::string& path, Picture* pic) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    img.format = PNG_FORMAT_RGBA;
    pic->w = int(img.width);
    pic->h = int(img.height);
    pic->rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, pic->rgba.data(), 0, nullptr) != 0;
}

std::string Format(const char* format, int a, int b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

class ContentGenM3 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = TestTempDir("contentgen_m3");
        s_run = std::system((kContentGen + " " + s_dir + " >/dev/null").c_str());
    }
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kContentGen)) << kContentGen << " is not built";
        ASSERT_EQ(s_run, 0) << "contentgen failed";
    }
    // The picture of a game name ("graph\m3\Ball.png"); an empty picture when it is missing.
    static const Picture& Pic(const std::string& name) {
        auto it = s_pics.find(name);
        if (it != s_pics.end()) return it->second;
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        Picture p;
        if (!DecodePng(s_dir + "/" + path, &p)) p = Picture();
        return s_pics[name] = p;
    }
    static std::string s_dir;
    static int s_run;
    static std::map<std::string, Picture> s_pics;
};
std::string ContentGenM3::s_dir;
int ContentGenM3::s_run = -1;
std::map<std::string, Picture> ContentGenM3::s_pics;

int OpaqueCount(const Picture& p, int threshold = 128) {
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) n += p.Alpha(x, y) > threshold;
    return n;
}

// ---- every picture the board loads ---------------------------------------------------------------

TEST_F(ContentGenM3, EveryPictureTheBoardLoadsIsDrawn) {
    // Numbered names: format, first, last (and the group for two-number names).
    struct Series {
        const char* format;
        int first, last, group;
    };
    const Series series[] = {
        {"graph\\m3\\ToggleButton%d.png", 1, 2, 0},
        {"graph\\m3\\ToggleButtonSpace%don.png", 1, 2, 0},
        {"graph\\m3\\border\\iFace_mainTile_blocker_0%d.png", 1, 2, 0},
        {"graph\\m3\\Coin\\%02d.png", 0, 11, 0},
        {"graph\\m3\\Stone\\FIG_spec_WALL_0%d.png", 1, 3, 0},
        {"graph\\m3\\Stone\\FIG_spec_WALL_bomb_0%d.png", 1, 3, 0},
        {"graph\\m3\\FIG_spec_TREE_BLOCK_0%d.png", 1, 3, 0},
        {"graph\\m3\\fig_spec_BARREL_0%d.png", 1, 3, 0},
        {"graph\\m3\\BombButton%d.png", 1, 2, 0},
        {"graph\\m3\\Button%d.png", 1, 2, 0},
        {"graph\\m3\\Bomb1-%d.png", 1, 2, 0},
        {"graph\\m3\\Bomb2-%d.png", 1, 2, 0},
        {"graph\\m3\\border\\tile%d.png", 1, 2, 0},
        {"graph\\m3\\border\\tile%d_glow.png", 1, 2, 0},
        {"graph\\m3\\border\\tile%d_selected.png", 1, 2, 0},
        {"graph\\m3\\border\\tile%d_mouse.png", 1, 2, 0},
    };
    const char* single[] = {
        "graph\\m3\\bottle\\bottle.png", "graph\\m3\\bottle\\front.png", "graph\\m3\\bottle\\liquid.png",
        "graph\\m3\\bottle\\kaplja_texture.png", "graph\\scene_tex\\waterdrop_texture.png",
        "graph\\m3\\Trunk\\Trunk.png", "graph\\m3\\Trunk\\TrunkCap.png", "graph\\m3\\Trunk\\TrunkHing.png",
        "graph\\m3\\Trunk\\TrunkLock.png", "graph\\m3\\trunk_tile.png", "graph\\m3\\border\\AlphaBlendGem.png",
        "graph\\m3\\border\\AlphaBlendGemBlocker.png", "graph\\m3\\Cannon.png", "graph\\m3\\Ball.png",
        "graph\\m3\\border\\iFace_mainTile_Cannon.png", "graph\\m3\\border\\white_square.png",
        "graph\\m3\\zhuk\\monster_dark_bg.png", "graph\\m3\\Chain.png", "graph\\m3\\fig_spec_TORCH.png",
        "graph\\m3\\DisableFire.png", "graph\\m3\\fig_spec_ICE.png", "graph\\m3\\Coin\\TrunkBlockingCoin.png",
        "graph\\m3\\FIG_spec_CoinDusty.png", "graph\\m3\\FIG_spec_COIN_LOCK.png", "graph\\m3\\FIG_spec_COINSHAPE.png",
        "graph\\m3\\Coin\\Stoned.png", "graph\\m3\\Coin\\Frozen.png", "graph\\m3\\Coin\\WithBug.png",
        "graph\\m3\\Coin\\Left.png", "graph\\m3\\Coin\\Right.png", "graph\\m3\\FIG_spec_KEY_01.png",
        "graph\\m3\\shield\\top.png", "graph\\m3\\shield\\hub.png", "graph\\m3\\Stone\\Shadow.png",
        "graph\\m3\\Bonus\\powerup_dynamite.png", "graph\\m3\\Bonus\\powerup_rocket.png",
        "graph\\m3\\Bonus\\powerup_star.png", "graph\\m3\\Bonus\\powerup_dyna_box.png",
        "graph\\m3\\Bonus\\FIG_bonus_DICE.png", "graph\\m3\\Bonus\\powerup_staticbomb.png",
        "graph\\m3\\IceBomb\\IceBombCenter.png", "graph\\m3\\IceBomb\\SnowTop.png", "graph\\m3\\IceBomb\\SnowLeft.png",
        "graph\\m3\\IceBomb\\SnowRight.png", "graph\\m3\\IceBomb\\SnowBottom.png", "graph\\m3\\BombShadow.png",
        "graph\\m3\\bomb_button_tile.png", "graph\\m3\\fig_dynamite.png",
        "graph\\m3\\sfx\\sfx1_candle_fire.png", "graph\\m3\\sfx\\sfx_amulet.png", "graph\\m3\\sfx\\sfx_arrow.png",
        "graph\\m3\\sfx\\sfx_mice.png", "graph\\m3\\sfx\\sfx_skull.png", "graph\\m3\\sfx\\sfx_skulljaw.png",
        "graph\\m3\\sfx\\sfx_vial_liquid.png", "graph\\m3\\sfx\\sfx_rune_glow.png", "graph\\m3\\sfx\\sfx_book_pages.png",
        "graph\\m3\\sfx\\sfx_cup_rear.png", "graph\\m3\\sfx\\sfx_cup_front.png", "graph\\m3\\sfx\\sfx_cup_liquid.png",
        "graph\\m3\\sfx\\sfx_cup_liquidglow.png", "graph\\m3\\sfx\\sfx_lightning_base.png",
        "graph\\m3\\sfx\\sfx_lightning_glow.png",
        // The frame and walls, in the board's loading order.
        "graph\\m3\\border\\tiles_back.png", "graph\\m3\\border\\straight_border.png",
        "graph\\m3\\border\\straight_shortl.png", "graph\\m3\\border\\straight_shortlr.png",
        "graph\\m3\\border\\straight_shortr.png", "graph\\m3\\border\\border_corner.png",
        "graph\\m3\\border\\board_intercell_wall.png", "graph\\m3\\border\\board_intercell_wall_shadow.png",
        "graph\\m3\\border\\board_intercell_boards.png", "graph\\m3\\border\\board_intercell_boards_shadow.png",
        "graph\\m3\\border\\board_intercell_stones.png", "graph\\m3\\border\\board_intercell_stones_shadow.png",
    };
    std::vector<std::string> names(std::begin(single), std::end(single));
    for (const Series& s : series)
        for (int i = s.first; i <= s.last; ++i) names.push_back(Format(s.format, i));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Picture& p = Pic(name);
        ASSERT_GT(p.w, 0) << "missing or not a PNG";
        // A picture drawn off its canvas (a wrong placement) comes out blank.
        EXPECT_GT(OpaqueCount(p, 8), p.w * p.h / 100) << "nearly blank";
    }
}

// The board also asks for its effect descriptions, scenes and sounds by name when it is made; a
// missing description stops the game on a message box.
TEST_F(ContentGenM3, EveryEffectAndSoundTheBoardLoadsIsThere) {
    std::vector<std::string> names = {
        "particles\\bottle.psi", "particles\\bottle_explosion.psi", "particles\\trunk_activated.psb",
        "particles\\from_trunk.psi", "particles\\red.lfx", "particles\\green.lfx", "particles\\cannon_fuse1.psi",
        "particles\\cannon_fuse2.psi", "particles\\cannon_shot_left.psi", "particles\\cannon_shot_right.psi",
        "particles\\cannon_shot_down.psi", "particles\\cannon_shot_up.psi", "particles\\ball_mech_explosion.psi",
        "particles\\ball_mech_explosion2.psi", "graph\\m3\\zhuk\\fig_spec_BUG_anim_go.scn",
        "graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_01.scn", "graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_02.scn",
        "graph\\m3\\zhuk\\fig_spec_BUG_anim_fly.scn", "particles\\cells_on_fire_1.psi", "particles\\cells_on_fire_2.psi",
        "particles\\cells_fire_small.psi", "particles\\disable_fire1.psi", "particles\\disable_fire2.psi",
        "particles\\freeze_spawn.psi", "particles\\freeze_single_break.psi", "particles\\coin_from_dusty.psi",
        "particles\\coin_from_shape1.psi", "particles\\coin_from_shape2.psi", "particles\\coin_glow.psi",
        "particles\\coin_shine.psi", "particles\\amulet_trail.psi", "particles\\amulet_trail2.psi",
        "graph\\m3\\Coin\\FrozenCoinIdleParticle.psi", "particles\\from_zhuk.psi", "graph\\m3\\drop_idle.scn",
        "particles\\drop_shining.psi", "particles\\drop_shining1.psi", "particles\\key.psb",
        "particles\\box_mech_explosion.psi", "particles\\item_fog1.psi", "particles\\item_fog2.psi",
        "particles\\item_fog3.psi", "particles\\black_fog.psi", "particles\\stone_explosion.psi",
        "particles\\bonus_trails.psi", "particles\\bonus_appears.psi", "particles\\staticbomb_background_lightnings.psi",
        "particles\\bonus_appears.psb", "particles\\bonus_explosion1-1.psi", "particles\\bonus_explosion1-2.psi",
        "particles\\bonus_explosion2-1.psi", "particles\\bonus_explosion2-2.psi", "particles\\activator_blue.psi",
        "particles\\activator_red.psi", "particles\\button1-1.psi", "particles\\button1-2.psi",
        "particles\\button2-1.psi", "particles\\button2-2.psi", "particles\\ice_bomb.psi",
        "particles\\button1-clear-1.psi", "particles\\button1-clear-2.psi", "particles\\button2-clear-1.psi",
        "particles\\button2-clear-2.psi", "particles\\bomb1-flight.psi", "particles\\bomb2-flight.psi",
        "particles\\bomb1.psi", "particles\\bomb2.psi", "particles\\bomb_mech_explosion.psi",
        "particles\\bomb_mech_explosion2.psi", "particles\\star_appears.psb", "particles\\dynamite_particle.psi",
        "particles\\toggle_button_ps1.psi", "particles\\toggle_button_ps2.psi", "particles\\level_complete_salut1.psi",
        "particles\\level_complete_salut2.psi", "particles\\level_complete_salut3.psi",
    };
    for (const char* sound :
         {"bottle_drop.ogg", "zhuk_moving.ogg", "item_from_trunk.ogg", "bonus_appears.ogg", "trunk_activated.ogg",
          "trunk_active.ogg", "shield_hit.ogg", "rocket_start.ogg", "bonus_m6.ogg", "bonus_m7.ogg", "bonus_shuffle.ogg",
          "bonus_star.ogg", "box_explosion.ogg", "coin_taken.ogg", "collapse3a.ogg", "second_collapse.ogg",
          "fog_disabled.ogg", "break_ice.ogg", "spawn_ice.ogg", "item_drop.ogg", "key_moving.ogg", "break_leaf.ogg",
          "drop_figures.ogg", "drop_figures2.ogg", "lock_unlocked.ogg", "click_timed.ogg", "LevelCompleteFanfares.ogg",
          "gold_to_shape.ogg", "button_bomb_start.ogg", "button_bomb_explode.ogg", "button_bomb_frozen.ogg",
          "ChainClear.ogg", "DirtyClear.ogg", "CannonShot.ogg", "CannonExplosion.ogg", "FireAppears.ogg",
          "GroundClear.ogg", "level_complete_transfer.ogg", "zhuk_fly.ogg", "star_appears.ogg", "remove_aurora.ogg",
          "coin_halves_joins.ogg", "bug_coin_unlocked.ogg", "locked_area_clear.ogg", "level_complete_firework.ogg"})
        names.push_back(std::string("sound\\") + sound);
    for (const std::string& name : names) {
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        const fs::path file = s_dir + "/" + path;
        EXPECT_TRUE(fs::is_regular_file(file) && fs::file_size(file) > 0) << name << " missing or empty";
    }
}

// ---- sizes against the board's drawing -------------------------------------------------------------

TEST_F(ContentGenM3, SizesFitWhereTheBoardDrawsThem) {
    const int cell = 64;
    struct Case {
        const char* name;
        double scale;       // the board's drawing scale
        double x0, y0;      // top-left where the board draws it, relative to the cell
        double x1, y1;      // where the drawn picture must end (its bottom-right corner)
    };
    const Case cases[] = {
        // Floor: the tile leaves a one-pixel grout on every side; the backing overlaps a pixel.
        {"graph\\m3\\border\\tile1.png", 0.5, 1, 1, cell - 1, cell - 1},
        {"graph\\m3\\border\\tile2.png", 0.5, 1, 1, cell - 1, cell - 1},
        {"graph\\m3\\border\\tiles_back.png", 0.5, -1, -1, cell + 1, cell + 1},
        {"graph\\m3\\border\\tile1_selected.png", 1.0, -2, -2, cell + 2, cell + 2},
        // The top rail runs from 11 pixels outside the cell to 3 inside, two pixels past each end.
        {"graph\\m3\\border\\straight_border.png", 0.5, -1, -11, cell + 1, 3},
        {"graph\\m3\\border\\straight_shortlr.png", 0.5, -1, -11, cell + 1, 3},
        // A right wall at half size, centred on the cell's right edge and its middle.
        {"graph\\m3\\border\\board_intercell_boards.png", 0.5, 40, -24, 2 * cell - 40, cell + 24},
        {"graph\\m3\\border\\board_intercell_stones_shadow.png", 0.5, 40, -24, 2 * cell - 40, cell + 24},
        {"graph\\m3\\fig_spec_ICE.png", 0.5, -2, -2, cell + 2, cell + 2},
        {"graph\\m3\\Chain.png", 0.5, 2, 2, cell - 2, cell - 2},
        {"graph\\m3\\border\\iFace_mainTile_Cannon.png", 0.5, 0, 0, cell, cell},
        {"graph\\m3\\Button1.png", 1.0, 0, 0, cell, cell},
        {"graph\\m3\\ToggleButtonSpace2on.png", 1.0, 0, 0, cell, cell},
        // The zhuk's shade around the cell, and the star bonus, both centred.
        {"graph\\m3\\zhuk\\monster_dark_bg.png", 1.0, -33, -33, cell + 33, cell + 33},
        {"graph\\m3\\Bonus\\powerup_star.png", 0.5, -19, -19, cell + 19, cell + 19},
        // The trunk covers its 2 x 2 block from (-10, -10).
        {"graph\\m3\\Trunk\\Trunk.png", 0.5, -10, -10, 2 * cell + 10, 2 * cell + 10},
        // The liquid is drawn full from y 2 and keeps its bottom at y 107 as it shrinks, as wide
        // as the bottle.
        {"graph\\m3\\bottle\\liquid.png", 0.5, -10, 2, 70, 107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture& p = Pic(c.name);
        ASSERT_GT(p.w, 0);
        EXPECT_DOUBLE_EQ(c.x0 + p.w * c.scale, c.x1);
        EXPECT_DOUBLE_EQ(c.y0 + p.h * c.scale, c.y1);
    }
    // The bottle's transform swells it about picture point (80, 125): the middle of the picture.
    for (const char* part : {"graph\\m3\\bottle\\bottle.png", "graph\\m3\\bottle\\front.png"}) {
        EXPECT_EQ(Pic(part).w, 2 * 80) << part;
        EXPECT_EQ(Pic(part).h, 2 * 125) << part;
    }
    // The trunk's parts share the body's frame.
    for (const char* part : {"graph\\m3\\Trunk\\TrunkCap.png", "graph\\m3\\Trunk\\TrunkHing.png", "graph\\m3\\Trunk\\TrunkLock.png"}) {
        EXPECT_EQ(Pic(part).w, Pic("graph\\m3\\Trunk\\Trunk.png").w) << part;
        EXPECT_EQ(Pic(part).h, Pic("graph\\m3\\Trunk\\Trunk.png").h) << part;
    }
}

// ---- the frame -------------------------------------------------------------------------------------

TEST_F(ContentGenM3, FrameRailsJoinWithoutSeams) {
    const char* rails[] = {"graph\\m3\\border\\straight_border.png", "graph\\m3\\border\\straight_shortl.png",
                           "graph\\m3\\border\\straight_shortr.png", "graph\\m3\\border\\straight_shortlr.png"};
    const Picture& straight = Pic(rails[0]);
    ASSERT_EQ(straight.w, 132);
    // Rails of neighbouring cells overlap by four picture columns (two pixels on screen): the first
    // four columns must repeat the four past one cell width, or every join shows a seam.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < straight.h; ++y)
            ASSERT_TRUE(straight.Same(x, y, 128 + x, y)) << "column " << x << " row " << y;
    // One rail for all four cuts: away from the cut ends they are the same pixels.
    for (const char* name : rails) {
        const Picture& p = Pic(name);
        ASSERT_EQ(p.w, straight.w) << name;
        ASSERT_EQ(p.h, straight.h) << name;
        for (int y = 0; y < p.h; ++y)
            for (int x = 40; x < 92; ++x)
                ASSERT_EQ(std::memcmp(&p.rgba[(y * p.w + x) * 4], &straight.rgba[(y * p.w + x) * 4], 4), 0) << name;
    }
}

// The frame around a cell whose top, left and top-left neighbours are holes: the two rails and the
// corner piece close the corner; and around an inner corner (the diagonal neighbour exists) the
// two cut rails meet without leaving a gap or piling up.
TEST_F(ContentGenM3, FrameClosesOuterAndInnerCorners) {
    const Picture& straight = Pic("graph\\m3\\border\\straight_border.png");
    const Picture& corner = Pic("graph\\m3\\border\\border_corner.png");
    ASSERT_GT(straight.w, 0);
    ASSERT_GT(corner.w, 0);
    // Outer corners of a lone cell at (0, 0): four rails and four corners. The square between two
    // rail ends is 10 x 10 pixels just outside each corner.
    {
        Grid g;
        g.DrawQuad(straight, -1, -11, 0.5, 0);
        g.DrawQuad(straight, 64 - 3, -1, 0.5, 1);
        g.DrawQuad(straight, -1, 64 - 3, 0.5, 2);
        g.DrawQuad(straight, -11, -1, 0.5, 3);
        const double corners[][2] = {{-15, -15}, {59, -15}, {-15, 59}, {59, 59}};
        for (const auto& c : corners) g.Draw(corner, c[0], c[1], 0.5);
        const int gaps[][2] = {{-11, -11}, {65, -11}, {-11, 65}, {65, 65}};
        for (const auto& gap : gaps) {
            int covered = 0;
            for (int y = gap[1]; y < gap[1] + 10; ++y)
                for (int x = gap[0]; x < gap[0] + 10; ++x) covered += g.Alpha(x, y) > 128;
            EXPECT_GE(covered, 80) << "corner gap at " << gap[0] << "," << gap[1];
        }
        // The rails themselves are solid all along the sides.
        for (int x = 0; x < 64; ++x) EXPECT_GT(g.Alpha(x, -5), 200) << x;
        for (int y = 0; y < 64; ++y) EXPECT_GT(g.Alpha(69, y), 200) << y;
    }
    // Inner corner: cells (0, 0), (0, 1) and (1, 1); the hole (1, 0) has the frame along its left
    // (the right side of (0, 0), cut at its finish) and its bottom (the top of (1, 1), cut at its
    // start). Cell (1, 1) has its top-left corner at (64, 64).
    {
        Grid g;
        g.DrawQuad(Pic("graph\\m3\\border\\straight_shortr.png"), 0 + 64 - 3, 0 - 1, 0.5, 1);
        g.DrawQuad(Pic("graph\\m3\\border\\straight_shortl.png"), 64 - 1, 64 - 11, 0.5, 0);
        int piled = 0, covered = 0, area = 0;
        // The L-shaped band inside the hole: x 64..75 or y 53..64, within the hole's 64 x 64.
        for (int y = 0; y < 64; ++y)
            for (int x = 64; x < 128; ++x) {
                if (!(x < 75 || y >= 53)) continue;
                ++area;
                covered += g.Alpha(x, y) > 128;
                piled += g.Layers(x, y) > 1;
            }
        EXPECT_GE(covered, area * 95 / 100);
        EXPECT_LE(piled, 40);   // the two cuts touch along one diagonal line only
    }
}

// ---- debris ----------------------------------------------------------------------------------------

struct Source {
    const char* name;
    double x, y, scale;
    int quarterTurns;
};
struct Table {
    const char* format;
    int group, count;
    std::vector<std::pair<int, int>> offsets;
    std::vector<Source> sources;   // empty: loose pieces with nothing to re-form
};

std::vector<Table> DebrisTables() {
    const std::vector<std::pair<int, int>> chain = {{39, 0}, {24, 16}, {0, 29}};
    const std::vector<std::pair<int, int>> toggle = {{39, 0}, {24, 16}, {0, 29}, {4, 4}, {40, 38}};
    const std::vector<std::pair<int, int>> bomb = {{-11, -9}, {36, -4}, {39, 25}, {23, 12}, {17, 48},
                                                   {-3, 44},  {18, 34}, {-4, 25}, {-5, -3}};
    // Walls: a bottom wall's debris starts at (0, 32) of its cell, a right wall's at (32, 0).
    const Source boardsBottom{"graph\\m3\\border\\board_intercell_boards.png", 11, 9 - 32, 0.5, 1};
    const Source boardsRight{"graph\\m3\\border\\board_intercell_boards.png", 40 - 32, -24, 0.5, 0};
    const Source stonesBottom{"graph\\m3\\border\\board_intercell_stones.png", 11, 9 - 32, 0.5, 1};
    const Source stonesRight{"graph\\m3\\border\\board_intercell_stones.png", 40 - 32, -24, 0.5, 0};
    return {
        {"graph\\m3\\item_eff\\walls\\boards\\hor\\%d.png", 0, 5, {{2, 22}, {-12, 16}, {32, 14}, {33, 24}, {1, 16}}, {boardsBottom}},
        {"graph\\m3\\item_eff\\walls\\boards\\ver\\%d.png", 0, 5, {{14, -12}, {25, 1}, {15, 7}, {13, 33}, {14, 40}}, {boardsRight}},
        {"graph\\m3\\item_eff\\walls\\stones\\hor\\%d.png", 0, 5, {{46, 14}, {34, 13}, {11, 14}, {-13, 15}, {-5, 15}}, {stonesBottom}},
        {"graph\\m3\\item_eff\\walls\\stones\\ver\\%d.png", 0, 5, {{14, -14}, {14, 6}, {14, 7}, {16, 26}, {15, 30}}, {stonesRight}},
        {"graph\\m3\\item_eff\\FIG_spec_ICE_01_0%d.png", 0, 8,
         {{54, 9}, {25, 9}, {54, 33}, {12, 52}, {4, 9}, {6, 37}, {38, 40}, {28, 19}},
         {{"graph\\m3\\fig_spec_ICE.png", -2, -2, 0.5, 0}}},
        {"graph\\m3\\item_eff\\FIG_spec_BOX_ver_0%d.png", 0, 9,
         {{7, 10}, {7, 37}, {59, 10}, {60, 38}, {18, 10}, {19, 24}, {19, 38}, {39, 38}, {19, 54}},
         {{"graph\\m3\\fig_spec_BARREL_01.png", 0, 0, 0.5, 0}}},
        {"graph\\m3\\item_eff\\bottle\\%d.png", 0, 6, {{15, 73}, {-6, 69}, {18, 38}, {3, 32}, {22, -2}, {7, 1}},
         {{"graph\\m3\\bottle\\bottle.png", -10, -2.5, 0.5, 0}, {"graph\\m3\\bottle\\front.png", -10, -2.5, 0.5, 0}}},
        {"graph\\m3\\item_eff\\stone\\ground\\p%d.png", 0, 5, {{-6, -3}, {8, -5}, {-8, 12}, {13, 23}, {20, -1}},
         {{"graph\\m3\\Stone\\FIG_spec_WALL_01.png", -8, -8, 0.5, 0}}},
        {"graph\\m3\\item_eff\\stone\\dropping\\piece%d.png", 0, 5, {{5, 15}, {-10, 23}, {22, 27}, {25, -6}, {-9, -11}},
         {{"graph\\m3\\Stone\\FIG_spec_WALL_bomb_01.png", -8, -8, 0.5, 0}}},
        {"graph\\m3\\item_eff\\tree\\p%d.png", 0, 4, {{-7, -8}, {25, -9}, {-5, 26}, {31, 23}},
         {{"graph\\m3\\FIG_spec_TREE_BLOCK_01.png", -8, -8, 0.5, 0}}},
        {"graph\\m3\\item_eff\\FIG_spec_COIN_LOCK_0%d.png", 0, 5, {{14, 9}, {7, 7}, {41, 7}, {6, 36}, {40, 36}},
         {{"graph\\m3\\FIG_spec_COIN_LOCK.png", 0, 0, 0.5, 0}}},
        {"graph\\m3\\item_eff\\stoned_coin\\p%d.png", 0, 5, {{16, 3}, {4, 18}, {15, 17}, {26, 45}, {36, 8}},
         {{"graph\\m3\\Coin\\Stoned.png", 0, 0, 1.0, 0}}},
        {"graph\\m3\\item_eff\\chain\\%d.png", 0, 3, chain, {{"graph\\m3\\Chain.png", 2, 2, 0.5, 0}}},
        {"graph\\m3\\item_eff\\toggle_button\\%d\\%d.png", 1, 5, toggle, {{"graph\\m3\\ToggleButtonSpace1on.png", 0, 0, 1.0, 0}}},
        {"graph\\m3\\item_eff\\toggle_button\\%d\\%d.png", 2, 5, toggle, {{"graph\\m3\\ToggleButtonSpace2on.png", 0, 0, 1.0, 0}}},
        {"graph\\m3\\item_eff\\coin_leaf\\%d\\piece%d.png", 1, 4, {{38, 9}, {28, 36}, {3, 39}, {-4, 18}}, {}},
        {"graph\\m3\\item_eff\\coin_leaf\\%d\\piece%d.png", 2, 3, {{1, 28}, {18, 33}, {35, 8}}, {}},
        {"graph\\m3\\item_eff\\coin_leaf\\%d\\piece%d.png", 3, 4, {{37, 32}, {8, 27}, {-5, 20}, {-2, -1}}, {}},
        {"graph\\m3\\item_eff\\OrangeBomb%d.png", 0, 9, bomb, {{"graph\\m3\\Bomb1-1.png", -12, -12, 0.5, 0}}},
        {"graph\\m3\\item_eff\\BlueBomb%d.png", 0, 9, bomb, {{"graph\\m3\\Bomb2-1.png", -12, -12, 0.5, 0}}},
    };
}

TEST_F(ContentGenM3, DebrisPiecesReformWhatBreaks) {
    const std::vector<Table> tables = DebrisTables();
    for (const Table& t : tables) {
        const std::string first = t.group ? Format(t.format, t.group, 1) : Format(t.format, 1);
        SCOPED_TRACE(first);
        ASSERT_EQ(int(t.offsets.size()), t.count);
        Grid pieces;
        for (int i = 1; i <= t.count; ++i) {
            const std::string name = t.group ? Format(t.format, t.group, i) : Format(t.format, i);
            const Picture& p = Pic(name);
            ASSERT_GT(p.w, 0) << name << " missing";
            EXPECT_GE(OpaqueCount(p), 12) << name << " is an empty shard";
            pieces.Draw(p, t.offsets[i - 1].first, t.offsets[i - 1].second);
        }
        int overlap = 0;
        pieces.ForEach([&](int, int, int, int layers) { overlap += layers > 1; });
        EXPECT_EQ(overlap, 0) << "pieces lie on top of each other";
        if (t.sources.empty()) continue;
        Grid whole;
        for (const Source& s : t.sources) {
            const Picture& p = Pic(s.name);
            ASSERT_GT(p.w, 0) << s.name;
            whole.Draw(p, s.x, s.y, s.scale, s.quarterTurns);
        }
        // Nearly all of the whole is carried by some piece, and the pieces lie where it was.
        int solid = 0, carried = 0, shards = 0, onWhole = 0;
        whole.ForEach([&](int x, int y, int a, int) {
            if (a > 160) {
                ++solid;
                carried += pieces.Alpha(x, y) > 0;
            }
        });
        pieces.ForEach([&](int x, int y, int a, int) {
            if (a > 160) {
                ++shards;
                onWhole += whole.Alpha(x, y) > 0;
            }
        });
        ASSERT_GT(solid, 0);
        EXPECT_GE(carried, solid * 92 / 100) << carried << " of " << solid << " pixels carried";
        EXPECT_GE(onWhole, shards * 97 / 100) << onWhole << " of " << shards << " shard pixels on the whole";
    }
}

// ---- piece kinds -----------------------------------------------------------------------------------

// The silhouette of a piece as drawn over a 64-pixel cell (a picture wider than 1.5 cells is
// drawn at half size, both centred on the cell).
std::vector<bool> Silhouette(const Picture& p) {
    const double scale = p.w > 96 ? 0.5 : 1.0;
    Grid g;
    g.Draw(p, 32 - p.w * scale / 2, 32 - p.h * scale / 2, scale);
    std::vector<bool> mask(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) mask[y * 64 + x] = g.Alpha(x, y) > 128;
    return mask;
}

TEST_F(ContentGenM3, PieceKindsAreToldApartByOutlineAlone) {
    const char* kinds[] = {"fig_red_heart", "fig_orange_square", "fig_yellow_star", "fig_green_leaf",
                           "fig_blue_drop", "fig_purple_crystal", "fig_cream_moon", "fig_arrow"};
    std::vector<std::vector<bool>> masks;
    for (const char* k : kinds) {
        const Picture& p = Pic(std::string("graph\\m3\\") + k + ".png");
        ASSERT_GT(p.w, 0) << k;
        masks.push_back(Silhouette(p));
        const int area = int(std::count(masks.back().begin(), masks.back().end(), true));
        // Big enough to read at a glance, small enough to leave the tile's edge in view.
        EXPECT_GT(area, 64 * 64 * 30 / 100) << k;
        EXPECT_LT(area, 64 * 64 * 85 / 100) << k;
    }
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b) {
            int both = 0, either = 0;
            for (size_t i = 0; i < masks[a].size(); ++i) {
                both += masks[a][i] && masks[b][i];
                either += masks[a][i] || masks[b][i];
            }
            EXPECT_LT(both * 100, either * 78) << kinds[a] << " and " << kinds[b] << " share too much outline";
        }
}

// Once the level files and board_def.xml are in content/, everything they name must be drawn.
TEST_F(ContentGenM3, LevelFilesNameDrawnPictures) {
    const fs::path content = fs::path(BM_TEST_SOURCE_DIR) / "content";
    std::vector<std::string> missing;
    int named = 0;
    if (fs::exists(content / "level"))
        for (const auto& e : fs::directory_iterator(content / "level")) {
            if (e.path().filename() == "levels.xml" || e.path().extension() != ".xml") continue;
            TiXmlDocument doc;
            ASSERT_TRUE(doc.LoadFile(e.path().string().c_str())) << e.path();
            for (TiXmlElement* lv = doc.FirstChildElement("Level"); lv; lv = lv->NextSiblingElement("Level"))
                for (TiXmlElement* it = lv->FirstChildElement("Item"); it; it = it->NextSiblingElement("Item")) {
                    const char* fname = it->Attribute("fname");
                    if (!fname) continue;
                    ++named;
                    if (Pic(std::string("graph\\m3\\") + fname + ".png").w == 0) missing.push_back(fname);
                }
        }
    const fs::path def = content / "graph" / "m3" / "border" / "board_def.xml";
    if (fs::exists(def)) {
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(def.string().c_str()));
        for (TiXmlElement* s = doc.FirstChildElement("set"); s; s = s->NextSiblingElement("set"))
            for (const char* attr : {"tile", "glow", "selected", "mouse_highlight"}) {
                const char* file = s->Attribute(attr);
                if (!file) continue;
                ++named;
                if (Pic(std::string("graph\\m3\\border\\") + file).w == 0) missing.push_back(file);
            }
    }
    if (named == 0) GTEST_SKIP() << "no match-3 level files or board_def.xml in content/ yet";
    std::string list;
    for (const std::string& m : missing) list += " " + m;
    EXPECT_TRUE(missing.empty()) << "named without a picture:" << list;
}

}  // namespace
