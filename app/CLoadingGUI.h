// The loading screen as the application object sees it.
#pragma once

class CLoadingGUI {
public:
    void Start();
    bool loading = false;
};
