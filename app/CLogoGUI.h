// The logo screen as the application object sees it.
#pragma once

class CLogoGUI {
public:
    void Start();
    bool running = false;
};
