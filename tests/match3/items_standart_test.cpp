// The standard piece: the factory and its morph handover, the column colour draw, the draw state
// (half size, fades, reshuffle cross-fade, glow), the fly-off after a kill, the shake and the
// entry flight.
#include "match3/items/CM3StandartItem.h"
#include "tests/match3/items_board.h"

#include "framework/effects/CFlightPath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace items_test;

namespace {

// A piece that reports its deletion.
class TrackedPiece : public CM3StandartItem {
public:
    explicit TrackedPiece(bool* deleted) : m_deleted(deleted) {}
    ~TrackedPiece() override { *m_deleted = true; }

private:
    // The destructor writes through this pointer, so the bool must outlive the piece. The
    // constructor leaves it alone, so the caller has to start it as false.
    bool* m_deleted;
};

// A fresh piece with no predecessor. The raw pointer belongs to the caller, so the tests either
// wrap it in a unique_ptr or put it on a board.
CM3StandartItem* Piece(int colour) { return CM3StandartItem::Create(colour, nullptr, false); }

}  // namespace

TEST(StandartCreate, WithoutFromAndFromOtherItems) {
    ItemsBoard b;
    std::unique_ptr<CM3StandartItem> bare(Piece(3));
    EXPECT_EQ(bare->Type, M3_ITEM_STANDART);
    EXPECT_EQ(bare->GetColour(), 3);
    EXPECT_EQ(bare->X, 0.0) << "placed by the caller";
    EXPECT_EQ(bare->MorphActive, 0);

    // A non-standard item is replaced outright, also when asked to keep it.
    for (bool keep : {false, true}) {
        // Declared inside the loop so that both passes start from false; a flag left over from the
        // first pass would hide a missing deletion in the second.
        bool deleted = false;
        PlainItem* from = new PlainItem(M3_ITEM_DROP, &deleted);
        from->Col = 4;
        from->Row = 7;
        from->X = 11.0;
        from->Y = 12.0;
        from->Chained = 1;
        // Create takes over the old item and destroys it during the call. That is why the checks
        // below compare with literal values and never read from again.
        std::unique_ptr<CM3StandartItem> piece(CM3StandartItem::Create(1, from, keep));
        EXPECT_TRUE(deleted) << keep;
        EXPECT_EQ(piece->Col, 4);
        EXPECT_EQ(piece->Row, 7);
        EXPECT_EQ(piece->X, 11.0);
        EXPECT_EQ(piece->Y, 12.0);
        EXPECT_EQ(piece->Chained, 1);
        EXPECT_EQ(piece->MorphActive, 0);
        EXPECT_EQ(piece->MorphFrom, nullptr);
    }
}

TEST(StandartCreate, TakesOverTheEntryFlight) {
    ItemsBoard b;
    bool deleted = false;
    TrackedPiece* from = new TrackedPiece(&deleted);
    CFlightPath* path = new CFlightPath();
    from->EntryFlight = 1;
    from->EntryProgress = 0.25;
    from->EntryPath = path;
    // A negative spin, so that a lost sign in the handover would show.
    from->EntrySpin = -3.2;
    // The flight state moves across although keepFrom is false: the flag decides only whether the
    // old piece survives, not what the new one inherits.
    std::unique_ptr<CM3StandartItem> piece(CM3StandartItem::Create(2, from, false));
    EXPECT_TRUE(deleted) << "without keepFrom the old piece goes";
    EXPECT_EQ(piece->EntryFlight, 1);
    EXPECT_EQ(piece->EntryProgress, 0.25);
    EXPECT_EQ(piece->EntryPath, path) << "the path is handed over, not copied or freed";
    EXPECT_EQ(piece->EntrySpin, -3.2);
}

// The reshuffle keeps the old piece under the new one; a piece that is itself still fading over
// an older one hands that older one on and goes.
TEST(StandartCreate, MorphHandover) {
    ItemsBoard b;
    bool oldDeleted = false;
    TrackedPiece* old = new TrackedPiece(&oldDeleted);
    // With keepFrom the old piece stays alive, is marked as a morph source and hangs on the new
    // piece's MorphFrom. From here on the new piece owns it.
    CM3StandartItem* first = CM3StandartItem::Create(1, old, true);
    EXPECT_FALSE(oldDeleted);
    EXPECT_EQ(first->MorphActive, 1);
    EXPECT_EQ(first->MorphFrom, old);
    EXPECT_EQ(old->IsMorphSource, 1);

    bool firstDeleted = false;
    // Wrap the first new piece so its deletion can be seen: a tracked piece with the same morph.
    TrackedPiece* tracked = new TrackedPiece(&firstDeleted);
    tracked->MorphActive = first->MorphActive;
    tracked->MorphFrom = first->MorphFrom;
    // A piece deletes its MorphFrom when it dies. Without clearing the pointer first, the delete
    // would take the oldest piece along and leave tracked pointing at freed memory.
    first->MorphFrom = nullptr;
    delete first;

    // The predecessor is itself mid-fade here, so the chain is flattened: the newest piece points
    // straight at the oldest one, and there is never more than one piece underneath.
    std::unique_ptr<CM3StandartItem> second(CM3StandartItem::Create(2, tracked, true));
    EXPECT_TRUE(firstDeleted) << "the middle piece goes";
    EXPECT_FALSE(oldDeleted) << "the oldest piece lives on under the newest";
    EXPECT_EQ(second->MorphActive, 1);
    EXPECT_EQ(second->MorphFrom, old);
    second.reset();
    EXPECT_TRUE(oldDeleted) << "owned by the piece that fades over it";
}

TEST(StandartArrow, NameAndKind) {
    EXPECT_TRUE(CM3StandartItem::IsArrowName("fig_arrow"));
    // The match is exact: another case, a trailing blank, a longer word and a bare suffix are all
    // refused.
    for (const char* name : {"fig_Arrow", "fig_arrow ", "fig_arrows", "", "arrow"})
        EXPECT_FALSE(CM3StandartItem::IsArrowName(name)) << name;
    EXPECT_FALSE(CM3StandartItem::IsArrowName(nullptr));

    ItemsBoard b;
    // Two kinds make 0 and 1 the valid colours. Of the pieces below, 2 is the first index past the
    // end and -1 lies before the start, and neither may be used to index Kinds.
    b.Kinds({1.0, 1.0});
    b.board.LevelInfo.Kinds[1].Arrow = true;
    std::unique_ptr<CM3StandartItem> plain(Piece(0)), arrow(Piece(1)), beyond(Piece(2)), unset(Piece(-1));
    EXPECT_FALSE(plain->IsArrow());
    EXPECT_TRUE(arrow->IsArrow());
    EXPECT_FALSE(beyond->IsArrow()) << "a colour past the level's kinds";
    EXPECT_FALSE(unset->IsArrow());
}

// Scripted draws against three kinds of chance 1 (sum 3): 0.5 -> 0, 1.5 -> 1, 2.5 -> 2.
TEST(ColourDraw, ThirdRepeatIsDrawnAgain) {
    // A rejected draw uses up a scripted float without giving a result. In the second row 1.5 and
    // 1.5 give 1 and 1, the third 1.5 would make three in a row and is dropped, and 2.5 gives 2:
    // four floats for three colours. The boundary row shows that a draw equal to a running sum
    // belongs to the kind that ends there, so 1.0 gives 0.
    struct {
        const char* what;
        std::vector<float> script;
        std::vector<int> expected;
    } rows[] = {
        {"two in a row are allowed", {0.5f, 0.5f}, {0, 0}},
        {"the third is drawn again", {1.5f, 1.5f, 1.5f, 2.5f}, {1, 1, 2}},
        {"drawn again until it differs", {2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 0.5f}, {2, 2, 0}},
        {"a fresh memory counts colour 0 as drawn", {0.5f, 0.5f, 0.5f, 1.5f}, {0, 0, 1}},
        {"a change restarts the count", {0.5f, 0.5f, 1.5f, 0.5f, 0.5f}, {0, 0, 1, 0, 0}},
        {"on the boundary the lower kind wins", {1.0f, 2.0f, 3.0f}, {0, 1, 2}},
    };
    for (auto& r : rows) {
        // A new board for each row, because the column's memory would otherwise carry over and
        // change which draws count as repeats.
        ItemsBoard b;
        b.Kinds({1.0, 1.0, 1.0});
        b.pyx.floats.assign(r.script.begin(), r.script.end());
        std::vector<int> got;
        for (size_t i = 0; i < r.expected.size(); ++i) got.push_back(b.board.RandomColourForColumn(4));
        EXPECT_EQ(got, r.expected) << r.what;
        // An empty script shows that the number of redraws was right as well as the colours; a
        // missed redraw would leave floats behind.
        EXPECT_TRUE(b.pyx.floats.empty()) << r.what << ": every scripted draw used";
    }
}

TEST(ColourDraw, ColumnsKeepTheirOwnMemory) {
    ItemsBoard b;
    b.Kinds({1.0, 1.0, 1.0});
    // Six floats serve five calls. Columns 0 and 1 take two each, then column 0 draws 0.5 for a
    // third 0, rejects it and takes 2.5, which gives 2.
    b.pyx.floats = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 2.5f};
    EXPECT_EQ(b.board.RandomColourForColumn(0), 0);
    EXPECT_EQ(b.board.RandomColourForColumn(0), 0);
    EXPECT_EQ(b.board.RandomColourForColumn(1), 0) << "another column may repeat the colour";
    EXPECT_EQ(b.board.RandomColourForColumn(1), 0);
    EXPECT_EQ(b.board.RandomColourForColumn(0), 2) << "column 0 had its two";
    EXPECT_EQ(b.board.ColumnColourHistory[0].Colour, 2);
    // Count is the length of the current run including the latest draw, so a new colour starts it
    // at 1 and a repeat raises it to 2.
    EXPECT_EQ(b.board.ColumnColourHistory[0].Count, 1);
    EXPECT_EQ(b.board.ColumnColourHistory[1].Colour, 0);
    EXPECT_EQ(b.board.ColumnColourHistory[1].Count, 2);
}

TEST(ColourDraw, NeverThreeInARowOverManyDraws) {
    ItemsBoard b;
    b.Kinds({1.0, 3.0, 0.5, 2.0});
    std::vector<int> counts(4, 0);
    for (int col = 0; col < M3_COLS; ++col) {
        // No colour is -1, so the first draw of each column starts a run of 1.
        int last = -1, run = 0;
        for (int i = 0; i < 400; ++i) {
            const int c = b.board.RandomColourForColumn(col);
            ASSERT_GE(c, 0);
            ASSERT_LT(c, 4);
            ++counts[c];
            run = c == last ? run + 1 : 1;
            last = c;
            ASSERT_LE(run, 2) << "column " << col << " draw " << i;
        }
    }
    // The chances still shape the draw: the heaviest kind comes up most, the lightest least.
    EXPECT_GT(counts[1], counts[3]);
    // Only the order is compared, not the shares. By chance alone kind 1 would get 3 of 6.5, about
    // 46 percent, but the repeat rule takes some of its draws away and spreads them over the
    // others.
    EXPECT_GT(counts[3], counts[0]);
    EXPECT_GT(counts[0], counts[2]);
}

// When the rule cannot be met, the draw still ends, after a few extra draws at most.
TEST(ColourDraw, BoundedWhenOnlyOneKindCanBeDrawn) {
    struct {
        const char* what;
        std::vector<double> chances;
        int colour;
    } rows[] = {
        {"a single kind", {1.0}, 0},
        {"one kind holds all the chance", {0.0, 2.0, 0.0}, 1},
        {"no chance at all", {0.0, 0.0}, 0},
        {"no kinds", {}, 0},
    };
    for (auto& r : rows) {
        ItemsBoard b;
        b.Kinds(r.chances);
        for (int i = 0; i < 10; ++i) {
            const int before = b.pyx.floatDraws;
            EXPECT_EQ(b.board.RandomColourForColumn(7), r.colour) << r.what;
            // The count holds from the third call on too, where the rule is already broken: with
            // at most one drawable kind, the repeat is accepted without another draw.
            EXPECT_EQ(b.pyx.floatDraws - before, 1) << r.what << ": no redraw can help";
        }
    }
    // A kind with nearly all the chance: redraws are tried, but only a bounded number.
    ItemsBoard b;
    // Two kinds are drawable here, so the shortcut for a single kind does not apply, yet almost
    // every redraw gives 1 again. Only the number of draws is checked, since a third repeat has to
    // be let through when the tries run out.
    b.Kinds({1e-7, 1.0});
    for (int i = 0; i < 50; ++i) {
        const int before = b.pyx.floatDraws;
        b.board.RandomColourForColumn(2);
        EXPECT_LE(b.pyx.floatDraws - before, 32);
    }
}

TEST(ColourDraw, KindsWithoutUsableChanceAreNeverDrawn) {
    ItemsBoard b;
    // Negative and NaN chances count as zero, so the usable sum is 2: kind 1 covers draws up to
    // 1.0 and kind 4 the rest up to 2.0.
    b.Kinds({0.0, 1.0, -2.0, NAN, 1.0});
    // Each of these draws goes to a different column, so that three results of 1 in succession do
    // not set off the repeat rule.
    b.pyx.floats = {0.0f, 0.0f, 1.0f, 2.0f};
    EXPECT_EQ(b.board.RandomColourForColumn(0), 1) << "a draw of exactly 0 skips a zero-chance kind";
    EXPECT_EQ(b.board.RandomColourForColumn(1), 1);
    EXPECT_EQ(b.board.RandomColourForColumn(2), 1);
    EXPECT_EQ(b.board.RandomColourForColumn(3), 4);
    for (int i = 0; i < 300; ++i) {
        const int c = b.board.RandomColourForColumn(i % M3_COLS);
        EXPECT_TRUE(c == 1 || c == 4) << c;
    }
}

// A piece more than 1.5 cells wide is drawn at half size, centred on the same point.
// 0.1 + 0.2 is a hair below the float 0.3 that the engine's draw can return: such a draw lies past
// every running sum and still gives a drawable kind.
TEST(ColourDraw, DrawRoundedPastTheSum) {
    ItemsBoard b;
    b.Kinds({0.0, 0.1, 0.2, 0.0});
    b.pyx.floats = {1.0f};  // the top of the asked range
    // No running sum covers the draw, so the result falls back to the last kind that has a chance.
    // Simply taking the last index would give kind 3, which has none.
    EXPECT_EQ(b.board.RandomColourForColumn(5), 2);
}

TEST(StandartDraw, HalfSizeRule) {
    // A cell is 64 wide, so the limit is 1.5 x 64 = 96. It is strict: 96 keeps its size and 97 is
    // halved. Only the width decides, but the height is halved along with it, from 80 to 40.
    struct { double width; bool half; } rows[] = {{64, false}, {96, false}, {97, true}, {140, true}};
    for (auto& r : rows) {
        ItemsBoard b;
        b.Kinds({1.0});
        b.board.Resources.KindPictures[0] = b.Picture(r.width, 80);
        CM3StandartItem* piece = b.Put(3, 3, Piece(0));
        // Drops whatever was recorded so far, so that the quads counted below come from this one
        // Render call.
        b.pyx.quads.clear();
        piece->Render(12);
        ASSERT_EQ(b.pyx.quads.size(), 1u) << r.width;
        const QuadBox q = Bounds(b.pyx.quads[0]);
        const double shown = r.half ? r.width / 2 : r.width;
        EXPECT_EQ(piece->HalfSize, r.half) << r.width;
        EXPECT_NEAR(q.Width(), shown, 1e-3) << r.width;
        EXPECT_NEAR(q.Height(), r.half ? 40 : 80, 1e-3) << r.width;
        EXPECT_NEAR((q.left + q.right) / 2, b.CellX(3) + 32, 1e-3) << "centred on the cell";
        EXPECT_NEAR((q.top + q.bottom) / 2, b.CellY(3) + 32, 1e-3);
        EXPECT_DOUBLE_EQ(piece->DrawScale, r.half ? 0.5 : 1.0);
    }
}

// The draw matrix turns the picture about its centre, after the half-size rule.
TEST(StandartDraw, TurnsAboutItsCentre) {
    // A quarter turn swaps the sides, so 96 x 64 shows as 64 x 96. The 128 wide picture is first
    // halved to 64 x 32 and then turned to 32 x 64; the size rule looks at the unturned width.
    struct { double w, h, shownW, shownH; } rows[] = {{96, 64, 64, 96}, {128, 64, 32, 64}};
    for (auto& r : rows) {
        ItemsBoard b;
        b.Kinds({1.0});
        b.board.Resources.KindPictures[0] = b.Picture(r.w, r.h);
        CM3StandartItem* piece = b.Put(2, 5, Piece(0));
        piece->ExitFlight = 1;  // flying out: angle (spin x progress) squared
        piece->ExitProgress = 0.5;
        // Chosen to give a quarter turn: the spin times 0.5 is the square root of pi/2, and its
        // square is pi/2.
        piece->ExitSpin = 2.0 * std::sqrt(M_PI / 2.0);
        b.pyx.quads.clear();
        piece->Render(12);
        ASSERT_EQ(b.pyx.quads.size(), 1u);
        EXPECT_NEAR(piece->DrawAngle, M_PI / 2.0, 1e-9);
        const QuadBox q = Bounds(b.pyx.quads[0]);
        EXPECT_NEAR(q.Width(), r.shownW, 1e-3) << r.w;
        EXPECT_NEAR(q.Height(), r.shownH, 1e-3) << r.w;
        EXPECT_NEAR((q.left + q.right) / 2, b.CellX(2) + 32, 1e-3) << r.w;
        EXPECT_NEAR((q.top + q.bottom) / 2, b.CellY(5) + 32, 1e-3) << r.w;
        EXPECT_NEAR(QuadAlpha(b.pyx.quads[0]), 0.5, 0.01) << "half way out";
    }
}

TEST(StandartDraw, OnlyOnItsLayers) {
    ItemsBoard b;
    b.Kinds({1.0});
    CM3StandartItem* piece = b.Put(1, 1, Piece(0));
    for (int layer = 0; layer < M3_LAYER_COUNT; ++layer) {
        b.pyx.quads.clear();
        piece->Render(layer);
        // Checked in both directions: the piece must draw on every layer listed for its type and
        // must stay silent on all the others.
        EXPECT_EQ(!b.pyx.quads.empty(), M3TypeDrawsOnLayer(M3_ITEM_STANDART, layer)) << layer;
    }
    piece->Finished = 1;
    b.pyx.quads.clear();
    piece->Render(12);
    EXPECT_TRUE(b.pyx.quads.empty()) << "a finished piece draws nothing";
}

// What dims a resting piece, and when it does not.
TEST(StandartDraw, CellFadesAndBoardFades) {
    // The expected values add up as deductions from 1.0: a toggle space takes 0.3 and black fog of
    // strength 0 takes half its alpha. Fog of 0.6 gives 1 - 0.3 = 0.7, and both with fog of 0.2
    // give 1 - 0.3 - 0.1 = 0.6. With HudState 0 the HUD fade does not count.
    struct {
        const char* what;
        bool toggleSpace, blackFog;
        int fogStrength;
        float fogAlpha;
        bool removing;
        int hudState;
        double hudFade;
        double alpha;
    } rows[] = {
        {"plain", false, false, 0, 1.0f, false, 0, 1.0, 1.0},
        {"toggle space", true, false, 0, 1.0f, false, 0, 1.0, 0.7},
        {"black fog of strength 0", false, true, 0, 0.6f, false, 0, 1.0, 0.7},
        {"black fog that has cleared", false, true, 3, 0.6f, false, 0, 1.0, 1.0},
        {"both", true, true, 0, 0.2f, false, 0, 1.0, 0.6},
        {"removing ignores the cell", true, true, 0, 1.0f, true, 0, 1.0, 1.0},
        {"HUD fading", false, false, 0, 1.0f, false, 1, 0.4, 0.4},
        {"HUD fade value ignored when shown", false, false, 0, 1.0f, false, 0, 0.4, 1.0},
    };
    for (auto& r : rows) {
        ItemsBoard b;
        b.Kinds({1.0});
        CM3Cell* cell = b.AddCell(2, 2);
        cell->IsToggleSpace = r.toggleSpace;
        cell->Attr[CM3Cell::A_BlackFog] = r.blackFog;
        cell->BlackFogStrength = r.fogStrength;
        cell->BlackFogAlpha = r.fogAlpha;
        b.board.HudState = r.hudState;
        b.board.HudFade = r.hudFade;
        CM3StandartItem* piece = b.Put(2, 2, Piece(0));
        piece->Removing = r.removing;
        piece->ComputeDrawState();
        EXPECT_NEAR(piece->DrawAlpha, r.alpha, 1e-6) << r.what;
    }
}

TEST(StandartDraw, SparkleRemovalAndDyingState) {
    ItemsBoard b;
    b.Kinds({1.0});
    CM3StandartItem* piece = b.Put(2, 2, Piece(0));
    piece->Sparkle = 1;
    piece->SparkleTime = 0.3;
    piece->ComputeDrawState();
    EXPECT_NEAR(piece->DrawAlpha, 0.3, 1e-9);
    EXPECT_NEAR(piece->DrawScale, 1.2, 1e-9);
    piece->SparkleTime = 1.5;
    piece->ComputeDrawState();
    EXPECT_NEAR(piece->DrawAlpha, 1.0, 1e-9);
    EXPECT_NEAR(piece->DrawScale, 1.0, 1e-9) << "never below full size";
    // Switched off so that its alpha and scale do not mix with the removal effect checked next.
    piece->Sparkle = 0;

    piece->Removing = 1;
    piece->RemoveProgress = 1.0;
    piece->ComputeDrawState();
    EXPECT_NEAR(piece->DrawScale, 1.1, 1e-9) << "swells while removed";
    EXPECT_NEAR(piece->GlowAlpha, 0.5, 1e-9);
    b.pyx.quads.clear();
    piece->Draw();
    // The order matters to the checks below: quad 0 is the picture and quad 1 the glow laid over
    // it.
    ASSERT_EQ(b.pyx.quads.size(), 2u) << "the picture, then its additive glow";
    EXPECT_EQ(b.pyx.quads[1].blend, 0);
    EXPECT_NEAR(QuadAlpha(b.pyx.quads[1]), 0.5, 0.01);

    // The piece is still being removed, so two glows compete. The result is the cell's 0.8,
    // neither the removal's 0.5 nor the sum of both, while the scale does add up: 1.1 plus a tenth
    // of the glow, 0.08.
    b.AddCell(2, 2)->BonusGlow = 0.8;
    piece->JitterX = 1.5;
    piece->JitterY = -1.0;
    piece->ComputeDrawState();
    EXPECT_NEAR(piece->GlowAlpha, 0.8, 1e-9) << "the forming bonus's glow";
    EXPECT_NEAR(piece->DrawScale, 1.1 + 0.08, 1e-9);
    // Jitter shifts only the drawn position, in pixels.
    EXPECT_NEAR(piece->DrawX, b.CellX(2) + 1.5, 1e-9);
    EXPECT_NEAR(piece->DrawY, b.CellY(2) - 1.0, 1e-9);
}

TEST(StandartDraw, StarTargetPulsesUntilTheLevelIsWon) {
    ItemsBoard b;
    b.Kinds({1.0});
    CM3StandartItem* piece = b.Put(2, 2, Piece(0));
    piece->StarTarget = 1;
    piece->StarGlowPhase = M_PI / 2;  // the pulse at its top
    b.pyx.quads.clear();
    piece->Render(12);
    ASSERT_EQ(b.pyx.quads.size(), 2u);
    EXPECT_NEAR(QuadAlpha(b.pyx.quads[1]), 1.0, 0.01);
    b.board.LevelWon = true;
    b.pyx.quads.clear();
    piece->Render(12);
    EXPECT_EQ(b.pyx.quads.size(), 1u) << "no pulse once the level is won";
    // The phase runs on at 16 per second even after the win, so 0.5 s adds 8. Only the drawing of
    // the pulse depends on LevelWon.
    piece->Update(0.5);
    EXPECT_NEAR(piece->StarGlowPhase, M_PI / 2 + 8.0, 1e-9);
}

// During a reshuffle the new piece fades in over the old one; once it ends, the old one goes.
TEST(StandartDraw, ReshuffleCrossFade) {
    ItemsBoard b;
    b.Kinds({1.0, 1.0});
    bool oldDeleted = false;
    TrackedPiece* old = new TrackedPiece(&oldDeleted);
    old->Colour = 0;
    b.Put(4, 4, static_cast<CM3StandartItem*>(old));
    // The cell lets go of the old piece before the new one is put there. From then on the old
    // piece is reached only through the new one's MorphFrom.
    b.AddCell(4, 4)->Item = nullptr;
    CM3StandartItem* piece = b.Put(4, 4, CM3StandartItem::Create(1, old, true));
    b.board.ShuffleRunning = true;
    for (double p : {0.1, 0.3, 0.75, 0.9}) {
        b.board.ShuffleTime = p;
        b.pyx.quads.clear();
        // Called before Render so that quad 0 is the old piece and quad 1 the new one. At a
        // ShuffleTime of 0.3 they show at 0.7 and 0.3.
        piece->RenderUnder(12);
        piece->Render(12);
        ASSERT_EQ(b.pyx.quads.size(), 2u) << p;
        const double under = QuadAlpha(b.pyx.quads[0]), over = QuadAlpha(b.pyx.quads[1]);
        EXPECT_NEAR(under, 1.0 - p, 0.01) << p;
        EXPECT_NEAR(over, p, 0.01) << p;
        EXPECT_NEAR(under + over, 1.0, 0.01) << "the two add up to the base opacity";
    }
    for (int layer : {13, 25}) {
        b.pyx.quads.clear();
        piece->RenderUnder(layer);
        EXPECT_EQ(b.pyx.quads.size(), layer == 25 ? 1u : 0u) << "the old piece draws only on its layers";
    }
    piece->Update(0.01);
    EXPECT_FALSE(oldDeleted) << "kept while the reshuffle runs";
    // Drawing and deleting end at different moments: the old piece disappears from view as soon as
    // this flag drops, but it is freed only by the next Update.
    b.board.ShuffleRunning = false;
    b.pyx.quads.clear();
    piece->RenderUnder(12);
    EXPECT_TRUE(b.pyx.quads.empty());
    piece->Update(0.01);
    EXPECT_TRUE(oldDeleted) << "deleted in the first update after the reshuffle";
    EXPECT_EQ(piece->MorphActive, 0);
    EXPECT_EQ(piece->MorphFrom, nullptr);
}

// Killed, a piece jumps up to one side, spins, falls, fades and is finished 0.4 to 0.6 s later.
TEST(StandartKill, FlyOff) {
    ItemsBoard b;
    b.Kinds({1.0});
    int left = 0, right = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // A new seed for each round varies side, speed and angle, so the limits below are tried on
        // 40 different throws.
        b.pyx.seed = seed;
        b.AddCell(5, 5);
        CM3StandartItem* piece = Piece(0);
        piece->Col = 5;
        piece->Row = 5;
        // Col and Row must be set first, since the position is worked out from them.
        piece->PlaceAtCell();
        const double x0 = piece->X, y0 = piece->Y;
        piece->Kill();
        ASSERT_EQ(b.board.DyingItems.back(), piece);
        EXPECT_TRUE(piece->Dying);
        EXPECT_LT(piece->FlyVY, 0.0) << "upwards";
        const double speed = std::hypot(piece->FlyVX, piece->FlyVY);
        EXPECT_GE(speed, 150.0 - 1e-3);
        EXPECT_LE(speed, 350.0 + 1e-3);
        // Screen y grows downwards, hence the minus sign, and fabs folds left and right throws
        // together. The result is the angle above the horizontal in degrees.
        const double angle = std::atan2(-piece->FlyVY, std::fabs(piece->FlyVX)) * 180.0 / M_PI;
        EXPECT_GE(angle, 62.0 - 1e-3);
        EXPECT_LE(angle, 75.0 + 1e-3);
        (piece->FlyVX < 0 ? left : right)++;
        const double vx = piece->FlyVX;
        double t = 0.0, highest = y0;
        double lastAlpha = 1.0;
        // The limit of 2 s keeps the loop from hanging should the piece never finish.
        while (!piece->Finished && t < 2.0) {
            piece->Update(0.01);
            t += 0.01;
            // Smaller y is higher. The end position alone would not show the jump, since the piece
            // falls again afterwards.
            highest = std::min(highest, piece->Y);
            piece->ComputeDrawState();
            EXPECT_LE(piece->DrawAlpha, lastAlpha + 1e-9) << "only fades";
            lastAlpha = piece->DrawAlpha;
        }
        EXPECT_GE(t, 0.4 - 1e-6);
        // The end is noticed only in whole steps of 0.01, so a piece may overrun its time by one
        // step; the extra 0.001 covers rounding.
        EXPECT_LE(t, 0.6 + 0.011);
        EXPECT_LT(highest, y0) << "it rose first";
        EXPECT_EQ(piece->X > x0, vx > 0);
        EXPECT_GT(std::fabs(piece->DyingSpin), 0.0);
        b.pyx.quads.clear();
        piece->Render(25);
        EXPECT_TRUE(b.pyx.quads.empty()) << "finished";
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST(StandartShake, StartWobbleRunsASecond) {
    ItemsBoard b;
    b.Kinds({1.0});
    CM3StandartItem* piece = b.Put(1, 1, Piece(0));
    // The two scripted draws become the horizontal and the vertical speed, in that order.
    // Different values would expose a swap.
    b.pyx.floats = {55.0f, 65.0f};
    piece->StartWobble();
    EXPECT_EQ(piece->Shake, 1);
    EXPECT_EQ(piece->ShakeTime, 1.0);
    EXPECT_EQ(piece->ShakeSpeedX, 55.0);
    EXPECT_EQ(piece->ShakeSpeedY, 65.0);
    piece->Update(0.5);
    piece->ComputeDrawState();
    // Half way through the second the swing is 2 x 0.5 = 1 pixel, and the sines are taken at 27.5
    // and 32.5 radians, so the two axes move out of step.
    EXPECT_NEAR(piece->DrawX, b.CellX(1) - 2 * 0.5 * std::sin(55 * 0.5), 1e-9);
    EXPECT_NEAR(piece->DrawY, b.CellY(1) - 2 * 0.5 * std::sin(65 * 0.5), 1e-9);
    piece->Falling = 1;
    piece->ComputeDrawState();
    EXPECT_DOUBLE_EQ(piece->DrawX, piece->X) << "no shake while falling";
    piece->Falling = 0;
    piece->Update(0.5);
    EXPECT_EQ(piece->Shake, 0);
}

// At level start a piece flies in along its path, fading in, and lands with a wobble.
TEST(StandartEntry, FlyInAndLand) {
    ItemsBoard b;
    b.Kinds({1.0});
    CM3StandartItem* piece = b.Put(6, 4, Piece(0));
    piece->EntryFlight = 1;
    piece->EntryPath = new CFlightPath();
    // The arc has to be built while X and Y still hold the resting place, because they are its end
    // point. Moving the piece to the start first would give a path from -40 to -40.
    piece->EntryPath->MakeArc(-40.0, -40.0, piece->X, piece->Y);
    piece->EntrySpin = 3.2;
    piece->X = -40.0;
    piece->Y = -40.0;
    double lastProgress = 0.0;
    int frames = 0;
    while (piece->EntryFlight && frames < 2000) {
        // Cleared before every step, so each Update has to raise it again itself, the landing one
        // included.
        b.board.ItemsAppearing = false;
        piece->Update(0.01);
        ++frames;
        EXPECT_TRUE(b.board.ItemsAppearing) << "the board waits for its pieces";
        EXPECT_GE(piece->EntryProgress, lastProgress);
        lastProgress = piece->EntryProgress;
        // Skipped in the landing step, where the flight no longer sets the alpha and the angle.
        if (piece->EntryFlight) {
            piece->ComputeDrawState();
            EXPECT_NEAR(piece->DrawAlpha, piece->EntryProgress, 1e-9);
            // The spin unwinds as the flight goes on: 3.2 squared is 10.24 radians at the start,
            // 1.6 squared is 2.56 half way, and 0 on arrival, so the piece lands upright.
            const double a = (1.0 - piece->EntryProgress) * 3.2;
            EXPECT_NEAR(piece->DrawAngle, a * a, 1e-9);
        }
    }
    ASSERT_FALSE(piece->EntryFlight);
    EXPECT_GT(frames, 5);
    // Landing ends the use of the path, and the pointer must be cleared so that nothing follows it
    // afterwards.
    EXPECT_EQ(piece->EntryPath, nullptr);
    EXPECT_EQ(piece->EntryProgress, 1.0);
    EXPECT_TRUE(piece->Wobble);
    // The piece must come to rest on the cell's own position, since any remainder from the last
    // step along the arc would leave it off the grid.
    EXPECT_DOUBLE_EQ(piece->X, b.CellX(6));
}
