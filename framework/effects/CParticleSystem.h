// An emitter of textured, coloured, spinning, growing quads driven by a particle description.
// Its owner fires, moves, updates (dt in seconds), renders and stops it.
#pragma once

#include "framework/effects/CLinkedPool.h"

#include <cstdint>

class CPsParam;

class CParticleSystem {
public:
    static const int kMaxParticles = 1500;

    struct Particle {
        float x, y;
        float vx, vy;
        float gravity;
        float radialAccel;
        float tangentialAccel;
        float spin, spinDelta;
        float size, sizeDelta;
        float r, g, b, a;
        float rDelta, gDelta, bDelta, aDelta;
        float age, lifetime;
        float randomAngle;
    };

    CParticleSystem();

    bool Init(CPsParam* param);
    void Fire();
    void FireAt(float x, float y);
    void MoveTo(float x, float y, bool moveParticles);
    void Stop(bool killParticles);
    bool IsFinished() const;
    void Update(float dt);
    void Render(double alpha);

    CPsParam* GetParam() const { return m_param; }
    float GetAge() const { return m_age; }
    int GetLiveCount() const { return m_liveCount; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    const CLinkedPool<Particle>& GetPool() const { return m_pool; }
    CLinkedPool<Particle>& GetPool() { return m_pool; }

    double alphaMultiplier = 1.0;   // multiplies new particles' alpha and the fades

private:
    void SpawnParticle();
    void DrawQuad(const Particle& p, uint32_t colour);

    CPsParam* m_param = nullptr;
    float m_age = -2.0f;            // -2 stopped, -1 endless, else seconds since Fire
    float m_remainder = 0;
    float m_prevX = 0, m_prevY = 0;
    float m_x = 0, m_y = 0;
    int m_liveCount = 0;
    CLinkedPool<Particle> m_pool;
};

// 0..1 colour channel (or 0..255 value) to a byte: clamped, NaN as 0.
uint32_t EffectColourByte(float scaled);
