/*
 * Implements an obstacle that breaks when a neighbouring cell is hit, unless the hit comes from
 * its shielded side. HitBoxes turns a hit mask into either Removing or a shield shake, Update lets
 * the shake die down, and Render turns what is left of it into a picture offset. Kill swaps the
 * picture for debris and an explosion effect, which Update waits for before the item is finished.
 * The four cell queries at the end let other code, such as the bottle's burst, respect the
 * shields.
 */
#include "match3/items/CM3BoxItem.h"

#include "framework/Globals.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

double Clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

// Moves v towards 0 by step, stopping at 0.
double Decay(double v, double step) {
    if (v > 0.0) return std::max(v - step, 0.0);
    if (v < 0.0) return std::min(v + step, 0.0);
    return 0.0;
}

// Accepts a null cell and returns null for anything but a box, so the shield queries below simply
// answer false there.
const CM3BoxItem* BoxOf(const CM3Cell* cell) {
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_BOX ? static_cast<const CM3BoxItem*>(cell->Item) : nullptr;
}

}  // namespace

CM3BoxItem::CM3BoxItem(int variant)
    : Variant(0), Tilt(0.0), ShieldSide(0), ShieldShakeX(0.0), ShieldShakeY(0.0), ExplosionFx(nullptr),
      Appearing(1), AppearTime(0.0) {
    Type = M3_ITEM_BOX;
    if (variant < M3_BOX_PLAIN || variant > M3_BOX_RANDOM_PICTURE) variant = M3_BOX_PLAIN;
    // Variant picks one of three pictures and is rolled just for the random kind; other boxes keep
    // picture 0. The clamp keeps the index inside the Barrel array.
    if (variant == M3_BOX_RANDOM_PICTURE && g_pPyx) Variant = std::min(std::max(g_pPyx->Random_Int(0, 2), 0), 2);
    if (g_pPyx) Tilt = g_pPyx->Random_Float(-0.1f, 0.1f);
    // The four shield kinds share their numbers with the shield sides, so the variant can be
    // stored directly. Changing the enum order would break this range test.
    if (variant >= M3_BOX_SHIELD_RIGHT && variant <= M3_BOX_SHIELD_BOTTOM) ShieldSide = variant;
    if (g_pM3) g_pM3->HasBoxes = true;
}

CM3BoxItem::~CM3BoxItem() { delete ExplosionFx; }

double CM3BoxItem::ShieldAngle(int side) {
    switch (side) {
        case M3_BOX_SHIELD_RIGHT: return kPi / 2.0;
        case M3_BOX_SHIELD_LEFT: return -kPi / 2.0;
        case M3_BOX_SHIELD_BOTTOM: return kPi;
        default: return 0.0;
    }
}

void CM3BoxItem::Update(double dt) {
    // An explosion that could not be started leaves the pointer null, and the dying box then
    // finishes on its next update instead of waiting.
    if (Dying && !ExplosionFx) Finished = 1;
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    UpdateOwnedEffect(ExplosionFx, dt);
    CM3Item::Update(dt);
    // The shake loses one unit per second, so the 2.0 set by HitBoxes lasts two seconds.
    ShieldShakeX = Decay(ShieldShakeX, dt);
    ShieldShakeY = Decay(ShieldShakeY, dt);
}

double CM3BoxItem::Alpha() const {
    // The box stays invisible for 0.3 s and is opaque at 1 s; at 0.65 s alpha is 0.35 / 0.7 = 0.5.
    double alpha = Appearing ? Clamp01((AppearTime - 0.3) / 0.7) : 1.0;
    if (!g_pM3) return alpha;
    // Leaving the board replaces the appear fade with its mirror image: ExitTime 0.35 gives 0.5,
    // and from 0.7 on the box is invisible.
    if (g_pM3->ExitRunning) alpha = Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7);
    if (g_pM3->HudState != 0) alpha *= g_pM3->HudFade;
    return alpha;
}

void CM3BoxItem::Render(int layer) {
    if (layer != 20 && layer != M3_LAYER_DYING) return;
    // The explosion takes the place of the box and its shield, so nothing else is drawn while it
    // exists.
    if (ExplosionFx) {
        ExplosionFx->Render(M3HudAlpha());
        return;
    }
    if (Dying || !g_pM3) return;
    const double alpha = Alpha();
    const double cellW = g_pM3->CellW, cellH = g_pM3->CellH;
    const CM3Resources& res = g_pM3->Resources;
    const CSprite* box = res.Barrel[std::min(std::max(Variant, 0), 2)];
    double left = X, top = Y;
    if (box) {
        double w, h;
        box->GetSize(&w, &h);
        // Pictures are drawn at half size, and the excess over the cell is split between both
        // sides: a width of 120 in a cell of 50 gives 60, so left is X - 5.
        left = X - (w / 2.0 - cellW) / 2.0;
        top = Y - (h / 2.0 - cellH) / 2.0;
        box->Render(left, top, alpha, 0.5, Tilt);
    }
    if (ShieldSide == 0) return;
    if (res.ShieldHub) res.ShieldHub->Render(left - 5.0, top - 5.0, alpha, 0.5);
    if (res.ShieldTop) {
        // The remaining shake is both amplitude and phase. At 2.0 the sine is at 12 pi, so the
        // shield starts from rest, then swings three times a second with a shrinking reach.
        const double sx = ShieldShakeX * std::sin(std::fabs(6.0 * kPi * ShieldShakeX));
        const double sy = ShieldShakeY * std::sin(std::fabs(6.0 * kPi * ShieldShakeY));
        res.ShieldTop->Render(left - 5.0 + sx, top - 5.0 + sy, alpha, 0.5, ShieldAngle(ShieldSide));
    }
}

void CM3BoxItem::Kill() {
    KillIntoDyingList();
    if (!g_pM3) return;
    CM3Resources& res = g_pM3->Resources;
    g_pM3->PlaySound(M3_SND_BOX_EXPLOSION);
    g_pM3->DebrisList.push_back(new CItemDebris(X, Y, &res.Pieces[M3_PIECES_BOX]));
    ExplosionFx = CM3Cell::StartSystem(res.BoxExplosion, X + g_pM3->CellW / 2, Y + g_pM3->CellH / 2);
}

// ---- the board's side of the boxes ------------------------------------------------------------

void CM3::HitBoxes(const M3HitMask& mask) {
    // Below, above, right, left: the side each neighbour lies on, as a shield side.
    static const struct {
        int dc, dr, side;
    } kNeighbours[4] = {{0, 1, M3_BOX_SHIELD_BOTTOM}, {0, -1, M3_BOX_SHIELD_TOP}, {1, 0, M3_BOX_SHIELD_RIGHT},
                        {-1, 0, M3_BOX_SHIELD_LEFT}};
    for (int c = 0; c < M3_COLS; ++c) {
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_BOX) continue;
            // A box in a cell with one of these states ignores hits around it.
            if (cell->FogBlocks || cell->HasIce || cell->ZhukState != 0 || cell->IsToggleSpace) continue;
            CM3BoxItem* box = static_cast<CM3BoxItem*>(cell->Item);
            for (const auto& n : kNeighbours) {
                // Once one side has broken the box, the remaining sides are skipped, so a shield
                // checked later neither shakes nor sounds.
                if (box->Removing) break;
                if (!mask.At(c + n.dc, r + n.dr)) continue;
                // Walls are stored on a cell's right and bottom edges, so the left and upper ones
                // are read from the neighbour.
                const bool wall = n.dc > 0   ? CM3Cell::HasRightWall(cell)
                                  : n.dc < 0 ? CM3Cell::HasRightWall(GetCell(c - 1, r))
                                  : n.dr > 0 ? CM3Cell::HasBottomWall(cell)
                                             : CM3Cell::HasBottomWall(GetCell(c, r - 1));
                if (wall) continue;
                // A plain box has side 0, which matches no neighbour, so a hit from any direction
                // breaks it. With the shield on the right (1), a hit from below (4) breaks it and
                // one from the right shakes it.
                if (n.side != box->ShieldSide) {
                    box->Removing = 1;
                    continue;
                }
                switch (box->ShieldSide) {
                    case M3_BOX_SHIELD_RIGHT: box->ShieldShakeX = -2.0; break;
                    case M3_BOX_SHIELD_LEFT: box->ShieldShakeX = 2.0; break;
                    case M3_BOX_SHIELD_TOP: box->ShieldShakeY = 2.0; break;
                    default: box->ShieldShakeY = -2.0; break;
                }
                PlaySound(M3_SND_SHIELD_HIT);
            }
        }
    }
}

// These queries look at type and side alone, so a box already marked Removing still shields until
// it leaves the cell.
bool CM3Cell::HasBoxShieldRight() const { return BoxOf(this) && BoxOf(this)->ShieldSide == M3_BOX_SHIELD_RIGHT; }
bool CM3Cell::HasBoxShieldTop() const { return BoxOf(this) && BoxOf(this)->ShieldSide == M3_BOX_SHIELD_TOP; }
bool CM3Cell::HasBoxShieldLeft() const { return BoxOf(this) && BoxOf(this)->ShieldSide == M3_BOX_SHIELD_LEFT; }
bool CM3Cell::HasBoxShieldBottom() const { return BoxOf(this) && BoxOf(this)->ShieldSide == M3_BOX_SHIELD_BOTTOM; }
