#include "game/GameCreators.h"

#include "app/Activities.h"
#include "minigames/solitaire/CSolitaire.h"

// Each activity adds its own line here.
void InstallGameCreators() {
    SetGameActivityCreator(ACTIVITY_SOLITAIRE, [](int) -> CActivity* { return new CSolitaire(); });
}
