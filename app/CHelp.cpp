/*
 * Shows the help as three picture sets: a back picture that stays, and a page and a navigation bar
 * that are rebuilt at each page turn. An arrow click changes the page number and hides the old
 * page; only when that set reports itself hidden does BuildPage make the next one. Closing hides
 * all three sets, and the hidden message of the interface then tells the owner. On link pages the
 * page set is created last so that its links get the mouse.
 */
#include "app/CHelp.h"

#include "app/LinksTable.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"

#include <cstdio>

namespace {
const char* const kBack = "helps\\help_back.xml";
const char* const kInterface = "helps\\help_iface.xml";
const double kArrowFade = 0.2;
const double kHighlightFade = 0.2;

// Link n (1..9) of "links.txt"; null or empty when there is none.
const char* LinkText(int n) {
    // Links count from 1 while the table counts from 0; numbers outside the table give null.
    if (n < 1 || n > LinksTable::MAX_LINKS) return nullptr;
    return g_Links.link[n - 1];
}

bool HasLink(int n) {
    const char* s = LinkText(n);
    return s && *s;
}

CPicturesSet* MakeSet(CMessage* owner, int z, bool raised, const char* file) {
    // Sets that are not raised all get z 0, so their order of creation is what puts one above
    // another.
    CPicturesSet* s = new CPicturesSet(owner, raised ? z : 0);
    s->Load(file);
    return s;
}
}  // namespace

CHelp::CHelp() {}

CHelp::~CHelp() {
    delete pageSet;
    pageSet = nullptr;
    delete iface;
    iface = nullptr;
    delete back;
    back = nullptr;
}

void CHelp::Show(CMessage* helpOwner, int helpPage, bool isRaised) {
    raised = isRaised ? 1 : 0;
    back = MakeSet(this, Z_BACK, raised, kBack);
    back->Show(-1);
    owner = helpOwner;
    page = helpPage;
    char file[32];
    std::snprintf(file, sizeof file, "helps\\%d.xml", page);
    // The set created last takes the mouse: the interface, except on the link pages, whose own
    // elements must be clickable.
    if (!IsLinkPage(page)) {
        pageSet = MakeSet(this, Z_PAGE, raised, file);
        pageSet->Show(-1);
        iface = MakeSet(this, Z_INTERFACE, raised, kInterface);
        iface->Show(-1);
    } else {
        iface = MakeSet(this, Z_INTERFACE, raised, kInterface);
        iface->Show(-1);
        pageSet = MakeSet(this, Z_PAGE, raised, file);
        pageSet->Show(-1);
    }
    HideArrows();
}

void CHelp::HideArrows() {
    if (!iface) return;
    // A newly made interface shows both arrows, so this has to follow each creation; the fade
    // started by a click affects only the old set.
    if (page == FIRST_PAGE) iface->SetElementAlpha(ELEMENT_PREVIOUS, 0.0);
    if (page == LAST_PAGE) iface->SetElementAlpha(ELEMENT_NEXT, 0.0);
}

void CHelp::BuildPage(double pageFade, double ifaceFade) {
    delete pageSet;
    pageSet = nullptr;
    delete iface;
    iface = nullptr;
    char file[32];
    std::snprintf(file, sizeof file, "helps\\%d.xml", page);
    if (IsLinkPage(page)) {
        // On link pages the two z values are swapped as well, so that a raised page also lies
        // above the interface.
        iface = MakeSet(this, Z_PAGE, raised, kInterface);
        iface->Show(ifaceFade);
        pageSet = MakeSet(this, Z_INTERFACE, raised, file);
        pageSet->Show(pageFade);
    } else {
        pageSet = MakeSet(this, Z_PAGE, raised, file);
        pageSet->Show(pageFade);
        iface = MakeSet(this, Z_INTERFACE, raised, kInterface);
        iface->Show(ifaceFade);
    }
    HideArrows();
}

void CHelp::OnMouseMove(double x, double y) {
    if (!pageSet || !IsLinkPage(page)) return;
    for (int k = 1; k <= 9; ++k) {
        // Highlights of links without an address are left as they are.
        if (!HasLink(k)) continue;
        const int id = ELEMENT_LINK_HIGHLIGHT + k;
        double ex = 0, ey = 0;
        if (!pageSet->GetElementPosition(id, &ex, &ey)) continue;
        // The element's position is relative to its set, the mouse to the window, so the set's
        // offset is added.
        ex += pageSet->posX;
        ey += pageSet->posY;
        const CSprite* picture = static_cast<const CSprite*>(pageSet->GetElementResource(id));
        double w = 0, h = 0;
        if (picture) picture->GetSize(&w, &h);
        // The picture's size is the hit area, its edges excluded: a 100 wide picture at x 300
        // reacts between 300 and 400. Without a picture the size is 0 and nothing matches.
        if (x > ex && x < ex + w && y > ey && y < ey + h) pageSet->FadeInElement(id, kHighlightFade);
        else pageSet->FadeOutElement(id, kHighlightFade);
    }
}

void CHelp::OnMessage(int code, void* sender) {
    if (!sender || (sender != iface && sender != pageSet)) return;
    // Arrows and Close work only on a fully shown page, which keeps a second click during a fade
    // from skipping a page.
    const bool pageShown = pageSet && pageSet->alpha == 1.0;
    switch (code) {
        case ELEMENT_PREVIOUS:
            if (!pageShown || page <= FIRST_PAGE) return;
            // From here until the hidden message page already names the next page, while pageSet
            // still shows the old one.
            --page;
            pageSet->Hide(-1);
            if (page == FIRST_PAGE && iface) iface->FadeOutElement(ELEMENT_PREVIOUS, kArrowFade);
            return;
        case ELEMENT_NEXT:
            if (!pageShown || page >= LAST_PAGE) return;
            ++page;
            pageSet->Hide(-1);
            if (page == LAST_PAGE && iface) iface->FadeOutElement(ELEMENT_NEXT, kArrowFade);
            return;
        case ELEMENT_CLOSE:
            if (!pageShown) return;
            // Set before the hiding starts: it tells the hidden message of a closing page from
            // that of a page turn, which would build a new page.
            closing = 1;
            if (iface) iface->Hide(0.4);
            pageSet->Hide(0.2);
            if (back) back->Hide(0.5);
            return;
        case PICSET_MSG_HIDDEN:
            // The interface alone decides when the help is closed; the hidden message of the page
            // is ignored while closing.
            if (sender == iface && closing) {
                // The owner deletes the help here: nothing of it may be touched afterwards.
                if (owner) owner->OnMessage(MSG_HELP_CLOSED, nullptr);
            } else if (sender == pageSet && !closing) {
                // The interface is rebuilt with a fade of 0, while the page uses the default given
                // by -1.
                BuildPage(-1, 0);
            }
            return;
        default:
            break;
    }
    // Link elements are 101 to 109, so code 105 opens link 5. A link without text does nothing.
    if (code > ELEMENT_LINK && code <= ELEMENT_LINK + 9) {
        const int n = code - ELEMENT_LINK;
        if (HasLink(n) && g_pPyx) g_pPyx->System_Launch(LinkText(n));
    }
}
