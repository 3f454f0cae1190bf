// One frame of the board, its steps in their fixed order, and the board's input and messages.
#include "match3/CM3.h"

#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/sound/CSoundManager.h"
#include "match3/CM3Hints.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/CM3Item.h"

void CM3::Update(double dt) {
    if (FailReason) {
        // A level that cannot be played goes back to the menu, not won; the menu deletes the
        // board inside this call, so nothing of it is touched afterwards.
        if (!FinishSent && Owner) {
            FinishSent = true;
            Owner->OnMessage(MSG_M3_FINISHED, nullptr);
        }
        return;
    }
    // 1. The board's own time.
    if (SpeedFactor > 0.0) dt /= SpeedFactor;
    const bool dialogOpen = MenuDialog || Hint || Help || SkipDialog;
    // 2.
    UpdateHudCoins();
    // 3. The zhuk and free-rocket clocks run once the player has moved.
    if (MovesMade >= 1 && !LevelOver && !EndReached && !dialogOpen) {
        UpdateZhukTimer(dt);
        UpdateFreeRocketTimer(dt);
    }
    // 4. Fire state.
    if (FireState == 0) FireState = 1;
    // 5. HUD fade.
    if (HudState == 1) {
        HudFade -= dt;
        if (HudFade < 0.0) {
            HudState = 2;
            HudFade = 0.0;
        }
    } else if (HudState == 3) {
        HudFade += dt;
        if (HudFade > 1.0) {
            HudState = 0;
            HudFade = 1.0;
        }
    }
    // 6.
    if (!Ready) return;
    // 7. Every cell, and the bomb colours on the board, counted afresh: the colour last taken is
    // this frame's too (one kept from the frame before would hide a board's only colour).
    ItemsAppearing = false;
    BombColours = 0;
    LastBombColour = 0;
    for (int r = 0; r < M3_ROWS; ++r) {
        for (int c = 0; c < M3_COLS; ++c) {
            CM3Cell* cell = Cells[M3CellIndex(c, r)];
            if (!cell) continue;
            cell->Update(dt);
            int colour = 0;
            if (cell->HasButton && (cell->ButtonColour == 1 || cell->ButtonColour == 2)) colour = cell->ButtonColour;
            if (CM3Item::GetType(cell->Item) == M3_ITEM_BUTTON) colour = static_cast<const CM3BombButtonItem*>(cell->Item)->Colour;
            if (colour != 0 && colour != LastBombColour && BombColours < 2) {
                ++BombColours;
                LastBombColour = colour;
            }
        }
    }
    // 8. The torches leave once nothing needs the fire.
    if (FireState == 1 && !IsAnyTrunkOpening() && RemoveFireSources()) FireState = 2;
    // 9.
    ResolveMatches();
    UpdateGravity(dt);
    UpdateFlyingZhuks(dt);
    UpdateLists(dt);
    // 10. The level clock.
    if ((MovesMade > 0 || BonusesUsed > 0) && !LevelOver && !EndReached && !MenuDialog && !Hint && !Help && !SkipDialog) {
        ElapsedTime += dt;
        if (g_pProfiles) g_pProfiles->AddTimeInLevel(dt);
    }
    // 11.
    if (!dialogOpen) {
        CheckLevelOver(dt);
        CheckNoMoves(dt);
    }
    // 12.
    UpdateIntro(dt);
    // 13.
    if (HintCheckpoints) HintCheckpoints->Update(dt);
    // 14.
    UpdateBombGlow(dt);
    // 15.
    UpdateHudTexts();
    // 16.
    UpdateExit(dt);
    // 17.
    UpdateSkipOffer();
    // 18.
    UpdateCoinTransfer(dt);
}

void CM3::UpdateIntro(double dt) {
    if (!IntroRunning) return;
    IntroTime += dt;
    if (IntroTime > 1.0) IntroTime = 1.0;
    if (IntroTime > 0.5 && !IntroSoundPlayed) {
        IntroSoundPlayed = true;
        PlaySound(M3_SND_DROP_FIGURES);
    }
    if (IntroTime >= 1.0 && !SkipDialog && !LevelCompleteDialog) {
        IntroRunning = false;
        if (g_pSoundManager) g_pSoundManager->PlayMusic(MUSIC_GROUP_GAME, 1500);
        Restarted = false;
    }
}

void CM3::UpdateExit(double dt) {
    if (!ExitRunning) return;
    ExitTime += dt;
    if (ExitTime > 1.0) ExitTime = 1.0;
    if (ExitTime >= 1.0 && RestartAfterExit) {
        ExitRunning = false;
        InitLevel(LevelIndex);
        Restarted = true;
    }
}

void CM3::UpdateLists(double dt) {
    // An update may add to a list: walk by index and look at the size every time.
    for (size_t i = 0; i < DyingItems.size();) {
        CM3Item* item = DyingItems[i];
        item->Update(dt);
        if (item->Finished) {
            DyingItems.erase(DyingItems.begin() + (long)i);
            DeleteItem(item);
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < Flights.size();) {
        CM3Flight* flight = Flights[i];
        flight->Update(dt);
        IdleTime = 0.0;
        if (flight->Done) {
            Flights.erase(Flights.begin() + (long)i);
            delete flight;
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < DebrisList.size();) {
        CItemDebris* debris = DebrisList[i];
        debris->Update(dt);
        if (debris->Done()) {
            DebrisList.erase(DebrisList.begin() + (long)i);
            delete debris;
        } else {
            ++i;
        }
    }
}
