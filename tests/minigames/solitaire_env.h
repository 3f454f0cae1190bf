// Shared set-up for the solitaire tests: the menu's fake engine reading the game's own content,
// every card picture at 100 x 150, a player, seeded random streams, and an owner that records
// what the game reports.
#pragma once

#include "app/CHint.h"
#include "engine/GameRand.h"
#include "engine/platform/Platform.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/app/menu_env.h"

#include <cmath>
#include <string>
#include <vector>

struct SolitaireOwner : CMessage {
    std::vector<int> codes;
    void OnMessage(int code, void*) override { codes.push_back(code); }
    bool Finished() const {
        for (int c : codes)
            if (c == MSG_SOLITAIRE_FINISHED) return true;
        return false;
    }
};

// The message boxes the game opened ("text|caption"), recorded in place of the real ones so that
// nothing waits for a click.
inline std::vector<std::string>& SolitaireBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}
inline void RecordSolitaireBox(const char* text, const char* caption) {
    SolitaireBoxes().push_back(std::string(text) + "|" + caption);
}

struct SolitaireEnv : MenuEnv {
    SolitaireOwner owner;
    CSolitaire* game = nullptr;

    explicit SolitaireEnv(const char* name, bool hints = false, uint32_t seed = 1) : MenuEnv(name) {
        SolitaireBoxes().clear();
        plat::SetMessageBoxHook(RecordSolitaireBox);
        pyx->seed = seed;
        GameSRand(seed);
        static const char* const suits = "cdhs";
        static const char* const ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
        for (int s = 0; s < 4; ++s)
            for (const char* r : ranks)
                pyx->textureSizes[std::string("graph\\Cards\\card_") + suits[s] + "_" + r + ".png"] = {100, 150};
        for (const char* n : {"cards_back", "card_JOKER", "cards_shadow", "cards_face", "cards_face_blocked",
                              "cards_glow"})
            pyx->textureSizes[std::string("graph\\Cards\\") + n + ".png"] = {100, 150};
        RegisterPictures(std::string(BM_TEST_SOURCE_DIR) + "/content/Hints");
        AddFont("FONT_digits");
        AddPlayers({"Ada"});
        profiles.SetEnabledHints(hints);
    }
    ~SolitaireEnv() {
        delete game;
        plat::SetMessageBoxHook(nullptr);
    }

    // A layout file of the test's own in place of the game's.
    void UseLayouts(const std::string& xml) { pyx->files["graph\\Cards\\Layout.xml"] = xml; }

    CSolitaire& Start(int level) {
        game = new CSolitaire();
        game->Start(&owner, level);
        return *game;
    }
    // Frames of 1/50 s: the game first, then the picture sets, as the menu runs them.
    void Frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9 && game && !owner.Finished(); t += 0.02) {
            game->Update(0.02);
            manager.Update(0.02f);
        }
    }
    void Button(int id) { game->OnMessage(id, game->screen); }
    // Lets the card flights land and the click cooldown pass.
    void Settle() { Frames(0.6); }
};

// The middle of a card, turned with it about its top-left corner.
inline void CardCentre(const CSolitaire::Card& c, double* x, double* y) {
    const double dx = CSolitaire::CARD_W / 2.0, dy = CSolitaire::CARD_H / 2.0;
    *x = c.x + dx * std::cos(c.angle) - dy * std::sin(c.angle);
    *y = c.y + dx * std::sin(c.angle) + dy * std::cos(c.angle);
}

// The table card with the given value, or null.
inline CSolitaire::Card* FindCard(CSolitaire& g, int suit, int rank) {
    for (CSolitaire::Card* c : g.cards)
        if (c->suit == suit && c->rank == rank && c->num != 0) return c;
    return nullptr;
}
