// The activities the main menu runs (match-3 board, solitaire, hidden-object and
// find-the-difference scenes) and the city view, made through one small factory: app/ knows them
// only by the interfaces below. The unit above app/ (game/) installs the game's own creators;
// tests install their own. A kind without a creator gives null, and the menu then stays.
#pragma once

#include "framework/gui/CMessage.h"

#include <string>

// Result codes an activity sends to its owner (null sender) once it has faded out.
enum {
    MSG_HOG_FINISHED = 1112,
    MSG_SOLITAIRE_FINISHED = 1113,
    MSG_M3_FINISHED = 1115,
    MSG_FTD_FINISHED = 1116,
};

enum ActivityKind {
    ACTIVITY_M3 = 0,
    ACTIVITY_SOLITAIRE = 1,
    ACTIVITY_HOG = 2,
    ACTIVITY_FTD = 3,
    ACTIVITY_KINDS = 4,
};

// What the menu needs of a running activity. The menu owns it and deletes it when its finished
// code arrives; the activity must not touch itself after sending that code.
class CActivity {
public:
    virtual ~CActivity() = default;
    // The board: Init with the owner, then InitLevel(number); the others: Start(owner, number).
    virtual void Start(CMessage* owner, int number) = 0;
    virtual void Update(double dt) {}
    virtual void Render() {}
    virtual void OnLButtonDown(double x, double y) {}
    virtual void OnLButtonUp(double x, double y) {}
    virtual void OnMouseMove(double x, double y) {}

    // Results, read when the finished code arrives.
    virtual int CompletedElement() const { return 0; }        // board: city element completed, 0 = none
    virtual bool GameFinished() const { return false; }       // board: profile's Completed flag at the end
    virtual bool CoinTransferStarted() const { return false; } // board: the level was won
    virtual bool Skipped() const { return false; }            // solitaire, find-the-difference

    // The level's data cannot be played (a deal without table cards, a scene without pictures):
    // the activity ends on its first frame without a win, and the menu keeps the player at the
    // entry. The board has its own way (a level that cannot be played is not won).
    bool CannotBePlayed() const { return !m_cannotPlay.empty(); }

protected:
    // Called by the start: the level cannot be played, and why (said once in the engine's log).
    void SetCannotBePlayed(const char* activity, int level, const char* why);
    // At the start of a frame: an activity that cannot be played sends `code` (null sender) to
    // `owner` once and does nothing else. True while it cannot be played; the owner deletes the
    // activity inside the call, so the caller returns at once without touching itself.
    bool EndIfCannotBePlayed(CMessage* owner, int code);

private:
    std::string m_cannotPlay;   // the reason; empty while the level can be played
    bool m_endSent = false;
};

// The city view behind the menu.
class CCityView {
public:
    virtual ~CCityView() = default;
    virtual void Init(CMessage* owner) = 0;
    virtual void ApplyProgress() {}
    virtual void Update(double dt) {}
    virtual bool IsMorphing() const { return false; }
    virtual void StartMorph(int element) {}
    // What the match-3 board asks of the city.
    // The number (1-based) of the element the level completes; 0 = none.
    virtual int FindElementForLevel(int level) const { return 0; }
    // How many match-3 levels are left until the next element is built.
    virtual int CountLevelsToNextElement() const { return 0; }
    // The next element's title; null when there is none.
    virtual const char* GetNextElementTitle() const { return nullptr; }
};

typedef CActivity* (*ActivityCreator)(int kind);
typedef CCityView* (*CityCreator)();

// A new activity of the kind, or null when no creator is installed for it.
CActivity* CreateActivity(int kind);
// A new city view, or null when there is none (a plain background is drawn instead).
CCityView* CreateCity();

// Installs the creator of a kind (null: none). Tests put their own in.
void SetActivityCreator(int kind, ActivityCreator creator);
void SetCityCreator(CityCreator creator);
// The game's own creators, installed once by the unit above app/ (game/GameCreators.*): they
// become the current ones and what ResetActivityCreators goes back to.
void SetGameActivityCreator(int kind, ActivityCreator creator);
void SetGameCityCreator(CityCreator creator);
// Back to the game's own creators.
void ResetActivityCreators();

extern CCityView* g_pHouse;
