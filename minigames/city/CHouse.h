// The city behind the main menu: the whole town as one picture set whose numbered pictures show
// each buildable element either ruined ("before") or rebuilt ("after"), the player's progress in
// it, and the morph that rebuilds an element after a won match-3 level.
//
// Files: CHouse.cpp (the model, "graph\city\changes.xml", progress and the board's questions),
// CHouseMorph.cpp (Update: the morph, the shake, the alpha links, the waterfall ambience).
//
// Picture ids of "graph\city\city.xml": below 100 decoration the city never touches; 100 x n + k
// belongs to element n, k 0..49 a "before" picture, k 50..99 an "after" picture.
#pragma once

#include "app/Activities.h"
#include "framework/gui/CMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class CBeamSystem;
class CBpsParam;
class CFlyer;
class CParticleSystem;
class CPicturesSet;
class CPsParam;
class CSoundEffect;
class TiXmlDocument;

class CHouse : public CCityView, public CMessage {
public:
    enum { ELEMENTS = 30, TRAILS = 20, OBJECTS = 20 };
    enum { SET_Z = 5, STAGE_COMPLETED = 23, NO_LEVEL = 100 };
    enum { SOUND_HIT = 0, SOUND_FLY = 1, SOUND_SHOOT = 2, SOUND_WATERFALL = 3, SOUNDS = 4 };
    enum { WATERFALL_LEVEL = 10 };
    static constexpr uint32_t DEFAULT_TRAIL_COLOR = 0x50DD70;
    // The particle effects of the town that start already settled.
    static const int PREWARMED_IDS[12];
    static constexpr int PREWARM_STEPS = 300;
    static constexpr double PREWARM_STEP = 0.02;

    // Bounds that end a morph whatever the data says: a flight that has not landed by then
    // lands where it is; a star burst or area hit still going after the first bound stops
    // emitting, after the second it is cut off; a whole morph ends after the last.
    static constexpr double MAX_FLIGHT_SECONDS = 8.0;
    static constexpr double BURST_STOP_SECONDS = 4.0;
    static constexpr double BURST_CUT_SECONDS = 8.0;
    static constexpr double MAX_MORPH_SECONDS = 90.0;

    struct Trail {
        uint8_t present = 0;
        uint8_t started = 0;
        double time = 0.0;               // seconds after StartMorph
        int objects[OBJECTS] = {};       // city-set ids; the list ends at the first 0
        uint32_t color = DEFAULT_TRAIL_COLOR;
        int x = 0, y = 0;                // target; either 0: the first object's centre
    };

    struct Element {
        int level = 0;                   // level-table entry whose win builds it; 0 = empty slot
        Trail trails[TRAILS];
        std::string title;
        std::string whenReady;           // story shown when it is built; empty = none
    };

    // One running trail of the morph.
    struct MorphEffect {
        CFlyer* flight = nullptr;
        CParticleSystem* areaHit = nullptr;
        CBeamSystem* starBurst = nullptr;
        int trail = 0;
        int target = 0;
        uint8_t arrivalHandled = 0;
        double age = 0.0;                // seconds since the flight started
        double burstAge = 0.0;           // seconds since the star burst and area hit fired

        MorphEffect() = default;
        MorphEffect(const MorphEffect&) = delete;
        MorphEffect& operator=(const MorphEffect&) = delete;
        ~MorphEffect();
    };

    CHouse();
    ~CHouse() override;
    CHouse(const CHouse&) = delete;
    CHouse& operator=(const CHouse&) = delete;

    // CCityView
    void Init(CMessage* owner) override;
    void ApplyProgress() override;
    void Update(double dt) override;
    bool IsMorphing() const override { return morphing != 0; }
    void StartMorph(int element) override;
    int FindElementForLevel(int level) const override;
    int CountLevelsToNextElement() const override;
    const char* GetNextElementTitle() const override;

    // CMessage: the city ignores its picture set's messages.
    void OnMessage(int code, void* sender) override {}

    // Reads the elements from a parsed "graph\city\changes.xml" into the 30 slots.
    void ReadChanges(TiXmlDocument& doc);
    // The before/after rule for one picture id at a stage: 1 shown, 0 hidden; ids below 100 are
    // not the city's (-1).
    static int PictureAlphaForStage(int id, int stage);

    void RenderMorphEffects();
    static void RenderMorphEffectsCallback();

    CPicturesSet* set = nullptr;
    CMessage* owner = nullptr;
    int stage = 0;
    double clock = 0.0;
    Element elements[ELEMENTS];
    double morphTimer = 0.0;
    std::vector<MorphEffect*> morphEffects;
    int morphing = 0;
    CPsParam* trailParam = nullptr;
    CPsParam* areaHitParam = nullptr;
    CBpsParam* starParam = nullptr;
    int currentTarget = 0;
    double shake = 0.0;
    CSoundEffect* sounds[SOUNDS] = {};
    // A finished element's story waiting for the menu's story slot to be free.
    std::string pendingStory;

private:
    // The next element for the level screen: its slot index, or -1.
    int NextElementSlot() const;
    void StartTrails();
    void StartTrail(Element& element, int t);
    void TargetPoint(const Trail& trail, double* x, double* y) const;
    void UpdateEffects(double dt);
    void OnArrival(MorphEffect& effect);
    void EndMorph();
    // Past the morph's time bound: every trail counts as started, every effect goes, and the
    // element's pictures take their built state.
    void CutMorph();
    void OpenStory();
    void UpdateShake(double dt);
    void ApplyAlphaLinks();
    void UpdateWaterfall();
    void PlaySound(int which);
};
