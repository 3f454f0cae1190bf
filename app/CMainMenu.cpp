/*
 * Runs the game between activities: it shows the logo menu, starts what the current profile's
 * level entry names, and on the result moves the profile on and picks the next step. Play only
 * hides the logo menu; the hidden message that comes back through OnMessage is what starts the
 * activity. Activities and dialogs live in owned pointers where non-null means open, and IsBusy
 * reads most of them to keep the logo menu away. A message with a null sender is a result and goes
 * to OnResult, while picture sets pass themselves as the sender. Objects are deleted only from
 * these message handlers or the destructor, with the pointer cleared at once.
 */
#include "app/CMainMenu.h"

#include "app/Activities.h"
#include "app/CChangeName.h"
#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/COptions.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"

#include <cstdio>
#include <cstring>

bool g_FirstMenuShow = true;
CMainMenu* g_pMainMenu = nullptr;

namespace {
// Belongs to the process, not to one menu, so a second menu's Init does not read the links again.
bool s_linksRead = false;

// The order must match the SOUND_ enum: click at 0, coin at 1, and the three ambient sounds from
// SOUND_AMBIENT on, because PlayAmbience adds 0 to 2 to that index.
const char* const kSoundFiles[CMainMenu::SOUNDS] = {"mouse_click.ogg", "coin_taken.ogg", "ambient1.ogg",
                                                    "ambient2.ogg", "ambient3.ogg"};
}  // namespace


CMainMenu::~CMainMenu() {
    delete changeName;
    delete tryMoreGames;
    delete moreChallenge;
    delete help;
    delete logoMenu;
    delete noAudio;
    delete exitDialog;
    delete options;
    delete skipSolitaires;
    delete story;
    delete board;
    delete solitaire;
    delete ftd;
    delete hog;
    delete hint;
    // Another menu may have put itself here in its own Init, so the global is cleared only while
    // it still points to this one.
    if (g_pMainMenu == this) g_pMainMenu = nullptr;
}

void CMainMenu::Init(CMessage* owner_) {
    if (!s_linksRead) {
        s_linksRead = true;
        ReadLinks(g_pPyx ? g_pPyx->Resource_MakePath("links.txt") : "links.txt");
    }
    for (int i = 0; i < SOUNDS; ++i) sounds[i] = g_pSoundManager ? g_pSoundManager->GetSound(kSoundFiles[i]) : nullptr;
    CreateLogoMenu();
    owner = owner_;
    const bool audio = g_pSoundManager && g_pSoundManager->IsInitialised();
    // The notice appears only while the profile's InitStatus is non-zero. That status is cleared
    // when the intro story ends, so a player past the intro is not told again.
    if (!audio && g_pProfiles && g_pProfiles->GetInitStatus()) noAudio = OpenDialog("dialogs\\no_audio.xml");
    g_pMainMenu = this;
    MenuMusic();
    // PlayAmbience refuses to repeat the last index, so starting from 0 makes the first ambient
    // sound ambient2 or ambient3.
    lastAmbience = 0;
    ambienceTimer = 0.0;
}

// The set reports to this menu with itself as sender. The caller must store the pointer in the
// matching member, because OnDialog recognises a dialog by comparing that member with the sender.
CPicturesSet* CMainMenu::OpenDialog(const char* file) {
    CPicturesSet* set = new CPicturesSet(this, 0);
    set->Load(file);
    set->Show(-1.0);
    return set;
}

void CMainMenu::MenuMusic() {
    if (g_pSoundManager) g_pSoundManager->PlayMusic(MUSIC_GROUP_MENU, 1500);
}

void CMainMenu::CreateLogoMenu() {
    delete logoMenu;
    logoMenu = new CPicturesSet(this, 0);
    logoMenu->Load("dialogs\\logomenu.xml");
    // On the first show of the run the LOGO_FIRST_SHOW element starts visible and fades away; on
    // later shows its alpha is zero from the start. The flag is cleared only after this choice.
    if (g_FirstMenuShow) {
        logoMenu->Show(-1.0);
        logoMenu->FadeOutElement(LOGO_FIRST_SHOW, 0.5);
    } else {
        logoMenu->Show(0.5);
        logoMenu->SetElementAlpha(LOGO_FIRST_SHOW, 0.0);
    }
    logoMenu->SetSlideState(false, 1.0);
    logoMenu->SlideIn(0.0);
    logoMenu->SetElementText(LOGO_PLAYER_NAME, g_pProfiles ? g_pProfiles->GetCurrentName() : "");
    logoMenu->FitElementText(LOGO_PLAYER_NAME);   // a long name of wide letters is drawn smaller
    g_FirstMenuShow = false;
    idleTime = 0.0;
    slidOut = false;
}

// Run by mouse input and by ReturnToMenu: restarts the idle count and brings a slid-out logo menu
// back. While something is open slidOut stays set, so the first call after it closes still finds
// work to do.
void CMainMenu::WakeUp() {
    idleTime = 0.0;
    if (!IsBusy() && slidOut && logoMenu) {
        slidOut = false;
        logoMenu->SlideIn(0.0);
        logoMenu->Show(-1.0);
    }
}

// The finished object's pointer must be null before this call: WakeUp asks IsBusy, and a pointer
// still set would keep the logo menu out.
void CMainMenu::ReturnToMenu() {
    WakeUp();
    plat::ReturnFreeMemory(30);   // what the activity and its frames held
}

// changeName, exitDialog and noAudio are not counted, so the logo menu stays in place behind them.
// The city's morph is counted, which keeps the menu away while an element is being built.
bool CMainMenu::IsBusy() const {
    return options || board || solitaire || hog || tryMoreGames || help || hint || story || skipSolitaires || ftd ||
           moreChallenge || (g_pHouse && g_pHouse->IsMorphing());
}

void CMainMenu::PlayAmbience() {
    // Never the same one twice in a row; the retries are bounded so a generator stuck on one value
    // cannot hang the menu.
    int index = lastAmbience;
    for (int tries = 0; tries < 32 && index == lastAmbience; ++tries)
        index = g_pPyx ? g_pPyx->Random_Int(0, 2) : (lastAmbience + 1) % 3;
    // Covers a generator that kept giving the old value or left the range: it steps to the next
    // sound, so 2 becomes (2 + 1) % 3 = 0.
    if (index == lastAmbience || index < 0 || index > 2) index = (lastAmbience + 1) % 3;
    lastAmbience = index;
    if (CSoundEffect* s = sounds[SOUND_AMBIENT + index]) s->Play(0, -1.0);
}

void CMainMenu::Update(double dt) {
    // Read once so that the idle, slide-out and ambience steps below agree within one frame.
    const bool busy = IsBusy();
    if (!slidOut && !busy) {
        idleTime += dt;
        if (idleTime > IDLE_SLIDE_OUT) {
            slidOut = true;
            if (logoMenu) logoMenu->SlideOut();
        }
    }
    // Setting slidOut here is what later allows WakeUp to slide the menu back in. The branch runs
    // on every busy frame, whether or not the idle time had already sent the menu out.
    if (busy) {
        slidOut = true;
        if (logoMenu) logoMenu->SlideOut();
    }
    // The ambience timer stands still while busy and goes on from the same value afterwards.
    if (!busy) {
        ambienceTimer += dt;
        if (ambienceTimer > AMBIENCE_PERIOD) {
            ambienceTimer = 0.0;
            PlayAmbience();
        }
    }
    if (changeName) changeName->Update(dt);
    if (board) board->Update(dt);
    if (solitaire) solitaire->Update(dt);
    if (hog) hog->Update(dt);
    if (ftd) ftd->Update(dt);
    if (story) story->Update(dt);
    if (logoMenu) {
        // The glow is drawn by a separate element, whose alpha copies the button's glow while that
        // is above zero.
        const CPicturesSet::Element* button = logoMenu->GetElement(LOGO_CHANGE_PLAYER);
        if (button && button->glow > 0.0) logoMenu->SetElementAlpha(LOGO_PLAYER_GLOW, button->glow);
    }
}

void CMainMenu::Render() {
    if (board) board->Render();
}

void CMainMenu::OnKey(int key, int chr) {
    if (changeName) changeName->OnKey(key, chr);
}

void CMainMenu::OnLButtonDown(double x, double y) {
    WakeUp();
    if (board) board->OnLButtonDown(x, y);
    if (solitaire) solitaire->OnLButtonDown(x, y);
    if (hog) hog->OnLButtonDown(x, y);
    if (ftd) ftd->OnLButtonDown(x, y);
}

// A double click reaches the board as one more press, so the second of two quick clicks still
// counts there.
void CMainMenu::OnLButtonDblClick(double x, double y) {
    if (board) board->OnLButtonDown(x, y);
    WakeUp();
}

void CMainMenu::OnMouseMove(double x, double y) {
    WakeUp();
    if (board) board->OnMouseMove(x, y);
    if (help) help->OnMouseMove(x, y);
}

void CMainMenu::OnLButtonUp(double x, double y) {
    WakeUp();
    if (board) board->OnLButtonUp(x, y);
}

// ---- activities ---------------------------------------------------------------------------------

bool CMainMenu::StartActivity(int kind, int number, CActivity** slot) {
    CActivity* activity = CreateActivity(kind);
    if (!activity) {
        if (g_pPyx) g_pPyx->System_Log("No activity of kind %d is installed: number %d is not started", kind, number);
        return false;
    }
    *slot = activity;
    // The slot is filled before Start because OnResult ignores a result whose slot is null.
    activity->Start(this, number);
    return true;
}

void CMainMenu::NothingStarted() {
    // The logo menu was hidden by Play: bring it back now instead of leaving an empty screen.
    slidOut = true;
    // WakeUp slides the menu in only when slidOut is set, which is why it was forced just before.
    ReturnToMenu();
    // Play may have switched the music to group -1, so the menu music has to be asked for again.
    MenuMusic();
}

// The slot must not be null; callers test that first in the same condition. After true the
// activity is gone and must not be used. AdvanceLevel is not called, so the next Play tries the
// same entry again.
bool CMainMenu::EndedUnplayed(CActivity*& slot) {
    if (!slot->CannotBePlayed()) return false;
    // It said why in the log; the player stays at the entry and the menu is back.
    delete slot;
    slot = nullptr;
    NothingStarted();
    return true;
}

void CMainMenu::StartNextActivity() {
    if (!g_pProfiles) return;
    // Each pass either starts something, stops, or moves on one entry; one pass per entry at most.
    const int passes = g_pProfiles->GetLevelCount() + 1;
    for (int pass = 0; pass < passes; ++pass) {
        // A pending intro comes before any level. When the story ends, OnResult clears the status
        // and calls this method again, which then gets past this point.
        if (g_pProfiles->GetInitStatus() != 0) {
            story = new CPersonage();
            story->Init(this, "Intro");
            return;
        }
        // An entry has one kind, so at most one of these numbers is non-zero and the order of the
        // tests below does not matter.
        const int m3 = g_pProfiles->GetMatch3Level();
        const int sol = g_pProfiles->GetSolitaireLevel();
        const int hogNumber = g_pProfiles->GetHogLevel();
        const int ftdNumber = g_pProfiles->GetFtdLevel();
        if (m3 != 0) {
            if (!StartActivity(ACTIVITY_M3, m3, &board)) NothingStarted();
            return;
        }
        if (sol != 0) {
            if (g_pProfiles->AreSolitairesEnabled()) {
                if (!StartActivity(ACTIVITY_SOLITAIRE, sol, &solitaire)) NothingStarted();
                return;
            }
            // The player chose to skip solitaires, so this entry is passed over. With a solitaire
            // at entry 5 and a match-3 at entry 6, the first pass advances and the second starts
            // the board.
            g_pProfiles->AdvanceLevel();
            continue;
        }
        if (hogNumber != 0) {
            if (!StartActivity(ACTIVITY_HOG, hogNumber, &hog)) NothingStarted();
            return;
        }
        if (ftdNumber != 0) {
            if (!StartActivity(ACTIVITY_FTD, ftdNumber, &ftd)) NothingStarted();
            return;
        }
        if (g_pProfiles->GetMahjongLevel() != 0) {
            // This game has no Mahjong: such an entry is passed over like a skipped solitaire.
            g_pProfiles->AdvanceLevel();
            continue;
        }
        // No getter gave a number for this entry, and another pass would find the same, so the
        // loop ends and the menu comes back.
        break;
    }
    NothingStarted();
}

// ---- messages -----------------------------------------------------------------------------------

void CMainMenu::OnMessage(int code, void* sender) {
    if (!sender) {
        OnResult(code);
        return;   // the owner may have deleted this menu
    }
    if (sender == logoMenu) {
        OnLogoMenu(code);
        return;
    }
    OnDialog(code, sender);
}

void CMainMenu::OnLogoMenu(int code) {
    switch (code) {
        case LOGO_PLAY:
            // With an intro still pending the menu music keeps playing into the story; otherwise
            // it is switched before the activity opens.
            if (g_pProfiles && g_pProfiles->GetInitStatus() == 0 && g_pSoundManager)
                g_pSoundManager->PlayMusic(-1, 1500);
            logoMenu->SlideOut();
            logoMenu->Hide(-1.0);
            break;
        case LOGO_OPTIONS:
            if (!options) {
                options = new COptions();
                options->Init(this, 0);
            }
            break;
        case LOGO_EXIT:
            if (!exitDialog) exitDialog = OpenDialog("dialogs\\exit_confirm.xml");
            break;
        case LOGO_HELP:
            if (!help) {
                help = new CHelp();
                help->Show(this, HELP_PAGE_MORE_GAMES, false);
            }
            break;
        case LOGO_CHANGE_PLAYER:
            if (!changeName) {
                changeName = new CChangeName();
                changeName->Show(this);
            }
            break;
        // Play is the one place that hides the logo menu, so this message means that it is out of
        // the way and the activity can start.
        case PICSET_MSG_HIDDEN:
            StartNextActivity();
            break;
        default:
            break;
    }
}

// True when the sender was one of the menu's dialogs. Buttons only ask a dialog to hide; it is
// deleted when its hidden message arrives, so it lives through its own fade.
bool CMainMenu::OnDialog(int code, void* sender) {
    if (sender == exitDialog) {
        if (code == 1) {
            if (owner) owner->OnMessage(MSG_QUIT_REQUESTED, nullptr);   // the game ends the program
        } else if (code == 2) {
            exitDialog->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            delete exitDialog;
            exitDialog = nullptr;
            ReturnToMenu();
        }
        return true;
    }
    if (sender == noAudio) {
        if (code == 2) {
            noAudio->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            delete noAudio;
            noAudio = nullptr;
        }
        return true;
    }
    if (sender == moreChallenge || sender == tryMoreGames) {
        CPicturesSet* set = static_cast<CPicturesSet*>(sender);
        if (code == 1) {
            set->Hide(-1.0);
        } else if (code == 2) {
            // The hidden message does not say which button was pressed, so the yes answer is kept
            // in the set until then.
            set->ownerValue = 2;
            set->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            // Both facts are taken before the delete, since the answer is stored inside the set
            // and the set's address tells which member to clear.
            const bool yes = set->ownerValue == 2;
            const bool challenge = set == moreChallenge;
            delete set;
            (challenge ? moreChallenge : tryMoreGames) = nullptr;
            if (yes && challenge) {
                // The harder modes are chosen in the options dialog, so it is opened together with
                // the hint about them.
                if (!options) {
                    options = new COptions();
                    options->Init(this, 0);
                }
                if (!hint) hint = new CHint(this, "Hints\\for_bigger_challenge.xml", CHint::KIND_BLOCKING);
            } else if (yes && !help) {
                help = new CHelp();
                help->Show(this, HELP_PAGE_MORE_GAMES, false);
            }
        }
        return true;
    }
    if (sender == skipSolitaires) {
        if (code == 1 || code == 2) {
            if (g_pProfiles) g_pProfiles->SetSkipSolitairesDecision(code == 1);
            skipSolitaires->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            delete skipSolitaires;
            skipSolitaires = nullptr;
            ReturnToMenu();
        }
        return true;
    }
    return false;
}

void CMainMenu::OnBoardFinished() {
    // The outcome lives in the board, so it is read before the board is deleted.
    const int element = board->CompletedElement();
    const bool gameFinished = board->GameFinished();
    const bool won = board->CoinTransferStarted();
    delete board;
    board = nullptr;
    ReturnToMenu();
    if (!g_pProfiles) return;
    const int level = g_pProfiles->GetCurrentLevel();
    // The menu music is held back in one case only: a win with the profile on the last entry and
    // the outro not yet shown.
    if (!(level == g_pProfiles->GetLevelCount() && !g_pProfiles->IsOutroShown() && won)) MenuMusic();
    // A win that completes an element goes to the city instead of to the next activity, and the
    // offers below are passed over. A finished profile whose board reports the game finished does
    // not take this path.
    if (won && element != 0 && !(g_pProfiles->IsCompleted() && gameFinished)) {
        // The city builds the element; the menu stays.
        if (g_pHouse) g_pHouse->StartMorph(element);
        return;
    }
    bool offered = false;
    if (level == MORE_CHALLENGE_LEVEL) {
        int timeSum = 0, movesSum = 0;
        for (int n = 1; n <= 3; ++n) {
            // Preset because GetLevelRecord leaves its outputs alone when there is no current
            // profile.
            int t = 0, m = 0;
            g_pProfiles->GetLevelRecord(n, &t, &m);
            timeSum += t;
            movesSum += m;
        }
        // The offer is for quick players: best times of 170, 180 and 180 add up to 530 and still
        // qualify, 531 does not, and the best moves may reach 160. The false argument makes
        // WasChallengeMode only ask, not mark.
        if (won && !g_pProfiles->IsCompleted() && timeSum <= 530 && movesSum <= 160 &&
            !g_pProfiles->WasChallengeMode(false)) {
            if (!moreChallenge) moreChallenge = OpenDialog("dialogs\\more_challenge.xml");
            offered = true;
        }
        if (!won) return;
    }
    if (won && !g_pProfiles->IsCompleted() && level == TRY_MORE_GAMES_LEVEL) {
        if (!tryMoreGames) tryMoreGames = OpenDialog("dialogs\\try_more_games.xml");
        return;
    }
    // With the challenge offer open the next activity must not start behind it.
    if (won && !offered) StartNextActivity();
}

void CMainMenu::OnResult(int code) {
    switch (code) {
        case MSG_M3_FINISHED:
            if (board) OnBoardFinished();
            break;
        case MSG_SOLITAIRE_FINISHED: {
            if (!solitaire || EndedUnplayed(solitaire)) break;
            const bool skipped = solitaire->Skipped();
            // True on exactly the third skip in a row, which opens the question below.
            const bool ask = g_pProfiles && g_pProfiles->CountSkippedSolitaire(skipped);
            delete solitaire;
            solitaire = nullptr;
            // CountSkippedSolitaire changes the profile only in memory; the save at the end of
            // AdvanceLevel writes that count too.
            if (g_pProfiles) g_pProfiles->AdvanceLevel();
            ReturnToMenu();
            MenuMusic();
            if (ask) {
                if (!skipSolitaires) skipSolitaires = OpenDialog("dialogs\\skip_solitaires.xml");
                break;
            }
            // A played solitaire leads straight to the next entry, while a skipped one or a
            // finished profile stops at the menu.
            if (g_pProfiles && !g_pProfiles->IsCompleted() && !skipped) StartNextActivity();
            break;
        }
        case MSG_FTD_FINISHED: {
            if (!ftd || EndedUnplayed(ftd)) break;
            const bool skipped = ftd->Skipped();
            delete ftd;
            ftd = nullptr;
            if (g_pProfiles) g_pProfiles->AdvanceLevel();
            ReturnToMenu();
            MenuMusic();
            if (g_pProfiles && !g_pProfiles->IsCompleted() && !skipped) StartNextActivity();
            break;
        }
        // Unlike the solitaire and ftd results, this one ends at the menu and starts nothing by
        // itself.
        case MSG_HOG_FINISHED:
            if (!hog || EndedUnplayed(hog)) break;
            delete hog;
            hog = nullptr;
            if (g_pProfiles) g_pProfiles->AdvanceLevel();
            ReturnToMenu();
            MenuMusic();
            break;
        case MSG_PERSONAGE_FINISHED: {
            delete story;
            story = nullptr;
            // Read before it is cleared: non-zero means the story was the intro, and play goes on.
            // The clearing must come before StartNextActivity, which would otherwise open the
            // intro again.
            const int status = g_pProfiles ? g_pProfiles->GetInitStatus() : 0;
            if (g_pProfiles) g_pProfiles->ClearInitStatus();
            if (status != 0) StartNextActivity();
            break;
        }
        // No ReturnToMenu here: Update set slidOut while the dialog was open, so the next mouse
        // event brings the logo menu back.
        case MSG_OPTIONS_CLOSED:
            delete options;
            options = nullptr;
            break;
        case MSG_HELP_CLOSED:
            delete help;
            help = nullptr;
            break;
        case MSG_HINT_CLOSED:
            delete hint;
            hint = nullptr;
            break;
        case MSG_CHANGE_NAME_CLOSED: {
            if (!changeName) break;
            // The answer is stored in the dialog, so it is copied out before the delete.
            const bool changed = changeName->changed != 0;
            delete changeName;
            changeName = nullptr;
            if (changed) {
                // The game rebuilds every screen: this menu is deleted inside the call.
                if (owner) owner->OnMessage(MSG_RESTART_SCREENS, nullptr);
                return;
            }
            ReturnToMenu();
            break;
        }
        default:
            break;
    }
}
