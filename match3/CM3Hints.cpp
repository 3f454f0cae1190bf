#include "match3/CM3Hints.h"

#include "app/CHint.h"
#include "app/CProfiles.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3Item.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int IntAttr(const TiXmlElement* e, const char* name, int fallback) {
    int v = fallback;
    return e->QueryIntAttribute(name, &v) == TIXML_SUCCESS ? v : fallback;
}

// A column or row range "a" or "a-b" clipped to 0..limit-1; false when nothing of it is on the grid
// (a range that runs backwards, "5-2", names nothing either).
bool ReadRange(const char* text, int limit, int* a, int* b) {
    if (!text) return false;
    ParseIntRange(a, b, text);
    *a = std::max(*a, 0);
    *b = std::min(*b, limit - 1);
    return *a <= *b;
}

// The profile hint flags of the situation hints.
enum { FLAG_DICE = 2, FLAG_COIN_HALVES = 5, FLAG_KEY = 6, FLAG_DROP = 7, FLAG_THROUGH_WALL = 8 };

// The picture of a picture element of the set; null for a missing element or one of another kind
// (a hint file may name any element in its mask).
CSprite* PictureElement(CPicturesSet* set, int id) {
    CPicturesSet::Element* e = set ? set->GetElement(id) : nullptr;
    return e && e->type == CPicturesSet::ELEMENT_TEXTURE ? static_cast<CSprite*>(e->resource) : nullptr;
}

bool FlagSet(int flag) { return g_pProfiles && g_pProfiles->GetHintStatus(flag); }
void SetFlag(int flag) {
    if (g_pProfiles) g_pProfiles->SetHintStatus(flag);
}

}  // namespace

// ---- the checkpoints -------------------------------------------------------------------------

void CM3HintCheckpoints::Load() {
    if (!Board || !Board->HintsOn()) return;
    char* text = CResourceManager::LoadTextResource("Hints\\checkpoints.xml");
    if (!text) return;
    LoadText(text, Board->LevelInfo.FileNumber);
    std::free(text);
}

bool CM3HintCheckpoints::LoadText(const char* text, int fileNumber) {
    const char* const kFile = "Hints\\checkpoints.xml";
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, kFile)) return false;
    bool saidTooMany = false;
    for (const TiXmlElement* level = doc.FirstChildElement(); level; level = level->NextSiblingElement()) {
        if (std::strcmp(level->Value(), "Level") != 0 || IntAttr(level, "xml", 0) != fileNumber) continue;
        for (const TiXmlElement* e = level->FirstChildElement("Checkpoint"); e; e = e->NextSiblingElement("Checkpoint")) {
            if (Checkpoints.size() >= kMaxCheckpoints) {
                if (!saidTooMany)
                    std::fprintf(stderr, "%s: more than %zu checkpoints for level file %d; the rest are left out\n",
                                 kFile, kMaxCheckpoints, fileNumber);
                saidTooMany = true;
                break;
            }
            CM3HintCheckpoint cp;
            cp.Num = IntAttr(e, "Num", 0);
            cp.TimeFromStart = IntAttr(e, "TimeFromStart", 0);
            cp.RepeatingPeriod = IntAttr(e, "RepeatingPeriod", 0);
            cp.NeedAll = IntAttr(e, "NeedAll", 0);
            cp.HintMask = IntAttr(e, "HintMask", 0);
            cp.NumToStart = IntAttr(e, "NumToStart", 0);
            cp.HelpPageAfterHint = IntAttr(e, "HelpPageAfterHint", 0);
            cp.NextTime = cp.TimeFromStart;
            if (const char* f = e->Attribute("fname")) cp.fname.assign(f, std::min(std::strlen(f), kMaxFileName));
            bool fits = true;
            for (const TiXmlElement* c = e->FirstChildElement(); c && fits; c = c->NextSiblingElement()) {
                const std::string tag = c->Value();
                if (tag != "Item" && tag != "Cell" && tag != "Zhuk") continue;
                int x1, x2, y1, y2;
                // A range that lies wholly off the grid names no cell: the condition is skipped.
                if (!ReadRange(c->Attribute("x"), M3_COLS, &x1, &x2) || !ReadRange(c->Attribute("y"), M3_ROWS, &y1, &y2))
                    continue;
                const size_t cells = size_t(x2 - x1 + 1) * size_t(y2 - y1 + 1);
                if (cp.Conditions.size() + cells > kMaxConditions) {
                    std::fprintf(stderr, "%s: level file %d, checkpoint %d: more than %zu conditions; it is left out\n",
                                 kFile, fileNumber, cp.Num, kMaxConditions);
                    fits = false;
                    break;
                }
                const int onChange = IntAttr(c, "OnChange", 0);
                for (int col = x1; col <= x2; ++col)
                    for (int row = y1; row <= y2; ++row) {
                        CM3HintCondition cond;
                        cond.Col = col;
                        cond.Row = row;
                        cond.IsItem = tag == "Item";
                        cond.IsCell = tag == "Cell";
                        cond.IsZhuk = tag == "Zhuk";
                        cond.OnChange = onChange;
                        cp.Conditions.push_back(cond);
                    }
            }
            if (fits) Checkpoints.push_back(std::move(cp));
        }
        if (saidTooMany) break;
    }
    return true;
}

void CM3HintCheckpoints::Snapshot() {
    if (!Board || !Board->HintsOn()) return;
    for (CM3HintCheckpoint& cp : Checkpoints)
        for (CM3HintCondition& cond : cp.Conditions) {
            const CM3Cell* cell = Board->GetCell(cond.Col, cond.Row);
            if (cond.IsItem) cond.StartValue = CM3Cell::GetItemSerial(cell);
            else if (cond.IsZhuk) cond.StartValue = cell ? cell->ZhukId : 0;
        }
    Loaded = true;
}

void CM3HintCheckpoints::Reset() {
    Checkpoints.clear();
    Loaded = false;
    RuleHintShown = false;
    HintTimer = 0.0;
    CoinIdleTime = 0.0;
    IdleHintsShown = 0;
}

CM3HintCheckpoints::Decision CM3HintCheckpoints::Decide(const CM3HintCheckpoint& cp) const {
    bool allPresent = true, noneWanted = true, anyChange = false, itemStays = false, itemGoneAlone = false;
    bool anyCell = false, cellBlasted = false;
    for (const CM3HintCondition& cond : cp.Conditions) {
        if ((cond.IsItem || cond.IsZhuk) && !cond.Found) allPresent = false;
        if (cond.OnChange == 0) {
            noneWanted = false;
        } else {
            allPresent = false;
            anyChange = true;
            if ((cond.IsItem || cond.IsZhuk) && cond.Found) noneWanted = false;
        }
        if (cond.IsItem) {
            if (cond.Found && cond.OnChange == 0) itemStays = true;
            if (!cond.Found && cond.OnChange != 0 && cp.NeedAll == 0) itemGoneAlone = true;
        }
        if (cond.IsCell) {
            const CM3Cell* cell = Board ? Board->GetCell(cond.Col, cond.Row) : nullptr;
            if (cell) {
                anyCell = true;
                if (cell->Blasted) cellBlasted = true;
            }
        }
    }
    const bool ready = (cp.NeedAll != 0 && (itemStays || noneWanted)) ||
                       (cp.NeedAll == 0 && (itemGoneAlone || (allPresent && !anyCell))) || (anyCell && !cellBlasted);
    if (ready) return kReady;
    return anyChange ? kWait : kGiveUp;
}

namespace {
unsigned SlotOf(int value, unsigned slots) { return ((unsigned)value * 2654435761u) & (slots - 1); }
}  // namespace

void CM3HintCheckpoints::Finder::Table::Put(int value, int at, unsigned stamp) {
    for (unsigned i = SlotOf(value, kSlots);; i = (i + 1) & (kSlots - 1)) {
        Slot& s = slots[i];
        if (s.stamp != stamp) {
            s = {value, at, stamp};
            return;
        }
        if (s.value == value) return;   // the first cell in scan order keeps it
    }
}

const CM3HintCheckpoints::Finder::Slot* CM3HintCheckpoints::Finder::Table::Get(int value, unsigned stamp) const {
    for (unsigned i = SlotOf(value, kSlots);; i = (i + 1) & (kSlots - 1)) {
        const Slot& s = slots[i];
        if (s.stamp != stamp) return nullptr;
        if (s.value == value) return &s;
    }
}

void CM3HintCheckpoints::Finder::Forget() {
    if (!m_built) return;
    m_built = false;
    if (++m_stamp == 0) {   // after four billion frames: the old stamps could be taken for new
        for (Table* t : {&m_items, &m_zhuks})
            for (Slot& s : t->slots) s.stamp = 0;
        m_stamp = 1;
    }
}

bool CM3HintCheckpoints::Finder::Find(const CM3& board, int value, bool zhuk, int* col, int* row) {
    if (!m_built) {
        // The order of CM3::FindConditionCell: columns, and rows within them; the first cell wins.
        // At most two items and one zhuk a cell: the tables stay at most 60% full.
        static_assert(2 * M3_CELLS <= kSlots * 6 / 10, "room in the tables for every cell");
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r < M3_ROWS; ++r) {
                const CM3Cell* cell = board.GetCell(c, r);
                if (!cell) continue;
                const int at = M3CellIndex(c, r);
                if (cell->Item) m_items.Put(cell->Item->Serial, at, m_stamp);
                if (cell->IncomingItem) m_items.Put(cell->IncomingItem->Serial, at, m_stamp);
                m_zhuks.Put(cell->ZhukId, at, m_stamp);
            }
        m_built = true;
    }
    const Slot* s = (zhuk ? m_zhuks : m_items).Get(value, m_stamp);
    if (!s) {
        *col = *row = -1;
        return false;
    }
    *col = s->at / M3_ROWS;
    *row = s->at % M3_ROWS;
    return true;
}

CM3HintCheckpoints::Decision CM3HintCheckpoints::Evaluate(CM3HintCheckpoint& cp) {
    for (CM3HintCondition& cond : cp.Conditions) {
        if (!cond.IsItem && !cond.IsZhuk) continue;
        cond.Found = m_finder.Find(*Board, cond.StartValue, cond.IsZhuk, &cond.FoundCol, &cond.FoundRow);
    }
    return Decide(cp);
}

void CM3HintCheckpoints::Fire(CM3HintCheckpoint& cp) {
    std::vector<CM3HintRect> rects;
    if (!cp.fname.empty() && cp.HintMask != 0) {
        auto around = [&](int col, int row) {
            const CM3Cell* cell = Board->GetCell(col, row);
            if (!cell) return;
            const int x1 = (int)(cell->X - 9), y1 = (int)(cell->Y - 9);
            rects.push_back({x1, y1, x1 + Board->CellW + 20, y1 + Board->CellH + 20, cp.HintMask});
        };
        for (const CM3HintCondition& cond : cp.Conditions) {
            if ((cond.IsItem || cond.IsZhuk) && cond.Found) around(cond.FoundCol, cond.FoundRow);
            const CM3Cell* cell = Board->GetCell(cond.Col, cond.Row);
            if (cond.IsCell && cell && !cell->Blasted) around(cond.Col, cond.Row);
        }
    }
    cp.DoneTime = (int)HintTimer;
    if (cp.RepeatingPeriod == 0) cp.Done = true;
    else cp.NextTime += cp.RepeatingPeriod;
    if (cp.fname.empty()) return;
    delete Board->Hint;
    Board->Hint = new CHint(Board, cp.fname.c_str(), CHint::KIND_BLOCKING);
    Board->Hint->helpPage = cp.HelpPageAfterHint;
    for (const CM3HintRect& r : rects) {
        // A mask that names an element the hint does not have (or that is no picture) cuts nothing.
        if (CSprite* picture = PictureElement(Board->Hint->set, r.element)) picture->ClearRect(r.x1, r.y1, r.x2, r.y2);
    }
}

void CM3HintCheckpoints::Update(double dt) {
    if (!Board || !Board->HintsOn() || !Loaded) return;
    if (Board->Help || Board->MenuDialog || Board->LevelCompleteDialog || Board->Hint) return;
    HintTimer += dt;
    if (Board->IntroTime < 1.0 || Board->ItemsAppearing) return;
    const bool zhukMoving = Board->IsAnyZhukMoving();
    m_finder.Forget();   // the board has moved since the last frame
    for (size_t i = 0; i < Checkpoints.size() && !zhukMoving; ++i) {
        CM3HintCheckpoint& cp = Checkpoints[i];
        if (cp.Done) continue;
        int start = cp.NextTime;
        if (cp.NumToStart != 0) {
            const CM3HintCheckpoint* before = nullptr;
            for (const CM3HintCheckpoint& other : Checkpoints)
                if (other.Num == cp.NumToStart) {
                    before = &other;
                    break;
                }
            if (before) {
                if (!before->Done) continue;
                start = cp.NextTime + before->DoneTime;
            }
        }
        CM3HintCheckpoint& work = m_work;
        work = cp;   // in storage kept from earlier frames
        const Decision d = Evaluate(work);
        if (d == kWait) continue;
        if (d == kGiveUp) {
            cp.Done = true;
            if (cp.DoneTime == 0) cp.DoneTime = (int)HintTimer;
            continue;
        }
        if (start > HintTimer) continue;
        // Fire on the working copy (its conditions hold this pass's finds), keep only the timing.
        Fire(work);
        cp.Done = work.Done;
        cp.DoneTime = work.DoneTime;
        cp.NextTime = work.NextTime;
        if (!work.fname.empty()) break;
    }
    CoinIdleTime += dt;
}

void CM3HintCheckpoints::OnSwap() {
    if (!Board) return;
    const CM3Cell* probe = Board->GetCell(8, 1);
    const bool skip = Board->LevelInfo.FileNumber != CM3::GetTutorialLevel() || !Board->HintsOn() ||
                      CM3Item::GetType(probe ? probe->Item : nullptr) == M3_ITEM_BONUS || CoinIdleTime < 120.0 ||
                      IdleHintsShown >= 2 || Board->Hint || Board->Help || Board->SkipDialog;
    if (!skip) {
        ++IdleHintsShown;
        CoinIdleTime = 0.0;
        std::vector<const CM3Cell*> coins;
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r < M3_ROWS; ++r) {
                const CM3Cell* cell = Board->GetCell(c, r);
                if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_COIN && !cell->Item->Removing) coins.push_back(cell);
            }
        for (size_t i = 1; i < coins.size(); ++i) std::swap(coins[i], coins[std::rand() % (i + 1)]);
        // No coin on the board: nothing to point at.
        if (!coins.empty()) Board->ShowPositionedHint((int)coins[0]->X, (int)coins[0]->Y, 10, true);
    }
    if (Board->Hint && Board->Hint->kind == CHint::KIND_OPEN) Board->Hint->Hide();
}

bool CM3HintCheckpoints::TryLevelRule() {
    if (!Board || !Board->HintsOn()) return true;
    const int file = Board->LevelInfo.FileNumber;
    if (file != 97 && file != 100) return !Board->Hint;
    if (Board->Hint) return false;
    if (!Board->MenuDialog && !Board->Help && !Board->SkipDialog && !RuleHintShown) {
        Board->Hint = new CHint(Board,
                                file == 100 ? "Hints\\torches_disappears_as_soon.xml"
                                            : "Hints\\as_soon_as_there_no_more_frozen.xml",
                                CHint::KIND_BLOCKING);
        RuleHintShown = true;
        return false;
    }
    return true;
}

// ---- the board's hint operations --------------------------------------------------------------

bool CM3::HintsOn() const { return !(g_pProfiles && g_pProfiles->AreHintsOff()); }

bool CM3::FindConditionCell(int value, int* col, int* row, bool zhuk) const {
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            const CM3Cell* cell = GetCell(c, r);
            if (!cell) continue;
            const bool match = zhuk ? cell->ZhukId == value
                                    : (cell->Item && cell->Item->Serial == value) ||
                                          (cell->IncomingItem && cell->IncomingItem->Serial == value);
            if (match) {
                *col = c;
                *row = r;
                return true;
            }
        }
    *col = *row = -1;
    return false;
}

bool CM3::ShowPositionedHint(int x, int y, int picture, bool highlight) {
    if (!HintsOn()) return false;
    delete Hint;
    Hint = new CHint(this, "Hints\\positioning.xml", CHint::KIND_BLOCKING);
    CPicturesSet* set = Hint->set;
    if (!set) return true;
    set->SetElementAlpha(picture, 1.0);
    int bx, by, arrow;
    if (x < 512 && y < 380) bx = x - 20, by = y + 60, arrow = 5;
    else if (x < 512) bx = x - 20, by = y - 180, arrow = 3;
    else if (y < 380) bx = x - 350, by = y + 60, arrow = 6;
    else bx = x - 350, by = y - 180, arrow = 4;
    set->SetElementPosition(2, bx, by);
    set->SetElementAlpha(arrow, 1.0);
    if (highlight) {
        if (CSprite* dim = PictureElement(set, 1)) dim->ClearRect(x - 9, y - 9, x + 10 + CellW, y + 10 + CellH);
    } else {
        set->SetElementAlpha(1, 0.0);
    }
    return true;
}

void CM3::OnBonusAppeared(double x, double y, int kind) {
    if (kind != M3_BONUS_DICE || Hint || !HintsOn() || FlagSet(FLAG_DICE)) return;
    if (ShowPositionedHint((int)x, (int)y, 11, true)) SetFlag(FLAG_DICE);
}

void CM3::TryHintCoinHalves() {
    if (Hint || !HintsOn() || FlagSet(FLAG_COIN_HALVES)) return;
    auto half = [&](int c, int r, int kind) {
        const CM3Cell* cell = GetCell(c, r);
        if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_COIN) return (const CM3CoinItem*)nullptr;
        const CM3CoinItem* coin = static_cast<const CM3CoinItem*>(cell->Item);
        return coin->Kind == kind && !coin->Sliding ? coin : nullptr;
    };
    for (int r = 0; r < M3_ROWS; ++r)
        for (int c = 0; c + 2 < M3_COLS; ++c) {
            const CM3CoinItem* left = half(c, r, M3_COIN_LEFT);
            if (!left || !half(c + 2, r, M3_COIN_RIGHT)) continue;
            if (CanSwap(c, r, c + 1, r) && ShowPositionedHint((int)left->X, (int)left->Y, 12, false)) {
                SetFlag(FLAG_COIN_HALVES);
                return;
            }
            break;  // only the first such left half of a row is tried
        }
}

void CM3::ResetHintIdleTimer() {
    if (HintCheckpoints) HintCheckpoints->ResetIdleTimer();
}

void CM3::TryHintKey(CM3Item* key) {
    if (!key || Hint || !HintsOn() || FlagSet(FLAG_KEY)) return;
    for (int dc : {-2, 2}) {
        const int c = key->Col + dc, r = key->Row;
        const CM3Cell* cell = GetCell(c, r);
        if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_COIN) continue;
        const CM3CoinItem* coin = static_cast<const CM3CoinItem*>(cell->Item);
        if (coin->Kind != M3_COIN_LOCKED || coin->Sliding) continue;
        if (CanSwap(key->Col, r, key->Col + dc / 2, r) && ShowPositionedHint((int)key->X, (int)key->Y, 13, false))
            SetFlag(FLAG_KEY);
        return;
    }
}

void CM3::TryHintDrop(CM3Item* drop) {
    if (!drop || Hint || !HintsOn() || FlagSet(FLAG_DROP)) return;
    const CM3Cell* goal = GetCell(drop->Col, drop->Row + 2);
    if (!goal || !GetCell(drop->Col, drop->Row + 1)) return;
    int picture = 0;
    if (CM3Item::GetType(goal->Item) == M3_ITEM_COIN && static_cast<const CM3CoinItem*>(goal->Item)->Kind == M3_COIN_SHAPE)
        picture = 14;
    else if (CM3Item::GetType(goal->Item) == M3_ITEM_BOTTLE)
        picture = 15;
    if (picture == 0 || !CanSwap(drop->Col, drop->Row, drop->Col, drop->Row + 1)) return;
    if (ShowPositionedHint((int)drop->X, (int)drop->Y, picture, false)) SetFlag(FLAG_DROP);
}

void CM3::ShowThroughWallHint() {
    if (!HintsOn() || Hint || Help || SkipDialog) return;
    Hint = new CHint(this, "Hints\\through_the_wall.xml", CHint::KIND_BLOCKING);
    ++ThroughWallHintCount;
    SetFlag(FLAG_THROUGH_WALL);
}
