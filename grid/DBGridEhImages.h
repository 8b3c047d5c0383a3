// The data-grid unit's two shared image lists: the row-indicator glyphs (6 x 11) and the sort-marker glyphs
// (10 x 9). They are built from the unit's bitmap resources at unit start-up and freed at its shutdown, or
// when the application object goes, whichever comes first; while the unit is started, a getter builds them again
// when they were freed with an application object. Null before the unit starts.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"

// Indicator list: 0 current row, 1 row in edit, 2 row being inserted, 3 multi-select dot, 4 multi-select
// arrow, 5 current row that is selected, 6 current row during incremental search.
TCustomImageList* GridIndicatorImagesEh();
// Sort-marker list: 0 down, 1 up, 2 drop-down sign, 3 classic down, 4 classic up.
TCustomImageList* GridSortMarkerImagesEh();

// Builds both lists (replacing lists built before).
void LoadGridImageListsEh();
// Rebuilds image 6 of the indicator list on the current incremental-search colour.
void BuildSearchArrowIndicatorImageEh();
void FreeGridImageListsEh();

// The unit's bitmap resources, drawn here so that the program needs no image files: "DBGARROWEH",
// "DBEDITEH", "DBINSERTEH", "DBMULTIDOTEH", "DBMULTIARROWEH", "DBGARROWEHW", "DBSMDOWNEH", "DBSMUPEH",
// "DROPDOWNEH", "DBSMDOWNEH_1", "DBSMUPEH_1". False (and the bitmap unchanged) for any other name.
bool LoadGridBitmapResourceEh(TBitmap* Bitmap, const String& Name);
