/*
 * Shared steps for setting up and clearing away a minigame screen: opening it, finding its layout,
 * loading pictures and sounds, and adding effects. OpenScreen comes first, and FinishLayout
 * completes the same screen and hint afterwards. Absent sound or resource managers give null
 * pointers, which Play, IsPlaying and ReleasePicture accept.
 */
#include "minigames/shared/MiniGameScreen.h"

#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"
#include "minigames/shared/CMiniGameHint.h"

#include <tinyxml.h>

#include <cstdio>

namespace minigame {

const char* const kHintBurstFile = "graph\\hog\\hint_finish.psb";
const char* const kHintHeadFile = "particles\\to_sunduk_green.psi";
const char* const kSparkleFile = "hog\\open.psb";
const char* const kStuckHintFile = "Hints\\hog_hint_stuck.xml";
const char* const kCompletionDialogFile = "dialogs\\minigame_complete.xml";

CPicturesSet* OpenCompletionDialog(CMessage* owner, int z, int ownText) {
    CPicturesSet* dialog = new CPicturesSet(owner, z);
    dialog->Load(kCompletionDialogFile);
    // Needs the loaded dialog, because the alpha is set on one of its elements.
    dialog->SetElementAlpha(ownText, 1.0);
    dialog->Show(-1.0);
    return dialog;
}

// The element passed in is tested too, so to find a further match a caller must continue from the
// next sibling of the last result. Layouts without a readable level are skipped.
const TiXmlElement* NextLayout(const TiXmlElement* layout, int level) {
    for (; layout; layout = layout->NextSiblingElement("layout")) {
        int n = 0;
        if (layout->QueryIntAttribute("level", &n) == TIXML_SUCCESS && n == level) return layout;
    }
    return nullptr;
}

// The caller's flag limits the message to one, however many entries exceed the bound.
void SayLeftOut(bool* said, const char* file, int level, int bound, const char* what) {
    if (*said) return;
    *said = true;
    std::fprintf(stderr, "%s: level %d: more than %d %s; the rest are left out\n", file, level, bound, what);
}

CPicturesSet* OpenScreen(CMessage* owner, const char* file, CMiniGameHint* hint) {
    CPicturesSet* screen = new CPicturesSet(owner, kScreenZ);
    screen->Load(file);
    screen->Show(-1);
    screen->SetSlideState(false, kSlideDuration);
    // Must follow Load, which brings in the charging element to be looked up.
    if (hint) hint->TakeChargingEffect(screen);
    return screen;
}

// Both arrays must hold at least count entries.
void LoadSounds(CSoundEffect** sounds, const char* const* files, int count) {
    for (int s = 0; s < count; ++s) sounds[s] = g_pSoundManager ? g_pSoundManager->GetSound(files[s]) : nullptr;
    if (g_pSoundManager) g_pSoundManager->PlayMusic(MUSIC_GROUP_MINIGAME, 1500);
}

void Play(CSoundEffect* sound) {
    if (sound) sound->Play(0, -1.0);
}

bool IsPlaying(const CSoundEffect* sound) { return sound && sound->IsPlaying(); }

CSprite* GetPicture(const char* folder, int n, const char* name) {
    if (!g_pResourceManager || !name) return nullptr;
    char path[512];
    // Folder "hog", n 3 and name "a.png" give hog\3\a.png; a path over 511 characters is cut
    // short.
    std::snprintf(path, sizeof path, "%s\\%d\\%s", folder, n, name);
    return g_pResourceManager->GetSprite(path, false);
}

void ReleasePicture(CSprite* sprite) {
    if (sprite && g_pResourceManager) g_pResourceManager->ReleaseSprite(sprite);
}

void AddSparkle(CPicturesSet* screen, CBpsParam* description, int id, double x, double y, int z) {
    if (!screen) return;
    CBeamSystem* sparkle = new CBeamSystem();
    sparkle->Init(description);
    sparkle->x = (float)x;
    sparkle->y = (float)y;
    screen->AddPsb(sparkle, id, x, y, z);
}

void ReleasePair(CSprite* hidden, CSprite* open) {
    ReleasePicture(hidden);
    // Both pointers may name one sprite, which is then released only once.
    if (open != hidden) ReleasePicture(open);
}

void FinishLayout(CPicturesSet* screen, CMiniGameHint* hint, int burstZ, void (*postRender)()) {
    if (screen) {
        // Any burst already under this id goes first, so that Launch moves and fires the one added
        // here at burstZ. Its position of 0, 0 is provisional until then.
        screen->RemoveElement(CMiniGameHint::ELEMENT_HINT_BURST);
        CBeamSystem* burst = new CBeamSystem();
        burst->Init(g_pResourceManager ? g_pResourceManager->GetBpsParam(kHintBurstFile) : nullptr);
        screen->AddPsb(burst, CMiniGameHint::ELEMENT_HINT_BURST, 0, 0, burstZ);
        // Matches the full charge a fresh scene starts with.
        screen->FireElement(CMiniGameHint::ELEMENT_READY_B);
        screen->SetPostRenderCallback(postRender);
    }
    // Unlike in OpenScreen, hint must not be null here. With a null headParam the flight simply
    // has no head effect.
    hint->headParam = g_pResourceManager ? g_pResourceManager->GetPsParam(kHintHeadFile) : nullptr;
}

}  // namespace minigame
