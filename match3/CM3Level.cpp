// Level files and set-up: the level table, "level\NNN.xml", "graph\m3\border\board_def.xml",
// centring, and the set-up that turns cell attributes into items and re-rolls the random pieces.
#include "match3/CM3.h"

#include "app/CProfiles.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/effects/CFlightPath.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "match3/CM3Hints.h"
#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3BottleItem.h"
#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/CM3CannonItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3DropItem.h"
#include "match3/items/CM3FireSourceItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3LeafItem.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3StoneItem.h"
#include "match3/items/CM3ToggleButtonItem.h"
#include "match3/items/CM3TrunkItem.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Gives lo when there is no engine, so callers get a fixed, in-range value instead of a crash. In
// that case a cell's RandomByte is 0 and a piece's entry spin keeps its positive sign.
int RandomInt(int lo, int hi) { return g_pPyx ? g_pPyx->Random_Int(lo, hi) : lo; }
// The bounds are narrowed to float for the engine's generator. Without an engine the result is lo,
// as in RandomInt.
double RandomFloat(double lo, double hi) { return g_pPyx ? g_pPyx->Random_Float((float)lo, (float)hi) : lo; }

// A fault of a level or board file, on the engine's log.
PYX_PRINTF(1, 2) void Log(const char* format, ...);
// Formats into a local buffer before the engine sees anything. Without an engine the message is
// dropped, so faults in the data can be reported from code that also runs with g_pPyx unset.
void Log(const char* format, ...) {
    if (!g_pPyx) return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    // vsnprintf cuts a message longer than 511 characters and still terminates it, so a long file
    // or picture name cannot overrun the buffer.
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    // The finished line goes in as an argument, not as the format. A percent sign that came from a
    // file name or an fname is then printed as it stands.
    g_pPyx->System_Log("%s", line);
}

// A cell of level file `file` whose attributes make no sense: what becomes of it.
void CellLog(int file, int col, int row, const char* what) {
    // Column comes before row, both counted from 0 as in the Cell and Line "num" attributes, so a
    // logged pair can be looked up directly in the level file.
    Log("level\\%03d.xml, cell %d,%d: %s", file, col, row, what);
}

// A missing attribute and one that is not an integer both give the absent value. Callers choose
// that value so that it fails their own range check, such as -1 for a row, or means "not set",
// such as 0 for a cell attribute.
int IntAttribute(const TiXmlElement* e, const char* name, int absent) {
    int v = absent;
    if (e->QueryIntAttribute(name, &v) != TIXML_SUCCESS) return absent;
    return v;
}

}  // namespace

// ---- the level table ------------------------------------------------------------------------

int CM3::LevelFileNumber(const TiXmlDocument& table, int index) {
    // Entries are counted from 1, so an index of 0 or less is answered with 0, the same result as
    // for an index past the end of the table.
    if (index < 1) return 0;
    // The counter sits outside both loops and runs on across several Levels elements. With 3
    // entries in the first and 2 in the second, index 4 is the first entry of the second.
    int n = 0;
    for (const TiXmlElement* top = table.FirstChildElement(); top; top = top->NextSiblingElement()) {
        if (std::string(top->Value()) != "Levels") continue;
        for (const TiXmlElement* e = top->FirstChildElement("Level"); e; e = e->NextSiblingElement("Level")) {
            // An entry without a usable number also yields 0. InitLevel takes 0 as "no level
            // file", so file number 0 cannot be used for a real level.
            if (++n == index) return IntAttribute(e, "number", 0);
        }
    }
    return 0;
}

// Resolves the table index to a file number, then loads, centres and sets up that level. Failures
// are not passed back to the caller: they go through ReportUnplayable, and FailReason is cleared
// at the start because it is tested again near the end.
void CM3::InitLevel(int index) {
    CompletedElementNo = 0;
    GameFinishedFlag = false;
    LevelIndex = index;
    Ready = false;
    FailReason = nullptr;

    TiXmlDocument table;
    if (!LoadXmlFile("level\\levels.xml", table) || !table.RootElement()) {
        ReportUnplayable("the level table \"level\\levels.xml\" is missing or malformed");
        return;
    }
    // Reading a level appends kinds at KindCount, and set-up adds to CoinsNeeded, so the totals of
    // the previous level have to be cleared before either step runs.
    LevelInfo.Clear();
    const int fileNumber = LevelFileNumber(table, index);
    if (fileNumber != 0) {
        // The order of these three calls matters. LoadLevel creates the cells, CentreBoard then
        // shifts the origin and recomputes their screen positions, and SetupLevel copies those
        // positions into items and flight paths. Centring after set-up would leave the items at
        // the old places.
        LoadLevel(fileNumber);
        CentreBoard();
        SetupLevel();
        Ready = true;
    }
    // LoadLevel returns nothing, so an empty board is the sign that it failed. One existing cell
    // is enough to pass. A missing file, a parse error and a level without valid cells all end up
    // here.
    bool anyCell = false;
    for (const CM3Cell* cell : Cells) anyCell = anyCell || cell;
    if (fileNumber == 0)
        ReportUnplayable("the level table names no level file for this entry");
    else if (!anyCell)
        ReportUnplayable("the level file is missing, malformed or has no cells");
    // A level played in a limit mode marks the profile; one that cannot be played leaves it as it was.
    if (!FailReason && g_pProfiles && (g_pProfiles->IsMovesLimitMode() || g_pProfiles->IsTimedMode()))
        g_pProfiles->WasChallengeMode(true);

    HasSelection = false;
    // Items still waiting to be removed belong to the earlier play. They are deleted before the
    // list is cleared, since the list holds bare pointers and clearing it would free nothing.
    for (CM3Item* item : DyingItems) DeleteItem(item);
    DyingItems.clear();
    for (M3ColumnColour& c : ColumnColourHistory) c = M3ColumnColour();
    // The modes are copied from the profile at this point, and without a profile manager both are
    // off.
    MovesMode = g_pProfiles && g_pProfiles->IsMovesLimitMode();
    TimedMode = g_pProfiles && g_pProfiles->IsTimedMode();
    ShowHud();
}

// ---- "level\NNN.xml" ------------------------------------------------------------------------

void CM3::LoadLevel(int fileNumber) {
    // The board is emptied before reading because ReadLevelText treats a filled slot as a cell
    // given twice: leftovers would be logged as duplicates or stay on as extra cells.
    ClearBoard();
    LevelInfo.FileNumber = fileNumber;
    char name[32];
    // The number is padded to three digits: 7 becomes "level\007.xml" and 42 becomes
    // "level\042.xml".
    std::snprintf(name, sizeof(name), "level\\%03d.xml", fileNumber);
    char* text = CResourceManager::LoadTextResource(name);
    if (!text) {
        std::fprintf(stderr, "Cannot read the level file %s\n", name);
    } else {
        // The result is not looked at here. After a parse error the board simply stays empty,
        // which InitLevel detects.
        ReadLevelText(text, name);
        // The buffer returned by LoadTextResource is owned by this function and has to be released
        // with free, not delete.
        std::free(text);
    }
    // The level's hint checkpoints (also when the file was missing).
    if (HintCheckpoints) HintCheckpoints->Load();
}

// Fills LevelInfo, the kind pictures and Cells from XML text. False means that the text did not
// parse, and then nothing has been changed. True says only that it parsed: bad lines, cells and
// kinds are logged and skipped, so the board may still be empty.
bool CM3::ReadLevelText(const char* text, const char* what) {
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, what)) return false;
    for (const TiXmlElement* level = doc.FirstChildElement(); level; level = level->NextSiblingElement()) {
        if (std::string(level->Value()) != "Level") continue;
        LevelInfo.OffsetX = IntAttribute(level, "OffsetX", 0);
        LevelInfo.OffsetY = IntAttribute(level, "OffsetY", 0);
        LevelInfo.TimeLimit = IntAttribute(level, "TimeLimit", 0);
        LevelInfo.MovesLimit = IntAttribute(level, "MovesLimit", 0);
        LevelInfo.Version = IntAttribute(level, "Version", 0);
        for (const TiXmlElement* e = level->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string tag = e->Value();
            if (tag == "Item") {
                // Without an fname the rest of the file is not read, yet the result is true: kinds
                // and cells read up to this point stay in use. Cells listed after the faulty Item
                // are not created.
                const char* fname = e->Attribute("fname");
                if (!fname) {
                    Log("%s: an Item without fname ends the level file", what);
                    return true;
                }
                if (LevelInfo.KindCount >= CM3LevelInfo::kMaxKinds) {
                    Log("%s: more than %d Item kinds; \"%s\" is left out", what, CM3LevelInfo::kMaxKinds, fname);
                    continue;
                }
                // The same index k serves Kinds and Resources.KindPictures, so a kind and its
                // picture must be stored together. KindCount is raised at the end, once the entry
                // is complete.
                const int k = LevelInfo.KindCount;
                CM3ItemKind& kind = LevelInfo.Kinds[k];
                kind.fname = fname;
                kind.Arrow = CM3StandartItem::IsArrowName(fname);
                const std::string picture = "graph\\m3\\" + kind.fname + ".png";
                Resources.KindPictures[k] = g_pResourceManager ? g_pResourceManager->GetSprite(picture.c_str(), false) : nullptr;
                // A kind without a picture is reported but still counted. Dropping it would shift
                // the numbers of the kinds after it, and cells refer to kinds by number.
                if (!Resources.KindPictures[k]) plat::MessageBox(fname, "Cannot find item");
                double chance = 1.0;
                if (e->QueryDoubleAttribute("chance", &chance) != TIXML_SUCCESS) chance = 1.0;
                // The chance is a drawing weight, so zero, negative, infinite and NaN values are
                // replaced by 1.0. The log shows k + 1 because the Item attribute of a cell counts
                // kinds from 1.
                if (!std::isfinite(chance) || chance <= 0.0) {
                    Log("%s: the chance of kind %d is not a positive number; it draws as 1.0", what, k + 1);
                    chance = 1.0;
                }
                kind.chance = chance;
                ++LevelInfo.KindCount;
            } else if (tag == "Line") {
                // A Line without a number reads as -1 and is rejected by the range check below,
                // together with its cells.
                const int row = IntAttribute(e, "num", -1);
                if (row < 0 || row >= M3_ROWS) {
                    Log("%s: a Line numbered %d lies outside rows 0..15 and is left out", what, row);
                    continue;
                }
                for (const TiXmlElement* c = e->FirstChildElement("Cell"); c; c = c->NextSiblingElement("Cell")) {
                    const int col = IntAttribute(c, "num", -1);
                    if (col < 0 || col >= M3_COLS) {
                        Log("%s: a Cell numbered %d (row %d) lies outside columns 0..18 and is left out", what, col, row);
                        continue;
                    }
                    // This is a reference to the pointer inside Cells, so assigning to slot puts
                    // the new cell on the board.
                    CM3Cell*& slot = Cells[M3CellIndex(col, row)];
                    if (slot) {
                        Log("%s: cell %d of row %d is given twice; the later one is kept", what, col, row);
                        // The earlier cell is freed before its pointer is overwritten. Nothing is
                        // merged: attributes given only in the first copy are lost.
                        delete slot;
                    }
                    CM3Cell* cell = new CM3Cell();
                    slot = cell;
                    cell->Col = col;
                    cell->Row = row;
                    // This position uses the origin in force before centring. CentreBoard computes
                    // it again once the extent of the board is known.
                    CellToScreen(col, row, &cell->X, &cell->Y);
                    cell->RandomByte = RandomInt(0, 255);
                    // An attribute that is not given becomes 0, which set-up reads as "not
                    // present". Writing 0 in the file therefore has the same effect as leaving the
                    // attribute out.
                    for (int a = 0; a < CM3Cell::A_COUNT; ++a) cell->Attr[a] = IntAttribute(c, CM3Cell::AttributeName(a), 0);
                    // Param is kept just for trunk cells, where set-up hands it to ParseParam. On
                    // other cells the text is ignored.
                    if (cell->Attr[CM3Cell::A_Trunk] != 0) {
                        if (const char* param = c->Attribute("Param")) cell->Param = param;
                    }
                }
            }
        }
    }
    return true;
}

// ---- "graph\m3\border\board_def.xml" --------------------------------------------------------

bool CM3::ReadBoardDefText(const char* text, const char* what) {
    // Old pictures are dropped before parsing, so a malformed file leaves the sets empty instead
    // of half replaced. The cell size and origin are not reset: they keep their values unless a
    // Layout element gives usable ones.
    for (TileSet& set : TileSets) set = TileSet();
    for (CSprite*& p : BorderPictures) p = nullptr;
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, what)) return false;
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string tag = e->Value();
        if (tag == "Layout") {
            int w = CellW, h = CellH;
            if (e->QueryIntAttribute("CellW", &w) == TIXML_SUCCESS) {
                // A width of zero or less is refused because the size is used to lay out and
                // centre the cells. The previous value stays, and width and height are judged
                // separately.
                if (w > 0) CellW = w;
                else Log("%s: CellW %d is not a size; it stays %d", what, w, CellW);
            }
            if (e->QueryIntAttribute("CellH", &h) == TIXML_SUCCESS) {
                if (h > 0) CellH = h;
                else Log("%s: CellH %d is not a size; it stays %d", what, h, CellH);
            }
            double ox = OriginX, oy = OriginY;
            // This origin serves until a level with cells is centred, since CentreBoard overwrites
            // both coordinates. Infinite or NaN values are passed over without a log line.
            if (e->QueryDoubleAttribute("CellOriginX", &ox) == TIXML_SUCCESS && std::isfinite(ox)) OriginX = ox;
            if (e->QueryDoubleAttribute("CellOriginY", &oy) == TIXML_SUCCESS && std::isfinite(oy)) OriginY = oy;
        } else if (tag == "set") {
            int n = 0;
            const char* names[4] = {e->Attribute("tile"), e->Attribute("glow"), e->Attribute("selected"),
                                    e->Attribute("mouse_highlight")};
            // A set is taken only when its number and all four picture names are present. An
            // incomplete one is skipped silently and its slot stays as it was.
            if (e->QueryIntAttribute("n", &n) != TIXML_SUCCESS || !names[0] || !names[1] || !names[2] || !names[3])
                continue;
            if (n < 1 || n > 2) {
                Log("%s: a tile set numbered %d is neither 1 nor 2 and is left out", what, n);
                continue;
            }
            // The slots are listed in the same order as names above, and the loop pairs them by
            // index, so the two lists must be changed together. Sets are numbered from 1 in the
            // file and from 0 in TileSets.
            CSprite** slots[4] = {&TileSets[n - 1].tile, &TileSets[n - 1].glow, &TileSets[n - 1].selected,
                                  &TileSets[n - 1].mouse_highlight};
            for (int i = 0; i < 4; ++i) {
                const std::string file = std::string("graph\\m3\\border\\") + names[i];
                *slots[i] = g_pResourceManager ? g_pResourceManager->GetSprite(file.c_str(), false) : nullptr;
            }
        }
    }
    return true;
}

// Reads the board definition and then loads the border pictures, whose names are fixed in code.
// The pictures are loaded even when the definition file cannot be read.
void CM3::LoadBoardDef() {
    const char* name = "graph\\m3\\border\\board_def.xml";
    char* text = CResourceManager::LoadTextResource(name);
    if (text) {
        // This has to come before the border pictures are loaded, because ReadBoardDefText sets
        // every BorderPictures entry to null.
        ReadBoardDefText(text, name);
        std::free(text);
    } else {
        std::fprintf(stderr, "Cannot read %s: the board has no cell size\n", name);
        for (TileSet& set : TileSets) set = TileSet();
        for (CSprite*& p : BorderPictures) p = nullptr;
    }
    // The position of a name in this list is its index in BorderPictures, so entries must stay in
    // the order of the border indices that drawing code uses.
    static const char* const kBorder[BORDER_COUNT] = {
        "graph\\m3\\border\\tiles_back.png", "graph\\m3\\border\\straight_border.png",
        "graph\\m3\\border\\straight_shortl.png", "graph\\m3\\border\\straight_shortlr.png",
        "graph\\m3\\border\\straight_shortr.png", "graph\\m3\\border\\border_corner.png",
        "graph\\m3\\border\\board_intercell_wall.png", "graph\\m3\\border\\board_intercell_wall_shadow.png",
        "graph\\m3\\border\\board_intercell_boards.png", "graph\\m3\\border\\board_intercell_boards_shadow.png",
        "graph\\m3\\border\\board_intercell_stones.png", "graph\\m3\\border\\board_intercell_stones_shadow.png"};
    for (int i = 0; i < BORDER_COUNT; ++i)
        BorderPictures[i] = g_pResourceManager ? g_pResourceManager->GetSprite(kBorder[i], false) : nullptr;
}

// ---- centring -------------------------------------------------------------------------------

void CM3::CentreBoard() {
    // The minimums start past the last index and the maximums at -1, so the first cell found sets
    // all four. A maxC still at -1 afterwards means there are no cells.
    int minC = M3_COLS, maxC = -1, minR = M3_ROWS, maxR = -1;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            if (!Cells[M3CellIndex(c, r)]) continue;
            if (c < minC) minC = c;
            if (c > maxC) maxC = c;
            if (r < minR) minR = r;
            if (r > maxR) maxR = r;
        }
    if (maxC < 0) return;  // no cells: nothing to centre on
    // Puts the middle of the occupied columns at x = 512, whatever empty columns lie to the left.
    // With cells 50 wide in columns 4 to 13, the origin is 512 - 200 - 250 = 62, so column 4
    // starts at 262 and column 13 ends at 762.
    OriginX = 512 - CellW * minC - ((maxC - minC + 1) * CellW) / 2;
    OriginY = 409 - CellH * minR - ((maxR - minR + 1) * CellH) / 2;
    // The positions stored while reading the file used the old origin, so they are refreshed here
    // before set-up copies them.
    for (CM3Cell* cell : Cells)
        if (cell) CellToScreen(cell->Col, cell->Row, &cell->X, &cell->Y);
}

// ---- set-up ---------------------------------------------------------------------------------

int CM3::ItemAttributeOf(const CM3Cell& cell) {
    // A cell gets at most one item, and this order decides which when several attributes are set:
    // with both Item and Stone given, the piece wins and the stone is ignored. The result is the
    // attribute's index, or -1 when none of these is set.
    static const int kOrder[] = {
        CM3Cell::A_Item, CM3Cell::A_AnyItem, CM3Cell::A_Coin, CM3Cell::A_Box, CM3Cell::A_ToggleButton,
        CM3Cell::A_Cannon, CM3Cell::A_Key, CM3Cell::A_Stone, CM3Cell::A_BombButtonItem, CM3Cell::A_Bonus,
        CM3Cell::A_Bricks, CM3Cell::A_Kaplja, CM3Cell::A_BombBombButton, CM3Cell::A_FireSource,
        CM3Cell::A_Trunk, CM3Cell::A_Bottle};
    for (int a : kOrder)
        if (cell.Attr[a] != 0) return a;
    return -1;
}

namespace {

// A particle system on the named description fired at (x, y); null when it is missing.
CParticleSystem* StartSystem(const char* file, double x, double y) {
    // A null description is passed on when there is no resource manager, so CM3Cell::StartSystem
    // handles that case and the case of a missing file in one place.
    return CM3Cell::StartSystem(g_pResourceManager ? g_pResourceManager->GetPsParam(file) : nullptr, x, y);
}

}  // namespace

// Visits each cell once, builds its walls, its single item and its extras such as fog or floor
// buttons, then re-rolls the random pieces of the finished board.
void CM3::SetupLevel() {
    ItemsAppearing = true;
    // Rows run on the outside, from top to bottom, because a bottle cell looks at the item already
    // made in the cell above it. Going the other way would break that pairing.
    for (int r = 0; r < M3_ROWS; ++r) {
        for (int c = 0; c < M3_COLS; ++c) {
            CM3Cell* cell = Cells[M3CellIndex(c, r)];
            if (!cell) continue;
            const int* A = cell->Attr;
            // Walls: a plain wall wins over stones, stones over boards.
            if (A[CM3Cell::A_BottomBoards]) { cell->BottomWallOn = true; cell->BottomWallKind = 3; }
            // The checks run from weakest to strongest and each overwrites the one before. With
            // boards and a plain wall both set, the kind becomes 3 and then 1.
            if (A[CM3Cell::A_BottomStones]) { cell->BottomWallOn = true; cell->BottomWallKind = 2; }
            if (A[CM3Cell::A_BottomWall]) { cell->BottomWallOn = true; cell->BottomWallKind = 1; }
            if (A[CM3Cell::A_RightBoards]) { cell->RightWallOn = true; cell->RightWallKind = 3; }
            if (A[CM3Cell::A_RightStones]) { cell->RightWallOn = true; cell->RightWallKind = 2; }
            if (A[CM3Cell::A_RightWall]) { cell->RightWallOn = true; cell->RightWallKind = 1; }

            CM3Item* item = nullptr;
            const int decider = ItemAttributeOf(*cell);
            switch (decider) {
                case CM3Cell::A_Item:
                case CM3Cell::A_AnyItem: {
                    // Item counts kinds from 1, so Item 3 is colour 2. AnyItem alone gives -1, the
                    // mark for a colour to be drawn.
                    int colour = A[CM3Cell::A_Item] != 0 ? A[CM3Cell::A_Item] - 1 : -1;
                    if (colour >= LevelInfo.KindCount) {
                        CellLog(LevelInfo.FileNumber, c, r, "Item names no kind of the level; the colour is drawn");
                        colour = -1;
                    }
                    // A negative Item is treated as a random piece too: Item -4 gives -5 here,
                    // which is brought back to -1.
                    if (colour < -1) colour = -1;
                    CM3StandartItem* piece = CM3StandartItem::Create(colour, nullptr, false);
                    piece->Col = piece->TargetCol = c;
                    piece->Row = piece->TargetRow = r;
                    const double x = cell->X, y = cell->Y;
                    // The piece flies in from its own side of the screen, starting at least 50
                    // beyond its cell on that side. A cell at x = 600 starts between 650 and 1030,
                    // one at x = 300 between -50 and 250. The next line does the same vertically,
                    // split at 380.
                    const double x0 = x >= 512 ? RandomFloat(x + 50, 1030) : RandomFloat(-50, x - 50);
                    const double y0 = y <= 380 ? RandomFloat(-50, y - 50) : RandomFloat(y + 50, 780);
                    piece->EntryFlight = 1;
                    piece->EntryPath = new CFlightPath();
                    piece->EntryPath->MakeArc(x0, y0, x, y);
                    // The spin has a size of 3.0 to 3.5, and an even draw picks its direction, so
                    // neighbouring pieces do not turn alike.
                    piece->EntrySpin = RandomFloat(3.0, 3.5);
                    if (RandomInt(0, 1) != 0) piece->EntrySpin = -piece->EntrySpin;
                    // The piece is placed at the start of its arc, not on its cell, so that it
                    // does not show at its destination before the flight.
                    piece->X = x0;
                    piece->Y = y0;
                    if (A[CM3Cell::A_Chain] != 0) piece->Chained = 1;
                    item = piece;
                    break;
                }
                case CM3Cell::A_Stone: {
                    CM3StoneItem* stone = new CM3StoneItem();
                    if (!stone->SetState(A[CM3Cell::A_Stone])) {
                        CellLog(LevelInfo.FileNumber, c, r, "a stone state outside 1..2 makes a plain stone");
                        stone->SetState(CM3StoneItem::kPlain);
                    }
                    stone->Col = stone->TargetCol = c;
                    stone->Row = stone->TargetRow = r;
                    item = stone;
                    break;
                }
                case CM3Cell::A_Box: {
                    CM3BoxItem* box = new CM3BoxItem(A[CM3Cell::A_Box]);
                    box->Col = box->TargetCol = c;
                    box->Row = box->TargetRow = r;
                    box->X = cell->X;
                    box->Y = cell->Y;
                    item = box;
                    break;
                }
                case CM3Cell::A_Coin: {
                    int kind = A[CM3Cell::A_Coin];
                    if (kind < M3_COIN_PLAIN || kind > M3_COIN_WITHBUG) {
                        CellLog(LevelInfo.FileNumber, c, r, "a coin kind outside 1..9 makes a plain coin");
                        // The kind is corrected before the coin is counted below, so a coin with
                        // an invalid kind becomes a plain one and still adds to CoinsNeeded.
                        kind = M3_COIN_PLAIN;
                    }
                    CM3CoinItem* coin = new CM3CoinItem();
                    coin->Col = coin->TargetCol = c;
                    coin->Row = coin->TargetRow = r;
                    coin->X = cell->X;
                    coin->Y = cell->Y;
                    coin->SetKind(kind);
                    // Coins of kind M3_COIN_RIGHT do not add to the number needed; the other kinds
                    // add one each. The total relies on LevelInfo having been cleared before
                    // set-up.
                    if (kind != M3_COIN_RIGHT) ++LevelInfo.CoinsNeeded;
                    item = coin;
                    break;
                }
                case CM3Cell::A_BombBombButton: {
                    CM3BombBombButtonItem* bomb = new CM3BombBombButtonItem();
                    // A refused colour leaves item null, so the new bomb must be deleted here and
                    // the cell ends up without an item. Buttons below follow the same rule.
                    if (!bomb->SetColour(A[CM3Cell::A_BombBombButton])) {
                        CellLog(LevelInfo.FileNumber, c, r, "a bomb colour outside 1..2 makes no bomb");
                        delete bomb;
                        break;
                    }
                    bomb->Col = bomb->TargetCol = c;
                    bomb->Row = bomb->TargetRow = r;
                    bomb->X = cell->X;
                    bomb->Y = cell->Y;
                    item = bomb;
                    break;
                }
                case CM3Cell::A_BombButtonItem: {
                    CM3BombButtonItem* button = new CM3BombButtonItem();
                    button->Col = button->TargetCol = c;
                    button->Row = button->TargetRow = r;
                    button->X = cell->X;
                    button->Y = cell->Y;
                    if (!button->SetColour(A[CM3Cell::A_BombButtonItem])) {
                        CellLog(LevelInfo.FileNumber, c, r, "a button colour outside 1..2 makes no button");
                        delete button;
                        break;
                    }
                    item = button;
                    break;
                }
                case CM3Cell::A_Bonus: {
                    CM3BonusItem* bonus = new CM3BonusItem();
                    bonus->SetKind(A[CM3Cell::A_Bonus]);
                    bonus->Col = bonus->TargetCol = c;
                    bonus->Row = bonus->TargetRow = r;
                    bonus->X = cell->X;
                    bonus->Y = cell->Y;
                    if (A[CM3Cell::A_Chain] != 0) bonus->Chained = 1;
                    item = bonus;
                    break;
                }
                // Keys, leaves, drops and bottles are only created in the switch; their column,
                // row and position are filled in by the shared block after it.
                case CM3Cell::A_Key:
                    item = new CM3KeyItem();
                    break;
                case CM3Cell::A_Bricks:
                    item = new CM3LeafItem();
                    break;
                case CM3Cell::A_Kaplja:
                    item = new CM3KapljaItem();
                    break;
                case CM3Cell::A_Bottle: {
                    // The cell below an active bottle is its inert lower part; a third bottle cell
                    // in a column would never empty, so it gets no bottle.
                    const CM3Cell* above = GetCell(c, r - 1);
                    const CM3Item* upper = above && above->Attr[CM3Cell::A_Bottle] != 0 ? above->Item : nullptr;
                    const bool isBottle = CM3Item::GetType(upper) == M3_ITEM_BOTTLE;
                    // With Bottle set in rows 3, 4 and 5, row 3 gets the active bottle, row 4
                    // finds it and becomes inactive, and row 5 finds an inactive one and stays
                    // empty. A Bottle in row 6 then sees no item above and starts a new pair.
                    if (isBottle && !static_cast<const CM3BottleItem*>(upper)->Active) {
                        CellLog(LevelInfo.FileNumber, c, r, "a third bottle cell in a column is ignored");
                        break;
                    }
                    CM3BottleItem* bottle = new CM3BottleItem();
                    if (isBottle) bottle->Active = 0;
                    item = bottle;
                    break;
                }
                case CM3Cell::A_Cannon: {
                    CM3CannonItem* cannon = new CM3CannonItem();
                    cannon->Col = cannon->TargetCol = c;
                    cannon->Row = cannon->TargetRow = r;
                    // Column and row are set before PlaceAtCell, which takes no arguments and has
                    // to find the cell from them.
                    cannon->PlaceAtCell();
                    cannon->Setup(A[CM3Cell::A_Cannon]);
                    if (cannon->IsInert()) CellLog(LevelInfo.FileNumber, c, r, "a cannon without muzzle or fuse stays inert");
                    item = cannon;
                    break;
                }
                case CM3Cell::A_ToggleButton: {
                    CM3ToggleButtonItem* button = new CM3ToggleButtonItem();
                    button->Col = button->TargetCol = c;
                    button->Row = button->TargetRow = r;
                    button->PlaceAtCell();
                    button->SetGroup(A[CM3Cell::A_ToggleButton]);
                    item = button;
                    break;
                }
                case CM3Cell::A_Trunk: {
                    CM3TrunkItem* trunk = new CM3TrunkItem();
                    trunk->Col = trunk->TargetCol = c;
                    trunk->Row = trunk->TargetRow = r;
                    trunk->PlaceAtCell();
                    // The trunk receives the address of the coin total, so its Param can change
                    // how many coins the level needs, besides the coins counted in the coin case.
                    trunk->ParseParam(cell->Param, &LevelInfo.CoinsNeeded);
                    item = trunk;
                    break;
                }
                case CM3Cell::A_FireSource: {
                    CM3FireSourceItem* torch = new CM3FireSourceItem();
                    torch->Col = torch->TargetCol = c;
                    torch->Row = torch->TargetRow = r;
                    torch->PlaceAtCell();
                    item = torch;
                    break;
                }
                default:
                    // Coins, boxes, toggle buttons, cannons, keys, button items, leaves, drops, bombs,
                    // fire sources, trunks and bottles are made here by their own kinds; the attribute
                    // stays in the cell until then.
                    break;
            }
            // The test for an item is needed because an ignored third bottle cell arrives here
            // with none.
            if (item && (decider == CM3Cell::A_Key || decider == CM3Cell::A_Bricks || decider == CM3Cell::A_Kaplja ||
                         decider == CM3Cell::A_Bottle)) {
                item->Col = item->TargetCol = c;
                item->Row = item->TargetRow = r;
                item->PlaceAtCell();
            }
            // The item is stored before the fog and the other extras are made. It may be null, and
            // the extras below still apply, since they depend on the attributes and not on the
            // item.
            cell->Item = item;

            if (A[CM3Cell::A_Frozen]) cell->IcePending = true;
            if (A[CM3Cell::A_Fog]) CreateItemFog(c, r);
            if (A[CM3Cell::A_BlackFog]) CreateBlackFog(c, r);
            if (A[CM3Cell::A_Zhuk]) SpawnZhuk(c, r, A[CM3Cell::A_Zhuk]);
            if (A[CM3Cell::A_ToggleButtonSpace]) {
                cell->IsToggleSpace = true;
                cell->ToggleGroup = A[CM3Cell::A_ToggleButtonSpace];
                cell->ToggleSpaceAlpha = 1.0;
            }
            // The value 0 means no button and falls through silently; values below 0 or above 3
            // are logged and also make none.
            if (A[CM3Cell::A_BombButton] < 0 || A[CM3Cell::A_BombButton] > 3)
                CellLog(LevelInfo.FileNumber, c, r, "a floor button colour outside 1..3 makes no button");
            else if (A[CM3Cell::A_BombButton]) {
                cell->HasButton = true;
                cell->ButtonColour = A[CM3Cell::A_BombButton];
                // The cell position is its top left corner, so half a cell is added to put the
                // effects in the middle.
                const double cx = cell->X + CellW / 2, cy = cell->Y + CellH / 2;
                if (cell->ButtonColour == 1 || cell->ButtonColour == 2) {
                    const bool red = cell->ButtonColour == 1;
                    cell->ButtonSystems[0] = StartSystem(red ? "particles\\button1-1.psi" : "particles\\button2-1.psi", cx, cy);
                    cell->ButtonSystems[1] = StartSystem(red ? "particles\\button1-2.psi" : "particles\\button2-2.psi", cx, cy);
                    cell->ActivatorSystem = StartSystem(red ? "particles\\activator_red.psi" : "particles\\activator_blue.psi", cx, cy);
                } else if (cell->ButtonColour == 3) {
                    // Colour 3 starts a single system; the second button slot and the activator
                    // are not assigned for it, so code using them must allow for that.
                    cell->ButtonSystems[0] = StartSystem("particles\\ice_bomb.psi", cx, cy);
                }
            }
        }
    }
    // The re-roll waits until the whole grid is filled, because it judges the board as a whole and
    // not cell by cell.
    LastRerollAttempts = RerollPieces(kMaxRerolls, true);
    // The snapshot comes after the re-roll so that the checkpoint holds the pieces the player will
    // actually see.
    if (HintCheckpoints) HintCheckpoints->Snapshot();
}

// ---- the re-roll ----------------------------------------------------------------------------

int CM3::RerollPieces(int maxAttempts, bool stopWhenHopeless) {
    // The search object lives only for this call and works on this board. Its regions and its
    // number of attempts must be read out before it goes; SetupLevel keeps the latter in
    // LastRerollAttempts.
    CM3ReshuffleSearch search;
    search.StartReroll(*this, maxAttempts, stopWhenHopeless);
    search.Run(*this, -1);
    // The move regions of the board as it stays, as counting its moves would find them.
    LevelInfo.NeedMovesRegions = search.Regions();
    return search.Attempts();
}
