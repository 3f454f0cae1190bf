#include "game/GameCreators.h"

#include "app/Activities.h"

// Each activity adds its own line here.
void InstallGameCreators() {
}
