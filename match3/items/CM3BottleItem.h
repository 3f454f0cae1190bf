// The bottle: two cells of a column. It pulls the drops of its column down, makes a drop from a
// drop-source cell above it while the board rests, and bursts once three drops are in, hitting
// the six cells around it.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;

class CM3BottleItem : public CM3Item {
public:
    static constexpr int kFull = 3;

    CM3BottleItem();
    ~CM3BottleItem() override;
    CM3BottleItem(const CM3BottleItem&) = delete;
    CM3BottleItem& operator=(const CM3BottleItem&) = delete;

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    // A drop has sunk into the bottle (counted up to full).
    void AddDrop();

    uint8_t Appearing;
    double AppearTime;
    uint8_t Active;        // the upper cell; the lower cell is an inert placeholder
    int Drops;
    CParticleSystem* BottleFx;
    uint8_t Bursting;
    double BurstTime;

private:
    void CallDrops();
    void Burst();
};
