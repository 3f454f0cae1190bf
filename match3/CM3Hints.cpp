/*
 * Decides when a hint opens during play and where its balloon goes on the screen. Checkpoints are
 * read from XML, a snapshot notes what stood on the watched cells, and each frame's update looks
 * for those things again and turns the result into firing, waiting or giving up. The snapshot has
 * to follow the loading, because updates do nothing before it. Other hints answer board events
 * such as a swap or a new bonus, and some leave a flag in the profile so that they are not
 * repeated. They all share the board's single Hint pointer.
 */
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

// A missing attribute and one that is not a number both give the fallback.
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
    // With a limit of 10, "8-12" is clipped to 8..9, while "12-14" becomes 12..9 and is reported
    // as empty.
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

// Without a profile a flag reads as not set and setting it does nothing, so a hint is then not
// held back by having been shown before.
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
    // The text is released here, after LoadText has copied out the strings it keeps.
    std::free(text);
}

// Adds the checkpoints of the matching level elements to the list without clearing it, so a reload
// needs Reset first. False means that the text could not be parsed; a level with no entry still
// gives true.
bool CM3HintCheckpoints::LoadText(const char* text, int fileNumber) {
    const char* const kFile = "Hints\\checkpoints.xml";
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, kFile)) return false;
    bool saidTooMany = false;
    for (const TiXmlElement* level = doc.FirstChildElement(); level; level = level->NextSiblingElement()) {
        if (std::strcmp(level->Value(), "Level") != 0 || IntAttr(level, "xml", 0) != fileNumber) continue;
        for (const TiXmlElement* e = level->FirstChildElement("Checkpoint"); e; e = e->NextSiblingElement("Checkpoint")) {
            // The break leaves only the inner loop; saidTooMany then ends the outer one and keeps
            // the message from being printed twice.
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
            // A checkpoint without a file name opens no hint, but it is still timed and can be the
            // one that others wait for through NumToStart.
            if (const char* f = e->Attribute("fname")) cp.fname.assign(f, std::min(std::strlen(f), kMaxFileName));
            bool fits = true;
            for (const TiXmlElement* c = e->FirstChildElement(); c && fits; c = c->NextSiblingElement()) {
                const std::string tag = c->Value();
                if (tag != "Item" && tag != "Cell" && tag != "Zhuk") continue;
                int x1, x2, y1, y2;
                // A range that lies wholly off the grid names no cell: the condition is skipped.
                if (!ReadRange(c->Attribute("x"), M3_COLS, &x1, &x2) || !ReadRange(c->Attribute("y"), M3_ROWS, &y1, &y2))
                    continue;
                // A range stands for one condition per cell: x "2-4" with y "1-2" makes six. The
                // count is checked before any are added, and a checkpoint that exceeds the limit
                // is dropped whole, since half its conditions would give a different decision.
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

// Has to run when the level's items are in their cells, because the serials and zhuk ids noted
// here are what later searches look for. Cell conditions note nothing; their blasted state is read
// when needed.
void CM3HintCheckpoints::Snapshot() {
    if (!Board || !Board->HintsOn()) return;
    for (CM3HintCheckpoint& cp : Checkpoints)
        for (CM3HintCondition& cond : cp.Conditions) {
            const CM3Cell* cell = Board->GetCell(cond.Col, cond.Row);
            if (cond.IsItem) cond.StartValue = CM3Cell::GetItemSerial(cell);
            else if (cond.IsZhuk) cond.StartValue = cell ? cell->ZhukId : 0;
        }
    // Opens the way for Update, even when the list is empty.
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

// Weighs the conditions after Evaluate has filled in Found. OnChange 0 asks for a thing that is
// still on the board, any other value for one that has gone. With no conditions at all both
// starting assumptions hold, so the checkpoint is ready whatever NeedAll says.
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
            // With NeedAll 0, one vanished item is enough, whatever the other conditions say.
            if (!cond.Found && cond.OnChange != 0 && cp.NeedAll == 0) itemGoneAlone = true;
        }
        if (cond.IsCell) {
            // A watched position without a cell is ignored, so it neither makes the checkpoint
            // ready nor blocks it.
            const CM3Cell* cell = Board ? Board->GetCell(cond.Col, cond.Row) : nullptr;
            if (cell) {
                anyCell = true;
                if (cell->Blasted) cellBlasted = true;
            }
        }
    }
    // Example with NeedAll 0 and one item: with OnChange 1 it waits while the item is found and is
    // ready once it is gone. With OnChange 0 it is ready while the item is found and gives up once
    // it is gone.
    const bool ready = (cp.NeedAll != 0 && (itemStays || noneWanted)) ||
                       (cp.NeedAll == 0 && (itemGoneAlone || (allPresent && !anyCell))) || (anyCell && !cellBlasted);
    if (ready) return kReady;
    // A condition on change may still come true, so it is worth waiting; without one, a thing that
    // has vanished is taken as lost for good.
    return anyChange ? kWait : kGiveUp;
}

namespace {
// slots must be a power of two for the mask to work. The multiplier is odd, so consecutive serials
// land in different slots as long as there are no more of them than slots.
unsigned SlotOf(int value, unsigned slots) { return ((unsigned)value * 2654435761u) & (slots - 1); }
}  // namespace

// Tries one slot after another from the hashed one. A slot with another stamp counts as empty, and
// the loop relies on there being one, which the size check in Find ensures.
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
        // An empty slot ends the search: Put would have used it, and entries are never taken out
        // one by one.
        if (s.stamp != stamp) return nullptr;
        if (s.value == value) return &s;
    }
}

// Empties both tables by moving to a new stamp instead of clearing the slots. If they were not
// filled since the last call, there is nothing to forget.
void CM3HintCheckpoints::Finder::Forget() {
    if (!m_built) return;
    m_built = false;
    if (++m_stamp == 0) {   // after four billion frames: the old stamps could be taken for new
        for (Table* t : {&m_items, &m_zhuks})
            for (Slot& s : t->slots) s.stamp = 0;
        m_stamp = 1;
    }
}

// The first search after Forget scans the board and fills both tables, and later ones in the same
// frame only look up. A frame in which no checkpoint needs a search does not pay for the scan.
bool CM3HintCheckpoints::Finder::Find(const CM3& board, int value, bool zhuk, int* col, int* row) {
    if (!m_built) {
        // The order of CM3::FindConditionCell: columns, and rows within them; the first cell wins.
        // At most two items and one zhuk a cell: the tables stay at most 60% full.
        static_assert(2 * M3_CELLS <= kSlots * 6 / 10, "room in the tables for every cell");
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r < M3_ROWS; ++r) {
                const CM3Cell* cell = board.GetCell(c, r);
                if (!cell) continue;
                // Taken apart again below by dividing by M3_ROWS, so both must keep the same
                // layout: with 8 rows, index 19 would be column 2, row 3.
                const int at = M3CellIndex(c, r);
                if (cell->Item) m_items.Put(cell->Item->Serial, at, m_stamp);
                // An item still falling is found at the cell it is heading for, so it does not
                // count as gone on the way.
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

// Writes the finds into the checkpoint it is given, which is why Update passes a copy. Cell
// conditions need no search.
CM3HintCheckpoints::Decision CM3HintCheckpoints::Evaluate(CM3HintCheckpoint& cp) {
    for (CM3HintCondition& cond : cp.Conditions) {
        if (!cond.IsItem && !cond.IsZhuk) continue;
        cond.Found = m_finder.Find(*Board, cond.StartValue, cond.IsZhuk, &cond.FoundCol, &cond.FoundRow);
    }
    return Decide(cp);
}

void CM3HintCheckpoints::Fire(CM3HintCheckpoint& cp) {
    // The cells the hint speaks of: its balloon keeps clear of them, and its mask shows them.
    std::vector<CM3HintRect> rects;
    if (!cp.fname.empty()) {
        // Positions without a cell add no rectangle.
        auto around = [&](int col, int row) {
            if (Board->GetCell(col, row)) rects.push_back(m3_hint_place::AroundCell(*Board, col, row, cp.HintMask));
        };
        for (const CM3HintCondition& cond : cp.Conditions) {
            if ((cond.IsItem || cond.IsZhuk) && cond.Found) around(cond.FoundCol, cond.FoundRow);
            const CM3Cell* cell = Board->GetCell(cond.Col, cond.Row);
            if (cond.IsCell && cell && !cell->Blasted) around(cond.Col, cond.Row);
        }
    }
    // In whole seconds; checkpoints that name this one in NumToStart count their own start from
    // here.
    cp.DoneTime = (int)HintTimer;
    // A repeat is counted from the planned time, not from the moment of firing: a start at 30 with
    // a period of 60 leads to 90 and 150. A repeating checkpoint is not marked done here.
    if (cp.RepeatingPeriod == 0) cp.Done = true;
    else cp.NextTime += cp.RepeatingPeriod;
    if (cp.fname.empty()) return;
    delete Board->Hint;
    Board->Hint = new CHint(Board, cp.fname.c_str(), CHint::KIND_BLOCKING);
    Board->Hint->helpPage = cp.HelpPageAfterHint;
    // The holes are cut into the new hint's own picture, so it must exist first.
    if (cp.HintMask != 0) {
        for (const CM3HintRect& r : rects) {
            // A mask that names an element the hint does not have (or that is no picture) cuts nothing.
            if (CSprite* picture = PictureElement(Board->Hint->set, r.element)) picture->ClearRect(r.x1, r.y1, r.x2, r.y2);
        }
    }
    m3_hint_place::PlaceBalloon(*Board, *Board->Hint, rects);
}

// Takes the checkpoints in file order and stops after the first that opens a hint, so at most one
// opens in a frame.
void CM3HintCheckpoints::Update(double dt) {
    if (!Board || !Board->HintsOn() || !Loaded) return;
    // The hint clock stands still while a dialog or another hint is open.
    if (Board->Help || Board->MenuDialog || Board->LevelCompleteDialog || Board->Hint) return;
    HintTimer += dt;
    // The clock already runs during the intro, but no checkpoint is judged before it ends, nor
    // while items are appearing.
    if (Board->IntroTime < 1.0 || Board->ItemsAppearing) return;
    // A moving zhuk postpones every checkpoint to a later frame.
    const bool zhukMoving = Board->IsAnyZhukMoving();
    m_finder.Forget();   // the board has moved since the last frame
    for (size_t i = 0; i < Checkpoints.size() && !zhukMoving; ++i) {
        CM3HintCheckpoint& cp = Checkpoints[i];
        if (cp.Done) continue;
        int start = cp.NextTime;
        // The start is counted from when the named checkpoint was done: a time of 10 after one
        // done at 42 gives 52. Until then this one is not judged at all. If no checkpoint has that
        // number, the plain time applies.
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
        // Assigning to the same object each time lets its vector and string reuse their memory
        // instead of allocating in every frame.
        work = cp;   // in storage kept from earlier frames
        const Decision d = Evaluate(work);
        if (d == kWait) continue;
        if (d == kGiveUp) {
            // Giving up also counts as done, so checkpoints waiting for this one can still start.
            cp.Done = true;
            // A repeating checkpoint that fired earlier keeps the time of that firing.
            if (cp.DoneTime == 0) cp.DoneTime = (int)HintTimer;
            continue;
        }
        // Tested after the decision, so a checkpoint whose item is lost gives up even before it is
        // due.
        if (start > HintTimer) continue;
        // Fire on the working copy (its conditions hold this pass's finds), keep only the timing.
        Fire(work);
        cp.Done = work.Done;
        cp.DoneTime = work.DoneTime;
        cp.NextTime = work.NextTime;
        // With a hint open the others must wait; a checkpoint without a file opens none, so the
        // loop goes on.
        if (!work.fname.empty()) break;
    }
    // Grows only in frames that get past the returns above, so time spent in dialogs does not
    // count as idle.
    CoinIdleTime += dt;
}

// Does two things on a swap: on the tutorial level it may point at a coin after 120 idle seconds,
// at most twice between resets, and in any case it closes a hint of the open kind.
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
        // Shuffles the coins so that the first one, the only one used, is a random choice. Coins
        // already being removed were left out.
        for (size_t i = 1; i < coins.size(); ++i) std::swap(coins[i], coins[std::rand() % (i + 1)]);
        // No coin on the board: nothing to point at.
        if (!coins.empty()) Board->ShowPositionedHint((int)coins[0]->X, (int)coins[0]->Y, 10, true);
    }
    // The coin hint made above is of the blocking kind, so it is not closed here.
    if (Board->Hint && Board->Hint->kind == CHint::KIND_OPEN) Board->Hint->Hide();
}

// False means that a hint is open or has just been opened. True means that none stands in the way,
// which is also the answer when hints are off.
bool CM3HintCheckpoints::TryLevelRule() {
    if (!Board || !Board->HintsOn()) return true;
    const int file = Board->LevelInfo.FileNumber;
    // Only these two level files have a rule to explain; for others the answer depends on the open
    // hint alone.
    if (file != 97 && file != 100) return !Board->Hint;
    if (Board->Hint) return false;
    // While a dialog is open the rule is not shown and RuleHintShown stays unset, so a later call
    // can still show it.
    if (!Board->MenuDialog && !Board->Help && !Board->SkipDialog && !RuleHintShown) {
        Board->Hint = new CHint(Board,
                                file == 100 ? "Hints\\torches_disappears_as_soon.xml"
                                            : "Hints\\as_soon_as_there_no_more_frozen.xml",
                                CHint::KIND_BLOCKING);
        m3_hint_place::PlaceBalloon(*Board, *Board->Hint, {});
        RuleHintShown = true;
        return false;
    }
    return true;
}

// ---- the board's hint operations --------------------------------------------------------------

bool CM3::HintsOn() const { return !(g_pProfiles && g_pProfiles->AreHintsOff()); }

// Scans the board on every call. A change to what counts as a match here belongs in Finder::Find
// as well, or the two would name different cells.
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

// Replaces any open hint. False comes back only when hints are off, and callers set their profile
// flag on true, so a hint that was not shown is not recorded.
bool CM3::ShowPositionedHint(int x, int y, int picture, bool highlight) {
    if (!HintsOn()) return false;
    delete Hint;
    Hint = new CHint(this, "Hints\\positioning.xml", CHint::KIND_BLOCKING);
    CPicturesSet* set = Hint->set;
    if (!set) return true;
    set->SetElementAlpha(picture, 1.0);
    // The balloon towards the middle of the screen from the cell, with the pointer of that quarter
    // between them: below the cell in the upper half, above it in the lower half, reaching right
    // from a cell in the left half and left from one in the right half.
    const bool left = x < 512, upper = y < 380;
    // A cell at (200, 600) lies in the left, lower part and takes pointer 3; one at (700, 100)
    // takes 6.
    const int arrow = left ? (upper ? 5 : 3) : (upper ? 6 : 4);
    set->SetElementAlpha(arrow, 1.0);
    Hint->FitBalloon();
    CHint::Rect b;
    if (Hint->GetBalloonRect(&b)) {
        const double w = b.Width(), h = b.Height();
        const double panel = m3_hint_place::PanelBottom(*this);
        // The pointer's picture has its tip in the corner it points to, 6 pixels in from both edges,
        // and overlaps the balloon's rim by 14 pixels; its tip touches the cell's middle, 2 pixels
        // off its lower or upper edge.
        double pw = 64, ph = 64;
        if (CPicturesSet::Element* e = set->GetElement(arrow))
            if (e->Sprite()) e->Sprite()->GetSize(&pw, &ph);
        const double tipX = x + CellW / 2.0;
        // With a cell 50 high and a pointer 64 high, a balloon under a cell at y = 100 starts at
        // 196. Above a cell at y = 600, a balloon 120 high starts at 434.
        auto balloonTop = [&](bool under) { return under ? y + CellH - 4 + ph - 14 : y - ph + 4 + 14 - h; };
        // The balloon changes sides if it would run into the top panel or past 760. It changes
        // once at most, and the clamp below deals with a balloon that fits on neither side.
        bool below = upper;
        if (!below && balloonTop(false) < panel + 4) below = true;
        else if (below && balloonTop(true) + h > 760) below = false;
        // (A cell off the screen, which no level has, still gets its balloon on it.)
        const double by = std::max(panel + 4, std::min(balloonTop(below), 760.0 - h));
        const double px = left ? tipX - 6 : tipX - (pw - 6);
        const double py = below ? y + CellH - 4 : y - ph + 4;
        // The balloon reaches 24 pixels past the pointer's near edge and is kept between 8 and
        // 1016 across.
        const double bx = std::max(8.0, std::min(left ? px - 24 : px + pw + 24 - w, 1016.0 - w));
        Hint->MoveBalloon(bx - b.x0, by - b.y0);
        // The pointer of the side the balloon ended up on.
        const int shown = left ? (below ? 5 : 3) : (below ? 6 : 4);
        if (shown != arrow) {
            set->SetElementAlpha(arrow, 0.0);
            set->SetElementAlpha(shown, 1.0);
        }
        set->SetElementPosition(shown, std::round(px), std::round(py));
    }
    // With highlight, a hole around the cell is cut into the dimming picture; without it, the
    // picture is hidden altogether.
    if (highlight) {
        if (CSprite* dim = PictureElement(set, 1)) dim->ClearRect(x - 9, y - 9, x + 10 + CellW, y + 10 + CellH);
    } else {
        set->SetElementAlpha(1, 0.0);
    }
    return true;
}

void CM3::OnBonusAppeared(double x, double y, int kind) {
    // Only the dice bonus has such a hint, and the flag keeps it to one showing per profile.
    if (kind != M3_BONUS_DICE || Hint || !HintsOn() || FlagSet(FLAG_DICE)) return;
    if (ShowPositionedHint((int)x, (int)y, 11, true)) SetFlag(FLAG_DICE);
}

void CM3::TryHintCoinHalves() {
    if (Hint || !HintsOn() || FlagSet(FLAG_COIN_HALVES)) return;
    // Gives the coin only if it is of the wanted half and at rest; a hole, another item or a
    // sliding half gives null.
    auto half = [&](int c, int r, int kind) {
        const CM3Cell* cell = GetCell(c, r);
        if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_COIN) return (const CM3CoinItem*)nullptr;
        const CM3CoinItem* coin = static_cast<const CM3CoinItem*>(cell->Item);
        return coin->Kind == kind && !coin->Sliding ? coin : nullptr;
    };
    // Looks for a left half with its right half two columns on, so that one swap into the cell
    // between brings them together.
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
    // A locked coin two cells to either side can be reached with one swap, and dc / 2 is the step
    // towards it. The first such coin ends the search even if the swap is not possible.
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

// Applies when one swap down would bring the drop directly above a shape coin or a bottle. The
// cell between must exist, because the drop is swapped into it.
void CM3::TryHintDrop(CM3Item* drop) {
    if (!drop || Hint || !HintsOn() || FlagSet(FLAG_DROP)) return;
    const CM3Cell* goal = GetCell(drop->Col, drop->Row + 2);
    if (!goal || !GetCell(drop->Col, drop->Row + 1)) return;
    int picture = 0;
    if (CM3Item::GetType(goal->Item) == M3_ITEM_COIN && static_cast<const CM3CoinItem*>(goal->Item)->Kind == M3_COIN_SHAPE)
        picture = 14;
    else if (CM3Item::GetType(goal->Item) == M3_ITEM_BOTTLE)
        picture = 15;
    // Picture 0 means that neither goal lies below.
    if (picture == 0 || !CanSwap(drop->Col, drop->Row, drop->Col, drop->Row + 1)) return;
    if (ShowPositionedHint((int)drop->X, (int)drop->Y, picture, false)) SetFlag(FLAG_DROP);
}

void CM3::ShowThroughWallHint() {
    if (!HintsOn() || Hint || Help || SkipDialog) return;
    Hint = new CHint(this, "Hints\\through_the_wall.xml", CHint::KIND_BLOCKING);
    m3_hint_place::PlaceBalloon(*this, *Hint, {});
    // The count and the flag are only recorded here; neither is tested before showing the hint.
    ++ThroughWallHintCount;
    SetFlag(FLAG_THROUGH_WALL);
}

// ---- where the balloons go ------------------------------------------------------------------------

namespace m3_hint_place {

namespace {

// Screen margins the balloon keeps, and the room it leaves round the cells it speaks of.
const double kScreenMargin = 8, kGap = 6;
// One covered cell of the board weighs as much as this many pixels of distance from the cells the
// balloon speaks of.
const double kCellCost = 150;

// Rectangles that merely touch have no common area and give 0.
double Overlap(const CHint::Rect& a, double x0, double y0, double x1, double y1) {
    const double w = std::min(a.x1, x1) - std::max(a.x0, x0), h = std::min(a.y1, y1) - std::max(a.y0, y0);
    return w > 0 && h > 0 ? w * h : 0.0;
}

}  // namespace

// Takes the lowest edge among the wide pictures at the top of the HUD, so that balloons start
// below the panel.
double PanelBottom(const CM3& board) {
    double bottom = 0;
    if (board.Hud)
        for (const CPicturesSet::Element& e : board.Hud->elements) {
            // Pictures that start more than 40 pixels down are not part of the top panel; of the
            // rest, only those at least half a screen wide count.
            if (e.type != CPicturesSet::ELEMENT_TEXTURE || !e.Sprite() || e.y + board.Hud->posY > 40) continue;
            double w = 0, h = 0;
            e.Sprite()->GetSize(&w, &h);
            if (w >= 512) bottom = std::max(bottom, e.y + h * e.scale);
        }
    // Without a HUD, the bar as the board's HUD files draw it.
    return bottom > 0 ? bottom : 84.0;
}

CM3HintRect AroundCell(const CM3& board, int col, int row, int element) {
    const CM3Cell* cell = board.GetCell(col, row);
    // The rectangle starts 9 pixels before the cell and ends 11 past it: a cell at 100 that is 50
    // wide gives 91 to 161. A missing cell gives a rectangle at the origin, so callers should
    // check the cell first.
    const int x1 = cell ? (int)(cell->X - 9) : 0, y1 = cell ? (int)(cell->Y - 9) : 0;
    return {x1, y1, x1 + board.CellW + 20, y1 + board.CellH + 20, element};
}

// Tries positions on a grid and moves the balloon to the cheapest one. A hint without a balloon is
// left as it is.
void PlaceBalloon(const CM3& board, CHint& hint, const std::vector<CM3HintRect>& keepClear) {
    CHint::Rect b;
    if (!hint.GetBalloonRect(&b)) return;
    const double w = b.Width(), h = b.Height();
    const double top = PanelBottom(board) + kGap, bottom = 768 - kScreenMargin;
    const double left = kScreenMargin, right = 1024 - kScreenMargin;
    // Near the cells it speaks of, or where the file put it when it speaks of none.
    double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    // The aim is the average of the cells' middles, so a hint about two distant cells is drawn to
    // the point between them.
    if (!keepClear.empty()) {
        cx = cy = 0;
        for (const CM3HintRect& r : keepClear) {
            cx += (r.x1 + r.x2) / 2.0 / keepClear.size();
            cy += (r.y1 + r.y2) / 2.0 / keepClear.size();
        }
    }
    std::vector<CHint::Rect> cells;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r)
            if (const CM3Cell* cell = board.GetCell(c, r))
                cells.push_back({cell->X, cell->Y, cell->X + board.CellW, cell->Y + board.CellH});
    const double cellArea = std::max(1.0, (double)board.CellW * board.CellH);
    // Covering two whole board cells at 100 pixels from the aim costs 2 * 150 + 100 = 400. Holes
    // are not in the list, so covering them costs nothing.
    auto cost = [&](double x, double y) {
        const CHint::Rect at = {x, y, x + w, y + h};
        double hidden = 0;
        for (const CM3HintRect& r : keepClear) hidden += Overlap(at, r.x1 - kGap, r.y1 - kGap, r.x2 + kGap, r.y2 + kGap);
        double covered = 0;
        for (const CHint::Rect& cell : cells) covered += Overlap(at, cell.x0, cell.y0, cell.x1, cell.y1);
        const double dx = x + w / 2 - cx, dy = y + h / 2 - cy;
        // A hidden cell it speaks of outweighs anything else.
        return hidden * 1e6 + covered / cellArea * kCellCost + std::sqrt(dx * dx + dy * dy);
    };
    // A coarse look over the whole screen, then a fine one round the best place found.
    double best = -1, bestX = b.x0, bestY = b.y0;
    // Both searches share best, so the fine one can only improve on the coarse one. Among equal
    // costs the first found stays, which is the uppermost and then the leftmost.
    auto search = [&](double x0, double x1, double y0, double y1, double step) {
        for (double y = std::max(y0, top); y + h <= bottom && y <= y1; y += step)
            for (double x = std::max(x0, left); x + w <= right && x <= x1; x += step) {
                const double c = cost(x, y);
                if (best < 0 || c < best) best = c, bestX = x, bestY = y;
            }
    };
    search(left, right, top, bottom, 12);
    // The bounds are passed by value, so the area searched stays put while bestX and bestY change.
    if (best >= 0) search(bestX - 12, bestX + 12, bestY - 12, bestY + 12, 2);
    // best is still negative when the balloon is too large for the free area and no position was
    // tried; it then stays where the file put it.
    if (best >= 0) hint.MoveBalloon(bestX - b.x0, bestY - b.y0);
}

}  // namespace m3_hint_place
