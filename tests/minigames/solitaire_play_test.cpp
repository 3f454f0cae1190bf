// Solitaire play: table clicks on turned and covered cards, the slot, the stock with the joker
// and the finish card, undo of table moves and draws, the missed-move warning, loss and replay,
// win (its own words, the stock leaving with the screen), skip, the purse shown on the table, and
// the tutorial deal played to a win by following its hints.
#include "tests/minigames/dialog_texts.h"
#include "tests/minigames/solitaire_bot.h"
#include "tests/minigames/solitaire_env.h"

#include "app/CHelp.h"
#include "app/CProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using Card = CSolitaire::Card;

// A layout of the test's own on level 4: cards "num x y angle val [blocker...]", a deck list.
struct TestLayout {
    std::ostringstream xml;
    TestLayout() { xml << "<layout level=\"4\">"; }
    // A null val leaves the card's value to the deal. The blockers are the numbers of the cards
    // lying on this one, and the angle is in degrees. Returning the layout itself lets cards,
    // chains and the deck list be strung together.
    TestLayout& Add(int num, int x, int y, const char* val, std::initializer_list<int> blockers = {},
                    int angle = 0) {
        xml << "<card num=\"" << num << "\" x=\"" << x << "\" y=\"" << y << "\" angle=\"" << angle << "\"";
        if (val) xml << " val=\"" << val << "\"";
        xml << ">";
        for (int b : blockers) xml << "<blocked_with num=\"" << b << "\"/>";
        xml << "</card>";
        return *this;
    }
    // A chain of cards each lying on the one before, all of one value, the last one free.
    TestLayout& Chain(int first, int count, const char* val) {
        // Chain(1, 10, ...) puts card 1 under 2, 2 under 3 and so on, 12 pixels apart, with card
        // 10 free at x 108. Fixed values may repeat, so a chain fills a table of a chosen size
        // while offering just one playable rank.
        for (int i = 0; i < count; ++i) {
            if (i + 1 < count) Add(first + i, i * 12, 0, val, {first + i + 1});
            else Add(first + i, i * 12, 0, val);
        }
        return *this;
    }
    TestLayout& Deck(std::initializer_list<const char*> vals, bool finishLast = false) {
        xml << "<deck>";
        size_t i = 0;
        for (const char* v : vals) {
            // ++i runs only when finishLast is set, because && stops early, and it reaches the
            // size at the last card. The first value listed is the open card; the rest are drawn
            // in order only if the list covers the whole stock.
            xml << "<card val=\"" << v << "\"" << (finishLast && ++i == vals.size() ? " finish=\"1\"" : "") << "/>";
        }
        xml << "</deck>";
        return *this;
    }
    std::string Text() { return xml.str() + "</layout>"; }
};

// Finds a card by its layout number in whatever state it is, so a card already played to the pile
// or parked in the slot is still returned.
Card* TableCard(CSolitaire& g, int num) {
    for (Card* c : g.cards)
        if (c->num == num) return c;
    return nullptr;
}

void ClickCard(CSolitaire& g, const Card& c) {
    double x, y;
    CardCentre(c, &x, &y);
    g.OnLButtonDown(x, y);
}

void ClickStock(CSolitaire& g) {
    // Each stock card lies 3 pixels to the right of the one below, and the click goes to the
    // middle of the top one: with 5 cards that is stockX + 12 + 50. The stock must hold a card,
    // because size() - 1 is unsigned and wraps at zero.
    g.OnLButtonDown(g.stockX + 3.0 * (double)(g.deck.size() - 1) + 50, g.stockY + 75);
}

TEST(SolitaireClicks, TurnedCardsAreHitInsideTheirOwnOutline) {
    struct Case {
        int angle;
        double u, v;   // the point in the card's own frame
        bool hit;
    };
    // The area that takes a click is a little smaller than the 100 by 150 picture. Points 4 from
    // the left, right or bottom edge miss, while 6 from the left or bottom and 7 from the right
    // hit, and a turned card keeps these limits in its own frame.
    const Case cases[] = {
        {0, 50, 75, true},   {0, 4, 75, false},    {0, 96, 75, false},   {0, 50, 146, false},
        {30, 50, 75, true},  {30, 93, 143, true},  {30, 6, 144, true},   {30, 50, -8, false},
        {30, 104, 20, false}, {-45, 90, 10, true}, {-45, 12, 140, true}, {-45, -10, 60, false},
        {90, 50, 140, true}, {90, 50, 149, false}, {-120, 60, 100, true}, {-120, 97, 100, false},
    };
    for (const Case& c : cases) {
        SolitaireEnv env("sol_rotated_hits");
        env.UseLayouts(TestLayout().Add(1, 0, 0, "H7", {}, c.angle).Deck({"S8"}).Text());
        CSolitaire& g = env.Start(4);
        Card* card = TableCard(g, 1);
        ASSERT_TRUE(card);
        const double a = card->angle;
        // Turns a point of the card's own frame into a screen point about the top-left corner. At
        // 90 degrees (50, 140) becomes (x - 140, y + 50), which lies outside the outline of the
        // same card unturned.
        const double x = card->x + c.u * std::cos(a) - c.v * std::sin(a);
        const double y = card->y + c.u * std::sin(a) + c.v * std::cos(a);
        g.OnLButtonDown(x, y);
        // The state changes within the click itself, so no frame is needed. The 7 fits the open 8,
        // so only the position can decide between hit and miss.
        EXPECT_EQ(card->state == CSolitaire::CARD_TO_PILE, c.hit)
            << "angle " << c.angle << " at (" << c.u << ", " << c.v << ")";
    }
}

TEST(SolitaireClicks, CoveredAndUnfittingCards) {
    // Card 2 lies over card 1 on screen but is itself blocked (by 3), so a click on both plays 1.
    SolitaireEnv env("sol_covered");
    env.UseLayouts(
        TestLayout().Add(2, 40, 0, "S4", {3}).Add(1, 0, 0, "H7").Add(3, 400, 0, "DK").Deck({"S8"}).Text());
    CSolitaire& g = env.Start(4);
    Card* one = TableCard(g, 1);
    Card* two = TableCard(g, 2);
    Card* three = TableCard(g, 3);
    // The point lies 70 into card 1 and 30 into card 2, inside both. Card 3 stands far to the
    // right, so it is the blocker entry and not its place on screen that keeps card 2 from being
    // played.
    g.OnLButtonDown(one->x + 70, one->y + 75);
    EXPECT_EQ(one->state, CSolitaire::CARD_TO_PILE);
    EXPECT_EQ(two->state, CSolitaire::CARD_ON_TABLE);
    env.Settle();
    EXPECT_EQ(g.PileCard(), one);
    EXPECT_EQ(g.moves, 1);

    // A free card that does not fit moves nothing and ends the draw streak.
    g.drawStreak = 2;
    // The pile now shows a 7 and the free card is a king. Even a refused card starts the click
    // cooldown.
    ClickCard(g, *three);
    EXPECT_EQ(three->state, CSolitaire::CARD_ON_TABLE);
    EXPECT_EQ(g.drawStreak, 0);
    EXPECT_GT(g.clickCooldown, 0);
    // Clicks during the cooldown are ignored.
    two->blockers.clear();
    ClickCard(g, *two);
    EXPECT_EQ(two->state, CSolitaire::CARD_ON_TABLE);
}

TEST(SolitaireClicks, FaceDownCardsTurnUpOnceFree) {
    SolitaireEnv env("sol_face_down");
    env.UseLayouts("<layout level=\"4\"><card num=\"1\" x=\"0\" hidden=\"1\" val=\"H9\"><blocked_with num=\"2\"/>"
                   "</card><card num=\"2\" x=\"50\" val=\"H7\"/><deck><card val=\"S8\"/></deck></layout>");
    CSolitaire& g = env.Start(4);
    Card* under = TableCard(g, 1);
    EXPECT_TRUE(under->faceDown);
    EXPECT_EQ(g.screen->GetElementResource(under->elementBase + CSolitaire::EL_FACE), g.backPicture);
    // Playing card 2 frees card 1, which turns up within the click and not when the flight lands,
    // as no frame runs before the checks.
    ClickCard(g, *TableCard(g, 2));
    EXPECT_FALSE(under->faceDown);
    EXPECT_EQ(g.screen->GetElementResource(under->elementBase + CSolitaire::EL_FACE), g.facePicture);
    // Value pictures are stored suit by suit, 13 to a suit: 2 * 13 + 7 = 33 is the nine of hearts.
    EXPECT_EQ(g.screen->GetElementResource(under->elementBase + CSolitaire::EL_VALUE), g.valuePictures[2 * 13 + 7]);
}

TEST(SolitaireSlot, ParksACardAndPlaysItLater) {
    SolitaireEnv env("sol_slot");
    // The values leave one winning line: 2 on 3, ace on 2 across the join of the ranks, king on
    // ace. The king fits nothing before that, so it has to wait in the slot.
    env.UseLayouts(TestLayout().Add(1, 0, 0, "DK").Add(2, 200, 0, "C2").Add(3, 400, 0, "HA").Deck({"S3"}).Text());
    CSolitaire& g = env.Start(4);
    Card* king = TableCard(g, 1);

    env.Button(CSolitaire::ID_PUT_ASIDE);
    EXPECT_TRUE(g.slotArmed);
    env.Button(CSolitaire::ID_PUT_ASIDE);
    EXPECT_FALSE(g.slotArmed) << "pressed again it disarms";
    env.Button(CSolitaire::ID_PUT_ASIDE);
    ClickCard(g, *king);
    EXPECT_EQ(king->state, CSolitaire::CARD_TO_SLOT);
    // The slot is taken from the click on, before the card has landed; only the card's own state
    // waits for the landing.
    EXPECT_EQ(g.slotCard, king);
    env.Settle();
    EXPECT_EQ(king->state, CSolitaire::CARD_IN_SLOT);
    EXPECT_EQ(g.moves, 1);
    env.Button(CSolitaire::ID_PUT_ASIDE);
    EXPECT_FALSE(g.slotArmed) << "the slot holds a card";

    // The slot card counts as free and is hit anywhere inside the slot; it goes when it fits.
    EXPECT_TRUE(g.IsFree(*king));
    g.OnLButtonDown(CSolitaire::SLOT_X + 3, CSolitaire::SLOT_Y + 3);   // a king does not fit a 3
    EXPECT_EQ(king->state, CSolitaire::CARD_IN_SLOT);
    // Waits out any cooldown from the refused click, during which the next one would be ignored.
    env.Settle();
    ClickCard(g, *TableCard(g, 2));   // 2 on 3
    env.Settle();
    ClickCard(g, *TableCard(g, 3));   // ace on 2
    env.Settle();
    // 3 pixels from the slot's edge are enough here, where a table card is already missed at 4.
    g.OnLButtonDown(CSolitaire::SLOT_X + 97, CSolitaire::SLOT_Y + 147);   // king on ace
    EXPECT_EQ(king->state, CSolitaire::CARD_TO_PILE);
    EXPECT_EQ(king->sourceX, CSolitaire::SLOT_X);
    EXPECT_EQ(king->sourceY, CSolitaire::SLOT_Y);
    EXPECT_EQ(g.slotCard, nullptr);
    env.Settle();
    // Parking counts as a move too: one for the slot and three onto the pile.
    EXPECT_EQ(g.moves, 4);
    EXPECT_TRUE(g.finished);
    EXPECT_TRUE(g.won);
}

TEST(SolitaireStock, JokerComesOnceWhenDueAndItsPictureIsTheJoker) {
    struct Case {
        const char* what;
        int table;          // chain length (the stock holds 51 - table)
        int threshold;
        int drawsBeforeJoker;   // -1: no joker within the draws made
        int draws;
    };
    // Draws count from 0. The streak must go past the threshold, so with 1 the joker is the third
    // draw (d = 2) and with 3 the fifth (d = 4). A table of 50 leaves 51 - 50 = 1 stock card, and
    // the joker comes on that last card without any streak.
    const Case cases[] = {
        {"one card left, easy", 50, 3, 0, 1},
        {"a streak past the threshold", 10, 1, 2, 5},
        {"a streak past a threshold of 3", 10, 3, 4, 6},
    };
    for (const Case& c : cases) {
        SolitaireEnv env("sol_joker");
        env.UseLayouts(TestLayout().Chain(1, c.table, "C5").Deck({"D9"}).Text());
        CSolitaire& g = env.Start(4);
        // Start picks a threshold from 1 to 3 by itself, so the test's own has to be set after it.
        g.jokerThreshold = c.threshold;
        int jokerAt = -1;
        for (int d = 0; d < c.draws; ++d) {
            ASSERT_FALSE(g.deck.empty()) << c.what;
            const size_t before = g.deck.size();
            ClickStock(g);
            // A joker takes the place of a stock card, so the deck shrinks by one for it as well.
            ASSERT_EQ(g.deck.size(), before - 1) << c.what << " draw " << d;
            Card* drawn = g.cards.back();
            if (drawn->rank == CSolitaire::RANK_JOKER) {
                EXPECT_EQ(jokerAt, -1) << "one joker per deal";
                jokerAt = d;
                EXPECT_EQ(drawn->suit, 0);
                EXPECT_EQ(g.screen->GetElementResource(drawn->elementBase + CSolitaire::EL_VALUE), g.jokerPicture);
            }
            env.Settle();
        }
        EXPECT_EQ(jokerAt, c.drawsBeforeJoker) << c.what;
        EXPECT_EQ(g.jokerGiven, jokerAt >= 0);
        // Applies in the case with a single draw; in the other two, further cards have been drawn
        // onto the joker by now.
        if (jokerAt >= 0 && g.PileCard()->rank == CSolitaire::RANK_JOKER) {
            for (int rank = 0; rank < 13; ++rank) EXPECT_TRUE(g.FitsPile(rank)) << "every rank fits the joker";
        }
    }
}

TEST(SolitaireStock, PendingFinishCardKeepsTheOrderAndHoldsTheJokerBack) {
    // 48 table cards: 3 stock cards after the open card, the last of them the finish card.
    SolitaireEnv env("sol_finish_card");
    // 52 - 48 - 1 leaves 3 stock cards, and a list of 4, the open card and those three, is just
    // long enough to be taken whole. Its last entry, DA, becomes the finish card with suit 1 and
    // rank 12.
    env.UseLayouts(TestLayout().Chain(1, 48, "C5").Deck({"D9", "HQ", "S3", "DA"}, true).Text());
    CSolitaire& g = env.Start(4);
    ASSERT_EQ(g.deck.size(), 3u);
    EXPECT_EQ(g.finishCard.suit, 1);
    EXPECT_EQ(g.finishCard.rank, 12);
    // With this threshold the third draw would bring the joker, as in the joker test, and here the
    // third draw is the finish card.
    g.jokerThreshold = 1;
    const int want[3][2] = {{2, 10}, {3, 1}, {1, 12}};
    for (const auto& w : want) {
        ClickStock(g);
        EXPECT_EQ(g.cards.back()->suit, w[0]);
        EXPECT_EQ(g.cards.back()->rank, w[1]) << "stored order, no joker even on a long streak";
        env.Settle();
    }
    // A suit of -1 means that no finish card is waiting; the draw itself has to clear it.
    EXPECT_EQ(g.finishCard.suit, -1) << "drawn: no longer pending";
    EXPECT_FALSE(g.jokerGiven);
}

TEST(SolitaireUndo, TableMoveAndDrawGoBack) {
    SolitaireEnv env("sol_undo");
    env.UseLayouts(TestLayout().Chain(1, 10, "H7").Deck({"S8"}).Text());
    CSolitaire& g = env.Start(4);
    Card* top = TableCard(g, 10);
    const double x = top->x, y = top->y;
    const int open = g.currentCard;
    // The button starts out active and is switched off only once updates run, so both states are
    // checked.
    EXPECT_EQ(g.screen->GetElement(CSolitaire::ID_UNDO)->active, 1) << "before the first update";
    env.Frames(0.1);
    EXPECT_EQ(g.screen->GetElement(CSolitaire::ID_UNDO)->active, 0) << "nothing to undo yet";
    ClickCard(g, *top);
    env.Settle();
    ASSERT_EQ(top->state, CSolitaire::CARD_ON_PILE);
    EXPECT_EQ(g.screen->GetElement(CSolitaire::ID_UNDO)->active, 1);
    EXPECT_EQ(g.screen->GetElementAlpha(CSolitaire::ID_UNDO_ON), 1.0);
    env.Button(CSolitaire::ID_UNDO);
    EXPECT_EQ(top->state, CSolitaire::CARD_UNDO);
    g.OnLButtonDown(x + 50, y + 75);
    EXPECT_EQ(top->state, CSolitaire::CARD_UNDO) << "no clicks during an undo";
    env.Settle();
    EXPECT_EQ(top->state, CSolitaire::CARD_ON_TABLE);
    EXPECT_EQ(g.currentCard, open);
    EXPECT_EQ(g.pile.size(), 1u);
    EXPECT_EQ(g.moves, 0);
    EXPECT_FALSE(g.undo.available);
    double ex = 0, ey = 0;
    ASSERT_TRUE(g.screen->GetElementPosition(top->elementBase + CSolitaire::EL_FACE, &ex, &ey));
    // The picture stands at whole pixels, so the card's position is cut down to int for the
    // comparison.
    EXPECT_EQ(ex, (int)x);
    EXPECT_EQ(ey, (int)y);
    // The undo record holds one move, and the first press has used it up.
    env.Button(CSolitaire::ID_UNDO);
    EXPECT_EQ(top->state, CSolitaire::CARD_ON_TABLE) << "one move only";

    // A draw goes back face up onto the stock and can be played again from there.
    const size_t stock = g.deck.size();
    ClickStock(g);
    env.Settle();
    Card* drawn = g.cards.back();
    ASSERT_EQ(drawn->state, CSolitaire::CARD_ON_PILE);
    env.Button(CSolitaire::ID_UNDO);
    env.Settle();
    EXPECT_EQ(drawn->state, CSolitaire::CARD_ON_STOCK);
    EXPECT_EQ(g.currentCard, open);
    EXPECT_EQ(g.deck.size(), stock - 1) << "the value stays drawn";
    g.OnLButtonDown(drawn->x + 3, drawn->y + 75);
    EXPECT_EQ(drawn->state, CSolitaire::CARD_ON_STOCK) << "outside the inset";
    // Follows the miss without a frame between, so a click beside the card must not start the
    // cooldown.
    g.OnLButtonDown(drawn->x + 50, drawn->y + 75);
    EXPECT_EQ(drawn->state, CSolitaire::CARD_TO_PILE);
    env.Settle();
    EXPECT_EQ(drawn->state, CSolitaire::CARD_ON_PILE);
    EXPECT_EQ(g.PileCard(), drawn);
    EXPECT_EQ(g.deck.size(), stock - 1);
}

TEST(SolitaireEnd, NoLossWhileAnUndoneDrawCanBePlayedAgain) {
    // One stock card (the finish card, so no joker): the 6 fits the free 5, the open 9 does not.
    SolitaireEnv env("sol_no_false_loss");
    env.UseLayouts(TestLayout().Chain(1, 50, "C5").Deck({"D9", "H6"}, true).Text());
    CSolitaire& g = env.Start(4);
    ASSERT_EQ(g.deck.size(), 1u);
    ClickStock(g);
    env.Settle();
    EXPECT_FALSE(g.finished);
    env.Button(CSolitaire::ID_UNDO);
    env.Settle();
    Card* drawn = g.cards.back();
    ASSERT_EQ(drawn->state, CSolitaire::CARD_ON_STOCK);
    EXPECT_TRUE(g.deck.empty());
    // The deck is empty and the open 9 fits nothing on the table, which would be a loss but for
    // the undone card. The loss check has to count a card in CARD_ON_STOCK as a move still open.
    EXPECT_FALSE(g.finished) << "the card on the stock can still be played";
    EXPECT_FALSE(g.noMoreCardsDialog);
    g.OnLButtonDown(drawn->x + 50, drawn->y + 75);
    env.Settle();
    ClickCard(g, *TableCard(g, 50));
    env.Settle();
    EXPECT_EQ(TableCard(g, 50)->state, CSolitaire::CARD_ON_PILE);
}

TEST(SolitaireEnd, LossOffersAReplayWithEasyRulesOrLeaving) {
    for (int button : {CSolitaire::ID_DIALOG_BUTTON2, CSolitaire::ID_DIALOG_BUTTON1}) {
        SolitaireEnv env("sol_loss");
        env.UseLayouts(TestLayout().Chain(1, 50, "C5").Deck({"D9", "H2"}, true).Text());
        CSolitaire& g = env.Start(4);
        // The 2 uses up the stock and does not fit the free 5, so no move is left and the deal is
        // lost once the card has landed.
        ClickStock(g);
        env.Settle();
        ASSERT_TRUE(g.finished);
        EXPECT_FALSE(g.won);
        ASSERT_TRUE(g.noMoreCardsDialog);
        EXPECT_EQ(g.noMoreCardsDialog->z, CSolitaire::NO_MORE_CARDS_Z);
        g.OnLButtonDown(200, 200);   // the table no longer takes clicks
        env.Frames(0.6);
        g.OnMessage(button, g.noMoreCardsDialog);
        env.Frames(3.0);
        if (button == CSolitaire::ID_DIALOG_BUTTON2) {
            EXPECT_FALSE(env.owner.Finished());
            EXPECT_FALSE(g.replayRequested);
            EXPECT_FALSE(g.finished);
            EXPECT_FALSE(g.noMoreCardsDialog);
            EXPECT_TRUE(g.easy);
            EXPECT_EQ(g.moves, 0);
            EXPECT_EQ(g.deck.size(), 1u);
            EXPECT_EQ(g.pile.size(), 1u);
            // 50 table cards and the open card. The lost deal had 52 with the drawn one, so the
            // count also shows that its cards were cleared away.
            EXPECT_EQ(g.cards.size(), 51u);
        } else {
            EXPECT_TRUE(env.owner.Finished());
            EXPECT_FALSE(g.Skipped());
        }
    }
}

TEST(SolitaireEnd, WinShowsTheCompletionDialogThenReports) {
    SolitaireEnv env("sol_win");
    env.UseLayouts(TestLayout().Add(1, 0, 0, "H7").Deck({"S8"}).Text());
    CSolitaire& g = env.Start(4);
    ClickCard(g, *TableCard(g, 1));
    env.Settle();
    ASSERT_TRUE(g.won);
    env.Frames(1.0);
    ASSERT_TRUE(g.completionDialog);
    EXPECT_EQ(g.winStep, 6);
    // The win is counted by the time the dialog is up, before any button. The same check after
    // leaving makes sure that closing the dialog does not count it again.
    EXPECT_EQ(env.profiles.GetCurrentProfile()->SolitaireCompleted, 1);
    EXPECT_FALSE(env.owner.Finished());
    g.OnMessage(CSolitaire::ID_DIALOG_BUTTON1, g.completionDialog);
    env.Frames(4.0);
    EXPECT_TRUE(env.owner.Finished());
    EXPECT_FALSE(g.Skipped());
    EXPECT_EQ(env.profiles.GetCurrentProfile()->SolitaireCompleted, 1);
    EXPECT_EQ(g_pSolitaire, env.game);
    delete env.game;   // as the menu does on the finished code
    // The environment deletes env.game at its end, so without this the game would be deleted
    // twice.
    env.game = nullptr;
    EXPECT_EQ(g_pSolitaire, nullptr) << "no pointer to a deleted game";
}

// The completion dialog is shared with the difference scenes; a won deal shows the words of its
// own, those of a cleared table.
TEST(SolitaireEnd, TheCompletionDialogSpeaksOfTheCards) {
    SolitaireEnv env("sol_win_words");
    env.UseLayouts(TestLayout().Add(1, 0, 0, "H7").Deck({"S8"}).Text());
    CSolitaire& g = env.Start(4);
    ClickCard(g, *TableCard(g, 1));
    env.Settle();
    env.Frames(1.0);
    ASSERT_TRUE(g.completionDialog);
    const std::string shown = ShownTexts(*g.completionDialog);
    EXPECT_NE(shown.find("table"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("difference"), std::string::npos) << "the scenes' words: " << shown;
    EXPECT_EQ(shown.find("completed this game"), std::string::npos) << shown;
}

// At the win the screen slides out, and the stock's cards (still holding what was not drawn)
// go with it, slid off below the table as the pile is: nothing of the stock is taken away.
TEST(SolitaireEnd, AtTheWinTheStockSlidesAwayWithTheScreen) {
    SolitaireEnv env("sol_win_stock");
    env.UseLayouts(TestLayout().Add(1, 0, 0, "H7").Deck({"S8", "C2", "C3", "C4", "C5"}).Text());
    CSolitaire& g = env.Start(4);
    // Lets the opening slide finish, so that the sliding seen after the click can only be that of
    // the win.
    env.Frames(1.2);
    ASSERT_FALSE(g.screen->sliding);
    // One table card and the open card leave 50 in the stock, far more than the list names. The
    // loop below thus covers 51 ids, the shadow among them.
    const size_t stockCards = g.deck.size();
    ASSERT_GT(stockCards, 0u);
    ClickCard(g, *TableCard(g, 1));
    env.Settle();
    ASSERT_TRUE(g.won);
    EXPECT_TRUE(g.screen->sliding) << "the screen slides out at the win";
    env.Frames(0.7);
    EXPECT_EQ(g.deck.size(), stockCards);
    for (int id = CSolitaire::ID_STOCK_SHADOW; id <= CSolitaire::ID_STOCK_SHADOW + (int)stockCards; ++id) {
        const CPicturesSet::Element* e = g.screen->GetElement(id);
        ASSERT_NE(e, nullptr) << "stock element " << id << " was taken away";
        // Its whole shift applies once the slide time is back below the start of its window.
        EXPECT_LE(g.screen->slideTime, e->shiftStart) << id;
        // y is where the element stands and shiftY how far the slide carries it, so the sum is its
        // place once the slide is complete.
        EXPECT_GE(e->y + e->shiftY, 768.0) << "stock element " << id << " still stands on the table";
    }
}

// The coins in the corner are the purse the boards fill: a deal neither wins nor spends any, and
// the counter changes when the purse does.
TEST(SolitaireCoins, TheCounterShowsThePurseAndChangesOnlyWithIt) {
    SolitaireEnv env("sol_coins");
    env.UseLayouts(TestLayout().Add(1, 0, 0, "H7").Add(2, 300, 0, "D9").Deck({"S8", "C2", "C3", "C4"}).Text());
    env.profiles.SetCoins(7);
    CSolitaire& g = env.Start(4);
    env.Frames(1.2);
    ASSERT_NE(g.screen->GetElementText(CSolitaire::ID_COINS_TEXT), nullptr);
    EXPECT_STREQ(g.screen->GetElementText(CSolitaire::ID_COINS_TEXT), "7");
    // Card 2 stays on the table, so the deal goes on after this move and the draw below can count
    // as the second.
    ClickCard(g, *TableCard(g, 1));   // a seven on the eight
    env.Settle();
    ClickStock(g);
    env.Settle();
    ASSERT_GE(g.moves, 2);
    EXPECT_STREQ(g.screen->GetElementText(CSolitaire::ID_COINS_TEXT), "7") << "playing moves no coin";
    env.profiles.AddCoins(5);
    // 0.02 seconds is a single frame, so the counter has to follow the purse at the very next
    // update.
    env.Frames(0.02);
    EXPECT_STREQ(g.screen->GetElementText(CSolitaire::ID_COINS_TEXT), "12");
    env.profiles.SetCoins(0);
    env.Frames(0.02);
    EXPECT_STREQ(g.screen->GetElementText(CSolitaire::ID_COINS_TEXT), "0");
}

TEST(SolitaireEnd, HelpOpenedDuringTheLastFlightIsStillTakenBack) {
    SolitaireEnv env("sol_help_at_end");
    env.UseLayouts(TestLayout().Add(1, 0, 0, "H7").Deck({"S8"}).Text());
    CSolitaire& g = env.Start(4);
    ClickCard(g, *TableCard(g, 1));
    // Pressed while the card is still in flight. The game goes on under the help, so the deal ends
    // with the help screen open.
    env.Button(CSolitaire::ID_HELP);
    ASSERT_TRUE(g.help);
    EXPECT_EQ(g.help->page, CSolitaire::HELP_PAGE);
    g.OnLButtonDown(300, 200);   // ignored while the help is open
    env.Settle();
    ASSERT_TRUE(g.finished);
    // This message has to be handled even after the deal is finished, since it is what makes the
    // game let go of the help screen.
    g.OnMessage(MSG_HELP_CLOSED, nullptr);
    EXPECT_FALSE(g.help) << "the ended deal still deletes its help screen";
}

TEST(SolitaireEnd, SkipLeavesAtOnce) {
    SolitaireEnv env("sol_skip");
    CSolitaire& g = env.Start(3);
    env.Frames(1.2);
    env.Button(CSolitaire::ID_SKIP);
    EXPECT_TRUE(g.leaving);
    // Looked up before any frame has run, so the glow has to go with the button press itself.
    EXPECT_FALSE(g.screen->GetElement(CSolitaire::ID_STOCK_GLOW));
    env.Frames(4.0);
    EXPECT_TRUE(env.owner.Finished());
    EXPECT_TRUE(g.Skipped());
}

TEST(SolitaireHints, MissedMoveWarningTakesTheDrawBack) {
    SolitaireEnv env("sol_oops", true);
    env.UseLayouts(TestLayout().Chain(1, 10, "H7").Deck({"S8"}).Text());
    CSolitaire& g = env.Start(4);
    ASSERT_FALSE(g.hint) << "no tutorial hint outside level 1";
    g.moves = 6;   // the warning starts after the sixth move
    // The free 7 has rank 5 and the open 8 rank 6, so this draw passes over a move. State 1 and
    // the count come with the click; state 2 and the hint are there once the card has landed.
    ClickStock(g);
    EXPECT_EQ(g.oopsState, 1) << "the 7 on the table fitted the 8";
    EXPECT_EQ(env.profiles.GetOopsHintCount(), 1);
    env.Settle();
    ASSERT_EQ(g.oopsState, 2);
    ASSERT_TRUE(g.hint);
    EXPECT_EQ(g.hint->kind, CHint::KIND_OPEN);
    Card* drawn = g.cards.back();
    g.OnLButtonDown(500, 300);
    EXPECT_EQ(g.oopsState, 2) << "only the hint's corner closes it";
    env.Frames(1.2);
    g.OnLButtonDown(880, 730);
    env.Frames(1.0);
    EXPECT_FALSE(g.hint);
    EXPECT_EQ(g.oopsState, 0);
    // No undo button was pressed: closing the hint is what sends the card back.
    EXPECT_EQ(drawn->state, CSolitaire::CARD_ON_STOCK) << "the missed draw went back";
}

TEST(SolitaireTutorial, StockWaitsForTheSixthMove) {
    SolitaireEnv env("sol_tutorial_gate", true);
    CSolitaire& g = env.Start(1);
    ASSERT_TRUE(g.hint);
    env.Frames(0.8);
    g.hint->Hide();
    env.Frames(1.0);
    ASSERT_FALSE(g.hint);
    // The counts are set by hand and lie on both sides of 6: at 7, 10 and 14 the stock refuses as
    // well.
    for (int m : {0, 3, 7, 10, 14}) {
        g.moves = m;
        const size_t before = g.deck.size();
        ClickStock(g);
        EXPECT_EQ(g.deck.size(), before) << "moves " << m;
        delete g.hint;   // a "take a card from the table" hint may have opened
        // The pointer must be cleared along with the hint, as the game runs on in the next line. A
        // hint left open could also be the reason for the next refusal, which would then say
        // nothing about the move count.
        g.hint = nullptr;
        env.Frames(0.4);
    }
}

TEST(SolitaireTutorial, FollowingTheHintsWinsTheFirstDeal) {
    SolitaireEnv env("sol_tutorial", true);
    CSolitaire& g = env.Start(1);
    SolitaireHintFollower player;
    std::vector<std::string> hints;
    // 4000 steps of 0.1 seconds are 400 seconds of play, a bound that turns a stuck tutorial into
    // a failure instead of an endless loop.
    for (int step = 0; step < 4000 && !g.finished; ++step) {
        const SolitaireAction a = player.Next(g);
        switch (a.kind) {
            case SolitaireAction::CLOSE_HINT:
                // A hint that is not yet fully shown is left alone; the player answers CLOSE_HINT
                // again on the next step for as long as it is open.
                if (g.hint->set->alpha == 1.0) g.hint->Hide();
                break;
            case SolitaireAction::PUT_ASIDE: env.Button(CSolitaire::ID_PUT_ASIDE); break;
            case SolitaireAction::CLICK: g.OnLButtonDown(a.x, a.y); break;
            default: break;
        }
        env.Frames(0.1);
    }
    // Marks how many files were loaded when play ended, so that anything under Hints found behind
    // this mark must be a hint opened on a cleared table.
    const size_t hintsBeforeEnd = env.pyx->loadedFiles.size();
    env.Frames(1.0);
    EXPECT_FALSE(g.hint) << "no tutorial hint once the table is clear";
    EXPECT_EQ(std::count_if(env.pyx->loadedFiles.begin() + (long)hintsBeforeEnd, env.pyx->loadedFiles.end(),
                            [](const std::string& f) { return f.rfind("Hints\\", 0) == 0; }),
              0);
    // Collects the hint files in loading order. rfind with position 0 looks only at the start of
    // the name, and the size check keeps substr in range for names shorter than the ending.
    for (const std::string& f : env.pyx->loadedFiles)
        if (f.rfind("Hints\\", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".xml") hints.push_back(f);
    std::string seen;
    for (const std::string& h : hints) seen += h + " ";
    ASSERT_TRUE(g.finished) << "moves " << g.moves << "; hints: " << seen;
    EXPECT_TRUE(g.won) << seen;
    EXPECT_EQ(g.moves, 14);
    for (const char* want : {"Hints\\solit_click_card.xml", "Hints\\use_slot_to_put_aside.xml"})
        EXPECT_NE(std::find(hints.begin(), hints.end(), want), hints.end()) << want << " in " << seen;
    EXPECT_EQ(std::find(hints.begin(), hints.end(), "Hints\\you_can_take_a_card.xml"), hints.end()) << seen;
    EXPECT_EQ(std::find(hints.begin(), hints.end(), "Hints\\solit_oops.xml"), hints.end()) << seen;
}

}  // namespace
