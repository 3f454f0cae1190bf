// The toggle button of group 1 or 2: a match next to it sets it off, and it strikes every toggle
// space of its group with lightning, one after another, each struck space fading out and freeing
// its cell; one interval after the last strike it removes itself.
#pragma once

#include "match3/items/CM3Item.h"

#include <vector>

class CLightningFX;

struct M3CellPos {
    int Col, Row;
};

class CM3ToggleButtonItem : public CM3Item {
public:
    CM3ToggleButtonItem();
    ~CM3ToggleButtonItem() override;
    CM3ToggleButtonItem(const CM3ToggleButtonItem&) = delete;
    CM3ToggleButtonItem& operator=(const CM3ToggleButtonItem&) = delete;

    // Groups other than 1 and 2 have no pictures: such a button is never drawn, never set off and
    // marks no neighbour.
    void SetGroup(int group) { Group = group; }
    bool HasKnownGroup() const { return Group == 1 || Group == 2; }
    // Starts the strikes over the collected targets, shuffled.
    void Activate();
    // Seconds between strikes for n targets.
    static double IntervalFor(int n);
    void RenderLightnings();

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    uint8_t Appearing;
    double AppearTime;
    int Group;
    double Phase;
    uint8_t Started;
    double Interval;
    static const int kLightnings = 10;
    CLightningFX* Lightnings[kLightnings];
    double StrikeTimer;
    int TargetCount;
    int NextTarget;
    double GlowTimer;
    double Glow;
    std::vector<M3CellPos> Targets;
    double Fade;

private:
    void Strike(const M3CellPos& target);
};
