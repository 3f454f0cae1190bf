// Shared pieces of the picture-set tests: a recording owner and element builders that fill the
// element records directly (so these tests do not depend on the file loader).
#pragma once

#include "framework/gui/CMessage.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"

#include <functional>
#include <vector>

struct RecordingOwner : CMessage {
    std::vector<int> codes;
    std::function<void(int code, void* sender)> hook;
    void OnMessage(int code, void* sender) override {
        codes.push_back(code);
        if (hook) hook(code, sender);
    }
    int Count(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }
};

// A picture that is not in the cache: drawing needs only its size and a texture id.
inline CSprite MakeSprite(double w, double h, pyxTexture tex = 7) {
    CSprite s;
    s.width = w;
    s.height = h;
    s.texture = tex;
    s.tu1 = s.tv1 = 1.0f;
    return s;
}

inline CPicturesSet::Element& Push(CPicturesSet& set, int type, int id, double x = 0, double y = 0) {
    CPicturesSet::Element e;
    e.type = type;
    e.id = id;
    e.x = x;
    e.y = y;
    set.elements.push_back(e);
    return set.elements.back();
}

inline CPicturesSet::Element& PushHit(CPicturesSet& set, int type, int id, int x1, int y1, int x2, int y2) {
    CPicturesSet::Element& e = Push(set, type, id, x1, y1);
    e.hitX1 = x1;
    e.hitY1 = y1;
    e.hitX2 = x2;
    e.hitY2 = y2;
    return e;
}

// A slider whose bar has the given width, margin m, at (x, y); hit rectangle grown by 10.
inline CPicturesSet::Element& PushSlider(CPicturesSet& set, int id, double x, double y, CSprite* bar,
                                         CSprite* knob, int margin) {
    CPicturesSet::Element& e = PushHit(set, CPicturesSet::ELEMENT_SLIDER, id, (int)x - 10, (int)y - 10,
                                       (int)(x + bar->width + 10), (int)(y + bar->height + 10));
    e.x = x;
    e.y = y;
    e.resource = bar;
    e.picture4 = knob;
    e.glow = margin;
    return e;
}
