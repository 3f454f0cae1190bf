// The game's own 15-bit generator, used wherever the game wants an unseeded "rand": the
// solitaire's shuffles, random flight curves, the zhuk's walks. It starts from the same state
// on every run, so a run never depends on the C library.
#pragma once

#define GAME_RAND_MAX 0x7FFF

// Next value in 0 .. GAME_RAND_MAX.
int GameRand();
// Restarts the sequence (GameSRand(1) gives the start state).
void GameSRand(unsigned seed);
