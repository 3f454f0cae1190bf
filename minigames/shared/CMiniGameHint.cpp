/*
 * Runs the hint as three small state machines that meet in Launch: the charge, the flight and the
 * stuck timer. Launch empties the charge, replaces the flight and switches the stuck timer off;
 * the per-frame updates then refill the charge and carry the flight to its end. Launch doesn't
 * look at the charge itself, so a caller has to check that it is full first.
 */
#include "minigames/shared/CMiniGameHint.h"

#include "framework/Globals.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/CPsParam.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"

#include <algorithm>

CMiniGameHint::CMiniGameHint() {}

CMiniGameHint::~CMiniGameHint() {
    delete flight;
    flight = nullptr;
}

void CMiniGameHint::Reset() {
    delete flight;
    flight = nullptr;
    m_flightArrived = false;
    charge = 1.0;
    stuckTimer = 0.0;
}

void CMiniGameHint::TakeChargingEffect(CPicturesSet* screen) {
    CPicturesSet::Element* e = screen ? screen->GetElement(ELEMENT_CHARGING) : nullptr;
    // The type has to be checked before the cast, since the element's resource is an untyped
    // pointer.
    if (!e || e->type != CPicturesSet::ELEMENT_PS || !e->resource) return;
    auto* ps = static_cast<CParticleSystem*>(e->resource);
    if (!ps->GetParam()) return;
    m_chargingParam.reset(new CPsParam(*ps->GetParam()));
    // The position is read before Init and given back afterwards, so the effect stays where the
    // layout put it.
    const float x = ps->GetX(), y = ps->GetY();
    ps->Init(m_chargingParam.get());
    ps->MoveTo(x, y, true);
}

bool CMiniGameHint::UpdateCharge(double dt, CPicturesSet* screen, CSoundEffect* ready,
                                 const std::function<void(double)>& place) {
    // Sampled before the charge grows, so the ready effects fire once and the button wakes one
    // frame later. From 0.99 with dt 0.6 the sum is 1.01, clamped to 1: the effects fire, but this
    // frame still returns false.
    const bool startedFull = charge >= 1.0;
    if (!startedFull) {
        charge = std::min(1.0, std::max(0.0, charge + dt / kChargeTime));
        if (place) place(charge);
        if (charge >= 1.0) {
            charge = 1.0;
            if (screen) {
                screen->FireElement(ELEMENT_READY_A);
                screen->FireElement(ELEMENT_READY_B);
                screen->StopElement(ELEMENT_CHARGING);
            }
            if (ready) ready->Play(0, -1.0);
        }
    }
    if (screen) screen->SetElementActive(ELEMENT_HINT_BUTTON, startedFull);
    return startedFull;
}

void CMiniGameHint::UpdateFlight(double dt, CPicturesSet* screen, CSoundEffect* arrived) {
    if (!flight) return;
    flight->Update(dt);
    // The latch keeps sound and burst to one per flight, however many frames it stays arrived.
    if (flight->arrived && !m_flightArrived) {
        m_flightArrived = true;
        if (arrived) arrived->Play(0, -1.0);
        if (screen) screen->FireElement(ELEMENT_HINT_BURST);
    }
    if (flight->IsFinished()) {
        delete flight;
        flight = nullptr;
        m_flightArrived = false;
    }
}

void CMiniGameHint::RenderFlight() const {
    if (flight) flight->Render(1.0);
}

int CMiniGameHint::PickCandidate(int candidates) {
    // No picture left to point at: nothing to draw from (and the charge stays).
    if (candidates <= 0) return -1;
    const int r = g_pPyx ? g_pPyx->Random_Int(0, candidates - 1) : 0;
    return std::min(std::max(r, 0), candidates - 1);
}

// Counts first, then walks again to the drawn one, so the predicate must answer alike in both
// passes. With slots 2, 5 and 9 eligible and r = 1, slot 5 is returned.
int CMiniGameHint::ChooseTarget(int count, const std::function<bool(int)>& candidate) {
    int candidates = 0;
    for (int i = 0; i < count; ++i)
        if (candidate(i)) ++candidates;
    const int r = PickCandidate(candidates);
    for (int i = 0, k = 0; r >= 0 && i < count; ++i)
        if (candidate(i) && k++ == r) return i;
    return -1;
}

bool CMiniGameHint::Launch(CPicturesSet* screen, int tx, int ty, CSoundEffect* trail) {
    // Refused before anything changes, so the charge is kept.
    if (tx == 0 && ty == 0) return false;
    delete flight;
    flight = new CFlyer();
    if (headParam) {
        flight->headEffect = new CParticleSystem();
        flight->headEffect->Init(headParam);
    }
    flight->StartFastArc(kFlightStartX, kFlightStartY, tx, ty, kFlightColour);
    m_flightArrived = false;
    if (screen) {
        screen->SetElementPosition(ELEMENT_HINT_BURST, tx, ty);
        screen->StopElement(ELEMENT_READY_B);
        screen->FireElement(ELEMENT_CHARGING);
    }
    charge = 0.0;
    if (trail) trail->Play(0, -1.0);
    stuckTimer = -1.0;
    return true;
}

void CMiniGameHint::OnFound() {
    if (stuckTimer > 0.0) stuckTimer = 0.0;
}

bool CMiniGameHint::UpdateStuck(double dt, bool popupOpen, bool allowed) {
    if (stuckTimer < 0.0) return false;
    stuckTimer += dt;
    if (popupOpen) {
        stuckTimer = 0.0;
        return false;
    }
    // While not allowed the timer runs on, so the hint comes on the first allowed frame past the
    // limit.
    if (stuckTimer > kStuckTime && allowed) {
        stuckTimer = -1.0;
        return true;
    }
    return false;
}
