// The size grip's shape, shared by the grip of drop-down windows and the grid's size grip panel.
#pragma once

#include "grid/base/ToolCtrlsEh.h"

// The window region of a triangular grip of Width x Height in the corner Position: the half of its rectangle on
// the corner's side of the diagonal (the caller owns the region).
HRGN SizeGripTriangleRgnEh(TSizeGripPosition Position, Integer Width, Integer Height);
