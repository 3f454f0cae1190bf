// The solitaire's value texts, the layout file and the deal: hostile values and layouts, the
// deal's promises over many seeds, the level's own deck list, the shipped layouts themselves.
#include "tests/minigames/solitaire_env.h"

#include "framework/scene/CSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using Card = CSolitaire::Card;
using CardValue = CSolitaire::CardValue;

// Suits count C, D, H, S as 0 to 3 and ranks count from the two as 0, so a printed number is two
// more than its rank: "H10" gives suit 2 and rank 8, and the ace closes the scale at 12. Letters
// must be upper case, and a leading zero, sign or space spoils the text.
TEST(SolitaireValues, ParseCardValueTakesOnlyRealCards) {
    struct Case {
        const char* text;
        bool ok;
        int suit, rank;
    };
    const Case cases[] = {
        {"SA", true, 3, 12}, {"H10", true, 2, 8}, {"D2", true, 1, 0}, {"CK", true, 0, 11},
        {"CQ", true, 0, 10}, {"DJ", true, 1, 9}, {"S9", true, 3, 7},
        // hostile: no rank, ranks outside 2..10, junk after the rank, other letters, overflow
        {"", false, 0, 0}, {"S", false, 0, 0}, {"S1", false, 0, 0}, {"S0", false, 0, 0},
        {"S11", false, 0, 0}, {"S-3", false, 0, 0}, {"S+5", false, 0, 0}, {"S 5", false, 0, 0},
        {"SAK", false, 0, 0}, {"S10x", false, 0, 0}, {"S010", false, 0, 0}, {"X5", false, 0, 0},
        {"s5", false, 0, 0}, {"HJOKER", false, 0, 0}, {"S99999999999999999999", false, 0, 0},
        {"S\xff", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The -7 lies outside both scales, so a write to either field shows. A text such as "SAK"
        // starts like a good one, and this catches a parser that stores the suit before it has
        // seen the whole rank.
        CardValue v{-7, -7};
        EXPECT_EQ(CSolitaire::ParseCardValue(&v, c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.suit, c.suit) << c.text;
            EXPECT_EQ(v.rank, c.rank) << c.text;
        } else {
            EXPECT_EQ(v.suit, -7) << "a rejected text leaves the value alone: " << c.text;
            EXPECT_EQ(v.rank, -7) << c.text;
        }
    }
    CardValue v;
    EXPECT_FALSE(CSolitaire::ParseCardValue(&v, nullptr));
}

// The 13 ranks form a ring, and only a distance of one counts. 0 and 12 touch across the join,
// while 0 and 11 or 1 and 12 are two steps apart, and a rank is no neighbour of itself.
TEST(SolitaireValues, AdjacentRanksWrapFromAceToTwo) {
    EXPECT_TRUE(CSolitaire::Adjacent(0, 12));
    EXPECT_TRUE(CSolitaire::Adjacent(12, 0));
    EXPECT_TRUE(CSolitaire::Adjacent(11, 12));
    EXPECT_TRUE(CSolitaire::Adjacent(4, 3));
    EXPECT_FALSE(CSolitaire::Adjacent(4, 4));
    EXPECT_FALSE(CSolitaire::Adjacent(0, 11));
    EXPECT_FALSE(CSolitaire::Adjacent(1, 12));
}

TEST(SolitaireLayouts, HostileFileKeepsOnlyWhatIsValid) {
    SolitaireEnv env("sol_layout_hostile");
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>"
           "<notes level=\"2\"><card num=\"9\"/></notes>"
           "<layout level=\"0\"><card num=\"1\"/></layout>"
           "<layout level=\"51\"><card num=\"1\"/></layout>"
           "<layout level=\"2\">"
           "  <card num=\"1\" x=\"10\" y=\"abc\" angle=\"15\" hidden=\"1\" val=\"S1\"><blocked_with num=\"2\"/>"
           "    <blocked_with/><other/></card>"
           "  <card num=\"2\" val=\"HQ\" coin=\"1\"/>"
           "  <deck><card val=\"D7\" finish=\"1\"/><card/><card val=\"Q7\"/><card val=\"C5\"/></deck>"
           "  <picture/>"
           "</layout>"
           "<layout level=\"2\"><card num=\"3\"/></layout>"
           "<layout level=\"3\">";
    for (int i = 0; i < 60; ++i) xml << "<card num=\"" << i + 1 << "\" x=\"" << i << "\"/>";
    xml << "</layout>";
    env.UseLayouts(xml.str());
    CSolitaire g;
    g.LoadLayouts();
    // Layouts are stored by level number less one, so index 1 is level 2. Its third card comes
    // from the second layout element of that level, which is added behind the first two and does
    // not replace them.
    const CSolitaire::LevelLayout& l2 = g.layouts[1];
    ASSERT_EQ(l2.table.size(), 3u) << "two layouts of one level add up";
    EXPECT_EQ(l2.table[0].x, 10);
    EXPECT_EQ(l2.table[0].y, 0) << "a non-numeric attribute keeps the default";
    EXPECT_EQ(l2.table[0].angle, 15);
    EXPECT_EQ(l2.table[0].hidden, 1);
    EXPECT_EQ(l2.table[0].fixed, 0) << "an invalid val does not fix the card";
    // A blocked_with without a num still enters the list, as 0, while the element of another name
    // beside it leaves no entry.
    EXPECT_EQ(l2.table[0].blockedWith, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(l2.table[1].fixed, 1);
    EXPECT_EQ(l2.table[1].suit, 2);
    EXPECT_EQ(l2.table[1].rank, 10);
    EXPECT_EQ(l2.table[2].num, 3);
    ASSERT_EQ(l2.deck.size(), 2u) << "deck cards without or with an invalid val are skipped";
    // D7 has rank 5 and C5 rank 3. The two unusable cards between them leave no gap, so C5 moves
    // up to index 1.
    EXPECT_EQ(l2.deck[0].rank, 5);
    EXPECT_EQ(l2.deck[0].finish, 1);
    EXPECT_EQ(l2.deck[1].suit, 0);
    EXPECT_EQ(l2.deck[1].rank, 3);
    EXPECT_EQ(g.layouts[2].table.size(), (size_t)CSolitaire::MAX_TABLE_CARDS) << "extra table cards are left out";
    // Levels 0 and 51 must be dropped, not clamped: a clamped one would put a card into index 0 or
    // 49 and fail here.
    for (int i = 0; i < CSolitaire::LEVELS; ++i)
        if (i != 1 && i != 2) {
            EXPECT_TRUE(g.layouts[i].table.empty()) << "level " << i + 1;
        }

    // A file that does not parse leaves every level empty.
    env.UseLayouts("<layout level=\"1\"><card></layout>");
    // The same object loads again with levels 2 and 3 still filled from before, so the old layouts
    // have to go even though the new file gives nothing to replace them.
    g.LoadLayouts();
    for (const CSolitaire::LevelLayout& l : g.layouts) EXPECT_TRUE(l.table.empty());
}

// Every table card's value, the open card and the stock.
struct DealView {
    std::vector<const Card*> table;
    // Stays null when no card is on the pile; with several, the last one in g.cards wins.
    const Card* open = nullptr;
};
DealView View(const CSolitaire& g) {
    DealView v;
    for (const Card* c : g.cards) {
        if (c->state == CSolitaire::CARD_ON_TABLE) v.table.push_back(c);
        if (c->state == CSolitaire::CARD_ON_PILE) v.open = c;
    }
    return v;
}

int ElementZ(CSolitaire& g, int id) {
    const CPicturesSet::Element* e = g.screen->GetElement(id);
    return e ? e->z : -1;
}

TEST(SolitaireDeal, PromisesHoldOverManySeeds) {
    for (int level = 2; level <= 8; ++level) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            // The level is at most 8 and the step between seeds is 7919, so each pair of level and
            // seed gets a start value of its own; level 2 with seed 1 runs on 7921. A fresh
            // environment for each deal makes a reported pair repeatable by itself.
            SolitaireEnv env("sol_deal_seeds", false, seed * 7919 + (uint32_t)level);
            CSolitaire& g = env.Start(level);
            const CSolitaire::LevelLayout& layout = g.layouts[level - 1];
            const DealView v = View(g);
            ASSERT_EQ(v.table.size(), layout.table.size()) << "level " << level << " seed " << seed;
            ASSERT_TRUE(v.open);
            EXPECT_EQ(g.deck.size(), 52u - layout.table.size() - 1);

            // Every value once: table, open card and stock make one deck.
            std::set<std::pair<int, int>> values;
            // By the size checks above, table, open card and stock make 52 insertions, so a set of
            // 52 proves both that nothing is missing and that nothing came twice; one duplicate
            // would leave 51.
            for (const Card* c : v.table) values.insert({c->suit, c->rank});
            values.insert({v.open->suit, v.open->rank});
            for (const CardValue& d : g.deck) values.insert({d.suit, d.rank});
            EXPECT_EQ(values.size(), 52u) << "level " << level << " seed " << seed;

            // Blockers lie above the cards they block (they were removed earlier in the order).
            for (const Card* c : v.table)
                for (int num : c->blockers)
                    for (const Card* o : v.table)
                        if (o->num == num) {
                            EXPECT_GT(ElementZ(g, o->elementBase + 2), ElementZ(g, c->elementBase + 6))
                                << "level " << level << " card " << c->num << " under " << num;
                        }

            // The open card fits at least one free card.
            bool fits = false;
            for (const Card* c : v.table)
                if (g.IsFree(*c) && CSolitaire::Adjacent(c->rank, v.open->rank)) fits = true;
            EXPECT_TRUE(fits) << "level " << level << " seed " << seed;

            // The table's box is centred on (512, 290); pile and stock follow the deck's size.
            double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
            for (const Card* c : v.table) {
                minX = std::min(minX, c->x);
                maxX = std::max(maxX, c->x);
                minY = std::min(minY, c->y);
                maxY = std::max(maxY, c->y);
            }
            // x and y are top-left corners, so the far edges add the card's 100 by 150. The half
            // pixel of play covers whole-number halving: corners from 0 to 301 give 401 / 2 = 200,
            // a shift of 312 and a centre at 512.5. The turn of a card does not enter the box.
            EXPECT_NEAR((minX + maxX + 100) / 2, 512, 0.5);
            EXPECT_NEAR((minY + maxY + 150) / 2, 290, 0.5);
            // n counts the stock and the open card together. With 20 table cards the stock has 31,
            // n is 32 and (96 + 204) / 2 = 150, which puts the pile at 457 and the stock 100 to
            // the right at 557.
            const int n = (int)g.deck.size() + 1;
            EXPECT_EQ(g.pileX, 607 - (3 * n + 204) / 2);
            EXPECT_EQ(g.stockX, 707 - (3 * n + 204) / 2);
            // Stock elements have consecutive ids, the shadow first and the top card last. A stock
            // of 31 ends at shadow + 31, and shadow + 32 must not exist.
            EXPECT_EQ(g.stockElementId, CSolitaire::ID_STOCK_SHADOW + (int)g.deck.size());
            EXPECT_TRUE(g.screen->GetElement(g.stockElementId));
            EXPECT_FALSE(g.screen->GetElement(g.stockElementId + 1));
            EXPECT_GE(g.jokerThreshold, 1);
            EXPECT_LE(g.jokerThreshold, 3);
            EXPECT_EQ(g.easy, 1) << "easy from the end of the start on";
        }
    }
}

TEST(SolitaireDeal, ShuffleTakesOneGameRandPerPositionAndKeepsEveryValue) {
    std::vector<CardValue> deck;
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r) deck.push_back(CardValue{s, r});
    for (unsigned seed : {1u, 2u, 977u}) {
        std::vector<CardValue> a = deck, b = deck;
        GameSRand(seed);
        CSolitaire::ShuffleDeck(a);
        // The draw after the shuffle marks how far the stream has moved. Replaying the seed and
        // skipping 51 numbers must arrive at the same mark.
        const int after = GameRand();
        GameSRand(seed);
        for (int i = 0; i < 51; ++i) GameRand();
        EXPECT_EQ(GameRand(), after) << "51 draws for 52 cards, seed " << seed;
        GameSRand(seed);
        CSolitaire::ShuffleDeck(b);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "the same start gives the same deck";
        std::set<std::pair<int, int>> seen;
        for (const CardValue& v : a) seen.insert({v.suit, v.rank});
        EXPECT_EQ(seen.size(), 52u);
        EXPECT_FALSE(std::equal(a.begin(), a.end(), deck.begin()));
    }
}

// How often neighbours in the removal order got adjacent ranks, over many deals of a level.
double AdjacentShare(int level, bool easy) {
    int pairs = 0, adjacent = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // The two rule sets run on different seeds, since 31 a never equals 31 b + 7, so the
        // shares compared below come from separate samples.
        SolitaireEnv env("sol_easy_share", false, seed * 31 + (easy ? 7u : 0u));
        // The environment's own Start creates and starts the game in one go, but easy has to be
        // set between the two. Storing the game in env.game leaves its deletion to the
        // environment.
        env.game = new CSolitaire();
        env.game->easy = easy;   // the rules of a replay
        env.game->Start(&env.owner, level);
        std::vector<const Card*> table = View(*env.game).table;
        // Removed earlier = dealt later = higher z.
        std::sort(table.begin(), table.end(), [&](const Card* x, const Card* y) {
            return ElementZ(*env.game, x->elementBase + 2) > ElementZ(*env.game, y->elementBase + 2);
        });
        for (size_t i = 1; i < table.size(); ++i) {
            ++pairs;
            if (CSolitaire::Adjacent(table[i - 1]->rank, table[i]->rank)) ++adjacent;
        }
    }
    return pairs ? (double)adjacent / pairs : 0.0;
}

TEST(SolitaireDeal, EasyRulesMakeLongerRuns) {
    const double first = AdjacentShare(3, false), replay = AdjacentShare(3, true);
    // By pure chance the next card would fit in 8 of 51 cases, two ranks of four suits each, or
    // about 0.16, so 0.2 already lies above an unguided deal.
    EXPECT_GT(first, 0.2) << "one try already prefers a neighbour";
    EXPECT_GT(replay, first + 0.1) << "three tries make longer runs: " << first << " vs " << replay;
}

// Cards in a row, each (from the second on) lying on the one before.
std::string RowLayout(int level, int count, const char* extra = "") {
    // A blocked_with names the card lying on top. With a count of 3, card 1 at x 60 is under 2, 2
    // is under 3, and 3 is free. The extra text goes in unchanged before the layout closes and can
    // carry a deck list.
    std::ostringstream xml;
    xml << "<layout level=\"" << level << "\">";
    for (int i = 1; i <= count; ++i) {
        xml << "<card num=\"" << i << "\" x=\"" << i * 60 << "\" y=\"0\">";
        if (i < count) xml << "<blocked_with num=\"" << i + 1 << "\"/>";
        xml << "</card>";
    }
    xml << extra << "</layout>";
    return xml.str();
}

TEST(SolitaireDeal, FixedDeckListLongerByOneGivesTheStockInListOrder) {
    // Two table cards: 49 stock cards and the open card, so a list of 50 is taken whole.
    const char* all[] = {"C", "D", "H", "S"};
    const char* ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    std::vector<std::string> list;
    for (const char* s : all)
        for (const char* r : ranks) list.push_back(std::string(s) + r);
    list.resize(50);
    // Only the list of 50, one open card and 49 for the stock, rules the whole stock. Lists of 49
    // and 3 still name the open card, but the stock must then not follow them.
    for (size_t length : {list.size(), list.size() - 1, (size_t)3}) {
        std::string deck = "<deck>";
        for (size_t i = 0; i < length; ++i) deck += "<card val=\"" + list[i] + "\"/>";
        deck += "</deck>";
        SolitaireEnv env("sol_fixed_deck");
        env.UseLayouts(RowLayout(4, 2, deck.c_str()));
        CSolitaire& g = env.Start(4);
        const DealView v = View(g);
        ASSERT_TRUE(v.open);
        EXPECT_EQ(v.open->suit, 0);
        EXPECT_EQ(v.open->rank, 0) << "the open card is the list's first entry";
        ASSERT_EQ(g.deck.size(), 49u);
        bool inOrder = true;
        // Cards are drawn from the back of the deck, so the list runs against the vector: with the
        // full list deck[48] is C3, its second entry, and deck[0] is SQ, its last.
        for (size_t k = 0; k < 49; ++k) {
            CardValue want;
            CSolitaire::ParseCardValue(&want, list[k + 1].c_str());
            if (!(g.deck[g.deck.size() - 1 - k] == want)) inOrder = false;
        }
        EXPECT_EQ(inOrder, length == 50) << "list of " << length;
        EXPECT_TRUE(g.fixedDeck.empty());
    }
}

TEST(SolitaireDeal, FixedTableValuesStandAndCentringKeepsItsBounds) {
    struct Case {
        const char* cards;
        double wantX, wantY;   // where the first card lands
    };
    const Case cases[] = {
        // all right of 1000: the minimum stays 1000 (512 - (1000 + 1200 + 100) / 2 = -638)
        {"<card num=\"1\" x=\"1200\" y=\"10\" val=\"H7\"/>", 1200 - 638, 10 + 290 - (10 + 10 + 150) / 2},
        // all negative: the maximum stays 0 (512 - (-300 + 0 + 100) / 2 = 612)
        {"<card num=\"1\" x=\"-300\" y=\"-40\" val=\"H7\"/>", -300 + 612, -40 + 290 - (-40 + 0 + 150) / 2},
    };
    for (const Case& c : cases) {
        SolitaireEnv env("sol_centring");
        env.UseLayouts(std::string("<layout level=\"5\">") + c.cards + "</layout>");
        CSolitaire& g = env.Start(5);
        const DealView v = View(g);
        ASSERT_EQ(v.table.size(), 1u);
        // The two cases come out at (562, 215) and (312, 195). The limits begin at 1000 and 0 and
        // a card can only push them outward, which is why a card beyond them does not land in the
        // middle.
        EXPECT_EQ(v.table[0]->x, c.wantX);
        EXPECT_EQ(v.table[0]->y, c.wantY);
        EXPECT_EQ(v.table[0]->suit, 2);
        EXPECT_EQ(v.table[0]->rank, 5) << "a fixed value stands whatever the deck gives";
    }
}

TEST(SolitaireDeal, EmptyLevelEndsCleanlyAndReportsToTheMenu) {
    // Level 0 becomes 1, the one level with cards, so its deal succeeds. 9 and 50 are in range but
    // empty, and 77 becomes 50.
    for (int level : {0, 9, 50, 77}) {
        SolitaireEnv env("sol_empty_level");
        env.UseLayouts(RowLayout(1, 3));   // only level 1 has cards
        CSolitaire& g = env.Start(level);
        EXPECT_EQ(g.level, level < 1 ? 1 : std::min(level, 50)) << "the level is clamped";
        if (level < 1) {
            EXPECT_FALSE(g.dealFailed);
            continue;
        }
        EXPECT_TRUE(g.dealFailed);
        EXPECT_TRUE(g.cards.empty());
        // Clicks and buttons go in while there are no cards, which a handler that reaches for the
        // pile or the stock unchecked would not survive.
        g.OnLButtonDown(500, 300);
        g.OnLButtonDown(700, 600);
        env.Button(CSolitaire::ID_UNDO);
        env.Button(CSolitaire::ID_PUT_ASIDE);
        env.Frames(4.0);
        EXPECT_TRUE(env.owner.Finished()) << "level " << level;
        EXPECT_FALSE(g.Skipped());
        EXPECT_FALSE(g.won);
        EXPECT_TRUE(g.CannotBePlayed()) << "the menu keeps the player at the entry";
    }
}

TEST(SolitaireDeal, BlockerCycleLeavesTheRestPlayable) {
    // Cards 1 and 2 lie on each other; card 3 is free. The pair takes no part in the deal.
    SolitaireEnv env("sol_cycle");
    env.UseLayouts("<layout level=\"6\">"
                   "<card num=\"1\" x=\"0\"><blocked_with num=\"2\"/></card>"
                   "<card num=\"2\" x=\"50\"><blocked_with num=\"1\"/></card>"
                   "<card num=\"3\" x=\"300\"><blocked_with num=\"77\"/></card>"
                   "</layout>");
    CSolitaire& g = env.Start(6);
    const DealView v = View(g);
    ASSERT_EQ(v.table.size(), 1u);
    EXPECT_EQ(v.table[0]->num, 3);
    EXPECT_TRUE(g.IsFree(*v.table[0])) << "a num that matches no card blocks nothing";
    // 52 less card 3 and the open card is 50; had the pair been given values it would be 48.
    EXPECT_EQ(g.deck.size(), 50u) << "the unordered cards take no value";
    EXPECT_TRUE(std::any_of(env.pyx->log.begin(), env.pyx->log.end(),
                            [](const std::string& s) { return s.find("Problem with blocked card") != std::string::npos; }));
    EXPECT_EQ(SolitaireBoxes(), std::vector<std::string>{"Problem with blocked card|"}) << "one box, no caption";
    // Play the free card: the deal is won although the pair never left the table.
    double x, y;
    CardCentre(*v.table[0], &x, &y);
    // Card 3 is the only free card and the deal makes the open card fit a free one, so this click
    // plays it whatever the seed.
    g.OnLButtonDown(x, y);
    env.Settle();
    EXPECT_TRUE(g.finished);
    EXPECT_TRUE(g.won);
}

TEST(SolitaireDeal, FullTableLeavesAnEmptyStockWithItsShadow) {
    SolitaireEnv env("sol_full_table");
    env.UseLayouts(RowLayout(7, 51));
    CSolitaire& g = env.Start(7);
    EXPECT_EQ(View(g).table.size(), 51u);
    EXPECT_TRUE(g.deck.empty());
    EXPECT_TRUE(g.screen->GetElement(CSolitaire::ID_STOCK_SHADOW));
    EXPECT_FALSE(g.screen->GetElement(CSolitaire::ID_STOCK_SHADOW + 1));
    env.Frames(0.1);   // nothing indexes the empty deck
}

TEST(SolitaireDeal, MissingPicturesAreDrawnAsNothing) {
    SolitaireEnv env("sol_missing_pictures");
    env.pyx->textureSizes.erase("graph\\Cards\\cards_face.png");
    env.pyx->textureSizes.erase("graph\\Cards\\card_h_7.png");
    CSolitaire& g = env.Start(3);
    EXPECT_FALSE(g.facePicture);
    EXPECT_TRUE(g.backPicture);
    EXPECT_EQ(g.backPicture->rotateAboutCentre, 0);
    env.Frames(0.5);
    EXPECT_TRUE(std::any_of(env.pyx->log.begin(), env.pyx->log.end(),
                            [](const std::string& s) { return s.find("card picture") != std::string::npos; }));
}

// ---- the shipped layouts ----------------------------------------------------------------------

struct Poly {
    // Corners run round the card from its top-left one. Overlap takes an edge from each corner to
    // the next, so another order would give it diagonals.
    double x[4], y[4];
};
Poly CardPoly(const CSolitaire::CardLayout& c) {
    // Layout angles are degrees, unlike those of a dealt card, and turn about the top-left corner.
    // At 90 degrees the corner (100, 0) lands at (x, y + 100) and (0, 150) at (x - 150, y).
    const double a = c.angle * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double u[4] = {0, 100, 100, 0}, v[4] = {0, 0, 150, 150};
    Poly p;
    for (int i = 0; i < 4; ++i) {
        p.x[i] = c.x + u[i] * ca - v[i] * sa;
        p.y[i] = c.y + u[i] * sa + v[i] * ca;
    }
    return p;
}
// Separating axes, with a few pixels of play so cards that only touch do not count.
bool Overlap(const Poly& a, const Poly& b) {
    for (const Poly* p : {&a, &b})
        for (int i = 0; i < 4; ++i) {
            const double nx = p->y[(i + 1) % 4] - p->y[i], ny = p->x[i] - p->x[(i + 1) % 4];
            const double len = std::hypot(nx, ny);
            double amin = 1e18, amax = -1e18, bmin = 1e18, bmax = -1e18;
            for (int k = 0; k < 4; ++k) {
                const double pa = (a.x[k] * nx + a.y[k] * ny) / len, pb = (b.x[k] * nx + b.y[k] * ny) / len;
                amin = std::min(amin, pa);
                amax = std::max(amax, pa);
                bmin = std::min(bmin, pb);
                bmax = std::max(bmax, pb);
            }
            // The projections were divided by the edge's length, so the 2 is in pixels. Spans of 0
            // to 100 and 99 to 199 count as apart, since 99 > 98, while 98 to 198 overlaps. One
            // separating axis is enough to tell the cards apart.
            if (amin > bmax - 2 || bmin > amax - 2) return false;
        }
    return true;
}

TEST(SolitaireLayouts, ShippedLayoutsCoverTheLevelTableAndBlockWhereCardsOverlap) {
    SolitaireEnv env("sol_shipped");
    CSolitaire g;
    g.LoadLayouts();
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/content/level/levels.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    std::set<int> numbers;
    const std::string text = ss.str();
    // 19 is the length of the text searched for, so atoi starts at the first digit and stops at
    // the closing quote.
    for (size_t at = text.find("<Solitaire number=\""); at != std::string::npos;
         at = text.find("<Solitaire number=\"", at + 1))
        numbers.insert(std::atoi(text.c_str() + at + 19));
    ASSERT_FALSE(numbers.empty());
    for (int n : numbers) {
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 50);
        const auto& table = g.layouts[n - 1].table;
        EXPECT_GE(table.size(), 8u) << "level " << n;
        // Place the cards as the deal does to check the screen areas.
        int minX = 1000, minY = 1000, maxX = 0, maxY = 0;
        for (const auto& c : table) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        const int dx = 512 - (minX + maxX + 100) / 2, dy = 290 - (minY + maxY + 150) / 2;
        for (size_t i = 0; i < table.size(); ++i) {
            CSolitaire::CardLayout placed = table[i];
            placed.x += dx;
            placed.y += dy;
            const Poly p = CardPoly(placed);
            // The shift was worked out from top-left corners alone, so a turned card can reach
            // beyond the box; only its four real corners show where it ends.
            for (int k = 0; k < 4; ++k) {
                EXPECT_LE(p.y[k], 525.5) << "level " << n << " card " << table[i].num << " reaches the rail";
                EXPECT_GE(p.x[k], 0) << "level " << n;
                EXPECT_LE(p.x[k], 1024) << "level " << n;
            }
            for (size_t j = 0; j < table.size(); ++j) {
                if (i == j) continue;
                const bool over = Overlap(CardPoly(table[i]), CardPoly(table[j]));
                const auto& bi = table[i].blockedWith;
                const auto& bj = table[j].blockedWith;
                const bool iUnderJ = std::find(bi.begin(), bi.end(), table[j].num) != bi.end();
                const bool jUnderI = std::find(bj.begin(), bj.end(), table[i].num) != bj.end();
                // Works both ways: cards that overlap need a blocker entry, and an entry needs an
                // overlap. The next check forbids two cards blocking each other, a pair that would
                // not be dealt.
                EXPECT_EQ(over, iUnderJ || jUnderI) << "level " << n << " cards " << table[i].num << ", " << table[j].num;
                EXPECT_FALSE(iUnderJ && jUnderI) << "level " << n;
            }
        }
        // Every shipped layout deals without a blocker problem.
        CSolitaire d;
        d.Start(&env.owner, n);
        // Cards caught in a blocker cycle are left out of the deal, so an equal count shows that
        // the layout has none.
        EXPECT_EQ(View(d).table.size(), table.size()) << "level " << n;
    }
}

}  // namespace
