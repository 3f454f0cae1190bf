// From above app/: installs the game's own activities (the match-3 board, solitaire,
// hidden object, find the difference) and the city in the factory of app/Activities.h. The
// program and the end-to-end tests call it before the game runs.
#pragma once

void InstallGameCreators();
