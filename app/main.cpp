// Brightmoor: the program entry. The command line and the environment are not read.
#include "app/Spine.h"
#include "game/GameCreators.h"

int main() {
    InstallGameCreators();
    return RunGame();
}
