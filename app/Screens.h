// The three screens the application object walks through. The logo and loading screens run while
// their flag is set; the game screen starts the game proper.
#pragma once

class CLogoGUI {
public:
    void Start();
    bool running = false;
};

class CLoadingGUI {
public:
    void Start();
    bool loading = false;
};

class CGameGUI {
public:
    void Start();
    bool started = false;
};
