// The words a picture set shows: its text elements that are not hidden, joined by blanks.
#pragma once

#include "framework/scene/CPicturesSet.h"

#include <string>

inline std::string ShownTexts(const CPicturesSet& set) {
    std::string out;
    for (const CPicturesSet::Element& e : set.elements)
        if (e.type == CPicturesSet::ELEMENT_TEXT && e.text && e.alpha > 0) out += std::string(e.text) + " ";
    return out;
}
