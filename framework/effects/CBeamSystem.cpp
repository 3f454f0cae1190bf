/*
 * Emits rays from one shared description and draws each as a single quad. Fire sets the emitter
 * running, Update ages the living beams before it emits new ones, and Render walks the pool. m_age
 * doubles as the state: -2 is stopped, -1 runs without end, and zero or more is the time elapsed.
 * Init must supply a description first; without one Fire, Update and Render do nothing.
 * m_liveCount has to follow the pool through every allocation, release and reset, since IsFinished
 * relies on it.
 */
#include "framework/effects/CBeamSystem.h"

#include "framework/Globals.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "framework/scene/QuadBuilder.h"

#include <algorithm>
#include <cmath>

namespace {
float R(float a, float b) { return g_pPyx->Random_Float(a, b); }
}

CBeamSystem::CBeamSystem() : m_pool(kMaxBeams) {}

bool CBeamSystem::Init(CBpsParam* param) {
    m_param = param;
    x = param ? param->Tx : 0.0f;
    y = param ? param->Ty : 0.0f;
    m_remainder = 0;
    m_liveCount = 0;
    m_pool.Init(kMaxBeams);
    m_age = -2.0f;
    return true;
}

// Restarts the emission clock at the description's default centre. Living beams and the carried
// emission fraction are kept.
void CBeamSystem::Fire() {
    if (!m_param) return;
    x = m_param->Tx;
    y = m_param->Ty;
    m_age = m_param->Lifetime == -1.0f ? -1.0f : 0.0f;
}

// Fire sets the default centre, so the caller's position has to be written after it.
void CBeamSystem::FireAt(float ax, float ay) {
    Fire();
    x = ax;
    y = ay;
}

// Without killBeams the living beams play out as long as Update is called, and IsFinished turns
// true once the last has died.
void CBeamSystem::Stop(bool killBeams) {
    m_age = -2.0f;
    if (killBeams) {
        m_liveCount = 0;
        m_pool.Init(kMaxBeams);
    }
}

bool CBeamSystem::IsFinished() const { return m_age == -2.0f && m_liveCount == 0; }

void CBeamSystem::SpawnBeam() {
    const CBpsParam& d = *m_param;
    Beam* b = m_pool.Alloc();
    if (!b) return;
    b->age = 0;
    b->lifetime = R(d.ParticleLifeMin, d.ParticleLifeMax);
    b->appearTime = d.AppearingInterval * b->lifetime;
    b->fadeTime = b->lifetime - b->appearTime;
    // A beam without a life dies at the next update; its rates stay finite meanwhile.
    float inv = b->lifetime > 0 ? 1.0f / b->lifetime : 0.0f;

    b->spawnRadius = R(d.SpawnRadiusMin, d.SpawnRadiusMax);
    b->startWidth = R(d.BeamWidthMin, d.BeamWidthMax);
    // The end width is a factor of the start width, so the start width must be drawn first.
    b->endWidth = R(d.BeamEndWidenMin, d.BeamEndWidenMax) * b->startWidth;
    b->length = R(d.BeamLengthMin, d.BeamLengthMax);

    float l = R(d.BeamLScaleMin, d.BeamLScaleMax);
    // The rate spreads the scaling over the whole life: length 100, scale 1.5 and a life of 2 give
    // 0.5 * 100 / 2 = 25 per unit of time.
    b->lengthDelta = (l - 1) * b->length * inv;
    float w = R(d.BeamWScaleMin, d.BeamWScaleMax);
    b->startWidthDelta = (w - 1) * b->startWidth * inv;
    b->endWidthDelta = (w - 1) * b->endWidth * inv;

    // Spread is centred on Direction: Direction 0 and Spread 1 give angles from -0.5 to 0.5.
    b->angle = R(0, d.Spread) + d.Direction - d.Spread * 0.5f;
    b->rotSpeed = R(d.StartRotVelMin, d.StartRotVelMax);
    b->rotAccel = R(d.RotAccelMin, d.RotAccelMax);

    b->r = R(d.ColorStartR, d.ColorStartR + (d.ColorEndR - d.ColorStartR) * d.ColorVar);
    b->g = R(d.ColorStartG, d.ColorStartG + (d.ColorEndG - d.ColorStartG) * d.ColorVar);
    b->b = R(d.ColorStartB, d.ColorStartB + (d.ColorEndB - d.ColorStartB) * d.ColorVar);
    b->a = R(d.ColorStartA, d.ColorStartA + (d.ColorEndA - d.ColorStartA) * d.AlphaVar);
    b->rTotal = d.ColorEndR - b->r;
    b->gTotal = d.ColorEndG - b->g;
    b->bTotal = d.ColorEndB - b->b;
    b->aTotal = d.ColorEndA - b->a;
    b->startAlpha = b->a;
    // With an appearing phase the alpha climbs from zero, and startAlpha keeps the value that
    // Update climbs to.
    if (b->appearTime > 0) b->a = 0;
    ++m_liveCount;
}

void CBeamSystem::Update(float dt) {
    if (!m_param) return;
    const CBpsParam& d = *m_param;

    for (Beam* b = m_pool.First(); b;) {
        // Taken before the beam may be freed, because the loop goes on from it.
        Beam* next = m_pool.Next(b);
        b->age += dt;
        if (b->age >= b->lifetime) {
            m_pool.Free(b);
            --m_liveCount;
            b = next;
            continue;
        }
        // Expired beams have left the loop body by now, so age is below lifetime and the divisor
        // is above zero.
        float t = b->age / b->lifetime;
        b->r = d.ColorStartR + b->rTotal * t;
        b->g = d.ColorStartG + b->gTotal * t;
        b->b = d.ColorStartB + b->bTotal * t;
        // Without an appearing phase the beam is at its start alpha from birth.
        if (b->appearTime > 0 && b->age <= b->appearTime)
            b->a = b->startAlpha * b->age / b->appearTime;
        else if (b->fadeTime > 0)
            b->a = b->startAlpha + b->aTotal * (b->age - b->appearTime) / b->fadeTime;
        else
            b->a = b->startAlpha;
        b->startWidth += b->startWidthDelta * dt;
        b->endWidth += b->endWidthDelta * dt;
        b->length += b->lengthDelta * dt;
        b->rotSpeed += b->rotAccel * dt;
        b->angle += b->rotSpeed * dt;
        b = next;
    }

    if (m_age != -2.0f) {
        // A timed emitter counts just the part of the frame inside its Lifetime: with 0.01 left
        // and a dt of 0.03, t is 0.01.
        float t = m_age == -1.0f ? dt : std::min(dt, d.Lifetime - m_age);
        float e = (float)std::max(d.nEmission, 0) * std::max(t, 0.0f) + m_remainder;
        // Whole beams are emitted and the fraction is carried over: nEmission 50 and dt 0.03 give
        // 1.5, so one beam now and 0.5 for the next frame.
        int k = (int)e;
        m_remainder = e - (float)k;
        for (int i = 0; i < k; ++i) {
            // Beams that find the pool full are dropped; the remainder carries the fraction alone.
            if (m_liveCount >= kMaxBeams || m_pool.Count() >= m_pool.Capacity()) break;
            SpawnBeam();
        }
    }

    // Runs after the emission so that the last partial frame still emits. The test leaves the
    // endless state, -1, untouched.
    if (m_age >= 0) {
        m_age += dt;
        if (m_age >= d.Lifetime) m_age = -2.0f;
    }
}

void CBeamSystem::RenderBeam(const Beam& b, double alpha) {
    const CSprite* spr = m_param->sprite;
    if (!spr) return;
    float c = std::cos(b.angle), s = std::sin(b.angle);
    // Angles turn counter-clockwise on screen, where y grows downwards.
    float sx = x + b.spawnRadius * c, sy = y - b.spawnRadius * s;
    float ex = x + (b.spawnRadius + b.length) * c, ey = y - (b.spawnRadius + b.length) * s;
    // The beam runs along (c, -s) on screen; this is the unit vector across it, used to push the
    // corners out by half a width.
    float mx = -s, my = -c;
    float hs = b.startWidth / 2, he = b.endWidth / 2;
    uint32_t col = (EffectColourByte((float)(b.a * alpha * 255.0)) << 24) | (EffectColourByte(b.r * 255.0f) << 16) |
                   (EffectColourByte(b.g * 255.0f) << 8) | EffectColourByte(b.b * 255.0f);
    const float xs[4] = {sx + mx * hs, ex + mx * he, ex - mx * he, sx - mx * hs};
    const float ys[4] = {sy + my * hs, ey + my * he, ey - my * he, sy - my * hs};
    const pyxQuad q =
        MakeQuad(xs, ys, spr->texture, spr->tu0, spr->tv0, spr->tu1, spr->tv1, col, m_param->BlendMode & 3);
    g_pPyx->Gfx_RenderQuad(&q);
}

void CBeamSystem::Render(double alpha) {
    if (!m_param) return;
    for (const Beam* b = m_pool.First(); b; b = m_pool.Next(b)) RenderBeam(*b, alpha);
}
