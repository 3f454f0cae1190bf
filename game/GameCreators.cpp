#include "game/GameCreators.h"

#include "app/Activities.h"
#include "minigames/city/CHouse.h"

namespace {
CCityView* MakeHouse() { return new CHouse(); }
}  // namespace

// Each activity adds its own line here.
void InstallGameCreators() {
    SetGameCityCreator(&MakeHouse);
}
