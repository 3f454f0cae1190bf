// Brightmoor: the program entry, above everything it ties together: it installs the game's own
// activities (game/GameCreators.*) and runs the start-up spine (app/Spine.*). The command line and
// the environment are not read.
#include "app/Spine.h"
#include "game/GameCreators.h"

int main() {
    InstallGameCreators();
    return RunGame();
}
