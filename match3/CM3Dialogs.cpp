// The board's dialogs report here: the HUD buttons, the in-level menu, the options, help and
// hints it opens, the skip offer and the two end dialogs.
#include "match3/CM3.h"

#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/COptions.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "match3/M3Format.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3TrunkItem.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Help pages are numbered from 1.
const int kFirstHelpPage = 1;

// Level_complete's texts for the coins still to go: element 35 for several coins, 36 for one, 37
// (the title alone) once none are left. A file without 36 or 37 uses 35 for every count.
const int kNextElementOne = 36;
const int kNextElementDone = 37;

int IntAttr(const TiXmlElement* e, const char* name) {
    int v = 0;
    return e->QueryIntAttribute(name, &v) == TIXML_SUCCESS ? v : 0;
}

}  // namespace

// ---- level_complete's texts and counts ------------------------------------------------------

std::string CM3::TransferCoinsText(int coins) const { return M3FormatText(TransferFormats[TF_COINS], {coins}); }

// The dialog's own counter format: a dash, then the count.
std::string CM3::TransferCounterText(int coins) { return "- " + std::to_string(coins); }

int CM3::CountLevelCoins(const char* levelText) {
    TiXmlDocument doc;
    doc.Parse(levelText ? levelText : "", nullptr, TIXML_ENCODING_LEGACY);
    if (doc.Error()) return 0;
    // The cells as the loader keeps them: rows 0..15, columns 0..18, a later cell replacing an
    // earlier one; an Item without a picture ends the file.
    std::unique_ptr<CM3Cell> cells[M3_COLS * M3_ROWS];
    bool ended = false;
    for (const TiXmlElement* level = doc.FirstChildElement(); level && !ended; level = level->NextSiblingElement()) {
        if (std::string(level->Value()) != "Level") continue;
        for (const TiXmlElement* e = level->FirstChildElement(); e && !ended; e = e->NextSiblingElement()) {
            const std::string tag = e->Value();
            if (tag == "Item") {
                ended = !e->Attribute("fname");
                continue;
            }
            if (tag != "Line") continue;
            const int row = e->Attribute("num") ? IntAttr(e, "num") : -1;
            if (row < 0 || row >= M3_ROWS) continue;
            for (const TiXmlElement* c = e->FirstChildElement("Cell"); c; c = c->NextSiblingElement("Cell")) {
                const int col = c->Attribute("num") ? IntAttr(c, "num") : -1;
                if (col < 0 || col >= M3_COLS) continue;
                std::unique_ptr<CM3Cell>& cell = cells[M3CellIndex(col, row)];
                cell = std::make_unique<CM3Cell>();
                for (int a = 0; a < CM3Cell::A_COUNT; ++a) cell->Attr[a] = IntAttr(c, CM3Cell::AttributeName(a));
                if (const char* param = c->Attribute("Param")) cell->Param = param;
            }
        }
    }
    int coins = 0;
    for (const std::unique_ptr<CM3Cell>& cell : cells) {
        if (!cell) continue;
        const int decider = ItemAttributeOf(*cell);
        // A coin of a kind the game does not know is set up as a plain one.
        if (decider == CM3Cell::A_Coin && cell->Attr[CM3Cell::A_Coin] != M3_COIN_RIGHT) ++coins;
        if (decider != CM3Cell::A_Trunk) continue;
        CM3TrunkItem trunk;
        trunk.ParseParam(cell->Param);
        // A coin aimed at a hole is never released, so the level does not wait for it.
        for (const CM3TrunkItem::Content* c : trunk.ContentList)
            if (c->CoinKind != 0 && c->CoinKind != M3_COIN_RIGHT && cells[M3CellIndex(c->x, c->y)]) ++coins;
    }
    return coins;
}

int CM3::CoinsToNextElement() const {
    if (!g_pProfiles || !g_pHouse) return 0;
    const int levels = g_pHouse->CountLevelsToNextElement();
    const int current = g_pProfiles->GetCurrentLevel();
    int coins = 0;
    int counted = 0;
    for (int n = std::max(current, 1); counted < levels && n <= g_pProfiles->GetLevelCount(); ++n) {
        const LevelEntry& entry = g_pProfiles->GetLevelEntry(n);
        if (entry.kind != LEVEL_MATCH3) continue;
        ++counted;
        if (n == current) {
            coins += LevelInfo.CoinsNeeded;  // this board's own level, trunks and all
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof(name), "level\\%03d.xml", entry.b);
        if (char* text = CResourceManager::LoadTextResource(name)) {
            coins += CountLevelCoins(text);
            std::free(text);
        }
    }
    return coins;
}

void CM3::UpdateNextElementText(int n) {
    if (!LevelCompleteDialog) return;
    if (g_pProfiles && g_pProfiles->IsCompleted()) {
        LevelCompleteDialog->SetElementText(35, "");
        return;
    }
    const char* title = g_pHouse ? g_pHouse->GetNextElementTitle() : nullptr;
    if (!title) title = "";
    const int left = std::max(NextElementCoins - n, 0);
    const char* one = LevelCompleteDialog->GetElementText(kNextElementOne);
    const char* done = LevelCompleteDialog->GetElementText(kNextElementDone);
    std::string text;
    if (left == 0 && done) text = M3FormatText(done, {title});
    else if (left == 1 && one) text = M3FormatText(one, {left, title});
    else text = M3FormatText(TransferFormats[TF_NEXT_ELEMENT], {left, title});
    LevelCompleteDialog->SetElementText(35, text.c_str());
}

void CM3::SetLevelProgressBar(int extra) {
    if (!LevelCompleteDialog) return;
    const int count = g_pProfiles ? g_pProfiles->GetLevelCount() : 0;
    double p = 0.0;
    if (count > 0) {
        const int done = g_pProfiles->IsCompleted() ? count : g_pProfiles->GetCurrentLevel() + extra - 1;
        p = std::clamp((double)done / count, 0.0, 1.0);
    }
    LevelCompleteDialog->SetElementSubRect(38, 0.0, p, 0.0, 1.0);
}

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
