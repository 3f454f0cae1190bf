// Drawing the board: the dimmed screen, the 36 layers, what each cell draws on them, the chain
// over a chained item and the frame around the board.
#include "match3/CM3.h"

#include "framework/Globals.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "framework/scene/QuadBuilder.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3ToggleButtonItem.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws the board back to front, one layer at a time across all cells, so that a cell's floor
// cannot cover a neighbour's piece. CM3::Render dims the screen, then hands each layer to the
// border, the dying items, the debris, the flights or the cells; a cell's own Render picks what it
// shows on that layer. Three alpha methods turn the intro, HUD and exit state into the fades used
// throughout. Cells and chains read the board through g_pM3, and the drawing helpers skip null
// pictures and systems.
const double kPi = 3.14159265358979323846;

void RenderSystem(CParticleSystem* ps, double alpha) {
    if (ps) ps->Render(alpha);
}

// A null sprite draws nothing, so callers may pass a picture that was not chosen or loaded.
void Draw(const CSprite* sprite, double x, double y, double alpha, double scale = 1.0, double angle = 0.0,
          bool additive = false) {
    if (sprite) sprite->Render(x, y, alpha, scale, angle, additive);
}

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

}  // namespace

// ---- alphas -----------------------------------------------------------------------------------

double CM3::DimAlpha(double base) const {
    // The order matters: the intro replaces the base, the HUD fade scales it, and the exit
    // overrides both. IntroTime 0.5 with HudFade 0.5 gives 0.25, but an exit at ExitTime 0.3 gives
    // 0.7 whatever came before. A restart leaves the dimming in place, as neither its exit nor its
    // intro counts here.
    double a = base;
    if (IntroRunning && !Restarted) a = IntroTime;
    if (HudState != 0) a *= HudFade;
    if (ExitRunning && !RestartAfterExit) a = 1.0 - ExitTime;
    return Clamp01(a);
}

// Unlike the other two alphas, this one follows the intro after a restart as well, so the pieces
// fade in again over a floor that stays.
double CM3::CellAlpha() const {
    double a = 1.0;
    if (IntroRunning) a = IntroTime;
    if (HudState != 0) a *= HudFade;
    if (ExitRunning && !RestartAfterExit) a = 1.0 - ExitTime;
    return a;
}

// Floor and walls skip the intro of a restarted board and the exit that leads to a restart, so
// they stay visible in between.
double CM3::FloorAlpha() const {
    double a = 1.0;
    if (IntroRunning && !Restarted) a = IntroTime;
    if (HudState != 0) a *= HudFade;
    if (ExitRunning && !RestartAfterExit) a = 1.0 - ExitTime;
    return a;
}

// ---- the board --------------------------------------------------------------------------------

void CM3::Render() {
    if (!g_pPyx) return;
    const double dim = DimAlpha(1.0);
    // Full dimming gives 0.4 * 255 + 0.5 = 102.5, cut to 102. DimAlpha clamps to 0..1, so the byte
    // cannot spill over when it is shifted into the alpha position of a black quad.
    const uint32_t dimByte = (uint32_t)(dim * 0.4 * 255.0 + 0.5);
    const pyxQuad fill = MakeRectQuad(0, 0, 1024, 768, 0, 0, 0, 1, 1, dimByte << 24, PYX_BLEND_DEFAULT);
    g_pPyx->Gfx_RenderQuad(&fill);
    // The dimming above is drawn even while the board is not ready.
    if (!Ready) return;
    for (int layer = 0; layer < M3_LAYER_COUNT; ++layer) {
        switch (layer) {
            case M3_LAYER_BORDER:
                RenderBorder(1.0);
                break;
            case M3_LAYER_DYING:
            case M3_LAYER_DYING_LATE:
            case M3_LAYER_DYING_BONUS:
                for (size_t i = 0; i < DyingItems.size(); ++i) {
                    CM3Item* item = DyingItems[i];
                    // A bonus is given M3_LAYER_DYING on each of the three dying layers; other
                    // items get the layer being drawn and are left out of the bonus one.
                    if (item->Type == M3_ITEM_BONUS) item->Render(M3_LAYER_DYING);
                    else if (layer != M3_LAYER_DYING_BONUS) item->Render(layer);
                }
                break;
            case M3_LAYER_DEBRIS:
                for (size_t i = 0; i < DebrisList.size(); ++i) DebrisList[i]->Render();
                break;
            case M3_LAYER_FLIGHTS:
                for (size_t i = 0; i < Flights.size(); ++i) Flights[i]->Render();
                RenderFlyingZhuks();
                break;
            default:
                for (int c = 0; c < M3_COLS; ++c)
                    for (int r = 0; r < M3_ROWS; ++r)
                        if (CM3Cell* cell = Cells[M3CellIndex(c, r)]) cell->Render(layer);
                break;
        }
    }
}

// ---- the frame --------------------------------------------------------------------------------

void CM3::BorderPieces(unsigned neighbours, int sides[4], bool corners[4]) {
    auto has = [neighbours](int bit) { return (neighbours & (1u << bit)) != 0; };
    // Each side with the diagonal at its start and at its finish, clockwise around the cell.
    static const int kSide[4][3] = {
        {N_TOP, N_TOP_LEFT, N_TOP_RIGHT},
        {N_RIGHT, N_TOP_RIGHT, N_BOTTOM_RIGHT},
        {N_BOTTOM, N_BOTTOM_RIGHT, N_BOTTOM_LEFT},
        {N_LEFT, N_BOTTOM_LEFT, N_TOP_LEFT},
    };
    for (int s = 0; s < 4; ++s) {
        // A side shared with another cell has no frame; -1 tells RenderBorder to skip it.
        if (has(kSide[s][0])) {
            sides[s] = -1;
            continue;
        }
        const bool start = has(kSide[s][1]), finish = has(kSide[s][2]);
        // A diagonal neighbour shortens the side at its end. For the top side, a cell only at the
        // top right gives BORDER_SHORT_R, and one at both diagonals BORDER_SHORT_LR.
        sides[s] = start && finish ? BORDER_SHORT_LR : start ? BORDER_SHORT_L : finish ? BORDER_SHORT_R : BORDER_STRAIGHT;
    }
    // Outer corners: top-left, top-right, bottom-left, bottom-right.
    static const int kCorner[4][3] = {
        {N_TOP, N_LEFT, N_TOP_LEFT},
        {N_TOP, N_RIGHT, N_TOP_RIGHT},
        {N_BOTTOM, N_LEFT, N_BOTTOM_LEFT},
        {N_BOTTOM, N_RIGHT, N_BOTTOM_RIGHT},
    };
    // A corner needs both sides and the diagonal free. A lone cell, with mask 0, gets four
    // straight sides and four corners.
    for (int k = 0; k < 4; ++k) corners[k] = !has(kCorner[k][0]) && !has(kCorner[k][1]) && !has(kCorner[k][2]);
}

unsigned CM3::NeighbourMask(int col, int row) const {
    // The position in this table is the bit number that BorderPieces tests through the N_
    // constants, so the two orders must stay the same. Neighbours above and to the right set bits
    // 0 and 1, mask 3.
    static const int kOffsets[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    unsigned mask = 0;
    for (int i = 0; i < 8; ++i)
        if (GetCell(col + kOffsets[i][0], row + kOffsets[i][1])) mask |= 1u << i;
    return mask;
}

namespace {

// A quad of half the picture's size with its top-left at (x, y), turned by quarter turns
// clockwise (the picture's left edge ends at the top, right, bottom).
void DrawFramePiece(const CSprite* sprite, double x, double y, int quarterTurns, uint32_t colour) {
    if (!sprite || !g_pPyx) return;
    double w = sprite->width * 0.5, h = sprite->height * 0.5;
    // An odd number of turns lays the picture on its side: 64 by 16 is drawn 32 by 8 unturned and
    // 8 by 32 after one turn.
    if (quarterTurns % 2) std::swap(w, h);
    // The picture's corners top-left, top-right, bottom-right, bottom-left, in texture space.
    const float us[4] = {sprite->tu0, sprite->tu1, sprite->tu1, sprite->tu0};
    const float vs[4] = {sprite->tv0, sprite->tv0, sprite->tv1, sprite->tv1};
    const float xs[4] = {(float)x, (float)(x + w), (float)(x + w), (float)x};
    const float ys[4] = {(float)y, (float)y, (float)(y + h), (float)(y + h)};
    // The texture coordinates given here are placeholders; the loop below replaces them with the
    // turned ones.
    pyxQuad q = MakeQuad(xs, ys, sprite->texture, 0, 0, 1, 1, colour, PYX_BLEND_ALPHABLEND);
    for (int i = 0; i < 4; ++i) {
        // A clockwise turn puts picture corner (i - turns) at quad corner i.
        const int from = ((i - quarterTurns) % 4 + 4) % 4;
        q.v[i].tx = us[from];
        q.v[i].ty = vs[from];
    }
    g_pPyx->Gfx_RenderQuad(&q);
}

}  // namespace

void CM3::RenderBorder(double alpha) {
    // White with only the alpha varying, so the pictures keep their own colours. The frame fades
    // with the dimming, not with the cells.
    const uint32_t colour = ((uint32_t)(DimAlpha(alpha) * 255.0 + 0.5) << 24) | 0x00FFFFFFu;
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = Cells[M3CellIndex(c, r)];
            if (!cell) continue;
            int sides[4];
            bool corners[4];
            BorderPieces(NeighbourMask(c, r), sides, corners);
            const double X = cell->X, Y = cell->Y;
            const double sideX[4] = {X - 1, X + CellW - 3, X - 1, X - 11};
            const double sideY[4] = {Y - 11, Y - 1, Y + CellH - 3, Y - 1};
            // The side number doubles as the number of quarter turns: top 0, right 1, bottom 2,
            // left 3. Reordering the sides in BorderPieces would turn the pictures wrongly.
            for (int s = 0; s < 4; ++s)
                if (sides[s] >= 0) DrawFramePiece(BorderPictures[sides[s]], sideX[s], sideY[s], s, colour);
            const double cornerX[4] = {X - 15, X + 59, X - 15, X + 59};
            const double cornerY[4] = {Y - 15, Y - 15, Y + 59, Y + 59};
            // All four corners use the same picture unturned.
            for (int k = 0; k < 4; ++k)
                if (corners[k]) DrawFramePiece(BorderPictures[BORDER_CORNER], cornerX[k], cornerY[k], 0, colour);
        }
    }
}

// ---- the chain over an item -------------------------------------------------------------------

void CM3Item::RenderChain() {
    if (!Chained || ChainAppear <= 0.0 || !g_pM3) return;
    const CSprite* chain = g_pM3->Resources.Chain;
    // The chain goes with the board when it fades (hidden, intro, leaving).
    const double a = g_pM3->CellAlpha();
    // ChainAppear runs past 1: up to 1 the chain fades in, and beyond it only the additive copy
    // fades out again. At 0.5 both are at half strength; at 1.5 the chain is full and the glow is
    // back to 0.5.
    Draw(chain, X + 2, Y + 2, std::min(ChainAppear, 1.0) * a, 0.5);
    Draw(chain, X + 2, Y + 2, (ChainAppear <= 1.0 ? ChainAppear : 2.0 - ChainAppear) * a, 0.5, 0.0, true);
}

// ---- one layer of a cell ----------------------------------------------------------------------
// The cell's effects (fire, fog, hits, the cannon tile, dark fog, strikes) draw with the cell alpha
// like its items, so that none of them stays over the town once the board is hidden.

void CM3Cell::Render(int layer) {
    CM3* board = g_pM3;
    if (!board) return;
    const double a = board->CellAlpha();
    // Floor and walls take this second alpha, which a restart does not fade.
    const double aFloor = board->FloorAlpha();
    switch (layer) {
        case 0:
            RenderFloor(a, aFloor);
            return;
        case 1:
            if (CannonTileOn) {
                Draw(board->Resources.CannonTile, X, Y, (1.0 - CannonTileFade) * a, 0.5);
                if (CannonShotGlow > 0.0)
                    Draw(board->Resources.WhiteSquare, X, Y, (1.0 - CannonTileFade) * CannonShotGlow, 0.5, 0.0, true);
            }
            return;
        case 3:
            // While the cannon tile is on, it takes the place of the fire picture and its
            // particles on the next layer.
            if (Attr[A_DisableFire] && !CannonTileOn) Draw(board->Resources.DisableFire, X - 11, Y - 10, a);
            return;
        case 4:
            if (Attr[A_DisableFire] && !CannonTileOn) {
                RenderSystem(DisableFireSystems[0], a);
                RenderSystem(DisableFireSystems[1], a);
            }
            return;
        case 5:
            RenderButtons(a);
            return;
        case 6:
            RenderSelection(a);
            return;
        case M3_LAYER_FIRE:
            RenderSystem(FireSystems[0], a);
            RenderSystem(FireSystems[1], a);
            return;
        case M3_LAYER_CHAIN:
            // A cell can hold one piece while another is moving in, and both may carry a chain.
            if (Item) Item->RenderChain();
            if (IncomingItem) IncomingItem->RenderChain();
            return;
        case 21:
            RenderIce(a);
            return;
        case 23:
            // Shadows have a layer of their own below the walls, so that a cell drawn later cannot
            // cast its shadow over a neighbour's wall.
            RenderWalls(true, aFloor);
            return;
        case 24:
            RenderWalls(false, aFloor);
            return;
        case 26:
            RenderSystem(FogSystem, a);
            return;
        case M3_LAYER_ZHUK:
            RenderZhuk(a);
            RenderToggleSpace(a);
            return;
        case 28:
            if (HitEffect) {
                RenderSystem(HitSystems[0], a);
                RenderSystem(HitSystems[1], a);
            }
            if (CannonTileOn) {
                RenderSystem(CannonTileFx[0], a);
                RenderSystem(CannonTileFx[1], a);
            }
            return;
        case 33:
            RenderSystem(BlackFogSystem, BlackFogAlpha * a);
            RenderSystem(ActivatorSystem, a);
            RenderSystem(StrikeSystem, a);
            return;
        default:
            // Layers without a case above reach the items only if they are item layers.
            if (M3IsItemLayer(layer)) RenderItems(layer);
            return;
    }
}

void CM3Cell::RenderFloor(double a, double aFloor) {
    CM3* board = g_pM3;
    Draw(board->BorderPictures[CM3::BORDER_TILES_BACK], X - 1, Y - 1, aFloor, 0.5);
    // Checkerboard: the parity of Col + Row picks the tile set, so (2,3) with sum 5 takes set 1.
    // RenderSelection uses the same rule to find the matching selected picture.
    const CM3::TileSet& set = board->TileSets[(Col + Row) % 2 == 0 ? 0 : 1];
    Draw(set.tile, X + 1, Y + 1, aFloor, 0.5);
    // The group is used as an index into Toggle, so values other than 0 and 1 must be stopped
    // here.
    if (StrikeValue > 0.0 && (StrikeGroup == 0 || StrikeGroup == 1))
        Draw(board->Resources.Toggle[StrikeGroup].Blocker, X - 0.5, Y - 0.5, StrikeValue * a);
    if (HasButton && (ButtonColour == 1 || ButtonColour == 2)) {
        // A pressed button fades by its own timer instead of the cell alpha.
        const double alpha = ButtonPressed ? ButtonTimer : a;
        const CSprite* picture = board->Resources.Button[ButtonColour - 1];
        Draw(picture, X, Y, alpha);
        // Buttons of the active bomb colour get an additive copy that pulses with BombGlow, at 0.3
        // of the button's alpha when BombGlow is 1.
        if (ButtonColour == board->ActiveBombColour) Draw(picture, X, Y, board->BombGlow * alpha * 0.3, 1.0, 0.0, true);
    }
}

void CM3Cell::RenderButtons(double a) {
    CM3* board = g_pM3;
    const CM3Resources& R = board->Resources;
    if (HasButton && !CannonTileOn) {
        const double alpha = ButtonPressed ? ButtonTimer : a;
        if (ButtonColour == 3) {
            Draw(R.IceBombCenter, X, Y, alpha);
            // Up, left, right, down: Snow and the positions in the next table follow this order.
            // Snow is drawn only towards neighbours that exist.
            const int step[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
            const double at[4][2] = {{X, Y - 64}, {X - 64, Y}, {X + 64, Y}, {X, Y + 64}};
            for (int i = 0; i < 4; ++i)
                if (board->GetCell(Col + step[i][0], Row + step[i][1])) Draw(R.Snow[i], at[i][0], at[i][1], alpha);
        }
        const CSprite* picture = ButtonColour == 3 ? R.IceBombCenter
                                 : (ButtonColour == 1 || ButtonColour == 2) ? R.Button[ButtonColour - 1] : nullptr;
        Draw(picture, X, Y, alpha);
        if (ButtonColour == board->ActiveBombColour) Draw(picture, X, Y, board->BombGlow * alpha * 0.3, 1.0, 0.0, true);
        RenderSystem(ButtonSystems[0], alpha);
        RenderSystem(ButtonSystems[1], alpha);
    }
    // Outside the button test, so these systems still draw when the cell has no button.
    RenderSystem(ClearSystems[0], 1.0);
    RenderSystem(ClearSystems[1], 1.0);
}

void CM3Cell::RenderSelection(double a) {
    CM3* board = g_pM3;
    if (!board->HasSelection || board->SelectedCol != Col || board->SelectedRow != Row) return;
    // The mark is weakened where it would hide what lies in the cell: to 0.2 over a button, to 0.5
    // over a bonus. The button is tested first and wins when both are present.
    double alpha = a;
    if (HasButton) alpha = a * 0.2;
    else if (CM3Item::GetType(Item) == M3_ITEM_BONUS) alpha = a * 0.5;
    Draw(board->TileSets[(Col + Row) % 2 == 0 ? 0 : 1].selected, X - 2, Y - 2, alpha);
}

void CM3Cell::RenderItems(int layer) {
    // The under part goes first, so the item's own drawing on the same layer covers it.
    if (layer == M3_LAYER_ITEM_UNDER && Item) Item->RenderUnder(layer);
    if (Item) Item->Render(layer);
    if (IncomingItem) IncomingItem->Render(layer);
    // On the lightning layer the toggle buttons and bonuses of the cell draw their lightnings.
    if (layer == M3_LAYER_LIGHTNING && CM3Item::GetType(Item) == M3_ITEM_BONUS)
        static_cast<CM3BonusItem*>(Item)->RenderLightnings();
    // The type test is what makes the cast valid; Item is a plain CM3Item pointer.
    if (layer == M3_LAYER_LIGHTNING && CM3Item::GetType(Item) == M3_ITEM_TOGGLEBUTTON)
        static_cast<CM3ToggleButtonItem*>(Item)->RenderLightnings();
}

void CM3Cell::RenderIce(double a) {
    CM3* board = g_pM3;
    // CellAlpha ignores an exit that leads to a restart, so this factor is what fades the ice
    // then. In other exits both factors apply: ExitTime 0.5 gives 0.5 * 0.5 = 0.25.
    const double a2 = board->ExitRunning ? 1.0 - board->ExitTime : 1.0;
    const CSprite* ice = board->Resources.Ice;
    if (HasIce) Draw(ice, X - 2, Y - 2, a2 * a, 0.5);
    // New ice fades in while IceTimer goes from 1.0 to 1.5: at 1.25 it is half visible, and below
    // 1.0 the clamp keeps it hidden.
    if (IcePending) Draw(ice, X - 2, Y - 2, Clamp01((IceTimer - 1.0) * 2.0) * a * a2, 0.5);
    RenderSystem(IceSystem, a2 * a);
}

void CM3Cell::RenderWalls(bool shadows, double aFloor) {
    CM3* board = g_pM3;
    // Kinds other than 1 to 3 give no picture, and Draw then skips them.
    auto picture = [&](int kind) -> const CSprite* {
        switch (kind) {
            case 1: return board->BorderPictures[shadows ? CM3::BORDER_WALL_SHADOW : CM3::BORDER_WALL];
            case 2: return board->BorderPictures[shadows ? CM3::BORDER_STONES_SHADOW : CM3::BORDER_STONES];
            case 3: return board->BorderPictures[shadows ? CM3::BORDER_BOARDS_SHADOW : CM3::BORDER_BOARDS];
            default: return nullptr;
        }
    };
    // One set of upright pictures serves both walls; the bottom wall turns it by a quarter. The
    // shadow keeps one offset for all kinds, while the wall itself is shifted slightly for kind 1.
    if (BottomWallOn) {
        const int kind = BottomWallKind;
        const double alpha = GetBottomWallAlpha() * aFloor;
        if (shadows) Draw(picture(kind), X + 16, Y + 14, alpha, 0.5, kPi / 2);
        else Draw(picture(kind), X + 11 + (kind == 1 ? -3 : 0), Y + 9 + (kind == 1 ? -2 : 0), alpha, 0.5, kPi / 2);
    }
    if (RightWallOn) {
        const int kind = RightWallKind;
        const double alpha = GetRightWallAlpha() * aFloor;
        if (shadows) Draw(picture(kind), X + 45, Y - 19, alpha, 0.5);
        else Draw(picture(kind), X + 40 + (kind == 1 ? -2 : 0), Y - 24 + (kind == 1 ? 2 : 0), alpha, 0.5);
    }
}

void CM3Cell::RenderToggleSpace(double a) {
    // Groups count from 1 here but index Toggle from 0, so the range test must stand before the
    // lookup.
    if (!IsToggleSpace || (ToggleGroup != 1 && ToggleGroup != 2)) return;
    CM3* board = g_pM3;
    const M3ToggleGroupRes& res = board->Resources.Toggle[ToggleGroup - 1];
    Draw(res.SpaceOn, X, Y, ToggleSpaceAlpha * a);
    const double phase = board->ToggleButtonPhase();
    // The sine swings the bracket between 0.4 and 1.0, and the final 0.5 brings the glow to
    // 0.2..0.5 at full alpha. Group 2 is shifted by half a turn, so it is weakest when group 1 is
    // brightest.
    const double glow = (0.7 + 0.3 * std::sin((ToggleGroup - 1) * kPi + 6.0 * phase)) * a * ToggleSpaceAlpha * 0.5;
    Draw(board->Resources.BlendGemBlocker, X, Y, glow, 1.0, 0.0, true);
}
