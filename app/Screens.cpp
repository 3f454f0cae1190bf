// The game screen's start-up (the logo and loading screens have their own files).
#include "app/CGameGUI.h"

