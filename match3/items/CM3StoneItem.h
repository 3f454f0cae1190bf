// The stone obstacle: a plain stone (state 1, never falls) or a bomb stone (state 2), drawn at half
// size from one of three picture variants; it breaks into debris with a particle burst.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;

class CM3StoneItem : public CM3Item {
public:
    static const int kPlain = 1;
    static const int kBomb = 2;

    CM3StoneItem();
    ~CM3StoneItem() override;

    // Only states 1 and 2 have pictures: any other value is refused (false, the state is kept).
    bool SetState(int state);

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    int Variant;
    int State;
    uint8_t Appearing;
    double AppearTime;
    CParticleSystem* ExplosionFx;

private:
    double Alpha() const;
};
