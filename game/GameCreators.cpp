#include "game/GameCreators.h"

#include "app/Activities.h"
#include "minigames/ftd/CFtd.h"
#include "minigames/hog/CHog.h"

// Each activity adds its own line here.
void InstallGameCreators() {
    SetGameActivityCreator(ACTIVITY_HOG, [](int) -> CActivity* { return new CHog(); });
    SetGameActivityCreator(ACTIVITY_FTD, [](int) -> CActivity* { return new CFtd(); });
}
