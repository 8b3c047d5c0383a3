// Enhanced metafiles: a recorded picture kept as the public EMF record stream. TMetafileCanvas is a
// TCanvas whose device records instead of painting; the player replays a metafile onto any canvas
// (screen, bitmap, printer, PDF, another metafile) so that its frame fills a destination rectangle.
// Geometry is recorded in the reference device's units (its pixels, MM_TEXT); Width and Height of a
// metafile are in those units too, so a page recorded at printer resolution draws at (0, 0) of a
// printer canvas at full size, and a page recorded with no reference device (the 96-dpi screen) is in
// screen pixels.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"

class TClipboard;

// ---- record types (the subset we write, plus what the player and the text search read) -------------
constexpr DWORD EMR_HEADER = 1;
constexpr DWORD EMR_POLYBEZIER = 2;
constexpr DWORD EMR_POLYGON = 3;
constexpr DWORD EMR_POLYLINE = 4;
constexpr DWORD EMR_POLYBEZIERTO = 5;
constexpr DWORD EMR_POLYLINETO = 6;
constexpr DWORD EMR_POLYPOLYLINE = 7;
constexpr DWORD EMR_POLYPOLYGON = 8;
constexpr DWORD EMR_SETWINDOWEXTEX = 9;
constexpr DWORD EMR_SETWINDOWORGEX = 10;
constexpr DWORD EMR_SETVIEWPORTEXTEX = 11;
constexpr DWORD EMR_SETVIEWPORTORGEX = 12;
constexpr DWORD EMR_SETBRUSHORGEX = 13;
constexpr DWORD EMR_EOF = 14;
constexpr DWORD EMR_SETPIXELV = 15;
constexpr DWORD EMR_SETMAPPERFLAGS = 16;
constexpr DWORD EMR_SETMAPMODE = 17;
constexpr DWORD EMR_SETBKMODE = 18;
constexpr DWORD EMR_SETPOLYFILLMODE = 19;
constexpr DWORD EMR_SETROP2 = 20;
constexpr DWORD EMR_SETSTRETCHBLTMODE = 21;
constexpr DWORD EMR_SETTEXTALIGN = 22;
constexpr DWORD EMR_SETTEXTCOLOR = 24;
constexpr DWORD EMR_SETBKCOLOR = 25;
constexpr DWORD EMR_OFFSETCLIPRGN = 26;
constexpr DWORD EMR_MOVETOEX = 27;
constexpr DWORD EMR_EXCLUDECLIPRECT = 29;
constexpr DWORD EMR_INTERSECTCLIPRECT = 30;
constexpr DWORD EMR_SCALEVIEWPORTEXTEX = 31;
constexpr DWORD EMR_SCALEWINDOWEXTEX = 32;
constexpr DWORD EMR_SAVEDC = 33;
constexpr DWORD EMR_RESTOREDC = 34;
constexpr DWORD EMR_SETWORLDTRANSFORM = 35;
constexpr DWORD EMR_MODIFYWORLDTRANSFORM = 36;
constexpr DWORD EMR_SELECTOBJECT = 37;
constexpr DWORD EMR_CREATEPEN = 38;
constexpr DWORD EMR_CREATEBRUSHINDIRECT = 39;
constexpr DWORD EMR_DELETEOBJECT = 40;
constexpr DWORD EMR_ELLIPSE = 42;
constexpr DWORD EMR_RECTANGLE = 43;
constexpr DWORD EMR_ROUNDRECT = 44;
constexpr DWORD EMR_ARC = 45;
constexpr DWORD EMR_CHORD = 46;
constexpr DWORD EMR_PIE = 47;
constexpr DWORD EMR_SELECTPALETTE = 48;
constexpr DWORD EMR_LINETO = 54;
constexpr DWORD EMR_ARCTO = 55;
constexpr DWORD EMR_SETMITERLIMIT = 58;
constexpr DWORD EMR_BEGINPATH = 59;
constexpr DWORD EMR_ENDPATH = 60;
constexpr DWORD EMR_CLOSEFIGURE = 61;
constexpr DWORD EMR_FILLPATH = 62;
constexpr DWORD EMR_STROKEANDFILLPATH = 63;
constexpr DWORD EMR_STROKEPATH = 64;
constexpr DWORD EMR_FLATTENPATH = 65;
constexpr DWORD EMR_WIDENPATH = 66;
constexpr DWORD EMR_SELECTCLIPPATH = 67;
constexpr DWORD EMR_ABORTPATH = 68;
constexpr DWORD EMR_GDICOMMENT = 70;
constexpr DWORD EMR_FILLRGN = 71;
constexpr DWORD EMR_EXTSELECTCLIPRGN = 75;
constexpr DWORD EMR_BITBLT = 76;
constexpr DWORD EMR_STRETCHBLT = 77;
constexpr DWORD EMR_SETDIBITSTODEVICE = 80;
constexpr DWORD EMR_STRETCHDIBITS = 81;
constexpr DWORD EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr DWORD EMR_EXTTEXTOUTA = 83;
constexpr DWORD EMR_EXTTEXTOUTW = 84;
constexpr DWORD EMR_POLYBEZIER16 = 85;
constexpr DWORD EMR_POLYGON16 = 86;
constexpr DWORD EMR_POLYLINE16 = 87;
constexpr DWORD EMR_POLYBEZIERTO16 = 88;
constexpr DWORD EMR_POLYLINETO16 = 89;
constexpr DWORD EMR_POLYPOLYLINE16 = 90;
constexpr DWORD EMR_POLYPOLYGON16 = 91;
constexpr DWORD EMR_CREATEMONOBRUSH = 93;
constexpr DWORD EMR_CREATEDIBPATTERNBRUSHPT = 94;
constexpr DWORD EMR_EXTCREATEPEN = 95;
constexpr DWORD EMR_SETICMMODE = 98;
constexpr DWORD EMR_ALPHABLEND = 114;
constexpr DWORD EMR_SETLAYOUT = 115;

// Stock objects referenced by EMR_SELECTOBJECT (index | ENHMETA_STOCK_OBJECT).
constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000;
constexpr DWORD WHITE_BRUSH = 0;
constexpr DWORD LTGRAY_BRUSH = 1;
constexpr DWORD GRAY_BRUSH = 2;
constexpr DWORD DKGRAY_BRUSH = 3;
constexpr DWORD BLACK_BRUSH = 4;
constexpr DWORD NULL_BRUSH = 5;
constexpr DWORD WHITE_PEN = 6;
constexpr DWORD BLACK_PEN = 7;
constexpr DWORD NULL_PEN = 8;
constexpr DWORD SYSTEM_FONT = 13;
constexpr DWORD DEFAULT_GUI_FONT = 17;

// Header fields of an enhanced metafile.
struct TEnhMetaHeader {
  TRect Bounds;     // inclusive, device units; (0, 0, -1, -1) when nothing was drawn
  TRect Frame;      // picture frame in 0.01 mm
  DWORD Bytes = 0;  // size of the whole metafile
  DWORD Records = 0;
  Word Handles = 0;    // object table size (slot 0 included)
  TSize Device;        // reference device in pixels
  TSize Millimeters;   // reference device in millimetres
  TSize Micrometers;   // the same in micrometres (zero when the header does not carry it)
  String CreatedBy;    // first part of the description
  String Description;  // second part
};

// Reads the header; false when Data does not start with an enhanced-metafile header.
bool ReadEnhMetaHeader(const QByteArray& Data, TEnhMetaHeader& Header);

// One record seen by EnumEnhMetaFile: its type, and its bytes (type and size included).
struct TEnhMetaRecord {
  DWORD Type = 0;
  const Byte* Data = nullptr;
  DWORD Size = 0;
};
// Calls Proc for every record in order until it returns false or the records end (or one is malformed).
// Returns false when the data is not a metafile or ended in a malformed record.
bool EnumEnhMetaFile(const QByteArray& Data, const std::function<bool(const TEnhMetaRecord&)>& Proc);

// A text output record: its text (EMR_EXTTEXTOUTW as UTF-16, EMR_EXTTEXTOUTA in the "ANSI" code page)
// and reference point in the metafile's logical units.
struct TMetafileText {
  String Text;
  TPoint Position;
};
// The text of one EMR_EXTTEXTOUTA/W record; false for any other record or a malformed one.
bool MetafileRecordText(const TEnhMetaRecord& Record, TMetafileText& Text);

class TMetafile;

// A canvas that records into a metafile. The reference device (a printer or any canvas; null for the
// 96-dpi screen) gives the resolution and the device capabilities the canvas answers. The metafile's
// size is taken as set (MMWidth/MMHeight, or Width/Height in reference pixels); without one, the
// reference device's size. Destroying the canvas completes the metafile.
class TMetafileCanvas : public TCanvas {
  DECLARE_CLASS(TMetafileCanvas, TCanvas)
 public:
  TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice);
  TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice, const String& CreatedBy, const String& Description);
  ~TMetafileCanvas() override;
  Integer GetDeviceCaps(Integer Index) override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

class TMetafile : public TGraphic {
  DECLARE_CLASS(TMetafile, TGraphic)
 public:
  TMetafile();
  ~TMetafile() override;
  void Assign(TPersistent* Source) override;
  void Clear();

  bool Empty() const override { return FData.isEmpty(); }
  // Reference-device pixels (screen pixels for a metafile recorded without a reference device).
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  // Size in 0.01 mm.
  Integer MMWidth() const { return FMMWidth; }
  Integer MMHeight() const { return FMMHeight; }
  void SetMMWidth(Integer Value);
  void SetMMHeight(Integer Value);
  // Resolution of the reference device (96 for the screen).
  Integer PixelsPerInchX() const { return FDpiX; }
  Integer PixelsPerInchY() const { return FDpiY; }
  // Metafiles are always written as enhanced metafiles; the flag is kept for callers that set it.
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value) { FEnhanced = Value; }
  Word Inch() const { return FInch; }
  void SetInch(Word Value) { FInch = Value; }
  String CreatedBy() const;
  String Description() const;

  // Reads one metafile and leaves the stream right after it (its header gives its length);
  // EInvalidGraphic "Metafile is not valid" for anything else.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // The EMF bytes (empty for an empty metafile). SetData checks them like LoadFromStream.
  const QByteArray& Data() const { return FData; }
  void SetData(const QByteArray& Bytes);
  // Every text record in order.
  std::vector<TMetafileText> Texts() const;

  // The picture at Width x Height on a transparent background.
  QImage ToImage() const override;
  // Replaces the content with a metafile that draws Image at its size (96-dpi reference).
  void FromImage(const QImage& Image) override;
  bool SupportsPartialTransparency() const override { return true; }

 protected:
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) override;

 private:
  friend class TMetafileCanvas;
  void Adopt(const QByteArray& Bytes, const TEnhMetaHeader& Header);
  QByteArray FData;
  Integer FMMWidth = 0;
  Integer FMMHeight = 0;
  Integer FDpiX = 96;
  Integer FDpiY = 96;
  double FPxX = 96.0 / 2540.0;  // reference pixels per 0.01 mm
  double FPxY = 96.0 / 2540.0;
  Integer FTempWidth = 0;  // size asked for before anything was recorded, in pixels
  Integer FTempHeight = 0;
  bool FEnhanced = true;
  Word FInch = 0;
};

// Plays Data onto Canvas so that the picture frame fills Rect (logical units of the canvas). The
// canvas's state (objects, colours, mapping, clipping) is as before afterwards; drawing stays inside
// the canvas's clipping. Malformed records end the playback; false when nothing could be played.
bool PlayEnhMetaFile(TCanvas* Canvas, const QByteArray& Data, const TRect& Rect);
bool PlayEnhMetaFile(TCanvas* Canvas, const TMetafile* Metafile, const TRect& Rect);

// The clipboard format that carries EMF bytes (a registered format named "Enhanced Metafile").
UINT CF_KEZ_ENHMETAFILE();
// Puts a metafile on the clipboard as an enhanced metafile and as a picture on white for other programs.
void CopyMetafileToClipboard(TMetafile* Metafile, TClipboard* AClipboard = nullptr);
