#include "match3/items/CM3BonusItem.h"

#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CLightningFX.h"
#include "framework/effects/CParticleSystem.h"
#include "match3/items/CM3StandartItem.h"

CM3BonusItem::CM3BonusItem()
    : Kind(0), Activated(0), ClickedOnce(0), Pending(0), ShakeX(0.0), ShakeY(0.0), ShakeTime(0.0),
      StartFade(1), StartFadeTime(0.0), Appearing(0), AppearTime(0.0), AppearFx(nullptr),
      AppearBeams(nullptr), Sliding(0), SlideTime(0.0), SlideDuration(0.0), FuseArmed(0), FuseTime(0.0),
      IdlePhase(g_pPyx ? g_pPyx->Random_Float(0.0f, 100.0f) : 0.0), PartnerColour(-1), PartnerCol(0),
      PartnerRow(0), StrikesStarted(0), StrikeInterval(0.0), Lightnings{}, StrikeTimer(0.0), StrikeCount(0),
      NextStrike(0), FlickerTimer(0.0), FlickerValue(0.0), Fade(0.0) {
    Type = M3_ITEM_BONUS;
}

CM3BonusItem::~CM3BonusItem() {
    for (CLightningFX* l : Lightnings) delete l;
    delete AppearFx;
    delete AppearBeams;
}

void CM3BonusItem::SetKind(int kind) {
    Kind = kind >= M3_BONUS_DYNAMITE && kind <= M3_BONUS_STATICBOMB ? kind : 0;
    if (Kind == M3_BONUS_STAR) Fade = 1.0;
}

bool CM3BonusItem::Activate(bool deferred, bool delayed) {
    if (Kind == M3_BONUS_STAR && PartnerColour == -1) return false;
    if (deferred) {
        Pending = 1;
        return false;
    }
    if (Activated) return false;
    Fire(delayed);
    return true;
}

void CM3BonusItem::Fire(bool) {
    // Filled by the bonus rules: counting the use, the kind's sound, and the fuse, targets or blast.
}

void CM3BonusItem::SwappedWith(const CM3Item* partner) {
    if (partner && partner->Type == M3_ITEM_STANDART) {
        PartnerColour = static_cast<const CM3StandartItem*>(partner)->GetColour();
        PartnerCol = partner->Col;
        PartnerRow = partner->Row;
    }
    Activate(true, false);
}

void CM3BonusItem::Update(double dt) {
    // The strikes, fuse, shake, start fade, appear effects and the slide come with the bonus rules.
    if (Dying) {
        Fade -= 3.0 * dt;
        if (Fade <= 0.0) {
            Fade = 0.0;
            Finished = 1;
        }
    }
    CM3Item::Update(dt);
}

void CM3BonusItem::Render(int) {
    // Drawn by the bonus rules (layers 16 and 25).
}

void CM3BonusItem::Kill() { KillIntoDyingList(); }
