/*
 * Shows the player's settings in a picture set and writes them back only on OK. Init copies
 * settings and profile into the elements and remembers the opening values; OnMessage then follows
 * the clicks. Volume changes go to the sound manager at once, so Cancel has to put the stored ones
 * back. The game mode is held in one field, and ShowMode redraws its three boxes from it. Either
 * button only hides the set; its hidden message deletes it and tells the owner.
 */
#include "app/COptions.h"

#include "app/CProfiles.h"
#include "app/CSettings.h"
#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"

COptions::~COptions() {
    delete refusal;
    delete set;
}

// The cast cuts off the fraction, so half is added first: 0.29 * 100 comes out just below 29 in a
// double and would otherwise become 28.
int COptions::SliderPercent(double value) { return (int)(value * 100.0 + 0.5); }

int COptions::SoundPercent() const { return set ? SliderPercent(set->GetElementValue(ELEMENT_SOUND)) : 0; }
int COptions::MusicPercent() const { return set ? SliderPercent(set->GetElementValue(ELEMENT_MUSIC)) : 0; }

void COptions::Init(CMessage* owner_, int) {
    delete set;
    set = new CPicturesSet(this, 0);
    set->Load("dialogs\\options.xml");
    set->Show(-1.0);
    owner = owner_;

    fullscreenAtOpening = IsFullscreen() ? 1 : 0;
    cursorAtOpening = g_pSettings ? g_pSettings->CustomCursor : 1;
    set->SetElementChecked(ELEMENT_FULLSCREEN, fullscreenAtOpening != 0);
    set->SetElementChecked(ELEMENT_CURSOR, cursorAtOpening != 0);

    soundAtOpening = g_pSettings ? g_pSettings->SoundVol : 0;
    musicAtOpening = g_pSettings ? g_pSettings->MusicVol : 0;
    set->SetElementValue(ELEMENT_SOUND, soundAtOpening / 100.0);
    set->SetElementValue(ELEMENT_MUSIC, musicAtOpening / 100.0);

    adjustSound = g_pSoundManager ? g_pSoundManager->GetSound("volume_adjust.ogg") : nullptr;

    mode = MODE_NORMAL;
    // If a profile carries both flags, the moves limit wins because it is tested last.
    if (g_pProfiles && g_pProfiles->IsTimedMode()) mode = MODE_TIMED;
    if (g_pProfiles && g_pProfiles->IsMovesLimitMode()) mode = MODE_MOVES;
    ShowMode();

    set->SetElementChecked(ELEMENT_HINTS, !(g_pProfiles && g_pProfiles->AreHintsOff()));
    modeAtOpening = mode;
}

void COptions::ShowMode() {
    set->SetElementChecked(ELEMENT_MODE_MOVES, mode == MODE_MOVES);
    set->SetElementChecked(ELEMENT_MODE_TIMED, mode == MODE_TIMED);
    set->SetElementChecked(ELEMENT_MODE_NORMAL, mode == MODE_NORMAL);
}

void COptions::OnMessage(int code, void* sender) {
    if (!sender) return;
    if (sender == refusal) {
        if (code == 2) {
            refusal->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            delete refusal;
            refusal = nullptr;
        }
        return;
    }
    if (sender != set || !set) return;
    switch (code) {
        case ELEMENT_SOUND: {
            const int sound = SoundPercent();
            if (g_pSoundManager) g_pSoundManager->SetMusicVolume(MusicPercent(), sound);
            // Dragging sends many messages; the sample starts again only after it has ended, so
            // copies do not pile up.
            if (adjustSound && !adjustSound->IsPlaying())
                adjustSound->PlayAtAttenuation(CSoundManager::PercentToMillibels(sound));
            break;
        }
        case ELEMENT_MUSIC:
            if (g_pSoundManager) g_pSoundManager->SetMusicVolume(MusicPercent(), SoundPercent());
            break;
        case ELEMENT_FULLSCREEN:
            if (!g_CanWorkInWindowedMode) {
                // The click has already changed the box, so it is put back to the opening state
                // before the refusal is shown.
                set->SetElementChecked(ELEMENT_FULLSCREEN, fullscreenAtOpening != 0);
                if (!refusal) {
                    refusal = new CPicturesSet(this, 0);
                    refusal->Load("dialogs\\no_windowed_mode.xml");
                    refusal->Show(-1.0);
                }
            }
            break;
        case ELEMENT_CANCEL:
            // The sliders changed the live volumes while they were dragged; this returns to the
            // stored ones.
            if (g_pSoundManager) g_pSoundManager->ApplySettingsVolumes();
            set->Hide(-1.0);
            break;
        case ELEMENT_OK:
            OnOk();
            break;
        case ELEMENT_MODE_MOVES:
            mode = MODE_MOVES;
            break;
        case ELEMENT_MODE_TIMED:
            mode = MODE_TIMED;
            break;
        case ELEMENT_MODE_NORMAL:
            mode = MODE_NORMAL;
            break;
        case PICSET_MSG_HIDDEN:
            delete set;
            set = nullptr;
            // The owner deletes this dialog from inside the call.
            if (owner) owner->OnMessage(MSG_OPTIONS_CLOSED, nullptr);
            return;
        default:
            break;
    }
    // Runs after every click that gets this far, so clicking a mode box that is already checked
    // cannot leave all three empty.
    ShowMode();
}

void COptions::OnOk() {
    const bool fullscreen = set->IsElementChecked(ELEMENT_FULLSCREEN);
    if (g_pSettings) {
        // The video mode is set only when the box differs from its opening state, so a plain OK
        // does not switch the screen.
        if (fullscreen != (fullscreenAtOpening != 0)) g_pSettings->SetVideoMode(1024, 768, fullscreen, true);
        g_pSettings->SetVolumes(SoundPercent(), MusicPercent());
        g_pSettings->SetCustomCursor(set->IsElementChecked(ELEMENT_CURSOR));
        g_pSettings->Save();
    }
    if (g_pProfiles) {
        g_pProfiles->SetEnabledHints(set->IsElementChecked(ELEMENT_HINTS));
        // Each of the two setters saves the profiles, so an unchanged mode skips both, and
        // ModeChanged stays as it was.
        if (mode != modeAtOpening) {
            g_pProfiles->SetTimedMode(mode == MODE_TIMED);
            g_pProfiles->SetMovesLimitMode(mode == MODE_MOVES);
            ModeChanged = 1;
            g_pProfiles->Save();
        }
    }
    set->Hide(-1.0);
}
