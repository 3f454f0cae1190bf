/*
 * Plays the rebuilding of one element and the town's running effects, driven by Update once a
 * frame. Trails start when their time comes, fly to a target and, on landing, fade the pictures
 * they name, fire a burst and shake the town. The morph ends when its trails have started and
 * morphEffects is empty; it then sets the stage and may queue a story. The flights and bursts are
 * drawn separately, through the static callback that Init gives to the picture set.
 */
#include "minigames/city/CHouse.h"

#include "app/CMainMenu.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "engine/GameRand.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
// A whole number of sine periods, so the shake starts at offset 0. Falling at 40 per second it
// lasts about 0.63 s and makes four swings.
const double kShakeStart = 8 * kPi;   // 25.132741928100586
const double kShakeFall = 40.0;       // per second

// Pictures that overlap: while the first shows, the second gives way to it.
const int kAlphaLinks[][2] = {{1250, 650}, {1350, 650}, {1350, 1250}, {552, 253}, {1050, 555}};

int RandomInt(int lo, int hi) { return g_pPyx ? g_pPyx->Random_Int(lo, hi) : (lo + hi) / 2; }

bool IsAfterPicture(int id) { return id % 100 >= 50; }

}  // namespace

// The order matters: trails start before the effects advance, and EndMorph looks at the list after
// finished effects have left it. The alpha links come after CutMorph, which may have changed the
// alphas they read.
void CHouse::Update(double dt) {
    clock += dt;
    if (morphing) {
        morphTimer += dt;
        StartTrails();
        if (morphTimer > MAX_MORPH_SECONDS) CutMorph();
    }
    UpdateEffects(dt);
    EndMorph();
    if (!pendingStory.empty()) OpenStory();
    UpdateShake(dt);
    ApplyAlphaLinks();
    UpdateWaterfall();
}

void CHouse::StartTrails() {
    Element& element = elements[morphing - 1];
    for (int t = 0; t < TRAILS; ++t) {
        Trail& trail = element.trails[t];
        // The started mark keeps a trail from being launched again on the next frame, since its
        // time stays below the timer from then on.
        if (trail.present && !trail.started && trail.time < morphTimer) StartTrail(element, t);
    }
}

// A target given in the data wins if both coordinates are non-zero; otherwise the first object's
// centre is used. A 100 by 60 texture at (200, 300) gives (250, 330).
void CHouse::TargetPoint(const Trail& trail, double* x, double* y) const {
    if (trail.x != 0 && trail.y != 0) {
        *x = trail.x;
        *y = trail.y;
        return;
    }
    const int id = trail.objects[0];
    double ex = 0.0, ey = 0.0;
    const CPicturesSet::Element* e = set ? set->GetElement(id) : nullptr;
    if (!e || !set->GetElementPosition(id, &ex, &ey)) {
        // The trail names no picture of the town: it lands in the middle of the screen.
        *x = 512.0;
        *y = 384.0;
        return;
    }
    double w = 0.0, h = 0.0;
    if (e->type == CPicturesSet::ELEMENT_TEXTURE) {
        if (e->Sprite()) e->Sprite()->GetSize(&w, &h);
    } else if (id == 650 || id == 1250 || id == 1350) {
        w = 200.0;
        h = -200.0;
    } else if (id == 1550) {
        w = 80.0;
        h = 50.0;
    }
    *x = ex + w / 2;
    *y = ey + h / 2;
}

void CHouse::StartTrail(Element& element, int t) {
    Trail& trail = element.trails[t];
    trail.started = 1;
    const int target = trail.objects[0];
    currentTarget = target;

    double tx, ty;
    TargetPoint(trail, &tx, &ty);

    double sx, sy;
    if (GameRand() & 1) {
        sx = (GameRand() & 1) ? -30.0 : 1054.0;
        sy = RandomInt(30, 738);
    } else {
        sy = (GameRand() & 1) ? -30.0 : 1054.0;
        sx = RandomInt(30, 1000);
    }

    auto* effect = new MorphEffect();
    effect->flight = new CFlyer();
    if (trailParam) {
        effect->flight->headEffect = new CParticleSystem();
        effect->flight->headEffect->Init(trailParam);
    }
    effect->flight->StartFastArc(sx, sy, tx, ty, trail.color);
    effect->trail = t;
    effect->target = target;
    morphEffects.push_back(effect);
    PlaySound(SOUND_SHOOT);
}

// An effect goes through flight, landing, burst and removal. The index advances only when the
// entry stays, because erasing moves the next one into its place.
void CHouse::UpdateEffects(double dt) {
    for (size_t i = 0; i < morphEffects.size();) {
        MorphEffect& e = *morphEffects[i];
        e.age += dt;
        e.flight->Update(dt);
        if (e.starBurst) e.starBurst->Update((float)dt);
        if (e.areaHit) e.areaHit->Update((float)dt);
        // A flight that cannot reach its point lands where it is.
        if (!e.flight->arrived && e.age > MAX_FLIGHT_SECONDS) e.flight->arrived = 1;
        if (!e.flight->arrived) {
            ++i;
            continue;
        }
        if (!e.arrivalHandled) OnArrival(e);
        // Both pointers are null just once, in the frame of landing, so the burst is fired a
        // single time. Another trail's landing sets the shake back to full strength.
        if (!e.starBurst && !e.areaHit) {
            shake = kShakeStart;
            e.starBurst = new CBeamSystem();
            e.starBurst->Init(starParam);
            e.areaHit = new CParticleSystem();
            e.areaHit->Init(areaHitParam);
            const float x = (float)e.flight->headX, y = (float)e.flight->headY;
            e.starBurst->FireAt(x, y);
            // Without its description an emitter would count as running for ever.
            if (areaHitParam) e.areaHit->FireAt(x, y);
            e.burstAge = 0.0;
            ++i;
            continue;
        }
        // Counted from the landing, so a slow flight takes nothing away from the burst's 4 and 8
        // seconds.
        e.burstAge += dt;
        if (e.burstAge > BURST_STOP_SECONDS) {
            const bool cut = e.burstAge > BURST_CUT_SECONDS;
            e.starBurst->Stop(cut);
            e.areaHit->Stop(cut);
        }
        if (e.starBurst->IsFinished() && e.areaHit->IsFinished()) {
            MorphEffect* done = morphEffects[i];
            morphEffects.erase(morphEffects.begin() + (long)i);
            delete done;
        } else {
            ++i;
        }
    }
}

// Starts the fades of the pictures the trail names: "after" pictures appear and "before" pictures
// vanish, textures with a flash and other types with a plain fade. An id the set lacks is skipped
// without ending the list.
void CHouse::OnArrival(MorphEffect& effect) {
    PlaySound(SOUND_HIT);
    effect.arrivalHandled = 1;
    // Without a morph the index below would be -1, before the start of the array.
    if (!morphing || !set) return;
    const Trail& trail = elements[morphing - 1].trails[effect.trail];
    for (int k = 0; k < OBJECTS && trail.objects[k] != 0; ++k) {
        const int id = trail.objects[k];
        const CPicturesSet::Element* e = set->GetElement(id);
        if (!e) continue;
        const bool after = IsAfterPicture(id);
        if (e->type == CPicturesSet::ELEMENT_TEXTURE) {
            if (after)
                set->FadeInElementFlash(id, 1.0, 0.2, 1.5, 3);
            else
                set->FadeOutElementFlash(id, 1.0, 0.2, 1.5, 3);
        } else if (after) {
            set->FadeInElement(id, 2.0);
        } else {
            set->FadeOutElement(id, 2.0);
        }
    }
}

void CHouse::EndMorph() {
    if (!morphing || !morphEffects.empty()) return;
    const Element& element = elements[morphing - 1];
    // An empty effect list is not enough, as there can be a pause between trails: if one is over
    // at 3 s and the next is due at 5 s, the morph must go on. An element with no trails passes at
    // once.
    for (const Trail& t : element.trails)
        if (t.present && !t.started) return;
    stage = morphing;
    morphing = 0;
    if (!element.whenReady.empty()) {
        pendingStory = element.whenReady;
        OpenStory();
    }
}

// Marking the trails started and emptying the list lets EndMorph finish the morph in the same
// Update. Alphas are set directly since the fades of trails that never landed were not started.
void CHouse::CutMorph() {
    Element& element = elements[morphing - 1];
    for (MorphEffect* e : morphEffects) delete e;
    morphEffects.clear();
    for (Trail& t : element.trails) {
        if (!t.present) continue;
        t.started = 1;
        for (int k = 0; k < OBJECTS && t.objects[k] != 0; ++k)
            if (set) set->SetElementAlpha(t.objects[k], IsAfterPicture(t.objects[k]) ? 1.0 : 0.0);
    }
}

void CHouse::OpenStory() {
    // The story goes into the menu's one story slot; one already there is left alone and this
    // one waits until it has closed and no activity runs.
    if (!g_pMainMenu) {
        pendingStory.clear();
        return;
    }
    CMainMenu& menu = *g_pMainMenu;
    if (menu.story || menu.board || menu.solitaire || menu.hog || menu.ftd) return;
    auto* story = new CPersonage();
    menu.story = story;
    // The name is copied because pendingStory is emptied before Init reads the text.
    const std::string name = pendingStory;
    pendingStory.clear();
    story->Init(&menu, name.c_str());
}

// The swing is sin(shake) scaled by shake / kShakeStart, so it dies away with the value. Clamping
// at 0 makes the last call put the set back at exactly (0, 0) before the early return takes over.
void CHouse::UpdateShake(double dt) {
    if (shake <= 0.0) return;
    shake -= kShakeFall * dt;
    if (shake < 0.0) shake = 0.0;
    if (set) set->SetPosition(0.0, std::sin(shake) * shake / kShakeStart);
}

// The second picture may have at most the alpha the first leaves over: with the first at 0.7, a
// second at 1.0 drops to 0.3 while one at 0.2 stays. It is never raised here.
void CHouse::ApplyAlphaLinks() {
    if (!set) return;
    for (const auto& link : kAlphaLinks) {
        if (!set->GetElement(link[0]) || !set->GetElement(link[1])) continue;
        const double a = set->GetElementAlpha(link[0]);
        if (a <= 0.0) continue;
        const double b = set->GetElementAlpha(link[1]);
        if (b > 1.0 - a) set->SetElementAlpha(link[1], 1.0 - a);
    }
}

void CHouse::UpdateWaterfall() {
    if (!g_pMainMenu) return;
    CSoundEffect* waterfall = sounds[SOUND_WATERFALL];
    // A story or a morph does not silence the waterfall, but other business of the menu does.
    // Below, it is started again whenever it is found not playing, which also keeps it going after
    // it runs out.
    if (g_pMainMenu->IsBusy() && !g_pMainMenu->story && !morphing) {
        if (waterfall) waterfall->Stop();
        return;
    }
    if (g_pProfiles && g_pProfiles->GetCurrentLevel() >= WATERFALL_LEVEL && waterfall && !waterfall->IsPlaying())
        waterfall->Play(0, -1.0);
}

void CHouse::RenderMorphEffects() {
    for (MorphEffect* e : morphEffects) {
        if (!e->flight->IsFinished()) e->flight->Render(1.0);
        if (e->starBurst) e->starBurst->Render(1.0);
        if (e->areaHit) e->areaHit->Render(1.0);
    }
}

// A static callback has no object, so the house is found through the global; the cast gives null,
// and nothing is drawn, if there is none or it is another kind of view.
void CHouse::RenderMorphEffectsCallback() {
    if (auto* house = dynamic_cast<CHouse*>(g_pHouse)) house->RenderMorphEffects();
}
