// The board's banks: debris piece tables with a stored count that ends at the first missing
// picture, the same cached pictures for every board of a run, and sound calls that are safe
// without sounds.
#include "tests/support/BoardHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace board_test;

TEST(BoardResources, PieceTablesEndAtTheFirstMissingPicture) {
    BoardHarness h;
    h.UseBoardDef();
    // Ground-stone pieces 1, 2, 3 and 5: the table ends before 4. All eight ice pieces.
    for (int n : {1, 2, 3, 5}) h.AddPicture("graph\\m3\\item_eff\\stone\\ground\\p" + std::to_string(n) + ".png", 20, 20);
    for (int n = 1; n <= 8; ++n) h.AddPicture("graph\\m3\\item_eff\\FIG_spec_ICE_01_0" + std::to_string(n) + ".png", 20, 20);
    for (int g = 1; g <= 2; ++g)
        for (int n = 1; n <= 5; ++n)
            h.AddPicture("graph\\m3\\item_eff\\toggle_button\\" + std::to_string(g) + "\\" + std::to_string(n) + ".png", 20, 20);
    // The pictures are registered above because Init fills the piece tables.
    CM3 board;
    board.Init(&h.owner);
    const M3PieceTable& ground = board.Resources.Pieces[M3_PIECES_STONE_GROUND];
    // Piece n sits at index n - 1 with its own offset. Piece 5 has a picture, yet it does not move
    // up into the gap: index 3 stays empty and the count stops at 3.
    EXPECT_EQ(ground.Count, 3);
    EXPECT_EQ(ground.Pieces[0].OffsetX, -6);
    EXPECT_EQ(ground.Pieces[0].OffsetY, -3);
    EXPECT_EQ(ground.Pieces[2].OffsetX, -8);
    EXPECT_EQ(ground.Pieces[3].Picture, nullptr);
    const M3PieceTable& ice = board.Resources.Pieces[M3_PIECES_ICE];
    EXPECT_EQ(ice.Count, 8);
    EXPECT_EQ(ice.Pieces[7].OffsetX, 28);
    EXPECT_EQ(ice.Pieces[7].OffsetY, 19);
    // The toggle groups' pieces 1..3 share the chain's offsets; 4 and 5 stay over the cell.
    for (int t : {M3_PIECES_TOGGLE1, M3_PIECES_TOGGLE2}) {
        const M3PieceTable& toggle = board.Resources.Pieces[t];
        ASSERT_EQ(toggle.Count, 5);
        const int chain[3][2] = {{39, 0}, {24, 16}, {0, 29}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(toggle.Pieces[i].OffsetX, chain[i][0]);
            EXPECT_EQ(toggle.Pieces[i].OffsetY, chain[i][1]);
        }
        for (int i = 3; i < 5; ++i) {
            // The 20 is the size of the pictures added above and the 64 is the cell size, so an
            // offset from 0 to 44 keeps the piece within its cell.
            EXPECT_TRUE(toggle.Pieces[i].OffsetX >= 0 && toggle.Pieces[i].OffsetX + 20 <= 64);
            EXPECT_TRUE(toggle.Pieces[i].OffsetY >= 0 && toggle.Pieces[i].OffsetY + 20 <= 64);
        }
    }
    // The two groups share offsets but not pictures; each reads from its own numbered folder.
    EXPECT_NE(board.Resources.Pieces[M3_PIECES_TOGGLE1].Pieces[0].Picture,
              board.Resources.Pieces[M3_PIECES_TOGGLE2].Pieces[0].Picture);
    // A table with no pictures at all is empty.
    EXPECT_EQ(board.Resources.Pieces[M3_PIECES_BLUE_BOMB].Count, 0);
    for (const M3PieceTable& table : board.Resources.Pieces) EXPECT_LE(table.Count, M3PieceTable::kMaxPieces);
}

TEST(BoardResources, ASecondBoardGetsTheSameCachedPictures) {
    BoardHarness h;
    h.UseBoardDef();
    h.AddPicture("graph\\m3\\Chain.png", 120, 120);
    h.AddPicture("graph\\m3\\Stone\\FIG_spec_WALL_02.png", 160, 160);
    // Made with new so that it can be gone before the second board exists. Both globals name one
    // board at a time, and deleting that board must clear them.
    CM3* first = new CM3();
    first->Init(&h.owner);
    CSprite* chain = first->Resources.Chain;
    CSprite* stone = first->Resources.StoneWall[1];
    CSprite* tile = first->TileSets[1].tile;
    // Without this check the comparisons at the end would also pass if every picture were missing,
    // since null equals null.
    ASSERT_TRUE(chain && stone && tile);
    delete first;
    EXPECT_EQ(g_pM3, nullptr);
    EXPECT_EQ(g_pBoardCells, nullptr);
    CM3 second;
    second.Init(&h.owner);
    // The old board is gone, but its picture pointers are only compared here. Equal addresses mean
    // that the pictures outlived the board and were handed out again instead of being loaded anew.
    EXPECT_EQ(second.Resources.Chain, chain);
    EXPECT_EQ(second.Resources.StoneWall[1], stone);
    EXPECT_EQ(second.TileSets[1].tile, tile);
}

TEST(BoardResources, SoundsByNameAndSafeWithoutThem) {
    EXPECT_STREQ(M3SoundFile(M3_SND_BOTTLE_DROP), "bottle_drop.ogg");
    EXPECT_STREQ(M3SoundFile(M3_SND_ITEM_DROP), "item_drop.ogg");
    EXPECT_STREQ(M3SoundFile(M3_SND_LEVEL_COMPLETE_FIREWORK), "level_complete_firework.ogg");
    // Numbers just past the end and below zero give an empty string, not a null pointer;
    // EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(M3SoundFile(M3_SND_COUNT), "");
    EXPECT_STREQ(M3SoundFile(-1), "");
    BoardHarness h;
    CM3 board;
    board.Init(&h.owner);
    // No sound file was added to the harness, so even a valid number finds nothing, and a number
    // out of range gives the same null answer.
    EXPECT_EQ(board.Sound(M3_SND_ITEM_DROP), nullptr);
    EXPECT_EQ(board.Sound(M3_SND_COUNT), nullptr);
    // There is nothing to compare here: the calls only have to return, once with a valid number
    // whose sound is absent and once with a negative one.
    board.PlaySound(M3_SND_DROP_FIGURES);
    board.PlaySound(-5);
}
