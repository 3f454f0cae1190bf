// The screens' start-up. The logo and loading screens have no pictures of their own yet, so
// they end at once and the application goes straight on to the game screen.
#include "app/CGameGUI.h"
#include "app/CLoadingGUI.h"
#include "app/CLogoGUI.h"

void CLogoGUI::Start() { running = false; }
void CLoadingGUI::Start() { loading = false; }
void CGameGUI::Start() { started = true; }
