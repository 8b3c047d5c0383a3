// The bottom layer of the grid library: one place for the platform and framework services the other
// units call (messages, rectangles, text output and measurement, locale comparison, bookmarks,
// cursors, tick counts) and the small base classes the library derives from.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/db/DB.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/TypInfo.h"
#include "framework/rtl/Variants.h"
#include "framework/rtl/WinApi.h"

class TCustomForm;

// ---- base classes ---------------------------------------------------------------------------------------

// Common base of the library's custom-drawn windowed controls.
class TCustomControlEh : public TCustomControl {
  DECLARE_CLASS(TCustomControlEh, TCustomControl)
 public:
  explicit TCustomControlEh(TComponent* AOwner) : TCustomControl(AOwner) {}
};

// Fields found by a data set's field-list lookup; never owns them.
class TFieldListEh : public TList {
  DECLARE_CLASS(TFieldListEh, TList)
 public:
  TField* Fields(Integer Index) const { return static_cast<TField*>(Items(Index)); }
};

// Object list that does not own its objects unless asked to.
class TObjectListEh : public TObjectList {
  DECLARE_CLASS(TObjectListEh, TObjectList)
 public:
  TObjectListEh() : TObjectList(false) {}
  explicit TObjectListEh(bool AOwnsObjects) : TObjectList(AOwnsObjects) {}
  TObjectListEh(TComponent*) = delete;
  using TListSortCompareEh = std::function<Integer(TObject* Item1, TObject* Item2)>;
  void Sort(const TListSortCompareEh& Compare);
  using TList::Sort;
};

// Memory stream that grows in steps of 2 * HalfMemoryDelta bytes (a power of two).
class TMemoryStreamEh : public TMemoryStream {
  DECLARE_CLASS(TMemoryStreamEh, TMemoryStream)
 public:
  TMemoryStreamEh() = default;
  Integer HalfMemoryDelta() const { return FHalfMemoryDelta; }
  void SetHalfMemoryDelta(Integer Value) { FHalfMemoryDelta = Value; }

 protected:
  Pointer Realloc(Int64& NewCapacity) override;

 private:
  Integer FHalfMemoryDelta = 4096;
};

// An object reference carried by an interface (kept alive by reference counting; the object is not owned).
struct IObjectRefInterface : public virtual IInterface {
  DECLARE_IID("{8FF448B0-EF45-454A-91EA-15648D848A63}")
  virtual TObject* GetRefObject() = 0;
};

class TInterfacedObjectWrapper : public TInterfacedObject, public IObjectRefInterface {
  DECLARE_CLASS(TInterfacedObjectWrapper, TInterfacedObject)
 public:
  explicit TInterfacedObjectWrapper(TObject* ARefObject = nullptr) : FRefObject(ARefObject) {}
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return TInterfacedObject::_AddRef(); }
  Integer _Release() override { return TInterfacedObject::_Release(); }
  TObject* GetRefObject() override { return FRefObject; }
  TObject* RefObject() const { return FRefObject; }

 private:
  TObject* FRefObject;
};

// Options of DrawTextWithOptionsEh. Layout is the text layout as a number: 0 top, 1 centre, 2 bottom.
enum TTextWrapModeEh : Byte { twmNoneEh, twmWordWrapEh, twmSingleLineEh };
struct TDrawTextOptionsEh {
  TAlignment Alignment = taLeftJustify;
  Byte Layout = 0;
  TTextWrapModeEh WrapMode = twmNoneEh;
  bool Opaque = false;
  bool RightToLeft = false;
  bool EndEllipsis = false;
};

// ---- windows and messages ----------------------------------------------------------------------------------
void NoOpProcEh();
void FreeObjectEh(TObject* Obj);
DWORD SetLayoutEh(HDC DC, DWORD Layout);
void OutputDebugStringEh(const String& Text);
LRESULT SendMessageEh(HWND Wnd, UINT Msg, WPARAM WParam, void* LParam);
bool InvalidateRectEh(HWND Wnd, const TRect* Rect, bool Erase);
bool ValidateRectEh(HWND Wnd, const TRect* Rect);
bool ScrollWindowExEh(HWND Wnd, Integer DX, Integer DY, const TRect* ScrollRect, const TRect* ClipRect,
                      HRGN UpdateRegion, UINT Flags);
HWND SetFocusEh(HWND Wnd);
bool IsChildEh(HWND Parent, HWND Wnd);
void PostQuitMessageEh(Integer ExitCode);
LONG GetMessageTimeEh();
// (0, 0) when the position is not available.
TPoint GetCursorPosEh();
void RecreateWndEh(TWinControl* Control);
// Removes one queued Msg of the window; a removed WM_QUIT is posted again.
void RemovePendingMessageEh(HWND Wnd, UINT Msg);
void GetEditSelEh(HWND Wnd, Integer& StartPos, Integer& EndPos);
void SetEditSelEh(TWinControl* Control, Integer StartPos, Integer EndPos);
// Character index at the caret of an edit control.
Integer GetCaretCharIndexEh(TWinControl* Control);
// Millisecond tick count of the 32-bit clock, zero-extended (wraps after about 49.7 days).
Int64 GetTickCountEh();
// First day of the week of the user locale, 0 = Monday .. 6 = Sunday.
Integer GetLocaleFirstDayOfWeekEh();
// Pins the first weekday the calendars use (0 = Monday .. 6 = Sunday); -1 returns to the locale's.
void SetLocaleFirstDayOfWeekEh(Integer Value);
// EOutOfResources "Cannot load cursor resource" when there is no such cursor.
HCURSOR LoadCursorEh(THandle Instance, const String& Name);
// Loads a cursor resource into the first free index of Screen's cursor table and returns the index.
Integer LoadRegisterCursorEh(const String& Name);
// A bitmap resource (nullptr when missing); the caller owns it.
HBITMAP LoadBitmapEh(THandle Instance, const String& Name);
void LoadBitmapFromResourceNameEh(TBitmap* Bitmap, THandle Instance, const String& ResName);
TColor RGBEh(Byte Red, Byte Green, Byte Blue);
void SetDropShadowClassStyleEh(TCustomForm* Form, TCreateParams& Params, bool DropShadow);

// ---- rectangles, points and message records ------------------------------------------------------------------
void EmptyRectEh(TRect& Rect);
TRect EmptyRectEh();
bool IsRectEmptyEh(const TRect& Rect);
TRect OffsetRectSidesEh(const TRect& Src, Integer dLeft, Integer dTop, Integer dRight, Integer dBottom);
void MoveRectToEh(TRect& Rect, Integer X, Integer Y);
void MoveRectToEh(TRect& Rect, const TPoint& P);
void CopyRectEh(TRect& Dest, const TRect& Source);
void CopyMessageEh(TMessage& Dest, const TMessage& Source);
// A point packed as low word X, high word Y (each sign-extended).
TPoint SmallPointToPointEh(LongInt Packed);
LPARAM SmallPointToLParamEh(const TSmallPoint& P);
TSmallPoint LParamToSmallPointEh(LPARAM Value);
// Object references travel in WParam/LParam as full 64-bit values.
NativeInt ObjectToIntPtrEh(TObject* Obj);
void RectLPtoDPEh(HDC DC, TRect& Rect);
HRGN CreatePolygonRgnEh(const TPoint* Points, Integer Count, Integer FillMode);
TRect GetControlClientRectEh(TWinControl* Control);

// ---- text, fonts and canvases ----------------------------------------------------------------------------------
// The library's shared measuring canvas (created on the first call, freed at shutdown).
TCanvas* GetScreenCanvasEh();
void FreeScreenCanvasEh();
Integer GetFontSizeEh(TFont* Font, TCanvas* Canvas);
Integer GetFontPixelHeightEh(TFont* Font);
// tmHeight of Font (plus tmExternalLeading when asked), measured on Canvas or on the screen canvas.
Integer GetFontTextHeightEh(TCanvas* Canvas, TFont* Font, bool WithExternalLeading);
void GetTextMetricsEh(TCanvas* Canvas, TTextMetric& TextMetric);
// Extents receives the cumulative width after each character.
void GetTextExtentExPointEh(TCanvas* Canvas, const String& Text, TSize& Size, std::vector<Integer>& Extents);
Integer GetTextCharCountEh(const String& Text);
Integer NextCharIndexEh(const String& Text, Integer Index);
Integer DrawTextEh(HDC DC, const String& Text, Integer Count, TRect& Rect, UINT Format);
Integer DrawTextExEh(HDC DC, const String& Text, TRect& Rect, UINT Format, DRAWTEXTPARAMS* DrawTextParams);
Integer DrawTextExNoParamsEh(HDC DC, const String& Text, TRect& Rect, UINT Format);
bool ExtTextOutEh(HDC DC, Integer X, Integer Y, UINT Options, const TRect* Rect, const String& Text, Integer Count);
void PolyPolylineEh(TCanvas* Canvas, const TPoint* Points, const DWORD* Counts, Integer CountOfCounts);
void DrawTextInRectEh(TCanvas* Canvas, const String& Text, const TRect& Rect);
void DrawTextWithOptionsEh(TCanvas* Canvas, const String& Text, const TRect& Rect, const TDrawTextOptionsEh& Options,
                           const TRect& ClipRect);
Char GetMiddleDotCharEh();

// ---- strings, Variants and data sets -------------------------------------------------------------------------
bool CharInSetEh(Char C, const QByteArray& CharSet);
bool IsLeadByteCharEh(Char C);
String AnsiUpperCaseEh(const String& S);
String AnsiLowerCaseEh(const String& S);
Integer AnsiCompareStrEh(const String& S1, const String& S2);
Integer AnsiCompareTextEh(const String& S1, const String& S2);
// Locale comparison of at most MaxLen characters (0: whole strings): -1, 0 or 1.
Integer CompareStringLenEh(const String& S1, const String& S2, Integer MaxLen, bool IgnoreCase);
String PWideCharToStrEh(const char16_t* Buffer);
char16_t* WideStrCopyEh(char16_t* Dest, const char16_t* Source);
String VarToWideStrEh(const Variant& V);
void VarArrayRedimEh(Variant& V, Integer HighBound);
// The reference is kept by an interfaced wrapper inside V; the object itself is not owned.
void RefObjectToVarEh(TObject* Obj, Variant& V);
Variant RefObjectToVarEh(TObject* Obj);
// nullptr for Null and Unassigned; EInvalidCast for a Variant without an object reference.
TObject* VarToRefObjectEh(const Variant& V);
Integer DataSetCompareBookmarksEh(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2);
bool DataSetBookmarkValidEh(TDataSet* DataSet, const TBookmark& Bookmark);
// The data set of the TDataSource held by an object property; nullptr on any problem.
TDataSet* GetDataSetOfDataSourcePropEh(TObject* Instance, PPropInfo PropInfo);
