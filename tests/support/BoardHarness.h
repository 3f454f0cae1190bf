// The deterministic match-3 board for tests: the fake engine (no window) with both random
// streams seeded and the engine's draws scriptable, the resource cache over files given by the
// test or read from a fixture, a board made and set up through the real Init / InitLevel, and a
// fixed time step. A test asks for cells, items and flags by position.
#pragma once

#include "match3/CM3.h"
#include "tests/support/FakePyx.h"

#include <deque>
#include <string>
#include <vector>

class CResourceManager;
class CM3Item;

namespace board_test {

// The fake engine whose random draws can be scripted: queued values come first (clamped to the
// asked range), then the fake's own seeded stream.
class ScriptedRandomPyx : public FakePyx {
public:
    std::deque<int> ints;
    std::deque<float> floats;
    int intDraws = 0;
    int floatDraws = 0;

    int Random_Int(int min, int max) override;
    float Random_Float(float min, float max) override;
};

// Receives what the board reports to its owner.
class RecordingOwner : public CMessage {
public:
    std::vector<int> codes;
    void OnMessage(int code, void*) override { codes.push_back(code); }
};

class BoardHarness {
public:
    // The fake engine, a fresh resource cache and a message-box hook are installed; both random
    // streams are seeded with `seed`.
    explicit BoardHarness(unsigned seed = 1);
    ~BoardHarness();
    BoardHarness(const BoardHarness&) = delete;
    BoardHarness& operator=(const BoardHarness&) = delete;

    ScriptedRandomPyx pyx;
    RecordingOwner owner;
    CM3* board = nullptr;
    std::vector<std::string> messageBoxes;  // "text|caption" of every box the board opened

    // Data files by their game names; pictures are given a size instead of content.
    void AddFile(const std::string& name, const std::string& text) { pyx.files[name] = text; }
    void AddPicture(const std::string& name, int w, int h) { pyx.textureSizes[name] = {w, h}; }
    // A board_def.xml with this cell size and both tile sets, their pictures, and the twelve
    // border pictures.
    void UseBoardDef(int cellW = 64, int cellH = 64);
    // The piece kind pictures "graph\m3\<name>.png" of a level, 64x64 unless given.
    void AddKindPictures(const std::vector<std::string>& names, int w = 64, int h = 64);
    // The text of tests/match3/fixtures/<name>.
    static std::string Fixture(const std::string& name);
    // A level table whose first Level entry is level file `number`.
    void UseLevelTable(int number = 1);

    // Makes the board (Init with the recording owner) and plays the index-th level of the table;
    // the level file given as text becomes "level\001.xml" first when not empty.
    CM3* Start(const std::string& levelText = "", int index = 1);
    // Fixed time steps of the whole board.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Frames until every piece has flown in and settled (bounded); true when they did.
    bool Settle(int maxFrames = 600);

    CM3Cell* Cell(int col, int row) const { return board ? board->GetCell(col, row) : nullptr; }
    CM3Item* Item(int col, int row) const;
    int ItemType(int col, int row) const { return CM3Cell::GetItemType(Cell(col, row)); }
    // The colour of the standard piece at (col, row), -1 for anything else.
    int Colour(int col, int row) const;
    // The board row by row: '.' hole, ' ' no item, '0'..'9' a piece's colour, 'S' stone, '*' other.
    std::string Picture() const;

private:
    CResourceManager* m_resources = nullptr;
    CResourceManager* m_previousResources = nullptr;
    PYX* m_previousPyx = nullptr;
};

}  // namespace board_test
