// The box obstacle: never swapped, falls only straight down, broken by a match next to it. A
// shielded box has a shield on one side; hits from that side only shake the shield.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;

// The construction variants of a box.
enum M3BoxVariant {
    M3_BOX_PLAIN = 0,
    M3_BOX_SHIELD_RIGHT = 1,
    M3_BOX_SHIELD_TOP = 2,
    M3_BOX_SHIELD_LEFT = 3,
    M3_BOX_SHIELD_BOTTOM = 4,
    M3_BOX_RANDOM_PICTURE = 5,
};

class CM3BoxItem : public CM3Item {
public:
    // A variant outside 0..5 makes a plain box.
    explicit CM3BoxItem(int variant);
    ~CM3BoxItem() override;

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    // The rotation of the shield picture (drawn for the top side) for a shield side 1..4.
    static double ShieldAngle(int side);

    int Variant;        // picture 0..2
    double Tilt;
    int ShieldSide;     // M3BoxVariant 1..4, 0 without a shield
    double ShieldShakeX, ShieldShakeY;
    CParticleSystem* ExplosionFx;
    uint8_t Appearing;
    double AppearTime;

private:
    double Alpha() const;
};
