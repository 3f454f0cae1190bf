// A coin: the goal piece of a match-3 level. It rests in its cell (it never falls and never
// swaps, except the two halves of a split coin, which swap and slide along their row until they
// meet). Only a plain coin can be collected; the other kinds first turn plain by their own rule.
// A collected coin jumps off the board with two trails and counts once it is gone.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;
class CSprite;

enum M3CoinKind {
    M3_COIN_PLAIN = 1,
    M3_COIN_DUSTY = 2,
    M3_COIN_LOCKED = 3,
    M3_COIN_SHAPE = 4,
    M3_COIN_STONED = 5,
    M3_COIN_FROZEN = 6,
    M3_COIN_LEFT = 7,
    M3_COIN_RIGHT = 8,
    M3_COIN_WITHBUG = 9,
};

class CM3CoinItem : public CM3Item {
public:
    CM3CoinItem();
    ~CM3CoinItem() override;
    CM3CoinItem(const CM3CoinItem&) = delete;
    CM3CoinItem& operator=(const CM3CoinItem&) = delete;

    // Once by the creator: the kind, the frost of a frozen coin and the first shine.
    void SetKind(int kind);
    bool IsHalf() const { return Kind == M3_COIN_LEFT || Kind == M3_COIN_RIGHT; }

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    // Animation and fly-off constants.
    static constexpr double kFrameStep = 0.05;       // seconds per animation frame
    static constexpr double kShakeStep = 0.04;       // seconds between two shake offsets
    static constexpr int kFrames = 12;

    uint8_t Appearing;
    double AppearTime;
    uint8_t ShineRunning;
    uint8_t Shaking;
    double ShakeTime;
    double ShakeStepTime;
    double ShakeX, ShakeY;
    int Frame;
    double FrameTime;
    double IdleTime;
    double NextShineTime;
    double FlyGravity, FlyMaxFallSpeed, FadeDuration, FadeStart, FlyVX, FlyVY, DyingTime;
    CParticleSystem* TrailFx;
    CParticleSystem* Trail2Fx;
    uint8_t FillRunning;
    double FillTime;
    CParticleSystem* FillFx1;
    CParticleSystem* FillFx2;
    uint8_t Sliding;
    double SlideTime;
    int SlideDir;
    double BugReleaseDelay;
    double BugAlpha;
    CParticleSystem* BugFx;
    CParticleSystem* FrostFx;
    int Kind;
    uint8_t UnlockPending;
    uint8_t TrunkBlocked;
    double BlockFade;
    CParticleSystem* GlowFx;
    CParticleSystem* ShineFx;
    double DustFade;
    CParticleSystem* DustFx;

private:
    void CellCentre(double* x, double* y) const;
    void UpdateUnlock();
    void UpdateDying(double dt);
    void UpdateShine(double dt);
    void UpdateFrames(double dt);
    void UpdateShake(double dt);
    void UpdateSlide(double dt);
    void UpdateBug(double dt);
    void EndShine();
    // A picture centred on the cell at the given scale, moved by (dx, dy).
    void DrawCentred(CSprite* picture, double scale, double dx, double dy, double alpha) const;
    // The current frame of the plain coin.
    CSprite* FramePicture() const;
};
