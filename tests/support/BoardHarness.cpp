/*
 * Runs the real match-3 board on a fake engine, with scripted random draws and a fixed time step.
 * The constructor swaps the engine and resource globals for its own, and the destructor puts the
 * saved ones back. A test first registers files and pictures, then calls Start, which reads them
 * through the board's own loading, then advances frames with Step or Settle and inspects the
 * cells.
 */
#include "tests/support/BoardHarness.h"

#include "engine/GameRand.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3StandartItem.h"

#include <fstream>
#include <sstream>

namespace board_test {

namespace {

// The hook is a plain function and carries no object, so the list it writes to is reached through
// this pointer.
std::vector<std::string>* g_boxes = nullptr;

void RecordBox(const char* text, const char* caption) {
    // A null text or caption is recorded as empty, since building a std::string from a null
    // pointer is undefined.
    if (g_boxes) g_boxes->push_back(std::string(text ? text : "") + "|" + (caption ? caption : ""));
}

}  // namespace

namespace {

// The next scripted value clamped to [min, max], or false when none is queued.
template <typename T>
bool Scripted(std::deque<T>& queue, T min, T max, T* out) {
    if (queue.empty()) return false;
    T v = queue.front();
    queue.pop_front();
    // Reversed bounds are put in order first: a queued 9 asked for between 5 and 2 gives 5. Only
    // the local copies swap, so a fallback draw still gets the caller's order.
    if (min > max) std::swap(min, max);
    *out = v < min ? min : (v > max ? max : v);
    return true;
}

}  // namespace

int ScriptedRandomPyx::Random_Int(int min, int max) {
    ++intDraws;
    int v = 0;
    // A scripted value leaves the fake's own stream where it was, because the base draw is then
    // not called.
    return Scripted(ints, min, max, &v) ? v : FakePyx::Random_Int(min, max);
}

float ScriptedRandomPyx::Random_Float(float min, float max) {
    ++floatDraws;
    float v = 0;
    return Scripted(floats, min, max, &v) ? v : FakePyx::Random_Float(min, max);
}

BoardHarness::BoardHarness(unsigned seed) {
    pyx.Random_Seed((int)seed);
    GameSRand(seed);
    m_previousPyx = g_pPyx;
    g_pPyx = &pyx;
    m_previousResources = g_pResourceManager;
    m_resources = new CResourceManager();
    g_pResourceManager = m_resources;
    g_boxes = &messageBoxes;
    plat::SetMessageBoxHook(RecordBox);
    CPsParam::ForgetFailures();
}

BoardHarness::~BoardHarness() {
    // The board is deleted while its resource cache and fake engine are still installed, so its
    // destructor does not run against the previous globals.
    delete board;
    board = nullptr;
    delete m_resources;
    g_pResourceManager = m_previousResources;
    g_pPyx = m_previousPyx;
    plat::SetMessageBoxHook(nullptr);
    g_boxes = nullptr;
}

void BoardHarness::UseBoardDef(int cellW, int cellH) {
    std::ostringstream def;
    def << "<Layout CellW=\"" << cellW << "\" CellH=\"" << cellH << "\" CellOriginX=\"10\" CellOriginY=\"20\" />\n"
        << "<set n=\"1\" tile=\"tile1.png\" glow=\"glow1.png\" selected=\"sel1.png\" mouse_highlight=\"mh1.png\" />\n"
        << "<set n=\"2\" tile=\"tile2.png\" glow=\"glow2.png\" selected=\"sel2.png\" mouse_highlight=\"mh2.png\" />\n";
    AddFile("graph\\m3\\border\\board_def.xml", def.str());
    for (const char* p : {"tile1.png", "glow1.png", "sel1.png", "mh1.png", "tile2.png", "glow2.png", "sel2.png", "mh2.png"})
        AddPicture(std::string("graph\\m3\\border\\") + p, 124, 124);
    for (const char* p : {"tiles_back", "straight_border", "straight_shortl", "straight_shortlr", "straight_shortr",
                          "board_intercell_wall", "board_intercell_wall_shadow", "board_intercell_boards",
                          "board_intercell_boards_shadow", "board_intercell_stones", "board_intercell_stones_shadow"})
        AddPicture(std::string("graph\\m3\\border\\") + p + ".png", 132, 28);
    AddPicture("graph\\m3\\border\\border_corner.png", 40, 40);
}

void BoardHarness::AddKindPictures(const std::vector<std::string>& names, int w, int h) {
    for (const std::string& n : names) AddPicture("graph\\m3\\" + n + ".png", w, h);
}

std::string BoardHarness::Fixture(const std::string& name) {
    // A file that cannot be opened gives an empty string, which Start takes as no level text.
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/tests/match3/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BoardHarness::UseLevelTable(int number) {
    // The default 1 goes with "level\001.xml", the one name Start writes level text to; for
    // another number the test adds the level file itself.
    AddFile("level\\levels.xml", "<Levels><Level number=\"" + std::to_string(number) + "\" /></Levels>");
}

CM3* BoardHarness::Start(const std::string& levelText, int index) {
    if (!levelText.empty()) AddFile("level\\001.xml", levelText);
    // The harness owns the board, so a second Start invalidates the pointer returned by the first.
    delete board;
    board = new CM3();
    board->Init(&owner);
    board->InitLevel(index);
    return board;
}

void BoardHarness::Step(int frames, double dt) {
    for (int i = 0; i < frames && board; ++i) {
        // The clock moves before the update, so the board sees the new time within the same frame.
        pyx.time += (float)dt;
        board->Update(dt);
    }
}

// Needs a board from Start. At least one frame runs before the first look, and the default 600
// frames are ten seconds of game time.
bool BoardHarness::Settle(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Step();
        bool moving = board->IntroRunning;
        for (const CM3Cell* cell : board->Cells) {
            if (!cell || !cell->Item) continue;
            const CM3Item* item = cell->Item;
            if (item->Falling || item->Swapping || item->Wobble) moving = true;
            if (item->Type == M3_ITEM_STANDART && static_cast<const CM3StandartItem*>(item)->EntryFlight) moving = true;
        }
        if (!moving) return true;
    }
    return false;
}

CM3Item* BoardHarness::Item(int col, int row) const {
    const CM3Cell* cell = Cell(col, row);
    return cell ? cell->Item : nullptr;
}

int BoardHarness::Colour(int col, int row) const {
    const CM3Item* item = Item(col, row);
    if (CM3Item::GetType(item) != M3_ITEM_STANDART) return -1;
    return static_cast<const CM3StandartItem*>(item)->GetColour();
}

std::string BoardHarness::Picture() const {
    std::string out;
    for (int r = 0; r < M3_ROWS; ++r) {
        for (int c = 0; c < M3_COLS; ++c) {
            const CM3Cell* cell = Cell(c, r);
            // Colours ten apart look alike here, as 12 prints '2'. The last row also ends in a
            // newline, which an expected text must include.
            if (!cell) out += '.';
            else if (!cell->Item) out += ' ';
            else if (cell->Item->Type == M3_ITEM_STANDART) out += (char)('0' + Colour(c, r) % 10);
            else if (cell->Item->Type == M3_ITEM_STONE) out += 'S';
            else out += '*';
        }
        out += '\n';
    }
    return out;
}

}  // namespace board_test
