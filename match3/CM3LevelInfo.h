// The level record of the board: its piece kinds, limits and goal.
#pragma once

#include <string>

// One colour of standard piece.
struct CM3ItemKind {
    std::string fname;   // picture base name: "graph\m3\<fname>.png"
    double chance = 0.0; // relative weight in the colour draw (1.0 when the file gives none)
    bool Arrow = false;  // the kind named "fig_arrow"
};

struct CM3LevelInfo {
    static const int kMaxKinds = 10;
    int CoinsNeeded = 0;
    int FileNumber = 0;
    int Version = 0;
    int OffsetX = 0, OffsetY = 0;  // stored only: the board is centred instead
    int KindCount = 0;
    CM3ItemKind Kinds[kMaxKinds];
    int TimeLimit = 0;             // seconds
    int MovesLimit = 0;
    int NeedMovesRegions = 0;

    // Back to the empty record.
    void Clear() { *this = CM3LevelInfo(); }
};
