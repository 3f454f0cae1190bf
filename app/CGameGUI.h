// The game screen as the application object sees it.
#pragma once

class CGameGUI {
public:
    void Start();
    bool started = false;
};
