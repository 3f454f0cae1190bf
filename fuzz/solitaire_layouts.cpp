// The solitaire layouts "graph\Cards\Layout.xml" on arbitrary bytes: the first byte picks the
// level (0 to 51: the game takes 1..50), the rest is the file. The game starts and deals, every
// table card is clicked in turn and the stock between them, and it runs for a while. What the
// file gave stays within the layout's bounds, every card holds a real value (or is the joker) in
// a real state, and the game leaves no picture set behind.
#include "engine/platform/Platform.h"
#include "framework/scene/CPicturesSet.h"
#include "fuzz/fuzz_check.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/minigames/hog_env.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

void Quiet(const char*, const char*) {}

// The scenes' fake engine with every card picture and a screen with the game's buttons.
struct Env : MiniGameEnv {
    Env() {
        plat::SetMessageBoxHook(Quiet);
        for (const char* suit : {"c", "d", "h", "s"})
            for (const char* rank : {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"})
                pyx->textureSizes[std::string("graph\\Cards\\card_") + suit + "_" + rank + ".png"] = {100, 150};
        for (const char* n : {"cards_back", "card_JOKER", "cards_shadow", "cards_face", "cards_face_blocked", "cards_glow"})
            pyx->textureSizes[std::string("graph\\Cards\\") + n + ".png"] = {100, 150};
        pyx->files["dialogs\\solitaire.xml"] =
            "<ElementsList><Touch id=\"3\" tx1=\"900\" ty1=\"700\" width=\"100\" height=\"50\" />"
            "<Touch id=\"4\" tx1=\"800\" ty1=\"700\" width=\"100\" height=\"50\" />"
            "<Touch id=\"5\" tx1=\"60\" ty1=\"548\" width=\"160\" height=\"52\" /></ElementsList>";
    }
};

bool RealValue(int suit, int rank) { return suit >= 0 && suit < CSolitaire::SUITS && rank >= 0 && rank < CSolitaire::RANKS; }

void CheckLayouts(const CSolitaire& game) {
    for (const CSolitaire::LevelLayout& l : game.layouts) {
        FUZZ_CHECK(l.table.size() <= (size_t)CSolitaire::MAX_TABLE_CARDS);
        FUZZ_CHECK(l.deck.size() <= (size_t)CSolitaire::MAX_DECK_CARDS);
        for (const CSolitaire::CardLayout& c : l.table) {
            FUZZ_CHECK(c.blockedWith.size() <= (size_t)CSolitaire::MAX_BLOCKERS);
            FUZZ_CHECK(!c.fixed || RealValue(c.suit, c.rank));
        }
        for (const CSolitaire::CardLayout& c : l.deck) FUZZ_CHECK(RealValue(c.suit, c.rank));
    }
}

void CheckCards(const CSolitaire& game) {
    for (const CSolitaire::Card* c : game.cards) {
        FUZZ_CHECK(c->state >= CSolitaire::CARD_UNORDERED && c->state <= CSolitaire::CARD_UNDO);
        // Cards left out of the removal order (a blocking cycle) never got a value.
        if (c->state == CSolitaire::CARD_UNORDERED) continue;
        FUZZ_CHECK(RealValue(c->suit, c->rank) || (c->rank == CSolitaire::RANK_JOKER && c->suit == 0));
        FUZZ_CHECK(std::isfinite(c->x) && std::isfinite(c->y) && std::isfinite(c->angle));
    }
    FUZZ_CHECK(game.deck.size() <= (size_t)CSolitaire::DECK_SIZE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env* env = new Env;
    if (size == 0) return 0;
    env->pyx->files["graph\\Cards\\Layout.xml"] = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    env->pyx->Random_Seed(1);
    {
        ResultOwner owner;
        CSolitaire game;
        game.Start(&owner, data[0] % 52);
        CheckLayouts(game);
        CheckCards(game);
        for (int frame = 0; frame < 600 && owner.codes.empty(); ++frame) {
            if (frame % 8 == 7) {
                const size_t k = (size_t)(frame / 8);
                if (k < game.cards.size() && k % 3 != 2) {
                    const CSolitaire::Card* c = game.cards[k];
                    game.OnLButtonDown(c->x + 10, c->y + 10);
                } else {
                    game.OnLButtonDown(game.stockX + 10, game.stockY + 10);
                }
                game.OnLButtonUp(0, 0);
            }
            game.Update(0.05);
            env->manager.Update(0.05f);
        }
        CheckCards(game);
    }
    FUZZ_CHECK(g_PicturesSets.empty());
    env->pyx->ResetDrawing();
    env->pyx->log.clear();
    env->pyx->loadedFiles.clear();
    return 0;
}
