#pragma once
// Pictures for tool-bar buttons of the preview and viewer windows, drawn as shapes so that they need no image
// files: 32 x 32 on a fuchsia background that image lists take as the mask colour.

#include <initializer_list>

#include "framework/graphics/Graphics.h"

class TCustomImageList;

enum class TToolGlyph {
  Print,
  PrinterSetup,
  Magnifier,
  PriorPage,
  NextPage,
  FirstPage,
  LastPage,
  Stop,
  Close,
  ZoomFit,
  ZoomWidth,
  Zoom100,
  GotoPage,
  FindText,
  Save,
  Open,
  Copy,
  Blank,
};

constexpr Integer ToolGlyphSize = 32;

// Draws Glyph into (0, 0, 32, 32) of Canvas, background included.
void DrawToolGlyph(TCanvas* Canvas, TToolGlyph Glyph);
// Sets Images to 32 x 32 and appends Glyphs in order (image index = position in the list).
void AddToolGlyphs(TCustomImageList* Images, std::initializer_list<TToolGlyph> Glyphs);
