// Drawing of a picture set: every element in list order, placed by its animator, its rel_id
// anchor, the set's slide and the set's position.
#include "framework/scene/CPicturesSet.h"

#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CScene2D.h"
#include "framework/scene/CSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Corners run clockwise from the top-left, and every vertex carries the same packed ARGB colour,
// so the fill is even. Nothing is drawn while g_pPyx is null.
void FillRect(double x, double y, double w, double h, uint32_t argb) {
    if (!g_pPyx) return;
    pyxQuad q{};
    const float xs[4] = {(float)x, (float)(x + w), (float)(x + w), (float)x};
    const float ys[4] = {(float)y, (float)y, (float)(y + h), (float)(y + h)};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0.0f;
        q.v[i].col = argb;
    }
    q.tex = 0;
    q.blend = PYX_BLEND_ALPHABLEND;
    g_pPyx->Gfx_RenderQuad(&q);
}

// Counts newlines plus one, so a trailing newline adds an empty last line: "a\nb\n" gives 3. Null
// or empty text gives 0.
int CountTextLines(const char* text) {
    if (!text || !*text) return 0;
    int n = 1;
    for (const char* s = text; *s; ++s)
        if (*s == '\n') ++n;
    return n;
}

// A coordinate of a text box counts when it is above -10000 (files leave unset ones at -20000).
bool IsSet(double v) { return v > -10000; }


// The picture's top-left moved so that scaling happens about its centre.
void Centre(const CSprite* sprite, const CPicturesSet::Element& e, double* x, double* y) {
    // The shift is half the size difference: a 200 wide picture at scale 0.5 moves right by 50,
    // and at scale 2 it moves left by 100.
    if (!sprite || !e.scaleCentred || e.scale == 1.0) return;
    double w = 0, h = 0;
    sprite->GetSize(&w, &h);
    *x += (w - w * e.scale) / 2;
    *y += (h - h * e.scale) / 2;
}

}  // namespace

// Finds where a run of the given size starts between edges a and b. With both set it is centred,
// with only a it starts there, with only b it ends there, and with neither it starts at 0. For a =
// 100, b = 300 and size 51 the centred start is 174.5, floored to 174 at scale 1 so that unscaled
// text sits on a whole pixel.
double TextAlignStart(double a, double b, double size, double scale) {
    if (!IsSet(b)) return IsSet(a) ? a : 0.0;
    if (!IsSet(a)) return b - size;
    const double c = (a + b) / 2 - size / 2;
    return scale == 1.0 ? std::floor(c) : c;
}

// dx and dy hold the sway, anchor and slide offsets without the set's position, which is added
// here. Alignment works on the element's own edges first, and the offsets move the result
// afterwards.
void CPicturesSet::RenderText(const Element& e, double dx, double dy) {
    const CFont* font = static_cast<const CFont*>(e.resource);
    if (!font || !e.text || !*e.text) return;
    const double s = e.scale;
    const double a = e.alpha * alpha;
    const int blend = e.additive ? 0 : -1;

    // Reused between frames so that steady drawing allocates nothing.
    static std::string work;
    const char* text = e.text;
    // Wrapping edits a copy, so the element's text stays as it was and can be wrapped afresh each
    // frame. WrapText gets a bare character pointer, so it has to work within the length the
    // string already has. An explicit wrapWidth wins over the box width, and maxWidth stays 0 when
    // neither is known.
    if (e.wrap) {
        double maxWidth = 0;
        if (e.wrapWidth != 0) maxWidth = e.wrapWidth;
        else if (IsSet(e.x) && IsSet(e.x2)) maxWidth = e.x2 - e.x;
        work.assign(e.text);
        font->WrapText(&work[0], s, maxWidth);
        text = work.c_str();
    }

    const int n = CountTextLines(text);
    if (n <= 1) {
        const double w = font->GetTextWidth(text, s);
        const double h = font->GetLineHeight(s);
        const double lx = TextAlignStart(e.x, e.x2, w, s);
        const double ty = TextAlignStart(e.y, e.y2, h, s);
        font->RenderAlpha(lx + dx + posX, ty + dy + posY, text, a, s, blend);
        return;
    }

    const double lineHeight = font->lineHeight, lineGap = font->lineGap;
    // Only the font's own metrics are scaled; lineSpace is added as it is. With lineHeight 20,
    // lineGap 4, lineSpace 2, scale 0.5 and three lines the block is 0.5 * 68 + 4 = 38 high, and
    // the step below is 14.
    const double blockH = s * (lineHeight * n + lineGap * (n - 1)) + e.lineSpace * (n - 1);
    double top = TextAlignStart(e.y, e.y2, blockH, s);
    const double step = (lineHeight + lineGap) * s + e.lineSpace;

    // Wrapped text already lives in work and needs no second copy. Turning newlines into
    // terminators makes each line a C string inside one buffer, which is why the lines had to be
    // counted beforehand.
    if (text != work.c_str()) work.assign(text);
    std::replace(work.begin(), work.end(), '\n', '\0');
    const char* line = work.c_str();
    const char* end = line + work.size();
    // Each line is aligned by its own width. The pointer may equal end, because an empty last line
    // starts on the string's final terminator.
    for (int i = 0; i < n && line <= end; ++i) {
        const double w = font->GetTextWidth(line, s);
        const double lx = TextAlignStart(e.x, e.x2, w, s);
        font->RenderAlpha(lx + dx + posX, top + dy + posY, line, a, s, blend);
        top += step;
        line += strlen(line) + 1;
    }
}

// The callback runs after the whole list, so whatever it draws lands on top of the elements.
void CPicturesSet::Render() {
    DrawElements();
    if (postRenderCallback) postRenderCallback();
}

void CPicturesSet::DrawElements() {
    const double A = alpha;
    // Positions relative to other elements are looked up by id: through an index, built for this
    // frame only when some element asks, so that a long list is not walked once per element.
    IdIndex ids(*this);
    for (size_t i = 0; i < elements.size(); ++i) {
        Element& e = elements[i];
        if (e.type == ELEMENT_TOUCH || e.type == ELEMENT_GHOST) continue;

        // dx and dy gather the offsets that are not the element's own coordinates. They are kept
        // apart from X and Y because text and a button's picture4 add them to other coordinates.
        double dx = 0, dy = 0;
        e.animator.GetSwayOffset(&dx, &dy);
        if (e.relId != 0) {
            double rx, ry;
            // When the anchor's position can't be found, the element is drawn from its own
            // coordinates alone.
            if (GetElementPosition(e.relId, &rx, &ry)) {
                dx += rx;
                dy += ry;
            }
        }
        // The slide starts at the full shift and eases out to zero as the square of the time left.
        // With shiftX 200 and a window from 1 to 3, slideTime 2 gives t = 0.5, k = 0.25 and an
        // offset of 50.
        if (e.shiftX != 0 || e.shiftY != 0) {
            double t = (slideTime - e.shiftStart) / (e.shiftEnd - e.shiftStart);
            // An empty window: the element jumps into place once the slide reaches it.
            if (e.shiftEnd == e.shiftStart) t = slideTime >= e.shiftEnd ? 1.0 : 0.0;
            t = std::min(1.0, std::max(0.0, t));
            const double k = (1 - t) * (1 - t);
            dx += e.shiftX * k;
            dy += e.shiftY * k;
        }
        double X = e.x + dx + posX, Y = e.y + dy + posY;

        const double s = e.scale;
        double angle = e.value, spin = 0;
        if (e.animator.GetSpinAngle(&spin)) angle += spin;
        const double a = e.alpha;

        switch (e.type) {
        case ELEMENT_TEXTURE: {
            const CSprite* sp = e.Sprite();
            if (!sp) break;
            // A partial picture is cut by the fx and fy ranges and takes no scale, angle, centring
            // or flash.
            if (e.partFlag) {
                sp->RenderPart(X, Y, A * a, e.fx0, e.fx1, e.fy0, e.fy1);
                break;
            }
            double w = 0, h = 0;
            sp->GetSize(&w, &h);
            Centre(sp, e, &X, &Y);
            // Skips the picture, flashes included, when its scaled box before rotation lies
            // outside the 1024 by 768 screen.
            if (X + w * s < 0 || X > 1023 || Y + h * s < 0 || Y > 767) break;
            sp->Render(X, Y, a * A * e.alphaMultiplier, s, angle, e.additive);
            const int flashes = e.animator.GetFlashId();
            // The flash id serves as the number of extra additive passes, so an id of 3 brightens
            // the picture three times. Their strength follows the set's alpha and the flash value,
            // not the element's alpha.
            if (flashes > 0) {
                const double fv = A * e.animator.GetFlashValue();
                for (int k = 0; k < flashes; ++k) sp->Render(X, Y, fv, s, angle, true);
            }
            break;
        }
        case ELEMENT_SEQUENCE: {
            const auto* seq = static_cast<const Sequence*>(e.resource);
            // The frame index is checked before use, so an empty sequence or an index out of range
            // draws nothing.
            if (!seq || seq->currentFrame < 0 || (size_t)seq->currentFrame >= seq->frames.size()) break;
            const CSprite* frame = seq->frames[seq->currentFrame];
            if (!frame) break;
            Centre(frame, e, &X, &Y);
            frame->Render(X, Y, A * a, s, angle, false);
            break;
        }
        case ELEMENT_BUTTON: {
            const CSprite* pic = e.Sprite();
            // An inactive button without a picture2 falls through to its normal picture. X and Y
            // are centred before the glow picture is drawn, so picture3 lines up with the picture
            // beneath it.
            if (!e.active && e.picture2) {
                e.picture2->Render(X, Y, a * A, s, angle, e.additive);
            } else if (pic) {
                Centre(pic, e, &X, &Y);
                pic->Render(X, Y, a * A, s, angle, e.additive);
                if (e.active && e.picture3 && e.glow != 0)
                    e.picture3->Render(X, Y, a * A * e.glow, s, angle, e.additive);
            }
            // picture4 is drawn in either state, with x2 and y2 as its own position.
            if (e.picture4)
                e.picture4->Render(e.x2 + dx + posX, e.y2 + dy + posY, a * A, s, angle, e.additive);
            break;
        }
        case ELEMENT_CHECKBOX: {
            const CSprite* pic = e.checked ? e.Sprite() : e.picture2;
            if (pic) pic->Render(X, Y, A * a, s, angle, e.additive);
            break;
        }
        case ELEMENT_SLIDER: {
            const CSprite* bar = e.Sprite();
            double w = 0, h = 0;
            if (bar) {
                bar->GetSize(&w, &h);
                // For a slider, value is the filled fraction of the bar rather than an angle.
                bar->RenderPart(e.x + posX, e.y + posY, a * A, 0, e.value, 0, 1);
            }
            if (e.picture4) {
                // Here glow is the margin kept free at both ends of the bar. With w = 200 and m =
                // 10 the knob runs from 10 to 190, and value 0.5 puts it at 100; x2 and y2 then
                // shift it.
                const double m = e.glow;
                e.picture4->Render(e.x + m + e.value * (w - 2 * m) + e.x2 + posX, e.y + e.y2 + posY,
                                   a * A, 1.0, 0, false);
            }
            break;
        }
        case ELEMENT_SCN:
            if (e.active && e.resource) static_cast<CSceneAnim*>(e.resource)->Render(A * a, X, Y, angle, s);
            break;
        case ELEMENT_PS:
            if (e.resource) {
                auto* ps = static_cast<CParticleSystem*>(e.resource);
                // The system is moved before it is drawn, so it follows the element's sway, anchor
                // and slide in the same frame.
                ps->MoveTo((float)X, (float)Y, true);
                ps->Render(a * A);
            }
            break;
        case ELEMENT_PSB:
            if (e.resource) {
                auto* psb = static_cast<CBeamSystem*>(e.resource);
                psb->x = (float)X;
                psb->y = (float)Y;
                psb->Render(a * A);
            }
            break;
        case ELEMENT_MASK: {
            // A mask whose alpha a file set below 0 or above 1 is clear or black, not wrapped round.
            const double opacity = std::min(1.0, std::max(0.0, A * a));
            // Adding 0.5 rounds to the nearest step, so opacity 0.5 becomes 128. Shifted into the
            // top byte it leaves the colour bits zero, which gives black over the whole screen
            // wherever the element stands.
            const uint32_t byte = (uint32_t)(opacity * 255 + 0.5);
            FillRect(0, 0, 1024, 768, byte << 24);
            break;
        }
        case ELEMENT_TEXT:
            RenderText(e, dx, dy);
            break;
        default:
            break;
        }
    }
}
