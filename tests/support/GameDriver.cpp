#include "tests/support/GameDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

bool LinkGameData() {
    char exe[4096] = {0};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    std::string dir(exe, n);
    dir = dir.substr(0, dir.rfind('/') + 1);
    // The test programs start side by side and share the folder: a link already in place stays,
    // and a new one is made under a name of this process and renamed into place in one step, so
    // that no other program finds the name missing or taken half-way.
    for (const char* name : {"data.bin", "links.txt", "logo"}) {
        std::string from = std::string(BM_GAME_DIR) + "/" + name, to = dir + name;
        if (access(from.c_str(), F_OK) != 0) continue;
        char current[4096] = {0};
        const ssize_t len = readlink(to.c_str(), current, sizeof current - 1);
        if (len > 0 && std::string(current, len) == from) continue;
        const std::string part = to + ".link." + std::to_string(getpid());
        unlink(part.c_str());
        if (symlink(from.c_str(), part.c_str()) != 0) return false;
        if (rename(part.c_str(), to.c_str()) != 0) {
            unlink(part.c_str());
            return false;
        }
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The picture is fitted into the window (scaled by one factor, centred): a logical point is
// under the window pixel that holds the centre of its logical pixel.
static void ToWindow(double gx, double gy, int* x, int* y) {
    int w = 1024, h = 768;
    if (SDL_Window* win = SDL_GetWindowFromID(1)) SDL_GetWindowSize(win, &w, &h);
    const double s = std::min(w / 1024.0, h / 768.0);
    const double ox = (w - std::lround(1024 * s)) / 2, oy = (h - std::lround(768 * s)) / 2;
    *x = (int)(ox + (gx + 0.5) * s);
    *y = (int)(oy + (gy + 0.5) * s);
}

void PushMove(double gx, double gy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    ToWindow(gx, gy, &e.motion.x, &e.motion.y);
    SDL_PushEvent(&e);
}

void PushButton(Uint32 type, double gx, double gy) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    ToWindow(gx, gy, &e.button.x, &e.button.y);
    SDL_PushEvent(&e);
}

void PushClick(double gx, double gy) {
    PushMove(gx, gy);
    PushButton(SDL_MOUSEBUTTONDOWN, gx, gy);
    PushButton(SDL_MOUSEBUTTONUP, gx, gy);
}

void PushKey(SDL_Keycode key, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
        SDL_PushEvent(&t);
    }
    SDL_Event u{};
    u.type = SDL_KEYUP;
    u.key.keysym.sym = key;
    u.key.state = SDL_RELEASED;
    SDL_PushEvent(&u);
}

void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}
