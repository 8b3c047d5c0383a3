// Colours, fonts, pens, brushes, the canvas and the graphic classes (bitmap, picture) of the framework.
// Colours are the platform's TColor ($00BBGGRR; system colours $FF0000nn resolved through the active
// visual style). A canvas draws through QPainter on a QPaintDevice (a widget during its paint event, the
// image of a TBitmap, a printer, a recording device) or on a painter someone else has begun; it keeps
// the device-context state (mapping, clipping, text alignment, background mode ...) itself, so the GDI
// functions of WinGdi.h take a TCanvas* as their HDC. Geometry is logical 96 dpi on screens and images.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Sets.h"
#include "framework/rtl/System.h"
#include "framework/rtl/TypInfo.h"
#include "framework/rtl/Types.h"
#include "framework/rtl/WinApi.h"

class QPainter;
class QPaintDevice;
class QFont;
class QColor;
class QTransform;

DECLARE_EXCEPTION(EInvalidGraphic, Exception)
DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

// ---- colours ---------------------------------------------------------------------------------------
using TColor = Integer;

constexpr TColor clSystemColor = TColor(0xFF000000);
constexpr TColor clScrollBar = TColor(0xFF000000 | COLOR_SCROLLBAR);
constexpr TColor clBackground = TColor(0xFF000000 | COLOR_BACKGROUND);
constexpr TColor clActiveCaption = TColor(0xFF000000 | COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = TColor(0xFF000000 | COLOR_INACTIVECAPTION);
constexpr TColor clMenu = TColor(0xFF000000 | COLOR_MENU);
constexpr TColor clWindow = TColor(0xFF000000 | COLOR_WINDOW);
constexpr TColor clWindowFrame = TColor(0xFF000000 | COLOR_WINDOWFRAME);
constexpr TColor clMenuText = TColor(0xFF000000 | COLOR_MENUTEXT);
constexpr TColor clWindowText = TColor(0xFF000000 | COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = TColor(0xFF000000 | COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = TColor(0xFF000000 | COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = TColor(0xFF000000 | COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = TColor(0xFF000000 | COLOR_APPWORKSPACE);
constexpr TColor clHighlight = TColor(0xFF000000 | COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = TColor(0xFF000000 | COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = TColor(0xFF000000 | COLOR_BTNFACE);
constexpr TColor clBtnShadow = TColor(0xFF000000 | COLOR_BTNSHADOW);
constexpr TColor clGrayText = TColor(0xFF000000 | COLOR_GRAYTEXT);
constexpr TColor clBtnText = TColor(0xFF000000 | COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = TColor(0xFF000000 | COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = TColor(0xFF000000 | COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = TColor(0xFF000000 | COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = TColor(0xFF000000 | COLOR_3DLIGHT);
constexpr TColor clInfoText = TColor(0xFF000000 | COLOR_INFOTEXT);
constexpr TColor clInfoBk = TColor(0xFF000000 | COLOR_INFOBK);
constexpr TColor clHotLight = TColor(0xFF000000 | COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = TColor(0xFF000000 | COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = TColor(0xFF000000 | COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = TColor(0xFF000000 | COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = TColor(0xFF000000 | COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour becomes the active style's RGB value; other colours are returned unchanged
// (clNone and clDefault included).
TColor ColorToRGB(TColor Color);
// "clBtnFace" <-> clBtnFace for the named colours; false when there is no name.
bool ColorToIdent(Integer Color, String& Ident);
bool IdentToColor(const String& Ident, Integer& Color);
// The name, or "$00BBGGRR" for a colour without one.
String ColorToString(TColor Color);
// A colour name (also "clWebXxx"), "$hex" or a decimal number; EConvertError for anything else.
TColor StringToColor(const String& S);
// Calls Proc with each colour name.
void GetColorValues(const std::function<void(const String&)>& Proc);
// Qt conversions (system colours resolved; clNone gives a transparent QColor).
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);
// The type information under which colour properties stream as names.
PTypeInfo TColorTypeInfo();
PTypeInfo TFontCharsetTypeInfo();

// ---- enumerations ----------------------------------------------------------------------------------
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
ENUM_TYPEINFO(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle, 8>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
ENUM_TYPEINFO(TFontPitch, fpDefault, fpVariable, fpFixed)
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
ENUM_TYPEINFO(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
              fqClearTypeNatural)
using TFontCharset = Byte;
using TFontName = String;
using TFontDataName = String;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
ENUM_TYPEINFO(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle,
              psAlternate)
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
ENUM_TYPEINFO(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
              pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
ENUM_TYPEINFO(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)
enum TFillStyle { fsSurface, fsBorder };
enum TFillMode { fmAlternate, fmWinding };
enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates, 8>;
enum TCanvasOrientation { coLeftToRight, coRightToLeft };

using TCopyMode = Integer;
constexpr TCopyMode cmBlackness = TCopyMode(BLACKNESS);
constexpr TCopyMode cmDstInvert = TCopyMode(DSTINVERT);
constexpr TCopyMode cmMergeCopy = TCopyMode(MERGECOPY);
constexpr TCopyMode cmMergePaint = TCopyMode(MERGEPAINT);
constexpr TCopyMode cmNotSrcCopy = TCopyMode(NOTSRCCOPY);
constexpr TCopyMode cmNotSrcErase = TCopyMode(NOTSRCERASE);
constexpr TCopyMode cmPatCopy = TCopyMode(PATCOPY);
constexpr TCopyMode cmPatInvert = TCopyMode(PATINVERT);
constexpr TCopyMode cmPatPaint = TCopyMode(PATPAINT);
constexpr TCopyMode cmSrcAnd = TCopyMode(SRCAND);
constexpr TCopyMode cmSrcCopy = TCopyMode(SRCCOPY);
constexpr TCopyMode cmSrcErase = TCopyMode(SRCERASE);
constexpr TCopyMode cmSrcInvert = TCopyMode(SRCINVERT);
constexpr TCopyMode cmSrcPaint = TCopyMode(SRCPAINT);
constexpr TCopyMode cmWhiteness = TCopyMode(WHITENESS);

// Options of TCanvas::TextRect with a format (the DT_* flags as a set).
enum TTextFormats {
  tfBottom,
  tfCalcRect,
  tfCenter,
  tfEditControl,
  tfEndEllipsis,
  tfPathEllipsis,
  tfExpandTabs,
  tfExternalLeading,
  tfLeft,
  tfModifyString,
  tfNoClip,
  tfNoPrefix,
  tfRight,
  tfRtlReading,
  tfSingleLine,
  tfTop,
  tfVerticalCenter,
  tfWordBreak,
  tfHidePrefix,
  tfNoFullWidthCharBreak,
  tfPrefixOnly,
  tfTabStop,
  tfWordEllipsis,
  tfComposited
};
using TTextFormat = TSet<TTextFormats, 32>;
UINT TextFormatToFlags(const TTextFormat& Format);

// ---- graphics objects -------------------------------------------------------------------------------
class TGraphicsObject : public TPersistent {
  DECLARE_CLASS(TGraphicsObject, TPersistent)
 public:
  TNotifyEvent OnChange;
  // Owner for the name path of nested properties ("Font" under a control).
  void SetOwner(TPersistent* AOwner) { FOwner = AOwner; }

 protected:
  virtual void Changed();
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner = nullptr;
};

namespace graphics_detail {
struct TFontEngine;
}

// Windows face names map to installed fonts: Arial, Tahoma, MS Sans Serif, Segoe UI and the like to
// Liberation Sans, Times New Roman to Liberation Serif, Courier New to Liberation Mono; unknown names
// to DejaVu Sans (an installed family is kept).
String MapFontFamily(const String& FaceName);

class TFont : public TGraphicsObject {
  DECLARE_CLASS(TFont, TGraphicsObject)
 public:
  TFont();
  ~TFont() override;
  // Copies another font; between different PixelsPerInch the point size is kept.
  void Assign(TPersistent* Source) override;

  const String& Name() const { return FName; }
  void SetName(const String& Value);
  // Points: -MulDiv(Height, 72, PixelsPerInch).
  Integer Size() const;
  void SetSize(Integer Value);
  // Negative: character height in pixels; positive: cell height (character plus internal leading).
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(const TFontStyles& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Tenths of a degree, counter-clockwise.
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer Value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value);
  // Resolution that Size converts with (96 on screens; a printer canvas sets its own).
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value);
  HFONT Handle() { return this; }

  // The Qt font (family mapped, pixel size from Height) and its metrics.
  QFont QtFont() const;
  graphics_detail::TFontEngine* Engine() const;
  bool IsEqual(const TFont* Other) const;

 protected:
  void Changed() override;

 private:
  String FName;
  Integer FHeight;
  Integer FPixelsPerInch = 96;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  Integer FOrientation = 0;
  TFontQuality FQuality = fqDefault;
  mutable std::shared_ptr<graphics_detail::TFontEngine> FEngine;
};

class TPen : public TGraphicsObject {
  DECLARE_CLASS(TPen, TGraphicsObject)
 public:
  TPen() = default;
  void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);
  HPEN Handle() { return this; }

 private:
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBitmap;

class TBrush : public TGraphicsObject {
  DECLARE_CLASS(TBrush, TGraphicsObject)
 public:
  TBrush() = default;
  ~TBrush() override;
  void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern bitmap (not owned, as the platform's); null for a plain brush.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);
  HBRUSH Handle() { return this; }

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

// ---- canvas ----------------------------------------------------------------------------------------
class TGraphic;
struct TCanvasDC;

// A region in device coordinates (the HRGN of WinGdi.h).
struct TGdiRegion;

class TCanvas : public TPersistent {
  DECLARE_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  // ---- the device ----
  // Draws on Device with a painter of the canvas's own, begun on first use and ended by ReleasePainter
  // (or by the next SetDevice). nullptr detaches.
  void SetDevice(QPaintDevice* Device);
  QPaintDevice* Device() const;
  // Draws through a painter someone else has begun (a widget's paint event, a printer job); the canvas
  // neither begins nor ends it. nullptr detaches.
  void AttachPainter(QPainter* Painter);
  void DetachPainter() { AttachPainter(nullptr); }
  // Ends the canvas's own painter (the device can then be read or resized); drawing begins it again.
  void ReleasePainter();
  // The painter with the canvas state applied; raises EInvalidOperation "Canvas does not allow drawing"
  // when there is nothing to draw on.
  QPainter* Painter();
  bool HandleAllocated() const;
  // The device context: the canvas itself (after CreateHandle when there is no device yet).
  HDC Handle();
  void SetHandle(HDC Value);

  // ---- objects ----
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value);
  TPoint PenPos() const;
  void SetPenPos(const TPoint& Value);
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  // ExtTextOut options of TextOut/TextRect (ETO_RTLREADING ...).
  Integer TextFlags() const { return FTextFlags; }
  void SetTextFlags(Integer Value) { FTextFlags = Value; }
  TCanvasOrientation CanvasOrientation() const;
  TCanvasState State() const;

  // ---- drawing ----
  void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void RoundRect(const TRect& Rect, Integer CX, Integer CY) {
    RoundRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, CX, CY);
  }
  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);
  void DrawFocusRect(const TRect& Rect);
  void FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle);
  void MoveTo(Integer X, Integer Y);
  void LineTo(Integer X, Integer Y);
  void Polygon(const TPoint* Points, Integer Count);
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), Integer(Points.size())); }
  void Polyline(const TPoint* Points, Integer Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), Integer(Points.size())); }
  void PolyBezier(const TPoint* Points, Integer Count);
  void PolyPolyline(const TPoint* Points, const DWORD* Counts, Integer PolyCount);

  // Graphics: Draw at their own size, StretchDraw into a rectangle, CopyRect between canvases
  // (through CopyMode).
  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void Draw(Integer X, Integer Y, TGraphic* Graphic, Byte Opacity);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

  // ---- text ----
  void TextOut(Integer X, Integer Y, const String& Text);
  // Clipped to Rect; with a solid brush the whole of Rect is painted.
  void TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text);
  // DrawText with the format's flags; tfCalcRect updates Rect, tfModifyString Text.
  void TextRect(TRect& Rect, String& Text, const TTextFormat& TextFormat);
  TSize TextExtent(const String& Text);
  Integer TextWidth(const String& Text);
  Integer TextHeight(const String& Text);
  // The extent of Text on this canvas in Font, as after Font()->Assign(Font), with the canvas's font left as it
  // is: a report measures each text of a run in its control's font.
  TSize TextExtent(TFont* Font, const String& Text);

  // ---- pixels and clipping ----
  TColor Pixels(Integer X, Integer Y);
  void SetPixels(Integer X, Integer Y, TColor Value);
  // The clipping box in logical coordinates (the device's bounds when nothing clips).
  TRect ClipRect();

  // ---- locking and notification ----
  void Lock();
  void Unlock();
  bool TryLock();
  Integer LockCount() const { return FLockCount; }
  // Deselects everything: the canvas objects are applied anew on the next drawing.
  void Refresh();
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  // ---- device-context state (used by WinGdi.h) ----
  TCanvasDC& DC() { return *FDC; }
  const TCanvasDC& DC() const { return *FDC; }
  // Device capabilities; printer and recording canvases answer their own.
  virtual Integer GetDeviceCaps(Integer Index);
  // Pixels per logical inch of the device (96 for screens and images).
  Integer PixelsPerInch();
  // Logical -> device transform (world transform, then window/viewport mapping).
  QTransform DeviceTransform() const;
  // Marks the state changed so the painter gets it again (after direct DC changes).
  void StateChanged();

 protected:
  // Called when a drawing needs a device and there is none (control canvases get one here).
  virtual void CreateHandle() {}
  // Replaces the device, keeping the context state (mapping, clipping ...).
  void SwapDevice(QPaintDevice* Device);
  virtual void Changed();
  virtual void Changing();
  void RequiredState(const TCanvasState& ReqState);
  // Raised by drawing without a device.
  [[noreturn]] void NoDeviceError() const;

 private:
  friend struct TCanvasDC;
  void FontChanged(TObject* Sender);
  void PenChanged(TObject* Sender);
  void BrushChanged(TObject* Sender);
  void EnsurePainter();
  void ApplyState();

  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TCanvasDC> FDC;
  TCopyMode FCopyMode = cmSrcCopy;
  Integer FTextFlags = 0;
  Integer FLockCount = 0;
};

// The shared measuring canvas of the screen (96 dpi), created on first use. Main thread only.
TCanvas* GetScreenCanvas();

// ---- graphics ---------------------------------------------------------------------------------------
class TPicture;

// Base of the images a picture holds. Descendants keep their data in their own format and hand the
// canvas a QImage to draw.
class TGraphic : public TPersistent {
  DECLARE_CLASS(TGraphic, TPersistent)
 public:
  TGraphic() = default;
  virtual bool Empty() const = 0;
  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  virtual void SetSize(Integer AWidth, Integer AHeight);
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  // Streams raise EInvalidGraphic for data that is not an image of the class's format.
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void LoadFromFile(const String& FileName);
  virtual void SaveToFile(const String& FileName);
  virtual bool SupportsPartialTransparency() const { return false; }
  // The picture as a 32-bit image (alpha where the format has one) for drawing and conversions.
  virtual QImage ToImage() const = 0;
  // Replaces the content from an image (used by Assign between formats and by the clipboard).
  virtual void FromImage(const QImage& Image) = 0;
  TNotifyEvent OnChange;
  TNotifyEvent OnProgress;

 protected:
  friend class TCanvas;
  friend class TPicture;
  virtual void Changed();
  // Draws the graphic into Rect of ACanvas (stretched when the sizes differ).
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect);
  virtual void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity);
  void AssignTo(TPersistent* Dest) override;
  // Streams in/out of a layout's picture data (the class-specific part).
  virtual void ReadData(TStream* Stream);
  virtual void WriteData(TStream* Stream);

 private:
  bool FTransparent = false;
  bool FModified = false;
};
using TGraphicClass = TClass;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
ENUM_TYPEINFO(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmapCanvas;

// A device-independent bitmap. Rows in ScanLine follow the pixel format's layout (pf24bit: B, G, R;
// pf32bit: B, G, R, A; pf8bit: palette indexes; pf1bit: bits, most significant first), top row first.
class TBitmap : public TGraphic {
  DECLARE_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  TBitmap(Integer AWidth, Integer AHeight);
  ~TBitmap() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  void SetSize(Integer AWidth, Integer AHeight) override;
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);
  TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat Value);
  TBitmapHandleType HandleType() const { return FHandleType; }
  void SetHandleType(TBitmapHandleType Value) { FHandleType = Value; }
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value);
  // The colour drawn transparent: TransparentColor when fixed, else the bottom-left pixel.
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);
  bool SupportsPartialTransparency() const override;

  TCanvas* Canvas();
  // Pointer to the first byte of Row (0 = top); EInvalidGraphicOperation "Scan line index out of range"
  // outside the bitmap.
  void* ScanLine(Integer Row);
  // Nothing to free here; kept for callers that release memory-hungry handles.
  void Dormant() {}
  void FreeImage() {}
  HBITMAP Handle() { return this; }
  bool HandleAllocated() const { return !FImage.isNull(); }
  void Mask(TColor TransparentColor);

  void LoadFromStream(TStream* Stream) override;
  // Writes a BMP file in the bitmap's pixel format.
  void SaveToStream(TStream* Stream) override;
  void LoadFromResourceName(THandle Instance, const String& ResName);
  QImage ToImage() const override;
  void FromImage(const QImage& Image) override;
  // The pixel storage (after ending any painting on it).
  const QImage& Image() const;
  QImage& ImageForWriting();

 protected:
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  void Changed() override;
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;

 private:
  friend class TBitmapCanvas;
  void EndPainting() const;
  void ConvertStorage(TPixelFormat Format);
  QImage FImage;
  // The size of a bitmap with no pixels: a width set before the height (or the other way) is kept, so that
  // SetWidth then SetHeight gives a bitmap of both.
  Integer FNullWidth = 0, FNullHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TAlphaFormat FAlphaFormat = afIgnored;
  TBitmapHandleType FHandleType = bmDIB;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};

// Windows icons (.ico), read and written through Qt's ICO support.
class TIcon : public TGraphic {
  DECLARE_CLASS(TIcon, TGraphic)
 public:
  TIcon() = default;
  void Assign(TPersistent* Source) override;
  bool Empty() const override { return FImage.isNull(); }
  Integer Width() const override { return FImage.width(); }
  Integer Height() const override { return FImage.height(); }
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  bool Transparent() const override { return true; }
  bool SupportsPartialTransparency() const override { return true; }
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  QImage ToImage() const override { return FImage; }
  void FromImage(const QImage& Image) override;

 private:
  QImage FImage;
};

// Holds one graphic of any registered format.
class TPicture : public TPersistent {
  DECLARE_CLASS(TPicture, TPersistent)
 public:
  TPicture();
  ~TPicture() override;
  void Assign(TPersistent* Source) override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // Copies Value (a new graphic of its class); nullptr empties the picture.
  void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap (an empty bitmap replaces a graphic of another class).
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  Integer Width() const;
  Integer Height() const;

  // The format by the file's extension; EInvalidGraphic "Unknown picture file extension (.%s)".
  void LoadFromFile(const String& FileName);
  // Saves in the format of the extension (converting the graphic when it is of another class).
  void SaveToFile(const String& FileName);
  // The format by the data's signature; EInvalidGraphic "Unsupported image format" when none matches.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void DefineProperties(TFiler* Filer) override;

  static void RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass);
  static void UnregisterGraphicClass(TGraphicClass GraphicClass);
  static TGraphicClass FileFormatClass(const String& Extension);
  // "*.bmp;*.png;..." and the descriptions, for open/save dialogs.
  static String GraphicFilter(TGraphicClass GraphicClass = nullptr);
  static QStringList GraphicExtensions();
  TNotifyEvent OnChange;

  // Layout picture data: class name (length byte and Latin-1 text), then the graphic's data.
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

 protected:
  virtual void Changed(TObject* Sender);
  void AssignTo(TPersistent* Dest) override;

 private:
  void ForceType(TGraphicClass GraphicClass);
  void SetNewGraphic(TGraphic* Graphic);
  std::unique_ptr<TGraphic> FGraphic;
};

// Image formats for TPicture's signature detection: registers a class by a test of the first bytes.
void RegisterGraphicSignature(TGraphicClass GraphicClass, std::function<bool(const QByteArray& Head)> Test);

// Pixels of a graphic as a fresh TBitmap (pf32bit when the graphic has alpha, else pf24bit).
std::unique_ptr<TBitmap> GraphicToBitmap(TGraphic* Graphic);
