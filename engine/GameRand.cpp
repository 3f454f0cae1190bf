#include "engine/GameRand.h"

#include <atomic>
#include <cstdint>

namespace {
// Linear congruential step; the high bits are the better ones, so bits 16..30 are returned.
std::atomic<uint32_t> s_state{1};
}

int GameRand()
{
    uint32_t cur = s_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = cur * 1103515245u + 12345u;
    } while (!s_state.compare_exchange_weak(cur, next, std::memory_order_relaxed));
    return (int)((next >> 16) & GAME_RAND_MAX);
}

void GameSRand(unsigned seed)
{
    s_state.store((uint32_t)seed, std::memory_order_relaxed);
}
