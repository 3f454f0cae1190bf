// Push button: three pictures (normal, light, press) cross-faded over 0.18 s; the click is sent
// 0.18 s after the press began.
#pragma once

#include "framework/gui/CWidget.h"
#include "engine/pyx.h"

class CSprite;

class CButtonWidget : public CWidget {
public:
    enum State { NORMAL = 0, LIGHTING = 1, LIT = 2, PRESSING = 3, PRESSED = 4, RELEASING = 5, DIMMING = 6 };
    static constexpr double FADE_TIME = 0.18;

    // All three must load; a zero w or h takes the normal picture's size.
    bool SetPictures(const char* normal, const char* light, const char* press);

    void OnLButtonDown(double x, double y) override;
    void OnLButtonUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;
    void OnLayout() override;

    double timer = 0;
    pyxQuad quad{};
    int state = NORMAL;
    CSprite* normal = nullptr;
    CSprite* press = nullptr;
    CSprite* light = nullptr;

private:
    void Go(int newState) { state = newState; timer = 0; }
    // Turns a running fade back so it continues from the same look.
    void GoReverse(int newState) {
        state = newState;
        timer = timer < FADE_TIME ? FADE_TIME - timer : 0;
    }
    // Lights or dims the button as the pointer goes in or out; a resting button lights only
    // when lightFromNormal is set (a move, not a release).
    void FollowPointer(double x, double y, bool lightFromNormal);
    void DrawPicture(const CSprite* s);
    void DrawFade(const CSprite* from, const CSprite* to);
};
