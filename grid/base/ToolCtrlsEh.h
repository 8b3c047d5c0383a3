// Shared services of the grid library's tool unit: text output and layout, search-hit highlighting,
// images and tree glyphs, gradients and colour arithmetic; Variant, number and date helpers; data-set
// helpers and value lists; the bookmark list of selected rows; the sort-order list parser.
//
// Text layouts are passed as numbers (0 top, 1 centre, 2 bottom), the values of the framework's
// TTextLayout. Positions that callers see count from 1 where the routine says so.
#pragma once

#include <array>

#include <functional>
#include <vector>

#include "framework/controls/ActnList.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Timers.h"
#include "framework/db/DB.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Variants.h"
#include "grid/base/DynVarsEh.h"
#include "grid/base/GridLibVCL.h"

// ==== text, drawing and colour helpers ===================================================================

// One line of a text laid out into a width: 0-based start, characters (trailing space or line break
// included), pixel width and the line height.
struct TTextLineEh {
  Integer Start = 0;
  Integer Length = 0;
  Integer Width = 0;
  Integer Height = 0;
};
using TTextLinesEh = std::vector<TTextLineEh>;

enum TProgressBarTextTypeEh : Byte { pbttAsValue, pbttAsPercent };
enum TProgressBarFrameFigureTypeEh : Byte { pbfftRectangle, pbfftRoundRect };
enum TProgressBarFrameSizeTypeEh : Byte { pbfstFull, pbfstVal };

struct TProgressBarParamsEh {
  bool ShowText = true;
  TProgressBarTextTypeEh TextType = pbttAsPercent;
  Byte TextDecimalPlaces = 0;
  TAlignment TextAlignment = taCenter;
  TProgressBarFrameFigureTypeEh FrameFigureType = pbfftRectangle;
  TProgressBarFrameSizeTypeEh FrameSizeType = pbfstVal;
  Byte Indent = 1;
  String FontName;
  TColor FontColor = clWindowText;
  Integer FontSize = 8;
  TFontStyles FontStyle;
};

enum TTreeViewGlyphStyleEh { tvgsDefaultEh, tvgsClassicEh, tvgsThemedEh, tvgsExplorerThemedEh };

// Search options of the grid's text search.
enum TLocateTextOptionEh {
  ltoCaseInsensitiveEh,
  ltoAllFieldsEh,
  ltoMatchFormatEh,
  ltoIgnoteCurrentPosEh,
  ltoStopOnEscapeEh,
  ltoInsideSelectionEh,
  ltoRestartAfterLastHitEh,
  ltoWholeWordsEh,
  ltoStopKeyMessageEh
};
using TLocateTextOptionsEh = TSet<TLocateTextOptionEh, 16>;
enum TLocateTextDirectionEh { ltdUpEh, ltdDownEh, ltdAllEh };
enum TLocateTextMatchingEh { ltmAnyPartEh, ltmWholeEh, ltmFromBegingEh };

// Small types the grid, its tools and the edit controls share.
enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
ENUM_TYPEINFO(TSortMarkerEh, smNoneEh, smDownEh, smUpEh)
enum TSortOrderEh { soAscEh, soDescEh };
ENUM_TYPEINFO(TSortOrderEh, soAscEh, soDescEh)
// When an edit button's face is drawn behind its glyph.
enum TEditButtonDrawBackTimeEh { edbtAlwaysEh, edbtNeverEh, edbtWhenHotEh };
ENUM_TYPEINFO(TEditButtonDrawBackTimeEh, edbtAlwaysEh, edbtNeverEh, edbtWhenHotEh)
// How a drop-down list filters its rows by the typed text.
enum TLSAutoFilterTypeEh { lsftBeginsWithEh, lsftContainsEh };
ENUM_TYPEINFO(TLSAutoFilterTypeEh, lsftBeginsWithEh, lsftContainsEh)

// The characters that delimit whole words in FindTextPosEh.
const String& WholeWordDelimitersEh();

// Text output. Layout: 0 top, 1 centre, 2 bottom.
void WriteTextEh(TCanvas* ACanvas, const TRect& ARect, bool FillRect, Integer DX, Integer DY, const String& Text,
                 TAlignment Alignment, Integer Layout, bool WordWrap, bool EndEllipsis, Integer LeftMarg,
                 Integer RightMarg, bool RightToLeft, bool SingleLine);
// The text turned 90 degrees counter-clockwise (reading bottom to top).
void WriteRotatedTextEh(TCanvas* ACanvas, const TRect& ARect, bool FillRect, Integer DX, Integer DY, const String& Text,
                        TAlignment Alignment, Integer Layout, bool WordWrap, bool EndEllipsis);
void WriteTextSimpleEh(TCanvas* ACanvas, const TRect& ARect, Integer DX, TAlignment Alignment, const String& Text,
                       Integer DY);
// Text, or its beginning followed by "..." so that it fits MaxWidth.
String TrimTextToWidthEh(const String& Text, TCanvas* Canvas, Integer MaxWidth);
// Single-line width measured by DrawText (covers the overhang of bold and italic fonts).
Integer DrawTextWidthEh(TCanvas* Canvas, const String& Text);
// Line layout by measured character widths; Size is (widest line, lines * line height).
TTextLinesEh CalcTextLinesEh(TCanvas* Canvas, Integer MaxWidth, const String& Text, TSize& Size, bool WordWrap);
void CalcTextSizeEh(TCanvas* Canvas, Integer MaxWidth, const String& Text, TSize& Size, bool WordWrap);
// End (0-based, exclusive) of the line starting at Start; LineWidth receives its width.
Integer FindLineBreakEh(const String& Text, Integer Start, Integer MaxWidth, bool WordWrap,
                        const std::vector<Integer>& Widths, Integer& LineWidth);

// 1-based position of SubStr in S at or after StartPos (1-based), 0 when none.
Integer FindTextPosEh(const String& SubStr, const String& S, bool CaseInsensitive, Integer StartPos, bool WholeWords);
// The replaceable text search of the grid data tools (same inputs and result as FindTextPosEh);
// FindTextPosEh until the tools install their own.
using TFindTextPosProcEh = Integer (*)(const String& SubStr, const String& S, bool CaseInsensitive, Integer StartPos,
                                       bool WholeWords);
extern TFindTextPosProcEh FindTextPosHookEh;
// Every hit of SearchText in Text as 0-based positions (overlapping hits included).
bool FindAllTextPosEh(const String& Text, const String& SearchText, std::vector<Integer>& Positions, bool StartOnly,
                      bool WholeWords, bool CaseInsensitive);
bool IsRightToLeftTextEh(const String& Text, bool Default);
// Paints every hit of SearchText inside Text, as Text is laid out in ARect, on HighlightColor.
// HiddenCount receives the hits that lie outside the rectangle or on other lines.
void DrawHighlightedTextMatchesEh(TCanvas* Canvas, const TRect& ARect, const String& Text, const String& SearchText,
                                  bool StartOnly, bool WholeWords, bool CaseInsensitive, TColor HighlightColor,
                                  TAlignment Alignment, bool WordWrap, bool VCenter, Integer LeftMargin,
                                  Integer TopMargin, Integer& HiddenCount);
bool IsWorldTransformedEh(TCanvas* Canvas);
// Intersects the clip region with ARect; returns the previous region (nullptr when there was none).
HRGN SelectClipRectEh(TCanvas* Canvas, const TRect& ARect);
void RestoreClipRegionEh(TCanvas* Canvas, HRGN Region);
// A text drawn into a rectangle and clipped to it.
void DrawTextClippedEh(TCanvas* Canvas, const TRect& ARect, TAlignment Alignment, const String& Text, Integer DX = 2,
                       Integer DY = 2);

// Images and glyphs.
void DrawImageEh(TCustomImageList* ImageList, TBitmap* Bitmap, TCanvas* Canvas, const TRect& ARect, Integer Index,
                 Integer DX, Integer DY, TAlignment Alignment, const TRect& ClipRect, double Zoom, bool Enabled);
void DrawImageListItemEh(TCanvas* Canvas, const TRect& ARect, TCustomImageList* ImageList, Integer Index,
                         bool Selected);
void DrawImageListItemToDCEh(HDC DC, const TRect& ARect, TCustomImageList* ImageList, Integer Index, bool Selected);
// An image of the list centred in ARect, clipped to it when larger.
void DrawClippedImageEh(TCanvas* Canvas, const TRect& ARect, TCustomImageList* ImageList, Integer Index,
                        bool Enabled = true);
// One tree-view cell element, code 0..14.
void DrawTreeElementEh(TCanvas* Canvas, const TRect& ARect, Integer Element, TTreeViewGlyphStyleEh GlyphStyle,
                       bool SetColors, bool ShiftButtonLeft, double ScaleX, double ScaleY, bool DotPhase);
void DrawDottedLineEh(TCanvas* Canvas, TPoint Start, Integer Length, bool Phase, bool Horizontal);
// Vertical gradient: FromColor on the top row, ToColor on the bottom row.
void FillGradientEh(TCanvas* Canvas, const TRect& ARect, TColor FromColor, TColor ToColor);
// Points holds (start, end) pairs relative to Origin; the lines are graded from FromColor to ToColor.
void DrawGradientLinesEh(TCanvas* Canvas, const TPoint& Origin, const std::vector<TPoint>& Points, TColor FromColor,
                         TColor ToColor);
// Params may be nullptr (defaults). Colours clDefault and clNone as the cells use them.
void DrawProgressBarEh(TCanvas* Canvas, const TRect& ARect, TColor BarColor, const TProgressBarParamsEh* Params,
                       TColor BackColor, TColor FrameColor, double MaxValue, double MinValue, double Value);

// Colours (system colours are resolved first).
TColor MixColorsEh(TColor Color1, TColor Color2, double Amount);
TColor MixColorsByPercentEh(TColor Color1, TColor Color2, double Percent);
Integer ColorLuminanceEh(TColor Color);
TColor ColorToGrayEh(TColor Color);
TColor DarkerColorEh(TColor Color1, TColor Color2);
TColor ChangeColorLightnessEh(TColor Color, Integer Lightness);
COLORREF ImageListColorEh(TColor Color);
// The mean of both colours moved 60% toward 225 per channel; with Ungray pushed 25% further away from 122.
TColor BlendHighlightColorEh(TColor AColor, TColor GlassColor, bool Ungray);
TPoint InterpolatePointEh(const TPoint& P1, const TPoint& P2, double Fraction);
Integer IfThenIntEh(bool Condition, Integer A, Integer B);
bool PtInRectEh(const TRect& Rect, const TPoint& P);
void SwapIntegersEh(Integer& A, Integer& B);
bool ThemesEnabledEh();
bool ThemesEnabledVistaEh();
bool CustomStyleActiveEh();

// Font properties saved and put back (only those that differ are written back).
struct TFontDataEh {
  Integer Height = 0;
  TFontPitch Pitch = fpDefault;
  TFontStyles Style;
  TFontCharset Charset = 0;
  String Name;
  TColor Color = clWindowText;
};
void SaveFontDataEh(TFont* Font, TFontDataEh& Data);
void RestoreFontDataEh(const TFontDataEh& Data, TFont* Font);

// Posts Msg to the application window unless a message with that number already waits in the queue.
void PostMessageOnceEh(UINT Msg, WPARAM WParam, LPARAM LParam);

// The library's string list (change notification through OnChange).
class TStringListEh : public TStringList {
  DECLARE_CLASS(TStringListEh, TStringList)
 public:
  TStringListEh() = default;
  TStringListEh(TComponent*) = delete;
};

// ==== Variant, number and date helpers ==================================================================

using TVariantArrayEh = std::vector<Variant>;

enum TCalendarDateTimeUnitEh { cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh, cdtuSecondEh, cdtuAmPmEh };
using TCalendarDateTimeUnitsEh = TSet<TCalendarDateTimeUnitEh, 8>;
enum THoursTimeFormatEh { htfAmPm12hEh, htf24hEh };
enum TAmPmPosEh { appAmPmSuffixEh, appAmPmPrefixEh };

// Equality of values or of one-dimensional arrays of the same bounds; never raises.
bool VarEqualsEh(const Variant& V1, const Variant& V2);
// Ordering with Null first, element by element for arrays of the same bounds; vrNotEqual when the
// shapes differ.
TVariantRelationship VarCompareValueEh(const Variant& V1, const Variant& V2);
TVariantRelationship VarCompareNullFirstEh(const Variant& V1, const Variant& V2);
String VarArrayToStrEh(const Variant& V);
String VarToDisplayTextEh(const Variant& V);
// Texts in the culture-neutral format: decimal ".", dates year-month-day with "-", times with ":".
String FloatToSysStrEh(Extended Value);
void FloatToTextWithDotEh(String& Text, Extended Value);
String VarToSysStrEh(const Variant& V);
Variant SysStringToVariantEh(const String& Text, TVarType VarType);
bool VarIsNumericEh(const Variant& V);
String FormatFieldValueEh(const Variant& Value, TField* Field, const String& DisplayFormat);
// The text a masked edit with EditMask shows for Value.
String FormatMaskTextEh(const String& EditMask, const String& Value);
// Opens a gap of Amount elements at StartIndex / removes Amount elements at StartIndex.
void ArrayInsertRange(TVariantArrayEh& Extents, Integer StartIndex, Integer Amount);
void ArrayDeleteRange(TVariantArrayEh& Extents, Integer StartIndex, Integer Amount);

using TCompareIndexedProcEh = Integer (*)(void* Context, Integer I, Integer J);
using TExchangeIndexedProcEh = void (*)(void* Context, Integer I, Integer J);
// Quicksort over the index range L..R of any indexable data through the two callbacks.
void QuickSortIndexedEh(void* Context, Integer L, Integer R, TCompareIndexedProcEh Compare,
                        TExchangeIndexedProcEh Exchange);
Integer CompareStringListItemsEh(TStringList* List, Integer Index1, Integer Index2);
Integer StringsLocateEh(TStrings* Strings, const String& Text, TLocateOptions Options);
TCalendarDateTimeUnitsEh GetDateTimeFormatElementsEh(const String& Format);
void GetLocaleTimeFormatFlagsEh(THoursTimeFormatEh& HoursFormat, TAmPmPosEh& AmPmPos);
TDateTime DateTimeClearMillisecondsEh(TDateTime Value);
void ReplaceTimePartEh(TDateTime& DateTime, TDateTime NewTime);

namespace toolctrls_detail {
// The quicksort behind QuickSortIndexedEh and the bookmark list: the pivot tracked by index; the
// smaller part recursed, the larger looped, and a heap sort past a depth limit, so that no input makes
// it quadratic or exhausts the stack.
template <class Cmp, class Swp>
void HeapSortIndexed(Integer L, Integer R, Cmp& Compare, Swp& Exchange) {
  const Integer N = R - L + 1;
  auto Sift = [&](Integer Root, Integer End) {
    for (;;) {
      Integer Child = 2 * Root + 1;
      if (Child >= End) return;
      if (Child + 1 < End && Compare(L + Child, L + Child + 1) < 0) ++Child;
      if (Compare(L + Root, L + Child) >= 0) return;
      Exchange(L + Root, L + Child);
      Root = Child;
    }
  };
  for (Integer I = N / 2 - 1; I >= 0; --I) Sift(I, N);
  for (Integer End = N - 1; End > 0; --End) {
    Exchange(L, L + End);
    Sift(0, End);
  }
}

template <class Cmp>
Integer MedianOfThreeIndexed(Cmp& Compare, Integer A, Integer B, Integer C) {
  if (Compare(A, B) < 0) {
    if (Compare(B, C) < 0) return B;
    return Compare(A, C) < 0 ? C : A;
  }
  if (Compare(A, C) < 0) return A;
  return Compare(B, C) < 0 ? C : B;
}

// The pivot: the middle element of a short range; of a long one the median of three (or of nine)
// samples, so that sorted, reversed and organ-pipe data split near the middle.
template <class Cmp>
Integer PivotIndexed(Integer L, Integer R, Cmp& Compare) {
  const Integer M = L + (R - L) / 2;
  const Integer N = R - L + 1;
  if (N < 32) return M;
  if (N < 1024) return MedianOfThreeIndexed(Compare, L, M, R);
  const Integer S = N / 8;
  return MedianOfThreeIndexed(Compare, MedianOfThreeIndexed(Compare, L, L + S, L + 2 * S),
                              MedianOfThreeIndexed(Compare, M - S, M, M + S),
                              MedianOfThreeIndexed(Compare, R - 2 * S, R - S, R));
}

// Short ranges: insertion by adjacent exchanges (fewer comparisons and no pivot work).
constexpr Integer InsertionSortLimitIndexed = 16;

template <class Cmp, class Swp>
void InsertionSortIndexed(Integer L, Integer R, Cmp& Compare, Swp& Exchange) {
  for (Integer I = L + 1; I <= R; ++I)
    for (Integer J = I; J > L && Compare(J - 1, J) > 0; --J) Exchange(J - 1, J);
}

// A range already in order (or in strictly falling order, which is reversed) needs no partitioning; on
// unordered data the scan stops at the first step out of order.
template <class Cmp, class Swp>
bool SortedRunIndexed(Integer L, Integer R, Cmp& Compare, Swp& Exchange) {
  Integer I = L;
  while (I < R && Compare(I, I + 1) <= 0) ++I;
  if (I == R) return true;
  if (I != L) return false;
  while (I < R && Compare(I, I + 1) > 0) ++I;
  if (I != R) return false;
  for (Integer A = L, B = R; A < B; ++A, --B) Exchange(A, B);
  return true;
}

// Classic keeps the plain partition down to two elements, so that elements comparing equal end where the
// middle-pivot exchanges put them (the tree's sort promises that three equal children come out reversed).
template <class Cmp, class Swp>
void QuickSortIndexed(Integer L, Integer R, Cmp& Compare, Swp& Exchange, Integer Depth, bool Classic) {
  while (L < R) {
    if (!Classic && R - L < InsertionSortLimitIndexed) {
      InsertionSortIndexed(L, R, Compare, Exchange);
      return;
    }
    if (Depth-- <= 0) {
      HeapSortIndexed(L, R, Compare, Exchange);
      return;
    }
    Integer I = L, J = R, P = PivotIndexed(L, R, Compare);
    do {
      while (I < R && Compare(I, P) < 0) ++I;
      while (J > L && Compare(J, P) > 0) --J;
      if (I <= J) {
        if (I != J) Exchange(I, J);
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (J - L < R - I) {
      if (L < J) QuickSortIndexed(L, J, Compare, Exchange, Depth, Classic);
      L = I;
    } else {
      if (I < R) QuickSortIndexed(I, R, Compare, Exchange, Depth, Classic);
      R = J;
    }
  }
}

// The sorted-run check runs once over the whole range: inside the partitions it would rescan organ-pipe
// data at every level.
template <class Cmp, class Swp>
void QuickSortIndexedRange(Integer L, Integer R, Cmp&& Compare, Swp&& Exchange, bool Classic = false) {
  if (R <= L) return;
  if (!Classic && SortedRunIndexed(L, R, Compare, Exchange)) return;
  Integer Depth = 0;
  for (Integer N = R - L + 1; N > 1; N >>= 1) Depth += 2;
  QuickSortIndexed(L, R, Compare, Exchange, Depth + 8, Classic);
}
}  // namespace toolctrls_detail

// ==== data-set helpers and value lists ==================================================================

using TFieldsArrEh = std::vector<TField*>;

// Resolves the ";"-separated names (trimmed); a missing one raises "Field '%s' not found" for Component.
// The fields go into List when it is given.
void DataSetGetFieldListEh(TList* List, TDataSet* DataSet, TComponent* Component, const String& FieldNames);
TFieldsArrEh DataSetGetFieldsArrEh(TDataSet* DataSet, TComponent* Component, const String& FieldNames);
// One field's Value, or a 0-based Variant array of the fields' values.
Variant DataSetGetFieldValuesEh(const TFieldsArrEh& Fields);
// Null clears every named field; anything else goes to the data set's FieldValues.
void DataSetSetFieldValuesEh(TDataSet* DataSet, const String& FieldNames, const Variant& Value);
bool FieldsCanModifyEh(TFieldListEh* List);
bool AllFieldsSatisfyEh(const TFieldsArrEh& Fields);
bool IsNumericFieldTypeEh(TFieldType DataType);
bool IsTextFieldTypeEh(TFieldType DataType);

// The optional special first row of lookup lists (an entry for "no value" and the like).
class TSpecRowEh : public TPersistent {
  DECLARE_CLASS(TSpecRowEh, TPersistent)
 public:
  explicit TSpecRowEh(TPersistent* Owner = nullptr);
  ~TSpecRowEh() override;
  void Assign(TPersistent* Source) override;
  void BeginUpdate();
  void EndUpdate();
  TFont* DefaultFont() const;
  TColor DefaultColor() const;
  // The text of cell Index, empty outside the cells.
  String GetCellText(Integer Index) const;
  bool LocateKey(const Variant& KeyValue) const;

  const String& CellsText() const { return FCellsText; }
  void SetCellsText(const String& Value);
  TStrings* CellsStrings() const { return FCellsStrings.get(); }
  TColor Color() const;
  void SetColor(TColor Value);
  bool ColorAssigned() const { return FColorAssigned; }
  // Follows the owner's font until a font is set.
  TFont* Font();
  void SetFont(TFont* Value);
  bool FontAssigned() const { return FFontAssigned; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  bool ShowIfNotInKeyList() const { return FShowIfNotInKeyList; }
  void SetShowIfNotInKeyList(bool Value);
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value) { FSelected = Value; }
  Integer UpdateCount() const { return FUpdateCount; }

  TNotifyEvent OnChanged;

 protected:
  TPersistent* GetOwner() const override { return FOwner; }
  void Changed();

 private:
  void FontChanged(TObject* Sender);
  void SplitCellsText();

  std::unique_ptr<TStringList> FCellsStrings;
  String FCellsText;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  TPersistent* FOwner;
  bool FSelected = false;
  TShortCut FShortCut = 0x802E;
  bool FShowIfNotInKeyList = true;
  Integer FUpdateCount = 0;
  Variant FValue;
  bool FVisible = false;
  bool FColorAssigned = false;
  bool FFontAssigned = false;
};

using TDataEventEh = std::function<void(TDataEvent Event, NativeInt Info)>;

// A data link that reports the data events through OnDataEvent.
class TDataLinkEh : public TDataLink {
  DECLARE_CLASS(TDataLinkEh, TDataLink)
 public:
  void DataEvent(TDataEvent Event, NativeInt Info) override;
  TDataEventEh OnDataEvent;
};

// The value list of one field, as the in-memory table's filter lists ask for it.
struct IMemTableDataFieldValueListEh : public virtual IInterface {
  DECLARE_IID("{28F8194C-5FF3-42C4-87A6-8B3E06210FA6}")
  virtual TStrings* GetValues() = 0;
  virtual void SetFilter(const String& Filter) = 0;
};

// ---- side ownership -------------------------------------------------------------------------------------------
// A control may own a component that is not its child (a data source made for it at design time); the owned
// component knows its side owner and goes away with it.
struct ISideOwnerEh {
  virtual ~ISideOwnerEh() = default;
  // May a component assigned through the named property become side-owned?
  virtual bool CanSideOwnThroughProperty(const String& PropertyName) = 0;
  // Is the component of a kind this control side-owns?
  virtual bool CanSideOwnComponent(TComponent* Component) = 0;
};

struct ISideOwnedComponentEh {
  virtual ~ISideOwnedComponentEh() = default;
  // True when Component is the side owner (nullptr: the component may be side-owned and has no owner yet).
  virtual bool SideParentIs(TComponent* Component) = 0;
  virtual void AssignSideParent(TComponent* Component) = 0;
};

// ---- the in-memory table as the grids see it --------------------------------------------------------------
class TBMListEh;

enum TMTViewEventTypeEh { mtRowInsertedEh, mtRowChangedEh, mtRowDeletedEh, mtRowMovedEh, mtViewDataChangedEh };
enum TAggrFunctionEh { agfSumEh, agfCountEh, agfAvg, agfMin, agfMax };
using TAggrFunctionsEh = TSet<TAggrFunctionEh, 8>;
using TAggrResultArr = std::array<Variant, 5>;

// A calculated or lookup field whose value an in-memory table keeps with its row: computing the row's fields
// again does not clear it, and when CalcFieldCached answers True a posted row's value is kept for the row.
struct ICachedCalcFieldEh : public virtual IInterface {
  DECLARE_IID("{E564FFA8-A1D5-4A02-B64F-9E47F5C8F2DF}")
  virtual bool CalcFieldCached() = 0;
};

// Receives the row events of an in-memory table's view (rows 0-based, -1 when not applicable).
struct IMTEventReceiverEh : public virtual IInterface {
  DECLARE_IID("{60C6C1A2-A817-4043-885A-BDDC750587BD}")
  virtual void ReceiveViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) = 0;
};

// A view-event receiver that hands each event to its holder and clears the holder's pointer to the table when the
// table goes (the table keeps its receivers as plain components and notifies them as such).
class TMTViewEventCallbackEh : public TComponent, public IMTEventReceiverEh {
 public:
  using TCallback = std::function<void(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum)>;
  TMTViewEventCallbackEh(TCallback Callback, TDataSet*& Watched)
      : TComponent(nullptr), FCallback(std::move(Callback)), FWatched(Watched) {}
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<IMTEventReceiverEh>(this, IID, Obj) ? S_OK : TComponent::QueryInterface(IID, Obj);
  }
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  void ReceiveViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) override {
    FCallback(RowNum, Event, OldRowNum);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FWatched) FWatched = nullptr;
  }

 private:
  TCallback FCallback;
  TDataSet*& FWatched;
};

// An in-memory table's operations for data grids: reading any row without moving the cursor, tree nodes,
// extra filters, value lists, range aggregates, moving rows and view-event receivers.
struct IMemTableEh : public virtual IInterface {
  DECLARE_IID("{A8C3C87A-E556-4BDB-B8A7-5B33497D1624}")
  virtual Integer FetchRecords(Integer Count) = 0;
  virtual Integer GetInstantReadCurRow() = 0;
  virtual bool ReservedQuery() = 0;
  virtual bool ReadTreeNodeExpanded() = 0;
  virtual bool ReadTreeNodeHasVisibleChildren() = 0;
  virtual Integer ReadTreeNodeLevel() = 0;
  virtual Integer ReadPriorRowTreeLevel() = 0;
  virtual Integer ReadNextRowTreeLevel() = 0;
  virtual TObject* ReadCurrentRec() = 0;
  virtual Integer InstantReadIndexOfBookmark(const TBookmark& Bookmark) = 0;
  virtual Integer InstantReadRowCount() = 0;
  virtual Integer InstantReadViewRow() = 0;
  virtual bool LocalFilterCapability() = 0;
  virtual bool ViewIsTreeList() = 0;
  // An extra filter is an item of the table's filter collection; Update and Delete answer False for any other.
  virtual TCollectionItem* AddExtraFilter(const String& Filter, const TFilterRecordEvent& OnFilterRecord) = 0;
  virtual bool UpdateExtraFilter(TCollectionItem* Item, const String& Filter,
                                 const TFilterRecordEvent& OnFilterRecord) = 0;
  virtual bool DeleteExtraFilter(TCollectionItem* Item) = 0;
  virtual bool AncestorHasNextVisibleSibling(Integer Level) = 0;
  virtual bool AncestorHasPriorVisibleSibling(Integer Level) = 0;
  virtual bool GotoRec(TObject* Rec) = 0;
  virtual Integer SetRowTreeNodeExpanded(Integer RowNum, bool Expanded) = 0;
  virtual void CreateFieldValueList(const String& FieldName, TInterfacePtr<IMemTableDataFieldValueListEh>& List) = 0;
  virtual bool MoveRecords(TBMListEh* BookmarkList, Integer ToRecNo, Integer TreeLevel, bool CheckOnly) = 0;
  virtual String SingleCharWildcard() = 0;
  virtual String MultiCharWildcard() = 0;
  virtual bool BookmarkInVisibleView(const TBookmark& Bookmark) = 0;
  virtual void GetAggregatedValuesForRange(const TBookmark& FromBM, const TBookmark& ToBM, const String& FieldName,
                                           TAggrResultArr& ResultArr, TAggrFunctionsEh AggrFuncs) = 0;
  virtual void MTDisableControls() = 0;
  virtual void MTEnableControls(bool ForceUpdateState) = 0;
  virtual void InstantReadEnter(Integer RowNum) = 0;
  virtual void InstantReadLeave() = 0;
  virtual void AddEventReceiver(TComponent* Receiver) = 0;
  virtual void RemoveEventReceiver(TComponent* Receiver) = 0;
  virtual void AbortFilter() = 0;
};

// The sorted distinct texts of one field of a data set, read again only when asked after a change.
class TDatasetFieldValueListEh : public TInterfacedObject, public IMemTableDataFieldValueListEh {
  DECLARE_CLASS(TDatasetFieldValueListEh, TInterfacedObject)
 public:
  TDatasetFieldValueListEh();
  ~TDatasetFieldValueListEh() override;
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return TInterfacedObject::_AddRef(); }
  Integer _Release() override { return TInterfacedObject::_Release(); }

  TStrings* GetValues() override;
  TStrings* Values() { return GetValues(); }
  void SetFilter(const String& Filter) override;
  bool CaseSensitive() const { return FValues->CaseSensitive(); }
  void SetCaseSensitive(bool Value) { FValues->SetCaseSensitive(Value); }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const { return FDataSource->DataSet(); }
  void SetDataSet(TDataSet* Value);

 protected:
  virtual void DataSetEvent(TDataEvent Event, NativeInt Info);

 private:
  void RefreshValues();
  std::unique_ptr<TDataLinkEh> FDataLink;
  bool FDataObsoleted = true;
  std::unique_ptr<TDataSource> FDataSource;
  String FFieldName;
  std::unique_ptr<TStringList> FValues;
};

enum TMRUListSourceKindEh { lskMRUListItemsEh, lskDataSetFieldValuesEh };
ENUM_TYPEINFO(TMRUListSourceKindEh, lskMRUListItemsEh, lskDataSetFieldValuesEh)
class TMRUListEh;
using TMRUListFillAutogenItemsEventEh = std::function<void(TMRUListEh* Sender, TStrings* AutogenItems)>;
using TFilterMRUItemEventEh = std::function<void(TObject* Sender, bool& Accept)>;
using TSetCloseUpEventEh = std::function<void(TObject* Sender, bool Accept)>;
using TSetDropDownEventEh = std::function<void(TObject* Sender)>;

// The most-recently-used values of an edit or a grid column, with the filtering its drop-down uses.
class TMRUListEh : public TPersistent {
  DECLARE_CLASS(TMRUListEh, TPersistent)
 public:
  explicit TMRUListEh(TPersistent* AOwner = nullptr);
  ~TMRUListEh() override;
  void Assign(TPersistent* Source) override;
  // Moves an equal entry to the end or appends S, then drops the oldest entries beyond Limit.
  void Add(const String& S);
  // False when a key press waits in the queue and the filtering stopped for it.
  bool FilterItemsTo(TStrings* FilteredItems, const String& MaskText);
  virtual void CloseUp(bool Accept);
  virtual void DropDown();
  virtual void PrepareActiveItems();

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool AutoAdd() const { return FAutoAdd; }
  void SetAutoAdd(bool Value) { FAutoAdd = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  Integer Limit() const { return FLimit; }
  void SetLimit(Integer Value);
  TMRUListSourceKindEh ListSourceKind() const { return FListSourceKind; }
  void SetListSourceKind(TMRUListSourceKindEh Value) { FListSourceKind = Value; }
  Integer Rows() const { return FRows; }
  void SetRows(Integer Value) { FRows = Value; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  bool DroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool Value) { FDroppedDown = Value; }
  bool CancelIfKeyInQueue() const { return FCancelIfKeyInQueue; }
  void SetCancelIfKeyInQueue(bool Value) { FCancelIfKeyInQueue = Value; }
  TStrings* ActiveItems() const;

  TNotifyEvent OnActiveChanged;
  TMRUListFillAutogenItemsEventEh OnFillAutogenItems;
  TFilterMRUItemEventEh OnFilterItem;
  TSetCloseUpEventEh OnSetCloseUp;
  TSetDropDownEventEh OnSetDropDown;

 protected:
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  void TrimToLimit();
  bool FActive = false;
  bool FAutoAdd = true;
  std::unique_ptr<TStringList> FAutogenItems;
  bool FCancelIfKeyInQueue = true;
  bool FCaseSensitive = false;
  std::unique_ptr<TStringList> FItems;
  Integer FLimit = 100;
  TMRUListSourceKindEh FListSourceKind = lskMRUListItemsEh;
  TPersistent* FOwner;
  Integer FRows = 7;
  Integer FWidth = 0;
  bool FDroppedDown = false;
};

// ==== bookmark list of selected rows ====================================================================

using TBMListCompareEh = std::function<Integer(TDataSet* DataSet, const TBookmark& Item1, const TBookmark& Item2)>;

// The selected records of a data-aware grid as bookmarks, kept in the data set's record order.
// The data set comes from the virtual GetDataSet. A descendant that overrides Clear or UpdateState
// calls Clear() in its own destructor (the base destructor no longer reaches the overrides).
class TBMListEh : public TObject {
  DECLARE_CLASS(TBMListEh, TObject)
 public:
  TBMListEh() = default;
  ~TBMListEh() override;

  Integer Count() const { return Integer(FList.size()); }
  const TBookmark& GetItem(Integer Index) const { return FList[size_t(Index)]; }
  void SetItem(Integer Index, const TBookmark& Item) { FList[size_t(Index)] = Item; }
  const TBookmark& Items(Integer Index) const { return GetItem(Index); }
  void SetItems(Integer Index, const TBookmark& Item) { SetItem(Index, Item); }
  TDataSet* DataSet() { return GetDataSet(); }
  bool CurrentRowSelected();
  bool LinkActive() const { return FLinkActive; }

  // Deletes the listed records from the data set.
  void Delete();
  Integer IndexOf(const TBookmark& Item);
  // Binary search in record order; Index receives the position or the insertion point.
  bool Find(const TBookmark& Item, Integer& Index);
  // Re-sorts after the data changed; with DropInvalid drops the bookmarks the data set no longer has.
  bool Refresh(bool DropInvalid);
  void SelectAll();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  // The owner's data link opened or closed: the list empties.
  void SetLinkActive(bool Value);
  // Bookmarks none empty, unique and in record order; the cached search answer names its bookmark's place.
  // Raises on the first broken invariant.
  void CheckConsistency();

  virtual TDataSet* GetDataSet() { return nullptr; }
  virtual void Add(const TBookmark& Item);
  virtual void CustomSort(TDataSet* ADataSet, const TBMListCompareEh& Compare);
  // EListError "List index out of bounds (%d)" outside 0..Count.
  virtual void Insert(Integer Index, const TBookmark& Item);
  virtual void Invalidate() {}
  virtual void ListChanged();
  virtual void RaiseError(const String& Msg);
  virtual void Sort();
  virtual void SetCurrentRowSelected(bool Value);
  virtual void UpdateState() {}
  virtual bool DeleteBookmark(const TBookmark& Item);
  virtual void AppendBookmark(const TBookmark& Item);
  virtual void Clear();
  virtual void DeleteItem(Integer Index);

 protected:
  Integer CompareBookmarks(const TBookmark& B1, const TBookmark& B2);
  TBookmark GetCurrentBookmark();

 private:
  TBookmark FCache;
  bool FCacheFind = false;
  Integer FCacheIndex = -1;
  bool FLinkActive = false;
  Integer FUpdateCount = 0;
  std::vector<TBookmark> FList;
};

// ==== sort-order list parser ============================================================================

class TOrderByItemEh : public TObject {
  DECLARE_CLASS(TOrderByItemEh, TObject)
 public:
  Integer FieldIndex = -1;
  Integer MTFieldIndex = -1;
  bool Desc = false;
  bool CaseIns = false;
  Integer ExtObjIndex = 0;
  TFieldType DataType = ftUnknown;
};

// Sort items parsed from "Name [ASC|DESC], ..." (an SQL ORDER BY in style); the field look-up and the
// filling of an item come from descendants.
class TOrderByList : public TObjectListEh {
  DECLARE_CLASS(TOrderByList, TObjectListEh)
 public:
  TOrderByList() = default;
  explicit TOrderByList(bool AOwnsObjects) : TObjectListEh(AOwnsObjects) {}
  TOrderByList(TComponent*) = delete;

  TOrderByItemEh* Items(Integer Index) const { return static_cast<TOrderByItemEh*>(TObjectListEh::Items(Index)); }
  void SetItems(Integer Index, TOrderByItemEh* Item) { TObjectListEh::SetItems(Index, Item); }
  // All or nothing: the items are replaced only when the whole text is valid. Raises
  // ' Field - "X" not found.' and ' Invalid token - "X"'.
  void ParseOrderByStr(const String& OrderByStr);
  // The next token from the 1-based FromIndex, which it advances.
  String GetToken(const String& Exp, Integer& FromIndex);
  // Frees every item whatever the ownership says, and empties the list.
  void ClearFreeItems();

 protected:
  virtual void InitItem(TOrderByItemEh* Item, Integer FieldIndex) {
    (void)Item;
    (void)FieldIndex;
  }
  virtual Integer FieldIndexOf(const String& FieldName) {
    (void)FieldName;
    return -1;
  }
  // The parser's items; descendants may make their own item class.
  virtual TOrderByItemEh* CreateItem() { return new TOrderByItemEh; }
};

// ==== button glyph drawing and the button-bitmap cache ==================================================

enum TDrawButtonControlStyleEh {
  bcsDropDownEh,
  bcsEllipsisEh,
  bcsUpDownEh,
  bcsCheckboxEh,
  bcsPlusEh,
  bcsMinusEh,
  bcsAltDropDownEh,
  bcsAltUpDownEh
};
ENUM_TYPEINFO(TDrawButtonControlStyleEh, bcsDropDownEh, bcsEllipsisEh, bcsUpDownEh, bcsCheckboxEh, bcsPlusEh,
              bcsMinusEh, bcsAltDropDownEh, bcsAltUpDownEh)

// The key of a cached button bitmap.
struct TButtonBitmapInfoEh {
  TPoint Size;
  TDrawButtonControlStyleEh BitmapType = bcsDropDownEh;
  bool Flat = false;
  bool Pressed = false;
  bool Active = false;
  bool Enabled = true;
  bool DownDirect = false;
  TCheckBoxState CheckState = cbUnchecked;
  bool DrawBack = true;
  friend bool operator==(const TButtonBitmapInfoEh&, const TButtonBitmapInfoEh&) = default;
};

class TButtonBitmapInfoBitmapEh : public TObject {
  DECLARE_CLASS(TButtonBitmapInfoBitmapEh, TObject)
 public:
  TButtonBitmapInfoEh BitmapInfo;
  std::unique_ptr<TBitmap> Bitmap;
};

// Rendered button bitmaps by size and state; entries live until Clear (system colours or style changed).
class TButtonsBitmapCache : public TObjectList {
  DECLARE_CLASS(TButtonsBitmapCache, TObjectList)
 public:
  TButtonsBitmapCache() : TObjectList(false) {}
  TButtonsBitmapCache(TComponent*) = delete;
  ~TButtonsBitmapCache() override;
  TButtonBitmapInfoBitmapEh* Get(Integer Index) const { return static_cast<TButtonBitmapInfoBitmapEh*>(Items(Index)); }
  void Clear() override;
  // The cached bitmap for Info, drawn on the first request; owned by the cache.
  TBitmap* GetButtonBitmap(const TButtonBitmapInfoEh& Info);
};

// Whether the button routines draw through the cache (off unless a program turns it on).
extern bool UseButtonsBitmapCacheEh;
// The global cache (created at the unit's start-up).
TButtonsBitmapCache* ButtonsBitmapCache();
void ClearButtonsBitmapCache();

// Check-box glyph metrics, loaded from the system check-box bitmap at start-up.
extern Integer DefaultCheckBoxWidth, DefaultCheckBoxHeight;
extern Integer DefaultCheckBoxWidthM1, DefaultCheckBoxHeightM1;
void InitCheckBoxMetricsEh();
inline void InitCheckBoxSizeEh() { InitCheckBoxMetricsEh(); }

TPoint RectSize(const TRect& Rect);

// PressedPart: 0 none, 1 the whole button or the upper half of an up/down button, 2 the lower half.
// BackColor: the surroundings (clWindow for edit buttons) or clNone. Scale is not used.
void DrawButtonControlEh(TCanvas* Canvas, const TRect& ARect, TColor BackColor, TDrawButtonControlStyleEh Style,
                         Integer PressedPart, bool Flat, bool Active, bool Enabled, TCheckBoxState CheckState,
                         double Scale = 1.0, bool DrawBack = true);
void DrawButtonFaceEh(TCanvas* Canvas, const TRect& ARect, TColor BackColor, bool Enabled, bool Active, bool Flat,
                      bool Pressed);
void DrawImageButtonFaceEh(TCanvas* Canvas, const TRect& ARect, TColor BackColor, bool Pressed, bool Flat, bool Active,
                           bool Enabled);
// One button (or one half of an up/down button; DownDirect picks the lower half) with its face.
void DrawButtonGlyphEh(TCanvas* Canvas, TDrawButtonControlStyleEh Style, const TRect& ARect, bool Enabled, bool Flat,
                       bool Active, bool Pressed, bool DownDirect, bool DrawBack = true);
void DrawCheckBoxEh(HDC DC, const TRect& ARect, TCheckBoxState CheckState, bool Enabled, bool Flat, bool Pressed,
                    bool Active);
// Alignment 0 left, 1 right, 2 centre; Layout 0 top, 1 centre, 2 bottom.
void GetCheckBoxRectEh(const TRect& ARect, Integer Alignment, Integer Layout, TRect& CheckRect);

namespace toolctrls_detail {
// The same routines with the themed/classic choice made by the caller (the public ones ask the style).
void DrawButtonControl(TCanvas* Canvas, const TRect& ARect, TColor BackColor, TDrawButtonControlStyleEh Style,
                       Integer PressedPart, bool Flat, bool Active, bool Enabled, TCheckBoxState CheckState,
                       bool DrawBack, bool Themed);
void DrawButtonGlyph(TCanvas* Canvas, TDrawButtonControlStyleEh Style, const TRect& ARect, bool Enabled, bool Flat,
                     bool Active, bool Pressed, bool DownDirect, bool DrawBack, bool Themed);
void DrawCheckBox(HDC DC, const TRect& ARect, TCheckBoxState CheckState, bool Enabled, bool Flat, bool Pressed,
                  bool Active, bool Themed);
}  // namespace toolctrls_detail

// ==== edit buttons ======================================================================================

enum TEditButtonStyleEh {
  ebsDropDownEh,
  ebsEllipsisEh,
  ebsGlyphEh,
  ebsUpDownEh,
  ebsPlusEh,
  ebsMinusEh,
  ebsAltDropDownEh,
  ebsAltUpDownEh
};
ENUM_TYPEINFO(TEditButtonStyleEh, ebsDropDownEh, ebsEllipsisEh, ebsGlyphEh, ebsUpDownEh, ebsPlusEh, ebsMinusEh,
              ebsAltDropDownEh, ebsAltUpDownEh)
enum TEditButtonStateEh { ebstNormalEh, ebstControlHotEh, ebstHotEh, ebstPressedEh, ebstDisabledEh };
enum TDropDownPassParamsEh { pspByFieldNamesEh, pspFieldValueEh, pspRecordValuesEh, pspCustomValuesEh };
ENUM_TYPEINFO(TDropDownPassParamsEh, pspByFieldNamesEh, pspFieldValueEh, pspRecordValuesEh, pspCustomValuesEh)
enum TDropDownAlign { daLeft, daRight, daCenter };
ENUM_TYPEINFO(TDropDownAlign, daLeft, daRight, daCenter)

// The drawing style of a button style (ebsGlyphEh has none: it is drawn from its glyph or images).
TDrawButtonControlStyleEh EditButtonDrawStyleEh(TEditButtonStyleEh Style);

class TEditButtonEh;
class TDropDownFormCallParamsEh;
using TButtonClickEventEh = std::function<void(TObject* Sender, bool& Handled)>;
using TButtonDownEventEh = std::function<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;
using TRefComponentNotifyEventEh = std::function<void(TObject* Sender, TComponent* RefComponent)>;

// Image lists and indexes of a button per state.
class TButtonImagesEh : public TPersistent {
  DECLARE_CLASS(TButtonImagesEh, TPersistent)
 public:
  TButtonImagesEh() = default;
  void Assign(TPersistent* Source) override;
  // The list of State; NormalImages when that list is not set (and for ebstControlHotEh).
  TCustomImageList* GetStateImages(TEditButtonStateEh State) const;
  // The index of State; -1 for ebstControlHotEh.
  TImageIndex GetStateIndex(TEditButtonStateEh State) const;

  TCustomImageList* NormalImages() const { return FNormalImages; }
  void SetNormalImages(TCustomImageList* Value) { SetImages(FNormalImages, Value); }
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* Value) { SetImages(FHotImages, Value); }
  TCustomImageList* PressedImages() const { return FPressedImages; }
  void SetPressedImages(TCustomImageList* Value) { SetImages(FPressedImages, Value); }
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value) { SetImages(FDisabledImages, Value); }
  TImageIndex NormalIndex() const { return FNormalIndex; }
  void SetNormalIndex(TImageIndex Value) { SetIndex(FNormalIndex, Value); }
  TImageIndex HotIndex() const { return FHotIndex; }
  void SetHotIndex(TImageIndex Value) { SetIndex(FHotIndex, Value); }
  TImageIndex PressedIndex() const { return FPressedIndex; }
  void SetPressedIndex(TImageIndex Value) { SetIndex(FPressedIndex, Value); }
  TImageIndex DisabledIndex() const { return FDisabledIndex; }
  void SetDisabledIndex(TImageIndex Value) { SetIndex(FDisabledIndex, Value); }

 protected:
  virtual void ImagesStateChanged() {}
  virtual void RefComponentChanged(TComponent* RefComponent) { (void)RefComponent; }

 private:
  void SetImages(TCustomImageList*& Field, TCustomImageList* Value);
  void SetIndex(TImageIndex& Field, TImageIndex Value);
  TImageIndex FNormalIndex = 0;
  TCustomImageList* FHotImages = nullptr;
  TImageIndex FDisabledIndex = 0;
  TCustomImageList* FPressedImages = nullptr;
  TImageIndex FHotIndex = 0;
  TCustomImageList* FNormalImages = nullptr;
  TImageIndex FPressedIndex = 0;
  TCustomImageList* FDisabledImages = nullptr;
};

class TEditButtonImagesEh : public TButtonImagesEh {
  DECLARE_CLASS(TEditButtonImagesEh, TButtonImagesEh)
 public:
  explicit TEditButtonImagesEh(TEditButtonEh* AOwner = nullptr) : FOwner(AOwner) {}

 protected:
  TPersistent* GetOwner() const override;
  void ImagesStateChanged() override;
  void RefComponentChanged(TComponent* RefComponent) override;

 private:
  TEditButtonEh* FOwner;
};

class TEditButtonActionLinkEh : public TActionLink {
  DECLARE_CLASS(TEditButtonActionLinkEh, TActionLink)
 public:
  explicit TEditButtonActionLinkEh(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;

 protected:
  void AssignClient(TObject* AClient) override;
  TEditButtonEh* FClient = nullptr;
};

// What an edit control's button collection asks of its owner.
struct IEditButtonsOwnerEh {
  virtual ~IEditButtonsOwnerEh() = default;
  virtual TEditButtonDrawBackTimeEh DefaultEditButtonDrawBackTime() = 0;
};

// The persistent description of one edit button.
class TEditButtonEh : public TCollectionItem {
  DECLARE_CLASS(TEditButtonEh, TCollectionItem)
 public:
  explicit TEditButtonEh(TCollection* Collection = nullptr);
  // A button that is not a collection item, owned by an edit control.
  explicit TEditButtonEh(TWinControl* AEditControl);
  ~TEditButtonEh() override;
  void Assign(TPersistent* Source) override;

  virtual TDropDownFormCallParamsEh* CreateDropDownFormParams();
  // A button control owned and parented by EditControl.
  virtual TSpeedButton* CreateEditButtonControl();
  virtual TEditButtonDrawBackTimeEh DefaultDrawBackTime();
  virtual bool GetVisible() const { return FVisible; }
  virtual bool IsDrawBackTimeStored() const { return FDrawBackTimeStored; }
  virtual void SetVisible(bool Value);
  virtual TClass GetActionLinkClass() const { return TEditButtonActionLinkEh::StaticClass(); }
  // OnClick when assigned; otherwise the action, executed for the edit control.
  virtual void Click(TObject* Sender, bool& Handled);
  virtual void InitiateAction();

  TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
  void SetAction(TBasicAction* Value);
  bool DefaultAction() const { return FDefaultActionStored ? FDefaultAction : FParentDefinedDefaultAction; }
  void SetDefaultAction(bool Value);
  bool DefaultActionStored() const { return FDefaultActionStored; }
  TEditButtonDrawBackTimeEh DrawBackTime();
  void SetDrawBackTime(TEditButtonDrawBackTimeEh Value);
  bool DrawBackTimeStored() const { return FDrawBackTimeStored; }
  void SetDrawBackTimeStored(bool Value);
  TDropDownFormCallParamsEh* DropDownFormParams() const { return FDropDownFormParams; }
  void SetDropDownFormParams(TDropDownFormCallParamsEh* Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  TWinControl* EditControl() const { return FEditControl; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  TEditButtonImagesEh* Images() const { return FImages.get(); }
  void SetImages(TEditButtonImagesEh* Value) { FImages->Assign(Value); }
  Integer NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(Integer Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  TEditButtonStyleEh Style() const { return FStyle; }
  void SetStyle(TEditButtonStyleEh Value);
  bool Visible() const { return GetVisible(); }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  const TButtonClickEventEh& OnClick() const { return FOnButtonClick; }
  void SetOnClick(const TButtonClickEventEh& Value);
  const TButtonDownEventEh& OnDown() const { return FOnButtonDown; }
  void SetOnDown(const TButtonDownEventEh& Value);
  // Linked to an action (then Enabled, Hint, ShortCut and Visible come from it and are not stored).
  bool IsActionLinked() const { return FActionLink != nullptr && FActionLink->Action() != nullptr; }
  bool ParentDefinedDefaultAction() const { return FParentDefinedDefaultAction; }
  void SetParentDefinedDefaultAction(bool Value) { FParentDefinedDefaultAction = Value; }

  TNotifyEvent OnChanged;
  TRefComponentNotifyEventEh OnRefComponentChanged;

 protected:
  friend class TEditButtonImagesEh;
  friend class TEditButtonActionLinkEh;
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  void DoActionChange(TObject* Sender);
  void DoChanged();
  void DoRefComponentChanged(TComponent* RefComponent);
  bool FParentDefinedDefaultAction = false;

 private:
  void Init();
  std::unique_ptr<TEditButtonActionLinkEh> FActionLink;
  bool FDefaultAction = false;
  bool FDefaultActionStored = false;
  TEditButtonDrawBackTimeEh FDrawBackTime = edbtAlwaysEh;
  bool FDrawBackTimeStored = false;
  TDropDownFormCallParamsEh* FDropDownFormParams = nullptr;
  TPopupMenu* FDropdownMenu = nullptr;
  TWinControl* FEditControl = nullptr;
  bool FEnabled = true;
  std::unique_ptr<TBitmap> FGlyph;
  String FHint;
  std::unique_ptr<TEditButtonImagesEh> FImages;
  Integer FNumGlyphs = 1;
  TButtonClickEventEh FOnButtonClick;
  TButtonDownEventEh FOnButtonDown;
  TShortCut FShortCut = 0;
  TEditButtonStyleEh FStyle = ebsDropDownEh;
  bool FVisible = false;
  Integer FWidth = 0;
};

// Alt+Down presses these.
class TDropDownEditButtonEh : public TEditButtonEh {
  DECLARE_CLASS(TDropDownEditButtonEh, TEditButtonEh)
 public:
  explicit TDropDownEditButtonEh(TCollection* Collection = nullptr);
  explicit TDropDownEditButtonEh(TWinControl* AEditControl);
};

class TVisibleEditButtonEh : public TEditButtonEh {
  DECLARE_CLASS(TVisibleEditButtonEh, TEditButtonEh)
 public:
  explicit TVisibleEditButtonEh(TCollection* Collection = nullptr);
  explicit TVisibleEditButtonEh(TWinControl* AEditControl);
};

class TEditButtonsEh : public TCollection {
  DECLARE_CLASS(TEditButtonsEh, TCollection)
 public:
  TEditButtonsEh(TPersistent* AOwner, TClass EditButtonClass);
  TEditButtonEh* Add() { return static_cast<TEditButtonEh*>(TCollection::Add()); }
  TEditButtonEh* Items(Integer Index) const { return static_cast<TEditButtonEh*>(GetItem(Index)); }
  void SetItems(Integer Index, TEditButtonEh* Value) { SetItem(Index, Value); }
  // The owner's default when it answers IEditButtonsOwnerEh, else edbtAlwaysEh.
  virtual TEditButtonDrawBackTimeEh DefaultDrawBackTime();

  std::function<void(TObject* Sender, TCollectionItem* Item)> OnChanged;
  TRefComponentNotifyEventEh OnRefComponentChanged;

 protected:
  TPersistent* GetOwner() const override { return FOwner; }
  void Update(TCollectionItem* Item) override;
  TPersistent* FOwner;
};

// The speed button that shows one edit button: the glyph of its style, the halves of an up/down button
// with auto-repeat, and the pressed look while its drop-down is open (AlwaysDown).
class TEditButtonControlEh : public TSpeedButton {
  DECLARE_CLASS(TEditButtonControlEh, TSpeedButton)
 public:
  explicit TEditButtonControlEh(TComponent* AOwner);
  ~TEditButtonControlEh() override;
  void Click() override;
  void Paint() override;
  // Repaints only when one of the three changes.
  void SetState(TButtonState NewState, bool IsActive, Integer ButtonNum);
  void SetWidthNoNotify(Integer Value) { SetBounds(Left(), Top(), Value, Height()); }

  virtual TButtonImagesEh* GetButtonImages() const;
  virtual bool IsActive() const;
  virtual TEditButtonStateEh GetState() const;
  virtual void DrawImages(const TRect& ARect);
  virtual void EditButtonDown(Integer ButtonNum, bool& AutoRepeat);

  bool MouseInControl() const { return FMouseInControl; }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool AdvancedPaint() const { return FAdvancedPaint; }
  void SetAdvancedPaint(bool Value) { FAdvancedPaint = Value; }
  bool AlwaysDown() const { return FAlwaysDown; }
  void SetAlwaysDown(bool Value);
  TEditButtonStyleEh Style() const { return FStyle; }
  void SetStyle(TEditButtonStyleEh Value);
  TButtonImagesEh* ButtonImages() const { return GetButtonImages(); }
  TEditButtonDrawBackTimeEh DrawBackTime() const { return FDrawBackTime; }
  void SetDrawBackTime(TEditButtonDrawBackTimeEh Value);
  Integer ButtonNum() const { return FButtonNum; }
  // The repeat timer (for tests that fire it).
  TTimer* RepeatTimer() const { return FTimer; }

  TButtonDownEventEh OnDown;
  TNotifyEvent OnPaint;
  TButtonImagesEh* FExternalEditButtonImages = nullptr;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Dispatch(void* Message) override;
  virtual void DefaultPaint();
  void UpdateButtonNum(Integer X, Integer Y);
  bool UpDownStyle() const { return FStyle == ebsUpDownEh || FStyle == ebsAltUpDownEh; }

 private:
  void TimerEvent(TObject* Sender);
  void StopTimer();
  void DrawCaption();
  bool FActive = false;
  bool FAlwaysDown = false;
  Integer FButtonNum = 0;
  bool FNoDoClick = false;
  TEditButtonStyleEh FStyle = ebsDropDownEh;
  TTimer* FTimer = nullptr;
  std::unique_ptr<TButtonImagesEh> FInternalEditButtonImages;
  TEditButtonDrawBackTimeEh FDrawBackTime = edbtAlwaysEh;
  bool FMouseInControl = false;
  bool FAdvancedPaint = true;
};

// The library's speed button (the drop-down form's close button is one).
class TSpeedButtonEh : public TEditButtonControlEh {
  DECLARE_CLASS(TSpeedButtonEh, TEditButtonControlEh)
 public:
  explicit TSpeedButtonEh(TComponent* AOwner) : TEditButtonControlEh(AOwner) {}
};

// A speed button drawn from per-state image lists, with optional auto-repeat.
class TCustomSpeedButtonEh : public TSpeedButton {
  DECLARE_CLASS(TCustomSpeedButtonEh, TSpeedButton)
 public:
  explicit TCustomSpeedButtonEh(TComponent* AOwner);
  ~TCustomSpeedButtonEh() override;
  void Paint() override;
  virtual TButtonImagesEh* GetButtonImages() const;
  virtual TEditButtonStateEh GetState() const;
  virtual Integer GetButtonTheme() const { return 0; }
  virtual void DefaultPaint();
  virtual void PaintBackground(TRect& PaintRect, TPoint& PressOffset);
  virtual void PaintForeground(const TRect& PaintRect, const TPoint& PressOffset);

  bool AutoRepeat() const { return FAutoRepeat; }
  void SetAutoRepeat(bool Value) { FAutoRepeat = Value; }
  TButtonImagesEh* ButtonImages() const { return GetButtonImages(); }
  TTimer* RepeatTimer() const { return FRepeatTimer; }
  TNotifyEvent OnPaint;
  TButtonImagesEh* FExternalEditButtonImages = nullptr;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  void RepeatTimerEvent(TObject* Sender);
  std::unique_ptr<TButtonImagesEh> FInternalEditButtonImages;
  bool FAutoRepeat = false;
  TTimer* FRepeatTimer = nullptr;
};

// ==== pictures, graphic providers, library manager and unit start-up ====================================

enum TImagePlacementEh {
  ipTopLeftEh,
  ipTopCenterEh,
  ipTopRightEh,
  ipCenterLeftEh,
  ipCenterCenterEh,
  ipCenterRightEh,
  ipBottomLeftEh,
  ipBottomCenterEh,
  ipBottomRightEh,
  ipFillEh,
  ipReduceFitEh,
  ipFitEh,
  ipStretchEh,
  ipTileEh
};
ENUM_TYPEINFO(TImagePlacementEh, ipTopLeftEh, ipTopCenterEh, ipTopRightEh, ipCenterLeftEh, ipCenterCenterEh,
              ipCenterRightEh, ipBottomLeftEh, ipBottomCenterEh, ipBottomRightEh, ipFillEh, ipReduceFitEh, ipFitEh,
              ipStretchEh, ipTileEh)

// A picture that places itself in a rectangle.
class TPictureEh : public TPicture {
  DECLARE_CLASS(TPictureEh, TPicture)
 public:
  TPictureEh() = default;
  virtual TRect GetDestRect(const TRect& SrcRect, TImagePlacementEh Placement) const;
  virtual void PaintTo(TCanvas* Canvas, const TRect& DestRect, TImagePlacementEh Placement);
};

// Decides which graphic class can read the bytes at Start (nullptr: not this provider's format).
class TGraphicProviderEh : public TPersistent {
  DECLARE_CLASS(TGraphicProviderEh, TPersistent)
 public:
  TGraphicProviderEh() = default;
  virtual TGraphicClass GetImageClassForStream(const void* Start, Integer Size) const;
};
using TGraphicProviderClassEh = TClass;

// Bitmaps ("BM").
class TBMPGraphicProviderEh : public TGraphicProviderEh {
  DECLARE_CLASS(TBMPGraphicProviderEh, TGraphicProviderEh)
 public:
  TBMPGraphicProviderEh() = default;
  TGraphicClass GetImageClassForStream(const void* Start, Integer Size) const override;
};

void RegisterGraphicProviderEh(TGraphicProviderClassEh ProviderClass);
TGraphicClass GetGraphicClassForStreamEh(const void* Start, Integer Size);
Integer GraphicProvidersCountEh();
// The graphic held by a blob field (nullptr for other fields); data no class reads gives an empty graphic.
TGraphic* GetGraphicFromFieldEh(TField* Field);
void AssignPictureFromFieldEh(TField* Field, TPicture* Picture);
TPicture* CreatePictureFromFieldEh(TField* Field);

// The shared 32-bit bitmap for translucent lines; one user at a time (Capture/Release).
class TCacheAlphaBitmapEh : public TBitmap {
  DECLARE_CLASS(TCacheAlphaBitmapEh, TBitmap)
 public:
  TCacheAlphaBitmapEh() = default;
  // Raises "CacheAlphaBitmap have captured" when already captured.
  void Capture();
  void Release() { FCapture = false; }
  bool Captured() const { return FCapture; }
  // Pixels Start.X .. Start.X + Length of row Start.Y (clipped) become Color with full alpha.
  void DrawHorzLine(const TPoint& Start, Integer Length, TColor Color);

 private:
  bool FCapture = false;
};
TCacheAlphaBitmapEh* GetCacheAlphaBitmapEh(Integer Width, Integer Height);
bool IsCacheAlphaBitmapCapturedEh();

// The shared bitmap of the text writers, alive while referenced.
TBitmap* AcquireSharedTextBitmapEh();
void ReleaseSharedTextBitmapEh();

enum TWeekDayEh { wwdMondayEh, wwdTuesdayEh, wwdWednesdayEh, wwdThursdayEh, wwdFridayEh, wwdSaturdayEh, wwdSundayEh };
using TWeekDaysEh = TSet<TWeekDayEh, 8>;

// Library-wide settings.
class TGridLibManager : public TPersistent {
  DECLARE_CLASS(TGridLibManager, TPersistent)
 public:
  TGridLibManager();
  Char AltDecimalSeparator = QChar('.');
  // The drop-down calendar and calculator form classes (nullptr until those forms are registered).
  TClass PopupDateTimePickerClass = nullptr;
  TClass PopupCalculatorClass = nullptr;
  bool DateTimeCalendarPickerShowTimeSelectionPage = true;
  bool UseAlphaFormatInAlphaBlend = false;
  bool DateTimeCalendarPickerHighlightHolidays() const { return FDateTimeCalendarPickerHighlightHolidays; }
  // Changes post WM_THEMECHANGED to the application once, so that open calendars repaint.
  void SetDateTimeCalendarPickerHighlightHolidays(bool Value);
  TWeekDaysEh WeekWorkingDays() const { return FWeekWorkingDays; }
  void SetWeekWorkingDays(TWeekDaysEh Value);

 private:
  bool FDateTimeCalendarPickerHighlightHolidays = true;
  TWeekDaysEh FWeekWorkingDays;
};

struct TTimeRangeEh {
  TDateTime StartTime;
  TDateTime FinishTime;
};
using TTimeRangesEh = std::vector<TTimeRangeEh>;

class TWorkingTimeCalendarEh : public TComponent {
  DECLARE_CLASS(TWorkingTimeCalendarEh, TComponent)
 public:
  explicit TWorkingTimeCalendarEh(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool IsWorkday(TDateTime ADate);
  virtual void GetWorkingTime(TDateTime ADate, TTimeRangesEh& ATimeRanges);
};

TGridLibManager* GridLibManager();
TGridLibManager* SetGridLibManagerEh(TGridLibManager* Manager);
TWorkingTimeCalendarEh* WorkingTimeCalendarEh();
TWorkingTimeCalendarEh* SetWorkingTimeCalendarEh(TWorkingTimeCalendarEh* Calendar);

Integer DefaultEditButtonWidthEh();
Integer DefaultEditButtonHeightEh(Integer ButtonWidth, bool Flat);

// Start-up and shutdown of the tool unit's shared objects. Start-up runs on first use of the library
// (and may be called again after a shutdown); shutdown frees everything in the reverse roles' order and
// runs at program exit when nobody called it before.
void ToolCtrlsEhInitialization();
void ToolCtrlsEhFinalization();
bool ToolCtrlsEhInitialized();

// ==== popup windows, menus and input helpers ============================================================

// The control's client origin on the screen with its width and height.
void ControlScreenRectEh(TControl* Control, TRect& Rect);
// Places DropDownControl under (or above) the control within the monitor's work area; Align 0 left,
// 1 right, 2 centre. The drop-down receives WM_USER + 100 with 2 (above) or 3 (below), then with 0
// (hangs from the right edge) or 1 (from the left).
void GetDropDownControlPosEh(TControl* Control, TWinControl* DropDownControl, Integer Align, TPoint& Pos);
void AdjustRectToMonitorWorkAreaEh(const TRect& HostRect, TWinControl* DropDownControl, Integer Align, TPoint& Pos);
constexpr UINT CM_DROPDOWNSIDEEH = 0x0464;  // WM_USER + 100
// Remove a queued left click that a drop-down has already handled; true when one was removed.
bool RemovePendingMouseDownEh(TControl* Control);
bool RemovePendingClickInClientEh(TControl* Control);
bool IsDoubleClickEh(const TPoint& PrevPoint, const TPoint& Point, Cardinal Elapsed);
bool IsMouseButtonDownEh(TMouseButton Button);
TShiftState GetShiftStateEh();
// Perform(Msg) on every owned component of ControlClass, depth first in ownership order.
void BroadcastToComponentsEh(TComponent* Component, TClass ControlClass, UINT Msg, WPARAM WParam, LPARAM LParam);
inline void PostApplicationMessageOnceEh(UINT Msg, WPARAM WParam, LPARAM LParam) {
  PostMessageOnceEh(Msg, WParam, LParam);
}

// A borderless stay-on-top form that never takes the activation from the control being typed in.
class TPopupInactiveFormEh : public TForm {
  DECLARE_CLASS(TPopupInactiveFormEh, TForm)
 public:
  explicit TPopupInactiveFormEh(TComponent* AOwner);
  // Shows the form without taking the activation.
  void Show();
  bool Visible() const { return TForm::Visible(); }
  void SetVisible(bool Value) override;
  Integer BorderWidth() const { return BorderStyle() != bsNone ? 2 : 0; }
  bool DropShadow() const { return FDropShadow; }
  void SetDropShadow(bool Value) { FDropShadow = Value; }
  TWinControl* MasterFocusControl() const { return FMasterFocusControl; }
  void SetMasterFocusControl(TWinControl* Value) { FMasterFocusControl = Value; }
  TWinControl* MasterActionsControl() const { return FMasterActionsControl; }
  void SetMasterActionsControl(TWinControl* Value) { FMasterActionsControl = Value; }
  void WndProc(TMessage& Message) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  bool FDropShadow = true;
  bool FChangingVisible = false;
  TWinControl* FMasterActionsControl = nullptr;
  TWinControl* FMasterFocusControl = nullptr;
};

// The library's hint window: Data of ActivateHintData / CalcHintRect is the TFont to show the hint in.
class THintWindowEh : public THintWindow {
  DECLARE_CLASS(THintWindowEh, THintWindow)
 public:
  explicit THintWindowEh(TComponent* AOwner) : THintWindow(AOwner) {}
  void Paint() override;
  void ActivateHintData(const TRect& Rect, const String& AHint, void* AData) override;
  TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData) override;
};

// ==== drop-down form call parameters ====================================================================

// The system parameters of one drop-down call.
class TDropDownFormSysParams : public TPersistent {
  DECLARE_CLASS(TDropDownFormSysParams, TPersistent)
 public:
  TDropDownFormSysParams() = default;
  bool FreeFormOnClose = false;
};

class TEditControlDropDownFormSysParams : public TDropDownFormSysParams {
  DECLARE_CLASS(TEditControlDropDownFormSysParams, TDropDownFormSysParams)
 public:
  TEditControlDropDownFormSysParams() = default;
  TControl* EditControl = nullptr;
  TEditButtonEh* EditButton = nullptr;
  TObject* EditButtonObj = nullptr;
};

// What a drop-down form calls when it closes (Accept: it closed with mrOk).
using TDropDownFormCallbackProcEh = std::function<void(TCustomForm* DropDownForm, bool Accept, TDynVarsEh* DynParams,
                                                       TDropDownFormSysParams* SysParams)>;
using TCheckDataIsReadOnlyEventEh = std::function<void(bool& ReadOnly)>;
using TEditControlCloseDropDownFormEventEh = std::function<void(
    TControl* EditControl, TEditButtonEh* Button, bool Accept, TCustomForm* DropDownForm, TDynVarsEh* DynParams)>;
using TGetDropDownFormEventEh = std::function<void(TCustomForm*& DropDownForm, bool& FreeFormOnClose)>;
using TGetVarValueProcEh = std::function<void(Variant& VarValue)>;
using TEditControlShowDropDownFormEventEh = std::function<void(TControl* EditControl, TEditButtonEh* Button,
                                                               TCustomForm*& DropDownForm, TDynVarsEh* DynParams)>;
using TSetVarValueProcEh = std::function<void(const Variant& VarValue)>;

// Which form an edit button opens, what it passes in and how the returned values come back.
class TDropDownFormCallParamsEh : public TPersistent {
  DECLARE_CLASS(TDropDownFormCallParamsEh, TPersistent)
 public:
  TDropDownFormCallParamsEh() = default;
  ~TDropDownFormCallParamsEh() override;
  void Assign(TPersistent* Source) override;

  virtual TWinControl* GetEditControl() { return FEditControl; }
  virtual TEditButtonEh* GetEditButton() { return FEditButton; }
  virtual TEditButtonControlEh* GetEditButtonControl() { return FEditButtonControl; }
  // Raises "Class '<name>' is not registered" for an unknown DropDownFormClassName.
  virtual TCustomForm* GetActualDropDownForm(bool& FreeFormOnClose);
  virtual TDataLink* GetDataLink() { return FDataLink; }
  virtual TField* GetField() { return FField; }
  virtual void GetVarValue(Variant& Value);
  virtual bool CheckDataIsReadOnly();
  virtual void GetEditControlScreenRect(TRect& Rect);
  virtual TDropDownFormSysParams* CreateSysParams() { return new TEditControlDropDownFormSysParams; }
  virtual void DropDownFormClosed(bool Accept, TCustomForm* Form, TDynVarsEh* DynParams,
                                  TDropDownFormSysParams* SysParams);
  virtual void BeforeShowDropDownForm(TCustomForm* Form, TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams);
  virtual void Changed();
  // The closing protocol: values back, size kept, the owner told, the button released (WM_USER).
  virtual void DropDownFormCallbackProc(TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                        TDropDownFormSysParams* SysParams);
  virtual void FillPassParams(TDynVarsEh* DynParams);
  virtual void AssignBackParams(TDynVarsEh* DynParams);
  virtual void DoOpenDropDownForm(TCustomForm*& Form, TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams);
  virtual void FillSysParams(TDropDownFormSysParams* SysParams);
  virtual void SetVarValue(const Variant& Value);
  // The opening protocol; Handled becomes true when a form was opened.
  virtual void CheckShowDropDownForm(bool& Handled);

  TDropDownAlign Align() const { return FAlign; }
  void SetAlign(TDropDownAlign Value) { FAlign = Value; }
  const String& AssignBackFieldNames() const { return FAssignBackFieldNames; }
  void SetAssignBackFieldNames(const String& Value) { FAssignBackFieldNames = Value; }
  TCustomForm* DropDownForm() const { return FDropDownForm; }
  void SetDropDownForm(TCustomForm* Value);
  const String& DropDownFormClassName() const { return FDropDownFormClassName; }
  void SetDropDownFormClassName(const String& Value);
  Integer FormHeight() const { return FFormHeight; }
  void SetFormHeight(Integer Value) { FFormHeight = Value; }
  Integer FormWidth() const { return FFormWidth; }
  void SetFormWidth(Integer Value) { FFormWidth = Value; }
  const String& PassFieldNames() const { return FPassFieldNames; }
  void SetPassFieldNames(const String& Value) { FPassFieldNames = Value; }
  TDropDownPassParamsEh PassParams() const { return FPassParams; }
  void SetPassParams(TDropDownPassParamsEh Value) { FPassParams = Value; }
  bool SaveFormSize() const { return FSaveFormSize; }
  void SetSaveFormSize(bool Value) { FSaveFormSize = Value; }
  Integer OldFormWidth = 0;
  Integer OldFormHeight = 0;
  TNotifyEvent OnChanged;
  TCheckDataIsReadOnlyEventEh OnCheckDataIsReadOnly;

  // The context, filled by the owner before each call.
  TDataLink* FDataLink = nullptr;
  TEditButtonEh* FEditButton = nullptr;
  TEditButtonControlEh* FEditButtonControl = nullptr;
  TWinControl* FEditControl = nullptr;
  TRect FEditControlScreenRect;
  TField* FField = nullptr;
  TEditControlCloseDropDownFormEventEh FOnCloseDropDownFormProc;
  TGetDropDownFormEventEh FOnGetActualDropDownFormProc;
  TGetVarValueProcEh FOnGetVarValueProc;
  TEditControlShowDropDownFormEventEh FOnOpenDropDownFormProc;
  TSetVarValueProcEh FOnSetVarValueProc;

 private:
  TDropDownAlign FAlign = daCenter;
  String FAssignBackFieldNames;
  TCustomForm* FDropDownForm = nullptr;
  String FDropDownFormClassName;
  Integer FFormHeight = -1;
  Integer FFormWidth = -1;
  String FPassFieldNames;
  TDropDownPassParamsEh FPassParams = pspFieldValueEh;
  bool FSaveFormSize = true;
};

// The drop-down launcher of an edit's button: opens the button's drop-down form (its DropDownFormParams) next to
// EditControl with Value passed in. Nothing opens while ButtonControl is held down (its form is open) or when the
// marker the closing posts is still pending for this button: that click has just closed the form (Handled
// true). On closing, the button control is released, SetValue takes the value back on Accept, then OnClose.
void ShowEditButtonDropDownFormEh(TWinControl* EditControl, TDataLink* DataLink, TField* Field, const Variant& Value,
                                  TEditButtonEh* Button, TEditButtonControlEh* ButtonControl,
                                  const TEditControlShowDropDownFormEventEh& OnOpen,
                                  const TSetVarValueProcEh& SetValue,
                                  const TEditControlCloseDropDownFormEventEh& OnClose, bool& Handled);

// ==== popup menus whose items may run without closing the menu ==========================================

// An item that, with CloseMenuOnClick false, runs its click and leaves its menu open.
class TMenuItemEh : public TMenuItem {
  DECLARE_CLASS(TMenuItemEh, TMenuItem)
 public:
  explicit TMenuItemEh(TComponent* AOwner) : TMenuItem(AOwner) {}
  bool CloseMenuOnClick() const { return FCloseMenuOnClick; }
  void SetCloseMenuOnClick(bool Value) { FCloseMenuOnClick = Value; }

 private:
  bool FCloseMenuOnClick = true;
};

// A popup menu of the library's popup list, so that its stay-open items work.
class TPopupMenuEh : public TPopupMenu {
  DECLARE_CLASS(TPopupMenuEh, TPopupMenu)
 public:
  explicit TPopupMenuEh(TComponent* AOwner);
  ~TPopupMenuEh() override;
  void Popup(Integer X, Integer Y) override;
};

class TPopupListEh;

// One open menu window, subclassed while it lives.
class TPopupMenuWinEh : public TObject {
  DECLARE_CLASS(TPopupMenuWinEh, TObject)
 public:
  TPopupMenuWinEh(TPopupListEh* AList, HMENU AMenuHandle) : FList(AList), FMenuHandle(AMenuHandle) {}
  HMENU MenuHandle() const { return FMenuHandle; }
  HWND PopupWindowHandle() const { return FPopupWindowHandle; }
  Cardinal SelectedItemID() const { return FSelectedItemID; }
  void SetSelectedItemID(Cardinal Value) { FSelectedItemID = Value; }
  // Saves the window's procedure and puts this entry's in front of it.
  void Subclass(HWND Wnd);
  LRESULT WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

 private:
  TPopupListEh* FList;
  HMENU FMenuHandle;
  HWND FPopupWindowHandle = nullptr;
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> FOrgPopupWindowProc;
  Cardinal FSelectedItemID = 0;
};

// The library's popup list: its window hears the menus' messages and subclasses their windows.
class TPopupListEh : public TPopupList {
  DECLARE_CLASS(TPopupListEh, TPopupList)
 public:
  TPopupListEh();
  ~TPopupListEh() override;
  void WndProc(TMessage& Message) override;
  HWND ListWindow() const { return FWindow; }
  Integer MenuWinCount() const { return FPopupMenuWins.Count(); }
  TPopupMenuWinEh* MenuWin(Integer Index) const { return static_cast<TPopupMenuWinEh*>(FPopupMenuWins.Items(Index)); }
  TPopupMenuWinEh* FindMenuWin(HMENU Menu) const;
  // Clicks the item with the command when it may stay open; false leaves it to the menu.
  bool ClickStayOpenItem(Integer Command);
  void RemoveMenuWin(TPopupMenuWinEh* Win);
  void* CbtHook() const { return FHook; }

 private:
  bool FGetPopupWindowHandle = false;
  TObjectListEh FPopupMenuWins{true};
  HMENU FAddingMenuHandle = nullptr;
  HWND FWindow = nullptr;
  void* FHook = nullptr;
};

// The library popup list (nullptr after the unit's shutdown).
TPopupListEh* PopupListEh();

// ---- the size grip ---------------------------------------------------------------------------------------------
enum TSizeGripPosition { sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft };
enum TSizeGripChangePosition { sgcpToLeft, sgcpToRight, sgcpToTop, sgcpToBottom };
// The right-to-left counterpart of a corner.
TSizeGripPosition MirrorSizeGripPositionEh(TSizeGripPosition Position);

// The corner control that resizes its host (a drop-down window) while dragged, inside the work area.
class TSizeGripEh : public TCustomControlEh {
  DECLARE_CLASS(TSizeGripEh, TCustomControlEh)
 public:
  explicit TSizeGripEh(TComponent* AOwner);
  TWinControl* HostControl() const;
  void SetHostControl(TWinControl* Value) { FHostControl = Value; }
  TSizeGripPosition Position() const { return FPosition; }
  void SetPosition(TSizeGripPosition Value);
  bool TriangleWindow() const { return FTriangleWindow; }
  void SetTriangleWindow(bool Value);
  bool Visible() const;
  void SetVisible(bool Value) override;
  void ChangePosition(TSizeGripChangePosition NewPosition);
  void UpdatePosition();
  void UpdateWindowRegion();
  void Paint() override;
  TNotifyEvent OnParentResized;

 protected:
  void CreateHandle() override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  virtual void ParentResized();

 private:
  TPoint FInitScreenMousePos;
  bool FInternalMove = false;
  TPoint FOldMouseMovePos;
  TRect FParentRect;
  TSizeGripPosition FPosition = sgpBottomRight;
  bool FTriangleWindow = true;
  TWinControl* FHostControl = nullptr;
};
