// How picture-set files reach the live match-3 board: the "Exclude" holes given in board cells
// ask it where a cell lies. The board registers itself while it is alive; the framework never
// includes match3/, so it works (and builds) before and without a board.
#pragma once

class BoardCells {
public:
    virtual ~BoardCells() = default;
    // The screen position of the top-left corner of cell (col, row); any cell is accepted,
    // also one outside the grid.
    virtual void CellToScreen(int col, int row, double* x, double* y) const = 0;
    virtual int CellWidth() const = 0;
    virtual int CellHeight() const = 0;
};

// The live board, or null while none exists.
extern BoardCells* g_pBoardCells;
