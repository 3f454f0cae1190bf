// Driving the whole game inside a test process: the game folder's data beside the test program,
// and SDL input events pushed from the frame hook as a player would make them.
#pragma once

#include <SDL.h>

#include <string>

// The engine reads data.bin, links.txt and logo/ beside the running program: links the game
// folder's copies next to the test program. False when a link cannot be made.
bool LinkGameData();

std::string ReadFile(const std::string& path);

// Positions are in the 1024x768 logical screen, mapped to the window as the picture is fitted into it.
void PushMove(double gx, double gy);
// The left button going down (SDL_MOUSEBUTTONDOWN) or up (SDL_MOUSEBUTTONUP) at the point.
void PushButton(Uint32 type, double gx, double gy);
void PushClick(double gx, double gy);
void PushKey(SDL_Keycode key, const char* text);
void PushQuit();
