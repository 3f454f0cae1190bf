#include "game/GameCreators.h"

#include "app/Activities.h"
#include "match3/CM3.h"

// Each activity adds its own line here.
void InstallGameCreators() {
    SetGameActivityCreator(ACTIVITY_M3, CreateM3Board);
}
