/*
 * Holds the single pointer to the live board, starting null.
 */
#include "framework/scene/BoardCells.h"

BoardCells* g_pBoardCells = nullptr;
