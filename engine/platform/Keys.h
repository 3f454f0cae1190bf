// SDL keycodes to the game's Windows-style virtual-key codes, and the key state the system
// reports now.
#pragma once
namespace plat {
// 0 for keys the game has no code for.
int VirtualKeyFromSdl(int sdlKeycode);
// Whether the system reports the key (or mouse button 1, 2, 4) held now. False outside 1..255.
bool IsVirtualKeyHeld(int vk);
}
