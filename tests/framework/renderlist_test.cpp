/*
 * Checks the order in which a render list draws its entries and what removal does to them, also in
 * the middle of a walk. A recording object appends each layer and parameter it is drawn with to a
 * vector shared by the recorders of a test. The tests then compare that vector with the expected
 * list of pairs.
 */
#include "framework/gui/CRenderList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct Recorder : CRenderable {
    std::vector<std::pair<int, long>>* out;
    std::function<void()> onRender;
    explicit Recorder(std::vector<std::pair<int, long>>* o) : out(o) {}
    void Render(int layer, void* param) override {
        out->push_back({layer, (long)(intptr_t)param});
        // The hook runs after the draw is recorded, so an object that removes itself here still
        // appears in the list.
        if (onRender) onRender();
    }
};

void* P(long v) { return (void*)(intptr_t)v; }

TEST(RenderList, DrawsByLayerAndKeepsInsertionOrderForEqualLayers) {
    std::vector<std::pair<int, long>> drawn;
    Recorder r(&drawn);
    CRenderList list;
    list.Insert(&r, 5, P(1));
    list.Insert(&r, 100, P(2));
    list.Insert(&r, 100, P(3));
    list.Insert(&r, 1000, P(4));
    list.Insert(&r, 50, P(5));
    list.Insert(&r, -1, P(6));
    list.RenderAll();
    const std::vector<std::pair<int, long>> want = {{-1, 6}, {5, 1}, {50, 5}, {100, 2}, {100, 3}, {1000, 4}};
    EXPECT_EQ(drawn, want);
}

TEST(RenderList, RemoveMatchesAllThreeFieldsAndRemoveAllTheObject) {
    std::vector<std::pair<int, long>> drawn;
    Recorder a(&drawn), b(&drawn);
    CRenderList list;
    list.Insert(&a, 10, P(1));
    list.Insert(&a, 10, P(2));
    list.Insert(&a, 20, P(1));
    list.Insert(&b, 10, P(1));
    list.Remove(&a, 10, P(1));     // only a's (10, 1)
    list.Remove(&a, 30, P(2));     // no such entry
    // Four entries go in and one leaves. The survivors (a, 10, 2), (a, 20, 1) and (b, 10, 1) each
    // differ from the removed one in exactly one field.
    EXPECT_EQ(list.Size(), 3u);
    list.RemoveAll(&a);
    list.RenderAll();
    const std::vector<std::pair<int, long>> want = {{10, 1}};
    EXPECT_EQ(drawn, want);
}

TEST(RenderList, AnEntryRemovedWhileDrawingIsNotDrawnAndTheWalkGoesOn) {
    std::vector<std::pair<int, long>> drawn;
    Recorder first(&drawn), doomed(&drawn), last(&drawn);
    CRenderList list;
    list.Insert(&first, 1, P(1));
    list.Insert(&doomed, 2, P(2));
    list.Insert(&last, 3, P(3));
    first.onRender = [&] { list.RemoveAll(&doomed); list.RemoveAll(&first); };
    list.RenderAll();
    const std::vector<std::pair<int, long>> want = {{1, 1}, {3, 3}};
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Entries().size(), 1u);   // the blanks are swept after the walk
}

}  // namespace
