// The torch: a fire source standing in a cell. Fire spreads from it into the cells a match or a
// blast clears next to it; the torches leave the board once no frozen coin is left.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;

class CM3FireSourceItem : public CM3Item {
public:
    CM3FireSourceItem();
    ~CM3FireSourceItem() override;

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    // Fires reaching this far (or further) that all went out make every torch's fire last longer.
    static constexpr int kReachReset = 16;

    int steps_to_fire_off;        // the moves this torch gives the fire it starts
    uint8_t Appearing;
    double AppearTime;
    CParticleSystem* FlameFx;     // owned
};
