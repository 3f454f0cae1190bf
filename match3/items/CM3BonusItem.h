// A power-up standing in a board cell. Only what the swap commit needs lives here so far: the
// bonus's state, its kind, and the deferred activation that a swap asks for. The firing, fuses,
// slides, strikes and drawing come with the bonus rules.
#pragma once

#include "match3/items/CM3Item.h"

#include <utility>
#include <vector>

class CParticleSystem;
class CBeamSystem;
class CLightningFX;

enum M3BonusKind {
    M3_BONUS_DYNAMITE = 1,
    M3_BONUS_ROCKET = 2,
    M3_BONUS_STAR = 3,
    M3_BONUS_DYNABOX = 4,
    M3_BONUS_DICE = 5,
    M3_BONUS_STATICBOMB = 6,
};

class CM3BonusItem : public CM3Item {
public:
    CM3BonusItem();
    ~CM3BonusItem() override;

    // Kinds outside 1..6 become 0.
    void SetKind(int kind);
    // Fires the bonus, or (deferred) marks it to fire after the swap's matches; true when it fired.
    bool Activate(bool deferred, bool delayed);
    // The swap commit: a standard partner lends its colour and cell, then the bonus is asked to fire.
    void SwappedWith(const CM3Item* partner);

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    int Kind;
    uint8_t Activated;
    uint8_t ClickedOnce;
    uint8_t Pending;
    double ShakeX, ShakeY;
    double ShakeTime;
    uint8_t StartFade;
    double StartFadeTime;
    uint8_t Appearing;
    double AppearTime;
    CParticleSystem* AppearFx;
    CBeamSystem* AppearBeams;
    uint8_t Sliding;
    double SlideTime, SlideDuration;
    uint8_t FuseArmed;
    double FuseTime;
    double IdlePhase;  // the bonus's own wobble phase, drawn at construction
    int PartnerColour;
    int PartnerCol, PartnerRow;
    uint8_t StrikesStarted;
    double StrikeInterval;
    static const int kLightnings = 10;
    CLightningFX* Lightnings[kLightnings];
    double StrikeTimer;
    int StrikeCount, NextStrike;
    double FlickerTimer, FlickerValue;
    std::vector<std::pair<int, int>> Targets;
    double Fade;

private:
    // The firing by kind; the bonus rules fill it.
    void Fire(bool delayed);
};
