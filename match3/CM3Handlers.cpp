// The handler chains of the board. Each chain lists its steps in their fixed order; an item kind
// adds its rule as one of these steps and nowhere else. A step whose kind is not on the board
// finds nothing to do.
#include "match3/CM3.h"

// After the runs of a step are marked.
void CM3::RunMatchHandlers(const M3HitMask& mask, bool playerSwap) {
    HitBoxes(mask);
    PressButtonsNearHits(mask);
    HitLeaves(mask);
    ClearItemFogNearHits(mask);
    UpdateBlackFog(mask, MovesMade);
    SpreadFire(mask, playerSwap);
    ActivateZhuks(mask);
    FireCannons(mask);
    HitToggleButtons(mask, false);
    BreakBoardWalls(mask);
}

// Every frame after the runs, also with an empty mask.
void CM3::RunEveryFrameHandlers(const M3HitMask& mask) {
    HitTrunks(mask);
    CreateBonusesFromMatches(mask);
    HitCoins(mask, false);
    SlideKeys(mask, false);
    HitBonuses(mask, false);
}

// A bonus's blast, a bomb's blast, a star's strike and a bottle's burst: the steps of the chains
// above, each chain in an order of its own.
void CM3::RunBonusBlastHandlers(const M3HitMask& mask) {
    HitCoins(mask, true);
    SlideKeys(mask, true);
    HitBonuses(mask, true);
    SpreadFire(mask, false);
    ActivateZhuks(mask);
    FireCannons(mask);
    HitToggleButtons(mask, false);
    HitTrunks(mask);
    PressButtonsNearHits(mask);
    BreakBoardWalls(mask);
}

void CM3::RunBombBlastHandlers(const M3HitMask& mask) {
    HitCoins(mask, true);
    SlideKeys(mask, true);
    HitBonuses(mask, true);
    SpreadFire(mask, false);
    ActivateZhuks(mask);
    FireCannons(mask);
    HitTrunks(mask);
    PressButtonsNearHits(mask);
    HitToggleButtons(mask, false);
    BreakBoardWalls(mask);
}

// A bottle's burst: the same steps in the same order as a bomb's blast.
void CM3::RunBottleBurstHandlers(const M3HitMask& mask) { RunBombBlastHandlers(mask); }

// A star's strike on one cell.
void CM3::RunStarStrikeHandlers(const M3HitMask& mask) {
    HitCoins(mask, false);
    SlideKeys(mask, false);
    HitBonuses(mask, true);
    SpreadFire(mask, false);
    ActivateZhuks(mask);
    FireCannons(mask);
    HitToggleButtons(mask, false);
    HitTrunks(mask);
    PressButtonsNearHits(mask);
    BreakBoardWalls(mask);
    HitBoxes(mask);
    HitLeaves(mask);
    ClearItemFogNearHits(mask);
    UpdateBlackFog(mask, MovesMade);
}
