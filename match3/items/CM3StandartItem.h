// The coloured piece that forms matches. Its colour indexes the level's item kinds. It may fly in
// at level start and out at level end, sparkles when it appears, swells and glows while it is being
// removed, glows when a star bonus chooses it, fades over its predecessor during a reshuffle and
// flies off, spinning, once killed.
#pragma once

#include "framework/effects/Math2D.h"
#include "match3/items/CM3Item.h"

class CFlightPath;
class CSprite;

class CM3StandartItem : public CM3Item {
public:
    CM3StandartItem();
    ~CM3StandartItem() override;

    // A new piece of the colour. With `from` it takes from's place, chain and entry flight; with
    // keepFrom it fades in over from (reshuffle), else from is deleted.
    static CM3StandartItem* Create(int colour, CM3Item* from, bool keepFrom);

    int GetColour() const { return Colour; }
    // The arrow flag of the piece's kind on the live board.
    bool IsArrow() const;
    static bool IsArrowName(const char* name);
    // Shakes the piece for a second (a hit next to it).
    void StartWobble();

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;
    void RenderUnder(int layer) override;
    // Draws the piece with the draw state of this frame.
    virtual void Draw();

    // The draw state and matrix of this frame, from the piece's state and the board's fades.
    void ComputeDrawState();

    int Colour;
    double DyingSpin;
    double SpinSpeed;
    double FlyGravity;
    double FlyMaxFallSpeed;
    double FadeDuration;
    double FadeStart;
    double FlyVX, FlyVY;
    double DyingTime;
    uint8_t EntryFlight;
    double EntryProgress;
    CFlightPath* EntryPath;
    double EntrySpin;
    uint8_t ExitFlight;
    double ExitProgress;
    CFlightPath* ExitPath;
    double ExitSpin;
    uint8_t Shake;
    double ShakeTime;
    double ShakeSpeedX, ShakeSpeedY;
    uint8_t KeyBlocked;
    double DrawX, DrawY;
    double DrawAngle;
    double DrawAlpha;
    double DrawScale;
    double GlowAlpha;
    matrix3f DrawMatrix;
    uint8_t HalfSize;
    double JitterX, JitterY;
    double JitterTime;
    uint8_t MorphActive;
    CM3StandartItem* MorphFrom;
    uint8_t IsMorphSource;
    uint8_t StarTarget;
    double StarGlowPhase;

protected:
    bool IsOnFlightPath() const override;

private:
    // The picture of the piece's kind on the live board, null when it has none.
    CSprite* Picture() const;
    // One step along an entry or exit path; true on arrival (the path is then deleted).
    static bool FollowPath(CFlightPath*& path, double dt, double* x, double* y, double* progress);
};
