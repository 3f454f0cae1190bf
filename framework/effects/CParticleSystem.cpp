/*
 * Emits, moves, ages and draws particles from the ranges in a CPsParam. Fire sets the emitter's
 * clock running, MoveTo records the stretch it has travelled, and Update first steps the living
 * particles, then spawns new ones along that stretch, then advances the clock. Render turns the
 * stored state into quads and changes nothing in it. The clock m_age doubles as the state, with -2
 * for stopped and -1 for endless. m_liveCount mirrors the pool's own count, so both must change
 * together.
 */
#include "framework/effects/CParticleSystem.h"

#include "framework/Globals.h"
#include "framework/effects/CPsParam.h"
#include "framework/scene/CSprite.h"

#include <algorithm>
#include <cmath>

namespace {
const float kHalfPi = 1.5707963705062866f;
const float kPi = 3.14159265358979f;

// Draws come from one shared generator, so the order of the calls in SpawnParticle decides which
// number each property receives.
float R(float a, float b) { return g_pPyx->Random_Float(a, b); }
}

// The range tests come before the cast because converting NaN or an out-of-range float to an
// integer is undefined in C++. The fraction is cut off: 0.5 * 255 = 127.5 gives 127.
uint32_t EffectColourByte(float v) {
    if (!(v > 0.0f)) return 0;   // also NaN
    if (v >= 255.0f) return 255;
    return (uint32_t)v;
}

CParticleSystem::CParticleSystem() : m_pool(kMaxParticles) {}

// Keeps the pointer without copying the description, so later edits to it affect running
// particles, and it must outlive its use here. A null param is accepted: Update and Render then
// return at once.
bool CParticleSystem::Init(CPsParam* param) {
    m_param = param;
    m_prevX = m_prevY = m_x = m_y = 0;
    m_remainder = 0;
    m_liveCount = 0;
    m_pool.Init(kMaxParticles);
    m_age = -2.0f;
    return true;
}

// Restarts only the clock. Living particles and the fractional remainder carry on, so firing again
// adds to what is already on screen.
void CParticleSystem::Fire() {
    m_age = (m_param && m_param->Lifetime == -1.0f) ? -1.0f : 0.0f;
}

// Setting both positions to the same point keeps the first particles from being strewn along a
// line from the emitter's old place.
void CParticleSystem::FireAt(float x, float y) {
    m_prevX = m_x = x;
    m_prevY = m_y = y;
    Fire();
}

// Particles are spawned between the previous and the current position. Carrying the particles
// along shifts both ends by the same amount; a stopped emitter collapses the stretch to the new
// point; a running one leaves it from old to new, so a move from x = 100 to 110 fills that gap.
void CParticleSystem::MoveTo(float x, float y, bool moveParticles) {
    if (moveParticles) {
        float dx = x - m_x, dy = y - m_y;
        for (Particle* p = m_pool.First(); p; p = m_pool.Next(p)) {
            p->x += dx;
            p->y += dy;
        }
        m_prevX += dx;
        m_prevY += dy;
    } else if (m_age == -2.0f) {
        m_prevX = x;
        m_prevY = y;
    } else {
        m_prevX = m_x;
        m_prevY = m_y;
    }
    m_x = x;
    m_y = y;
}

// Without killParticles only emission ends, and the living particles play out in later updates.
// IsFinished turns true once the last of them is gone.
void CParticleSystem::Stop(bool killParticles) {
    m_age = -2.0f;
    if (killParticles) {
        m_liveCount = 0;
        m_pool.Init(kMaxParticles);
    }
}

bool CParticleSystem::IsFinished() const { return m_age == -2.0f && m_liveCount == 0; }

// Needs a non-null m_param. A pool record arrives unwritten or with the values of a dead particle,
// so every field of Particle has to be set here, including any added later.
void CParticleSystem::SpawnParticle() {
    const CPsParam& d = *m_param;
    Particle* p = m_pool.Alloc();
    if (!p) return;
    float m = (float)alphaMultiplier;
    p->age = 0;
    p->lifetime = R(d.ParticleLifeMin, d.ParticleLifeMax);
    // A particle without a life dies at the next update; its rates stay finite meanwhile.
    float inv = p->lifetime > 0 ? 1.0f / p->lifetime : 0.0f;

    // One factor serves both axes, which keeps the point on the straight line between the two
    // positions.
    float f = R(0, 1);
    p->x = m_prevX + (m_x - m_prevX) * f;
    p->y = m_prevY + (m_y - m_prevY) * f;
    p->x += R(-d.OriginXAmplitude, d.OriginXAmplitude);
    p->y += R(-d.OriginYAmplitude, d.OriginYAmplitude);

    // Subtracting half the spread centres the fan on Direction, and the quarter turn makes
    // Direction 0 point towards negative y.
    float angle = R(0, d.Spread) + d.Direction - kHalfPi - d.Spread * 0.5f;
    // The vector runs from the current position back to the previous one, and the added quarter
    // turn cancels the one above, so Direction 0 now emits backwards along the movement.
    if (d.bRelative) angle += pyxVector(m_prevX - m_x, m_prevY - m_y).Angle() + kHalfPi;
    float cx = std::cos(angle), sy = std::sin(angle);
    float dist = R(d.InitialDistMin, d.InitialDistMax);
    p->x += cx * dist;
    p->y += sy * dist;
    float speed = R(d.SpeedMin, d.SpeedMax);
    p->vx = cx * speed;
    p->vy = sy * speed;

    p->gravity = R(d.GravityMin, d.GravityMax);
    p->radialAccel = R(d.RadialAccelMin, d.RadialAccelMax);
    p->tangentialAccel = R(d.TangentialAccelMin, d.TangentialAccelMax);

    // The variation sets how far towards the end value the start may lie: from 1 to 3 with SizeVar
    // 0.5, the size starts between 1 and 2. Spin and colour follow the same pattern.
    p->size = R(d.SizeStart, d.SizeStart + (d.SizeEnd - d.SizeStart) * d.SizeVar);
    // The rate is taken from the value actually drawn, so the end value is met at the end of life:
    // 1.5 to 3 over 2 seconds is 0.75 per second.
    p->sizeDelta = (d.SizeEnd - p->size) * inv;

    p->spin = R(d.SpinStart, d.SpinStart + (d.SpinEnd - d.SpinStart) * d.SpinVar);
    p->randomAngle = d.bRandomAngle ? R(-kPi, kPi) : 0.0f;
    p->spinDelta = (d.SpinEnd - p->spin) * inv;

    p->r = R(d.ColorStartR, d.ColorStartR + (d.ColorEndR - d.ColorStartR) * d.ColorVar);
    p->g = R(d.ColorStartG, d.ColorStartG + (d.ColorEndG - d.ColorStartG) * d.ColorVar);
    p->b = R(d.ColorStartB, d.ColorStartB + (d.ColorEndB - d.ColorStartB) * d.ColorVar);
    bool fades = d.FadeIn > 0 || d.FadeOut > 0;
    p->a = fades ? 0.0f : R(d.ColorStartA, d.ColorStartA + (d.ColorEndA - d.ColorStartA) * d.AlphaVar) * m;

    p->rDelta = (d.ColorEndR - p->r) * inv;
    p->gDelta = (d.ColorEndG - p->g) * inv;
    p->bDelta = (d.ColorEndB - p->b) * inv;
    p->aDelta = (d.ColorEndA * m - p->a) * inv;
    ++m_liveCount;
}

void CParticleSystem::Update(float dt) {
    if (!m_param) return;
    const CPsParam& d = *m_param;
    float m = (float)alphaMultiplier;

    for (Particle* p = m_pool.First(); p;) {
        // Fetched first because Free relinks the record into the free list, after which its next
        // index no longer leads through the live particles.
        Particle* next = m_pool.Next(p);
        p->age += dt;
        if (p->age >= p->lifetime) {
            m_pool.Free(p);
            --m_liveCount;
            p = next;
            continue;
        }
        // Unit vector from the emitter to the particle. Positive radial acceleration pushes
        // outwards, and the tangential part acts along the perpendicular (-ny, nx). A particle
        // exactly on the emitter has no direction and gets neither.
        float nx = p->x - m_x, ny = p->y - m_y;
        float len2 = nx * nx + ny * ny;
        if (len2 > 0) {
            float s = InvSqrt(len2);
            nx *= s;
            ny *= s;
        } else {
            nx = ny = 0;
        }
        float ax = nx * p->radialAccel - ny * p->tangentialAccel;
        float ay = ny * p->radialAccel + nx * p->tangentialAccel;
        p->vx += ax * dt;
        p->vy += ay * dt;
        p->vy += p->gravity * dt;
        p->x += p->vx * dt;
        p->y += p->vy * dt;

        p->spin += p->spinDelta * dt;
        p->size += p->sizeDelta * dt;
        p->r += p->rDelta * dt;
        p->g += p->gDelta * dt;
        p->b += p->bDelta * dt;
        p->a += p->aDelta * dt;

        if (d.FadeIn > 0 && p->age < d.FadeIn) {
            p->a = d.ColorStartA * m * p->age / d.FadeIn;
        } else if (d.FadeOut > 0 && p->age > p->lifetime - d.FadeOut) {
            // With ColorEndA 0.8, FadeOut 0.5 and 0.25 seconds left, the ramp gives 0.4. Taking
            // the minimum stops the alpha from jumping up when the ramp starts above the current
            // value.
            p->a = std::min(p->a, d.ColorEndA * m * (p->lifetime - p->age) / d.FadeOut);
        } else if (d.FadeIn > 0 || d.FadeOut > 0) {
            // The middle stretch between the fades; when the fades fill the whole life it has no
            // length and the particle holds its start alpha.
            float span = p->lifetime - d.FadeIn - d.FadeOut;
            // With a life of 4 and both fades 1, age 2 gives (2 - 1) / 2 = 0.5, halfway between
            // start and end alpha.
            float t = span > 0 ? (p->age - d.FadeIn) / span : 0.0f;
            p->a = m * ((1 - t) * d.ColorStartA + t * d.ColorEndA);
        }
        p = next;
    }

    if (m_age != -2.0f) {
        // Only the part of the step inside the lifetime emits: with Lifetime 1, age 0.9 and dt
        // 0.25, that is 0.1 seconds.
        float t = m_age == -1.0f ? dt : std::min(dt, d.Lifetime - m_age);
        // A negative rate emits nothing and must not pile up a negative remainder.
        float e = (float)std::max(d.nEmission, 0) * std::max(t, 0.0f) + m_remainder;
        // The fraction is carried over so that low rates survive short steps: 50 per second at
        // 0.03 seconds is 1.5, giving one particle now and two in the next step.
        int k = (int)e;
        m_remainder = e - (float)k;
        for (int i = 0; i < k; ++i) {
            // When the pool is full, the rest of this step's whole particles are dropped and not
            // owed to later steps.
            if (m_liveCount >= kMaxParticles || m_pool.Count() >= m_pool.Capacity()) break;
            SpawnParticle();
        }
    }

    // The stretch has now been used, so an emitter that stays put spawns its next particles at one
    // point.
    m_prevX = m_x;
    m_prevY = m_y;

    // Both special states are negative and so do not age. Ageing after emission lets the final
    // partial step still emit.
    if (m_age >= 0) {
        m_age += dt;
        if (m_age >= d.Lifetime) m_age = -2.0f;
    }
}

void CParticleSystem::DrawQuad(const Particle& p, uint32_t colour) {
    const CPsParam& d = *m_param;
    const CSprite* spr = d.sprite;
    if (!spr) return;
    // Corners are measured from the hot spot, so scaling and rotation pivot on it: width 32, hot
    // spot 16 and size 2 give -32 to 32.
    float left = -d.ParticleHotX * p.size, top = -d.ParticleHotY * p.size;
    float right = (d.ParticleWidth - d.ParticleHotX) * p.size;
    float bottom = (d.ParticleHeight - d.ParticleHotY) * p.size;
    float xs[4] = {left, right, right, left};
    float ys[4] = {top, top, bottom, bottom};
    float angle = p.randomAngle + p.spin;
    if (angle != 0.0f) {
        float c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < 4; ++i) {
            float x = xs[i], y = ys[i];
            xs[i] = x * c - y * s;
            ys[i] = x * s + y * c;
        }
    }
    pyxQuad q;
    const float us[4] = {spr->tu0, spr->tu1, spr->tu1, spr->tu0};
    const float vs[4] = {spr->tv0, spr->tv0, spr->tv1, spr->tv1};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = p.x + xs[i];
        q.v[i].y = p.y + ys[i];
        q.v[i].z = 0.0f;
        q.v[i].col = colour;
        q.v[i].tx = us[i];
        q.v[i].ty = vs[i];
    }
    q.tex = spr->texture;
    q.blend = d.BlendMode & 3;
    g_pPyx->Gfx_RenderQuad(&q);
}

void CParticleSystem::Render(double alpha) {
    if (alpha == 0 || !m_param) return;
    // A negative start red is a switch for drawing in plain white; the particle's alpha still
    // applies.
    bool white = m_param->ColorStartR < 0;
    for (const Particle* p = m_pool.First(); p; p = m_pool.Next(p)) {
        uint32_t a = EffectColourByte((float)(p->a * alpha * 255.0));
        uint32_t r = 255, g = 255, b = 255;
        if (!white) {
            r = EffectColourByte(p->r * 255.0f);
            g = EffectColourByte(p->g * 255.0f);
            b = EffectColourByte(p->b * 255.0f);
        }
        DrawQuad(*p, (a << 24) | (r << 16) | (g << 8) | b);
    }
}
