#include "app/CHint.h"

#include "framework/Globals.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Clicks during the hint's first second are taken as left over from the game, not as an answer.
const double kIgnoreClicksFor = 1.0;
// The balloon's own id in a hint file.
const int kBalloon = 2;

using Element = CPicturesSet::Element;
using Rect = CHint::Rect;

// A text box coordinate counts when it is above -10000 (files leave unset ones at -20000).
bool IsSet(double v) { return v > -10000; }


// The block a text element draws: its lines as they wrap, each centred in the box. False for a
// text that draws nothing.
bool TextBlock(const Element& e, Rect* r) {
    const CFont* font = static_cast<const CFont*>(e.resource);
    if (!font || !e.text || !*e.text) return false;
    const double s = e.scale;
    std::string text = e.text;
    if (e.wrap) {
        double maxWidth = 0;
        if (e.wrapWidth != 0) maxWidth = e.wrapWidth;
        else if (IsSet(e.x) && IsSet(e.x2)) maxWidth = e.x2 - e.x;
        font->WrapText(&text[0], s, maxWidth);
    }
    int lines = 0;
    double widest = 0;
    for (size_t start = 0; start <= text.size(); ++lines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        widest = std::max(widest, font->GetTextWidth(text.substr(start, end - start).c_str(), s));
        start = end + 1;
    }
    const double h = lines <= 1 ? font->GetLineHeight(s)
                                : s * (font->lineHeight * lines + font->lineGap * (lines - 1)) + e.lineSpace * (lines - 1);
    r->x0 = TextAlignStart(e.x, e.x2, widest, s);
    r->y0 = TextAlignStart(e.y, e.y2, h, s);
    r->x1 = r->x0 + widest;
    r->y1 = r->y0 + h;
    return true;
}

// The rectangle an element takes on the screen (relative to the set); false for one without extent.
bool ElementRect(const Element& e, Rect* r) {
    switch (e.type) {
    case CPicturesSet::ELEMENT_TEXT:
        return TextBlock(e, r);
    case CPicturesSet::ELEMENT_TOUCH:
        *r = {(double)e.hitX1, (double)e.hitY1, (double)e.hitX2, (double)e.hitY2};
        return true;
    case CPicturesSet::ELEMENT_TEXTURE:
    case CPicturesSet::ELEMENT_BUTTON:
    case CPicturesSet::ELEMENT_CHECKBOX: {
        const CSprite* picture = e.Sprite();
        if (!picture) return false;
        double w = 0, h = 0;
        picture->GetSize(&w, &h);
        *r = {e.x, e.y, e.x + w * e.scale, e.y + h * e.scale};
        return true;
    }
    case CPicturesSet::ELEMENT_SCN: {
        // A scene is drawn about its position; the board's scenes fill a 64-pixel cell at half size.
        const double half = 64 * e.scale;
        *r = {e.x - half, e.y - half, e.x + half, e.y + half};
        return true;
    }
    default:
        return false;
    }
}

// The box a text is laid out in (its given corners), or its block when it has none.
bool LayoutBox(const Element& e, Rect* r) {
    if (e.type == CPicturesSet::ELEMENT_TEXT && IsSet(e.x) && IsSet(e.x2) && IsSet(e.y) && IsSet(e.y2)) {
        *r = {e.x, e.y, e.x2, e.y2};
        return true;
    }
    return ElementRect(e, r);
}

bool Inside(const Rect& a, const Rect& b) {
    const double slack = 2;
    return a.x0 >= b.x0 - slack && a.y0 >= b.y0 - slack && a.x1 <= b.x1 + slack && a.y1 <= b.y1 + slack;
}

void Shift(Element& e, double dx, double dy) {
    e.x += dx;
    e.y += dy;
    if (e.type == CPicturesSet::ELEMENT_TEXT || e.type == CPicturesSet::ELEMENT_BUTTON) {
        if (IsSet(e.x2)) e.x2 += dx;
        if (IsSet(e.y2)) e.y2 += dy;
    }
    if (e.type == CPicturesSet::ELEMENT_TOUCH || e.type == CPicturesSet::ELEMENT_BUTTON ||
        e.type == CPicturesSet::ELEMENT_CHECKBOX || e.type == CPicturesSet::ELEMENT_SLIDER) {
        e.hitX1 += (int)dx;
        e.hitX2 += (int)dx;
        e.hitY1 += (int)dy;
        e.hitY2 += (int)dy;
    }
}

}  // namespace

int CHint::ClosedCode(int kind) {
    if (kind == KIND_OPEN) return MSG_HINT_CLOSED + 1;
    if (kind == KIND_OPEN2) return MSG_HINT_CLOSED + 2;
    return MSG_HINT_CLOSED;
}

CHint::CHint(CMessage* hintOwner, const char* file, int hintKind) : kind(hintKind), owner(hintOwner) {
    set = new CPicturesSet(this, Z);
    if (file) set->Load(file);
    FitBalloon();
    if (kind == KIND_BLOCKING) set->AddTouch(ELEMENT_CLOSE, -10000, -10000, 10000, 10000);
    set->Show(-1);
    appearSound = g_pSoundManager ? g_pSoundManager->GetSound("hint_appears.ogg") : nullptr;
    if (kind == KIND_BLOCKING && appearSound) appearSound->Play(0, -1.0);
}

CHint::~CHint() {
    // The balloon's corner copies show the picture on the hold of the balloon's own element: they
    // let go of it first, so that they do not keep it for the set when that element gives it back.
    if (set && !pieces.empty() && pieces[0] < set->elements.size()) {
        const void* picture = set->elements[pieces[0]].resource;
        for (size_t k = 1; k < pieces.size(); ++k) {
            if (pieces[k] >= set->elements.size()) continue;
            Element& copy = set->elements[pieces[k]];
            if (!copy.ownsResource && copy.resource == picture) copy.resource = nullptr;
        }
    }
    delete set;
    set = nullptr;
}

void CHint::Hide() {
    if (set) set->Hide(-1);
}

void CHint::OnMessage(int code, void* sender) {
    if (!set || sender != set) return;
    if (code == ELEMENT_CLOSE) {
        if (set->age > kIgnoreClicksFor) set->Hide(-1);
    } else if (code == PICSET_MSG_HIDDEN) {
        // The owner deletes this hint here: nothing of it may be touched afterwards.
        if (owner) owner->OnMessage(ClosedCode(kind), nullptr);
    }
}

// ---- the balloon ---------------------------------------------------------------------------------

bool CHint::FindBalloon() {
    std::vector<Element>& elements = set->elements;
    size_t at = elements.size();
    for (size_t i = 0; i < elements.size() && at == elements.size(); ++i)
        if (elements[i].id == kBalloon && elements[i].type == CPicturesSet::ELEMENT_TEXTURE) at = i;
    if (at == elements.size()) return false;
    Element& b = elements[at];
    if (!b.Sprite() || b.scale != 1.0 || b.relId != 0 || b.partFlag) return false;
    b.Sprite()->GetSize(&pictureW, &pictureH);
    if (pictureW < 1 || pictureH < 1) return false;
    balloon = {b.x, b.y, b.x + pictureW, b.y + pictureH};
    // What is placed relative to the balloon stays where it is drawn now, as a plain position.
    for (Element& e : elements) {
        if (&e == &b || e.relId != kBalloon) continue;
        e.relId = 0;
        Shift(e, b.x, b.y);
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i == at) continue;
        Rect r;
        if (!LayoutBox(elements[i], &r)) continue;
        if (Inside(r, balloon)) onBalloon.push_back(i);
        else if (r.Width() < pictureW && r.Height() < pictureH &&
                 r.x1 > balloon.x0 - 80 && r.x0 < balloon.x1 + 80 && r.y1 > balloon.y0 - 80 && r.y0 < balloon.y1 + 80)
            beside.push_back(i);
    }
    // The three other corners: copies of the balloon that own nothing, right after it so that they
    // draw before what lies on the balloon.
    Element corner = b;
    corner.ownsResource = 0;
    corner.ownsAnim = 0;
    corner.textStore.reset();
    elements.insert(elements.begin() + (long)at + 1, 3, corner);
    pieces = {at, at + 1, at + 2, at + 3};
    for (size_t k = 1; k < 4; ++k) elements[at + k].id = set->nextAutoId--;
    for (size_t& i : onBalloon)
        if (i > at) i += 3;
    for (size_t& i : beside)
        if (i > at) i += 3;
    return true;
}

bool CHint::FitBalloon() {
    if (!set) return false;
    if (pieces.empty() && !FindBalloon()) return false;
    // What shows on the balloon now.
    Rect shown = {1e9, 1e9, -1e9, -1e9};
    for (size_t i : onBalloon) {
        const Element& e = set->elements[i];
        Rect r;
        if ((e.type != CPicturesSet::ELEMENT_TOUCH && e.alpha <= 0.0) || !ElementRect(e, &r)) continue;
        shown = {std::min(shown.x0, r.x0), std::min(shown.y0, r.y0), std::max(shown.x1, r.x1), std::max(shown.y1, r.y1)};
    }
    Rect fit = balloon;
    if (shown.x0 <= shown.x1) {
        fit = {std::floor(shown.x0 - kPadLeft), std::floor(shown.y0 - kPadTop), std::ceil(shown.x1 + kPadRight),
               std::ceil(shown.y1 + kPadBottom)};
        // Never larger than the picture nor smaller than its corners allow, about what shows.
        auto span = [](double* a, double* b, double least, double most) {
            const double want = std::min(std::max(*b - *a, least), most);
            const double grow = want - (*b - *a);
            *a = std::floor(*a - grow / 2);
            *b = *a + want;
        };
        span(&fit.x0, &fit.x1, std::min(kMinWidth, pictureW), pictureW);
        span(&fit.y0, &fit.y1, std::min(kMinHeight, pictureH), pictureH);
    }
    // The corners of the picture, each as much as the fitted balloon needs: left and top halves
    // from the picture's left and top, the rest from its right and bottom.
    const double leftW = std::floor(fit.Width() / 2), topH = std::floor(fit.Height() / 2);
    const double rightW = fit.Width() - leftW, bottomH = fit.Height() - topH;
    for (size_t k = 0; k < 4; ++k) {
        Element& e = set->elements[pieces[k]];
        const bool right = k == 1 || k == 3, bottom = k >= 2;
        e.partFlag = 1;
        e.fx0 = right ? (pictureW - rightW) / pictureW : 0.0;
        e.fx1 = right ? 1.0 : leftW / pictureW;
        e.fy0 = bottom ? (pictureH - bottomH) / pictureH : 0.0;
        e.fy1 = bottom ? 1.0 : topH / pictureH;
        // A part is drawn where it lies in the whole picture: place the picture accordingly.
        e.x = right ? fit.x0 + leftW - (pictureW - rightW) : fit.x0;
        e.y = bottom ? fit.y0 + topH - (pictureH - bottomH) : fit.y0;
    }
    // What stands beside the balloon (a button under it) keeps to the corner it stands nearest.
    for (size_t i : beside) {
        Rect r;
        if (!LayoutBox(set->elements[i], &r)) continue;
        const bool rightHalf = (r.x0 + r.x1) / 2 > (balloon.x0 + balloon.x1) / 2;
        const bool lowerHalf = (r.y0 + r.y1) / 2 > (balloon.y0 + balloon.y1) / 2;
        Shift(set->elements[i], rightHalf ? fit.x1 - balloon.x1 : fit.x0 - balloon.x0,
              lowerHalf ? fit.y1 - balloon.y1 : fit.y0 - balloon.y0);
    }
    balloon = fit;
    return true;
}

bool CHint::GetBalloonRect(Rect* r) const {
    if (pieces.empty() || !set) return false;
    *r = {balloon.x0 + set->posX, balloon.y0 + set->posY, balloon.x1 + set->posX, balloon.y1 + set->posY};
    return true;
}

void CHint::MoveBalloon(double dx, double dy) {
    if (pieces.empty() || !set) return;
    dx = std::round(dx);
    dy = std::round(dy);
    for (const std::vector<size_t>* list : {&pieces, &onBalloon, &beside})
        for (size_t i : *list) Shift(set->elements[i], dx, dy);
    balloon = {balloon.x0 + dx, balloon.y0 + dy, balloon.x1 + dx, balloon.y1 + dy};
}
