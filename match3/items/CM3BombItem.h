// A coloured bomb lying in a cell until a button of its colour sends a flight to it; it blinks
// while its colour is the board's active one and explodes when its flight arrives.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;

class CM3BombBombButtonItem : public CM3Item {
public:
    CM3BombBombButtonItem();
    ~CM3BombBombButtonItem() override;

    // Colours 1 and 2; anything else is refused (false) and the colour is kept.
    bool SetColour(int colour);
    // A flight from the button at (fromCol, fromRow) to this bomb, unless the bomb stands on that
    // very cell or a flight is already on its way to it.
    void StartFlight(int fromCol, int fromRow);

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    enum { BLINK_IDLE, BLINK_WAITING, BLINK_RISING, BLINK_FALLING };

    int Colour;
    uint8_t Appearing;
    double AppearTime;
    double BlinkTime;
    int BlinkState;
    double Glow;
    double Rotation;
    double Opacity;
    CParticleSystem* Particles;  // owned

private:
    void UpdateBlink(double dt);
};
