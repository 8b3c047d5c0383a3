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

// ---- themed indicator glyphs ---------------------------------------------------------------------------------
// Under themes the indicator draws the edit and insert states with the edit and insert glyphs of the grid tools'
// image list (DBGridEhRes, images 6 and 4); a custom style whose fixed text is lighter than its fixed colour
// takes the light copies, images 16 and 15.
enum { GridResEditImageEh = 6, GridResInsertImageEh = 4, GridResLightEditImageEh = 16, GridResLightInsertImageEh = 15 };
// Puts light copies of images 6 and 4 of List at 16 and 15 (List must hold at least 17 images).
void AddLightIndicatorStateImagesEh(TCustomImageList* List, TColor LightInk);
// The index of the themed edit (Insert false) or insert glyph for the given fixed colours.
Integer ThemedIndicatorStateImageIndexEh(bool Insert, bool CustomStyle, TColor FixedFontColor, TColor FixedColor);
// Draws image Index of Images centred in ARect (nothing for a missing list).
void DrawCenteredImageEh(TCanvas* ACanvas, TCustomImageList* Images, const TRect& ARect, Integer Index);
// Themed glyph colours of the indicator: kind 0 (current row) and kind 1 (current row that is selected).
void IndicatorArrowColorsEh(bool Selected, TColor& Fill, TColor& Outline);
// The indicator title's drop-down sign: with themes a downward triangle 7 pixels wide in the colours of indicator
// kind 1 (Highlighted) or 0, centred, nothing when ARect is lower than 7 pixels; without themes image 2 of the
// sort-marker list ("DROPDOWNEH"), centred.
void DrawIndicatorDropDownSignEh(TCanvas* ACanvas, const TRect& ARect, bool Themed, bool Highlighted);
