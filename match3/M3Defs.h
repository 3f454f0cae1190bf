// The board's grid and drawing layers, shared by the board and its items.
#pragma once

const int M3_COLS = 19;
const int M3_ROWS = 16;
const int M3_CELLS = M3_COLS * M3_ROWS;  // stored column-major: index col * 16 + row

inline bool M3InGrid(int col, int row) { return col >= 0 && col < M3_COLS && row >= 0 && row < M3_ROWS; }
inline int M3CellIndex(int col, int row) { return col * M3_ROWS + row; }

// The board draws 36 layers, 0 to 35, in ascending order.
const int M3_LAYER_COUNT = 36;
const int M3_LAYER_BORDER = 7;
const int M3_LAYER_FIRE = 9;
const int M3_LAYER_ITEM_UNDER = 12;
const int M3_LAYER_CHAIN = 17;
const int M3_LAYER_DYING = 25;         // and 29
const int M3_LAYER_DYING_LATE = 29;
const int M3_LAYER_DEBRIS = 30;
const int M3_LAYER_DYING_BONUS = 32;
const int M3_LAYER_ZHUK = 27;
const int M3_LAYER_FLIGHTS = 34;
const int M3_LAYER_LIGHTNING = 35;

// The layers on which a cell asks its items to draw themselves.
inline bool M3IsItemLayer(int layer) {
    switch (layer) {
        case 2: case 8: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
        case 18: case 19: case 20: case 22: case 31: case 35:
            return true;
        default:
            return false;
    }
}

// One byte per board cell (index like the cells); nonzero: the cell was cleared or hit in this step.
struct M3HitMask {
    unsigned char Cells[M3_CELLS];
    void Clear();
    bool At(int col, int row) const { return M3InGrid(col, row) && Cells[M3CellIndex(col, row)] != 0; }
};

class CM3Item;

// The items of the cells (null where there is no cell or no item), for trying swaps off the board.
struct M3Snapshot {
    CM3Item* Items[M3_CELLS];
    CM3Item* At(int col, int row) const { return M3InGrid(col, row) ? Items[M3CellIndex(col, row)] : nullptr; }
};
