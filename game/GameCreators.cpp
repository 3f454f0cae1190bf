/*
 * Gives the factory functions, not objects: nothing is built here, and each later call of a
 * creator returns a new object from the heap. The lambdas ignore their int, as the match-3 creator
 * does.
 */
#include "game/GameCreators.h"

#include "app/Activities.h"
#include "match3/CM3.h"
#include "minigames/city/CHouse.h"
#include "minigames/ftd/CFtd.h"
#include "minigames/hog/CHog.h"
#include "minigames/solitaire/CSolitaire.h"

namespace {
CCityView* MakeHouse() { return new CHouse(); }
}  // namespace

// Each activity adds its own line here.
void InstallGameCreators() {
    SetGameCityCreator(&MakeHouse);
    SetGameActivityCreator(ACTIVITY_M3, CreateM3Board);
    SetGameActivityCreator(ACTIVITY_SOLITAIRE, [](int) -> CActivity* { return new CSolitaire(); });
    SetGameActivityCreator(ACTIVITY_HOG, [](int) -> CActivity* { return new CHog(); });
    SetGameActivityCreator(ACTIVITY_FTD, [](int) -> CActivity* { return new CFtd(); });
}
