/*
 * Runs a hidden-object scene: the player clicks pictures in a large view, and each one flies to
 * its name in a list. Start opens the screen, and LoadLayout fills the pictures, their states and
 * the list; entries and pictures belong together by an equal hint key, not by index. A click only
 * starts a find, and Update then walks the picture through fading, popping and flying until it is
 * collected. When every picture with a key has arrived, UpdateWin plays the win on the same screen
 * and slides it out. Update hides the screen afterwards, and its hidden message goes to the owner.
 */
#include "minigames/hog/CHog.h"

#include "app/CHint.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/effects/CFlightPath.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"
#include "minigames/shared/MiniGameScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

CHog* g_pHog = nullptr;

namespace {
const char* const kScreenFile = "dialogs\\hog.xml";
const char* const kLayoutsFile = "hog\\layouts.xml";
const char* const kIntroHintFile = "Hints\\hog_click_to_item.xml";
const char* const kSoundFiles[CHog::SOUND_COUNT] = {
    "hog_open.ogg", "hog_false.ogg", "hog_trail.ogg", "hog_trail_finish.ogg",
    "LevelCompleteFanfares.ogg", "can_use_hint.ogg", "blocks_coin_taked.ogg", "mouse_click.ogg"};

const double kPi = 3.14159265358979323846;
const double kSlideInAt = 0.5;
// The list texts come up from below the panel during the second half of the slide.
const double kListShiftY = 155.0, kListShiftStart = 0.5, kListShiftEnd = 1.0;
const double kNoBox = -20000.0;
// How far around a picture's box a click is still tested (the ring offsets reach 10 pixels).
const int kBoxGrowth = 5;
// The hint button's area: clicks there are never tested against the pictures.
const double kHintX1 = 907, kHintX2 = 1000, kHintY1 = 664, kHintY2 = 751;
// The charging effect sits on the surface of the liquid in a round flask of radius 44.
const double kFlaskRadius = 44.0, kFlaskX = 952.0, kFlaskTop = 665.0, kFlaskDepth = 87.0;
// The gauge picture shows the liquid between these rows of its 102.
const double kGaugeTop = 10.0, kGaugeSpan = 77.0, kGaugeHeight = 102.0;
const double kFoundFade = 0.3, kHiddenFade = 0.5, kStateDelay = 0.01, kPopTime = 0.5;
const double kWinFadeIn = 0.2, kWinAnimAfter = 0.5, kWinLeaveAfter = 4.6, kWinGlowFade = 1.0;
const int kWinFadeFrames = 7;

// The offsets a click is tried at, nearest first: the click itself, a ring of five pixels and a
// ring of ten.
const int kOffsets[21][2] = {
    {0, 0},
    {-5, 0}, {-3, -3}, {0, -5}, {3, -3}, {5, 0}, {3, 3}, {0, 5}, {-3, 3},
    {-10, 0}, {-8, -3}, {-3, -8}, {0, -10}, {3, -8}, {8, -3}, {10, 0}, {8, 3}, {3, 8}, {0, 10},
    {-3, 8}, {-8, 3}};

int ClampLevel(int level, int maxLevel) { return std::min(std::max(level, 1), maxLevel); }

bool HintsOn() { return !g_pProfiles || !g_pProfiles->AreHintsOff(); }

void SpriteSize(const CSprite* s, double* w, double* h) {
    *w = *h = 0.0;
    if (s) s->GetSize(w, h);
}
}  // namespace

CHog::CHog() {}

CHog::~CHog() {
    delete screen;   // first: its charging effect uses the hint's own description
    screen = nullptr;
    ReleasePictures();
    delete hintPopup;
    hintPopup = nullptr;
    if (g_pHog == this) g_pHog = nullptr;
}

// Goes over all MAX_PICTURES entries, not just the used ones, and leaves every one at its
// defaults. Screen elements that show the pictures have to be gone first.
void CHog::ReleasePictures() {
    minigame::ReleasePicture(background);
    background = nullptr;
    for (int i = 0; i < MAX_PICTURES; ++i) {
        Picture& p = pictures[i];
        minigame::ReleasePair(p.hidden, p.open);
        p = Picture();
        // The state owns its flight; resetting the state first would lose the pointer to it.
        delete states[i].flight;
        states[i] = PictureState();
    }
    pictureCount = 0;
    listCount = 0;
}

// Tells whether the background or a stored picture shows this sprite. LoadLayout asks before it
// stores the new record, so the record being dropped does not count as a user.
bool CHog::UsesSprite(const CSprite* sprite) const {
    if (!sprite) return false;
    if (sprite == background) return true;
    for (int i = 0; i < pictureCount; ++i)
        if (pictures[i].hidden == sprite || pictures[i].open == sprite) return true;
    return false;
}

void CHog::Play(int sound) const {
    if (sound >= 0 && sound < SOUND_COUNT) minigame::Play(sounds[sound]);
}

void CHog::Start(CMessage* sceneOwner, int number) {
    g_pHog = this;
    screen = minigame::OpenScreen(this, kScreenFile, &hint);
    owner = sceneOwner;
    if (g_pResourceManager) {
        sparkleParam = g_pResourceManager->GetBpsParam(minigame::kSparkleFile);
        fontOn = g_pResourceManager->FindFont("HogFiguresOn");
        fontOff = g_pResourceManager->FindFont("HogFiguresOff");
    }
    const bool read = LoadLayout(ClampLevel(number, MAX_LEVEL));
    // A scene without a picture has nothing to find: it ends on its first frame, never as a win.
    if (pictureCount == 0) {
        const std::string why = std::string(kLayoutsFile) +
                                (read ? " has no layout for it with a picture that can be shown" : " cannot be read");
        SetCannotBePlayed("Hidden-object", level, why.c_str());
    }

    minigame::LoadSounds(sounds, kSoundFiles, SOUND_COUNT);
}

// Fills pictures and list from the level's layout, a later one replacing an earlier. The result
// tells only whether the file was read; whether anything can be shown is up to pictureCount.
bool CHog::LoadLayout(int number) {
    introDone = 0;
    slideInTimer = 0.0;
    hint.stuckTimer = 0.0;
    winTimer = 0.0;
    level = number;

    TiXmlDocument doc;
    const bool read = LoadXmlFile(kLayoutsFile, doc);
    int layouts = 0;
    bool saidLayouts = false, saidList = false, saidPictures = false;
    for (const TiXmlElement* layout = minigame::NextLayout(read ? doc.FirstChildElement("layout") : nullptr, level);
         layout; layout = minigame::NextLayout(layout->NextSiblingElement("layout"), level)) {
        if (++layouts > minigame::kMaxLayouts) {
            minigame::SayLeftOut(&saidLayouts, kLayoutsFile, level, minigame::kMaxLayouts, "layouts");
            break;
        }
        // A second layout for the level replaces the first: nothing may keep showing its pictures.
        for (int k = 0; screen && k < MAX_PICTURES; ++k)
            for (int base : {ELEMENT_HIDDEN, ELEMENT_OPEN, ELEMENT_SPARKLE, ELEMENT_LIST_ON, ELEMENT_LIST_OFF})
                screen->RemoveElement(base + k);
        ReleasePictures();
        const char* back = layout->Attribute("back");
        if (back && g_pResourceManager) {
            const std::string name = std::string("hog\\") + back;
            background = g_pResourceManager->GetSprite(name.c_str(), false);
        }
        if (screen) screen->SetElementResource(ELEMENT_BACKGROUND, background);
        // The number handed to GetPicture for this layout's pictures. It is the layout's own, not
        // the level, and stays 0 when the attribute is missing.
        int dir = 0;
        layout->QueryIntAttribute("dir", &dir);

        // Hint and picture records may be mixed in any order, which is why a full list or picture
        // table skips the record instead of ending the loop.
        for (const TiXmlElement* c = layout->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* tag = c->Value();
            if (std::strcmp(tag, "Hint") == 0) {
                if (listCount >= MAX_LIST) {
                    minigame::SayLeftOut(&saidList, kLayoutsFile, level, MAX_LIST, "list entries");
                    continue;
                }
                const int j = listCount++;
                ListItem& item = list[j];
                item.hint = c->Attribute("hint") ? c->Attribute("hint") : "";
                item.display = c->Attribute("display") ? c->Attribute("display") : "";
                c->QueryIntAttribute("x", &item.x);
                c->QueryIntAttribute("y", &item.y);
                if (!screen) continue;
                // Each entry is two texts in one place, one per font. The second starts invisible,
                // and UpdateList swaps the two by alpha once nothing is left to find for the
                // entry.
                screen->AddTextCopy(fontOn, item.display.c_str(), ELEMENT_LIST_ON + j, item.x, item.y, kNoBox,
                                    kNoBox, 0);
                screen->SetElementShift(ELEMENT_LIST_ON + j, 0, kListShiftY, kListShiftStart, kListShiftEnd);
                screen->AddTextCopy(fontOff, item.display.c_str(), ELEMENT_LIST_OFF + j, item.x, item.y, kNoBox,
                                    kNoBox, 0);
                screen->SetElementShift(ELEMENT_LIST_OFF + j, 0, kListShiftY, kListShiftStart, kListShiftEnd);
                screen->SetElementAlpha(ELEMENT_LIST_OFF + j, 0.0);
            } else if (std::strcmp(tag, "picture") == 0) {
                if (pictureCount >= MAX_PICTURES) {
                    minigame::SayLeftOut(&saidPictures, kLayoutsFile, level, MAX_PICTURES, "pictures");
                    continue;
                }
                // A record without its file or its places, or whose pictures cannot be had, is
                // left out: it could neither be drawn nor found.
                const char* hiddenName = c->Attribute("hidden");
                const char* openName = c->Attribute("open");
                // Without an open picture of its own a record uses the hidden one for both, so the
                // two can be the same sprite; the failure path below must then release it only
                // once.
                if (!openName) openName = hiddenName;
                Picture p;
                if (!hiddenName || c->QueryIntAttribute("x", &p.x) != TIXML_SUCCESS ||
                    c->QueryIntAttribute("y", &p.y) != TIXML_SUCCESS ||
                    c->QueryIntAttribute("xh", &p.xh) != TIXML_SUCCESS ||
                    c->QueryIntAttribute("yh", &p.yh) != TIXML_SUCCESS) {
                    std::fprintf(stderr, "%s: level %d: a picture without its file or place is left out\n",
                                 kLayoutsFile, level);
                    continue;
                }
                p.hidden = minigame::GetPicture("hog", dir, hiddenName);
                p.open = minigame::GetPicture("hog", dir, openName);
                if (!p.hidden || !p.open) {
                    std::fprintf(stderr, "%s: level %d: picture \"%s\" cannot be loaded and is left out\n",
                                 kLayoutsFile, level, p.hidden ? openName : hiddenName);
                    // Pictures of one file are one cached sprite: keep those other records show.
                    if (!UsesSprite(p.hidden)) minigame::ReleasePicture(p.hidden);
                    if (p.open != p.hidden && !UsesSprite(p.open)) minigame::ReleasePicture(p.open);
                    continue;
                }
                // Only pictures with a key can be clicked, hinted at or asked for by IsComplete;
                // the others are just drawn.
                if (const char* key = c->Attribute("hint")) {
                    p.hint = key;
                    p.hasHint = 1;
                }
                const int i = pictureCount++;
                pictures[i] = p;
                if (!screen) continue;
                double w = 0, h = 0;
                SpriteSize(p.hidden, &w, &h);
                minigame::AddSparkle(screen, sparkleParam, ELEMENT_SPARKLE + i, p.xh + w / 2, p.yh + h / 2, 0);
                screen->AddTexture(p.hidden, ELEMENT_HIDDEN + i, p.xh, p.yh, Z_HIDDEN);
            }
        }
    }

    // ReleasePictures has not run when the file held no layout for the level, so flights of an
    // earlier load may still be here and are deleted before their states are reset.
    for (int i = 0; i < MAX_PICTURES; ++i) {
        delete states[i].flight;
        states[i] = PictureState();
        states[i].state = i < pictureCount ? STATE_HIDDEN : STATE_NONE;
    }

    hint.Reset();
    minigame::FinishLayout(screen, &hint, 0, &CHog::PostRenderCallback);
    return read;
}

void CHog::PostRenderCallback() {
    if (g_pHog) g_pHog->hint.RenderFlight();
}

// Tests the picture's own pixels, so a click on a transparent part can miss. Returns 1 for a hit,
// 0 for a miss and -1 when the pixels cannot be read. Strict stops at the first offset that lands
// inside the picture; without it the rings are tried until a visible pixel turns up.
int CHog::HitPicture(int i, double x, double y, bool strict) const {
    const Picture& p = pictures[i];
    const CSprite* sprite = p.hidden;
    if (!sprite || !g_pPyx) return -1;
    double w = 0, h = 0;
    SpriteSize(sprite, &w, &h);
    pyxTexture tex = sprite->texture;
    uint32_t* pixels = tex ? g_pPyx->Texture_Lock(tex, true, 0, 0, 0, 0) : nullptr;
    if (!pixels) return -1;
    // The texture may be wider than the picture (power-of-two sizes, packs): rows are as long as
    // the texture, and a packed picture starts at its place in it.
    const int texW = g_pPyx->Texture_GetWidth(tex, false);
    const int texH = g_pPyx->Texture_GetHeight(tex, false);
    const int offX = sprite->subRect && sprite->srcX > 0 ? (int)sprite->srcX : 0;
    const int offY = sprite->subRect && sprite->srcY > 0 ? (int)sprite->srcY : 0;
    int result = 0;
    for (const auto& o : kOffsets) {
        // With the picture at xh 205, a click at x 203 lies outside at column -2, and so do the
        // next three offsets. The offset 3, -3 gives column 1 and is the first to be looked up, if
        // its row is inside too.
        const int px = (int)(x + o[0] - p.xh);
        const int py = (int)(y + o[1] - p.yh);
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        const int tx = px + offX, ty = py + offY;
        if (tx >= texW || ty >= texH) continue;
        // Row 2, column 5 in a texture 256 wide is pixel 517. The top eight bits are alpha, and
        // any value above 0 counts as visible.
        const uint32_t pixel = pixels[(size_t)ty * (size_t)texW + (size_t)tx];
        if ((pixel >> 24) != 0) {
            result = 1;
            break;
        }
        if (strict) break;
    }
    g_pPyx->Texture_Unlock(tex);
    return result;
}

// One click can find several overlapping pictures, because the loop goes on after a hit. The first
// hit may come from the rings around the click; for later pictures HitPicture is strict and looks
// at one pixel at most.
void CHog::OnLButtonDown(double x, double y) {
    // A scene on its way out takes no more finds.
    if (leaving || !screen) return;
    if (x > kHintX1 && x < kHintX2 && y > kHintY1 && y < kHintY2) return;
    // An open intro hint lets clicks through, since the player is to act on it; any other popup
    // blocks them.
    if (hintPopup && hintPopup->kind != HINT_INTRO_KIND) return;

    bool considered = false, found = false;
    for (int i = 0; i < pictureCount; ++i) {
        const Picture& p = pictures[i];
        if (states[i].state != STATE_HIDDEN || !p.hasHint) continue;
        considered = true;
        double w = 0, h = 0;
        SpriteSize(p.hidden, &w, &h);
        if (x < p.xh - kBoxGrowth || x > p.xh + w + kBoxGrowth || y < p.yh - kBoxGrowth ||
            y > p.yh + h + kBoxGrowth)
            continue;
        const int hit = HitPicture(i, x, y, found);
        // Pixels that cannot be read end the whole click without the false sound, as it cannot be
        // told whether it was a miss.
        if (hit < 0) return;
        if (hit == 0) continue;
        if (level == 1 && hintPopup) {
            // The intro hint asks for one particular picture; anything else waits.
            if (i != INTRO_PICTURE || hintPopup->kind != HINT_INTRO_KIND) return;
            hintPopup->Hide();
        }
        hint.OnFound();
        states[i].state = STATE_FOUND;
        ShowFoundPicture(i);
        // The flight ends at the middle of the list text with the same key: a text at x 300 and 80
        // wide gives 340. With several such entries the last one counts, and with none the target
        // stays 0, 0.
        double tx = 0, ty = 0;
        for (int j = 0; j < listCount; ++j) {
            if (list[j].hint != p.hint) continue;
            const double half = fontOn ? fontOn->GetTextWidth(list[j].display.c_str(), 1.0) / 2 : 0.0;
            tx = (int)(list[j].x + half);
            ty = list[j].y;
        }
        delete states[i].flight;
        // The flight is made at the click but starts moving only in STATE_FLYING. Until it is
        // deleted on arrival, IsComplete sees it and holds the win back.
        states[i].flight = new CFlightPath();
        states[i].flight->MakeCurveToTarget(p.x, p.y, tx, ty);
        screen->FireElement(ELEMENT_SPARKLE + i);
        found = true;
    }
    if (considered && !found && !minigame::IsPlaying(sounds[SOUND_TRAIL])) Play(SOUND_FALSE);
}

// The open picture comes in from alpha 0 at its own place x, y while the hidden one is still
// there; UpdatePictures starts to fade the hidden one out shortly after.
void CHog::ShowFoundPicture(int i) {
    if (i < 0 || i >= pictureCount || !screen) return;
    const Picture& p = pictures[i];
    screen->AddTexture(p.open, ELEMENT_OPEN + i, p.x, p.y, 0);
    screen->SetElementAlpha(ELEMENT_OPEN + i, 0.0);
    screen->FadeInElement(ELEMENT_OPEN + i, kFoundFade);
    states[i].state = STATE_FOUND;
    Play(SOUND_OPEN);
}

void CHog::Update(double dt) {
    if (!screen || EndIfCannotBePlayed(owner, MSG_HOG_FINISHED)) return;
    UpdateCharge(dt);
    hint.UpdateFlight(dt, screen, sounds[SOUND_TRAIL_FINISH]);
    // The win test follows this call, so the arrival of the last picture starts the win in the
    // same frame. UpdateList comes last in the frame and shows the states as they then are.
    UpdatePictures(dt);
    if (IsComplete()) UpdateWin(dt);
    if (leaving && !screen->sliding) screen->Hide(-1);
    UpdateHints(dt);
    if (slideInTimer >= 0.0) {
        const double before = slideInTimer;
        slideInTimer += dt;
        if (before <= kSlideInAt && slideInTimer > kSlideInAt) screen->SlideIn(-1);
    }
    UpdateList();
}

void CHog::UpdateCharge(double dt) {
    CPsParam* charging = hint.ChargingParam();
    CPicturesSet* set = screen;
    hint.UpdateCharge(dt, screen, sounds[SOUND_HINT_READY], [charging, set](double charge) {
        // The charge is clamped before this, so the chord below never takes a negative root.
        const double u = (charge - 0.5) * 2 * kFlaskRadius;
        if (charging)
            charging->OriginXAmplitude = (float)std::sqrt(std::max(0.0, kFlaskRadius * kFlaskRadius - u * u));
        set->SetElementPosition(ELEMENT_CHARGING, kFlaskX, kFlaskTop + (1 - charge) * kFlaskDepth);
    });
    // An empty charge hides the picture down to (77 + 10) / 102, about 0.85 of its height, and a
    // full one down to 10 / 102, about 0.1.
    screen->SetElementSubRect(ELEMENT_GAUGE, 0.0, 1.0, ((1 - hint.charge) * kGaugeSpan + kGaugeTop) / kGaugeHeight,
                              1.0);
}

void CHog::UpdatePictures(double dt) {
    for (int i = 0; i < pictureCount; ++i) {
        PictureState& s = states[i];
        const int open = ELEMENT_OPEN + i;
        if (s.state >= STATE_FLYING && s.flight) {
            s.flight->UpdateAccelerating(dt);
            screen->SetElementPosition(open, s.flight->currentX, s.flight->currentY);
            // A path of no length counts as finished, which also avoids dividing by zero.
            const double p = s.flight->length > 0 ? s.flight->distance / s.flight->length : 1.0;
            // The picture turns once over the whole flight and fades over the last 30 percent: at
            // 0.85 of the way its alpha is 0.5.
            screen->SetElementValue(open, p * 2 * kPi);
            if (p > 0.7) screen->SetElementAlpha(open, std::min(1.0, std::max(0.0, (1 - p) / 0.3)));
            if (s.flight->arrived) {
                delete s.flight;
                s.flight = nullptr;
                screen->FireElement(ELEMENT_ARRIVED + i);
                Play(SOUND_CLICK);
                s.state = STATE_COLLECTED;
            }
            continue;
        }
        switch (s.state) {
            case STATE_HIDDEN:
                s.timer = 0.0;
                break;
            case STATE_FOUND:
                s.timer += 2 * dt;
                if (s.timer > kStateDelay) {
                    s.state = STATE_FADING;
                    s.timer = 0.0;
                    screen->FadeOutElement(ELEMENT_HIDDEN + i, kHiddenFade);
                }
                break;
            case STATE_FADING:
                s.timer += dt;
                if (s.timer > kStateDelay) {
                    s.state = STATE_POP;
                    s.timer = 0.0;
                }
                break;
            case STATE_POP: {
                s.timer += dt;
                double scale = 1.0;
                if (s.timer <= kPopTime) {
                    // One swell and back in half a second: the scale is 1 at 0, 1.15 at 0.125 s,
                    // 1.3 at 0.25 s and 1 again at 0.5 s, so it joins the plain size without a
                    // jump.
                    scale = 1 + 0.15 * (std::sin(4 * kPi * s.timer - kPi / 2) + 1);
                } else {
                    s.state = STATE_FLYING;
                    s.timer = 0.0;
                }
                screen->SetElementScaleCentred(open, true);
                screen->SetElementScale(open, scale);
                break;
            }
            default:
                break;
        }
    }
}

// The range test relies on the codes from STATE_HIDDEN to STATE_POP following the order of
// progress. A flying picture is past that range and is caught by its flight instead.
bool CHog::IsComplete() const {
    for (int i = 0; i < pictureCount; ++i) {
        if (!pictures[i].hasHint) continue;
        const PictureState& s = states[i];
        if (s.state >= STATE_HIDDEN && s.state <= STATE_POP) return false;
        if (s.flight) return false;
    }
    return true;
}

// A picture counts until it arrives at the list, so the number there drops on arrival and not at
// the click.
int CHog::CountLeft(const std::string& key) const {
    int n = 0;
    for (int i = 0; i < pictureCount; ++i)
        if (pictures[i].hasHint && pictures[i].hint == key && states[i].state < STATE_COLLECTED) ++n;
    return n;
}

// Runs every frame once all is found, timed by winTimer: at 0 the set-up, after 0.5 s the fade at
// the animation's end, after 4.6 s the slide-out.
void CHog::UpdateWin(double dt) {
    if (winTimer == 0.0) {
        screen->SortByZ();
        if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 700);
        // The win animation starts from its first frame now, whatever it did while hidden.
        if (CPicturesSet::Element* win = screen->GetElement(ELEMENT_WIN)) {
            if (win->type == CPicturesSet::ELEMENT_SEQUENCE && win->resource) {
                auto* seq = static_cast<CPicturesSet::Sequence*>(win->resource);
                seq->currentFrame = 0;
                seq->frameTimer = 0.0;
            }
        }
        screen->FadeInElement(ELEMENT_WIN, kWinFadeIn);
        screen->SetElementActive(ELEMENT_WIN, true);
        screen->SetElementAlpha(ELEMENT_WIN_GLOW, 0.6);
        screen->SetElementValue(ELEMENT_WIN_GLOW, kPi);
        if (CPicturesSet::Element* glow = screen->GetElement(ELEMENT_WIN_GLOW)) glow->animator.spinAngle = 0.0;
        Play(SOUND_FANFARE);
        if (g_pProfiles) g_pProfiles->IncHogCompleted();
    }
    if (winTimer > kWinAnimAfter) {
        if (CPicturesSet::Element* win = screen->GetElement(ELEMENT_WIN)) {
            if (win->type == CPicturesSet::ELEMENT_SEQUENCE && win->resource) {
                auto* seq = static_cast<CPicturesSet::Sequence*>(win->resource);
                // It plays once: the last frame stays (and stays faded out).
                if (seq->frameCount > 0 && seq->currentFrame >= seq->frameCount - 1) seq->frameTime = 0.0;
                // Fades over the last seven frames: of 30 frames, number 22 still gives 1, number
                // 25 gives 4/7 or about 0.57, and the last, 29, gives 0.
                const double a = (double)(seq->frameCount - seq->currentFrame - 1) / kWinFadeFrames;
                screen->SetElementAlpha(ELEMENT_WIN, std::min(1.0, std::max(0.0, a)));
            }
        }
    }
    if (winTimer > kWinLeaveAfter) {
        // This branch is entered every frame from now on; the flag makes the slide start once.
        if (!leaving) {
            leaving = 1;
            screen->SlideOut();
            screen->FadeOutElement(ELEMENT_WIN_GLOW, kWinGlowFade);
        }
        if (g_pSoundManager && g_pSoundManager->GetMusicState() == MUSIC_PLAYING) g_pSoundManager->PlayMusic(-1, 700);
    }
    winTimer += dt;
    // A first frame of zero length must not start the win sequence twice.
    if (winTimer == 0.0) winTimer = 1e-9;
}

void CHog::OpenPopup(const char* file, int kind) {
    delete hintPopup;
    hintPopup = new CHint(this, file, kind);
}

void CHog::UpdateHints(double dt) {
    if (!introDone) {
        introDone = 1;
        delete hintPopup;
        hintPopup = nullptr;
        if (level == 1 && HintsOn()) OpenPopup(kIntroHintFile, HINT_INTRO_KIND);
    }
    if (hint.UpdateStuck(dt, hintPopup != nullptr, level == 1 && HintsOn())) OpenPopup(minigame::kStuckHintFile, HINT_STUCK_KIND);
}

// With the display text Shell and two pictures left the entry reads Shell(2), after one arrival
// Shell, and after the second the other font's text takes over. An entry whose key no picture has
// shows as done from the start.
void CHog::UpdateList() {
    for (int j = 0; j < listCount; ++j) {
        const int n = CountLeft(list[j].hint);
        if (n > 0) {
            if (n >= 2) {
                char text[600];
                std::snprintf(text, sizeof text, "%s(%d)", list[j].display.c_str(), n);
                screen->SetElementText(ELEMENT_LIST_ON + j, text);
            } else {
                screen->SetElementText(ELEMENT_LIST_ON + j, list[j].display.c_str());
            }
            screen->SetElementAlpha(ELEMENT_LIST_ON + j, 1.0);
            screen->SetElementAlpha(ELEMENT_LIST_OFF + j, 0.0);
        } else {
            screen->SetElementText(ELEMENT_LIST_ON + j, list[j].display.c_str());
            screen->SetElementAlpha(ELEMENT_LIST_ON + j, 0.0);
            screen->SetElementAlpha(ELEMENT_LIST_OFF + j, 1.0);
        }
    }
}

// Sends the hint's trail to the middle of the picture's hidden place. Only unfound pictures with a
// key are offered, and a target below 0 means there is none.
void CHog::UseHint() {
    const int target = CMiniGameHint::ChooseTarget(
        pictureCount, [this](int i) { return pictures[i].hasHint && states[i].state == STATE_HIDDEN; });
    if (target < 0) return;
    double w = 0, h = 0;
    SpriteSize(pictures[target].hidden, &w, &h);
    hint.Launch(screen, (int)(pictures[target].xh + w / 2), (int)(pictures[target].yh + h / 2), sounds[SOUND_TRAIL]);
}

// Callers check leaving first, as a second call would start the slide again. The screen is not
// hidden here but by Update, when the slide has ended.
void CHog::Leave(int musicFadeMs) {
    leaving = 1;
    if (screen) screen->SlideOut();
    if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, musicFadeMs);
}

void CHog::OnMessage(int code, void* sender) {
    if (sender && sender == screen) {
        if (code == ELEMENT_LEAVE) {
            if (!leaving) Leave(1500);
        } else if (code == ELEMENT_HINT) {
            if (!leaving) UseHint();
        } else if (code == PICSET_MSG_HIDDEN) {
            // The owner deletes the scene here: nothing of it may be touched afterwards.
            if (owner) owner->OnMessage(MSG_HOG_FINISHED, nullptr);
        }
        return;
    }
    // Popups report their closing without a sender, so the code alone tells them apart. The sender
    // test above keeps such a message from matching a screen that is null.
    if (!sender && (code == CHint::ClosedCode(HINT_STUCK_KIND) || code == CHint::ClosedCode(HINT_INTRO_KIND))) {
        delete hintPopup;
        hintPopup = nullptr;
    }
}
