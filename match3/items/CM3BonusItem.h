// A power-up standing in a board cell: its kind, the clicks and the deferred firing, the fuse of
// the dynamite and the static bomb, the dynamite's slide to another cell, the star's lightning
// strikes, the appear effects and the drawing. What a rocket, star or dynamite box aims at is
// chosen by SelectTargets (with the board's projectiles); the blast itself is Blast.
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

    // Kinds outside 1..6 become 0 (a bonus that draws and does nothing). A bonus made during play
    // (madeInPlay) has no level-start fade.
    void SetKind(int kind, bool madeInPlay = false);
    // Fires the bonus, or (deferred) marks it to fire after the swap's matches; true when it fired.
    bool Activate(bool deferred, bool delayed);
    // Whether the player can set this bonus off by a swap or a click, so that the board counts it
    // as a move. A star needs a swap that the move count finds anyway; a static bomb goes off only
    // by play next to it, so a board of static bombs and no run to make has no move.
    bool CountsAsMove() const { return Kind != M3_BONUS_STAR && Kind != M3_BONUS_STATICBOMB; }
    // The swap commit: a standard partner lends its colour and cell, then the bonus is asked to fire.
    void SwappedWith(const CM3Item* partner);

    // Chooses what a rocket (2), star (3) or dynamite box (4) acts on and sends the projectiles or
    // starts the strikes; true when a target was found.
    bool SelectTargets(int kind);
    // Starts the star's strikes over its target list (shuffled first when asked).
    void StartStrikes(bool shuffle);
    // The blast around the bonus's own cell (mode 1 the plus, 2 the diamond); written with the hits.
    void Blast(int mode, bool delayed);
    // The star's lightning, drawn by its cell on the top layer.
    void RenderLightnings();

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

    // Seconds between two strikes of a star with n targets.
    static double StrikeIntervalFor(int n);

private:
    void Fire(bool delayed);
    void UpdateStrikes(double dt);
    void StrikeNext(double dt);
    void UpdateSlide(double dt);
    // The slide path is held up by a hit still running on one of its cells.
    bool SlidePathBlocked() const;
    void SetSlideBusy(bool on) const;
    double Opacity() const;
};
