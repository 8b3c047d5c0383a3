// The item records of the PDF export, the string dictionary of its per-font overrides and the glyph names
// of its font encodings.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"

enum TPDFItemType { IT_INVALID, IT_TEXT, IT_NEWPAGE, IT_GRAPHIC, IT_IMAGE };
enum TPDFShapeType { S_BOX, S_CIRCLE, S_HLINE, S_VLINE, S_OBLIQUE, S_TOPBOTTOM, S_LEFTRIGHT, S_RIGHTDIAG, S_LEFTDIAG };

struct TRGBColor {
  Byte Red = 0;
  Byte Green = 0;
  Byte Blue = 0;
};

struct TPDFItemRec {
  TPDFItemType ItemType = IT_INVALID;
  Extended XPos = 0, YPos = 0;  // points from the page's top-left corner
  String FontName;
  String FText;
  Byte FontCharset = 0;
  Integer FontSize = 0;
  TColor FColor = clBlack;
  bool fbold = false, fItalic = false;
  Byte FAlignment = 0;
  bool Filled = false, staticimage = false;
  Extended Width = 0, Height = 0, thickness = 0, xscale = 1, yscale = 1;
  String imagedata;
  QByteArray imgstr;  // encoded image data
  String ImageFilter;
  TPDFShapeType Shape = S_BOX;
  Integer pixelWidth = 0, pixelHeight = 0;
  TRGBColor RGBStrokeColor, RGBFColor;
};

// Pairs of strings kept in step; lookups ignore case and take the first match.
class TDictionary : public TObject {
  DECLARE_CLASS(TDictionary, TObject)
 public:
  TDictionary();
  ~TDictionary() override;
  void Add(const String& Key, const String& Value);
  String Value(const String& Key) const;
  bool KeyExists(const String& Key) const;
  void RemoveKey(const String& Key);
  String Key(Integer Index) const;
  Integer Count() const;
  void Clear();
  TStringList* Keys() const { return FKeys; }
  TStringList* Values() const { return FValues; }

 private:
  Integer Find(const String& Key) const;
  TStringList* FKeys;
  TStringList* FValues;
};

// The glyph name of a character under the Adobe naming convention ("afii10017" for U+0410); characters
// without a name of their own get the "uniXXXX" form; control characters get an empty name.
String PDFGlyphName(char16_t Ch);
// Entries of the glyph list.
Integer PDFGlyphCount();
