// The places small pictures take on a shared page: never overlapping one another or leaving the
// page, filling it from the top, and free again once given back.
#include "engine/platform/TexturePages.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Placed {
    int x, y, w, h;
};

bool Overlap(const Placed& a, const Placed& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void ExpectApart(const std::vector<Placed>& all, int side) {
    for (size_t i = 0; i < all.size(); ++i) {
        const Placed& a = all[i];
        ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= side && a.y + a.h <= side) << "picture " << i << " off the page";
        for (size_t j = i + 1; j < all.size(); ++j)
            ASSERT_FALSE(Overlap(a, all[j])) << "pictures " << i << " and " << j << " overlap";
    }
}

void PlaceAll(plat::PagePacker* p, int n, int w, int h, std::vector<Placed>* all) {
    for (int i = 0; i < n; ++i) {
        Placed q{0, 0, w, h};
        ASSERT_TRUE(p->Place(w, h, &q.x, &q.y)) << "picture " << i;
        all->push_back(q);
    }
}

TEST(PagePacker, FillsFromTheTopAndLeavesTheLowerRowsUnused) {
    plat::PagePacker p(256);
    std::vector<Placed> all;
    // Sixteen 64 x 32 pictures fill the top 128 rows exactly, four to a row.
    ASSERT_NO_FATAL_FAILURE(PlaceAll(&p, 16, 64, 32, &all));
    ExpectApart(all, 256);
    EXPECT_EQ(p.Top(), 128);
    // A picture as wide as the page goes below them; one larger than the page fits nowhere.
    Placed wide{0, 0, 256, 100};
    ASSERT_TRUE(p.Place(wide.w, wide.h, &wide.x, &wide.y));
    EXPECT_EQ(wide.y, 128);
    int x = 0, y = 0;
    EXPECT_FALSE(p.Place(256, 29, &x, &y)) << "only 28 rows are left";
    EXPECT_FALSE(p.Place(257, 1, &x, &y));
    EXPECT_FALSE(p.Place(0, 5, &x, &y));
    EXPECT_TRUE(p.Place(256, 28, &x, &y));
}

TEST(PagePacker, WhatIsGivenBackIsTakenAgainAndAnEmptyPageIsWhole) {
    plat::PagePacker p(128);
    std::vector<Placed> all;
    ASSERT_NO_FATAL_FAILURE(PlaceAll(&p, 4, 64, 64, &all));
    int x = 0, y = 0;
    ASSERT_FALSE(p.Find(1, 1, &x, &y)) << "the page is full";
    // Two neighbours given back make room for a picture across both of them.
    p.Release(all[0].x, all[0].y, 64, 64);
    p.Release(all[1].x, all[1].y, 64, 64);
    ASSERT_TRUE(p.Place(128, 64, &x, &y));
    EXPECT_EQ(y, 0);
    // A place never handed out gives nothing back.
    p.Release(3, 3, 10, 10);
    EXPECT_FALSE(p.Find(1, 1, &x, &y));
    p.Release(x, y, 128, 64);
    p.Release(all[2].x, all[2].y, 64, 64);
    EXPECT_FALSE(p.Empty());
    p.Release(all[3].x, all[3].y, 64, 64);
    EXPECT_TRUE(p.Empty());
    EXPECT_EQ(p.Top(), 0);
    ASSERT_TRUE(p.Place(128, 128, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(PagePacker, PicturesComingAndGoingNeverOverlap) {
    // As levels come and go: pictures of many sizes placed and given back at random.
    std::mt19937 rng(7);
    const int side = 512;
    plat::PagePacker p(side);
    std::vector<Placed> live;
    long long area = 0;
    int placed = 0;
    for (int step = 0; step < 3000; ++step) {
        if (!live.empty() && (rng() % 3 == 0)) {
            const size_t k = rng() % live.size();
            p.Release(live[k].x, live[k].y, live[k].w, live[k].h);
            area -= (long long)live[k].w * live[k].h;
            live.erase(live.begin() + long(k));
        } else {
            Placed q{0, 0, int(8 + rng() % 120), int(8 + rng() % 120)};
            if (p.Place(q.w, q.h, &q.x, &q.y)) {
                live.push_back(q);
                area += (long long)q.w * q.h;
                ++placed;
            }
        }
        if (step % 100 == 0) ASSERT_NO_FATAL_FAILURE(ExpectApart(live, side));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectApart(live, side));
    EXPECT_GT(placed, 1000);
    // Packed closely enough to be worth a shared page: at its fullest a page refused a picture
    // only once well over half of it was taken.
    plat::PagePacker q(side);
    long long taken = 0;
    for (int x = 0, y = 0;;) {
        const int w = int(8 + rng() % 120), h = int(8 + rng() % 120);
        if (!q.Place(w, h, &x, &y)) break;
        taken += (long long)w * h;
    }
    EXPECT_GT(taken, (long long)side * side * 6 / 10);
    for (const Placed& l : live) p.Release(l.x, l.y, l.w, l.h);
    EXPECT_TRUE(p.Empty());
}

}  // namespace
