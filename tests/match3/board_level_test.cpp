// Level files, board_def.xml, centring and the unplayable-level report, on the board harness.
#include "tests/support/BoardHarness.h"

#include "app/CProfiles.h"
#include "match3/items/CM3StandartItem.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

using namespace board_test;

namespace {

// The kinds go ahead of the body, so a body may carry Item elements of its own and have them read
// after the three default ones. Tests that expect a KindCount of 3 count on these defaults.
std::string Level(const std::string& body, const std::string& items = "<Item fname=\"gem_a\" /><Item fname=\"gem_b\" /><Item fname=\"gem_c\" />") {
    return "<Level num=\"1\">" + items + body + "</Level>";
}

// Feeds level text straight to ReadLevelText, without the level table, a level file or Start. A
// test built on it therefore sees what the reader stored, before a level is set up for play.
struct Loaded {
    BoardHarness h;
    explicit Loaded(const std::string& text) {
        // The order matters: Init reads the board definition, so that has to be in place first,
        // and the kind pictures must be known before the level text names them.
        h.UseBoardDef();
        h.AddKindPictures({"gem_a", "gem_b", "gem_c", "gem_d"});
        h.board = new CM3();
        h.board->Init(&h.owner);
        // The result is dropped on purpose, so that a Loaded can also be built from text with
        // faults; the tests look at the board and the log instead.
        h.board->ReadLevelText(text.c_str(), "test level");
    }
    CM3* b() { return h.board; }
};

// Matches a fragment anywhere in a line, so the tests depend on a few words of a log message and
// not on its full wording.
bool LogHas(const BoardHarness& h, const std::string& part) {
    for (const std::string& line : h.pyx.log)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// Every one of the 38 cell attributes lands in its own slot, under its own name.
TEST(BoardLevelFile, EveryCellAttributeIsKeptInItsSlot) {
    std::string attrs;
    // Each attribute gets a value of its own, 100 plus its slot, so two swapped slots would show:
    // slot 5 must come back as 105. The second cell names no attribute at all and must read 0 in
    // every slot.
    for (int a = 0; a < CM3Cell::A_COUNT; ++a)
        attrs += std::string(" ") + CM3Cell::AttributeName(a) + "=\"" + std::to_string(100 + a) + "\"";
    Loaded l(Level("<Line num=\"4\"><Cell num=\"7\"" + attrs + " Param=\"Coin:2\" /><Cell num=\"8\" /></Line>"));
    const CM3Cell* full = l.b()->GetCell(7, 4);
    const CM3Cell* empty = l.b()->GetCell(8, 4);
    ASSERT_TRUE(full && empty);
    for (int a = 0; a < CM3Cell::A_COUNT; ++a) {
        EXPECT_EQ(full->Attr[a], 100 + a) << CM3Cell::AttributeName(a);
        EXPECT_EQ(empty->Attr[a], 0) << CM3Cell::AttributeName(a);
    }
    EXPECT_EQ(full->Param, "Coin:2");  // Trunk is not 0
    EXPECT_EQ(full->Col, 7);
    EXPECT_EQ(full->Row, 4);
    // The loop above takes the names from AttributeName for both writing and checking, so it would
    // still pass if two names changed places. These two fixed names tie the table to the spelling
    // used in level files.
    EXPECT_STREQ(CM3Cell::AttributeName(CM3Cell::A_Item), "Item");
    EXPECT_STREQ(CM3Cell::AttributeName(CM3Cell::A_RightBoards), "RightBoards");
}

TEST(BoardLevelFile, ParamIsReadOnlyForTrunks) {
    // The first cell has a Param but no Trunk, so its text is dropped and Param stays empty. The
    // second differs in having Trunk set, and keeps "Key".
    Loaded l(Level("<Line num=\"0\"><Cell num=\"0\" Param=\"Coin:2\" /><Cell num=\"1\" Trunk=\"1\" Param=\"Key\" /></Line>"));
    EXPECT_EQ(l.b()->GetCell(0, 0)->Param, "");
    EXPECT_EQ(l.b()->GetCell(1, 0)->Param, "Key");
}

TEST(BoardLevelFile, LevelAttributesAndKinds) {
    // Written out in full because the Level helper gives the root element no attribute but num.
    // The first Item leaves out chance, which must then read as 1.0.
    Loaded l("<Level num=\"9\" OffsetX=\"3\" OffsetY=\"-4\" TimeLimit=\"240\" MovesLimit=\"33\" Version=\"2\">"
             "<Item fname=\"gem_a\" /><Item fname=\"fig_arrow\" chance=\"2.5\" /></Level>");
    const CM3LevelInfo& info = l.b()->LevelInfo;
    EXPECT_EQ(info.OffsetX, 3);
    EXPECT_EQ(info.OffsetY, -4);
    EXPECT_EQ(info.TimeLimit, 240);
    EXPECT_EQ(info.MovesLimit, 33);
    EXPECT_EQ(info.Version, 2);
    ASSERT_EQ(info.KindCount, 2);
    EXPECT_EQ(info.Kinds[0].fname, "gem_a");
    EXPECT_DOUBLE_EQ(info.Kinds[0].chance, 1.0);
    EXPECT_FALSE(info.Kinds[0].Arrow);
    EXPECT_TRUE(info.Kinds[1].Arrow);
    EXPECT_DOUBLE_EQ(info.Kinds[1].chance, 2.5);
    EXPECT_NE(l.b()->Resources.KindPictures[0], nullptr);
    // fig_arrow has no picture in this test: the kind still counts, its slot stays empty, one box.
    EXPECT_EQ(l.b()->Resources.KindPictures[1], nullptr);
    // Other pictures may be missing in this small setup and raise boxes of their own. Only the
    // item complaints are kept, and the list must hold exactly one, for fig_arrow.
    std::vector<std::string> itemBoxes;
    for (const std::string& box : l.h.messageBoxes)
        if (box.find("|Cannot find item") != std::string::npos) itemBoxes.push_back(box);
    EXPECT_EQ(itemBoxes, std::vector<std::string>{"fig_arrow|Cannot find item"});
}

// Chances that cannot weigh a draw are read as the default weight.
TEST(BoardLevelFile, ChancesThatAreNotPositiveNumbersDrawAsOne) {
    struct Case { const char* chance; double expected; };
    // Zero and a negative parse well but cannot be weights; "1e999" overflows a double to
    // infinity; "abc" holds no number. The 0.25 case shows that a positive weight below one is
    // kept and not raised to 1.
    const Case cases[] = {{"0", 1.0}, {"-2", 1.0}, {"nan", 1.0}, {"inf", 1.0}, {"1e999", 1.0}, {"abc", 1.0},
                          {"0.25", 0.25}, {"3", 3.0}};
    for (const Case& c : cases) {
        Loaded l(Level("", std::string("<Item fname=\"gem_a\" chance=\"") + c.chance + "\" />"));
        // A bad chance must not cost the level its kind. This also has to hold before Kinds[0] is
        // worth reading, hence the ASSERT.
        ASSERT_EQ(l.b()->LevelInfo.KindCount, 1) << c.chance;
        EXPECT_DOUBLE_EQ(l.b()->LevelInfo.Kinds[0].chance, c.expected) << c.chance;
        EXPECT_TRUE(std::isfinite(l.b()->LevelInfo.Kinds[0].chance));
    }
}

TEST(BoardLevelFile, AtMostTenKinds) {
    std::string items;
    // The same name twelve times: repeated names are not merged, each takes a slot. The first ten
    // fill the list and the last two are dropped with a log line.
    for (int i = 0; i < 12; ++i) items += "<Item fname=\"gem_a\" />";
    Loaded l(Level("", items));
    EXPECT_EQ(l.b()->LevelInfo.KindCount, 10);
    EXPECT_TRUE(LogHas(l.h, "more than 10 Item kinds"));
}

// Rows and columns outside the grid (or without a number) are left out; nothing else is lost.
TEST(BoardLevelFile, PositionsOutsideTheGridAreLeftOut) {
    // The first three lines are refused together with their cells: no number, 16 and -1. Row 15 is
    // the last valid one, and of its five cells only columns 18 and 0 fit, which gives the two
    // cells counted below.
    Loaded l(Level("<Line><Cell num=\"0\" /></Line>"
                   "<Line num=\"16\"><Cell num=\"0\" /></Line>"
                   "<Line num=\"-1\"><Cell num=\"0\" /></Line>"
                   "<Line num=\"15\"><Cell /><Cell num=\"-1\" /><Cell num=\"19\" /><Cell num=\"18\" /><Cell num=\"0\" /></Line>"));
    int cells = 0;
    // Counts the whole storage rather than the two expected positions, so a refused cell that
    // ended up somewhere else in the grid would be noticed.
    for (const CM3Cell* c : l.b()->Cells) cells += c != nullptr;
    EXPECT_EQ(cells, 2);
    EXPECT_NE(l.b()->GetCell(18, 15), nullptr);
    EXPECT_NE(l.b()->GetCell(0, 15), nullptr);
    EXPECT_TRUE(LogHas(l.h, "outside rows"));
    EXPECT_TRUE(LogHas(l.h, "outside columns"));
    // Lookups one past every edge answer "hole".
    for (int c = -1; c <= M3_COLS; ++c) {
        EXPECT_EQ(l.b()->GetCell(c, -1), nullptr);
        EXPECT_EQ(l.b()->GetCell(c, M3_ROWS), nullptr);
    }
    for (int r = -1; r <= M3_ROWS; ++r) {
        EXPECT_EQ(l.b()->GetCell(-1, r), nullptr);
        EXPECT_EQ(l.b()->GetCell(M3_COLS, r), nullptr);
    }
}

TEST(BoardLevelFile, ALaterCellReplacesAnEarlierOneAtItsPosition) {
    // The later cell replaces the earlier one whole; the two are not merged. Stone was given only
    // the first time, so it must be back at 0 while Item is 2.
    Loaded l(Level("<Line num=\"3\"><Cell num=\"5\" Stone=\"1\" /></Line><Line num=\"3\"><Cell num=\"5\" Item=\"2\" /></Line>"));
    const CM3Cell* cell = l.b()->GetCell(5, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Attr[CM3Cell::A_Stone], 0);
    EXPECT_EQ(cell->Attr[CM3Cell::A_Item], 2);
    EXPECT_TRUE(LogHas(l.h, "given twice"));
}

TEST(BoardLevelFile, AnItemWithoutNameEndsTheReading) {
    // The nameless Item stops the reader at that point. What came before stays, namely three kinds
    // and cell (0, 0); gem_d and row 1 come after it and are never reached.
    Loaded l(Level("<Line num=\"0\"><Cell num=\"0\" /></Line><Item chance=\"2\" /><Item fname=\"gem_d\" />"
                   "<Line num=\"1\"><Cell num=\"0\" /></Line>"));
    EXPECT_EQ(l.b()->LevelInfo.KindCount, 3);
    EXPECT_NE(l.b()->GetCell(0, 0), nullptr);
    EXPECT_EQ(l.b()->GetCell(0, 1), nullptr);
}

TEST(BoardLevelFile, OtherTopLevelElementsAndMalformedTextAreHarmless) {
    // The Line inside is well formed, but it sits under a root that is not Level, so no cell may
    // come of it.
    Loaded l("<Other><Line num=\"0\"><Cell num=\"0\" /></Line></Other>");
    EXPECT_EQ(l.b()->GetCell(0, 0), nullptr);
    // A failed read is reported through the return value, for unclosed elements as well as for a
    // null text pointer.
    EXPECT_FALSE(l.b()->ReadLevelText("<Level><Line num=\"0\">", "broken"));
    EXPECT_FALSE(l.b()->ReadLevelText(nullptr, "null"));
}

// ---- board_def.xml ------------------------------------------------------------------------

TEST(BoardDef, LayoutSetsAndBorderPictures) {
    BoardHarness h;
    // Width and height differ so that a mix-up between them would show. No level is set up here,
    // so the origin is still the one from the definition; centring replaces it later.
    h.UseBoardDef(60, 52);
    CM3 board;
    board.Init(&h.owner);
    EXPECT_EQ(board.CellW, 60);
    EXPECT_EQ(board.CellH, 52);
    EXPECT_DOUBLE_EQ(board.OriginX, 10.0);
    EXPECT_DOUBLE_EQ(board.OriginY, 20.0);
    for (const CM3::TileSet& set : board.TileSets) {
        EXPECT_NE(set.tile, nullptr);
        EXPECT_NE(set.glow, nullptr);
        EXPECT_NE(set.selected, nullptr);
        EXPECT_NE(set.mouse_highlight, nullptr);
    }
    EXPECT_NE(board.TileSets[0].tile, board.TileSets[1].tile);
    for (CSprite* p : board.BorderPictures) EXPECT_NE(p, nullptr);
    EXPECT_EQ(g_pM3, &board);
    EXPECT_EQ(g_pBoardCells, &board);
}

TEST(BoardDef, SetsAndSizesThatCannotBeUsedAreLeftOut) {
    BoardHarness h;
    h.AddPicture("graph\\m3\\border\\t.png", 8, 8);
    // Each Layout value is judged by itself: the bad sizes and the "nan" become 0 while
    // CellOriginY keeps its 7. Sets are numbered from 1, so n="2" fills TileSets[1], and 3 and 0
    // have no slot. Set 1 lacks one name and is left out whole, although its other three pictures
    // exist.
    h.AddFile("graph\\m3\\border\\board_def.xml",
              "<Layout CellW=\"0\" CellH=\"-5\" CellOriginX=\"nan\" CellOriginY=\"7\" />"
              "<set n=\"3\" tile=\"t.png\" glow=\"t.png\" selected=\"t.png\" mouse_highlight=\"t.png\" />"
              "<set n=\"0\" tile=\"t.png\" glow=\"t.png\" selected=\"t.png\" mouse_highlight=\"t.png\" />"
              "<set n=\"1\" tile=\"t.png\" glow=\"t.png\" selected=\"t.png\" />"
              "<set n=\"2\" tile=\"t.png\" glow=\"t.png\" selected=\"t.png\" mouse_highlight=\"t.png\" />");
    CM3 board;
    board.Init(&h.owner);
    EXPECT_EQ(board.CellW, 0);
    EXPECT_EQ(board.CellH, 0);
    EXPECT_DOUBLE_EQ(board.OriginX, 0.0);
    EXPECT_DOUBLE_EQ(board.OriginY, 7.0);
    EXPECT_EQ(board.TileSets[0].tile, nullptr);  // a name missing
    EXPECT_NE(board.TileSets[1].tile, nullptr);
    // A board of zero-sized cells can still be laid out and drawn.
    h.UseLevelTable();
    // Cell (0, 0) draws from the first set, which is empty here, and cell (1, 0) from the second.
    // Render thus meets a missing tile as well as a zero cell size.
    h.AddFile("level\\001.xml", Level("<Line num=\"0\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" /></Line>"));
    board.InitLevel(1);
    board.Render();
    EXPECT_TRUE(board.Ready);
}

// ---- centring -----------------------------------------------------------------------------

TEST(BoardCentring, OriginFromTheCellsThatExist) {
    struct Case { int c0, c1, r0, r1, cellW, cellH; double originX, originY; };
    // The middle of the used span goes to (512, 409): origin = centre - first * size - (count *
    // size) / 2. For columns 3..15 at 64 that is 512 - 192 - 416 = -96, and for rows 2..10 it is
    // 409 - 128 - 288 = -7. The halving is done in whole numbers.
    const Case cases[] = {
        {3, 15, 2, 10, 64, 64, -96, -7},     // the used cells cover x 96..928, y 121..697
        {0, 0, 0, 0, 64, 64, 480, 377},
        {0, 18, 0, 15, 64, 64, 512 - 608, 409 - 512},
        {5, 6, 7, 7, 50, 40, 512 - 250 - 50, 409 - 280 - 20},
        {1, 3, 0, 1, 33, 33, 512 - 33 - 49, 409 - 0 - 33},  // (3 * 33) / 2 truncates to 49
    };
    for (const Case& k : cases) {
        BoardHarness h;
        h.UseBoardDef(k.cellW, k.cellH);
        h.UseLevelTable();
        // Only the corners of the span exist (an irregular board).
        std::string body;
        // Where both corners are the same position, the cell is simply given twice and the later
        // one replaces the first, so the board still has one cell.
        body += "<Line num=\"" + std::to_string(k.r0) + "\"><Cell num=\"" + std::to_string(k.c0) + "\" /></Line>";
        body += "<Line num=\"" + std::to_string(k.r1) + "\"><Cell num=\"" + std::to_string(k.c1) + "\" /></Line>";
        CM3* b = h.Start(Level(body));
        EXPECT_DOUBLE_EQ(b->OriginX, k.originX) << k.c0 << ".." << k.c1;
        EXPECT_DOUBLE_EQ(b->OriginY, k.originY) << k.r0 << ".." << k.r1;
        // Only (c0, r0) and (c1, r1) are sure to exist. The other two corners of the span may be
        // holes, so they are not asked for.
        const CM3Cell* first = b->GetCell(k.c0, k.r0);
        ASSERT_NE(first, nullptr);
        EXPECT_DOUBLE_EQ(first->X, k.cellW * k.c0 + k.originX);
        EXPECT_DOUBLE_EQ(first->Y, k.cellH * k.r0 + k.originY);
        double x = 0, y = 0;
        b->CellToScreen(-1, 20, &x, &y);  // any cell, also outside the grid
        EXPECT_DOUBLE_EQ(x, -k.cellW + k.originX);
        EXPECT_DOUBLE_EQ(y, 20 * k.cellH + k.originY);
    }
}

// ---- levels that cannot be played -------------------------------------------------------

TEST(BoardUnplayable, ReportsToTheMenuNotWonOnce) {
    // A null level means that no level file is added at all, which differs from a file with bad
    // content. In the "entry beyond the table" case the file itself is playable, so the index
    // alone causes the failure.
    struct Case { const char* what; bool table; const char* level; int index; };
    const Case cases[] = {
        {"no level table", false, "", 1},
        {"entry beyond the table", true, "<Level><Item fname=\"gem_a\" /><Line num=\"0\"><Cell num=\"0\" /></Line></Level>", 2},
        {"level file missing", true, nullptr, 1},
        {"level file malformed", true, "<Level><Line num=\"0\"><Cell", 1},
        {"level without cells", true, "<Level><Item fname=\"gem_a\" /></Level>", 1},
        {"cells all outside the grid", true, "<Level><Line num=\"20\"><Cell num=\"0\" /></Line></Level>", 1},
    };
    for (const Case& k : cases) {
        BoardHarness h;
        h.UseBoardDef();
        if (k.table) h.UseLevelTable();
        if (k.level) h.AddFile("level\\001.xml", k.level);
        CM3* b = h.Start("", k.index);
        EXPECT_NE(b->FailReason, nullptr) << k.what;
        EXPECT_TRUE(h.owner.codes.empty()) << k.what;  // never from inside Start
        EXPECT_TRUE(LogHas(h, "cannot be played")) << k.what;
        // Three steps and still a single message: the report is sent from stepping, and it must
        // not be repeated on each step.
        h.Step(3);
        ASSERT_EQ(h.owner.codes.size(), 1u) << k.what;
        EXPECT_EQ(h.owner.codes[0], MSG_M3_FINISHED);
        // The menu gets the same MSG_M3_FINISHED whatever the reason, so a level that was not won
        // shows in the board's state: no coin transfer started and a completed element of 0.
        EXPECT_FALSE(b->CoinTransferStarted()) << k.what;
        EXPECT_EQ(b->CompletedElement(), 0) << k.what;
    }
}

// A limit-mode player who opens a level that cannot be played keeps a profile without the mark of
// a challenge; a level that is played marks it.
TEST(BoardUnplayable, TheProfileIsMarkedOnlyForALevelPlayed) {
    for (bool playable : {false, true}) {
        BoardHarness h;
        CProfiles profiles;
        CProfiles* saved = g_pProfiles;
        profiles.AddProfile("Ada", true);
        profiles.SelectProfile(0);
        // A failed ASSERT leaves the test at once, so it stands before the global is switched.
        // After the switch only EXPECT is used, which lets the run reach the line that puts the
        // old pointer back.
        ASSERT_TRUE(profiles.IsTimedMode());
        g_pProfiles = &profiles;
        h.UseBoardDef();
        h.UseLevelTable();
        if (playable) h.AddFile("level\\001.xml", Level("<Line num=\"0\"><Cell num=\"0\" /></Line>"));
        CM3* b = h.Start();
        EXPECT_EQ(b->FailReason == nullptr, playable);
        // The board takes on the player's mode in both runs; what differs is the mark in the
        // profile.
        EXPECT_TRUE(b->TimedMode);
        EXPECT_EQ(profiles.WasChallengeMode(false), playable);
        h.Step(2);
        EXPECT_EQ(h.owner.codes.size(), playable ? 0u : 1u);
        // Must happen before the end of the loop body: profiles is destroyed there ahead of h, and
        // the global would otherwise point at a dead object.
        g_pProfiles = saved;
    }
}

TEST(BoardUnplayable, APlayableLevelSaysNothing) {
    BoardHarness h;
    h.UseBoardDef();
    // Entry 1 of the table names file 7, so the index and the file number differ and the checks
    // below can tell them apart.
    h.UseLevelTable(7);
    h.AddFile("level\\007.xml", Level("<Line num=\"0\"><Cell num=\"0\" /></Line>"));
    CM3* b = h.Start();
    EXPECT_EQ(b->FailReason, nullptr);
    EXPECT_TRUE(b->Ready);
    EXPECT_EQ(b->LevelInfo.FileNumber, 7);
    EXPECT_EQ(b->LevelIndex, 1);
    // Long enough for a report that comes late, since failures are reported from stepping and not
    // from Start.
    h.Step(120);
    EXPECT_TRUE(h.owner.codes.empty());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(h.pyx.log.empty()) << h.pyx.log.front();   // the log is for faults only
}

TEST(BoardLevelTable, TheIndexCountsLevelEntriesOnly) {
    TiXmlDocument doc;
    doc.Parse("<Levels><Level number=\"4\" /><Solitaire number=\"1\" /><Level number=\"9\" /><Hog number=\"2\" />"
              "<Level /></Levels><Levels><Level number=\"12\" /></Levels>");
    // The index starts at 1 and counts Level elements alone: Solitaire and Hog are passed over.
    // The Level without a number still takes place 3 and answers 0, so the 12 in the second Levels
    // block is number 4. Zero is also the answer for an index past the end or below 1.
    EXPECT_EQ(CM3::LevelFileNumber(doc, 1), 4);
    EXPECT_EQ(CM3::LevelFileNumber(doc, 2), 9);
    EXPECT_EQ(CM3::LevelFileNumber(doc, 3), 0);   // no number
    EXPECT_EQ(CM3::LevelFileNumber(doc, 4), 12);  // counting across the file
    EXPECT_EQ(CM3::LevelFileNumber(doc, 5), 0);
    EXPECT_EQ(CM3::LevelFileNumber(doc, 0), 0);
}

// Points on the screen to cells: the grid rectangle only, holes answer false, and a board
// without a cell size takes no point at all.
TEST(BoardGeometry, ScreenToCell) {
    BoardHarness h;
    h.UseBoardDef();
    h.UseLevelTable();
    CM3* b = h.Start(Level("<Line num=\"0\"><Cell num=\"0\" /><Cell num=\"2\" /></Line>"));
    // Columns 0..2 of row 0 span 192 px centred on 512: the grid's origin is at (416, 377).
    ASSERT_DOUBLE_EQ(b->OriginX, 416);
    ASSERT_DOUBLE_EQ(b->OriginY, 377);
    struct Case { double x, y; bool result; int col, row; };
    // The -9 marks outputs that must stay untouched, which happens outside the grid. A hole still
    // gets its column and row written and only the result is false, as for x = 480: (480 - 416) /
    // 64 = 1, where no cell exists. Left and top edges belong to the grid, right and bottom edges
    // do not. At 415.9 the quotient is about -0.002, which plain truncation would turn into column
    // 0.
    const Case cases[] = {
        {416, 377, true, 0, 0}, {479.9, 440.9, true, 0, 0}, {480, 377, false, 1, 0}, {544, 400, true, 2, 0},
        {416 + 19 * 64 - 0.5, 377 + 16 * 64 - 0.5, false, 18, 15},
        {415.9, 400, false, -9, -9}, {500, 376.9, false, -9, -9}, {416 + 19 * 64, 400, false, -9, -9},
        {500, 377 + 16 * 64, false, -9, -9},
    };
    for (const Case& k : cases) {
        int col = -9, row = -9;
        // Set again for each case, because a point outside the grid clears it.
        b->HasSelection = true;
        EXPECT_EQ(b->ScreenToCell(&col, &row, k.x, k.y), k.result) << k.x << "," << k.y;
        EXPECT_EQ(col, k.col) << k.x << "," << k.y;
        EXPECT_EQ(row, k.row) << k.x << "," << k.y;
        EXPECT_EQ(b->HasSelection, k.col != -9) << k.x << "," << k.y;  // cleared only outside the grid
    }
    // The point used next lies inside the old grid, so the zero width alone must refuse it, before
    // any division by it.
    b->CellW = 0;
    int col = -9, row = -9;
    EXPECT_FALSE(b->ScreenToCell(&col, &row, 420, 380));
    EXPECT_EQ(col, -9);
}
