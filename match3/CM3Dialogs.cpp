// The board's dialogs report here: the HUD buttons, the in-level menu, the options, help and
// hints it opens, the skip offer and the two end dialogs.
#include "match3/CM3.h"

#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/COptions.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"

namespace {

// Help pages are numbered from 1.
const int kFirstHelpPage = 1;

}  // namespace

void CM3::AfterEndDialog() {
    if (!ExitRunning || !Hud) return;
    if (RestartAfterExit) Hud->SlideIn(-1.0);
    else Hud->Hide(-1.0);
}

void CM3::OnMessage(int code, void* sender) {
    if (!sender) {
        OnClosedMessage(code);
        return;
    }
    if (sender == SkipDialog) OnSkipDialog(code);
    else if (sender == LevelCompleteDialog) OnLevelCompleteDialog(code);
    else if (sender == LevelFailedDialog) OnLevelFailedDialog(code);
    else if (sender == Hud) OnHud(code);
    else if (sender == MenuDialog) OnMenuDialog(code);
}

void CM3::OnClosedMessage(int code) {
    if (code == MSG_HELP_CLOSED) {
        delete Help;
        Help = nullptr;
    } else if (code == MSG_OPTIONS_CLOSED) {
        // What the options changed is read before they go.
        const bool modeChanged = Options && Options->ModeChanged;
        delete Options;
        Options = nullptr;
        if (modeChanged) {
            ReloadHud = true;
            if (MenuDialog) MenuDialog->Hide(1.0);
            StartLevelExit(true);
        }
    } else if (code == CHint::ClosedCode(0) || code == CHint::ClosedCode(1)) {
        const int page = Hint ? Hint->helpPage : 0;
        if (page != 0) HelpPage = page;
        delete Hint;
        Hint = nullptr;
    }
}

void CM3::OnSkipDialog(int code) {
    if (code == 1) {
        SkipChosen = true;
        SkipDialog->Hide(-1.0);
    } else if (code == 2) {
        if (g_pProfiles) g_pProfiles->ResetTimeInLevel();
        SkipDialog->Hide(-1.0);
    } else if (code == PICSET_MSG_HIDDEN) {
        // Keeping on reset the level time; a time still running means the player skipped.
        if (g_pProfiles && g_pProfiles->GetTimeInLevel() > 0.0) {
            Skipped = true;
            MovesMade = LevelInfo.MovesLimit;
            ElapsedTime = LevelInfo.TimeLimit;
        }
        delete SkipDialog;
        SkipDialog = nullptr;
    }
}

void CM3::OnLevelCompleteDialog(int code) {
    if (g_pProfiles) g_pProfiles->ResetTimeInLevel();
    if (code == 2 && !CoinTransferStartedFlag) {
        if (g_pProfiles) g_pProfiles->CountGreatTiming(true);
        LevelCompleteDialog->Hide(-1.0);
        StartLevelExit(true);
    } else if (code == 1 && !CoinTransferStartedFlag) {
        CoinTransferStartedFlag = true;
        TransferCounter = LevelInfo.CoinsNeeded;
        SetLevelProgressBar(1);
    } else if (code == PICSET_MSG_HIDDEN) {
        delete LevelCompleteDialog;
        LevelCompleteDialog = nullptr;
        AfterEndDialog();
    }
}

void CM3::OnLevelFailedDialog(int code) {
    if (code == 1 || code == 2) {
        LevelFailedDialog->Hide(-1.0);
        StartLevelExit(code == 1);
    } else if (code == PICSET_MSG_HIDDEN) {
        delete LevelFailedDialog;
        LevelFailedDialog = nullptr;
        AfterEndDialog();
    }
}

void CM3::OnHud(int code) {
    if (code == PICSET_MSG_HIDDEN) {
        // The menu deletes the board inside this call: nothing of it is touched afterwards.
        if (!FinishSent && Owner) {
            FinishSent = true;
            Owner->OnMessage(MSG_M3_FINISHED, nullptr);
        }
        return;
    }
    if (IntroRunning) return;
    if (code == 4) {
        delete Help;
        Help = new CHelp();
        const int page = HelpPage != 0 ? HelpPage : kFirstHelpPage;
        HelpPage = 0;
        Help->Show(this, page, false);
    } else if (code == 2) {
        HudState = 1;
        HudFade = 1.0;
        Hud->SlideOut();
    } else if (code == 1 && !Hint && !EndReached && !MenuDialog) {
        Hud->SlideOut();
        MenuDialog = new CPicturesSet(this, 0);
        MenuDialog->Load("dialogs\\m3_menu.xml");
        MenuDialog->Show(-1.0);
    }
}

void CM3::OnMenuDialog(int code) {
    if (code == 1 || code == 6) {
        MenuDialog->Hide(-1.0);
    } else if (code == 2) {
        MenuDialog->Hide(1.0);
        StartLevelExit(true);
        // A restart close to the limit gives the next attempt a little more.
        if (g_pProfiles) {
            if (MovesMode && MovesLeft() < kRestartMovesMargin) g_pProfiles->AddExtraMoves();
            else if (TimedMode && TimeLeft() < kRestartSecondsMargin) g_pProfiles->AddExtraTime();
        }
    } else if (code == 3) {
        delete Options;
        Options = new COptions();
        Options->Init(this, 0);
    } else if (code == 4) {
        MenuDialog->Hide(-1.0);
        if (Hud) Hud->SlideOut();
        StartLevelExit(false);
    } else if (code == PICSET_MSG_HIDDEN) {
        delete MenuDialog;
        MenuDialog = nullptr;
        if (ReloadHud) {
            ReloadHud = false;
            ReloadHudFile();
        }
        if (ExitRunning) AfterEndDialog();
        else if (Hud) Hud->SlideIn(-1.0);
    }
}
