// A bomb button standing in a cell: pressed by play next to it or a hit on it, it sends a flight
// to every bomb of its colour, and it leaves once no bomb of its colour is left.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;

class CM3BombButtonItem : public CM3Item {
public:
    CM3BombButtonItem();
    ~CM3BombButtonItem() override;

    // Colours 1 and 2 (false for anything else, which makes no effects); makes the activator and
    // the two idle particle systems at the cell centre.
    bool SetColour(int colour);
    // Sends the flights to the bombs of the colour; may be pressed again (only bombs without a
    // flight get one then).
    void Press();

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    uint8_t Appearing;
    double AppearTime;
    int Colour;
    CParticleSystem* IdleParticles[2];     // owned
    uint8_t Pressed;
    double Opacity;
    CParticleSystem* PressedParticles[2];  // owned
    CParticleSystem* Activator;            // owned
    double PulseTime;
};

// The opacity shared by the bomb and the button: their appearing, the HUD fade and the exit.
double M3BombOpacity(uint8_t appearing, double appearTime);
// The fades shared by the bomb and the button: a dying item's opacity falls by 2 per second until
// it is finished; appearing ends after 1 s.
void M3BombStepFades(CM3Item* item, double* opacity, uint8_t* appearing, double* appearTime, double dt);
