// The level's course: the win and lose checks, the HUD texts and bars, the skip offer, the end
// dialogs with the coin transfer into the profile, and the exit fly-out of the pieces.
#include "match3/CM3.h"

#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/effects/CFlightPath.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"
#include "match3/M3Format.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// ---- safe texts --------------------------------------------------------------------------------

std::string M3FormatText(const std::string& pattern, const std::vector<M3FormatArg>& args) {
    // Copies plain text through and fills each conversion with the next argument in order:
    // "%d:%02d" with 3 and 5 gives "3:05". A malformed conversion, a missing argument or an
    // argument of the other type returns the whole pattern unformatted, so snprintf is not handed
    // a conversion that disagrees with its value. Arguments left over are ignored.
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        if (ch != '%') {
            out += ch;
            continue;
        }
        // A doubled percent sign gives one sign and uses up no argument; the extra step skips the
        // second one.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // One conversion: flags, a width of at most two digits, then d, i or s.
        size_t j = i + 1;
        std::string spec = "%";
        while (j < pattern.size() && (pattern[j] == '-' || pattern[j] == '+' || pattern[j] == ' ' || pattern[j] == '0')) {
            // spec starts with the percent sign, so four flags are let through and a fifth rejects
            // the pattern.
            if (spec.size() > 4) return pattern;
            spec += pattern[j++];
        }
        int digits = 0;
        while (j < pattern.size() && std::isdigit((unsigned char)pattern[j])) {
            // A width of 99 at most keeps the formatted number within the 128-byte buffer below.
            if (++digits > 2) return pattern;
            spec += pattern[j++];
        }
        // Either the pattern ended inside a conversion or no argument is left for it.
        if (j >= pattern.size() || next >= args.size()) return pattern;
        const char conv = pattern[j];
        const M3FormatArg& arg = args[next++];
        char buffer[128];
        if ((conv == 'd' || conv == 'i') && !arg.IsText) {
            spec += 'd';
            std::snprintf(buffer, sizeof(buffer), spec.c_str(), arg.Value);
            out += buffer;
        } else if (conv == 's' && arg.IsText && spec.find_first_of("+ 0") == std::string::npos) {
            // The width pads; the text itself is copied whole.
            const int width = digits ? std::atoi(spec.c_str() + spec.find_first_of("0123456789")) : 0;
            // "%-5s" with "abc" gives the text and then two spaces, "%5s" the spaces first. A text
            // of five or more characters gets no padding and is not cut.
            const bool left = spec.find('-') != std::string::npos;
            const std::string pad(arg.Text.size() < (size_t)width ? (size_t)width - arg.Text.size() : 0, ' ');
            out += left ? arg.Text + pad : pad + arg.Text;
        } else {
            return pattern;
        }
        // j stands on the conversion letter; the loop's own step then moves past it.
        i = j;
    }
    return out;
}

namespace {

// 125 seconds give "2:05". Minutes are not carried into hours, so 3700 seconds give "61:40".
std::string MinutesSeconds(int seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// What the profile adds to the level file's limits. Any use of a limit as the player sees it has
// to include these, or the HUD, the end check and the end dialog would disagree.
int AddedTime() { return g_pProfiles ? g_pProfiles->GetAddedTime() : 0; }
int AddedMoves() { return g_pProfiles ? g_pProfiles->GetAddedMoves() : 0; }

}  // namespace

// ---- win and lose --------------------------------------------------------------------------------

bool CM3::IsGoalLeft() const {
    // Looking at the settled items is enough: coins and trunks are among the types that gravity
    // never moves, so it does not put one in a cell's IncomingItem.
    for (const CM3Cell* cell : Cells) {
        if (!cell) continue;
        const int type = CM3Item::GetType(cell->Item);
        if (type == M3_ITEM_COIN || type == M3_ITEM_TRUNK) return true;
    }
    return false;
}

// Both remainders can go below zero, and the HUD clamps them before showing them. With a limit of
// 20 moves, 5 added and 22 made, 3 are left.
double CM3::TimeLeft() const { return AddedTime() + LevelInfo.TimeLimit - ElapsedTime; }
int CM3::MovesLeft() const { return AddedMoves() + LevelInfo.MovesLimit - MovesMade; }

// The goal, the clock and the moves only latch EndReached; the dialog waits until the board has
// been idle for more than a second. A flight resets IdleTime in UpdateLists, which runs earlier in
// the same frame, so a projectile still under way holds the dialog back.
void CM3::CheckLevelOver(double dt) {
    // 1., 2. The goal: every coin and trunk gone; a skipped level has none left.
    const bool goalsGone = Skipped || !IsGoalLeft();
    if (goalsGone) {
        EndReached = true;
        GoalsDone = true;
    }
    // 3. The clock, and its warning 10 seconds before the end.
    if (TimedMode) {
        if (ElapsedTime > AddedTime() + LevelInfo.TimeLimit) EndReached = true;
        // TimeWarned lets the warning sound once, although the remaining time stays under 10
        // seconds from then on.
        if (!LevelOver && !TimeWarned && TimeLeft() < 10.0) {
            TimeWarned = true;
            PlaySound(M3_SND_CLICK_TIMED);
        }
    }
    // 4. The moves.
    if (MovesMode && MovesLeft() <= 0) EndReached = true;
    // 5. Once the board has come to rest, the end dialog.
    if (EndReached && IdleTime > 1.0 && !LevelOver && !MenuDialog && !Help && !Hint && !SkipDialog && !ExitRunning) {
        // Set before the dialog is made, so that later frames do not build a second one.
        LevelOver = true;
        // The goal as it stands now decides, not what ended the level: if the last move runs out
        // but its cascade still clears the last coin before the board rests, the level is won.
        if (goalsGone) {
            LevelWon = true;
            ShowLevelComplete();
        } else {
            ShowLevelFailed();
        }
    }
    // 6.
    IdleTime += dt;
}

// ---- the HUD -------------------------------------------------------------------------------------

void CM3::UpdateHudCoins() {
    // Called ahead of the Ready check in Update, so the counter is refreshed even while the board
    // itself is not yet running.
    if (!Hud) return;
    char text[32];
    std::snprintf(text, sizeof(text), "%d/%d", CoinsCollected, LevelInfo.CoinsNeeded);
    Hud->SetElementText(15, text);
}

// p is the used share of the limit, from 0 to 1. The moves limit takes precedence when both modes
// are set, and with neither the bar stays full and the text empty.
void CM3::UpdateHudTexts() {
    double p = 0.0;
    std::string text;
    if (MovesMode) {
        const int total = AddedMoves() + LevelInfo.MovesLimit;
        // A limit of zero counts as used up, which also avoids dividing by it.
        p = total > 0 ? (double)MovesMade / total : 1.0;
        text = std::to_string(std::clamp(MovesLeft(), 0, 1000));
    } else if (TimedMode) {
        const double total = AddedTime() + LevelInfo.TimeLimit;
        p = total > 0.0 ? ElapsedTime / total : 1.0;
        // The cast drops the fraction, so 59.9 seconds show as "0:59".
        text = MinutesSeconds((int)std::clamp(TimeLeft(), 0.0, 10000.0));
    }
    p = std::clamp(p, 0.0, 1.0);
    // ShowLevelFailed has already asked the profile for extra moves or time, which can change the
    // limit read above; a spent bar and an empty text are shown instead.
    if (LevelFailedDialog) {
        p = 1.0;
        text.clear();
    }
    if (!Hud) return;
    // The bar keeps the unused share: 5 of 20 moves made gives p = 0.25 and a bound of 0.75.
    Hud->SetElementSubRect(11, 0.0, 1.0 - p, 0.0, 1.0);
    Hud->SetElementText(14, text.c_str());
}

void CM3::ReloadHudFile() {
    if (!Hud) return;
    Hud->Clear();
    const bool timed = g_pProfiles && g_pProfiles->IsTimedMode();
    const bool moves = g_pProfiles && g_pProfiles->IsMovesLimitMode();
    // Both limited modes use the same file, and elements 12 and 13 tell them apart. They can be
    // set only after the load, because Clear has emptied the set.
    Hud->Load(timed || moves ? "dialogs\\m3_game_limits.xml" : "dialogs\\m3_game.xml");
    Hud->SetElementText(8, std::to_string(LevelIndex).c_str());
    Hud->SetElementAlpha(12, timed ? 1.0 : 0.0);
    Hud->SetElementAlpha(13, moves ? 1.0 : 0.0);
}

// ---- the skip offer ------------------------------------------------------------------------------

void CM3::UpdateSkipOffer() {
    // Runs every frame. SkipDialog in this test keeps the offer from being built again while it is
    // open, and SkipChosen ends it for good once set.
    if (Hint || Help || SkipDialog || LevelCompleteDialog || SkipChosen) return;
    if (!g_pProfiles || g_pProfiles->GetTimeInLevel() <= kSkipOfferSeconds) return;
    SkipDialog = new CPicturesSet(this, 0);
    SkipDialog->Load("dialogs\\skip_m3.xml");
    SkipDialog->Show(-1.0);
}

// ---- level complete ------------------------------------------------------------------------------

void CM3::ShowLevelComplete() {
    // 1.
    delete LevelCompleteDialog;
    LevelCompleteDialog = new CPicturesSet(this, 0);
    LevelCompleteDialog->Load("dialogs\\level_complete.xml");
    // The patterns must be read before anything is written: elements 34 and 35 hold a pattern at
    // first and are then overwritten with the finished text. The order of the ids has to match the
    // TF_ indexes.
    const int ids[4] = {35, 34, 131, 132};
    for (int i = 0; i < 4; ++i) {
        const char* text = LevelCompleteDialog->GetElementText(ids[i]);
        TransferFormats[i] = text ? text : "";
    }
    // 2.
    const bool finished = g_pProfiles && g_pProfiles->IsCompleted();
    LevelCompleteDialog->SetElementText(12, "0");
    LevelCompleteDialog->SetElementText(34, TransferCoinsText(g_pProfiles ? g_pProfiles->GetCoins() : 0).c_str());
    SetLevelProgressBar(0);
    // A completed game has no next element to save for, so its text is blanked instead of being
    // counted down.
    NextElementCoins = finished ? 0 : CoinsToNextElement();
    if (finished) LevelCompleteDialog->SetElementText(35, " ");
    else UpdateNextElementText(0);
    // 3. The time or the moves it took.
    const int elapsed = (int)ElapsedTime;
    std::string took;
    if (TimedMode) {
        const int limit = AddedTime() + LevelInfo.TimeLimit;
        // 125 seconds of a 180-second limit pass 2, 5, 3 and 0 to the pattern, minutes before
        // seconds.
        took = M3FormatText(TransferFormats[TF_TIME], {elapsed / 60, elapsed % 60, limit / 60, limit % 60});
    } else if (MovesMode) {
        took = M3FormatText(TransferFormats[TF_MOVES], {MovesMade, AddedMoves() + LevelInfo.MovesLimit});
    } else {
        took = MinutesSeconds(elapsed);
    }
    LevelCompleteDialog->SetElementText(13, took.c_str());
    // 4.
    LevelCompleteDialog->Show(-1.0);
    if (Hud) Hud->SlideOut();
    if (g_pProfiles) g_pProfiles->AddComboCount(MatchCount);
    // 5. A level that had boxes and has none left.
    if (HasBoxes && g_pProfiles) {
        // The profile counts the level only if it had boxes and not one is left in a cell.
        bool boxLeft = false;
        for (const CM3Cell* cell : Cells)
            if (cell && CM3Item::GetType(cell->Item) == M3_ITEM_BOX) boxLeft = true;
        if (!boxLeft) g_pProfiles->IncBarrelLevelCompleted();
    }
    // 6.
    PlaySound(M3_SND_LEVEL_COMPLETE_FANFARES);
    if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
    // Starting values for UpdateCoinTransfer, which stays idle while LevelClosed is set.
    TransferCounter = 0;
    TransferTimer = 0.0;
    TransferPause = 0.0;
    LevelClosed = false;
}

// Works in two phases, one coin a step: TransferCounter climbs to the coins needed, then, once
// CoinTransferStartedFlag is set, falls back to zero. After a pause the level closes and the
// profile is changed.
void CM3::UpdateCoinTransfer(double dt) {
    // Nothing is counted until the dialog has fully faded in, or after the level has closed.
    if (!LevelCompleteDialog || LevelCompleteDialog->alpha != 1.0 || LevelClosed) return;
    const int needed = LevelInfo.CoinsNeeded;
    const bool collected = CoinTransferStartedFlag;
    // 1.
    TransferTimer += dt;
    double interval = kTransferUpInterval;
    if (collected) {
        // The dialog file sets the pace of the count down; a missing or non-positive value falls
        // back to the constant.
        interval = LevelCompleteDialog->GetCustomValue("transfer_down_delay");
        if (interval <= 0.0) interval = kTransferDownInterval;
    }
    if (TransferTimer >= interval) {
        TransferTimer = 0.0;
        if (!collected) {
            // 2. Counting up what the level brought.
            if (TransferCounter < needed) {
                ++TransferCounter;
                LevelCompleteDialog->SetElementText(12, TransferCounterText(TransferCounter).c_str());
                PlaySound(M3_SND_LEVEL_COMPLETE_TRANSFER);
            }
        } else if (TransferCounter >= 1) {
            // 3. Counting it down into the profile and the city.
            --TransferCounter;
            LevelCompleteDialog->SetElementText(12, TransferCounterText(TransferCounter).c_str());
            PlaySound(M3_SND_LEVEL_COMPLETE_TRANSFER);
            UpdateNextElementText(needed - TransferCounter);
            // Only the display changes here; the profile gets its coins at the end. With 40 in the
            // profile, 10 needed and the counter at 7, the text shows 43.
            const int coins = (g_pProfiles ? g_pProfiles->GetCoins() : 0) + needed - TransferCounter;
            LevelCompleteDialog->SetElementText(34, TransferCoinsText(coins).c_str());
            TransferPause = 1.0;
            // The last coin replaces the one-second pause with the dialog file's own.
            if (TransferCounter == 0) TransferPause = LevelCompleteDialog->GetCustomValue("pause_after_transfer_down");
            return;  // the pause starts with the next frame
        }
    }
    // 4. After collect, once everything is counted down: the pause, then the level closes.
    if (!collected || TransferCounter != 0) return;
    TransferPause -= dt;
    if (TransferPause > 0.0) return;
    // Makes the closing steps run once, since the test at the top now returns.
    LevelClosed = true;
    // Both values are taken before AdvanceLevel, which moves the profile on from the level just
    // played.
    CompletedElementNo = g_pHouse && g_pProfiles ? g_pHouse->FindElementForLevel(g_pProfiles->GetCurrentLevel()) : 0;
    GameFinishedFlag = g_pProfiles && g_pProfiles->IsCompleted();
    if (g_pProfiles) g_pProfiles->CountGreatTiming(!(TimedMode && LevelInfo.TimeLimit > ElapsedTime));
    LevelCompleteDialog->Hide(-1.0);
    StartLevelExit(false);
    if (g_pProfiles) {
        // Every change first; advancing the level saves them all at once.
        g_pProfiles->AddCoins(needed);
        g_pProfiles->SetLevelRecord(LevelIndex, (int)ElapsedTime, MovesMade);
        // Has to follow AddCoins, or this level's coins would remain after the reset.
        if (CompletedElementNo != 0) g_pProfiles->SetCoins(0);  // the coins went into the building
        g_pProfiles->AdvanceLevel();
    }
}

// ---- level failed --------------------------------------------------------------------------------

void CM3::ShowLevelFailed() {
    if (g_pProfiles) g_pProfiles->CountGreatTiming(true);
    delete LevelFailedDialog;
    LevelFailedDialog = new CPicturesSet(this, 0);
    LevelFailedDialog->Load("dialogs\\level_failed.xml");
    // Both texts start hidden, so an unlimited level shows neither and a limited one shows its
    // own.
    LevelFailedDialog->SetElementAlpha(10, 0.0);
    LevelFailedDialog->SetElementAlpha(11, 0.0);
    if (MovesMode) {
        LevelFailedDialog->SetElementAlpha(10, 1.0);
        if (g_pProfiles) g_pProfiles->AddExtraMoves();
    } else if (TimedMode) {
        LevelFailedDialog->SetElementAlpha(11, 1.0);
        if (g_pProfiles) g_pProfiles->AddExtraTime();
    }
    LevelFailedDialog->Show(-1.0);
    if (Hud) Hud->SlideOut();
    if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
}

// ---- the exit fly-out ----------------------------------------------------------------------------

void CM3::StartLevelExit(bool restart) {
    // 1.
    if (CSoundEffect* warning = Sound(M3_SND_CLICK_TIMED))
        if (warning->IsPlaying()) warning->Stop();
    // 2. Every standard piece flies off the screen, away from the middle.
    if (g_pPyx) {
        // Only settled standard pieces get a path; other item types, and pieces still falling into
        // a cell as IncomingItem, are passed over.
        for (int r = 0; r < M3_ROWS; ++r) {
            for (int c = 0; c < M3_COLS; ++c) {
                CM3Cell* cell = Cells[M3CellIndex(c, r)];
                if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_STANDART) continue;
                auto* piece = static_cast<CM3StandartItem*>(cell->Item);
                const double x = piece->X, y = piece->Y;
                // The target lies at least 50 pixels further out on the piece's own side: from x =
                // 200 it falls between -50 and 150, from x = 700 between 750 and 1030. Height
                // works the same way around 380.
                const double x1 = x < 512.0 ? g_pPyx->Random_Float(-50.0f, (float)(x - 50.0))
                                            : g_pPyx->Random_Float((float)(x + 50.0), 1030.0f);
                const double y1 = y > 380.0 ? g_pPyx->Random_Float((float)(y + 50.0), 780.0f)
                                            : g_pPyx->Random_Float(-50.0f, (float)(y - 50.0));
                piece->ExitFlight = 1;
                piece->ExitProgress = 0.0;
                // The piece owns its path, so an earlier one is freed before it is replaced.
                delete piece->ExitPath;
                piece->ExitPath = new CFlightPath();
                piece->ExitPath->MakeArc(x, y, x1, y1);
                piece->ExitSpin = g_pPyx->Random_Float(3.0f, 3.5f);
                if (g_pPyx->Random_Int(0, 1) != 0) piece->ExitSpin = -piece->ExitSpin;
            }
        }
    }
    // 3.
    ExitRunning = true;
    // UpdateExit counts this up to one second and then, if a restart was asked for, loads the same
    // level again.
    ExitTime = 0.0;
    RestartAfterExit = restart;
    PlaySound(M3_SND_DROP_FIGURES2);
}
