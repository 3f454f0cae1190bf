#include "app/CHint.h"

#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"

namespace {
// Clicks during the hint's first second are taken as left over from the game, not as an answer.
const double kIgnoreClicksFor = 1.0;
}

int CHint::ClosedCode(int kind) {
    if (kind == KIND_OPEN) return MSG_HINT_CLOSED + 1;
    if (kind == KIND_OPEN2) return MSG_HINT_CLOSED + 2;
    return MSG_HINT_CLOSED;
}

CHint::CHint(CMessage* hintOwner, const char* file, int hintKind) : kind(hintKind), owner(hintOwner) {
    set = new CPicturesSet(this, Z);
    if (file) set->Load(file);
    if (kind == KIND_BLOCKING) set->AddTouch(ELEMENT_CLOSE, -10000, -10000, 10000, 10000);
    set->Show(-1);
    appearSound = g_pSoundManager ? g_pSoundManager->GetSound("hint_appears.ogg") : nullptr;
    if (kind == KIND_BLOCKING && appearSound) appearSound->Play(0, -1.0);
}

CHint::~CHint() {
    delete set;
    set = nullptr;
}

void CHint::Hide() {
    if (set) set->Hide(-1);
}

void CHint::OnMessage(int code, void* sender) {
    if (!set || sender != set) return;
    if (code == ELEMENT_CLOSE) {
        if (set->age > kIgnoreClicksFor) set->Hide(-1);
    } else if (code == PICSET_MSG_HIDDEN) {
        // The owner deletes this hint here: nothing of it may be touched afterwards.
        if (owner) owner->OnMessage(ClosedCode(kind), nullptr);
    }
}
