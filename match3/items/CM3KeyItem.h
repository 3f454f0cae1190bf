// The key: it walks along its row into a locked coin and opens it, and slides through cells
// cleared next to it on the way there.
#pragma once

#include "match3/items/CM3Item.h"

class CM3KeyItem : public CM3Item {
public:
    CM3KeyItem();
    ~CM3KeyItem() override;
    CM3KeyItem(const CM3KeyItem&) = delete;
    CM3KeyItem& operator=(const CM3KeyItem&) = delete;

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    // Starts the walk to (targetCol, Row): the cells on the way are held for the key.
    void StartMove(int targetCol);

    static constexpr double kSecondsPerCell = 0.3;
    static constexpr double kFadeDistance = 40.0;  // px before a lock over which the key fades

    CBeamSystem* BeamFx;
    double KeyPhase;
    uint8_t Moving;
    double SlideTime;
    double SlideDuration;
    uint8_t IntoCoin;
    double MoveAlpha;
    uint8_t Appearing;
    double AppearTime;

private:
    void UpdateMove(double dt);
    void Arrive();
};
