// Where small pictures lie on the shared pages of the GL device. A page keeps the largest free
// rectangles left between its pictures (they may overlap one another); a picture goes where its
// bottom edge comes highest, then leftmost, so that a page fills from the top and its lower rows
// stay unused as long as they can. What a picture gives back is free again, joined with free
// rectangles beside it where they share a whole edge.
#pragma once

#include <vector>

namespace plat {

class PagePacker {
public:
    explicit PagePacker(int side) : side_(side) { Reset(); }
    int Side() const { return side_; }
    // Where w x h texels would go (the bottom edge highest, then leftmost); false when the
    // page has no room for them.
    bool Find(int w, int h, int* x, int* y) const;
    // Takes the place Find gave.
    void Take(int x, int y, int w, int h);
    bool Place(int w, int h, int* x, int* y) {
        if (!Find(w, h, x, y)) return false;
        Take(*x, *y, w, h);
        return true;
    }
    // Gives back a place that was taken.
    void Release(int x, int y, int w, int h);
    bool Empty() const { return placed_.empty(); }
    // The rows down to the lowest bottom edge of a picture.
    int Top() const;

private:
    struct Rect {
        int x, y, w, h;
        bool Contains(const Rect& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
        bool Meets(const Rect& o) const { return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h; }
    };
    void Reset();
    void Prune();
    int side_;
    std::vector<Rect> free_;
    std::vector<Rect> placed_;
};

}  // namespace plat
