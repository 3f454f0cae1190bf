/*
 * Checks which quads the cursor class hands to the fake engine: the pointer picture, the patterns
 * beside a wide window, and plain black bars. Each case sets engine fields such as wideBorder and
 * mouseOver, calls Load, Update and Render in that order, and reads env.pyx->quads. A positive
 * wideBorder gives borders at the sides, a negative one bars above and below.
 */
#include "framework/effects/CCursor.h"

#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Cursor : public ::testing::Test {
protected:
    // Declared before the cursor, so the environment is built first and destroyed last.
    GuiEnv env;
    CCursor cursor;
    void SetUp() override {
        // The three widths (42, 40, 64) must stay different, because QuadsOf tells the pictures
        // apart by width alone.
        env.AddPicture("graph\\cursor.png", 42, 55);
        env.AddPicture("graph\\iface\\IFACE_side_pattern_01.png", 40, 768);
        env.AddPicture("graph\\iface\\IFACE_side_pattern_02.png", 64, 768);
    }
    // Quads of one texture size (by picture width), in drawing order.
    std::vector<pyxQuad> QuadsOf(int pictureWidth) {
        std::vector<pyxQuad> out;
        for (const pyxQuad& q : env.pyx->quads)
            if (q.tex && env.pyx->textures[q.tex].w == pictureWidth) out.push_back(q);
        return out;
    }
};

TEST_F(Cursor, SidePatternsTileOutwardsAndMirrorOnTheRight) {
    ASSERT_TRUE(cursor.Load());
    env.pyx->wideBorder = 300;
    // Keeps the pointer quad out of the list; the loop at the end expects every quad to span the
    // full height of 768.
    env.pyx->mouseOver = false;
    cursor.Update(0);
    cursor.Render();
    EXPECT_EQ(cursor.border, 300);
    const auto edges = QuadsOf(40), tiles = QuadsOf(64);
    ASSERT_EQ(edges.size(), 2u);
    ASSERT_EQ(tiles.size(), 10u);   // trunc(260 / 64 + 1) on each side
    // Left: edge from -40 to 0, tiles leftwards overlapping it by a pixel.
    EXPECT_FLOAT_EQ(edges[0].v[0].x, -40);
    EXPECT_FLOAT_EQ(edges[0].v[1].x, 0);
    EXPECT_FLOAT_EQ(tiles[0].v[0].x, 1 - 40 - 64);
    EXPECT_FLOAT_EQ(tiles[0].v[1].x, 1 - 40);
    // The fifth tile starts at -359, past the border's end at -300, so no gap is left at the
    // outside.
    EXPECT_FLOAT_EQ(tiles[4].v[0].x, 1 - 40 - 5 * 64);
    // Right: the mirrored edge, its left texture edge on the outside.
    EXPECT_FLOAT_EQ(edges[1].v[0].x, 1024);
    EXPECT_FLOAT_EQ(edges[1].v[1].x, 1064);
    EXPECT_GT(edges[1].v[0].tx, edges[1].v[1].tx);
    // The right edge ends at 1064, so the first tile overlaps it by two pixels, against one on the
    // left.
    EXPECT_FLOAT_EQ(tiles[5].v[0].x, 1062);
    EXPECT_FLOAT_EQ(tiles[5].v[1].x, 1062 + 64);
    EXPECT_GT(tiles[5].v[0].tx, tiles[5].v[1].tx);
    for (const pyxQuad& q : env.pyx->quads) {
        EXPECT_FLOAT_EQ(q.v[0].y, 0);
        EXPECT_FLOAT_EQ(q.v[2].y, 768);
    }
}

TEST_F(Cursor, LetterboxBarsAtAFitted1280x1024) {
    ASSERT_TRUE(cursor.Load());
    env.pyx->wideBorder = -30;   // what the device reports for 1280 x 1024
    env.pyx->mouseOver = false;
    cursor.Update(0);
    cursor.Render();
    ASSERT_EQ(env.pyx->quads.size(), 2u);
    const pyxQuad& top = env.pyx->quads[0];
    const pyxQuad& bottom = env.pyx->quads[1];
    EXPECT_FLOAT_EQ(top.v[0].y, -30);
    EXPECT_FLOAT_EQ(top.v[2].y, 0);
    EXPECT_FLOAT_EQ(bottom.v[0].y, 768);
    EXPECT_FLOAT_EQ(bottom.v[2].y, 798);
    for (const pyxQuad* q : {&top, &bottom}) {
        EXPECT_FLOAT_EQ(q->v[0].x, 0);
        EXPECT_FLOAT_EQ(q->v[1].x, 1024);
        EXPECT_EQ(q->v[0].col, 0xFF000000u);
        EXPECT_EQ(q->tex, 0u);
    }
    EXPECT_EQ(cursor.border, 0);   // only side borders are remembered
}

TEST_F(Cursor, PointerFollowsTheMouseWhileOverTheWindow) {
    ASSERT_TRUE(cursor.Load());
    // Load alone hides the system pointer, before any Update.
    EXPECT_TRUE(env.pyx->boolStates[PYX_HIDEMOUSE]);
    env.pyx->screenToGameScale = 2.0f;
    env.pyx->mouseX = 200;
    env.pyx->mouseY = 100;
    cursor.Update(0.016f);
    cursor.Render();
    ASSERT_EQ(env.pyx->quads.size(), 1u);
    // The mouse at 200, 100 divided by the scale of 2 gives 100, 50 in game units; the picture is
    // drawn 8 further left.
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[0].x, 100 - 8);
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[0].y, 50);
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[2].x, 100 - 8 + 42);
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[2].y, 50 + 55);

    env.pyx->ResetDrawing();
    env.pyx->mouseOver = false;
    // Would be 300 in game units if it were followed; x must stay at 100 until the mouse is back
    // over the window.
    env.pyx->mouseX = 600;
    cursor.Update(0.016f);
    cursor.Render();
    EXPECT_TRUE(env.pyx->quads.empty());
    EXPECT_DOUBLE_EQ(cursor.x, 100);   // the last position is kept

    env.pyx->mouseOver = true;
    cursor.Update(0.016f);
    cursor.Render();
    ASSERT_EQ(env.pyx->quads.size(), 1u);
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[0].x, 300 - 8);
}

TEST_F(Cursor, WithTheSettingOffOnlyTheBordersAreDrawn) {
    // Set before Load, which reads the setting to decide about the system pointer.
    g_SettingsValues.customCursor = false;
    ASSERT_TRUE(cursor.Load());
    EXPECT_FALSE(env.pyx->boolStates[PYX_HIDEMOUSE]);
    env.pyx->wideBorder = -48;
    cursor.Update(0);
    cursor.Render();
    ASSERT_EQ(env.pyx->quads.size(), 2u);
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[0].y, -48);
    EXPECT_FLOAT_EQ(env.pyx->quads[1].v[2].y, 816);
    g_SettingsValues.customCursor = true;
    // Takes effect on a cursor that is already loaded, without a second Load.
    cursor.ApplyCursorSetting();
    EXPECT_TRUE(env.pyx->boolStates[PYX_HIDEMOUSE]);
}

TEST_F(Cursor, MissingPictures) {
    // Without a side pattern: Load fails, the pointer still draws at its size, the sides are black.
    env.pyx->textureSizes.erase("graph\\iface\\IFACE_side_pattern_02.png");
    EXPECT_FALSE(cursor.Load());
    env.pyx->wideBorder = 175;
    cursor.Update(0);
    cursor.Render();
    // The pointer comes first, then the left and right side.
    ASSERT_EQ(env.pyx->quads.size(), 3u);
    EXPECT_FLOAT_EQ(env.pyx->quads[0].v[2].x - env.pyx->quads[0].v[0].x, 42);
    EXPECT_FLOAT_EQ(env.pyx->quads[1].v[0].x, -175);
    EXPECT_EQ(env.pyx->quads[1].v[0].col, 0xFF000000u);
    EXPECT_FLOAT_EQ(env.pyx->quads[2].v[1].x, 1024 + 175);

    // Without the pointer: the system pointer stays visible and nothing follows the mouse.
    env.resources.Clear();
    env.pyx->textureSizes.erase("graph\\cursor.png");
    CCursor bare;
    // The second side pattern is still missing, which makes Load fail by itself; the pointer's
    // absence shows in PYX_HIDEMOUSE and the empty quad list.
    EXPECT_FALSE(bare.Load());
    EXPECT_FALSE(env.pyx->boolStates[PYX_HIDEMOUSE]);
    env.pyx->ResetDrawing();
    // No border of either kind, so a quad in the list could only be the pointer.
    env.pyx->wideBorder = 0;
    bare.Update(0);
    bare.Render();
    EXPECT_TRUE(env.pyx->quads.empty());
}

}  // namespace
