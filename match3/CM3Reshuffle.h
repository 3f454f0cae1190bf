// The search behind the stuck-board reshuffle and the re-roll of a level's set-up: attempts that
// re-colour some of the pieces until a layout has no run and a move, tried on a table of colours
// instead of on new pieces. The board is left as it stands until the search is over; then those
// pieces are replaced once, by pieces of the colours found (or of the last attempt's when none
// was). A reshuffle longer than a frame's share of work goes on in the next frames.
#pragma once

#include "match3/CM3LevelInfo.h"
#include "match3/M3Defs.h"

#include <vector>

class CM3;
class CM3Cell;
class CM3Item;
class CM3StandartItem;

class CM3ReshuffleSearch {
public:
    CM3ReshuffleSearch() = default;
    ~CM3ReshuffleSearch();
    CM3ReshuffleSearch(const CM3ReshuffleSearch&) = delete;
    CM3ReshuffleSearch& operator=(const CM3ReshuffleSearch&) = delete;

    // The stuck-board reshuffle of at most maxAttempts attempts on the board as it stands now: it
    // re-colours the free pieces (not chained, not on a toggle space or a DisableBonus cell) and
    // lays the new ones fading in over the old.
    void Start(CM3& board, int maxAttempts);
    // The re-roll of a level's set-up, at most maxAttempts attempts: it re-colours the pieces whose
    // colour the level leaves open, takes a layout without a run as good when a swappable bonus is
    // on the board (bonuses count as moves there), and lays plain new pieces. With stopWhenHopeless
    // it stops after an attempt that laid a run which the pieces it does not re-colour make by
    // themselves, or after the first one when every attempt lays the same board.
    void StartReroll(CM3& board, int maxAttempts, bool stopWhenHopeless);
    // Goes on with the search for about `work` steps of about a nanosecond each (work < 0: no
    // bound); an attempt once begun is finished. True once the search is over: the board then holds
    // the new pieces, or, when the board changed under a search that spans frames, the search has
    // been dropped and the board is as it was.
    bool Run(CM3& board, long work);
    bool Active() const { return m_active; }
    int Attempts() const { return m_attempts; }
    bool Found() const { return m_found; }
    bool Dropped() const { return m_dropped; }
    // The move regions on the board when the search started.
    int Regions() const;
    // The step count of the attempts so far (what a frame's share is measured in).
    long Work() const { return m_work; }

private:
    enum class Use { Reshuffle, Reroll };
    // Three cells in a line, by the cell each one's piece comes from; vertical lines ignore arrow
    // pieces.
    struct Line {
        short a, b, c;
        bool vertical;
        bool operator==(const Line& o) const { return a == o.a && b == o.b && c == o.c && vertical == o.vertical; }
        bool operator<(const Line& o) const;
    };
    // What the attempts are judged on; read from the board, equal while the board stands still.
    struct Model {
        CM3Cell* cells[M3_CELLS];
        CM3Item* items[M3_CELLS];
        CM3Item* incoming[M3_CELLS];
        std::vector<int> free;         // cells of the re-coloured pieces, in the order they are drawn
        bool isFree[M3_CELLS];
        bool exact;                    // no falling piece: the table of colours judges the attempts
        int colour[M3_CELLS];          // the colour of a fixed piece (-1 elsewhere)
        bool arrow[M3_CELLS];          // a fixed piece of the arrow kind
        bool kindArrow[CM3LevelInfo::kMaxKinds];  // a re-coloured piece of the kind is an arrow piece
        std::vector<Line> runs;        // lines whose three pieces make a run when of one colour
        bool present[4];               // the move regions on the board
        bool counted[4];               // a region whose bonuses count as moves, whatever the colours
        std::vector<Line> moves[4];    // per region: lines that a swap allowed there brings together
        long scanWork;                 // the work of counting the moves with the run finder
        bool SameCells(const Model& o) const;
        bool operator==(const Model& o) const;
    };

    void Begin(CM3& board, int maxAttempts, Use use, bool stopWhenHopeless);
    static void ReadCells(const CM3& board, Use use, Model* model);
    // The rest of the model, with fresh pieces standing in for the free ones while it is read.
    void ReadRules(CM3& board, Model* model);
    void PlaceScratch(CM3& board, bool on);
    bool Judge(CM3& board, long* work);
    bool Judged(const Line& line) const;
    // Whether the search ends after the attempt just made without having found a layout.
    bool StopsHere() const;
    void Finish(CM3& board);
    void Clear();

    Use m_use = Use::Reshuffle;
    bool m_active = false;
    bool m_found = false;
    bool m_dropped = false;
    bool m_spansFrames = false;
    int m_maxAttempts = 0;
    int m_attempts = 0;
    long m_work = 0;
    bool m_oneLayout = false;
    bool m_stopWhenHopeless = false;
    bool m_swappableBonus = false;  // the re-roll's board holds a bonus that can be swapped
    bool m_fixedRun = false;        // the pieces that are not re-coloured make a run by themselves
    bool m_lastHadRun = false;      // the last attempt laid a run
    Model m_model;
    std::vector<CM3StandartItem*> m_scratch;  // owned: one fresh piece per free cell
    int m_colours[M3_CELLS] = {};             // the colours of this attempt, by cell
};
