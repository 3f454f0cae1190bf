/*
 * Runs one scene in which the player finds the differences between two copies of a picture. Start
 * opens the screen and reads the level's layout into two arrays that share one index with the
 * screen's elements. After that Update drives everything: a click only marks an entry as found,
 * and the per-frame code walks it through its states until the completion dialog may open. Leaving
 * goes by messages: the closed dialog or the skip button starts the slide-out, Update hides the
 * screen once the slide is over, and the screen's hidden message is passed to the owner.
 */
#include "minigames/ftd/CFtd.h"

#include "app/CHint.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"
#include "minigames/shared/MiniGameScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The post-render callback is a static function without an object, so it reaches the running scene
// through this pointer.
CFtd* g_pFtd = nullptr;

namespace {
const char* const kScreenFile = "dialogs\\ftd.xml";
const char* const kLayoutsFile = "ftd\\layouts.xml";
const char* const kIntroHintFile = "Hints\\hog_find_the_difference.xml";
// The entries stand in the order of the SOUND_ codes, since Play uses the code as the index into
// the loaded sounds.
const char* const kSoundFiles[CFtd::SOUND_COUNT] = {"hog_open.ogg", "hog_false.ogg", "hog_trail.ogg",
                                                    "hog_trail_finish.ogg", "LevelCompleteFanfares.ogg",
                                                    "can_use_hint.ogg"};

const double kSlideInAt = 0.5, kIntroAt = 1.5;
// A found difference waits this long, then the halves become equal over the same time.
const double kRevealDelay = 1.0, kRevealFade = 1.0, kSettleDelay = 1.0;
// The charging effect runs along the bar from x 800 to 974; its height swells to 25 pixels
// over the first tenth of the charge and shrinks back over the last.
const double kBarX = 800.0, kBarLength = 174.0, kBarY = 723.0, kSwell = 25.0, kSwellRate = 250.0;

bool HintsOn() { return !g_pProfiles || !g_pProfiles->AreHintsOff(); }
}  // namespace

CFtd::CFtd() {}

CFtd::~CFtd() {
    delete screen;   // first: its charging effect uses the hint's own description
    screen = nullptr;
    delete completionDialog;
    completionDialog = nullptr;
    ReleasePictures();
    delete hintPopup;
    hintPopup = nullptr;
    // A scene started later may already have put itself here, and its pointer has to stay.
    if (g_pFtd == this) g_pFtd = nullptr;
}

// Used between layouts as well as at the end, so each entry goes back to its defaults and the
// count to 0. The caller first takes down the elements that show the pictures.
void CFtd::ReleasePictures() {
    minigame::ReleasePicture(background);
    background = nullptr;
    for (int i = 0; i < MAX_DIFFERENCES; ++i) {
        Difference& d = differences[i];
        minigame::ReleasePair(d.hidden, d.open);
        d = Difference();
    }
    differenceCount = 0;
}

void CFtd::Play(int sound) const {
    if (sound >= 0 && sound < SOUND_COUNT) minigame::Play(sounds[sound]);
}

void CFtd::Start(CMessage* sceneOwner, int number) {
    g_pFtd = this;
    screen = minigame::OpenScreen(this, kScreenFile, &hint);
    owner = sceneOwner;
    if (g_pResourceManager) sparkleParam = g_pResourceManager->GetBpsParam(minigame::kSparkleFile);
    const bool read = LoadLayout(std::min(std::max(number, 1), (int)MAX_LEVEL));
    // A scene without a picture has no difference to find: it ends on its first frame, never with
    // the completion dialog.
    if (differenceCount == 0) {
        const std::string why = std::string(kLayoutsFile) +
                                (read ? " has no layout for it with a picture that can be shown" : " cannot be read");
        SetCannotBePlayed("Find-the-difference", level, why.c_str());
    }
    minigame::LoadSounds(sounds, kSoundFiles, SOUND_COUNT);
}

// Takes the layouts NextLayout yields for the level, each replacing the last. The result says only
// whether the file was read; true with differenceCount still 0 means it held nothing to show.
bool CFtd::LoadLayout(int number) {
    skipped = 0;
    done = 0;
    slideInTimer = 0.0;
    hint.stuckTimer = 0.0;
    winTimer = 0.0;
    level = number;

    TiXmlDocument doc;
    const bool read = LoadXmlFile(kLayoutsFile, doc);
    int layouts = 0;
    bool saidLayouts = false, saidPictures = false;
    for (const TiXmlElement* layout = minigame::NextLayout(read ? doc.FirstChildElement("layout") : nullptr, level);
         layout; layout = minigame::NextLayout(layout->NextSiblingElement("layout"), level)) {
        if (++layouts > minigame::kMaxLayouts) {
            minigame::SayLeftOut(&saidLayouts, kLayoutsFile, level, minigame::kMaxLayouts, "layouts");
            break;
        }
        // A second layout for the level replaces the first: nothing may keep showing its pictures.
        for (int k = 0; screen && k < MAX_DIFFERENCES; ++k)
            for (int base : {ELEMENT_LEFT, ELEMENT_RIGHT, ELEMENT_SPARKLE_LEFT, ELEMENT_SPARKLE_RIGHT})
                screen->RemoveElement(base + k);
        ReleasePictures();
        background = minigame::GetPicture("ftd", level, layout->Attribute("back"));
        if (screen) {
            screen->SetElementResource(ELEMENT_BACKGROUND_LEFT, background);
            screen->SetElementResource(ELEMENT_BACKGROUND_RIGHT, background);
        }
        for (const TiXmlElement* c = layout->FirstChildElement("picture"); c; c = c->NextSiblingElement("picture")) {
            if (differenceCount >= MAX_DIFFERENCES) {
                minigame::SayLeftOut(&saidPictures, kLayoutsFile, level, MAX_DIFFERENCES, "pictures");
                break;
            }
            Difference d;
            int coin = 0;
            c->QueryIntAttribute("coin", &coin);
            d.coin = coin != 0;
            const char* hiddenName = c->Attribute("hidden");
            const char* openName = d.coin ? c->Attribute("open") : nullptr;
            // A record without its file or its place, or whose picture cannot be had, is left
            // out: it could be neither drawn nor found, and would hold up the end.
            if (!hiddenName || c->QueryIntAttribute("xh", &d.xh) != TIXML_SUCCESS ||
                c->QueryIntAttribute("yh", &d.yh) != TIXML_SUCCESS) {
                std::fprintf(stderr, "%s: level %d: a picture without its file or place is left out\n", kLayoutsFile,
                             level);
                continue;
            }
            c->QueryIntAttribute("x", &d.x);
            c->QueryIntAttribute("y", &d.y);
            d.hidden = minigame::GetPicture("ftd", level, hiddenName);
            if (!d.hidden) {
                std::fprintf(stderr, "%s: level %d: picture \"%s\" cannot be loaded and is left out\n", kLayoutsFile,
                             level, hiddenName);
                continue;
            }
            d.open = minigame::GetPicture("ftd", level, openName);
            double w = 0, h = 0;
            d.hidden->GetSize(&w, &h);
            d.w = (int)w;
            d.h = (int)h;
            // The index is taken only once the picture is there, so records left out make no gaps.
            // From here on i ties together differences[i], states[i] and the elements numbered
            // base + i.
            const int i = differenceCount++;
            differences[i] = d;
            if (!screen) continue;
            screen->AddTexture(d.hidden, ELEMENT_LEFT + i, d.xh, d.yh, Z_PICTURES);
            screen->AddTexture(d.hidden, ELEMENT_RIGHT + i, d.xh + HALF_WIDTH, d.yh, Z_PICTURES);
            // A difference has its right copy from the start, unseen, so that revealing it only
            // needs a fade. A coin stays visible on both halves.
            if (!d.coin) screen->SetElementAlpha(ELEMENT_RIGHT + i, 0.0);
            for (int side = 0; side < 2; ++side) {
                minigame::AddSparkle(screen, sparkleParam, (side ? ELEMENT_SPARKLE_RIGHT : ELEMENT_SPARKLE_LEFT) + i,
                                     d.xh + w / 2 + side * HALF_WIDTH, d.yh + h / 2, Z_SPARKLES);
            }
        }
    }

    // States are set only after the last layout, when the count is final. Entries past it get
    // STATE_NONE, and a reload forgets earlier finds.
    for (int i = 0; i < MAX_DIFFERENCES; ++i) {
        states[i] = DifferenceState();
        states[i].state = i < differenceCount ? STATE_TO_FIND : STATE_NONE;
    }
    hint.Reset();
    minigame::FinishLayout(screen, &hint, Z_BURST, &CFtd::PostRenderCallback);
    return read;
}

void CFtd::PostRenderCallback() {
    if (g_pFtd) g_pFtd->hint.RenderFlight();
}

// The first unfound picture under the click, in layout order, takes it, and the click ends there.
// A click on nothing plays the false sound only while something can still be found, and not over
// the hint's trail sound.
void CFtd::OnLButtonDown(double x, double y) {
    // A scene on its way out takes no more finds.
    if (leaving || !screen) return;
    if (hintPopup) return;
    bool anyToFind = false;
    for (int i = 0; i < differenceCount; ++i) {
        if (states[i].state != STATE_TO_FIND) continue;
        anyToFind = true;
        const Difference& d = differences[i];
        // All four edges are exclusive. A picture at xh 100 with width 40 takes x between 100 and
        // 140 on the left half and between 612 and 652 on the right.
        const bool inY = d.yh < y && y < d.yh + d.h;
        const bool left = d.xh < x && x < d.xh + d.w && inY;
        const bool right = d.xh + HALF_WIDTH < x && x < d.xh + d.w + HALF_WIDTH && inY;
        if (!left && !right) continue;
        hint.OnFound();
        states[i].state = STATE_FOUND;
        Play(SOUND_OPEN);
        if (x >= HALF_WIDTH) {
            states[i].side = SIDE_RIGHT;
            screen->FireElement(ELEMENT_SPARKLE_RIGHT + i);
        } else {
            states[i].side = SIDE_LEFT;
            screen->FireElement(ELEMENT_SPARKLE_LEFT + i);
        }
        return;
    }
    if (anyToFind && !minigame::IsPlaying(sounds[SOUND_TRAIL])) Play(SOUND_FALSE);
}

void CFtd::Update(double dt) {
    // IsComplete is true for a scene without differences, so such a scene has to end here, before
    // that test is reached.
    if (!screen || EndIfCannotBePlayed(owner, MSG_FTD_FINISHED)) return;
    UpdateCharge(dt);
    hint.UpdateFlight(dt, screen, sounds[SOUND_TRAIL_FINISH]);
    UpdateDifferences(dt);

    screen->SetElementText(ELEMENT_COINS_TEXT, "");
    char count[32];
    std::snprintf(count, sizeof count, "%d", CountRemaining());
    screen->SetElementText(ELEMENT_COUNT_TEXT, count);

    if (IsComplete()) {
        // Complete must run once. winTimer is exactly 0 only before that, and the extra 0.001
        // moves it on even in a frame of zero length.
        if (winTimer == 0.0) Complete();
        winTimer += dt + 0.001;
    }
    if (leaving && !screen->sliding) screen->Hide(-1);
    if (hint.UpdateStuck(dt, hintPopup != nullptr, level == 1 && HintsOn())) {
        delete hintPopup;
        hintPopup = new CHint(this, minigame::kStuckHintFile, HINT_KIND);
    }
    if (slideInTimer >= 0.0) {
        const double before = slideInTimer;
        slideInTimer += dt;
        // True in just the frame that crosses 0.5 s. A single long frame, say from 0 to 2.0, still
        // slides the screen in and then goes on to the intro below.
        if (before <= kSlideInAt && slideInTimer > kSlideInAt) screen->SlideIn(-1);
        if (slideInTimer > kIntroAt) {
            slideInTimer = -1.0;
            if (level == 1 && HintsOn() && !hintPopup) hintPopup = new CHint(this, kIntroHintFile, HINT_KIND);
        }
    }
}

void CFtd::UpdateCharge(double dt) {
    CPsParam* charging = hint.ChargingParam();
    CPicturesSet* set = screen;
    hint.UpdateCharge(dt, screen, sounds[SOUND_HINT_READY], [charging, set](double charge) {
        // At charge 0.04 the amplitude is 10 pixels, from 0.1 to 0.9 the full 25, and at 0.98 it
        // is down to 5.
        if (charging)
            charging->OriginYAmplitude = (float)std::min({kSwell, charge * kSwellRate, (1 - charge) * kSwellRate});
        set->SetElementPosition(ELEMENT_CHARGING, kBarX + kBarLength * charge, kBarY);
    });
    // The gauge shows its left part, a quarter of the width at a quarter charge.
    screen->SetElementSubRect(ELEMENT_GAUGE, 0.0, std::min(1.0, std::max(0.0, hint.charge)), 0.0, 1.0);
}

// The fade starts one second after the click, has one more second to run, and a single settling
// frame follows, so a find is done a little over two seconds after the click.
void CFtd::UpdateDifferences(double dt) {
    for (int i = 0; i < differenceCount; ++i) {
        DifferenceState& s = states[i];
        switch (s.state) {
            case STATE_TO_FIND:
                s.timer = 0.0;
                break;
            case STATE_FOUND:
                s.timer += dt;
                if (s.timer > kRevealDelay) {
                    s.state = STATE_REVEALED;
                    s.timer = 0.0;
                    if (s.side == SIDE_LEFT) screen->FadeOutElement(ELEMENT_LEFT + i, kRevealFade);
                    else screen->FadeInElement(ELEMENT_RIGHT + i, kRevealFade);
                }
                break;
            case STATE_REVEALED:
                s.timer += dt;
                if (s.timer > kSettleDelay) {
                    s.state = STATE_SETTLING;
                    s.timer = 0.0;
                    screen->SortByZ();
                }
                break;
            case STATE_SETTLING:
                s.state = STATE_DONE;
                s.timer = 0.0;
                break;
            default:
                break;
        }
    }
}

// A difference stops counting at the click, so the number shown drops at once, about two seconds
// before IsComplete accepts it.
int CFtd::CountRemaining() const {
    int n = 0;
    for (int i = 0; i < differenceCount; ++i)
        if (!differences[i].coin && states[i].state == STATE_TO_FIND) ++n;
    return n;
}

// Coins never hold up the end. A found difference does until it reaches STATE_DONE, so the last
// one is seen fading before the dialog comes.
bool CFtd::IsComplete() const {
    for (int i = 0; i < differenceCount; ++i)
        if (!differences[i].coin && states[i].state >= STATE_TO_FIND && states[i].state <= STATE_SETTLING) return false;
    return true;
}

void CFtd::Complete() {
    // From here on OnMessage ignores the skip button and the hint button.
    done = 1;
    if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 700);
    screen->SortByZ();
    Play(SOUND_FANFARE);
    if (g_pProfiles) g_pProfiles->IncHogCompleted();
    delete completionDialog;
    completionDialog = minigame::OpenCompletionDialog(this, Z_DIALOG, minigame::COMPLETION_TEXT_SCENE);
}

// Only differences still unfound are offered as targets, never coins. The trail goes to the middle
// of the left copy; for xh 100 and width 41 that is 120.5, cut to 120.
void CFtd::UseHint() {
    const int target = CMiniGameHint::ChooseTarget(
        differenceCount, [this](int i) { return !differences[i].coin && states[i].state == STATE_TO_FIND; });
    if (target < 0) return;
    const Difference& d = differences[target];
    hint.Launch(screen, (int)(d.xh + d.w / 2.0), (int)(d.yh + d.h / 2.0), sounds[SOUND_TRAIL]);
}

void CFtd::OnMessage(int code, void* sender) {
    // The null test matters: the popup's closed message comes without a sender, and would
    // otherwise match a dialog that is not open.
    if (sender && sender == completionDialog) {
        if (code == ELEMENT_DIALOG_CLOSE) {
            completionDialog->Hide(-1);
            if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 700);
        } else if (code == PICSET_MSG_HIDDEN && !leaving) {
            leaving = 1;
            screen->SlideOut();
        }
        return;
    }
    if (sender && sender == screen) {
        if (code == ELEMENT_SKIP) {
            if (done) return;
            leaving = 1;
            screen->SlideOut();
            if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
            done = 1;
            skipped = 1;
        } else if (code == ELEMENT_HINT) {
            if (!done) UseHint();
        } else if (code == PICSET_MSG_HIDDEN) {
            // The owner deletes the scene here: nothing of it may be touched afterwards.
            if (owner) owner->OnMessage(MSG_FTD_FINISHED, nullptr);
        }
        return;
    }
    if (!sender && code == CHint::ClosedCode(HINT_KIND)) {
        delete hintPopup;
        hintPopup = nullptr;
    }
}
