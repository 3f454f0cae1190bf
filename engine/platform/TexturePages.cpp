/*
 * Keeps two lists for one square page: the placed pictures and the free rectangles, which may
 * overlap. Find only reads the free list; Take and Release change both lists and then prune the
 * free one. Take does not check its place, so it must come from a Find with no other change in
 * between.
 */
#include "engine/platform/TexturePages.h"

#include <algorithm>

namespace plat {

void PagePacker::Reset() {
    free_.assign(1, Rect{0, 0, side_, side_});
    placed_.clear();
}

bool PagePacker::Find(int w, int h, int* x, int* y) const {
    if (w <= 0 || h <= 0) return false;
    const Rect* best = nullptr;
    for (const Rect& f : free_) {
        if (f.w < w || f.h < h) continue;
        // The same h is on both sides, so the smaller y wins, and x settles a tie.
        if (!best || f.y + h < best->y + h || (f.y == best->y && f.x < best->x)) best = &f;
    }
    if (!best) return false;
    *x = best->x;
    *y = best->y;
    return true;
}

// On an empty page of side 256, taking 64 x 32 at (0, 0) leaves {64, 0, 192, 256} and {0, 32, 256,
// 224}, which overlap below and right of the picture.
void PagePacker::Take(int x, int y, int w, int h) {
    const Rect used{x, y, w, h};
    placed_.push_back(used);
    // Every free rectangle the picture meets gives way to the (up to four) largest ones of it
    // that lie wholly beside the picture.
    std::vector<Rect> next;
    next.reserve(free_.size() + 8);
    for (const Rect& f : free_) {
        if (!f.Meets(used)) {
            next.push_back(f);
            continue;
        }
        if (used.x > f.x) next.push_back(Rect{f.x, f.y, used.x - f.x, f.h});
        if (used.x + used.w < f.x + f.w) next.push_back(Rect{used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
        if (used.y > f.y) next.push_back(Rect{f.x, f.y, f.w, used.y - f.y});
        if (used.y + used.h < f.y + f.h) next.push_back(Rect{f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
    }
    free_.swap(next);
    Prune();
}

void PagePacker::Release(int x, int y, int w, int h) {
    auto it = std::find_if(placed_.begin(), placed_.end(),
                           [&](const Rect& r) { return r.x == x && r.y == y && r.w == w && r.h == h; });
    // Only an exact match of place and size is released; anything else changes nothing.
    if (it == placed_.end()) return;
    placed_.erase(it);
    // Joining needs whole shared edges and can leave the page in pieces, so the last release
    // restores the full square.
    if (placed_.empty()) {
        Reset();
        return;
    }
    Rect back{x, y, w, h};
    // Joined with free rectangles that share a whole edge with it, as long as any does.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < free_.size(); ++i) {
            const Rect& f = free_[i];
            Rect j = back;
            if (f.x == back.x && f.w == back.w && (f.y + f.h == back.y || back.y + back.h == f.y))
                j = Rect{back.x, std::min(f.y, back.y), back.w, back.h + f.h};
            else if (f.y == back.y && f.h == back.h && (f.x + f.w == back.x || back.x + back.w == f.x))
                j = Rect{std::min(f.x, back.x), back.y, back.w + f.w, back.h};
            else
                continue;
            back = j;
            free_.erase(free_.begin() + long(i));
            joined = true;
            // The erase invalidates f and the grown rectangle may fit ones already passed, so the
            // scan starts over.
            break;
        }
    }
    free_.push_back(back);
    Prune();
}

void PagePacker::Prune() {
    // A free rectangle inside another says nothing the other does not.
    for (size_t i = 0; i < free_.size(); ++i) {
        for (size_t j = i + 1; j < free_.size();) {
            if (free_[i].Contains(free_[j])) {
                // Of two equal rectangles the earlier stays.
                free_.erase(free_.begin() + long(j));
            } else if (free_[j].Contains(free_[i])) {
                free_.erase(free_.begin() + long(i));
                // At i = 0 this wraps, and the loop's ++i brings it back to 0.
                --i;
                break;
            } else {
                ++j;
            }
        }
    }
}

// Gives 0 for an empty page.
int PagePacker::Top() const {
    int top = 0;
    for (const Rect& r : placed_) top = std::max(top, r.y + r.h);
    return top;
}

}  // namespace plat
