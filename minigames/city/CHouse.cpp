/*
 * Loads the town's picture set and its table of buildable elements, and turns the profile's
 * current level into what the town shows. Init has to run first, since it fills the slots that
 * ApplyProgress and the level questions read. ApplyProgress derives the stage and shows or hides
 * the numbered pictures to match. StartMorph just resets the timer and the trails' started marks;
 * the visible work happens later in Update. Slots are indexed from 0 but element numbers start at
 * 1, which leaves 0 free to mean no element.
 */
#include "minigames/city/CHouse.h"

#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"

#include <cstdlib>
#include <cstring>

const int CHouse::PREWARMED_IDS[12] = {1951, 1952, 1853, 554, 1052, 253, 552, 1550, 1551, 1454, 1455, 2251};

namespace {

const char* const kCityFile = "graph\\city\\city.xml";
const char* const kChangesFile = "graph\\city\\changes.xml";
const char* const kSoundFiles[CHouse::SOUNDS] = {"hit_in_house.ogg", "pyramid_fly.ogg", "pyramid_shoot.ogg",
                                                 "waterfall.ogg"};

int CurrentLevel() { return g_pProfiles ? g_pProfiles->GetCurrentLevel() : 1; }
bool ProfileCompleted() { return g_pProfiles && g_pProfiles->IsCompleted(); }

int IntAttribute(const TiXmlElement* e, const char* name, int fallback) {
    int v = fallback;
    return e->QueryIntAttribute(name, &v) == TIXML_SUCCESS ? v : fallback;
}

// Resets the slot before reading, so attributes the node lacks get their defaults. An Object
// without a usable id is stored as 0, which ends the list for the code that walks it.
void ReadTrail(const TiXmlElement* node, CHouse::Trail& trail) {
    trail = CHouse::Trail();
    trail.present = 1;
    double time = 0.0;
    if (node->QueryDoubleAttribute("time", &time) == TIXML_SUCCESS) trail.time = time;
    // The colour is hexadecimal text, and the mask keeps its low 24 bits: "FF50DD70" becomes
    // 0x50DD70.
    if (const char* color = node->Attribute("color"))
        trail.color = (uint32_t)std::strtoul(color, nullptr, 16) & 0xFFFFFF;
    trail.x = IntAttribute(node, "x", 0);
    trail.y = IntAttribute(node, "y", 0);
    int count = 0;
    for (const TiXmlElement* o = node->FirstChildElement("Object"); o && count < CHouse::OBJECTS;
         o = o->NextSiblingElement("Object"))
        trail.objects[count++] = IntAttribute(o, "id", 0);
}

}  // namespace

CHouse::MorphEffect::~MorphEffect() {
    delete flight;
    delete starBurst;
    delete areaHit;
}

CHouse::CHouse() = default;

// The global is cleared only while it still points here, so destroying an old house does not
// unhook a newer one.
CHouse::~CHouse() {
    delete set;
    set = nullptr;
    for (MorphEffect* e : morphEffects) delete e;
    morphEffects.clear();
    if (g_pHouse == this) g_pHouse = nullptr;
}

void CHouse::Init(CMessage* newOwner) {
    owner = newOwner;
    set = new CPicturesSet(this, SET_Z);
    set->Load(kCityFile);
    set->SetPostRenderCallback(&CHouse::RenderMorphEffectsCallback);
    set->Show(-1.0);

    for (int i = 0; i < SOUNDS; ++i) sounds[i] = g_pSoundManager ? g_pSoundManager->GetSound(kSoundFiles[i]) : nullptr;

    stage = 0;
    clock = 0.0;
    // Emptying the slots before the file is read gives them level 0, which the other methods skip,
    // so a failed load leaves a town with nothing to build.
    for (Element& e : elements) e = Element();

    TiXmlDocument doc;
    if (!LoadXmlFile(kChangesFile, doc)) return;   // no element exists
    ReadChanges(doc);

    morphing = 0;
    morphTimer = 0.0;
    currentTarget = 0;
    shake = 0.0;
    if (g_pResourceManager) {
        trailParam = g_pResourceManager->GetPsParam("particles\\house_morph_trail.psi");
        areaHitParam = g_pResourceManager->GetPsParam("particles\\house_morph_area_hit.psi");
        starParam = g_pResourceManager->GetBpsParam("particles\\star_appears.psb");
    }
}

void CHouse::ReadChanges(TiXmlDocument& doc) {
    for (TiXmlElement* list = doc.FirstChildElement("ElementsList"); list;
         list = list->NextSiblingElement("ElementsList")) {
        for (TiXmlElement* change = list->FirstChildElement("Change"); change;
             change = change->NextSiblingElement("Change")) {
            int num = 0;
            // A Change without a number, or with one outside 1..30, is skipped; the check also
            // keeps num - 1 inside the array.
            if (change->QueryIntAttribute("num", &num) != TIXML_SUCCESS || num < 1 || num > ELEMENTS) continue;
            Element& slot = elements[num - 1];
            int level = 0;
            // Level 100 is not stored, so a slot that was empty stays at level 0 and counts as
            // missing, although its title and trails are still read.
            if (change->QueryIntAttribute("level", &level) == TIXML_SUCCESS && level != NO_LEVEL) slot.level = level;
            const char* title = change->Attribute("title");
            slot.title = title ? title : "";
            if (const char* ready = change->Attribute("when_ready")) slot.whenReady = ready;
            int t = 0;
            for (TiXmlElement* trail = change->FirstChildElement("Trail"); trail && t < TRAILS;
                 trail = trail->NextSiblingElement("Trail"))
                ReadTrail(trail, slot.trails[t++]);
        }
    }
}

// An "after" picture shows once its element number is at most the stage, a "before" picture while
// it is greater. At stage 3, 350 shows (350 <= 399) and 349 is hidden (349 > 349 fails), while 449
// shows and 450 is hidden.
int CHouse::PictureAlphaForStage(int id, int stage) {
    if (id < 100) return -1;
    if (id % 100 >= 50) return id <= 100 * stage + 99 ? 1 : 0;
    return id > 100 * stage + 49 ? 1 : 0;
}

void CHouse::ApplyProgress() {
    const int cur = CurrentLevel();
    stage = 0;
    // The comparison is strict because the current level is still to be won: an element of level
    // 10 counts as built from level 11. The last slot that passes sets the stage.
    for (int i = 0; i < ELEMENTS; ++i)
        if (elements[i].level != 0 && cur > elements[i].level) stage = i + 1;
    if (ProfileCompleted()) stage = STAGE_COMPLETED;
    if (!set) return;

    for (CPicturesSet::Element& e : set->elements) {
        const int shown = PictureAlphaForStage(e.id, stage);
        if (shown < 0) continue;
        e.alpha = shown;
        e.animator.value = shown;
    }

    // Runs after the alphas are set because hidden effects are skipped. The 300 steps of 0.02
    // advance a visible effect by 6 seconds, and the type test makes the cast below valid.
    for (int id : PREWARMED_IDS) {
        CPicturesSet::Element* e = set->GetElement(id);
        if (!e || e->alpha == 0.0 || e->type != CPicturesSet::ELEMENT_PS || !e->resource) continue;
        auto* ps = static_cast<CParticleSystem*>(e->resource);
        for (int i = 0; i < PREWARM_STEPS; ++i) ps->Update((float)PREWARM_STEP);
    }
}

void CHouse::StartMorph(int element) {
    // Only an element that exists can be built.
    if (element < 1 || element > ELEMENTS || elements[element - 1].level == 0) return;
    morphTimer = 0.0;
    morphing = element;
    for (Trail& t : elements[element - 1].trails) t.started = 0;
}

int CHouse::FindElementForLevel(int level) const {
    if (ProfileCompleted()) return 0;
    for (int i = 0; i < ELEMENTS; ++i)
        if (elements[i].level != 0 && elements[i].level == level) return i + 1;
    return 0;
}

// Returns the first match in slot order, not the lowest level, so the answer is the nearest
// element only if levels rise with the slot number.
int CHouse::NextElementSlot() const {
    if (ProfileCompleted()) return -1;
    const int cur = CurrentLevel();
    for (int i = 0; i < ELEMENTS; ++i)
        if (elements[i].level != 0 && elements[i].level >= cur) return i;
    return -1;
}

// Counts match-3 entries from the current level to the element's level, both included. At level 5
// with the element at 8, and entry 6 of another kind, the result is 3.
int CHouse::CountLevelsToNextElement() const {
    const int slot = NextElementSlot();
    if (slot < 0 || !g_pProfiles) return 0;
    // Only entries the table has: past its end nothing is a match-3 level.
    int last = elements[slot].level;
    if (last > g_pProfiles->GetLevelCount()) last = g_pProfiles->GetLevelCount();
    int count = 0;
    for (int n = CurrentLevel() < 1 ? 1 : CurrentLevel(); n <= last; ++n)
        if (g_pProfiles->GetLevelEntry(n).kind == LEVEL_MATCH3) ++count;
    return count;
}

// The pointer refers to the slot's own string, so it must not be kept past a new Init or the end
// of the house.
const char* CHouse::GetNextElementTitle() const {
    const int slot = NextElementSlot();
    return slot < 0 ? nullptr : elements[slot].title.c_str();
}

void CHouse::PlaySound(int which) {
    if (sounds[which]) sounds[which]->Play(0, -1.0);
}
