// The drop: it falls straight down, and sinks into a coin mould or a bottle right below it.
#pragma once

#include "match3/items/CM3Item.h"

class CParticleSystem;
class CSceneAnim;

class CM3KapljaItem : public CM3Item {
public:
    static constexpr int kNormal = 0;
    static constexpr int kIntoBottle = 2;   // drawn with the bottle's drop texture

    CM3KapljaItem();
    ~CM3KapljaItem() override;
    CM3KapljaItem(const CM3KapljaItem&) = delete;
    CM3KapljaItem& operator=(const CM3KapljaItem&) = delete;

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    int DropMode;
    CSceneAnim* IdleAnim;
    CParticleSystem* ShineFx1;
    CParticleSystem* ShineFx2;
    uint8_t Appearing;
    double AppearTime;
    uint8_t FallingIn;
    double FallInProgress;

private:
    void SinkIntoGoalBelow();
    void DrawIdle(double alpha);
};
