/*
 * Runs a push button as a state machine whose fades all share one timer. Pointer events only
 * change the state; Update advances the timer, ends fades and sends the click, and Render picks
 * the picture or pair of pictures for the state. Go starts a state from zero, while GoReverse
 * turns a running fade back. SetPictures and OnLayout have to run before drawing, as they supply
 * the sprites and the corner positions.
 */
#include "framework/gui/CButtonWidget.h"

#include "framework/Globals.h"
#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"

#include <algorithm>
#include <cmath>

bool CButtonWidget::SetPictures(const char* n, const char* l, const char* p) {
    if (!g_pResourceManager || !n || !l || !p) return false;
    normal = g_pResourceManager->GetSprite(n, false);
    light = g_pResourceManager->GetSprite(l, false);
    press = g_pResourceManager->GetSprite(p, false);
    if (!normal || !light || !press) return false;
    // If either size is zero both are replaced, so a lone non-zero w or h is lost too.
    if (w == 0 || h == 0) {
        double pw, ph;
        normal->GetSize(&pw, &ph);
        w = (int)pw;
        h = (int)ph;
    }
    state = NORMAL;
    timer = 0;
    return true;
}

void CButtonWidget::OnLayout() {
    // The drawing methods take the corner positions from this quad and set texture, texture
    // coordinates and colour themselves.
    quad = MakeGuiQuad(left, top, right, bottom, 0, 0, 0, 1, 1, 0xFFFFFFFF);
}

void CButtonWidget::OnLButtonDown(double px, double py) {
    const bool inside = Contains(px, py);
    switch (state) {
        case NORMAL:
        case LIT:
        case DIMMING:
            if (inside) Go(PRESSING);
            break;
        case LIGHTING:
            if (inside) Go(PRESSING);
            else GoReverse(DIMMING);
            break;
        case RELEASING:
            // A release fade 0.05 s old becomes a press fade at 0.13 s, so the press resumes
            // instead of starting over, and its click comes sooner.
            if (inside) GoReverse(PRESSING);
            break;
        default:
            break;
    }
}

void CButtonWidget::OnMouseMove(double px, double py) { FollowPointer(px, py, true); }

void CButtonWidget::OnLButtonUp(double px, double py) { FollowPointer(px, py, false); }

// PRESSING, PRESSED and RELEASING ignore the pointer, so sliding off the button does not cancel a
// click. After a release fade the button rests in NORMAL until the pointer next moves inside.
void CButtonWidget::FollowPointer(double px, double py, bool lightFromNormal) {
    const bool inside = Contains(px, py);
    switch (state) {
        case NORMAL:
            if (lightFromNormal && inside) Go(LIGHTING);
            break;
        case LIGHTING:
            if (!inside) GoReverse(DIMMING);
            break;
        case LIT:
            if (!inside) Go(DIMMING);
            break;
        case DIMMING:
            if (inside) GoReverse(LIGHTING);
            break;
        default:
            break;
    }
}

void CButtonWidget::Update(float dt, bool active) {
    // A button found in PRESSED while inactive goes back without sending its click.
    if (!active) {
        if (state == LIT) Go(DIMMING);
        else if (state == PRESSED) Go(RELEASING);
    }
    if (state == LIGHTING || state == PRESSING || state == RELEASING || state == DIMMING) {
        timer += dt;
        if (timer >= FADE_TIME) {
            if (state == LIGHTING) Go(LIT);
            else if (state == PRESSING) Go(PRESSED);
            else Go(NORMAL);
        }
    }
    // A press fade that ended just above reaches this test in the same call, so the click does not
    // wait for another frame.
    if (state == PRESSED && active) {
        Go(RELEASING);
        // The command may delete this button; nothing of it is touched afterwards.
        SendCommand(WIDGET_CMD_CLICK);
    }
}

void CButtonWidget::DrawPicture(const CSprite* s) {
    if (!s) return;
    pyxQuad q = quad;
    const float us[4] = {s->tu0, s->tu1, s->tu1, s->tu0};
    const float vs[4] = {s->tv0, s->tv0, s->tv1, s->tv1};
    for (int i = 0; i < 4; ++i) {
        q.v[i].tx = us[i];
        q.v[i].ty = vs[i];
        q.v[i].col = 0xFFFFFFFF;
    }
    q.tex = s->texture;
    q.blend = PYX_BLEND_ALPHABLEND;
    DrawGuiQuad(q);
}

void CButtonWidget::DrawFade(const CSprite* from, const CSprite* to) {
    if (!from || !to) return;
    const bool crossFade = !g_pGuiFlags || g_pGuiFlags->crossFadeButtons;
    if (!crossFade) {
        DrawPicture(to);
        return;
    }
    // Alpha carries the fade's progress, rounded and capped at 255: halfway, at 0.09 s, 127.5 +
    // 0.5 gives 128.
    const int a = std::min((int)std::trunc(timer / FADE_TIME * 255.0 + 0.5), 255);
    const uint32_t col = ((uint32_t)std::max(a, 0) << 24) | 0xFFFFFFu;
    pyxDualQuad dq;
    const float u0[4] = {from->tu0, from->tu1, from->tu1, from->tu0};
    const float v0[4] = {from->tv0, from->tv0, from->tv1, from->tv1};
    const float u1[4] = {to->tu0, to->tu1, to->tu1, to->tu0};
    const float v1[4] = {to->tv0, to->tv0, to->tv1, to->tv1};
    for (int i = 0; i < 4; ++i) {
        dq.v[i].x = quad.v[i].x;
        dq.v[i].y = quad.v[i].y;
        dq.v[i].z = 0.0f;
        dq.v[i].col = col;
        dq.v[i].tx0 = u0[i];
        dq.v[i].ty0 = v0[i];
        dq.v[i].tx1 = u1[i];
        dq.v[i].ty1 = v1[i];
    }
    dq.tex0 = from->texture;
    dq.tex1 = to->texture;
    dq.blend = PYX_BLEND_ALPHABLEND;
    if (g_pPyx) g_pPyx->Gfx_RenderDualQuad(&dq);
}

void CButtonWidget::Render() {
    switch (state) {
        case NORMAL: DrawPicture(normal); break;
        case LIGHTING: DrawFade(normal, light); break;
        case LIT: DrawPicture(light); break;
        // The press fade starts from the light picture even when the button was pressed in NORMAL.
        case PRESSING: DrawFade(light, press); break;
        case PRESSED: DrawPicture(press); break;
        case RELEASING: DrawFade(press, normal); break;
        case DIMMING: DrawFade(light, normal); break;
        default: break;
    }
}
