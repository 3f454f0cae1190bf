/*
 * Shows the texts of one named story in turn and tells the owner when the last has gone. Init
 * builds every text up front as an element of a hidden set, Update shows the set once the pause
 * has run out, and the Next button in OnMessage moves from text to text. Hiding the set after the
 * last one brings the hidden message, on which the owner is told and deletes this object.
 */
#include "app/CPersonage.h"

#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

namespace {
const char* const kDialog = "dialogs\\personage.xml";
const char* const kStories = "graph\\city\\personage.xml";
const char* const kFont = "FONT_text_italic";
const char* const kOutro = "Outro";
const double kTextFade = 0.5;
}  // namespace

CPersonage::CPersonage() {}

CPersonage::~CPersonage() {
    delete set;
    set = nullptr;
}

std::string CPersonage::SubstituteName(const char* text, const char* name) {
    std::string s = text ? text : "";
    const size_t at = s.find("%s");
    // Two characters are replaced once. A "%s" inside the name itself is not looked at again.
    if (at != std::string::npos) s.replace(at, 2, name ? name : "");
    return s;
}

void CPersonage::Init(CMessage* storyOwner, const char* name) {
    owner = storyOwner;
    set = new CPicturesSet(this, 0);
    set->Load(kDialog);   // stays hidden until the pause runs out

    count = 0;
    current = 0;
    // On this early return, or when the story file cannot be loaded, count stays 0. The set is
    // still shown later, and the first Next hides it, so the owner gets its message all the same.
    if (!name) return;
    TiXmlDocument doc;
    if (!LoadXmlFile(kStories, doc)) return;

    CFont* font = g_pResourceManager ? g_pResourceManager->FindFont(kFont) : nullptr;
    const bool outro = std::strcmp(name, kOutro) == 0;
    const char* player = g_pProfiles ? g_pProfiles->GetCurrentName() : "";
    int k = 0;
    for (const TiXmlElement* p = doc.FirstChildElement("Personage"); p;
         p = p->NextSiblingElement("Personage")) {
        const char* entry = p->Attribute("name");
        if (!entry || std::strcmp(entry, name) != 0) continue;
        pause = 0.0;
        p->QueryDoubleAttribute("pause", &pause);
        // k is not reset between entries, so two entries with the same name form one story with
        // consecutive element ids.
        for (const TiXmlElement* t = p->FirstChildElement("Text"); t;
             t = t->NextSiblingElement("Text"), ++k) {
            const char* txt = t->Attribute("txt");
            // Story texts are data, never formats: only the Outro's first "%s" takes the name.
            const std::string shown = outro ? SubstituteName(txt, player) : std::string(txt ? txt : "");
            const int id = ELEMENT_FIRST_TEXT + k;
            set->AddTextCopy(font, shown.c_str(), id, TEXT_X1, TEXT_Y1, TEXT_X2, TEXT_Y2, 0);
            int lineSpace = 0;
            t->QueryIntAttribute("line_space", &lineSpace);
            if (lineSpace != 0) set->SetElementLineSpace(id, lineSpace);
            set->SetElementWrap(id, true);
            // All texts share one box, so every one but the first starts transparent.
            if (k > 0) set->SetElementAlpha(id, 0.0);
            double scale = 1.0;
            t->QueryDoubleAttribute("scale", &scale);
            set->SetElementScale(id, scale);
        }
    }
    count = k;
}

void CPersonage::Update(double dt) {
    // A negative pause marks the set as shown, so Show is called once. A pause of 0 shows it on
    // the first frame that has a positive dt.
    if (pause < 0.0) return;
    pause -= dt;
    if (pause < 0.0 && set) set->Show(-1);
}

void CPersonage::OnMessage(int code, void* sender) {
    if (!set) return;
    if (code == ELEMENT_NEXT) {
        // With two texts the first Next fades element 10 out and 11 in; on the second, 1 + 1 < 2
        // fails and the set is hidden.
        if (current + 1 < count) {
            set->FadeOutElement(ELEMENT_FIRST_TEXT + current, kTextFade);
            ++current;
            set->FadeInElement(ELEMENT_FIRST_TEXT + current, kTextFade);
        } else {
            set->Hide(-1);
        }
    } else if (code == PICSET_MSG_HIDDEN && sender == set) {
        // The owner deletes the story here: nothing of it may be touched afterwards.
        if (owner) owner->OnMessage(MSG_PERSONAGE_FINISHED, nullptr);
    }
}
