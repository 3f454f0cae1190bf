// An emitter of rays: textured quads that start at a distance from a centre, stretch, turn around
// it, widen or narrow, change colour and fade. Driven like a particle system.
#pragma once

#include "framework/effects/CLinkedPool.h"

class CBpsParam;

class CBeamSystem {
public:
    static const int kMaxBeams = 1500;

    struct Beam {
        float rotSpeed;
        float rotAccel;
        float angle;
        float spawnRadius;
        float startWidth;
        float endWidth;
        float startWidthDelta;
        float endWidthDelta;
        float length;
        float lengthDelta;
        float r, g, b, a;
        float rTotal, gTotal, bTotal;
        float aTotal;          // change of alpha after the appearing phase
        float startAlpha;
        float age;
        float appearTime;
        float fadeTime;
        float lifetime;
    };

    CBeamSystem();

    bool Init(CBpsParam* param);
    void Fire();
    void FireAt(float x, float y);
    void Stop(bool killBeams);
    bool IsFinished() const;
    void Update(float dt);
    void Render(double alpha);

    CBpsParam* GetParam() const { return m_param; }
    float GetAge() const { return m_age; }
    int GetLiveCount() const { return m_liveCount; }
    const CLinkedPool<Beam>& GetPool() const { return m_pool; }

    float x = 0, y = 0;   // the centre; owners may set it directly

private:
    void SpawnBeam();
    void RenderBeam(const Beam& b, double alpha);

    CBpsParam* m_param = nullptr;
    float m_age = -2.0f;
    float m_remainder = 0;
    int m_liveCount = 0;
    CLinkedPool<Beam> m_pool;
};
