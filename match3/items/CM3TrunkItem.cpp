/*
 * Reads a trunk's contents from a text parameter and, once opened, sends each of them flying to
 * its cell. ParseParam fills ContentList and NeedCells; Open, which works only in State 1, gives
 * every entry a flyer; Update moves the flyers and calls Release on arrival, where MakeItem builds
 * the item. When no entry is left waiting, the trunk's two by two block is marked Removing. An
 * entry's own state is 1 in flight and 2 once delivered. The trunk owns its entries, their flyers
 * and an item parked in ReleasedItem until it is popped.
 */
#include "match3/items/CM3TrunkItem.h"

#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/Math2D.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3DropItem.h"
#include "match3/items/CM3FireSourceItem.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3StoneItem.h"
#include "match3/items/CM3Zhuk.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

// ParseParam passes the index of the word it found to AddContent, so the order here must match the
// K_ constants.
const char* const CM3TrunkItem::kKeywords[K_COUNT] = {"Coin", "Key",  "Drop",   "Fire", "Need", "Bonus",
                                                      "Item", "Stone", "Button", "Bomb", "Box",  "Zhuk"};

namespace {

double Clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

// Reads a decimal number at text[pos] (no sign); false when there is no digit there. Numbers too
// large for an int are clamped, so they fall out of every range.
bool ReadNumber(const std::string& text, size_t* pos, int* value) {
    size_t p = *pos;
    if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
    long long v = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        // Clamping after each digit keeps the long long from overflowing on a long run of digits.
        v = std::min(v * 10 + (text[p] - '0'), (long long)INT_MAX);
        ++p;
    }
    *value = (int)v;
    *pos = p;
    return true;
}

// After "name=" from pos: a number a and, with "-", a second b (else b = a). False when the
// name or its number is missing; pos moves past what was read.
bool ReadRange(const std::string& text, const char* name, size_t* pos, int* a, int* b) {
    const size_t at = text.find(name, *pos);
    if (at == std::string::npos) return false;
    size_t p = at + std::strlen(name);
    if (!ReadNumber(text, &p, a)) {
        *pos = p;
        return false;
    }
    *b = *a;
    if (p < text.size() && text[p] == '-') {
        size_t q = p + 1;
        // A dash counts only with a number after it: "2-4" gives 2 and 4, while "2-" gives 2 and 2
        // and leaves the dash unread.
        if (ReadNumber(text, &q, b)) p = q;
    }
    *pos = p;
    return true;
}

}  // namespace

CM3TrunkItem::CM3TrunkItem()
    : Appearing(1), AppearTime(0.0), HasContent(0), State(0), LockAlpha(1.0), JitterTime(0.0), Pulse(0.0),
      Glow(0.0), PulsePhase(0.0), JitterX2(0.0), JitterY2(0.0), JitterX(0.0), JitterY(0.0), ActiveFade(0.0),
      TilePulseTime(0.0), Tilt(0.0), TiltPhase(0.0), ActivationFx(nullptr), ReleasedItem(nullptr) {
    Type = M3_ITEM_TRUNK;
}

CM3TrunkItem::~CM3TrunkItem() {
    for (Content* c : ContentList) {
        delete c->flyer;
        delete c;
    }
    delete ActivationFx;
    delete ReleasedItem;
}

bool CM3TrunkItem::AddContent(int keyword, int value, int x, int y) {
    // The entry is built on the stack and copied to the heap only when its value is valid, so a
    // refusal leaves ContentList unchanged. Each accepted keyword fills one field, which MakeItem
    // and Release later test to find the kind.
    Content c;
    switch (keyword) {
        case K_Coin:
            if (value < M3_COIN_PLAIN || value > M3_COIN_WITHBUG) return false;
            c.CoinKind = value;
            break;
        case K_Key: c.Key = 1; break;
        case K_Drop: c.Drop = 1; break;
        case K_Fire: c.Fire = 1; break;
        case K_Bonus: c.Bonus = 1; break;
        case K_Item:
            if (value < 1 || value > 9) return false;
            c.ItemColour = value;
            break;
        case K_Stone:
            if (value != CM3StoneItem::kPlain && value != CM3StoneItem::kBomb) return false;
            c.StoneState = value;
            break;
        case K_Button:
            if (value < 1 || value > 2) return false;
            c.ButtonColour = value;
            break;
        case K_Bomb:
            if (value < 1 || value > 2) return false;
            c.BombColour = value;
            break;
        case K_Box:
            if (value < M3_BOX_PLAIN || value > M3_BOX_SHIELD_BOTTOM) return false;
            c.BoxVariant = value == M3_BOX_PLAIN ? M3_BOX_RANDOM_PICTURE : value;
            break;
        case K_Zhuk:
            if (!IsValidZhukKind(value)) return false;
            c.ZhukKind = value;
            break;
        default:
            return false;
    }
    c.x = x;
    c.y = y;
    ContentList.push_back(new Content(c));
    return true;
}

void CM3TrunkItem::ParseParam(std::string param, int* coinsNeeded) {
    if (param.empty()) return;
    HasContent = 1;
    // Without its spaces, "Stone2 x=2-3 y=4" reads as keyword Stone, value 2, columns 2 to 3 and
    // row 4, which adds two bomb stones.
    param.erase(std::remove(param.begin(), param.end(), ' '), param.end());
    if (param.size() > kMaxParamLength) param.resize(kMaxParamLength);
    size_t pos = 0;
    while (pos < param.size()) {
        size_t best = std::string::npos;
        int keyword = -1;
        for (int k = 0; k < K_COUNT; ++k) {
            const size_t at = param.find(kKeywords[k], pos);
            // npos is the largest size_t, so a word that is not found never wins and the earliest
            // word in the text is taken.
            if (at < best) {
                best = at;
                keyword = k;
            }
        }
        if (keyword < 0) return;
        pos = best + std::strlen(kKeywords[keyword]);
        // Only one character is read as the value, so it must be a single digit; Key, Drop, Fire
        // and Bonus ignore it in AddContent.
        const int value = pos < param.size() ? param[pos] - '0' : -1;
        int a, b, c, d;
        if (!ReadRange(param, "x=", &pos, &a, &b)) continue;
        if (!ReadRange(param, "y=", &pos, &c, &d)) continue;
        // Each end must lie on the grid; a rectangle given backwards covers no cell.
        if (!M3InGrid(a, c) || !M3InGrid(b, d)) continue;
        if (keyword == K_Need) {
            // Need records only the first cell of its rectangle and creates no content.
            NeedCells.push_back({a, c});
            continue;
        }
        // A coin aimed at a hole is never released, so the level does not wait for it.
        for (int r = c; r <= d; ++r)
            for (int col = a; col <= b; ++col)
                if (AddContent(keyword, value, col, r) && keyword == K_Coin && value != M3_COIN_RIGHT && coinsNeeded &&
                    (!g_pM3 || g_pM3->GetCell(col, r)))
                    ++*coinsNeeded;
    }
}

void CM3TrunkItem::Open() {
    // Opening works once: State moves to 2 below, and a further call returns here unless something
    // sets State to 1 again.
    if (State != 1 || !g_pM3) return;
    for (Content* c : ContentList) {
        delete c->flyer;
        c->flyer = new CFlyer();
        if (CPsParam* head = g_pM3->Resources.FromTrunk) {
            c->flyer->headEffect = new CParticleSystem();
            // A failed Init only drops the head effect; the flight is started all the same.
            if (!c->flyer->headEffect->Init(head)) {
                delete c->flyer->headEffect;
                c->flyer->headEffect = nullptr;
            }
        }
        double tx, ty;
        g_pM3->CellToScreen(c->x, c->y, &tx, &ty);
        c->flyer->StartArc(X + 54, Y + 54, tx + g_pM3->CellW / 2.0, ty + g_pM3->CellH / 2.0, 0x98E742);
        c->state = 1;
    }
    State = 2;
    for (int col = 0; col < M3_COLS; ++col)
        for (int row = 0; row < M3_ROWS; ++row) {
            CM3Cell* cell = g_pM3->GetCell(col, row);
            // The other trunks go back to State 0, in which Open does nothing and Update clears
            // the shaking, pulse and tilt.
            if (cell && cell->Item != this && CM3Item::GetType(cell->Item) == M3_ITEM_TRUNK)
                static_cast<CM3TrunkItem*>(cell->Item)->State = 0;
        }
}

CM3Item* CM3TrunkItem::PopReleasedItem() {
    CM3Item* item = ReleasedItem;
    if (!item) return nullptr;
    // Clearing the pointer hands the item to the caller, who must place or delete it; otherwise
    // the destructor would delete it as well.
    ReleasedItem = nullptr;
    if (g_pM3) g_pM3->PlaySound(M3_SND_ITEM_FROM_TRUNK);
    return item;
}

CM3Item* CM3TrunkItem::MakeItem(const Content& e) const {
    if (e.CoinKind) {
        CM3CoinItem* coin = new CM3CoinItem();
        coin->SetKind(e.CoinKind);
        return coin;
    }
    if (e.Key) return new CM3KeyItem();
    if (e.Drop) return new CM3KapljaItem();
    if (e.Fire) return new CM3FireSourceItem();
    if (e.Bonus) {
        CM3BonusItem* bonus = new CM3BonusItem();
        bonus->SetKind(M3_BONUS_ROCKET, false);
        return bonus;
    }
    // Item values count from 1 and colours from 0, so Item3 gives colour 2.
    if (e.ItemColour) return CM3StandartItem::Create(e.ItemColour - 1, nullptr, false);
    if (e.StoneState) {
        CM3StoneItem* stone = new CM3StoneItem();
        stone->SetState(e.StoneState);
        return stone;
    }
    if (e.ButtonColour) {
        CM3BombButtonItem* button = new CM3BombButtonItem();
        button->SetColour(e.ButtonColour);
        return button;
    }
    if (e.BombColour) {
        CM3BombBombButtonItem* bomb = new CM3BombBombButtonItem();
        bomb->SetColour(e.BombColour);
        return bomb;
    }
    if (e.BoxVariant) return new CM3BoxItem(e.BoxVariant);
    return nullptr;
}

void CM3TrunkItem::Release(Content& e) {
    if (e.ZhukKind) {
        g_pM3->SpawnZhuk(e.x, e.y, e.ZhukKind);
        return;
    }
    // A target cell that is a hole takes no item.
    CM3Cell* cell = g_pM3->GetCell(e.x, e.y);
    if (!cell) return;
    CM3Item* item = MakeItem(e);
    if (!item) return;
    if (e.Drop) cell->Attr[CM3Cell::A_Kaplja] = 1;
    item->Col = item->TargetCol = e.x;
    item->Row = item->TargetRow = e.y;
    item->X = cell->X;
    item->Y = cell->Y;
    item->Sparkle = 1;
    item->Countdown = 1.0;
    const bool intoTrunk = CM3Item::GetType(cell->Item) == M3_ITEM_TRUNK;
    if (cell->Item && !intoTrunk) {
        CM3Item* old = cell->Item;
        // The old item is taken out of the cell before it is killed, so the cell no longer points
        // to it when the new one moves in.
        cell->Item = nullptr;
        old->Kill();
    }
    if (cell->IncomingItem) cell->DeleteItem(true);
    // A trunk still standing on the target cell keeps its place; the item waits in its
    // ReleasedItem, and the sound is left to PopReleasedItem.
    if (intoTrunk) {
        CM3TrunkItem* owner = static_cast<CM3TrunkItem*>(cell->Item);
        // A second item released into the same trunk cell takes the place of the first.
        delete owner->ReleasedItem;
        owner->ReleasedItem = item;
        return;
    }
    cell->Item = item;
    g_pM3->PlaySound(M3_SND_ITEM_FROM_TRUNK);
}

void CM3TrunkItem::Update(double dt) {
    if (ActivationFx) ActivationFx->Update((float)dt);
    if (Dying) {
        Finished = 1;
        return;
    }
    // Only a trunk that was given a parameter runs the rest; trunk cells without content stand
    // still until they are removed.
    if (!HasContent || !g_pM3) return;
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    bool pending = false;
    for (Content* c : ContentList) {
        if (c->flyer) c->flyer->Update(dt);
        if (c->flyer && c->flyer->arrived && c->state < 2) {
            // State 2 keeps the entry from being released again on the next update, since its
            // arrived flyer is not deleted here.
            c->state = 2;
            Release(*c);
        }
        if (c->state < 2) pending = true;
    }
    if (!pending && !Removing) {
        for (int i = 0; i < 4; ++i) {
            // The steps visit offsets (0, 0), (0, 1), (1, 0) and (1, 1), so the whole block goes
            // together. A trunk whose ContentList is empty has nothing pending and gets here on
            // its first full update.
            CM3Cell* cell = g_pM3->GetCell(Col + i / 2, Row + i % 2);
            if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_TRUNK) cell->Item->Removing = 1;
        }
    }
    if (State == 1) {
        JitterTime += dt;
        while (JitterTime >= 0.05) {
            JitterTime -= 0.05;
            if (g_pPyx) {
                JitterX = g_pPyx->Random_Float(-0.3f, 0.3f);
                JitterY = g_pPyx->Random_Float(-0.3f, 0.3f);
                JitterX2 = g_pPyx->Random_Float(-0.5f, 0.5f);
                JitterY2 = g_pPyx->Random_Float(-0.5f, 0.5f);
            }
        }
        PulsePhase += 6.0 * dt;
        Pulse = 1.0 + 0.01 * std::sin(PulsePhase);
        // The quarter turn back makes the glow start at 0 when PulsePhase is 0; it then swings
        // between 0 and 0.2.
        Glow = (0.2 * std::sin(PulsePhase - 3.14159265358979 / 2) + 0.2) / 2.0;
        TiltPhase += 5.0 * dt;
        Tilt = 0.15 * std::sin(TiltPhase);
    } else if (State == 0) {
        JitterTime = PulsePhase = Glow = TiltPhase = Tilt = 0.0;
        JitterX = JitterY = JitterX2 = JitterY2 = 0.0;
        Pulse = 1.0;
    } else {
        // After opening, the lid, lock and hinge fade out within a second while the body stays.
        LockAlpha = std::max(LockAlpha - dt, 0.0);
        Tilt = 0.0;
    }
    if (State == 1) {
        if (!ActivationFx && g_pM3->Resources.TrunkActivated) {
            ActivationFx = new CBeamSystem();
            if (!ActivationFx->Init(g_pM3->Resources.TrunkActivated)) {
                delete ActivationFx;
                ActivationFx = nullptr;
            }
        }
        // ActiveFade is exactly 0 only before the first step and after a full fade out, which the
        // clamp below guarantees, so the effect is fired once as activity starts. The test must
        // come before ActiveFade grows.
        if (ActivationFx && ActiveFade == 0.0) ActivationFx->FireAt((float)(X + g_pM3->CellW), (float)(Y + g_pM3->CellH));
        ActiveFade += dt;
    } else {
        ActiveFade -= dt;
    }
    ActiveFade = Clamp01(ActiveFade);
    TilePulseTime += dt;
}

void CM3TrunkItem::RenderBody(double a) {
    const CM3Resources& res = g_pM3->Resources;
    // Picture point p -> (p - (54, 54)) * Pulse / 2 + (27, 27) + (X + JitterX - 10, Y + JitterY - 10);
    // in a product the right-hand matrix applies first.
    matrix3f toCentre, scale, back, place;
    matrix3f::Translation(&toCentre, -54.0f, -54.0f);
    matrix3f::Scale(&scale, (float)(Pulse / 2.0), (float)(Pulse / 2.0));
    matrix3f::Translation(&back, 27.0f, 27.0f);
    matrix3f::Translation(&place, (float)(X + JitterX - 10.0), (float)(Y + JitterY - 10.0));
    // With Pulse 1 and no jitter, picture point (0, 0) lands on (X - 10, Y - 10) and (108, 108) on
    // (X + 44, Y + 44).
    const matrix3f body = place * back * scale * toCentre;
    // The lid shakes on its own after the body transform; the lock swings about its shackle
    // (95, 126) before it.
    matrix3f shake, swing;
    matrix3f::Translation(&shake, (float)JitterX2, (float)JitterY2);
    matrix3f::RotationAround(&swing, (float)Tilt, 95.0f, 126.0f);
    const matrix3f lid = shake * body;
    const matrix3f lock = body * swing;
    const double lidAlpha = LockAlpha * a;
    struct Part {
        CSprite* picture;
        const matrix3f* m;
        double alpha;
    } parts[4] = {{res.Trunk, &body, a}, {res.TrunkCap, &lid, lidAlpha}, {res.TrunkLock, &lock, lidAlpha},
                  {res.TrunkHinge, &body, lidAlpha}};
    for (const Part& p : parts) {
        if (!p.picture) continue;
        p.picture->RenderTransformed(*p.m, p.alpha, false);
        // The glow pass is scaled by the part's own alpha, so it fades together with the part.
        if (Glow > 0.0) p.picture->RenderTransformed(*p.m, p.alpha * Glow, true);
    }
}

void CM3TrunkItem::Render(int layer) {
    if (!HasContent || !g_pM3) return;
    if (layer == M3_LAYER_LIGHTNING) {
        for (Content* c : ContentList)
            if (c->flyer) c->flyer->Render(M3HudAlpha());
        return;
    }
    if (layer == 2) {
        CSprite* tile = g_pM3->Resources.TrunkTile;
        if (!tile || ActiveFade <= 0.0) return;
        // The cells around the block, each with the trunk cell it touches.
        static const int kAround[8][4] = {{-1, 0, 0, 0}, {-1, 1, 0, 1}, {0, -1, 0, 0}, {1, -1, 1, 0},
                                          {2, 0, 1, 0},  {2, 1, 1, 1},  {0, 2, 0, 1},  {1, 2, 1, 1}};
        // The tile alpha swings between 0.1 and 0.7 before the two fades are applied.
        const double alpha = (0.4 + 0.3 * std::sin(4.0 * TilePulseTime)) * ActiveFade * M3HudAlpha();
        for (const auto& n : kAround) {
            const int c = Col + n[0], r = Row + n[1];
            if (!g_pM3->IsItemIdleAt(c, r)) continue;
            // The wall test starts from the trunk cell that touches the tile, not from Col, Row,
            // because a wall may close off only part of the block's edge. For Col 3, Row 5 the
            // entry {2, 1, 1, 1} tests cell (5, 6) against trunk cell (4, 6).
            const CM3Cell* own = g_pM3->GetCell(Col + n[2], Row + n[3]);
            if (CM3::WallBetween(own, c - (Col + n[2]), r - (Row + n[3]))) continue;
            double x, y;
            g_pM3->CellToScreen(c, r, &x, &y);
            tile->Render(x, y, alpha, 1.0, 0.0, true);
        }
        return;
    }
    if ((layer != 12 && layer != M3_LAYER_DYING) || Finished) return;
    // The body appears between 0.3 and 1 s and, on exit, is gone at ExitTime 0.7. The Removing
    // case comes last because its fade replaces the others.
    double a = Appearing ? Clamp01((AppearTime - 0.3) / 0.7) : 1.0;
    if (g_pM3->ExitRunning) a = Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7);
    if (g_pM3->HudState != 0) a *= g_pM3->HudFade;
    if (Removing) a = Clamp01(1.0 - RemoveProgress) * M3HudAlpha();
    if (ActivationFx) ActivationFx->Render(M3HudAlpha());
    RenderBody(a);
}

void CM3TrunkItem::Kill() { KillIntoDyingList(); }
