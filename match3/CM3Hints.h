// The in-level hints of a match-3 level: the checkpoint hints that "Hints\checkpoints.xml" lists
// per level file (shown after a time, when conditions on items, cells or zhuks hold, maybe after
// another checkpoint, once or repeatedly), the tutorial idle hint, and the level rule hint asked
// before the torches leave. The situation hints are board operations (CM3Hints.cpp).
#pragma once

#include <string>
#include <vector>

class CM3;

struct CM3HintCondition {
    int Col = 0, Row = 0;
    bool IsItem = false, IsCell = false, IsZhuk = false;
    int StartValue = -1;
    int OnChange = 0;
    bool Found = false;
    int FoundCol = -1, FoundRow = -1;
};

struct CM3HintRect {
    int x1, y1, x2, y2, element;
};

class CHint;

// Where the board's hints put their balloons. The bar along the top of the board is never covered;
// the cells a hint speaks of (the rectangles to keep clear) neither; of the places left the balloon
// takes one that hides as little of the board as it can, near what it speaks of.
namespace m3_hint_place {
// The lowest screen row of the board's top bar (the HUD's pictures along the top edge).
double PanelBottom(const CM3& board);
// Moves the hint's balloon to such a place. `keepClear` in screen pixels; the element is unused.
void PlaceBalloon(const CM3& board, CHint& hint, const std::vector<CM3HintRect>& keepClear);
// The rectangle around a cell that a hint keeps clear (and cuts its hole in): 9 pixels round it,
// 10 on the right and at the bottom.
CM3HintRect AroundCell(const CM3& board, int col, int row, int element);
}  // namespace m3_hint_place

struct CM3HintCheckpoint {
    std::vector<CM3HintCondition> Conditions;
    int Num = 0;
    int TimeFromStart = 0;
    int RepeatingPeriod = 0;
    std::string fname;
    bool Done = false;
    int NextTime = 0;
    int NeedAll = 0;
    int HintMask = 0;
    int NumToStart = 0;
    int DoneTime = 0;
    int HelpPageAfterHint = 0;
};

class CM3HintCheckpoints {
public:
    // The longest hint file name kept.
    static constexpr size_t kMaxFileName = 99;
    // What the file may give one level: checkpoints, and conditions in one checkpoint (its ranges
    // counted cell by cell; the whole grid once). A checkpoint past either is left out with a line
    // on stderr. Our levels have a few checkpoints of a few conditions each.
    static constexpr size_t kMaxCheckpoints = 256;
    static constexpr size_t kMaxConditions = 304;

    explicit CM3HintCheckpoints(CM3* board) : Board(board) {}

    // Reads "Hints\checkpoints.xml" for the board's level file (nothing with hints off).
    void Load();
    // Reads the checkpoints of level file `fileNumber` from the text; false when it does not parse.
    bool LoadText(const char* text, int fileNumber);
    void Snapshot();
    void Reset();
    void Update(double dt);
    void OnSwap();
    void ResetIdleTimer() { CoinIdleTime = 0.0; }
    bool TryLevelRule();

    std::vector<CM3HintCheckpoint> Checkpoints;
    bool RuleHintShown = false;
    double CoinIdleTime = 0.0;
    int IdleHintsShown = 0;
    bool Loaded = false;
    double HintTimer = 0.0;

    // What Update decided for one checkpoint.
    enum Decision { kReady, kWait, kGiveUp };
    // The decision rule over the conditions as they were just evaluated (Found set).
    Decision Decide(const CM3HintCheckpoint& cp) const;
    // Fires the checkpoint now: its timing, and its hint (when it names one) with the holes of its
    // mask around the cells of its conditions as last evaluated, the balloon clear of them.
    void Fire(CM3HintCheckpoint& cp);

private:
    // Where each item (by serial number) and each zhuk stands, found the way
    // CM3::FindConditionCell finds them, in one pass over the board per frame rather than one
    // per condition: two open-addressed tables (value -> cell index) in fixed storage, so that
    // making them afresh in a frame only moves a stamp on and allocates nothing.
    class Finder {
    public:
        void Forget();
        bool Find(const CM3& board, int value, bool zhuk, int* col, int* row);
    private:
        // Twice the cells, for items and incoming items; a power of two.
        static constexpr unsigned kSlots = 1024;
        struct Slot {
            int value = 0, at = 0;
            unsigned stamp = 0;   // the slot is in use in the tables of this stamp
        };
        struct Table {
            Slot slots[kSlots];
            void Put(int value, int at, unsigned stamp);
            const Slot* Get(int value, unsigned stamp) const;
        };
        Table m_items, m_zhuks;
        unsigned m_stamp = 1;
        bool m_built = false;
    };

    // Evaluates the conditions (Found, FoundCol/Row) and decides.
    Decision Evaluate(CM3HintCheckpoint& cp);
    CM3* Board;
    Finder m_finder;
    CM3HintCheckpoint m_work;   // the working copy of one evaluation, kept for its storage
};
