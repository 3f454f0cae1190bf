#include "app/CEnterName.h"

#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CPicturesSet.h"

#include <cstdio>
#include <cstring>

CEnterName::~CEnterName() { delete set; }

void CEnterName::Show(CMessage* owner_, bool first_) {
    owner = owner_;
    first = first_ ? 1 : 0;
    delete set;
    set = new CPicturesSet(this, 0);
    set->Load(first ? "dialogs\\first_name.xml" : "dialogs\\new_name.xml");
    set->Show(-1.0);
    name = g_pProfiles ? g_pProfiles->MakeDefaultName() : std::string();
    if (name.size() > MAX_NAME) name.resize(MAX_NAME);
    set->SetElementTextBuffer(ELEMENT_NAME, display);
    Update(0.1);
    untouched = 1;
    caretTimer = 0.0;
}

bool CEnterName::IsNameChar(int c) {
    // ASCII only: bytes above 127 are Windows-1252 letters the classification must not guess at.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c > 0 && c < 128 && std::strchr("-!$ @&*+.", c) != nullptr;
}

std::string CEnterName::FinalName() const {
    if (!name.empty()) return name;
    return g_pProfiles ? g_pProfiles->MakeDefaultName() : std::string("Player");
}

void CEnterName::Accept() {
    if (!MayAccept()) return;
    // An Enter that comes before the dialog has begun to appear is left over from the screen
    // before, not an answer; a fade-out begun at nothing would also never report the dialog closed.
    if (!set || set->alpha <= 0.0) return;
    set->Hide(-1.0);
    accepted = 1;
}

void CEnterName::OnKey(int key, int chr) {
    int c = chr;
    if (!IsNameChar(chr)) {
        // No usable character with the key: make one from the key code.
        if (key >= 65 && key <= 90) {
            c = 'a' + (key - 65);
            if (g_pPyx && g_pPyx->Input_GetKeyState(KEY_SHIFT)) c = 'A' + (key - 65);
        } else if (key == KEY_MINUS) {
            c = '-';
        } else if (key == KEY_PERIOD) {
            c = '.';
        }
    }
    if (key == KEY_BACKSPACE || key == KEY_DELETE) {
        if (!name.empty()) {
            name.pop_back();
            untouched = 0;
        }
        return;
    }
    if (key == KEY_ENTER) {
        Accept();
        return;
    }
    if (!IsNameChar(c)) return;
    if (untouched && c != ' ') name.clear();   // the first key replaces the proposed name
    if (name.size() >= MAX_NAME) return;
    if (c == ' ' && name.empty()) return;
    name.push_back((char)c);
    untouched = 0;
}

void CEnterName::Update(double dt) {
    caretTimer += dt;
    if (caretTimer > 1.0) caretTimer = 0.0;
    std::snprintf(display, sizeof display, "%s%c", name.c_str(), caretTimer > 0.5 ? '_' : ' ');
    if (!set) return;
    double width = 0.0;
    if (CPicturesSet::Element* e = set->GetElement(ELEMENT_NAME))
        if (e->type == CPicturesSet::ELEMENT_TEXT && e->resource)
            width = static_cast<CFont*>(e->resource)->GetTextWidth(name.c_str(), 1.0);
    set->SetElementPosition(ELEMENT_NAME, 513.0 - width / 2.0, 280.0);
}

void CEnterName::OnMessage(int code, void* sender) {
    if (sender != set || !set) return;
    switch (code) {
        case ELEMENT_ACCEPT:
            Accept();
            break;
        case ELEMENT_CLOSE:
            set->Hide(-1.0);
            break;
        case PICSET_MSG_HIDDEN:
            // The owner deletes this dialog from inside the call: nothing of it is touched after.
            if (owner) owner->OnMessage(MSG_ENTER_NAME_CLOSED, nullptr);
            return;
        default:
            break;
    }
}
