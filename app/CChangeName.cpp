/*
 * Runs the change-player dialog on top of g_pProfiles. FillList draws the window of players that
 * starts at top and records in rows which profile a click on each row selects; every change of
 * top, selected or the list must be followed by it. The main set, the delete confirmation, the
 * notice and the nested name dialog all report to OnMessage, which sorts them by sender. Additions
 * and deletions take effect at once, while the selected player becomes current only on OK. The
 * owner is told once the main set has hidden.
 */
#include "app/CChangeName.h"

#include "app/CEnterName.h"
#include "app/CProfiles.h"
#include "framework/scene/CPicturesSet.h"

#include <cstring>

CChangeName::~CChangeName() {
    delete newName;
    delete message;
    delete confirm;
    delete set;
}

int CChangeName::Count() const { return g_pProfiles ? g_pProfiles->GetProfileCount() : 0; }

// Puts the selection on the last visible row when it lies below the first five. With selected 7
// top becomes 3 and rows show profiles 3 to 7; with 4 or less, also -1, top is 0.
void CChangeName::ScrollToSelected() { top = selected > ROWS - 1 ? selected - (ROWS - 1) : 0; }

void CChangeName::Show(CMessage* owner_) {
    owner = owner_;
    delete set;
    set = new CPicturesSet(this, 0);
    set->Load("dialogs\\change_name.xml");
    set->Show(-1.0);
    selected = g_pProfiles ? g_pProfiles->GetCurrentIndex() : -1;
    ScrollToSelected();
    // Kept as a copy of the text, to be compared with the current name when the dialog closes.
    nameAtOpening = g_pProfiles ? g_pProfiles->GetCurrentName() : "";
    deleted = 0;
    changed = 0;
    FillList();
}

void CChangeName::OnKey(int key, int chr) {
    if (newName) newName->OnKey(key, chr);
}

void CChangeName::Update(double dt) {
    if (newName) newName->Update(dt);
}

void CChangeName::FillList() {
    if (!set) return;
    // Every row is blanked first, so rows past the last player keep -1 and a click on them does
    // nothing.
    for (int r = 0; r < ROWS; ++r) {
        set->SetElementText(ELEMENT_ROW_TEXT + r, " ");
        set->SetElementActive(ELEMENT_ROW + r, true);
        rows[r] = -1;
    }
    const int count = Count();
    for (int r = 0, p = top; r < ROWS && p < count; ++r, ++p) {
        const CProfile* profile = g_pProfiles->GetProfile(p);
        if (p < 0 || !profile) continue;
        set->SetElementText(ELEMENT_ROW_TEXT + r, profile->name.c_str());
        set->SetElementScale(ELEMENT_ROW_TEXT + r, profile->name.size() > 10 ? 0.85 : 1.0);
        const bool isSelected = (p == selected);
        set->SetElementActive(ELEMENT_ROW + r, !isSelected);
        // The selected row gets -1 as well: clicking it again has nothing to change.
        rows[r] = isSelected ? -1 : p;
    }
    set->SetElementActive(ELEMENT_UP, top > 0);
    // Down works only while players remain below the window: with 7 players top may go up to 2.
    set->SetElementActive(ELEMENT_DOWN, top < count - ROWS);
}

void CChangeName::OpenMessage(const char* file) {
    delete message;
    message = new CPicturesSet(this, 0);
    message->Load(file);
    message->Show(-1.0);
}

// The sender has to be checked before the code, because the sets share numbers: 1 is OK in the
// main set and Yes in the confirmation. The name dialog is the one that reports with a null
// sender.
void CChangeName::OnMessage(int code, void* sender) {
    if (sender == nullptr) {
        if (code == MSG_ENTER_NAME_CLOSED && newName) OnNameClosed();
        return;
    }
    if (sender == set) {
        OnSetMessage(code);
        return;   // the owner may have deleted this dialog
    }
    if (sender == confirm) {
        OnConfirmMessage(code);
        return;
    }
    if (sender == message) {
        if (code == 2) {
            message->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            delete message;
            // Must be null again, since Delete is refused while a notice is still there.
            message = nullptr;
        }
    }
}

void CChangeName::OnSetMessage(int code) {
    const int count = Count();
    const bool valid = selected >= 0 && selected < count;
    if (code >= ELEMENT_ROW && code < ELEMENT_ROW + ROWS) {
        // The click is translated through the table FillList wrote, so it means the profile that
        // was drawn in that row.
        const int p = rows[code - ELEMENT_ROW];
        if (p >= 0) {
            selected = p;
            FillList();
        }
        return;
    }
    switch (code) {
        case ELEMENT_OK:
            if (valid) g_pProfiles->SelectProfile(selected);
            // Hiding only starts the close; the owner hears of it at PICSET_MSG_HIDDEN.
            set->Hide(-1.0);
            break;
        case ELEMENT_CANCEL:
            set->Hide(-1.0);
            break;
        case ELEMENT_NEW:
            if (!newName) {
                newName = new CEnterName();
                newName->Show(this, false);
            }
            break;
        case ELEMENT_DELETE:
            if (!valid || confirm || message) break;
            // The last remaining player cannot be deleted, so a notice opens instead of the
            // question.
            if (count == 1) {
                OpenMessage("dialogs\\cannot_delete.xml");
            } else {
                confirm = new CPicturesSet(this, 0);
                confirm->Load("dialogs\\confirm_delete.xml");
                confirm->SetElementText(ELEMENT_CONFIRM_NAME, g_pProfiles->GetProfile(selected)->name.c_str());
                confirm->Show(-1.0);
            }
            break;
        case ELEMENT_UP:
            if (top > 0) --top;
            FillList();
            break;
        case ELEMENT_DOWN:
            if (top < count - ROWS) ++top;
            FillList();
            break;
        case PICSET_MSG_HIDDEN: {
            const char* now = g_pProfiles ? g_pProfiles->GetCurrentName() : "";
            // A deletion counts as a change even when the current name is the same as at the
            // opening. Set before the owner is called, which can read it there.
            changed = (deleted || nameAtOpening != now) ? 1 : 0;
            // The owner deletes this dialog from inside the call.
            if (owner) owner->OnMessage(MSG_CHANGE_NAME_CLOSED, nullptr);
            return;
        }
        default:
            break;
    }
}

void CChangeName::OnConfirmMessage(int code) {
    if (code == ELEMENT_YES) {
        const int count = Count();
        if (selected >= 0 && selected < count) {
            const int current = g_pProfiles->GetCurrentIndex();
            // When the current player is the one to be deleted, the one before it becomes current
            // first. Index 0 has none before it, so that case is left to DeleteProfile.
            if (selected == current && current > 0) g_pProfiles->SelectProfile(current - 1);
            g_pProfiles->DeleteProfile(selected);
            // Deleting the last of three players (selected 2) leaves a count of 2, so the
            // selection moves to 1.
            if (selected >= Count()) selected = Count() - 1;
            ScrollToSelected();
            deleted = 1;
            FillList();
        }
        confirm->Hide(-1.0);
    } else if (code == ELEMENT_NO) {
        confirm->Hide(-1.0);
    } else if (code == PICSET_MSG_HIDDEN) {
        delete confirm;
        confirm = nullptr;
    }
}

void CChangeName::OnNameClosed() {
    CEnterName* dialog = newName;
    // Cleared first so that New can open another dialog; the local pointer keeps this one alive
    // until its name and answer have been read.
    newName = nullptr;
    if (dialog->accepted && g_pProfiles) {
        const std::string typed = dialog->name;
        // An empty or already used name adds nobody and opens the notice instead.
        if (typed.empty() || g_pProfiles->HasProfile(typed.c_str())) {
            OpenMessage("dialogs\\already_name.xml");
        } else if (g_pProfiles->AddProfile(typed.c_str(), false) >= 0) {
            selected = Count() - 1;
            // The new player is taken to be last in the list and is shown on the bottom row: with
            // 8 players selected is 7 and top is 3.
            top = selected > ROWS - 1 ? Count() - ROWS : 0;
            FillList();
        }
    }
    delete dialog;
}
