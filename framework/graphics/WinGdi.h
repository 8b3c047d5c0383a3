// The GDI vocabulary the libraries call: DrawText/ExtTextOut flags, raster operations, mapping modes,
// edge and frame-control flags, device capabilities, text metrics, regions, and the free functions that
// take a device context. A device context is a canvas here (HDC = TCanvas*); fonts, pens, brushes and
// bitmaps are the canvas's own objects, so their "handles" are pointers to them.
#pragma once

#include "framework/rtl/System.h"
#include "framework/rtl/Types.h"
#include "framework/rtl/WinApi.h"

// Declares a GDI-style drawing interface in which each constant family supplies one argument or
// result of the functions near the end. Callers combine flags, pass them with a canvas pointer,
// and get results back through return values or pointer arguments. Colours, alignment, clipping,
// mapping and the current position are settings reached through the context, so a change made by
// one call affects later ones. SaveDC and RestoreDC bracket temporary changes. Regions are
// separate objects that the caller creates, combines, selects for clipping and then deletes.
class TCanvas;
class TFont;
class TPen;
class TBrush;
class TBitmap;
struct TGdiRegion;
class QRegion;

using HDC = TCanvas*;
using HFONT = TFont*;
using HPEN = TPen*;
using HBRUSH = TBrush*;
using HBITMAP = TBitmap*;
using HRGN = TGdiRegion*;

// ---- DrawText / DrawTextEx -------------------------------------------------------------------------
constexpr UINT DT_TOP = 0x0;
// DT_LEFT and DT_TOP are both zero, so neither can be tested with a bitwise AND. Left alignment
// means that both DT_CENTER and DT_RIGHT are absent.
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
// On the platform, DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE. A
// vertically centred line therefore needs 0x4 | 0x20 = 0x24.
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
// By platform convention, DT_TABSTOP makes DrawText read a tab width from bits 8 to 15 of the
// format. Those bits are also DT_NOCLIP through DT_END_ELLIPSIS, so the two uses collide.
// DrawTextEx avoids this by taking the width from iTabLength.
constexpr UINT DT_TABSTOP = 0x80;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_EXTERNALLEADING = 0x200;
// Measures instead of drawing: the text's extent goes back through the Rect argument, which is why
// DrawText takes a non-const rectangle.
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_INTERNAL = 0x1000;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
// Matters only alongside an ellipsis flag, since it asks for the shortened text to be written back
// to the caller's string.
constexpr UINT DT_MODIFYSTRING = 0x10000;
constexpr UINT DT_RTLREADING = 0x20000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x80000;
constexpr UINT DT_HIDEPREFIX = 0x100000;
constexpr UINT DT_PREFIXONLY = 0x200000;

struct DRAWTEXTPARAMS {
  // Filled in by default because the platform uses the size to recognise the structure. Code that
  // zeroes the whole structure must set it again.
  UINT cbSize = sizeof(DRAWTEXTPARAMS);
  Integer iTabLength = 0;  // in average character widths
  Integer iLeftMargin = 0;
  Integer iRightMargin = 0;
  UINT uiLengthDrawn = 0;  // out: characters processed
};
using TDrawTextParams = DRAWTEXTPARAMS;

// ---- ExtTextOut and text alignment -----------------------------------------------------------------
constexpr UINT ETO_OPAQUE = 0x2;
constexpr UINT ETO_CLIPPED = 0x4;
constexpr UINT ETO_GLYPH_INDEX = 0x10;
constexpr UINT ETO_RTLREADING = 0x80;
constexpr UINT ETO_NUMERICSLOCAL = 0x400;
constexpr UINT ETO_NUMERICSLATIN = 0x800;
constexpr UINT ETO_IGNORELANGUAGE = 0x1000;
// Changes the layout of the Dx array: it then holds pairs of horizontal and vertical advances, so
// n characters need 2n entries.
constexpr UINT ETO_PDY = 0x2000;

constexpr UINT TA_NOUPDATECP = 0;
// Makes text output start at the current position and advance it, instead of using the X and Y
// passed to the call.
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit (6 = 4 + 2), so testing Align & TA_RIGHT also succeeds for centred
// text. Mask with TA_CENTER and compare the result: 2 is right, 6 is centre and 0 is left.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
// Contains the TA_BOTTOM bit (24 = 16 + 8), so the vertical setting also needs a masked comparison
// rather than a single-bit test.
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
// Addition works as a bitwise OR here because the four terms share no bits: 24 + 6 + 1 + 256 =
// 287, or 0x11F.
constexpr UINT TA_MASK = TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// Background modes.
constexpr Integer TRANSPARENT = 1;
constexpr Integer OPAQUE = 2;

// ---- raster operations -----------------------------------------------------------------------------
// Binary (pen) raster operations.
constexpr Integer R2_BLACK = 1;
constexpr Integer R2_NOTMERGEPEN = 2;
constexpr Integer R2_MASKNOTPEN = 3;
constexpr Integer R2_NOTCOPYPEN = 4;
constexpr Integer R2_MASKPENNOT = 5;
constexpr Integer R2_NOT = 6;
constexpr Integer R2_XORPEN = 7;
constexpr Integer R2_NOTMASKPEN = 8;
constexpr Integer R2_MASKPEN = 9;
constexpr Integer R2_NOTXORPEN = 10;
constexpr Integer R2_NOP = 11;
constexpr Integer R2_MERGENOTPEN = 12;
constexpr Integer R2_COPYPEN = 13;
constexpr Integer R2_MERGEPENNOT = 14;
constexpr Integer R2_MERGEPEN = 15;
constexpr Integer R2_WHITE = 16;

// Ternary raster operations of BitBlt/StretchBlt/PatBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
// The PAT codes other than PATPAINT ignore the source, as do DSTINVERT, BLACKNESS and WHITENESS,
// which makes them suitable for PatBlt. PATPAINT also reads the inverted source: 0xF0 | 0x33 |
// 0xAA = 0xFB.
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Stretch modes (accepted; smoothing follows the mode).
constexpr Integer BLACKONWHITE = 1;
constexpr Integer WHITEONBLACK = 2;
constexpr Integer COLORONCOLOR = 3;
constexpr Integer HALFTONE = 4;
constexpr Integer STRETCH_DELETESCANS = COLORONCOLOR;
constexpr Integer STRETCH_HALFTONE = HALFTONE;

// AlphaBlend.
constexpr Byte AC_SRC_OVER = 0x00;
constexpr Byte AC_SRC_ALPHA = 0x01;
// The defaults describe an opaque copy: full constant alpha and no use of the source's own alpha.
struct BLENDFUNCTION {
  Byte BlendOp = AC_SRC_OVER;
  Byte BlendFlags = 0;
  // Scales the whole source: at 128, a source value of 255 over 0 gives about 128. Lower it for a
  // uniform fade; it also multiplies any per-pixel alpha.
  Byte SourceConstantAlpha = 255;
  // With AC_SRC_ALPHA, the platform expects premultiplied colour channels. White at half opacity
  // is stored as 128 in all four channels; storing 255 in the colours would make the result too
  // bright.
  Byte AlphaFormat = 0;
};
using TBlendFunction = BLENDFUNCTION;

// ---- coordinate spaces -----------------------------------------------------------------------------
constexpr Integer MM_TEXT = 1;
constexpr Integer MM_LOMETRIC = 2;
constexpr Integer MM_HIMETRIC = 3;
constexpr Integer MM_LOENGLISH = 4;
constexpr Integer MM_HIENGLISH = 5;
constexpr Integer MM_TWIPS = 6;
// The two modes whose scale comes from the window and viewport extents. MM_ISOTROPIC keeps the x
// and y scales equal, while MM_ANISOTROPIC lets them differ.
constexpr Integer MM_ISOTROPIC = 7;
constexpr Integer MM_ANISOTROPIC = 8;

constexpr Integer GM_COMPATIBLE = 1;
constexpr Integer GM_ADVANCED = 2;

constexpr Integer MWT_IDENTITY = 1;
// With the row-vector formula used for XFORM, left multiplication applies the new matrix to points
// before the existing transform, and right multiplication applies it afterwards. The order
// matters: scaling by 2 and then moving by 10 takes 5 to 20, while moving first takes it to 30.
constexpr Integer MWT_LEFTMULTIPLY = 2;
constexpr Integer MWT_RIGHTMULTIPLY = 3;

constexpr DWORD LAYOUT_RTL = 0x1;
constexpr DWORD LAYOUT_BITMAPORIENTATIONPRESERVED = 0x8;

// x' = x * eM11 + y * eM21 + eDx; y' = x * eM12 + y * eM22 + eDy
struct XFORM {
  // The defaults form the identity. Setting eM11 to 2 and eDx to 10 maps x = 5 to 20; a quarter
  // turn uses eM11 = 0, eM12 = 1, eM21 = -1, eM22 = 0 and takes (1, 0) to (0, 1).
  Single eM11 = 1;
  Single eM12 = 0;
  Single eM21 = 0;
  Single eM22 = 1;
  Single eDx = 0;
  Single eDy = 0;
};
using TXForm = XFORM;

// ---- regions ---------------------------------------------------------------------------------------
constexpr Integer RGN_AND = 1;
constexpr Integer RGN_OR = 2;
constexpr Integer RGN_XOR = 3;
// Order-dependent, unlike AND, OR and XOR: the result is the first region minus the second.
constexpr Integer RGN_DIFF = 4;
constexpr Integer RGN_COPY = 5;
// Region complexity results (0 is the error result).
constexpr Integer RGN_ERROR = 0;
// An empty region is a successful, nonzero result. Compare with NULLREGION to detect emptiness; a
// plain truth test only separates errors from success.
constexpr Integer NULLREGION = 1;
constexpr Integer SIMPLEREGION = 2;
constexpr Integer COMPLEXREGION = 3;
// Polygon fill rules for CreatePolygonRgn. For a self-crossing five-pointed star, ALTERNATE leaves
// the centre out and WINDING includes it.
constexpr Integer ALTERNATE = 1;
constexpr Integer WINDING = 2;

// ---- device capabilities ---------------------------------------------------------------------------
constexpr Integer DRIVERVERSION = 0;
constexpr Integer TECHNOLOGY = 2;
// HORZSIZE and VERTSIZE are in millimetres, whereas HORZRES and VERTRES are in pixels.
constexpr Integer HORZSIZE = 4;
constexpr Integer VERTSIZE = 6;
constexpr Integer HORZRES = 8;
constexpr Integer VERTRES = 10;
constexpr Integer BITSPIXEL = 12;
constexpr Integer PLANES = 14;
constexpr Integer NUMBRUSHES = 16;
constexpr Integer NUMPENS = 18;
constexpr Integer NUMFONTS = 22;
constexpr Integer NUMCOLORS = 24;
constexpr Integer RASTERCAPS = 38;
constexpr Integer ASPECTX = 40;
constexpr Integer ASPECTY = 42;
constexpr Integer ASPECTXY = 44;
// Pixels per logical inch, the factor for converting point sizes: 9 points at 96 is 9 * 96 / 72 =
// 12 pixels.
constexpr Integer LOGPIXELSX = 88;
constexpr Integer LOGPIXELSY = 90;
constexpr Integer SIZEPALETTE = 104;
constexpr Integer NUMRESERVED = 106;
constexpr Integer COLORRES = 108;
constexpr Integer PHYSICALWIDTH = 110;
constexpr Integer PHYSICALHEIGHT = 111;
constexpr Integer PHYSICALOFFSETX = 112;
constexpr Integer PHYSICALOFFSETY = 113;
constexpr Integer SCALINGFACTORX = 114;
constexpr Integer SCALINGFACTORY = 115;
constexpr Integer VREFRESH = 116;
// The vertical value comes before the horizontal one here, the reverse of HORZRES and VERTRES.
constexpr Integer DESKTOPVERTRES = 117;
constexpr Integer DESKTOPHORZRES = 118;
constexpr Integer SHADEBLENDCAPS = 120;
// TECHNOLOGY answers.
constexpr Integer DT_PLOTTER = 0;
constexpr Integer DT_RASDISPLAY = 1;
constexpr Integer DT_RASPRINTER = 2;
constexpr Integer DT_METAFILE = 5;
// RASTERCAPS bits.
constexpr Integer RC_BITBLT = 1;
constexpr Integer RC_BITMAP64 = 8;
constexpr Integer RC_DI_BITMAP = 0x80;
constexpr Integer RC_STRETCHBLT = 0x800;
constexpr Integer RC_STRETCHDIB = 0x2000;

// ---- DrawEdge --------------------------------------------------------------------------------------
constexpr UINT BDR_RAISEDOUTER = 0x1;
constexpr UINT BDR_SUNKENOUTER = 0x2;
constexpr UINT BDR_RAISEDINNER = 0x4;
constexpr UINT BDR_SUNKENINNER = 0x8;
constexpr UINT BDR_OUTER = 0x3;
constexpr UINT BDR_INNER = 0xC;
constexpr UINT BDR_RAISED = 0x5;
constexpr UINT BDR_SUNKEN = 0xA;
// The outer and inner edges are chosen separately, then combined. Raised is 1 | 4 = 5 and sunken
// is 2 | 8 = 10, while etched (2 | 4 = 6) and bump (1 | 8 = 9) mix the two directions.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x1;
constexpr UINT BF_TOP = 0x2;
constexpr UINT BF_RIGHT = 0x4;
constexpr UINT BF_BOTTOM = 0x8;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x10;
constexpr UINT BF_DIAGONAL_ENDTOPRIGHT = BF_DIAGONAL | BF_TOP | BF_RIGHT;
constexpr UINT BF_DIAGONAL_ENDTOPLEFT = BF_DIAGONAL | BF_TOP | BF_LEFT;
constexpr UINT BF_DIAGONAL_ENDBOTTOMLEFT = BF_DIAGONAL | BF_BOTTOM | BF_LEFT;
constexpr UINT BF_DIAGONAL_ENDBOTTOMRIGHT = BF_DIAGONAL | BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_MIDDLE = 0x800;
constexpr UINT BF_SOFT = 0x1000;
// Asks DrawEdge to shrink the caller's rectangle to the area inside the edges, so keep a copy if
// the outer bounds are needed later.
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// ---- DrawFrameControl ------------------------------------------------------------------------------
constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFC_POPUPMENU = 5;

// The low DFCS values have meaning only together with the DFC type: 0x1 is minimise for a caption,
// a check mark for a menu and the down arrow for a scroll bar.
constexpr UINT DFCS_CAPTIONCLOSE = 0x0;
constexpr UINT DFCS_CAPTIONMIN = 0x1;
constexpr UINT DFCS_CAPTIONMAX = 0x2;
constexpr UINT DFCS_CAPTIONRESTORE = 0x3;
constexpr UINT DFCS_CAPTIONHELP = 0x4;
constexpr UINT DFCS_MENUARROW = 0x0;
constexpr UINT DFCS_MENUCHECK = 0x1;
constexpr UINT DFCS_MENUBULLET = 0x2;
constexpr UINT DFCS_MENUARROWRIGHT = 0x4;
constexpr UINT DFCS_SCROLLUP = 0x0;
constexpr UINT DFCS_SCROLLDOWN = 0x1;
constexpr UINT DFCS_SCROLLLEFT = 0x2;
constexpr UINT DFCS_SCROLLRIGHT = 0x3;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x5;
constexpr UINT DFCS_SCROLLSIZEGRIP = 0x8;
constexpr UINT DFCS_SCROLLSIZEGRIPRIGHT = 0x10;
constexpr UINT DFCS_BUTTONCHECK = 0x0;
constexpr UINT DFCS_BUTTONRADIOIMAGE = 0x1;
constexpr UINT DFCS_BUTTONRADIOMASK = 0x2;
constexpr UINT DFCS_BUTTONRADIO = 0x4;
constexpr UINT DFCS_BUTTON3STATE = 0x8;
constexpr UINT DFCS_BUTTONPUSH = 0x10;
// From here on the values are independent state bits that can be added to a shape: a pressed push
// button is 0x10 | 0x200 = 0x210.
constexpr UINT DFCS_INACTIVE = 0x100;
constexpr UINT DFCS_PUSHED = 0x200;
constexpr UINT DFCS_CHECKED = 0x400;
constexpr UINT DFCS_TRANSPARENT = 0x800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// ---- system colour indices -------------------------------------------------------------------------
constexpr Integer COLOR_SCROLLBAR = 0;
constexpr Integer COLOR_BACKGROUND = 1;
constexpr Integer COLOR_ACTIVECAPTION = 2;
constexpr Integer COLOR_INACTIVECAPTION = 3;
constexpr Integer COLOR_MENU = 4;
constexpr Integer COLOR_WINDOW = 5;
constexpr Integer COLOR_WINDOWFRAME = 6;
constexpr Integer COLOR_MENUTEXT = 7;
constexpr Integer COLOR_WINDOWTEXT = 8;
constexpr Integer COLOR_CAPTIONTEXT = 9;
constexpr Integer COLOR_ACTIVEBORDER = 10;
constexpr Integer COLOR_INACTIVEBORDER = 11;
constexpr Integer COLOR_APPWORKSPACE = 12;
constexpr Integer COLOR_HIGHLIGHT = 13;
constexpr Integer COLOR_HIGHLIGHTTEXT = 14;
constexpr Integer COLOR_BTNFACE = 15;
constexpr Integer COLOR_BTNSHADOW = 16;
constexpr Integer COLOR_GRAYTEXT = 17;
constexpr Integer COLOR_BTNTEXT = 18;
constexpr Integer COLOR_INACTIVECAPTIONTEXT = 19;
constexpr Integer COLOR_BTNHIGHLIGHT = 20;
constexpr Integer COLOR_3DDKSHADOW = 21;
constexpr Integer COLOR_3DLIGHT = 22;
constexpr Integer COLOR_INFOTEXT = 23;
constexpr Integer COLOR_INFOBK = 24;
// Index 25 is skipped, so the range up to COLOR_ENDCOLORS is not contiguous.
constexpr Integer COLOR_HOTLIGHT = 26;
constexpr Integer COLOR_GRADIENTACTIVECAPTION = 27;
constexpr Integer COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr Integer COLOR_MENUHILIGHT = 29;
constexpr Integer COLOR_MENUBAR = 30;
constexpr Integer COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr Integer COLOR_3DFACE = COLOR_BTNFACE;
constexpr Integer COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr Integer COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr Integer COLOR_ENDCOLORS = COLOR_MENUBAR;

// Equal to CLR_NONE, so the context decides the meaning. Its top byte is set, which keeps it
// distinct from ordinary RGB values, including white at 0x00FFFFFF.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// ---- fonts -----------------------------------------------------------------------------------------
constexpr Byte ANSI_CHARSET = 0;
constexpr Byte DEFAULT_CHARSET = 1;
constexpr Byte SYMBOL_CHARSET = 2;
constexpr Byte MAC_CHARSET = 77;
constexpr Byte SHIFTJIS_CHARSET = 128;
constexpr Byte HANGEUL_CHARSET = 129;
constexpr Byte JOHAB_CHARSET = 130;
constexpr Byte GB2312_CHARSET = 134;
constexpr Byte CHINESEBIG5_CHARSET = 136;
constexpr Byte GREEK_CHARSET = 161;
constexpr Byte TURKISH_CHARSET = 162;
constexpr Byte VIETNAMESE_CHARSET = 163;
constexpr Byte HEBREW_CHARSET = 177;
constexpr Byte ARABIC_CHARSET = 178;
constexpr Byte BALTIC_CHARSET = 186;
constexpr Byte RUSSIAN_CHARSET = 204;
constexpr Byte THAI_CHARSET = 222;
constexpr Byte EASTEUROPE_CHARSET = 238;
constexpr Byte OEM_CHARSET = 255;

constexpr Integer FW_DONTCARE = 0;
constexpr Integer FW_THIN = 100;
constexpr Integer FW_LIGHT = 300;
constexpr Integer FW_NORMAL = 400;
constexpr Integer FW_MEDIUM = 500;
constexpr Integer FW_SEMIBOLD = 600;
constexpr Integer FW_BOLD = 700;
constexpr Integer FW_HEAVY = 900;

constexpr Byte DEFAULT_PITCH = 0;
// As a requested pitch, 1 means fixed width. The same bit in tmPitchAndFamily means the opposite,
// so the two fields cannot be compared directly.
constexpr Byte FIXED_PITCH = 1;
constexpr Byte VARIABLE_PITCH = 2;
constexpr Byte FF_DONTCARE = 0x00;
constexpr Byte FF_ROMAN = 0x10;
constexpr Byte FF_SWISS = 0x20;
constexpr Byte FF_MODERN = 0x30;
// tmPitchAndFamily bits.
constexpr Byte TMPF_FIXED_PITCH = 0x01;  // set for VARIABLE-pitch fonts (the platform's historic naming)
constexpr Byte TMPF_VECTOR = 0x02;
constexpr Byte TMPF_TRUETYPE = 0x04;

struct TTextMetric {
  // Height is ascent plus descent and already includes internal leading; external leading is
  // extra. With ascent 13, descent 3 and external leading 1, the height is 16 and the line spacing
  // 17.
  Integer tmHeight = 0;
  Integer tmAscent = 0;
  Integer tmDescent = 0;
  Integer tmInternalLeading = 0;
  Integer tmExternalLeading = 0;
  Integer tmAveCharWidth = 0;
  Integer tmMaxCharWidth = 0;
  Integer tmWeight = 0;
  Integer tmOverhang = 0;
  Integer tmDigitizedAspectX = 96;
  Integer tmDigitizedAspectY = 96;
  WideChar tmFirstChar = QChar(0x20);
  WideChar tmLastChar = QChar(0xFFFC);
  WideChar tmDefaultChar = QChar(0x1F);
  WideChar tmBreakChar = QChar(0x20);
  Byte tmItalic = 0;
  Byte tmUnderlined = 0;
  Byte tmStruckOut = 0;
  // Packs pitch bits into the low four bits and the font family into the high four. Mask with 0xF0
  // before comparing with an FF_ value.
  Byte tmPitchAndFamily = 0;
  Byte tmCharSet = 0;
};
using TEXTMETRIC = TTextMetric;
using TTextMetricW = TTextMetric;

// ---- device-context functions ----------------------------------------------------------------------
// Colours and modes of the context.
COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);
COLORREF SetBkColor(HDC DC, COLORREF Color);
COLORREF GetBkColor(HDC DC);
Integer SetBkMode(HDC DC, Integer Mode);
Integer GetBkMode(HDC DC);
UINT SetTextAlign(HDC DC, UINT Align);
UINT GetTextAlign(HDC DC);
Integer SetROP2(HDC DC, Integer Rop2);
Integer GetROP2(HDC DC);
Integer SetTextCharacterExtra(HDC DC, Integer Extra);
Integer GetTextCharacterExtra(HDC DC);
Integer SetStretchBltMode(HDC DC, Integer Mode);
Integer GetStretchBltMode(HDC DC);
COLORREF GetNearestColor(HDC DC, COLORREF Color);

// Text.
BOOL GetTextMetrics(HDC DC, TTextMetric* Metrics);
BOOL GetTextExtentPoint32(HDC DC, const String& Text, Integer Count, TSize* Size);
// Cumulative extents after each character in Dx (Count entries), characters fitting in MaxExtent in Fit
// (when Fit is given). Either pointer may be null.
BOOL GetTextExtentExPoint(HDC DC, const String& Text, Integer Count, Integer MaxExtent, Integer* Fit, Integer* Dx,
                          TSize* Size);
Integer GetTextFace(HDC DC, String* FaceName);
BOOL TextOut(HDC DC, Integer X, Integer Y, const String& Text, Integer Count);
// Dx holds the advance of each character, not running totals. Cumulative extents from
// GetTextExtentExPoint must be differenced first: 7, 12, 18 become 7, 5, 6.
BOOL ExtTextOut(HDC DC, Integer X, Integer Y, UINT Options, const TRect* Rect, const String& Text, UINT Count,
                const Integer* Dx);
// Count -1 (or beyond the text) draws the whole text. A non-const Text is rewritten for DT_MODIFYSTRING.
Integer DrawText(HDC DC, const String& Text, Integer Count, TRect* Rect, UINT Format);
// Overload resolution picks this version for any modifiable String variable, whatever the format
// flags. Literals, temporaries and const strings bind to the const version.
Integer DrawText(HDC DC, String& Text, Integer Count, TRect* Rect, UINT Format);
Integer DrawTextEx(HDC DC, const String& Text, Integer Count, TRect* Rect, UINT Format, DRAWTEXTPARAMS* Params);
Integer DrawTextEx(HDC DC, String& Text, Integer Count, TRect* Rect, UINT Format, DRAWTEXTPARAMS* Params);

// Lines and shapes (pen and brush of the canvas).
BOOL MoveToEx(HDC DC, Integer X, Integer Y, TPoint* Old);
BOOL LineTo(HDC DC, Integer X, Integer Y);
BOOL GetCurrentPositionEx(HDC DC, TPoint* Point);
BOOL Polyline(HDC DC, const TPoint* Points, Integer Count);
// Points is one flat array divided by Counts: counts of 3 and 2 use points 0 to 2 for the first
// line and 3 to 4 for the second. Points must hold at least the sum of the counts.
BOOL PolyPolyline(HDC DC, const TPoint* Points, const DWORD* Counts, DWORD PolyCount);
BOOL Polygon(HDC DC, const TPoint* Points, Integer Count);
BOOL Rectangle(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom);
BOOL Ellipse(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom);
// W and H are the full width and height of the corner ellipse, so W = 10 gives a horizontal radius
// of 5.
BOOL RoundRect(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer W, Integer H);
// The last two points need not lie on the curve; they define rays from the centre of the bounding
// box that mark where the arc starts and ends.
BOOL Arc(HDC DC, Integer L, Integer T, Integer R, Integer B, Integer X3, Integer Y3, Integer X4, Integer Y4);
BOOL Pie(HDC DC, Integer L, Integer T, Integer R, Integer B, Integer X3, Integer Y3, Integer X4, Integer Y4);
BOOL Chord(HDC DC, Integer L, Integer T, Integer R, Integer B, Integer X3, Integer Y3, Integer X4, Integer Y4);
Integer FillRect(HDC DC, const TRect* Rect, HBRUSH Brush);
Integer FrameRect(HDC DC, const TRect* Rect, HBRUSH Brush);
BOOL InvertRect(HDC DC, const TRect* Rect);
// Dotted XOR frame: drawing it twice restores the pixels.
BOOL DrawFocusRect(HDC DC, const TRect* Rect);
BOOL DrawEdge(HDC DC, TRect* Rect, UINT Edge, UINT Flags);
BOOL DrawFrameControl(HDC DC, TRect* Rect, UINT Type, UINT State);
COLORREF GetPixel(HDC DC, Integer X, Integer Y);
COLORREF SetPixel(HDC DC, Integer X, Integer Y, COLORREF Color);

// Block transfers.
BOOL PatBlt(HDC DC, Integer X, Integer Y, Integer W, Integer H, DWORD Rop);
BOOL BitBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc, DWORD Rop);
BOOL StretchBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc, Integer WSrc,
                Integer HSrc, DWORD Rop);
BOOL AlphaBlend(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc, Integer WSrc,
                Integer HSrc, BLENDFUNCTION Blend);
// Copies Src leaving out the pixels of TransparentColor.
BOOL TransparentBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc,
                    Integer WSrc, Integer HSrc, UINT TransparentColor);

// Regions (device coordinates). Free a region with DeleteObject.
HRGN CreateRectRgn(Integer Left, Integer Top, Integer Right, Integer Bottom);
HRGN CreateRectRgnIndirect(const TRect& Rect);
HRGN CreateEllipticRgn(Integer Left, Integer Top, Integer Right, Integer Bottom);
HRGN CreatePolygonRgn(const TPoint* Points, Integer Count, Integer FillMode);
// Dest is a pointer passed by value, so the call cannot hand back a new region. Create a region
// first, even an empty one, to receive the result.
Integer CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, Integer Mode);
Integer OffsetRgn(HRGN Rgn, Integer DX, Integer DY);
Integer GetRgnBox(HRGN Rgn, TRect* Rect);
BOOL PtInRegion(HRGN Rgn, Integer X, Integer Y);
BOOL RectInRegion(HRGN Rgn, const TRect* Rect);
BOOL EqualRgn(HRGN A, HRGN B);
// The region's shape for the window layer (nullptr for no region).
const QRegion* RegionShape(HRGN Rgn);
// The static pointer type selects the overload, so a bare nullptr is ambiguous and does not
// compile.
BOOL DeleteObject(HRGN Rgn);
BOOL DeleteObject(HBRUSH Brush);
BOOL DeleteObject(HPEN Pen);
BOOL DeleteObject(HFONT Font);
HBRUSH CreateSolidBrush(COLORREF Color);
HPEN CreatePen(Integer Style, Integer Width, COLORREF Color);

// Clipping. A null region removes clipping. Rectangles are logical coordinates.
Integer SelectClipRgn(HDC DC, HRGN Rgn);
Integer ExtSelectClipRgn(HDC DC, HRGN Rgn, Integer Mode);
// 1 and a copy in Rgn when the context clips, 0 when it does not, -1 on error.
Integer GetClipRgn(HDC DC, HRGN Rgn);
Integer GetClipBox(HDC DC, TRect* Rect);
Integer IntersectClipRect(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom);
Integer ExcludeClipRect(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom);
Integer OffsetClipRgn(HDC DC, Integer DX, Integer DY);
BOOL RectVisible(HDC DC, const TRect* Rect);
BOOL PtVisible(HDC DC, Integer X, Integer Y);

// State stack: SaveDC returns the new depth; RestoreDC with a negative index counts back from the top.
Integer SaveDC(HDC DC);
// A positive index names a depth returned by SaveDC, and restoring it also discards the states
// saved above it. After three saves from an empty stack, -1 returns to the third and 1 to the
// first.
BOOL RestoreDC(HDC DC, Integer SavedDC);

// Mapping modes and transforms.
Integer SetMapMode(HDC DC, Integer Mode);
Integer GetMapMode(HDC DC);
// Extents form a ratio: device x = (x - window origin) * viewport extent / window extent +
// viewport origin. With window extent 100, viewport extent 200, window origin 0 and viewport
// origin 10, x = 50 maps to 110. Choose a scalable mapping mode first, because the fixed modes
// ignore new extents.
BOOL SetWindowExtEx(HDC DC, Integer X, Integer Y, TSize* Old);
BOOL GetWindowExtEx(HDC DC, TSize* Size);
BOOL SetViewportExtEx(HDC DC, Integer X, Integer Y, TSize* Old);
BOOL GetViewportExtEx(HDC DC, TSize* Size);
BOOL SetWindowOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old);
BOOL GetWindowOrgEx(HDC DC, TPoint* Point);
BOOL SetViewportOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old);
BOOL GetViewportOrgEx(HDC DC, TPoint* Point);
BOOL OffsetWindowOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old);
BOOL OffsetViewportOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old);
// Converts the array in place, so keep a copy if the logical points are still needed.
BOOL LPtoDP(HDC DC, TPoint* Points, Integer Count);
BOOL DPtoLP(HDC DC, TPoint* Points, Integer Count);
Integer SetGraphicsMode(HDC DC, Integer Mode);
Integer GetGraphicsMode(HDC DC);
// Fails (returns 0) unless the graphics mode is GM_ADVANCED.
BOOL SetWorldTransform(HDC DC, const XFORM* Form);
BOOL GetWorldTransform(HDC DC, XFORM* Form);
BOOL ModifyWorldTransform(HDC DC, const XFORM* Form, DWORD Mode);
DWORD SetLayout(HDC DC, DWORD Layout);
DWORD GetLayout(HDC DC);

Integer GetDeviceCaps(HDC DC, Integer Index);

// The active visual style's colour for a COLOR_* index (0 for an unknown index).
DWORD GetSysColor(Integer Index);
