// The main menu: the logo menu and its dialogs, and the controller of the whole game. It starts
// the activity the player's level names, receives its result, records progress and decides what
// comes next.
#pragma once

#include "app/LinksTable.h"
#include "framework/gui/CMessage.h"

#include <cstdint>

class CActivity;
class CChangeName;
class CHelp;
class CHint;
class COptions;
class CPersonage;
class CPicturesSet;
class CSoundEffect;


// Set until the logo menu has been shown once in the run.
extern bool g_FirstMenuShow;

// What the menu asks of its owner (null sender): rebuild every screen for the newly chosen
// player; end the program (the player confirmed the exit).
enum { MSG_RESTART_SCREENS = 1, MSG_QUIT_REQUESTED = 2 };

class CMainMenu : public CMessage {
public:
    enum {
        LOGO_PLAY = 1, LOGO_OPTIONS = 2, LOGO_EXIT = 3, LOGO_HELP = 4, LOGO_CHANGE_PLAYER = 5,
        LOGO_PLAYER_NAME = 6, LOGO_PLAYER_GLOW = 8, LOGO_FIRST_SHOW = 33,
    };
    enum { SOUND_CLICK = 0, SOUND_COIN = 1, SOUND_AMBIENT = 2, SOUNDS = 5 };
    enum { HELP_PAGE_MORE_GAMES = 8 };
    enum { MORE_CHALLENGE_LEVEL = 6, TRY_MORE_GAMES_LEVEL = 27 };
    static constexpr double IDLE_SLIDE_OUT = 15.0;
    static constexpr double AMBIENCE_PERIOD = 15.0;

    CMainMenu() = default;
    ~CMainMenu() override;
    CMainMenu(const CMainMenu&) = delete;
    CMainMenu& operator=(const CMainMenu&) = delete;

    void Init(CMessage* owner);
    void CreateLogoMenu();
    void ReturnToMenu();
    bool IsBusy() const;
    void StartNextActivity();
    void Update(double dt);
    void Render();
    void OnMessage(int code, void* sender) override;

    void OnKey(int key, int chr);
    void OnLButtonDown(double x, double y);
    void OnLButtonDblClick(double x, double y);
    void OnMouseMove(double x, double y);
    void OnLButtonUp(double x, double y);

    CChangeName* changeName = nullptr;
    CPicturesSet* tryMoreGames = nullptr;
    CPicturesSet* moreChallenge = nullptr;
    CHelp* help = nullptr;
    CPicturesSet* logoMenu = nullptr;
    CPicturesSet* noAudio = nullptr;
    CPicturesSet* exitDialog = nullptr;
    COptions* options = nullptr;
    CPicturesSet* skipSolitaires = nullptr;
    CPersonage* story = nullptr;
    CActivity* board = nullptr;
    CActivity* solitaire = nullptr;
    CActivity* ftd = nullptr;
    CActivity* hog = nullptr;
    CHint* hint = nullptr;
    double idleTime = 0.0;
    bool slidOut = false;
    CMessage* owner = nullptr;
    CSoundEffect* sounds[SOUNDS] = {};
    int lastAmbience = 0;
    double ambienceTimer = 0.0;

private:
    void WakeUp();
    void OnLogoMenu(int code);
    bool OnDialog(int code, void* sender);
    void OnResult(int code);
    void OnBoardFinished();
    // Makes and starts the activity of the kind; false when no creator is installed for it.
    bool StartActivity(int kind, int number, CActivity** slot);
    // Nothing could start: bring the menu back at once.
    void NothingStarted();
    // The activity in the slot ended because its level cannot be played: deletes it and brings
    // the menu back without counting the entry as played. False when it was played.
    bool EndedUnplayed(CActivity*& slot);
    CPicturesSet* OpenDialog(const char* file);
    void MenuMusic();
    void PlayAmbience();
};

extern CMainMenu* g_pMainMenu;
