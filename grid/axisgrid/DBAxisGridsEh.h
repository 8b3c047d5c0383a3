// The data-aware axis grid: a grid engine whose bars (columns) bind to the fields of a data set through a
// data link, with titles, in-cell buttons, grid-level defaults and lookup display values. The data grid
// derives from these classes; every sub-object is made by a virtual factory so that a descendant's classes
// are in place before any of them is used.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/ComCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Timers.h"
#include "framework/db/DB.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/DynVarsEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/engine/GridsEh.h"

// The classes below refer to one another in a ring: a grid reaches its bars, a bar reaches its
// title and buttons, and those point back at the bar and so at the grid. Pointers and references
// can use these names straight away, but an inline body that dereferences one of the types has to
// stand after its full definition.
class TCustomDBAxisGridEh;
class TAxisBarEh;
class TGridAxisBarsEh;
class TAxisGridDataLinkEh;
class TAxisBarDefValuesEh;
class TAxisColCellParamsEh;
class TInCellPlaceBoxEh;
class TCellPlaceBoxVisibleListEh;
class TControlBorderEh;
class TDBAxisGridEhCenter;
class TCellButtonEh;
class TCellButtonsEh;
class TColumnDropDownBoxEh;

// The member names of these sets are also used by the framework's plain data grid; they live in the unit's
// namespace so that a file that includes both can name them qualified.
namespace DBAxisGridsEh {
// Marks which settings a bar or its title overrides. While a member is missing from TAxisBarEh's
// FAssignedValues, the getter answers with a default. The eight cvTitle members belong to the
// title, although they share the bar's set. The values run from 0 (cvColor) to 28 (cvTextEditing)
// and TAxisBarEhValues has room for 32, so three more members fit before the set has to grow.
enum TAxisBarEhValue {
  cvColor,
  cvWidth,
  cvFont,
  cvAlignment,
  cvReadOnly,
  cvTitleColor,
  cvTitleCaption,
  cvTitleAlignment,
  cvTitleFont,
  cvTitleButton,
  cvTitleEndEllipsis,
  cvTitleToolTips,
  cvTitleOrientation,
  cvImeMode,
  cvImeName,
  cvWordWrap,
  cvLookupDisplayFields,
  cvCheckboxes,
  cvAlwaysShowEditButton,
  cvEndEllipsis,
  cvAutoDropDown,
  cvDblClickNextVal,
  cvToolTips,
  cvDropDownSizing,
  cvDropDownShowTitles,
  cvLayout,
  cvHighlightRequired,
  cvBiDiMode,
  cvTextEditing
};
enum TCellButtonStyleEh { cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown, cbsAltUpDown, cbsAltDropDown };
// csDefault is the state in which TGridAxisBarsEh::MatchDefaultBarsToFields answers true, so a
// customized set of bars is not matched to the data set's fields unless a descendant overrides
// that method.
enum TDBGridBarsState { csDefault, csCustomized };
// Repeats the enum's 29 members in the same order. A member added, removed or moved above has to
// be changed here too, or the names and the values drift apart.
ENUM_TYPEINFO(TAxisBarEhValue, cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor,
              cvTitleCaption, cvTitleAlignment, cvTitleFont, cvTitleButton, cvTitleEndEllipsis, cvTitleToolTips,
              cvTitleOrientation, cvImeMode, cvImeName, cvWordWrap, cvLookupDisplayFields, cvCheckboxes,
              cvAlwaysShowEditButton, cvEndEllipsis, cvAutoDropDown, cvDblClickNextVal, cvToolTips, cvDropDownSizing,
              cvDropDownShowTitles, cvLayout, cvHighlightRequired, cvBiDiMode, cvTextEditing)
ENUM_TYPEINFO(TCellButtonStyleEh, cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown, cbsAltUpDown,
              cbsAltDropDown)
}  // namespace DBAxisGridsEh
using namespace DBAxisGridsEh;
using TAxisBarEhValues = TSet<TAxisBarEhValue, 32>;

// The kind of a bar is not kept in any field of TAxisBarEh; callers ask GetBarType. After a change
// to a pick list, key list, image list or field there is therefore no stored kind that would have
// to be brought up to date.
enum TAxisBarEhType {
  ctCommon,
  ctPickList,
  ctLookupField,
  ctKeyPickList,
  ctKeyImageList,
  ctCheckboxes,
  ctGraphicData,
  ctDataList
};
enum TGridCellFillStyleEh { cfstDefaultEh, cfstThemedEh, cfstSolidEh, cfstGradientEh };
// Each operation can be granted or withdrawn by itself through TDBGridEhAllowedOperations; a grid
// starts with the four of them granted (FAllowedOperations).
enum TDBGridEhAllowedOperation { alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh };
ENUM_TYPEINFO(TDBGridEhAllowedOperation, alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh)
using TDBGridEhAllowedOperations = TSet<TDBGridEhAllowedOperation, 8>;
enum TIncludeImageModuleEh { iimJpegImageModuleEh, iimGIFImageModuleEh, iimPNGImageModuleEh };
ENUM_TYPEINFO(TIncludeImageModuleEh, iimJpegImageModuleEh, iimGIFImageModuleEh, iimPNGImageModuleEh)
using TIncludeImageModulesEh = TSet<TIncludeImageModuleEh, 8>;
enum TTextOrientationEh { tohHorizontal, tohVertical };
ENUM_TYPEINFO(TTextOrientationEh, tohHorizontal, tohVertical)
enum TEditButtonHorzPlacementEh { ebhpRightEh, ebhpLeftEh };
ENUM_TYPEINFO(TEditButtonHorzPlacementEh, ebhpRightEh, ebhpLeftEh)
enum TAxisBarCaptionDefValuesEhValue { cvdpTitleColorEh, cvdpTitleAlignmentEh };
using TAxisBarCaptionDefValuesEhValues = TSet<TAxisBarCaptionDefValuesEhValue, 8>;
// glcsDefaultEh is a request to choose, not a look of its own. ColorScheme returns the setting as
// it was stored, while GetActualColorScheme is the virtual call for the scheme to draw with.
enum TDBGridLinesColorSchemeEh { glcsDefaultEh, glcsClassicEh, glcsFlatEh, glcsThemedEh };
enum TDrawEmptySpaceStyle { dessNonEh, dessSolidEh, dessGradiendEh };


// ---- unit-level helpers -------------------------------------------------------------------------------------
[[noreturn]] void RaiseGridOperationErrorEh(const String& Msg);
TGridRect GridRectEh(Integer Left, Integer Top, Integer Right, Integer Bottom);
Integer MinIntEh(Integer A, Integer B);
bool FieldCanModifyEh(TField* Field);
bool FieldIsReadOnlyEh(TField* Field);
Integer FieldValueToIntegerDefEh(TField* Field, Integer Default);
bool GridHasMemTableEh(TCustomDBAxisGridEh* Grid);
void SetGridOptionsEh(TCustomGridEh* Grid, const TGridOptionsEh& Options);
TGridOptionsEh GetGridOptionsEh(TCustomGridEh* Grid);
// Result stands between the two direction switches, so the arguments go outer, inner, Horz,
// Result, Vert. Keep that order in mind when adding a call, because the two flags do not sit next
// to each other.
void CenterRectEh(const TRect& Outer, const TRect& Inner, bool Horz, TRect& Result, bool Vert);
// The display text of a field value under a display format (empty format: the field's own display text).
String FormatFieldTextEh(TField* Field, const String& DisplayFormat);
String GetDataHintTextEh(TAxisBarEh* AxisBar);
// Whether Text, laid out in Rect, needs more room than the cell gives it.
bool TextOverflowsCellEh(UINT BiDiFlags, TCanvas* Canvas, Integer RightIndent, bool WithButton, bool HasButtonArea,
                         Integer& TextHeight, Integer& TextWidth, bool SingleLine, bool WordWrap, TRect Rect,
                         const String& Text, Integer Interlinear);
TCalendarDateTimeUnitsEh GetAxisBarDateTimeUnitsEh(TAxisBarEh* AxisBar);
// Pops up an edit button's drop-down menu under its control; false when the button has none.
bool PopupEditButtonMenuEh(TEditButtonEh* Button, TEditButtonControlEh* Control);
// The single centre object of the unit.
TDBAxisGridEhCenter* GetAxisGridCenter();

// ---- cell parameters ----------------------------------------------------------------------------------------
class TAxisColCellParamsEh : public TObject {
  // What is known about one cell while it is being prepared and drawn: colours, font, text, image,
  // check state and position. The fields are public, and the cell rectangle, 3D flag, frame
  // offsets and bar index have a getter but no setter, so code that prepares a cell writes those
  // fields directly.
  DECLARE_CLASS(TAxisColCellParamsEh, TObject)
 public:
  bool FImageIsLink = false;
  bool FTextIsLink = false;
  // The initial values describe a plain cell: left-aligned on the window colour, unchecked, with
  // no font, no image and no bar. An object that is used again for another cell does not return to
  // them by itself, so the code that fills it has to write whatever the new cell needs.
  TAlignment FAlignment = taLeftJustify;
  TColor FBackground = clWindow;
  bool FBlankCell = false;
  bool FCellBackgroundDrawnByThemed = false;
  TRect FCellRect;
  TCheckBoxState FCheckboxState = cbUnchecked;
  Integer FCol = 0;
  bool FDrawCellByThemes = false;
  // A borrowed pointer. SetFont stores the address and copies nothing, unlike
  // TAxisBarTitleEh::SetFont, so the font has to outlive its use here, and changing it through
  // this object changes the owner's font. It is nil until set.
  TFont* FFont = nullptr;
  bool FHighlight = false;
  // Starts at -1, the index that the framework's image lists take as no image; 0 would already
  // mean the first picture of a list.
  TImageIndex FImageIndex = -1;
  bool FIsCellFilled = false;
  bool FReadOnly = false;
  Integer FRow = 0;
  TGridDrawState FState;
  bool FSuppressActiveCellColor = false;
  String FText;
  bool FTextEditing = false;
  bool FThe3DRect = false;
  Integer FXFrameOffs = 0;
  Integer FYFrameOffs = 0;
  // Stays at -1 until the cell is tied to a bar, so test for a negative value before using it to
  // index a list of bars.
  Integer FAxisBarIndex = -1;

  bool ImageIsLink() const { return FImageIsLink; }
  void SetImageIsLink(bool V) { FImageIsLink = V; }
  bool TextIsLink() const { return FTextIsLink; }
  void SetTextIsLink(bool V) { FTextIsLink = V; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V) { FAlignment = V; }
  TColor Background() const { return FBackground; }
  void SetBackground(TColor V) { FBackground = V; }
  bool BlankCell() const { return FBlankCell; }
  void SetBlankCell(bool V) { FBlankCell = V; }
  const TRect& CellRect() const { return FCellRect; }
  TCheckBoxState CheckboxState() const { return FCheckboxState; }
  void SetCheckboxState(TCheckBoxState V) { FCheckboxState = V; }
  Integer Col() const { return FCol; }
  void SetCol(Integer V) { FCol = V; }
  bool DrawCellByThemes() const { return FDrawCellByThemes; }
  void SetDrawCellByThemes(bool V) { FDrawCellByThemes = V; }
  TFont* Font() const { return FFont; }
  // Stores the pointer without taking ownership, so the caller goes on owning the font and must
  // keep it alive while the cell is drawn.
  void SetFont(TFont* V) { FFont = V; }
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex V) { FImageIndex = V; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool V) { FReadOnly = V; }
  Integer Row() const { return FRow; }
  void SetRow(Integer V) { FRow = V; }
  TGridDrawState State() const { return FState; }
  void SetState(const TGridDrawState& V) { FState = V; }
  bool SuppressActiveCellColor() const { return FSuppressActiveCellColor; }
  void SetSuppressActiveCellColor(bool V) { FSuppressActiveCellColor = V; }
  const String& Text() const { return FText; }
  void SetText(const String& V) { FText = V; }
  bool TextEditing() const { return FTextEditing; }
  void SetTextEditing(bool V) { FTextEditing = V; }
  bool The3DRect() const { return FThe3DRect; }
  Integer XFrameOffs() const { return FXFrameOffs; }
  Integer YFrameOffs() const { return FYFrameOffs; }
  Integer AxisBarIndex() const { return FAxisBarIndex; }
};

class TDBAxisGridDataHintParamsEh : public TObject {
  // Collects what a data hint needs before it is shown: place, width limit, colours, timing and
  // text. Since the grid passes it by pointer to DefaultFillDataHintShowInfo, changes made on the
  // way stay visible to the caller.
  DECLARE_CLASS(TDBAxisGridDataHintParamsEh, TObject)
 public:
  TPoint HintPos;
  Integer HintMaxWidth = 0;
  // clInfoBk is the system's tooltip background, so a hint follows the user's colours unless a
  // handler picks another one.
  TColor HintColor = clInfoBk;
  // Borrowed and nil at first; this object does not free it.
  TFont* HintFont = nullptr;
  TRect CursorRect;
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  String HintStr;
  TEditButtonEh* EditButtonControl = nullptr;
};

// ---- in-cell place boxes ------------------------------------------------------------------------------------
// What a control drawn inside a cell does with the mouse and the canvas.
struct IInCellControlEh {
  // The interface is implemented beside a framework class, so it needs a virtual destructor of its
  // own for a delete through an interface pointer to reach the real object.
  virtual ~IInCellControlEh() = default;
  // Decides who gets the mouse. A plain edit button answers true and leaves its mouse methods
  // empty, as the in-place editor does the work; TCellButtonEh answers false and handles the press
  // itself. Here X comes before Y, unlike in the three mouse methods below.
  virtual bool RedirectsMouseToEditor(Integer ACol, Integer ARow, Integer X, Integer Y, TInCellPlaceBoxEh* PlaceBox) = 0;
  virtual void CancelInCellMouse() = 0;
  // Cell is the position in the whole grid and AreaCell the one inside the data area. Both have
  // the same type, so the compiler does not catch them being swapped.
  virtual void DrawInCell(TCanvas* Canvas, const TGridCoord& Cell, TInCellPlaceBoxEh* PlaceBox,
                          TAxisColCellParamsEh* Params, const TRect& CellRect, TAxisBarEh* AxisBar,
                          const TGridCoord& AreaCell) = 0;
  // Y comes before X in this call and in the up and move calls, while the column still comes
  // before the row. These are plain integers, so a swapped pair compiles without a word and sends
  // the press to the wrong spot.
  virtual void InCellMouseDown(Integer ACol, Integer ARow, Integer Y, Integer X, TShiftState Shift,
                               TMouseButton Button, TInCellPlaceBoxEh* PlaceBox) = 0;
  virtual void InCellMouseUp(Integer ACol, Integer ARow, Integer Y, Integer X, TShiftState Shift, TMouseButton Button,
                             TInCellPlaceBoxEh* PlaceBox) = 0;
  virtual void InCellMouseMove(Integer ACol, Integer ARow, Integer Y, Integer X, TShiftState Shift,
                               TMouseButton Button, TInCellPlaceBoxEh* PlaceBox) = 0;
};

class TInCellPlaceBoxEh : public TPersistent {
  // A node in the tree of rectangles that describes a cell: the box knows the control it stands
  // for, where that control lies, and its child boxes. Mouse and drawing code search the tree by
  // position (GetChildAtPos) or by control (FindChildBoxByControl).
  DECLARE_CLASS(TInCellPlaceBoxEh, TPersistent)
 public:
  TInCellPlaceBoxEh();
  ~TInCellPlaceBoxEh() override;
  TInCellPlaceBoxEh* AddChild();
  void ClearChildList();
  void Clear();
  void ResetChildList();
  TInCellPlaceBoxEh* GetChildAtPos(Integer X, Integer Y);
  TInCellPlaceBoxEh* FindChildBoxByControl(TObject* Control);
  void CancelMouse();

  // Loop over the children up to this number, not up to the length of the list behind them,
  // because the count is kept in a field of its own.
  Integer ChildCount() const { return FCount; }
  TInCellPlaceBoxEh* ChildItems(Integer Index) const;
  // The control is held as a TObject, and IInCellControlEh does not derive from TObject. To call
  // the interface, a caller needs a dynamic_cast across to it and has to cope with a nil result
  // for a control that does not implement it.
  TObject* Control() const { return FControl; }
  // Stores the pointer and nothing more: the box neither owns the control nor hears when it is
  // freed.
  void SetControl(TObject* Value) { FControl = Value; }
  const TRect& ControlRect() const { return FControlRect; }
  void SetControlRect(const TRect& Value) { FControlRect = Value; }
  // A rectangle separate from ControlRect and AreaRect. The three setters are independent and none
  // adjusts the others, so code that moves a box has to set each rectangle it relies on.
  const TRect& CtrlClientRect() const { return FCtrlClientRect; }
  void SetCtrlClientRect(const TRect& Value) { FCtrlClientRect = Value; }
  const TRect& AreaRect() const { return FAreaRect; }
  void SetAreaRect(const TRect& Value) { FAreaRect = Value; }
  TMargins* Margins() const { return FMargins.get(); }

 private:
  // Counted apart from FChildItems. Code that adds or drops a child has to keep this number right,
  // since ChildCount reports it directly.
  Integer FCount = 0;
  std::unique_ptr<TObjectListEh> FChildItems;
  TObject* FControl = nullptr;
  TRect FControlRect;
  TRect FCtrlClientRect;
  TRect FAreaRect;
  // Owned by the box and made with it or later by the box itself; callers change the margins
  // through the pointer that Margins returns and must not free it.
  std::unique_ptr<TMargins> FMargins;
};

// The place boxes of exactly the visible cells, rebuilt once per invalidation.
class TCellPlaceBoxVisibleListEh : public TPersistent {
  // Keeps one place box for each visible cell, so that painting and mouse tracking do not lay out
  // a cell again on each request. Control runs from Invalidate, which marks the buffer stale, to
  // ValidateBuffer, which rebuilds it once, to GetPlaceBox, which reads from it.
  DECLARE_CLASS(TCellPlaceBoxVisibleListEh, TPersistent)
 public:
  explicit TCellPlaceBoxVisibleListEh(TCustomDBAxisGridEh* AGrid) : FGrid(AGrid) {}
  // Reset is not virtual, so calling it from the destructor is sound, and it is needed here: the
  // buffer holds plain pointers, which the vectors would drop without freeing.
  ~TCellPlaceBoxVisibleListEh() override { Reset(); }
  // Clears a flag and leaves the boxes as they are. It is cheap enough to call for several changes
  // in a row; ten calls before the next ValidateBuffer still cost one rebuild.
  void Invalidate() { FBufferValid = false; }
  // Rebuilds on demand: with FBufferValid false it runs UpdateData, otherwise it does nothing.
  // UpdateData has to leave the flag true, or each later call would rebuild again and UpdateCount
  // would keep climbing.
  void ValidateBuffer() {
    if (!FBufferValid) UpdateData();
  }
  void Clear();
  void Reset();
  void SetColRowCount(Integer AColCount, Integer ARowCount);
  TInCellPlaceBoxEh* GetPlaceBox(Integer ACol, Integer ARow);
  // The buffer covers the visible cells, so a grid coordinate has to be converted before it can
  // index FBuffer. With a scrolled grid the two numbers differ.
  TPoint GridToPlaceBoxArrayCoord(const TGridCoord& GridCoord);
  void UpdateData();
  bool BufferValid() const { return FBufferValid; }
  TCustomDBAxisGridEh* Grid() const { return FGrid; }
  // How many times the buffer was rebuilt (a paint loop shows as a growing count).
  Integer UpdateCount() const { return FUpdateCount; }

 private:
  // Plain pointers in nested vectors: clearing or shrinking a vector does not free the boxes. Go
  // through Reset, which the destructor uses, or through SetColRowCount rather than touching the
  // vectors directly.
  std::vector<std::vector<TInCellPlaceBoxEh*>> FBuffer;
  // False at the start, so the first ValidateBuffer fills the buffer.
  bool FBufferValid = false;
  TCustomDBAxisGridEh* FGrid;
  Integer FUpdateCount = 0;
};

// ---- titles, edit buttons, cell buttons ---------------------------------------------------------------------
class TAxisBarTitleEh : public TPersistent {
  // The title of one bar. Its own settings sit in the fields below, but whether a setting counts
  // is recorded in the bar's FAssignedValues under the cvTitle members; TAxisBarEh names this
  // class a friend for that purpose. Each Default method supplies the value for a setting that has
  // not been assigned.
  DECLARE_CLASS(TAxisBarTitleEh, TPersistent)
  PUBLISHED_ACCESS(TAxisBarTitleEh);

 public:
  explicit TAxisBarTitleEh(TAxisBarEh* AxisBar);
  ~TAxisBarTitleEh() override;
  // Copies from another title. It shares its name with the protected Assign(TAxisBarEhValue),
  // which takes a set member; the type of the argument picks the overload.
  void Assign(TPersistent* Source) override;
  virtual void SetCaption(const String& Value);
  // Virtual, as a descendant with settings of its own has to put those back as well.
  virtual void RestoreDefaults();
  void RefreshDefaultFont();

  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  String DefaultCaption() const;
  TFont* DefaultFont() const;
  bool DefaultTitleButton() const;
  bool DefaultEndEllipsis() const;
  bool DefaultToolTips() const;
  TTextOrientationEh DefaultOrientation() const;

  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  String Caption() const;
  TColor Color() const;
  void SetColor(TColor Value);
  bool EndEllipsis() const;
  void SetEndEllipsis(bool Value);
  // Not const, in contrast to the other getters: the caller gets a live font object and can change
  // it in place, which is what FontChanged listens for.
  TFont* Font();
  // Copies the values into the title's own font. The caller keeps its font, and the title's font
  // object stays the same, so pointers to it remain good.
  void SetFont(TFont* Value) { Font()->Assign(Value); }
  const String& Hint() const { return FHint; }
  // A plain store with no effect on the layout, while the setters for the image, colour, caption
  // and orientation are defined out of line.
  void SetHint(const String& Value) { FHint = Value; }
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  TTextOrientationEh Orientation() const;
  void SetOrientation(TTextOrientationEh Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  bool TitleButton() const;
  void SetTitleButton(bool Value);
  bool ToolTips() const;
  void SetToolTips(bool Value);
  TAxisBarEh* AxisBar() const { return FAxisBar; }

  // The streaming tests, one for each setting that has a default. When one answers false the value
  // is left out of the stored form, and the title goes on following the default after loading.
  bool IsAlignmentStored() const;
  bool IsColorStored() const;
  bool IsCaptionStored() const;
  bool IsFontStored() const;
  bool IsTitleButtonStored() const;
  bool IsEndEllipsisStored() const;
  bool IsToolTipsStored() const;
  bool IsOrientationStored() const;

 protected:
  TPersistent* GetOwner() const override;
  void FontChanged(TObject* Sender);
  void CopyDefaultFont();
  // The title has no set of assigned values of its own; the question concerns the bar's set and
  // makes sense for the cvTitle members.
  bool Assigned(TAxisBarEhValue V) const;
  void Assign(TAxisBarEhValue V);

  TAlignment FAlignment = taLeftJustify;
  // The bar that owns the title. It is set in the constructor and the title does not free it; the
  // title is held by a unique_ptr inside that bar and so cannot outlive it.
  TAxisBarEh* FAxisBar;
  String FCaption;
  TColor FColor = clBtnFace;
  bool FEndEllipsis = false;
  // Owned by the title, and separate from the font that DefaultFont returns, which belongs to
  // someone else.
  std::unique_ptr<TFont> FFont;
  String FHint;
  TImageIndex FImageIndex = -1;
  TTextOrientationEh FOrientation = tohHorizontal;
  // Borrowed: the menu is a component with an owner elsewhere, so the title has to let go of it
  // when the menu is freed first.
  TPopupMenu* FPopupMenu = nullptr;
  bool FToolTips = false;
  bool FTitleButton = false;
  bool FFontMuted = false;
};

class TAxisBarDropDownFormCallParamsEh;

class TAxisBarEditButtonEh : public TEditButtonEh, public IInCellControlEh {
  // An edit button that belongs to a bar and can also be drawn inside a cell. As an in-cell
  // control it takes no part in mouse handling: it sends the mouse to the editor and ignores the
  // calls that follow.
  DECLARE_CLASS(TAxisBarEditButtonEh, TEditButtonEh)
 public:
  // This constructor serves buttons that are items of a collection; the next one serves a button
  // that stands alone and is told its edit control and bar directly.
  explicit TAxisBarEditButtonEh(TCollection* Collection = nullptr);
  TAxisBarEditButtonEh(TWinControl* AEditControl, TAxisBarEh* AAxisBar);
  // Overrides the factory so that the drop-down form's parameters know this button and, through
  // it, the bar whose value they read and write.
  TDropDownFormCallParamsEh* CreateDropDownFormParams() override;
  TAxisBarEh* AxisBar() const { return FAxisBar; }

  // True hands the press to the in-place editor, and so the mouse methods below can stay empty.
  bool RedirectsMouseToEditor(Integer, Integer, Integer, Integer, TInCellPlaceBoxEh*) override { return true; }
  void CancelInCellMouse() override {}
  void DrawInCell(TCanvas* Canvas, const TGridCoord& Cell, TInCellPlaceBoxEh* PlaceBox, TAxisColCellParamsEh* Params,
                  const TRect& CellRect, TAxisBarEh* AxisBar, const TGridCoord& AreaCell) override;
  void InCellMouseDown(Integer, Integer, Integer, Integer, TShiftState, TMouseButton, TInCellPlaceBoxEh*) override {}
  void InCellMouseUp(Integer, Integer, Integer, Integer, TShiftState, TMouseButton, TInCellPlaceBoxEh*) override {}
  void InCellMouseMove(Integer, Integer, Integer, Integer, TShiftState, TMouseButton, TInCellPlaceBoxEh*) override {}

 protected:
  // Nil until a constructor finds a bar, so check it on a button made without a collection.
  TAxisBarEh* FAxisBar = nullptr;
};

class TAxisBarVisibleEditButtonEh : public TAxisBarEditButtonEh {
  DECLARE_CLASS(TAxisBarVisibleEditButtonEh, TAxisBarEditButtonEh)
 public:
  explicit TAxisBarVisibleEditButtonEh(TCollection* Collection = nullptr);
};

class TAxisBarMainEditButtonEh : public TAxisBarEditButtonEh {
  // The one button a bar has by itself, beside the collection of extra ones. Its visibility and
  // style have defaults that depend on the bar, so it overrides the getter and setter of the base
  // button and keeps a stored flag next to the value.
  DECLARE_CLASS(TAxisBarMainEditButtonEh, TAxisBarEditButtonEh)
 public:
  explicit TAxisBarMainEditButtonEh(TAxisBarEh* AAxisBar);
  bool DefaultVisible() const;
  bool GetVisible() const override;
  void SetVisible(bool Value) override;
  // Tells whether a visibility was stored on this button; DefaultVisible is the answer to use for
  // comparison when none was.
  bool VisibleStored() const { return FVisibleStored; }
  void SetVisibleStored(bool Value);
  TEditButtonDrawBackTimeEh DefaultDrawBackTime() override;
  TCellButtonStyleEh AxisBarButtonStyle() const;
  void SetAxisBarButtonStyle(TCellButtonStyleEh Value);

 private:
  // Kept in this class because GetVisible and SetVisible are overridden here; read the visibility
  // through GetVisible rather than from the field.
  bool FMainVisible = false;
  bool FVisibleStored = false;
};

class TAxisBarEditButtonsEh : public TEditButtonsEh {
  DECLARE_CLASS(TAxisBarEditButtonsEh, TEditButtonsEh)
 public:
  // ItemClass has to be TAxisBarEditButtonEh or a class derived from it, because Items casts each
  // entry to that type without a check.
  TAxisBarEditButtonsEh(TAxisBarEh* AOwner, TClass ItemClass);
  // The static cast costs nothing at run time and relies on the item class passed to the
  // constructor. It hides the view of the items as plain edit buttons.
  TAxisBarEditButtonEh* Items(Integer Index) const { return static_cast<TAxisBarEditButtonEh*>(GetItem(Index)); }
};

class TCellButtonDrawParamsEh : public TPersistent {
  // The settings for one drawing of a cell button. An OnDraw handler can change them and leave
  // Handled false, so that the drawing that follows picks up the new values.
  DECLARE_CLASS(TCellButtonDrawParamsEh, TPersistent)
 public:
  Integer DownButton = 0;
  Integer Transparency = 0;
  // True at the start, so a button has its background drawn unless a handler or the button's own
  // logic turns it off.
  bool DrawButtonBack = true;
  bool HotTrack = false;
  bool Pressed = false;
  bool Enabled = true;
  TCustomImageList* ImageList = nullptr;
  // -1 stands for no image. ImageList starts as nil, so an index is of use only once a list has
  // been set as well.
  Integer ImageIndex = -1;
  TRect FMasterRect;
  const TRect& MasterRect() const { return FMasterRect; }
};

class TCellButtonMouseParamsEh : public TPersistent {
  // Describes where a cell button was pressed: the cell, its rectangle, the button's rectangle,
  // and which half of an up-down button. The mouse events take it by pointer, so a handler can
  // also change AutoRepeat.
  DECLARE_CLASS(TCellButtonMouseParamsEh, TPersistent)
 public:
  TGridCoord Cell{0, 0};
  TRect CellRect;
  bool AutoRepeat = false;
  // True by default, so an ordinary button without two halves reports the top one.
  bool TopButton = true;
  TRect ButtonRect;
};

using TCellButtonGetEnabledStateEventEh =
    std::function<void(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TCellButtonEh* CellButton, bool& ButtonEnabled)>;
using TCellButtonGetVisibleStateEventEh =
    std::function<void(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TCellButtonEh* CellButton, bool& ButtonVisible)>;
using TDrawCellButtonEventEh = std::function<void(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar,
                                                  TCellButtonEh* CellButton, TCanvas* Canvas, const TGridCoord& Cell,
                                                  const TGridCoord& AreaCell, const TRect& ARect,
                                                  TCellButtonDrawParamsEh* DrawParams, bool& Handled)>;
using TMouseCellButtonEventEh =
    std::function<void(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TCellButtonEh* CellButton,
                       TMouseButton MouseButton, TShiftState Shift, const TPoint& InButtonPos,
                       TCellButtonMouseParamsEh* ButtonMouseParams, bool& Handled)>;

// A button drawn in every data cell of its bar, reacting to the mouse itself.
class TCellButtonEh : public TAxisBarEditButtonEh {
  // In contrast to its base class this button does not pass the mouse on to the editor. A press
  // arrives in InCellMouseDown, may start the repeat timer for an up-down button, and ends in
  // InCellMouseUp. The same object serves the cells of its bar, so what it remembers about a press
  // belongs to one cell at a time.
  DECLARE_CLASS(TCellButtonEh, TAxisBarEditButtonEh)
  PUBLISHED_ACCESS(TCellButtonEh);

 public:
  explicit TCellButtonEh(TCollection* Collection = nullptr);
  ~TCellButtonEh() override;
  void Assign(TPersistent* Source) override;

  // The fixed settings of the button are one part of the answer; OnGetEnabledState can change it
  // for the current record, so ask again for each cell rather than keeping the result.
  virtual bool GetEnabledState();
  // Whether the button shows in the cell being laid out (the bar's current record); asked per cell.
  virtual bool GetVisibleState();
  // Takes X before Y, while the InCellMouseDown it belongs with takes Y before X. Swap the two
  // when passing a position from one to the other.
  virtual void UpDownMouseDown(Integer X, Integer Y, TInCellPlaceBoxEh* PlaceBox);
  // Has the shape of a timer event and belongs with StartAutoRepeat, which sets the interval. It
  // works on the press that the button remembers, not on the cell under the mouse.
  virtual void AutoRepeatTimer(TObject* Sender);
  virtual void StartAutoRepeat(Integer Interval);
  virtual void StepValue();
  virtual void StartWaitingForRepress(TInCellPlaceBoxEh* PlaceBox);
  virtual void RepressTimer(TObject* Sender);
  virtual void DefaultDrawEditButton(TAxisBarEh* AxisBar, TCanvas* Canvas, TCellButtonDrawParamsEh* ADrawParams,
                                     const TRect& ARect, const TGridCoord& AreaCell, const TGridCoord& Cell);
  // Not virtual: a descendant that wants another step overrides StepValue instead.
  void DoDownUpAction();

  // False keeps the press with the button, so that a click on it does not have to open the cell
  // editor first.
  bool RedirectsMouseToEditor(Integer, Integer, Integer, Integer, TInCellPlaceBoxEh*) override { return false; }
  // Puts the pressed half back to 0, its starting value. It touches neither the timer nor the
  // remembered place box.
  void CancelInCellMouse() override { FUpDownButtonNum = 0; }
  void DrawInCell(TCanvas* Canvas, const TGridCoord& Cell, TInCellPlaceBoxEh* PlaceBox, TAxisColCellParamsEh* Params,
                  const TRect& CellRect, TAxisBarEh* AxisBar, const TGridCoord& AreaCell) override;
  void InCellMouseDown(Integer ACol, Integer ARow, Integer Y, Integer X, TShiftState Shift, TMouseButton Button,
                       TInCellPlaceBoxEh* PlaceBox) override;
  void InCellMouseUp(Integer ACol, Integer ARow, Integer Y, Integer X, TShiftState Shift, TMouseButton Button,
                     TInCellPlaceBoxEh* PlaceBox) override;
  // Empty, so moving the mouse over a held button changes nothing at this level.
  void InCellMouseMove(Integer, Integer, Integer, Integer, TShiftState, TMouseButton, TInCellPlaceBoxEh*) override {}

  TEditButtonHorzPlacementEh HorzPlacement() const { return FHorzPlacement; }
  void SetHorzPlacement(TEditButtonHorzPlacementEh Value);
  bool Pressable() const { return FPressable; }
  // Takes effect on the next press; nothing is redrawn here. The same holds for SetPersistentDown.
  void SetPressable(bool Value) { FPressable = Value; }
  bool PersistentDown() const { return FPersistentDown; }
  void SetPersistentDown(bool Value) { FPersistentDown = Value; }
  Integer UpDownButtonNum() const { return FUpDownButtonNum; }
  // Nil until the timer is first needed, so a caller has to test the result.
  TTimer* Timer() const { return FTimer.get(); }
  TCellButtonDrawParamsEh* ButtonDrawParams() const { return FButtonDrawParams.get(); }
  // Reached through the bar, as the button holds no grid pointer of its own.
  TCustomDBAxisGridEh* Grid() const;

  // These five events are std::function members. Calling an empty one throws, so test a handler
  // before raising it. The Handled, ButtonEnabled and ButtonVisible arguments are references,
  // which must hold the default answer before the call.
  TCellButtonGetEnabledStateEventEh OnGetEnabledState;
  TCellButtonGetVisibleStateEventEh OnGetVisibleState;
  TDrawCellButtonEventEh OnDraw;
  TMouseCellButtonEventEh OnMouseDown;
  TMouseCellButtonEventEh OnMouseClick;

 private:
  // Makes the timer when it is first needed, so the many buttons that do not repeat hold no system
  // timer.
  TTimer* EnsureTimer();
  void FillMouseParams(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox, bool AutoRepeat);
  TEditButtonHorzPlacementEh FHorzPlacement = ebhpRightEh;
  bool FPersistentDown = false;
  std::unique_ptr<TTimer> FTimer;
  // Which part of an up-down button is held; 0 is the resting state that CancelInCellMouse returns
  // to.
  Integer FUpDownButtonNum = 0;
  bool FWaitingForRepress = false;
  // Borrowed from the grid's place boxes, which may be rebuilt while the button lives. It does not
  // keep the box alive.
  TInCellPlaceBoxEh* FPressedPlaceBox = nullptr;
  // One object is used again for each drawing of this button, so values set for one cell remain
  // until the next drawing writes over them.
  std::unique_ptr<TCellButtonDrawParamsEh> FButtonDrawParams;
  std::unique_ptr<TCellButtonMouseParamsEh> FCellButtonMouseParams;
  // True at the start, so a new button reacts to the mouse without further setup.
  bool FPressable = true;
};

class TCellButtonsEh : public TEditButtonsEh {
  DECLARE_CLASS(TCellButtonsEh, TEditButtonsEh)
 public:
  // ItemClass has to derive from TCellButtonEh; Items and Add cast to it without a check.
  TCellButtonsEh(TAxisBarEh* AOwner, TClass ItemClass);
  TCellButtonEh* Items(Integer Index) const { return static_cast<TCellButtonEh*>(GetItem(Index)); }
  // The base class makes the new item from the collection's item class and appends it; this
  // version returns it under its real type. The collection owns the button.
  TCellButtonEh* Add() { return static_cast<TCellButtonEh*>(TCollection::Add()); }
  // Returns a button or nil, so a caller can offer a key to the cell buttons and go on with its
  // normal handling when none takes it.
  TCellButtonEh* GetButtonByShortCut(TShortCut ShortCut);
};

class TAxisGridDropDownFormSysParams : public TEditControlDropDownFormSysParams {
  // Adds the cell's side of the matter to the framework's parameters: the bar, the button, the
  // place box and where the editor lies. The parameters live from the opening of the drop-down
  // form to its closing, so both ends work on the same cell.
  DECLARE_CLASS(TAxisGridDropDownFormSysParams, TEditControlDropDownFormSysParams)
 public:
  // This pointer, the button and the place box are borrowed. This object frees none of them.
  TAxisBarEh* FAxisBar = nullptr;
  TEditButtonEh* FEditButton = nullptr;
  TRect FEditorScreenRect;
  TRect FEditorRect;
  TInCellPlaceBoxEh* FPlaceBox = nullptr;
};

class TAxisBarDropDownFormCallParamsEh : public TDropDownFormCallParamsEh {
  // Connects a drop-down form with a bar's value: it reads the value before the form opens, fills
  // the system parameters, and writes the result back after the form is closed and accepted.
  DECLARE_CLASS(TAxisBarDropDownFormCallParamsEh, TDropDownFormCallParamsEh)
 public:
  // Needs the button that owns it, because the bar is found through that button. The button is not
  // owned here, and there is no check for nil.
  explicit TAxisBarDropDownFormCallParamsEh(TAxisBarEditButtonEh* AEditButton) : FOwnerButton(AEditButton) {}
  TEditButtonEh* GetEditButton() override;
  void GetVarValue(Variant& Value) override;
  // Makes the descendant's class, so that FillSysParams and DropDownFormClosed can treat the
  // parameters they get as TAxisGridDropDownFormSysParams. The caller takes over the new object.
  TDropDownFormSysParams* CreateSysParams() override { return new TAxisGridDropDownFormSysParams; }
  void DropDownFormClosed(bool Accept, TCustomForm* Form, TDynVarsEh* DynParams,
                          TDropDownFormSysParams* SysParams) override;
  void BeforeShowDropDownForm(TCustomForm* Form, TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams) override;
  // Form is a reference to a pointer, so an event handler may supply another form than the one
  // proposed.
  void DoOpenDropDownForm(TCustomForm*& Form, TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams) override;
  void FillSysParams(TDropDownFormSysParams* SysParams) override;
  void SetVarValue(const Variant& Value) override;
  TAxisBarEditButtonEh* EditButton() const { return FOwnerButton; }
  TInCellPlaceBoxEh* FPlaceBox = nullptr;

 private:
  TAxisBarEh* Bar() const;
  TAxisBarEditButtonEh* FOwnerButton;
};

// ---- default values and the column drop-down box ------------------------------------------------------------
class TAxisBarCaptionDefValuesEh : public TPersistent {
  // Title settings for the bars that have none of their own. Colour and alignment carry an
  // assigned flag and can fall back further; the other four are plain values that count from the
  // start.
  DECLARE_CLASS(TAxisBarCaptionDefValuesEh, TPersistent)
  PUBLISHED_ACCESS(TAxisBarCaptionDefValuesEh);

 public:
  explicit TAxisBarCaptionDefValuesEh(TAxisBarDefValuesEh* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  TTextOrientationEh Orientation() const { return FOrientation; }
  void SetOrientation(TTextOrientationEh Value);
  bool TitleButton() const { return FTitleButton; }
  // Stores the flag without asking the grid to redraw, as does SetToolTips. The setters for the
  // colour, alignment, ellipsis and orientation are defined out of line.
  void SetTitleButton(bool Value) { FTitleButton = Value; }
  bool ToolTips() const { return FToolTips; }
  void SetToolTips(bool Value) { FToolTips = Value; }
  // Has just two possible members, for colour and alignment, since those are the settings with a
  // further default. There is no such flag for the other properties.
  TAxisBarCaptionDefValuesEhValues AssignedValues() const { return FAssignedValues; }
  bool IsAlignmentStored() const;
  bool IsColorStored() const;

 protected:
  TPersistent* GetOwner() const override;
  TCustomDBAxisGridEh* Grid() const;

 private:
  TAlignment FAlignment = taLeftJustify;
  TAxisBarCaptionDefValuesEhValues FAssignedValues;
  // The field's start value is not what a new object shows: until the colour is in
  // FAssignedValues, clBlack here is just a filler, so read the colour through Color().
  TColor FColor = clBlack;
  TAxisBarDefValuesEh* FOwner;
  bool FEndEllipsis = false;
  TTextOrientationEh FOrientation = tohHorizontal;
  bool FTitleButton = false;
  bool FToolTips = false;
};

class TAxisBarDefValuesEh : public TPersistent {
  // Settings shared by the bars of one grid. A bar without its own value asks here, so one change
  // reaches the bars that have not overridden it, while the others keep what they were given.
  DECLARE_CLASS(TAxisBarDefValuesEh, TPersistent)
 public:
  explicit TAxisBarDefValuesEh(TCustomDBAxisGridEh* AGrid);
  ~TAxisBarDefValuesEh() override;
  void Assign(TPersistent* Source) override;
  // Called on first use and not in the constructor, because a virtual call from a constructor
  // would not reach a descendant's version. The caller owns the object returned.
  virtual TAxisBarCaptionDefValuesEh* CreateTitleDefValues() { return new TAxisBarCaptionDefValuesEh(this); }

  bool AlwaysShowEditButton() const { return FAlwaysShowEditButton; }
  // Defined out of line, unlike SetAutoDropDown, SetDblClickNextVal, the two drop-down setters and
  // SetToolTips. Those five store the flag and stop, as they change behaviour and not the picture
  // on the screen.
  void SetAlwaysShowEditButton(bool Value);
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  bool DblClickNextVal() const { return FDblClickNextVal; }
  void SetDblClickNextVal(bool Value) { FDblClickNextVal = Value; }
  bool DropDownShowTitles() const { return FDropDownShowTitles; }
  void SetDropDownShowTitles(bool Value) { FDropDownShowTitles = Value; }
  bool DropDownSizing() const { return FDropDownSizing; }
  void SetDropDownSizing(bool Value) { FDropDownSizing = Value; }
  TEditButtonDrawBackTimeEh EditButtonDrawBackTime() const { return FEditButtonDrawBackTime; }
  void SetEditButtonDrawBackTime(TEditButtonDrawBackTimeEh Value);
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  TCustomDBAxisGridEh* Grid() const { return FGrid; }
  bool HighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  // Not const, because it may have to make the object behind FTitle on the first call.
  TAxisBarCaptionDefValuesEh* Title();
  // Copies the settings into the existing object, so the title pointer that others hold stays good
  // and Value remains the caller's.
  void SetTitle(TAxisBarCaptionDefValuesEh* Value) { Title()->Assign(Value); }
  bool ToolTips() const { return FToolTips; }
  void SetToolTips(bool Value) { FToolTips = Value; }

 protected:
  TPersistent* GetOwner() const override;
  void Repaint();

 private:
  bool FAlwaysShowEditButton = false;
  bool FAutoDropDown = false;
  bool FDblClickNextVal = false;
  bool FDropDownShowTitles = false;
  bool FDropDownSizing = false;
  TEditButtonDrawBackTimeEh FEditButtonDrawBackTime = edbtAlwaysEh;
  bool FEndEllipsis = false;
  // The grid that owns these defaults; a plain pointer back, not owned.
  TCustomDBAxisGridEh* FGrid;
  bool FHighlightRequired = false;
  TTextLayout FLayout = tlTop;
  std::unique_ptr<TAxisBarCaptionDefValuesEh> FTitle;
  bool FToolTips = false;
};

class TCustomColumnDefValuesEh : public TAxisBarDefValuesEh {
  DECLARE_CLASS(TCustomColumnDefValuesEh, TAxisBarDefValuesEh)
 public:
  using TAxisBarDefValuesEh::TAxisBarDefValuesEh;
};

class TColumnFooterDefValuesEh : public TPersistent {
  // Footer settings shared by the columns of a grid. The class knows neither its grid nor its
  // defaults object, so a change here causes no redraw by itself.
  DECLARE_CLASS(TColumnFooterDefValuesEh, TPersistent)
 public:
  void Assign(TPersistent* Source) override;
  bool ToolTips() const { return FToolTips; }
  void SetToolTips(bool Value) { FToolTips = Value; }

 private:
  bool FToolTips = false;
};

// What a drop-down box asks of the bar or edit that owns its lookup grid.
struct ILookupGridOwner {
  // Implemented by classes that derive from TPersistent on another branch, so code that holds such
  // an owner as a TPersistent reaches this interface with a dynamic_cast.
  virtual ~ILookupGridOwner() = default;
  // Registers for news of a component's end, so that the owner can drop its pointer when, for
  // example, a list source is freed before the drop-down box is.
  virtual void AddFreeNotification(TComponent* AComponent) = 0;
  // May make the grid as a side effect. To find out whether there is one, call ExistingLookupGrid
  // instead.
  virtual TCustomGridEh* GetLookupGrid() = 0;
  // The lookup grid if it has been made (storing a layout asks without making one).
  virtual TCustomGridEh* ExistingLookupGrid() { return GetLookupGrid(); }
};

// The pop-up data grid box an axis bar drops down for its data list (a lookup or a list source), as the bar's
// in-place editor drives it. The lookup grids (grid/lookup/) implement it and register the class at start-up
// (RegisterAxisBarDataListBoxClass); an axis bar makes its box from the registered class on first use.
class TCustomPopupDataGridBoxEh : public TPopupInactiveFormEh {
  // The contract between a bar's editor and the pop-up grid: the editor sets the list source, key
  // field and list field, places and sizes the box, lets the user choose, and reads KeyValue and
  // SelectedItem. The methods are pure virtual so that this header does not depend on the lookup
  // grid's own.
  DECLARE_CLASS(TCustomPopupDataGridBoxEh, TPopupInactiveFormEh)
 public:
  explicit TCustomPopupDataGridBoxEh(TComponent* AOwner) : TPopupInactiveFormEh(AOwner) {}
  // Returned under the engine's type. For columns, options and sorting, callers cross-cast the
  // grid to ILookupGridSettingsEh.
  virtual TCustomGridEh* InnerDataGrid() const = 0;
  // Makes the box's window and its grid's.
  virtual void HandleNeeded() = 0;
  virtual bool LocateKey() = 0;
  // Use it as a pair with StopInitSize around the code that gives the box its first size, so that
  // this sizing can be told apart from one made by the user (SizeGripResized).
  virtual void StartInitSize() = 0;
  virtual void StopInitSize() = 0;
  virtual TRect DataRect() = 0;
  virtual Integer GetColumnsWidthToFit() = 0;
  // Answers for a number of rows without changing the box; SetRowCount is the call that changes
  // it.
  virtual Integer CalcAutoHeightForRowCount(Integer ARowCount) = 0;
  virtual void ResetHighlightSubstr(const String& Text) = 0;
  virtual void SetAutoFitColWidths(bool Value) = 0;
  virtual TSpecRowEh* SpecRow() const = 0;
  virtual void SetSpecRow(TSpecRowEh* Value) = 0;
  virtual Integer RowCount() const = 0;
  virtual void SetRowCount(Integer Value) = 0;
  virtual void SetShowTitles(bool Value) = 0;
  virtual void SetKeyField(const String& Value) = 0;
  virtual const Variant& KeyValue() const = 0;
  virtual void SetKeyValue(const Variant& Value) = 0;
  virtual void SetListField(const String& Value) = 0;
  virtual Integer ListFieldIndex() const = 0;
  virtual void SetListFieldIndex(Integer Value) = 0;
  virtual const TFieldsArrEh& ListFields() const = 0;
  virtual TDataSource* ListSource() const = 0;
  virtual void SetListSource(TDataSource* Value) = 0;
  virtual const String& SelectedItem() const = 0;
  virtual void SetUseMultiTitle(bool Value) = 0;
  virtual void SetSizeGripAlwaysShow(bool Value) = 0;
  virtual bool SizeGripResized() const = 0;
  virtual void SetSizeGripResized(bool Value) = 0;
  virtual void SetDrawMemoText(bool Value) = 0;
  virtual void SetAxisBarOwner(TPersistent* Value) = 0;
  // Returns the event itself by reference, so a handler is set with an assignment to the call:
  // Box->OnColumnMoved() = Handler. Assigning an empty function removes it. OnMouseCloseUp works
  // the same way.
  virtual TMovedEvent& OnColumnMoved() = 0;
  virtual TCloseUpEventEh& OnMouseCloseUp() = 0;
};
// BoxClass: a descendant of TCustomPopupDataGridBoxEh that can be made (registered again, the last one wins).
void RegisterAxisBarDataListBoxClass(TClass BoxClass);

// The lookup grid's options, which a drop-down box's settings also carry.
enum TDBLookupGridEhOption {
  dlgColumnResizeEh,
  dlgColLinesEh,
  dlgRowLinesEh,
  dlgAutoSortMarkingEh,
  dlgMultiSortMarkingEh,
  dlgAutoFitRowHeightEh
};
// Names the six options in the order of the enum; keep both lists in step when an option is added.
// The set type holds up to eight.
ENUM_TYPEINFO(TDBLookupGridEhOption, dlgColumnResizeEh, dlgColLinesEh, dlgRowLinesEh, dlgAutoSortMarkingEh,
              dlgMultiSortMarkingEh, dlgAutoFitRowHeightEh)
using TDBLookupGridEhOptions = TSet<TDBLookupGridEhOption, 8>;
class TBaseColumnsEh;

// The settings of a lookup grid that a drop-down box's properties reach through the box's owner
// (ILookupGridOwner::GetLookupGrid); the lookup grid (grid/lookup/) implements it.
struct ILookupGridSettingsEh {
  // A lookup grid implements this next to its grid class, so a pointer to the engine's grid is
  // turned into this one with a dynamic_cast, which gives nil for another kind of grid.
  virtual ~ILookupGridSettingsEh() = default;
  // The grid owns the collection; callers use it in place and copy into it with Assign.
  virtual TBaseColumnsEh* LookupColumns() const = 0;
  virtual TCustomColumnDefValuesEh* LookupColumnDefValues() const = 0;
  virtual TDBLookupGridEhOptions LookupOptions() const = 0;
  virtual void SetLookupOptions(const TDBLookupGridEhOptions& Value) = 0;
  virtual bool LookupSortLocal() const = 0;
  virtual void SetLookupSortLocal(bool Value) = 0;
  virtual void SetLookupRowHeight(Integer Value) = 0;
  virtual void SetLookupRowLines(Integer Value) = 0;
};

class TColumnDropDownBoxEh : public TPersistent {
  // Settings for a bar's drop-down list. Some are kept here, such as width, rows and list source;
  // columns, options and sorting are kept by the lookup grid and are reached through the owner.
  // Row height and row lines do both: they are stored here and applied to the grid.
  DECLARE_CLASS(TColumnDropDownBoxEh, TPersistent)
  PUBLISHED_ACCESS(TColumnDropDownBoxEh);

 public:
  // AOwner is a TPersistent so that a bar and an edit control can both own such a box. For the
  // settings that live in the lookup grid it also has to implement ILookupGridOwner.
  explicit TColumnDropDownBoxEh(TPersistent* AOwner);
  ~TColumnDropDownBoxEh() override;
  void Assign(TPersistent* Source) override;
  String GetNamePath() const override;
  String GetLikeWildcardForSeveralCharacters();
  virtual String GetActualListField();

  TDropDownAlign Align() const { return FAlign; }
  void SetAlign(TDropDownAlign Value) { FAlign = Value; }
  bool AutoDrop() const { return FAutoDrop; }
  void SetAutoDrop(bool Value) { FAutoDrop = Value; }
  bool AutoFitColWidths() const { return FAutoFitColWidths; }
  void SetAutoFitColWidths(bool Value) { FAutoFitColWidths = Value; }
  const String& ListFieldNames() const { return FListFieldNames; }
  void SetListFieldNames(const String& Value) { FListFieldNames = Value; }
  TDataSource* ListSource() const { return FListSource; }
  // Out of line because a data source is a component with a life of its own: besides storing the
  // pointer, the owner has to be told when the source is freed.
  void SetListSource(TDataSource* Value);
  bool ListSourceAutoFilter() const { return FListSourceAutoFilter; }
  void SetListSourceAutoFilter(bool Value) { FListSourceAutoFilter = Value; }
  TLSAutoFilterTypeEh ListSourceAutoFilterType() const { return FListSourceAutoFilterType; }
  void SetListSourceAutoFilterType(TLSAutoFilterTypeEh Value) { FListSourceAutoFilterType = Value; }
  Integer RowHeight() const { return FRowHeight; }
  // Goes through ApplyRowHeight and not straight to the field, so that a lookup grid that already
  // exists can follow the new height. SetRowLines works the same way.
  void SetRowHeight(Integer Value) { ApplyRowHeight(Value); }
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value) { ApplyRowLines(Value); }
  Integer Rows() const { return FRows; }
  void SetRows(Integer Value) { FRows = Value; }
  bool ShowTitles() const { return FShowTitles; }
  void SetShowTitles(bool Value) { FShowTitles = Value; }
  bool Sizable() const { return FSizable; }
  void SetSizable(bool Value) { FSizable = Value; }
  TSpecRowEh* SpecRow() const { return FSpecRow.get(); }
  // Copies into the row object this box owns; Value stays with the caller.
  void SetSpecRow(TSpecRowEh* Value) { SpecRow()->Assign(Value); }
  bool UseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool Value) { FUseMultiTitle = Value; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  // Windows onto the owner's lookup grid (nil, empty or False while the owner has none).
  TBaseColumnsEh* Columns() const;
  // Copies Value into the lookup grid's columns. The box keeps no columns itself.
  void SetColumns(TBaseColumnsEh* Value);
  // Asked while a layout is being stored, and so it has to look at the existing lookup grid:
  // making one just to find that it has nothing to store would be waste.
  bool ColumnsStored() const;
  TCustomColumnDefValuesEh* ColumnDefValues() const;
  void SetColumnDefValues(TCustomColumnDefValuesEh* Value);
  bool ColumnDefValuesStored() const;
  TDBLookupGridEhOptions Options() const;
  void SetOptions(const TDBLookupGridEhOptions& Value);
  bool SortLocal() const;
  void SetSortLocal(bool Value);
  void ApplyRowHeight(Integer Value);
  void ApplyRowLines(Integer Value);

 protected:
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  // The bar or edit that holds this box; not owned, and also what GetOwner reports, from which the
  // name path is built.
  TPersistent* FOwner;
  TDropDownAlign FAlign = daLeft;
  bool FAutoDrop = false;
  String FListFieldNames;
  bool FAutoFitColWidths = true;
  bool FListSourceAutoFilter = false;
  TLSAutoFilterTypeEh FListSourceAutoFilterType = lsftBeginsWithEh;
  TDataSource* FListSource = nullptr;
  // 0 here and in FRowLines and FWidth means that no size was set, so the value must not be used
  // as a size directly.
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  // Seven rows by default, the same number as TAxisBarEh's FDropDownRows.
  Integer FRows = 7;
  bool FShowTitles = false;
  bool FSizable = false;
  std::unique_ptr<TSpecRowEh> FSpecRow;
  bool FUseMultiTitle = false;
  Integer FWidth = 0;
};

// ---- the axis bar -------------------------------------------------------------------------------------------
using TColCellUpdateDataEventEh =
    std::function<void(TObject* Sender, String& Text, Variant& Value, bool& UseText, bool& Handled)>;
using TNotInListEventEh = std::function<void(TObject* Sender, const String& NewText, bool& RecheckInList)>;
using TAxisBarNotifyEventEh = std::function<void(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar)>;
using TDBAxisGridShowDropDownFormEventEh =
    std::function<void(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TEditButtonEh* Button, TCustomForm*& Form,
                       TDynVarsEh* DynParams)>;
using TDBAxisGridCloseDropDownFormEventEh =
    std::function<void(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TEditButtonEh* Button, bool Accept,
                       TCustomForm* Form, TDynVarsEh* DynParams)>;

class TAxisBarEh : public TCollectionItem, public IEditButtonsOwnerEh, public ILookupGridOwner {
  // One column or row of the grid, bound to a field by name. Most settings come in threes: a
  // field, a cv member in FAssignedValues and a Default method. The getter returns the field when
  // the member is in the set and the default otherwise. Text, value and editing methods work on
  // the data set's current record, so the grid has to place the record before it asks.
  DECLARE_CLASS(TAxisBarEh, TCollectionItem)
  PUBLISHED_ACCESS(TAxisBarEh);

 public:
  // A bar may be made without a collection. FGrid is then nil, so methods that need the grid have
  // to allow for that.
  explicit TAxisBarEh(TCollection* Collection = nullptr);
  ~TAxisBarEh() override;
  void Assign(TPersistent* Source) override;

  // IEditButtonsOwnerEh, ILookupGridOwner
  TEditButtonDrawBackTimeEh DefaultEditButtonDrawBackTime() override { return GetEditButtonDrawBackTime(); }
  void AddFreeNotification(TComponent* AComponent) override;
  // The bar's data list box's grid (the box is made on first use).
  TCustomGridEh* GetLookupGrid() override;
  // Overridden because GetLookupGrid would make the box. This version answers nil while
  // FDataListBox has not been made.
  TCustomGridEh* ExistingLookupGrid() override;

  // ---- overridable settings and their defaults ----
  virtual TColor DefaultColor() const;
  virtual TFont* DefaultFont() const;
  virtual TAlignment DefaultAlignment() const;
  virtual bool DefaultReadOnly() const;
  virtual TImeMode DefaultImeMode() const;
  virtual TImeName DefaultImeName() const;
  bool DefaultWordWrap() const;
  bool DefaultCheckboxes() const;
  bool DefaultTextEditing() const;
  bool DefaultLimitTextToListValues() const;
  String DefaultLookupDisplayFields() const;

  TAxisBarEhValues AssignedValues() const { return FAssignedValues; }
  // The set decides, not the value. FColor starts at 0, which is black and a valid colour, so it
  // cannot serve as a sign for unset: with cvColor missing the result is DefaultColor(), and after
  // SetColor(0) it is 0. The getters for alignment, read-only, input method, word wrap and check
  // boxes follow the same rule.
  TColor Color() const { return FAssignedValues.Contains(cvColor) ? FColor : DefaultColor(); }
  void SetColor(TColor Value);
  // Not const: the caller gets the bar's own font object, and a change made through it reaches the
  // bar by way of FontChanged.
  TFont* Font();
  void SetFont(TFont* Value);
  TAlignment Alignment() const { return FAssignedValues.Contains(cvAlignment) ? FAlignment : DefaultAlignment(); }
  virtual void SetAlignment(TAlignment Value);
  bool AlignmentStored() const { return FAssignedValues.Contains(cvAlignment); }
  // Switches between an own value and the default without giving a new value, so that the stored
  // flag can be a property in its own right.
  void SetAlignmentStored(bool Value);
  bool ReadOnly() const { return FAssignedValues.Contains(cvReadOnly) ? FReadonly : DefaultReadOnly(); }
  virtual void SetReadOnly(bool Value);
  TImeMode ImeMode() const { return FAssignedValues.Contains(cvImeMode) ? FImeMode : DefaultImeMode(); }
  virtual void SetImeMode(TImeMode Value);
  TImeName ImeName() const { return FAssignedValues.Contains(cvImeName) ? FImeName : DefaultImeName(); }
  virtual void SetImeName(const TImeName& Value);
  bool WordWrap() const { return FAssignedValues.Contains(cvWordWrap) ? FWordWrap : DefaultWordWrap(); }
  virtual void SetWordWrap(bool Value);
  String LookupDisplayFields() const;
  virtual void SetLookupDisplayFields(const String& Value);
  bool Checkboxes() const { return FAssignedValues.Contains(cvCheckboxes) ? FCheckboxes : DefaultCheckboxes(); }
  void SetCheckboxes(bool Value);
  bool AlwaysShowEditButton() const;
  void SetAlwaysShowEditButton(bool Value);
  bool EndEllipsis() const;
  void SetEndEllipsis(bool Value);
  bool AutoDropDown() const;
  void SetAutoDropDown(bool Value);
  bool DblClickNextVal() const;
  void SetDblClickNextVal(bool Value);
  bool ToolTips() const;
  void SetToolTips(bool Value);
  bool DropDownSizing() const;
  void SetDropDownSizing(bool Value);
  bool DropDownShowTitles() const;
  void SetDropDownShowTitles(bool Value);
  TTextLayout Layout() const;
  void SetLayout(TTextLayout Value);
  bool HighlightRequired() const;
  virtual void SetHighlightRequired(bool Value);
  TBiDiMode BiDiMode() const;
  void SetBiDiMode(TBiDiMode Value);
  bool TextEditing() const;
  void SetTextEditing(bool Value);
  bool LimitTextToListValues() const;
  void SetLimitTextToListValues(bool Value);
  // This setting has a flag of its own since TAxisBarEhValue has no member for it; searching
  // FAssignedValues for it would find nothing.
  bool LimitTextToListValuesStored() const { return FLimitTextToListValuesStored; }
  void SetLimitTextToListValuesStored(bool Value);
  // Streaming tests: the member is assigned (and, where the rule says so, the value differs from the default).
  bool IsColorStored() const;
  // Tests the set directly, so a font that was assigned is stored even if it looks the same as the
  // default one. The tests defined out of line can compare the value too.
  bool IsFontStored() const { return FAssignedValues.Contains(cvFont); }
  bool IsAlignmentStored() const { return FAssignedValues.Contains(cvAlignment); }
  bool IsReadOnlyStored() const;
  bool IsImeModeStored() const;
  bool IsImeNameStored() const;
  bool IsWordWrapStored() const { return FAssignedValues.Contains(cvWordWrap); }
  bool IsLookupDisplayFieldsStored() const;
  bool IsCheckboxesStored() const { return FAssignedValues.Contains(cvCheckboxes); }
  bool IsAlwaysShowEditButtonStored() const;
  bool IsEndEllipsisStored() const;
  bool IsAutoDropDownStored() const;
  bool IsDblClickNextValStored() const;
  bool IsToolTipsStored() const;
  bool IsDropDownSizingStored() const;
  bool IsDropDownShowTitlesStored() const;
  bool IsLayoutStored() const;
  bool IsHighlightRequiredStored() const;
  bool IsBiDiModeStored() const { return FAssignedValues.Contains(cvBiDiMode); }
  bool IsTextEditingStored() const;
  // Stored when it differs from 1.0, the start value of FIncrement. An increment of 0.5 is
  // written; an increment set back to 1.0 is left out and returns as the start value on loading.
  // Change both places together.
  bool IsIncrementStored() const { return FIncrement != 1.0; }

  // ---- plain properties ----
  bool CaseInsensitiveTextSearch() const { return FCaseInsensitiveTextSearch; }
  void SetCaseInsensitiveTextSearch(bool Value) { FCaseInsensitiveTextSearch = Value; }
  const String& DisplayFormat() const { return FDisplayFormat; }
  // The setters defined out of line can have effects on the grid, whereas those with a body here
  // change a field and nothing else. Do not write the fields directly where a setter of the first
  // kind exists.
  void SetDisplayFormat(const String& Value);
  const String& EditMask() const { return FEditMask; }
  void SetEditMask(const String& Value);
  Integer DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(Integer Value);
  bool ShowImageAndText() const { return FShowImageAndText; }
  void SetShowImageAndText(bool Value);
  Cardinal DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(Cardinal Value) { FDropDownRows = Value; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Returns a list in any case, making it if necessary. To test for items use HasPickItems, which
  // does not make one.
  TStrings* PickList();
  void SetPickList(TStrings* Value);
  TStrings* KeyList();
  void SetKeyList(TStrings* Value);
  // Tests the pointer before the count, because most bars have no pick list and the object may not
  // exist yet. HasKeyItems does the same for the keys.
  bool HasPickItems() const { return FPickList && FPickList->Count() > 0; }
  bool HasKeyItems() const { return FKeyList && FKeyList->Count() > 0; }
  Integer NotInKeyListIndex() const { return FNotInKeyListIndex; }
  void SetNotInKeyListIndex(Integer Value);
  TCustomImageList* ImageList() const { return FImageList; }
  // Out of line because the list is a component that can be freed before the bar; FImageList must
  // not be left pointing at it.
  void SetImageList(TCustomImageList* Value);
  TPopupMenu* PopupMenuProp() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  Extended Increment() const { return FIncrement; }
  void SetIncrement(Extended Value) { FIncrement = Value; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  Integer NotInKeyListIndexProp() const { return FNotInKeyListIndex; }
  bool CellDataIsLink() const { return FCellDataIsLink; }
  void SetCellDataIsLink(bool Value) { FCellDataIsLink = Value; }
  TCellButtonStyleEh ButtonStyle() const;
  void SetButtonStyle(TCellButtonStyleEh Value);

  // ---- sub-objects ----
  TAxisBarTitleEh* Title() const;
  // The setters in this group copy the contents of Value into the bar's own object. The pointer
  // passed in is not kept, so the caller still owns it.
  void SetTitle(TAxisBarTitleEh* Value) { Title()->Assign(Value); }
  TAxisBarMainEditButtonEh* EditButton() const;
  void SetEditButton(TAxisBarMainEditButtonEh* Value) { EditButton()->Assign(Value); }
  TAxisBarEditButtonsEh* EditButtons() const;
  void SetEditButtons(TAxisBarEditButtonsEh* Value) { EditButtons()->Assign(Value); }
  TCellButtonsEh* CellButtons() const;
  void SetCellButtons(TCellButtonsEh* Value) { CellButtons()->Assign(Value); }
  // A const getter of an object that is not mutable, so it cannot make one here: the box has to
  // exist already. The same holds for the special row, the MRU list and the dynamic properties
  // below.
  TColumnDropDownBoxEh* DropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TColumnDropDownBoxEh* Value) { DropDownBox()->Assign(Value); }
  TSpecRowEh* DropDownSpecRow() const { return FDropDownSpecRow.get(); }
  void SetDropDownSpecRow(TSpecRowEh* Value) { DropDownSpecRow()->Assign(Value); }
  TMRUListEh* MRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* Value) { MRUList()->Assign(Value); }
  TDynVarsEh* DynProps() const { return FDynProps.get(); }
  void SetDynProps(TDynVarsEh* Value) { DynProps()->Assign(Value); }
  TDBLookupDataEh* LookupParams() const;
  void SetLookupParams(TDBLookupDataEh* Value) { LookupParams()->Assign(Value); }
  // The bar has no field for these parameters; they live in its main edit button, so reading them
  // may make that button.
  TDropDownFormCallParamsEh* DropDownFormParams() const { return EditButton()->DropDownFormParams(); }
  void SetDropDownFormParams(TDropDownFormCallParamsEh* Value) { EditButton()->SetDropDownFormParams(Value); }
  // The pop-up data grid box of the bar's drop-down list, made on first use.
  TCustomPopupDataGridBoxEh* DataListBox();

  // ---- binding and identity ----
  TCustomDBAxisGridEh* Grid() const { return FGrid; }
  // Calls the virtual GetField, so a descendant can bind the bar in another way without changing
  // the callers. The result can be nil, for instance for a bar with no matching field.
  TField* Field() const { return GetField(); }
  virtual TField* GetField() const;
  virtual void SetField(TField* Value);
  // Looks up the field for FFieldName again. Fields belong to the data set and are replaced when
  // it is closed and opened, so a pointer from before must not be used afterwards.
  virtual void BindField();
  bool Stored() const { return FStored; }
  void SetStored(bool Value) { FStored = Value; }
  virtual bool IsNotStored() const { return !FStored; }
  String Name() const;
  virtual void RestoreDefaults();
  void RefreshDefaultFont();
  // The collection item's change signal, overridden so that the bar can react to a change itself
  // before or instead of the plain collection update.
  void Changed(bool AllItems) override;
  virtual void FontChanged(TObject* Sender);
  virtual void LookupStateChanged();
  // A field of the record changed (nil: the whole record); a descendant refreshes what it caches.
  virtual void FieldChanged(TField* Field) { (void)Field; }
  virtual void DropDownSpecRowChanged(TObject* Sender);

  // ---- type and metrics ----
  virtual TAxisBarEhType GetBarType() const;
  virtual Integer GetEditButtonDefaultWidth() const;
  // The width of one button, while EditButtonsWidth gives the sum for the bar; an editor subtracts
  // the sum from the space left for text.
  Integer EditButtonWidth(TEditButtonEh* AEditButton) const;
  Integer EditButtonsWidth() const;
  virtual Integer CalcInplaceEditorButtonHeight();
  virtual Integer GetInplaceEditorButtonHeight() const;
  void SetInplaceEditorButtonHeight(Integer Value) { FInplaceEditorButtonHeight = Value; }
  Integer GetCellEditorLeftMargin() const;
  Integer GetCellEditorRightMargin() const;
  // The same 3 as the default of the grid's GetEditorLeftIndent. When you change one, look at the
  // other, so that text does not jump sideways when the editor opens.
  virtual Integer GetDataCellHorzOffset() const { return 3; }
  virtual TEditButtonDrawBackTimeEh GetEditButtonDrawBackTime() const;
  virtual bool GetAlwaysShowEditButtonActual(Integer ACol, Integer ARow) const;
  virtual bool NeedEditButtonsBox() const;
  // By default the box may use the whole cell. A descendant can hand back a smaller rectangle.
  virtual void GetEditButtonsBoxRect(const TRect& CellRect, TRect& Rect) { Rect = CellRect; }
  // Puts this bar's edit buttons into a box placed beside a cell (false: the bar shows none there).
  virtual bool SetupEditButtonsBox(TEditButtonsBoxEh* Box, const TRect& Rect);
  // Gives the box one line for the main edit button and one for each extra button.
  void FillEditButtonsBox(TEditButtonsBoxEh* Box, bool AFlat, Integer MaxButtonHeight);
  virtual void LayoutEditButtonsBox(TEditButtonsBoxEh* Box, const TRect& Rect);
  virtual void UpdateEditButtonsBoxState(TEditButtonsBoxEh* Box);
  virtual void EditButtonControlClick(TObject* Sender);
  virtual void EditButtonControlDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void EditButtonControlMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
    (void)Sender, (void)Shift, (void)X, (void)Y;
  }
  virtual void EditButtonControlMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                        Integer Y) {
    (void)Sender, (void)Button, (void)Shift, (void)X, (void)Y;
  }
  virtual void SetTextArea(TRect& ARect);
  // 0 means that the bar asks for no height of its own, and the row height comes from elsewhere.
  virtual Integer CalcRowHeight() { return 0; }

  // ---- values (current record) ----
  virtual String DisplayText();
  virtual String EditText();
  virtual Variant EditValue();
  // Chooses between the text for showing and the text for editing. They can differ, as a display
  // format affects the first while an edit mask belongs to the second.
  String GetTextValue(bool IsDisplayText) { return IsDisplayText ? DisplayText() : EditText(); }
  virtual Integer GetImageIndex();
  TCheckBoxState CheckboxState();
  void SetCheckboxState(TCheckBoxState Value);
  String GetActualEditMask();
  String GetInplaceEditorText();
  void StoreGridEditText(const String& Text);
  void SetValueAsText(const String& StrVal);
  void SetValueAsVariant(const Variant& VarVal);
  virtual void SetVariantValueAsText(const Variant& Value);
  // Text and Value are copies on purpose of use: OnUpdateData gets its arguments by reference and
  // may replace them, and such a change must not reach the caller's variables. UseText tells which
  // of the two counts.
  void UpdateFieldValue(String Text, Variant Value, bool UseText);
  // Steps the value: forward for a positive step, backward for a negative one.
  void SetNextFieldValue(Extended Step);
  // With TryEdit the question may have an effect, as the data set can be put into edit state. Pass
  // false when you just want to know, for example while painting.
  bool CanModify(bool TryEdit);
  virtual void GetEditorReadOnly(bool& ReadOnly);
  bool CanFocusForEditing();
  bool CanEditAcceptKey(Char Key);
  String GetAcceptableEditText(const String& InputEditText);
  Integer LocatePickList(const String& Str, bool PartialKey);
  virtual void GetFieldValueAsVariant(Variant& Value);

  // ---- cell parameters ----
  void FillColCellParams(TAxisColCellParamsEh* ColCellParamsEh);
  // Prepares the parameters for a cell of this bar. EditMode separates a request made for the
  // editor from one made for painting.
  virtual void GetColCellParams(bool EditMode, TAxisColCellParamsEh* ColCellParamsEh);
  virtual bool GetCellDataIsLink();
  virtual bool GetCellImageIsLink();
  bool GetActualTextEditing();

  // ---- clipboard, files, menus ----
  virtual void CopyValueToClipboard();
  virtual void CutValueToClipboard();
  virtual void PasteValueFromClipboard();
  virtual void ClearValue();
  virtual void LoadFromFileDialog();
  virtual void SaveToFileDialog();
  TPicture* GetPictureFromBlobField();
  virtual TPopupMenu* GetPopupMenu();
  virtual TPopupMenu* GetSystemPopupMenu();
  virtual void FormSystemPopupMenu(TPopupMenu* APopupMenu);

  // ---- drop-down ----
  TDataSet* GetDropDownListDataSet();
  // Moves the drop-down list data set to the record whose key is the current record's key.
  bool LocateCurrentKeyInList();
  virtual String GetDropDownBoxListField();
  virtual void DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, Integer Operation,
                                          const String& FilterText);
  void DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, Integer Operation,
                                         const String& FilterText);
  // Both arguments are results: the form to show, and whether it is to be freed when it closes.
  // Set them to nil and false before the call, because a version that has no form may leave them
  // alone.
  virtual void GetDropDownForm(TCustomForm*& DropDownForm, bool& FreeFormOnClose);
  virtual void DoOpenDropDownForm(TEditButtonEh* EditButton, TCustomForm*& DropDownForm, TDynVarsEh* DynParams);
  virtual void DoCloseDropDownForm(TEditButtonEh* EditButton, bool Accept, TCustomForm* DropDownForm,
                                   TDynVarsEh* DynParams);
  virtual void FillMRUAutogenItems(TObject* Sender, TStrings* AutogenItems);
  virtual void DoCellDataLinkClick();

  // ---- layout ----
  bool CurLineWordWrap(Integer RowHeight);
  Integer GetCellHeight(Integer Row);
  bool UseRightToLeftAlignment() const;
  bool UseRightToLeftReading() const;
  bool UseRightToLeftScrollBar() const;
  UINT DrawTextBiDiModeFlagsReadingOnly() const;

  // The handlers are std::function members and may be empty, so each has to be tested before it is
  // called.
  TColCellUpdateDataEventEh OnUpdateData;
  TNotInListEventEh OnNotInList;
  TDBAxisGridShowDropDownFormEventEh OnOpenDropDownForm;
  TDBAxisGridCloseDropDownFormEventEh OnCloseDropDownForm;
  TAxisBarNotifyEventEh OnCellDataLinkClick;
  // Returns the event by reference, since the bar has no field for it: Bar->OnEditButtonClick() =
  // Handler sets it, and an empty function takes it away. OnEditButtonDown works the same way.
  TButtonClickEventEh& OnEditButtonClick();
  TButtonDownEventEh& OnEditButtonDown();

 protected:
  friend class TGridAxisBarsEh;
  friend class TAxisBarTitleEh;
  friend class TCustomDBAxisGridEh;
  friend class TDBLookupDataEh;
  // The factories return new objects for the matching unique_ptr members. Each runs on first use,
  // so a descendant's override is in place by then; calling one from a constructor of this class
  // would make the base version.
  virtual TAxisBarTitleEh* CreateTitle() { return new TAxisBarTitleEh(this); }
  virtual TAxisBarMainEditButtonEh* CreateMainEditButton() { return new TAxisBarMainEditButtonEh(this); }
  virtual TAxisBarEditButtonsEh* CreateEditButtons();
  virtual TCellButtonsEh* CreateCellButtons();
  virtual TAxisBarEditButtonEh* CreateEditButton();
  virtual TDBLookupDataEh* CreateLookupParams() { return new TDBLookupDataEh(this); }
  String GetDisplayName() const override;
  void SetIndex(Integer Value) override;
  TCollectionItem* BindSender() { return this; }
  // Puts a member into the set and does nothing else. The value field has to be written as well,
  // or the getter would return whatever the field held before.
  void AddAssigned(TAxisBarEhValue V) { FAssignedValues << V; }
  void CopyDefaultFontMuted();
  bool IsMemoField(TField* F) const;
  bool DataLinkActive() const;

  TAlignment FAlignment = taLeftJustify;
  // Empty in a new bar, so its settings start out as defaults and the start values of the fields
  // around it do not show.
  TAxisBarEhValues FAssignedValues;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FCaseInsensitiveTextSearch = true;
  bool FCheckboxes = false;
  TColor FColor = 0;
  bool FDblClickNextVal = false;
  String FDisplayFormat;
  std::unique_ptr<TColumnDropDownBoxEh> FDropDownBox;
  Cardinal FDropDownRows = 7;
  bool FDropDownShowTitles = false;
  bool FDropDownSizing = false;
  std::unique_ptr<TSpecRowEh> FDropDownSpecRow;
  std::unique_ptr<TDynVarsEh> FDynProps;
  // Mutable so that the const getter can make it on first use. Reading this field directly can
  // give nil, so go through EditButton().
  mutable std::unique_ptr<TAxisBarMainEditButtonEh> FEditButton;
  mutable std::unique_ptr<TAxisBarEditButtonsEh> FEditButtons;
  mutable std::unique_ptr<TCellButtonsEh> FCellButtons;
  String FEditMask;
  String FFieldName;
  std::unique_ptr<TFont> FFont;
  // A plain pointer to the grid, nil for a bar without one. The grid owns the bar through the
  // collection, not the other way round.
  TCustomDBAxisGridEh* FGrid = nullptr;
  bool FHighlightRequired = false;
  TCustomImageList* FImageList = nullptr;
  Extended FIncrement = 1.0;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  std::unique_ptr<TStringList> FKeyList;
  TTextLayout FLayout = tlTop;
  bool FLimitTextToListValues = false;
  bool FLimitTextToListValuesStored = false;
  mutable std::unique_ptr<TDBLookupDataEh> FLookupParams;
  std::unique_ptr<TMRUListEh> FMRUList;
  Integer FNotInKeyListIndex = -1;
  // Created late: nil until the list is first asked for. The const test HasPickItems depends on
  // checking this pointer.
  std::unique_ptr<TStringList> FPickList;
  TPopupMenu* FPopupMenu = nullptr;
  bool FReadonly = false;
  bool FShowImageAndText = false;
  bool FStored = true;
  std::unique_ptr<TPopupMenu> FSystemPopupMenu;
  Integer FTag = 0;
  bool FTextEditing = false;
  mutable std::unique_ptr<TAxisBarTitleEh> FTitle;
  bool FToolTips = false;
  bool FVisible = true;
  bool FCellDataIsLink = false;
  bool FAlwaysShowEditButton = false;
  bool FAutoDropDown = false;
  // Separate from the grid's own parameter object. A test for whether a cell can be changed may
  // run in the middle of painting, and with an object of its own it does not write over the values
  // of the cell being drawn.
  mutable std::unique_ptr<TAxisColCellParamsEh> FCheckModifyColCellParamsEh;
  TAxisColCellParamsEh* CheckModifyParams();
  // A plain pointer, so unlike the unique_ptr members around it the box is not freed by the mere
  // end of the bar, and it has to be cleared if the box goes first.
  TCustomPopupDataGridBoxEh* FDataListBox = nullptr;
  Integer FDropDownWidth = 0;
  bool FEndEllipsis = false;
  Integer FInplaceEditorButtonHeight = 0;
  String FLookupDisplayFields;
  bool FWordWrap = false;
  // A remembered pointer to a field owned by the data set. It is mutable so that the const
  // GetField can fill it in, and nil while the bar is not bound.
  mutable TField* FField = nullptr;
  bool FFontMuted = false;
};

// The column flavour: width operations left to the data grid's column.
class TBaseColumnEh : public TAxisBarEh {
  // Adds the width interface to a bar. The methods have simple versions at this level and are
  // virtual, so code that knows just this class, such as a lookup grid's column list, can read and
  // set widths of the real columns.
  DECLARE_CLASS(TBaseColumnEh, TAxisBarEh)
 public:
  using TAxisBarEh::TAxisBarEh;
  virtual bool GetAutoFitColWidth() const;
  virtual Integer GetWidth() const;
  virtual Integer GetMinWidth() const;
  virtual Integer GetMaxWidth() const;
  // Overrides should keep the width, its minimum and its maximum consistent with one another,
  // since the three are set through separate calls and in no fixed order.
  virtual void SetAutoFitColWidth(bool Value);
  virtual void SetMaxWidth(Integer Value);
  virtual void SetMinWidth(Integer Value);
  virtual void SetWidth(Integer Value);
};

// ---- the bars collection ------------------------------------------------------------------------------------
class TGridAxisBarsEh : public TCollection {
  // Owns the bars of a grid and makes them from the class given to the constructor. In the default
  // state the bars follow the data set's fields; in the customized state they are the ones that
  // were set up or loaded.
  DECLARE_CLASS(TGridAxisBarsEh, TCollection)
 public:
  // ColumnClass has to derive from TAxisBarEh, because Add and Items cast without a check.
  TGridAxisBarsEh(TCustomDBAxisGridEh* AGrid, TClass ColumnClass);
  TAxisBarEh* Add() { return static_cast<TAxisBarEh*>(TCollection::Add()); }
  TAxisBarEh* AddAutomaticBar();
  TAxisBarEh* Items(Integer Index) const { return static_cast<TAxisBarEh*>(GetItem(Index)); }
  TAxisBarEh* operator[](Integer Index) const { return Items(Index); }
  void SetItems(Integer Index, TAxisBarEh* Value) { SetItem(Index, Value); }
  void AddAllBars(bool DeleteExisting);
  // Throws the present bars away, as true stands for DeleteExisting. Pointers to bars from before
  // the call are no longer good afterwards.
  void RebuildBars() { AddAllBars(true); }
  void RestoreDefaults();
  TAxisBarEh* FindBarByName(const String& ColumnName) const;
  void GetBarNames(TStrings* List) const;
  // Takes a plain TObject and answers by searching, so a pointer can be tested for membership
  // without first treating it as a bar.
  bool CheckItemInList(TObject* AxisBar) const;
  void LoadFromFile(const String& Filename);
  void LoadFromStream(TStream* S);
  void SaveToFile(const String& Filename);
  void SaveToStream(TStream* S);
  TDBGridBarsState State() const;
  void SetState(TDBGridBarsState Value);
  void Assign(TPersistent* Source) override;
  TCustomDBAxisGridEh* Grid() const { return FGrid; }

  virtual bool UseSingleDefaultBar() { return true; }
  // True in the default state alone, so adding one bar by hand ends the matching with the fields.
  virtual bool MatchDefaultBarsToFields() { return State() == csDefault; }
  // Does nothing here; a descendant that keeps lists derived from the bars overrides it to bring
  // them up to date.
  virtual void ItemListChanged(TCollectionItem* Item, Integer ChangeKind) {
    (void)Item;
    (void)ChangeKind;
  }
  virtual void ActiveChanged();

 protected:
  friend class TAxisBarEh;
  // Runs for each item that is added or removed. This is the place to drop other references to a
  // bar that is about to go, such as its entry in the list of visible bars.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  // Empty on purpose of design: the framework's update call has no work to do at this level, and
  // the parameter is cast to void just to silence the compiler.
  void Update(TCollectionItem* Item) override { (void)Item; }
  TPersistent* GetOwner() const override;

 private:
  TCustomDBAxisGridEh* FGrid;
};

class TBaseColumnsEh : public TGridAxisBarsEh {
  DECLARE_CLASS(TBaseColumnsEh, TGridAxisBarsEh)
 public:
  using TGridAxisBarsEh::TGridAxisBarsEh;
  // Hides the base version, which is not virtual: through a TGridAxisBarsEh pointer, and also with
  // the index operator, the result is still a TAxisBarEh. The item class has to derive from
  // TBaseColumnEh for the cast to hold.
  TBaseColumnEh* Items(Integer Index) const { return static_cast<TBaseColumnEh*>(GetItem(Index)); }
  void SetItems(Integer Index, TBaseColumnEh* Value) { SetItem(Index, Value); }
};

// Visible bars; owns nothing.
class TAxisBarsEhList : public TObjectList {
  // A view of the bars for layout and painting. The false passed to the base keeps the list from
  // freeing its items, which belong to the collection.
  DECLARE_CLASS(TAxisBarsEhList, TObjectList)
 public:
  TAxisBarsEhList() : TObjectList(false) {}
  // Casts without a check, so nothing but bars may be put into this list.
  TAxisBarEh* Items(Integer Index) const { return static_cast<TAxisBarEh*>(TObjectList::Items(Index)); }
};

// ---- data link ----------------------------------------------------------------------------------------------
class TAxisGridDataLinkEh : public TDataLink {
  // Joins the grid to a data set. Events of the data set arrive in the protected overrides and are
  // handed to the grid, while the grid's edits travel the other way: Modified marks a pending
  // change and UpdateData has it written before the record is posted. It also keeps the map from
  // bar positions to fields.
  DECLARE_CLASS(TAxisGridDataLinkEh, TDataLink)
 public:
  explicit TAxisGridDataLinkEh(TCustomDBAxisGridEh* AGrid);
  ~TAxisGridDataLinkEh() override;
  // Adds the next entry to the map, so the order of the calls decides which position a field gets.
  // Start again with ClearMapping before building a new map.
  bool AddMapping(const String& FieldName);
  void ClearMapping();
  TField* GetFields(Integer I) const;
  Integer GetMappedFieldIndex(Integer I) const;
  // Raises a flag and writes nothing. Without this call a change typed into the editor does not
  // count as pending.
  void Modified() { FModified = true; }
  bool IsModified() const { return FModified; }
  void Reset();
  bool DefaultFields() const;
  Integer FieldCount() const { return FFieldCount; }
  Integer FieldMapSize() const { return FFieldMapSize; }
  TCustomDBAxisGridEh* Grid() const { return FGrid; }
  bool SparseMap() const { return FSparseMap; }
  // Plain switches: this and SetInUpdateData store what they are given, so whoever sets one for a
  // time has to put it back, also when an error cuts the work short.
  void SetSparseMap(bool Value) { FSparseMap = Value; }
  bool InUpdateData() const { return FInUpdateData; }
  void SetInUpdateData(bool Value) { FInUpdateData = Value; }
  // With LastDataSetState it recalls the data set as it was last seen, which lets a later event be
  // compared with the earlier position.
  const TBookmark& LastBookmark() const { return FLastBookmark; }
  TDataSetState LastDataSetState() const { return FLastDataSetState; }

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer Distance) override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  Integer FFieldCount = 0;
  // Holds field positions rather than field pointers, so the entries do not dangle when the data
  // set replaces its field objects. Use FFieldMapSize for the number of entries that count.
  std::vector<Integer> FFieldMap;
  Integer FFieldMapSize = 0;
  TCustomDBAxisGridEh* FGrid;
  bool FInUpdateData = false;
  bool FSparseMap = false;
  bool FModified = false;
  TBookmark FLastBookmark;
  TDataSetState FLastDataSetState = dsInactive;
};

// ---- line parameters, border, centre ------------------------------------------------------------------------
class TDBAxisGridLineParamsEh : public TGridLineColorsEh {
  // Colours and switches for the grid lines. For the horizontal and vertical data lines there is a
  // stored flag beside the value; without the flag the matching virtual Default method decides.
  DECLARE_CLASS(TDBAxisGridLineParamsEh, TGridLineColorsEh)
 public:
  explicit TDBAxisGridLineParamsEh(TCustomDBAxisGridEh* AGrid);
  virtual bool DefaultDataHorzLines();
  virtual bool DefaultDataVertLines();
  virtual void SetDataHorzLines(bool Value);
  // Sets or drops the stored flag apart from the value, so that a line setting can go back to
  // following its default.
  virtual void SetDataHorzLinesStored(bool Value);
  virtual void SetDataVertLines(bool Value);
  virtual void SetDataVertLinesStored(bool Value);
  virtual void SetGridBoundaries(bool Value);
  virtual void SetColorScheme(TDBGridLinesColorSchemeEh Value);
  virtual void SetVertEmptySpaceStyle(TDrawEmptySpaceStyle Value);
  virtual TDBGridLinesColorSchemeEh GetActualColorScheme();
  virtual TColor GetDataBoundaryColor();
  TColor GetDarkColor() override;
  TColor GetBrightColor() override;
  TColor GetVertAreaContraVertColor() override { return TGridLineColorsEh::GetVertAreaContraVertColor(); }

  TDBGridLinesColorSchemeEh ColorScheme() const { return FColorScheme; }
  // The setting as stored, which starts as clDefault. For a colour to draw with, ask
  // GetDataBoundaryColor.
  TColor DataBoundaryColor() const { return FDataBoundaryColor; }
  void SetDataBoundaryColor(TColor Value);
  // Returns the own value when one was stored and the default otherwise. With FDataHorzLines false
  // and no stored flag, a default of true makes the lines show; once false is stored, they stay
  // hidden whatever the default says. DataVertLines works alike.
  bool DataHorzLines() { return FDataHorzLinesStored ? FDataHorzLines : DefaultDataHorzLines(); }
  bool DataHorzLinesStored() const { return FDataHorzLinesStored; }
  bool DataVertLines() { return FDataVertLinesStored ? FDataVertLines : DefaultDataVertLines(); }
  bool DataVertLinesStored() const { return FDataVertLinesStored; }
  bool GridBoundaries() const { return FGridBoundaries; }
  TDrawEmptySpaceStyle VertEmptySpaceStyle() const { return FVertEmptySpaceStyle; }
  TCustomDBAxisGridEh* AxisGrid() const { return FAxisGrid; }

 protected:
  // The grid under its data-aware type, so that the methods here need no cast to reach bars and
  // options.
  TCustomDBAxisGridEh* FAxisGrid;
  TDBGridLinesColorSchemeEh FColorScheme = glcsDefaultEh;
  TColor FDataBoundaryColor = clDefault;
  bool FDataHorzLines = false;
  bool FDataHorzLinesStored = false;
  bool FDataVertLines = false;
  bool FDataVertLinesStored = false;
  bool FGridBoundaries = false;
  TDrawEmptySpaceStyle FVertEmptySpaceStyle = dessGradiendEh;
};

class TControlBorderEh : public TPersistent {
  // The grid's border: colour, edges, 3D look and whether the grid draws the frame itself. Some
  // changes need no more than a repaint of the frame, others need a new window, and RecreateCount
  // counts the latter.
  DECLARE_CLASS(TControlBorderEh, TPersistent)
 public:
  explicit TControlBorderEh(TCustomGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  bool DefaultExtendedDraw() const;
  bool IsExtendedDrawStored() const { return FExtendedDrawStored; }
  // Compares the present default with the one noted before a change, as the way the border is
  // drawn may switch when the colour or the set of edges changes.
  void UpdateExtendedDraw();
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Has no field of its own here, and neither has Style: both are kept by the grid and passed
  // through.
  bool Ctl3D() const;
  void SetCtl3D(bool Value);
  TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
  void SetEdgeBorders(const TEdgeBorders& Value);
  // A stored value wins, otherwise the default is worked out afresh. With FExtendedDraw false and
  // nothing stored, the answer can still be true if the colour or the edges ask for it.
  bool ExtendedDraw() const { return FExtendedDrawStored ? FExtendedDraw : DefaultExtendedDraw(); }
  void SetExtendedDraw(bool Value);
  bool ExtendedDrawStored() const { return FExtendedDrawStored; }
  void SetExtendedDrawStored(bool Value);
  TBorderStyle Style() const;
  void SetStyle(TBorderStyle Value);
  // How many times the grid was asked to make its window again (a border change that alters the frame).
  Integer RecreateCount() const { return FRecreateCount; }

 protected:
  TPersistent* GetOwner() const override { return FGrid; }

 private:
  void RecreateGridWnd();
  TCustomGridEh* FGrid;
  bool FExtendedDrawBefore = false;  // DefaultExtendedDraw before the last Color or EdgeBorders change
  TColor FColor = clDefault;
  // Starts with the four edges set, a complete frame.
  TEdgeBorders FEdgeBorders{ebLeft, ebTop, ebRight, ebBottom};
  bool FExtendedDraw = false;
  bool FExtendedDrawStored = false;
  Integer FRecreateCount = 0;
};

class TAxisBarEhMenuItem : public TMenuItemEh {
  DECLARE_CLASS(TAxisBarEhMenuItem, TMenuItemEh)
 public:
  explicit TAxisBarEhMenuItem(TComponent* AOwner) : TMenuItemEh(AOwner) {}
  // Menu events hand over just the sender, so the item carries the bar it was made for. The
  // pointer is borrowed: the menu must not be used after its bar is gone.
  TAxisBarEh* AxisBar = nullptr;
};

class TDBAxisGridEhCenter : public TPersistent {
  // Default actions shared by the grids of the program. The class has no fields, and what an
  // action needs comes in as arguments, so one object can serve any number of grids and a
  // replacement can change the behaviour in one place.
  DECLARE_CLASS(TDBAxisGridEhCenter, TPersistent)
 public:
  virtual void Changed() {}
  // Runs for a press as well as for a click, told apart by IsMouseDown. A version that does the
  // work has to set Handled, or the caller goes on with its own handling.
  virtual void EditButtonDefaultAction(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TControl* EditControl,
                                       TInCellPlaceBoxEh* PlaceBox, TEditButtonEh* EditButton,
                                       TEditButtonControlEh* EditButtonControl, const TRect& EditControlScreenRect,
                                       bool IsMouseDown, bool& Handled);
  virtual void EditButtonDefaultActionForImage(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TControl* EditControl,
                                               TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                               bool IsMouseDown, bool& Handled);
  virtual void EditButtonDefaultActionText(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TControl* EditControl,
                                           TInCellPlaceBoxEh* PlaceBox, TEditButtonEh* EditButton,
                                           TEditButtonControlEh* EditButtonControl, const TRect& EditControlScreenRect,
                                           bool IsMouseDown, bool& Handled);
  virtual void FormSystemPopupMenuForColumn(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TPopupMenu* APopupMenu);
  // The menu handlers take no bar. They find it in the sender, which has to be a
  // TAxisBarEhMenuItem.
  virtual void MenuItemCopy(TObject* Sender);
  virtual void MenuItemCut(TObject* Sender);
  virtual void MenuItemPaste(TObject* Sender);
  virtual void MenuItemDelete(TObject* Sender);
  virtual void MenuItemLoad(TObject* Sender);
  virtual void MenuItemSave(TObject* Sender);
};

// ---- the grid -----------------------------------------------------------------------------------------------
class TCustomDBAxisGridEh : public TCustomGridEh, public ISideOwnerEh, public IInplaceEditHolderEh {
  // Ties the parts together: the data link reports changes in the data set, the bars say what each
  // column shows, the place boxes say where things lie in a cell, and the virtual methods do the
  // drawing. Many hooks have an empty or neutral body here, so this class alone neither edits nor
  // selects bars; a descendant fills them in.
  DECLARE_CLASS(TCustomDBAxisGridEh, TCustomGridEh)
 public:
  explicit TCustomDBAxisGridEh(TComponent* AOwner);
  ~TCustomDBAxisGridEh() override;
  // The sub-objects come from virtual factories, which a constructor cannot reach in a descendant: each is
  // made on its first use, when the descendant's factory is in place.

  // ---- properties ----
  TDBGridEhAllowedOperations AllowedOperations() const { return FAllowedOperations; }
  void SetAllowedOperations(const TDBGridEhAllowedOperations& Value);
  TAxisBarDefValuesEh* AxisBarDefValues() const;
  // Copies Value into the object the grid already has, as do the other setters that call Assign.
  // Nobody's pointer changes owner.
  void SetAxisBarDefValues(TAxisBarDefValuesEh* Value) { AxisBarDefValues()->Assign(Value); }
  TGridAxisBarsEh* AxisBars() const;
  void SetAxisBars(TGridAxisBarsEh* Value) { AxisBars()->Assign(Value); }
  TControlBorderEh* Border() const { return FBorder.get(); }
  void SetBorder(TControlBorderEh* Value) { Border()->Assign(Value); }
  TDataSource* DataSource() const;
  // Virtual, so that a descendant can bring its own state into line when the source changes. The
  // source itself is held by the data link, not in a field of the grid.
  virtual void SetDataSource(TDataSource* Value);
  bool DrawGraphicData() const { return FDrawGraphicData; }
  void SetDrawGraphicData(bool Value);
  bool DrawMemoText() const { return FDrawMemoText; }
  void SetDrawMemoText(bool Value);
  TDynVarsEh* DynProps() const { return FDynProps.get(); }
  void SetDynProps(TDynVarsEh* Value) { DynProps()->Assign(Value); }
  Integer FieldCount() const;
  TIncludeImageModulesEh IncludeImageModules() const { return FIncludeImageModules; }
  void SetIncludeImageModules(const TIncludeImageModulesEh& Value) { FIncludeImageModules = Value; }
  TField* SelectedField();
  void SetSelectedField(TField* Value);
  // Goes through the virtual GetSelectedIndex, which gives -1 at this level, so SelectedAxisBar is
  // nil until a descendant defines a selection.
  Integer SelectedIndex() { return GetSelectedIndex(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
  TAxisGridDataLinkEh* DataLink() const;
  bool AcquireFocusProp() const { return FAcquireFocus; }
  void SetAcquireFocus(bool Value) { FAcquireFocus = Value; }
  Integer Interlinear() const { return FInterlinear; }
  Integer InplaceEditorButtonWidth() const { return FInplaceEditorButtonWidth; }
  Integer InplaceEditorButtonHeight() const { return FInplaceEditorButtonHeight; }
  TFont* DummiFont() const { return FDummiFont.get(); }
  const Variant& EditKeyValue() const { return FEditKeyValue; }
  // Keeps the key that goes with the text in FEditText. For a lookup the two belong together, so
  // set both when the edit value is replaced.
  void SetEditKeyValue(const Variant& Value) { FEditKeyValue = Value; }
  const String& EditTextValue() const { return FEditText; }
  void SetEditTextValue(const String& Value) { FEditText = Value; }
  TCellPlaceBoxVisibleListEh* CellPlaceBoxVisibleList() const { return FCellPlaceBoxVisibleList.get(); }
  TInCellPlaceBoxEh* MouseDownInCellPlaceBox() const { return FMouseDownInCellPlaceBox; }
  // Remembers the box that got the press, so that the release can be sent to the same control. It
  // is a borrowed pointer and has to be cleared when the place boxes are dropped.
  void SetMouseDownInCellPlaceBox(TInCellPlaceBoxEh* Value) { FMouseDownInCellPlaceBox = Value; }
  TGridCoord PressedCell() const { return FPressedCell; }
  void SetPressedCell(const TGridCoord& Value) { FPressedCell = Value; }
  TObject* HotTrackInCellControl() const { return FHotTrackInCellControl; }
  TPersistent* AxisBarOwner() const { return FAxisBarOwner; }
  void SetAxisBarOwner(TPersistent* Value) { FAxisBarOwner = Value; }
  TAxisBarsEhList* VisibleAxisBars() const { return FVisibleAxisBars.get(); }
  bool LayoutFromDataset() const { return FLayoutFromDataset; }
  void SetLayoutFromDataset(bool Value) { FLayoutFromDataset = Value; }
  Integer UpdateLock() const { return FUpdateLock; }
  Integer LayoutLock() const { return FLayoutLock; }
  // How many layout rebuilds ran (each one is a full pass over the bars).
  Integer RebuildCount() const { return FRebuildCount; }
  const std::vector<TRect>& MouseCellTextBounds() const { return FMouseCellTextBounds; }
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value) { FImeMode = Value; }
  const TImeName& ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value) { FImeName = Value; }
  TNotifyEvent OnEditButtonClick;
  TNotifyEvent OnTopLeftChanged;

  // ---- layout lock ----
  void BeginUpdateLock();
  void EndUpdateLock();
  void BeginLayout();
  bool TryBeginLayout();
  void EndLayout();
  // Ends the lock without the rebuild that EndLayout may cause. Use it where the layout has not
  // changed or is known to be rebuilt later; otherwise the bars on the screen stay out of date.
  void EndLayoutWithoutRebuild();
  // For changes that come at a time when the layout cannot be rebuilt at once. CM_DEFERLAYOUTEH,
  // at the end of the grid's section, is the window message set aside for this.
  void DeferLayoutChange();
  virtual void AxisBarLayoutChanged();
  virtual void RebuildAxisBarLayout();
  virtual void BindCustomizedBars();

  // ---- public operations ----
  TRect CellRect(Integer ACol, Integer ARow, bool IncludeCellLines);
  TRect CellRectAbs(Integer ACol, Integer ARow, bool IncludeCellLines);
  // Changes Rect in place, cutting the grid lines off a rectangle that included them.
  void ExcludeCellLines(Integer ACol, Integer ARow, TRect& Rect);
  bool DataSetActive() const;
  TAxisBarEh* FindFieldColumn(const String& FieldName) const;
  TAxisBarEh* GetFieldAxisBars(const String& FieldName) const;
  TField* GetFields(Integer FieldIndex) const;
  bool ValidFieldIndex(Integer FieldIndex) const;
  bool IsMouseInRect(const TRect& ARect);
  void InvalidateGridRect(const TGridRect& GridRect);
  // Counts instead of setting a flag. After two calls and one UnlockEditor the count is 1 and the
  // editor is still locked. There is no lower limit, so an unlock without its lock would leave -1
  // and spoil the next pair.
  void LockEditor() { ++FLockEditorCount; }
  void UnlockEditor() { --FLockEditorCount; }
  bool EditorVisible();
  void NotifyDesignerLayout() {}
  // Places the data link on grid row ARow's record for reading; the previous record comes back at the end.
  TPicture* GetPictureFromBlobField(TField* Field);

  // ---- virtual operations ----
  // A hosted editor asks its holder through these (IInplaceEditHolderEh).
  bool HolderCanModify(TControl*) override { return true; }
  void GetLastMouseDown(TPoint& Pos, Integer& MessageTime) override;
  void HandleEditorKeyDown(TControl*, Word&, TShiftState) override {}
  void HandleEditorKeyPress(TControl*, Char&) override {}
  void HandleEditorKeyUp(TControl*, Word&, TShiftState) override {}
  void HandleEditorMessage(TControl*, TMessage&) override {}
  using TCustomGridEh::FocusControlInternal;
  // Supplies the version without arguments by calling the engine's version with the grid itself.
  // Declaring it would hide the base overloads of the same name, so the using line above brings
  // them back.
  void FocusControlInternal() override { TCustomGridEh::FocusControlInternal(this); }
  // Side ownership (ISideOwnerEh): a data source may be side-owned, through any property but "DataSource".
  bool CanSideOwnThroughProperty(const String& PropertyName) override;
  bool CanSideOwnComponent(TComponent* Component) override;
  // Font sizes of the titles and of the bars with fonts of their own follow a change of scale M/D.
  virtual void ChangeScale(Integer M, Integer D, bool IsDpiChange);
  // Input method of the selected bar (only under a Far East system locale).
  virtual void UpdateImeForSelectedBar();
  virtual void UpdateIme();
  TImeMode OriginalImeMode() const { return FOriginalImeMode; }
  const TImeName& OriginalImeName() const { return FOriginalImeName; }
  virtual Integer CellTextBoundIndexAtPos(Integer ACol, Integer ARow, Integer X, Integer Y);
  // Takes the focus for the grid (when FAcquireFocus allows); whether the grid or its editor has it afterwards.
  virtual bool AcquireFocus();
  virtual bool CanModifyData();
  // The bar at SelectedIndex, nil when the index is out of range.
  TAxisBarEh* SelectedAxisBar();
  virtual void GetAxisBarsPropertyName(String& Name) { Name = "<Define property Name>"; }
  // Answers no by default. A descendant that allows its bars to be edited has to override this
  // together with IsDataEditorAllowed and CanEditModify, which are false here too.
  virtual bool CanEditAxisBar(Integer Index) {
    (void)Index;
    return false;
  }
  virtual bool IsDataEditorAllowed() { return false; }
  virtual void GetCellEditorRect(Integer ACol, Integer ARow, TRect& Rect, TAxisBarEh* AxisBar);
  virtual bool IsCell3D(Integer ACol, Integer ARow, const TGridDrawState& State);
  virtual TAxisBarDefValuesEh* CreateAxisBarDefValues() { return new TAxisBarDefValuesEh(this); }
  // A descendant overrides this to pass its own bar class. The class given here decides what Add
  // creates, and so which casts are valid on the items.
  virtual TGridAxisBarsEh* CreateAxisBars() { return new TGridAxisBarsEh(this, TAxisBarEh::StaticClass()); }
  virtual TAxisColCellParamsEh* CreateColCellParams() { return new TAxisColCellParamsEh; }
  virtual TAxisGridDataLinkEh* CreateDataLink() { return new TAxisGridDataLinkEh(this); }
  virtual TAlignment GetDefaultTitleAlignment() { return taLeftJustify; }
  virtual TColor GetFixedColor() { return FixedColor(); }
  // No titles at this level, hence nil; a caller has to allow for it in any grid, as a point can
  // also lie beside the titles.
  virtual TAxisBarEh* GetTitleAxisBarAtPos(Integer X, Integer Y) {
    (void)X;
    (void)Y;
    return nullptr;
  }
  virtual TInCellPlaceBoxEh* GetCellPlaceBox(Integer ACol, Integer ARow);
  virtual TAxisColCellParamsEh* GetColCellParamsObject();
  virtual Integer GetEditorLeftIndent(TAxisBarEh* AxisBar) {
    (void)AxisBar;
    return 3;
  }
  virtual Integer GetInCellButtonTransparency(const TGridCoord& Cell, TCellButtonEh* Button,
                                              TAxisColCellParamsEh* Params, TAxisBarEh* AxisBar) {
    (void)Cell, (void)Button, (void)Params, (void)AxisBar;
    return 0;
  }
  // The style in the setting may leave the choice open, so drawing code asks here for the one to
  // use.
  virtual TGridCellFillStyleEh GetFixedCellFillStyle();
  virtual TInCellPlaceBoxEh* GetInCellPlaceBoxAtPos(Integer ACol, Integer ARow, Integer X, Integer Y,
                                                    TAxisBarEh* AxisBar);
  virtual Integer GetLayoutMessageParam() { return 0; }
  virtual Integer GetSelectedIndex() { return -1; }
  virtual TColor GetGrayHighlightColor() { return ColorToGrayEh(clHighlight); }
  virtual Integer GetSortMarkerStyle() { return 0; }
  virtual TFont* GetTitleFont();
  virtual bool IsCustomStyleActive() { return CustomStyleActiveEh(); }
  // The box that shows a bar's edit buttons beside the current cell (picture cells).
  virtual bool EditButtonsBoxVisible();
  virtual TEditButtonsBoxEh* GetEditButtonsBox();
  virtual void CreateEditButtonControl(TEditButtonControlEh*& Control);
  virtual void UpdateEditButtonsBoxPlacement();
  virtual bool GetFixed3D() { return true; }
  virtual bool IsFocusedWithin();
  virtual bool IsHotTrackOverImageLink();
  // Asks about the text first and looks at the image just when the text is not a link under the
  // mouse.
  virtual bool IsHotTrackOverLink() { return IsHotTrackOverTextLink() || IsHotTrackOverImageLink(); }
  virtual bool IsHotTrackOverTextLink();
  // Whether a message of the kind a closing drop-down posts for this place box still waits in the queue.
  virtual bool HasPendingUserMessage(LPARAM LParam);
  virtual bool UseMemTableViewScroll() { return false; }
  virtual void AxisBarsNotify(TCollectionItem* Item) { (void)Item; }
  virtual void DataSetDataChanged() {}
  virtual void BuildFieldMap();
  virtual void FillDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                      TAxisColCellParamsEh* Params, const TRect& AreaRect, TAxisBarEh* AxisBar);
  virtual void DrawDataCellContent(const TGridCoord& Cell, const TGridCoord& AreaCell, const TRect& ClientRect,
                                   TAxisColCellParamsEh* Params, const TRect& CellRect, TAxisBarEh* AxisBar);
  virtual void DrawCellPicture(TCanvas* ACanvas, TAxisBarEh* AxisBar, double Scale, bool FillBackground,
                               TColor BackColor, const TRect& ARect);
  virtual void DrawCheckBoxFrame(TCanvas* ACanvas, const TRect& ARect, TCheckBoxState State, bool AFlat);
  virtual void DoEditButtonClick(TObject* Sender, bool& Handled);
  virtual void EditButtonDefaultAction(TAxisBarEh* AxisBar, TControl* EditControl, TInCellPlaceBoxEh* PlaceBox,
                                       TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                       const TRect& EditControlScreenRect, bool IsMouseDown, bool& Handled);
  virtual void DataSetEditingChanged();
  virtual void FillFixedDataCellBackground(const TRect& ARect, bool Highlight, TAxisColCellParamsEh* Params,
                                           bool Fixed);
  virtual void DrawFixedCellBackground(TCanvas* ACanvas, TGridCellFillStyleEh Style, TColor AColor,
                                       const TRect& ClipRect, bool Highlight, bool Pressed, const TRect& ARect);
  virtual void FormSystemPopupMenuForColumn(TAxisBarEh* AxisBar, TPopupMenu* APopupMenu);
  virtual void GetCellParams(TAxisBarEh* AxisBar, TFont* AFont, TGridDrawState& State, TColor& Background) {
    (void)AxisBar, (void)AFont, (void)State, (void)Background;
  }
  virtual void GetAxisBarCellCoord(TAxisBarEh* AxisBar, Integer& ACol, Integer& ARow);
  virtual void GetCellColors(TColor& FillColor, TColor& FontColor, bool Pressed, bool Hot, TGridCellFillStyleEh Style,
                             TColor& GradientColor1, TColor& GradientColor2);
  virtual void FillFieldListForBars(TObjectList* List);
  virtual void GetFixedCellStyleColors(TColor& GradientColor1, TColor& GradientColor2, bool Pressed, bool Hot);
  // Here the flags say which sides get the extra margin, and the result goes back through the
  // first argument.
  virtual void AdjustFixedCellTextMargins(TRect& Margins, bool AddRight, bool AddBottom);
  virtual void HideEditButtonsBox();
  void ForgetEditButtonsBoxButtons();
  virtual void DataLinkActiveChanged(bool Active);
  virtual void ResetAxisBarLookupCache(TAxisBarEh* AxisBar) { (void)AxisBar; }
  virtual void DataRecordChanged(TField* Field);
  // Repaints the selection as active or inactive after the focus came into or left the grid.
  virtual void UpdateSelectionActive();
  bool SelectionActive() const { return FSelectionActive; }
  // The grid timer: started again only when the interval changes.
  void StartTimer(Integer Interval);
  void StopTimer();
  bool TimerActive() const { return FTimerActive; }
  Integer TimerInterval() const { return FTimerInterval; }
  // The engine's way to the same timer that StartTimer and StopTimer handle. The interval is
  // unsigned here and signed in FTimerInterval.
  void ControlGridTimer(bool Enable, Cardinal Interval) override;
  virtual void DataSetScrolledBy(Integer Distance) { (void)Distance; }
  virtual void UpdateColumnCellWidths() {}
  virtual void SetSelectedIndex(Integer Value);
  virtual void SetTitleFont(TFont* Value);
  virtual void SyncCurrentRowWithDataSet() {}
  virtual void UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow);
  virtual void UpdateCellTextBoundsForCell(Integer ACol, Integer ARow, TAxisBarEh* AxisBar);
  virtual void CalcCellTextBounds(const TSize& CellSize, TAxisBarEh* AxisBar);
  virtual void FillCellPlaceBoxForCell(Integer ACol, Integer ARow, TAxisBarEh* Bar, TInCellPlaceBoxEh* PlaceBox);
  virtual void FillCellPlaceBox(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox, TAxisBarEh* Bar,
                                const TRect& ACellRect);
  virtual void UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox);
  virtual void WriteColumnCellText(TAxisBarEh* AxisBar, TCanvas* ACanvas, const TRect& ARect, bool FillRect,
                                   Integer DX, Integer DY, TAlignment Alignment, TTextLayout Layout, bool AWordWrap,
                                   bool AEndEllipsis, const String& Text);
  // Tells whether the cell still needs its background filled, which avoids painting an area twice.
  virtual bool CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisColCellParamsEh* Params,
                                 const TRect& AreaRect, TAxisBarEh* AxisBar);
  virtual Integer GetCellTreeElmentsAreaWidth() { return 0; }
  virtual bool HighlightDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                                      const TGridDrawState& State);
  virtual void CancelEditing() {}
  virtual void DefaultDrawDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisColCellParamsEh* Params,
                                   const TRect& AreaRect, TAxisBarEh* AxisBar);
  virtual void DefaultFillDataHintShowInfo(const TPoint& CursorPos, const TGridCoord& Cell,
                                           TDBAxisGridDataHintParamsEh* Params, TAxisBarEh* AxisBar);
  // ---- editing (DBAxisGridsEhEdit.cpp) ----
  // Writes the editor's text (and a lookup's chosen key) into the selected bar's field.
  virtual void UpdateData();
  // Whether the editor may change the current cell; puts the data set into edit state and marks the link
  // modified when it may.
  virtual bool CanEditModifyEditor();
  bool CanEditAcceptKey(Char Key) override;
  Integer GetEditLimit() override;
  // The data-aware cell editor (DBAxisGridsEhInplace.cpp).
  TInplaceEdit* CreateEditor() override;

  // ---- drawing helpers ----
  void WriteCellText(TAxisBarEh* AxisBar, TCanvas* ACanvas, bool FillRect, Integer DX, Integer DY,
                     TAlignment Alignment, TTextLayout Layout, bool AWordWrap, bool AEndEllipsis, const String& Text,
                     const TRect& ARect);
  void DrawButtonControl(TCanvas* ACanvas, const TRect& ARect, TDrawButtonControlStyleEh Style, TColor BackColor,
                         Integer DownButton, bool Active, bool Enabled, TCheckBoxState State);
  void Draw3DCellFrame(TCanvas* ACanvas, const TRect& ARect, bool AFlat, bool RightEdge, bool LeftEdge, bool Pressed);
  void PaintEditButton(TAxisBarEh* AxisBar, TCanvas* ACanvas, bool DrawButtonBack, Integer ImageIndex,
                       TCustomImageList* ImageList, Integer Transparency, TBitmap* Glyph, TColor BackColor,
                       bool Enabled, bool AFlat, bool HotTrack, Integer DownButton, const TRect& MasterRect,
                       const TRect& ButtonRect, TEditButtonStyleEh Style);
  void CheckShowCellButtonDropDownForm(TInCellPlaceBoxEh* PlaceBox, TCellButtonEh* CellButton, bool& Handled,
                                       const TRect& ScreenRect, TAxisBarEh* AxisBar);
  TFont* HintFont();

  // The grid engine's hooks.
  bool CanEditModify() override { return false; }
  bool CanEditShow() override;
  void InvalidateEditor() override;
  void DoEnter() override;
  void DoExit() override;
  bool CanHotTrackCell(Integer, Integer) override { return true; }
  // A placeholder that a descendant has to override; otherwise this sentence would be used as the
  // mask. GetEditText below is the same for the text.
  String GetEditMask(Integer, Integer) override { return "Must be rewrited in the inherited class"; }
  String GetEditText(Integer, Integer) override { return "Must be rewrited in the inherited class"; }
  // Ignores the cell and keeps the text alone. The field is not touched here; that is the work of
  // UpdateData, so typing can still be dropped without a trace in the record.
  void SetEditText(Integer, Integer, const String& Value) override { FEditText = Value; }
  bool UseBufferedPaint() override { return true; }
  // The engine's part has to run first: the box of edit buttons is placed beside the current cell,
  // and its place can be worked out only after the move is complete.
  void CurrentCellMoved(const TGridCoord& OldCurrent) override {
    TCustomGridEh::CurrentCellMoved(OldCurrent);
    UpdateEditButtonsBoxPlacement();
  }
  // The extra space between lines is 2 for a flat grid and 4 otherwise; FInterlinear starts at 4,
  // which fits a grid that is not flat. Row heights worked out earlier still hold the old number
  // until they are calculated again.
  void FlatChanged() override { FInterlinear = Flat() ? 2 : 4; }
  void InvalidateRect(const TGridRect& ARect) override;
  void RolStartVisPosChanged(Int64 OldHorzPos, Int64 OldVertPos) override;
  void UpdateHotTrack(Integer X, Integer Y) override;
  void Paint() override;
  void Invalidate() override;
  void Loaded() override;
  void CreateWnd() override;
  // The frame: a self-drawn one-pixel border on the edges the border lists, or the platform's sunken edge.
  void CreateParams(TCreateParams& Params) override;
  // The insets, the frame flags from CreateParams and the drawing in PaintNonClient describe the
  // same border. Change them together, or the frame is painted over the cells or leaves a gap.
  TRect GetNonClientInsets() const override;
  void PaintNonClient(TCanvas* ACanvas) override;
  virtual void PaintNonClientBorder(TCanvas* ACanvas);
  void UpdateNonClientFrame();
  Integer BorderWidth() const { return FBorderWidth; }
  void WndProc(TMessage& Message) override;

 protected:
  // A descendant keeps its visible bars in a list of its own class (made empty, before any bar exists).
  void ReplaceVisibleAxisBarsList(TAxisBarsEhList* List) { FVisibleAxisBars.reset(List); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;
  // With WriteAxisBars and AxisBarsStored this is the set of functions that DefineProperties needs
  // to stream the bars by hand; what one writes the other has to read in the same order.
  void ReadAxisBars(TReader* Reader);
  void WriteAxisBars(TWriter* Writer);
  bool AxisBarsStored(TFiler* Filer);
  void CMFontChangedAxis();

  TDBGridEhAllowedOperations FAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  // Declared before the data link and the list of visible bars. Members are destroyed in reverse
  // order, so unless they are reset earlier, those two go first and no list is left pointing at
  // freed bars.
  mutable std::unique_ptr<TGridAxisBarsEh> FAxisBars;
  // There is one such object for the grid, so what a caller finds in it is good until the next
  // cell is prepared.
  mutable std::unique_ptr<TAxisColCellParamsEh> FColCellParamsEh;
  mutable std::unique_ptr<TAxisBarDefValuesEh> FColumnDefValues;
  mutable std::unique_ptr<TAxisGridDataLinkEh> FDataLink;
  bool FDestroying = false;
  bool FDefaultDrawing = true;
  std::unique_ptr<TFont> FDummiFont;
  std::unique_ptr<TDynVarsEh> FDynProps;
  TIncludeImageModulesEh FIncludeImageModules;
  // Notes that the layout changed while updates were locked, so that the end of the lock knows
  // there is something to make up for.
  bool FLayoutChangedInUpdateLock = false;
  // A counter of one byte, as is FUpdateLock: at most 255 nested locks fit before it would wrap
  // round to 0. The getters widen both to Integer.
  Byte FLayoutLock = 0;
  bool FReadOnly = false;
  Byte FUpdateLock = 0;
  bool FUserChange = true;
  bool FAcquireFocus = true;
  bool FAllowWordWrap = false;
  std::unique_ptr<TControlBorderEh> FBorder;
  Integer FBorderWidth = 0;
  // With FDownMousePos this records the last press, in the two parts that GetLastMouseDown hands
  // to a hosted editor.
  Integer FDownMouseMessageTime = 0;
  TPoint FDownMousePos;
  bool FDrawGraphicData = false;
  bool FDrawMemoText = false;
  Variant FEditKeyValue;
  String FEditText;
  std::unique_ptr<TFont> FHintFont;
  Integer FInplaceEditorButtonHeight = 0;
  Integer FInplaceEditorButtonWidth = 0;
  Integer FInterlinear = 4;
  bool FLayoutFromDataset = false;
  Integer FLockEditorCount = 0;
  // Both coordinates at -1 lie outside the window's client area, so the first real mouse position
  // counts as a move. FPressedCell uses the same pair to say that no cell is pressed, as cells
  // count from 0.
  TPoint FMoveMousePos{-1, -1};
  TGridCoord FPressedCell{-1, -1};
  std::unique_ptr<TAxisBarsEhList> FVisibleAxisBars;
  std::vector<TRect> FMouseCellTextBounds;
  // True at the start, so the text bounds are worked out before they are first used.
  bool FMouseCellTextBoundsObsolete = true;
  Integer FMousePointInCellTextBoundIndex = -1;
  bool FCellDataWantAsLink = false;
  bool FCellImageWantAsLink = false;
  // Borrowed, like the hot in-cell control further down. It has to be cleared when the bar is
  // removed while the mouse is over it.
  TAxisBarEh* FHotTrackAxisBar = nullptr;
  TPersistent* FAxisBarOwner = nullptr;
  TInCellPlaceBoxEh* FMouseDownInCellPlaceBox = nullptr;
  std::unique_ptr<TCellPlaceBoxVisibleListEh> FCellPlaceBoxVisibleList;
  TObject* FHotTrackInCellControl = nullptr;
  Integer FRebuildCount = 0;
  bool FPlaceBoxesBuilding = false;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  TImeMode FOriginalImeMode = imDontCare;
  TImeName FOriginalImeName;
  bool FSelectionActive = false;
  // A plain pointer to a control, nil until the box is needed; the grid does not free it through
  // this member.
  TEditButtonsBoxEh* FEditButtonsBox = nullptr;
  bool FTimerActive = false;
  // -1 is no real interval, so the first StartTimer finds a difference and starts the timer
  // whatever value it is given.
  Integer FTimerInterval = -1;
};

// Messages of the grid's window.
constexpr UINT CM_DEFERLAYOUTEH = WM_USER + 100;

// ---- the data-aware in-place cell editor (DBAxisGridsEhInplace.cpp) -----------------------------------------
enum TEditStyle {
  // The plain styles and their Alt forms are not a fixed distance apart: esUpDown is 5 and
  // esAltUpDown 7, while esPickList is 2 and esAltPickList 10. Test a group with IsPickStyle,
  // IsLookupStyle or IsCalendarStyle and not by arithmetic on the values.
  esSimple,
  esEllipsis,
  esPickList,
  esLookupDataList,
  esDateCalendar,
  esUpDown,
  esDropDown,
  esAltUpDown,
  esAltDropDown,
  esAltCalendar,
  esAltPickList,
  esAltLookupDataList,
  esDataList,
  esAltDataList
};

class TDBAxisGridInplaceEdit;
class TPopupListboxFormEh;

class TDBAxisGridnplaceEditCoreControl : public TInplaceEditCoreControl {
  // The inner edit control in which the user types. It finds its settings through the editor
  // around it: ParentEdit gives the editor, and AxisBar the bar being edited.
  DECLARE_CLASS(TDBAxisGridnplaceEditCoreControl, TInplaceEditCoreControl)
 public:
  explicit TDBAxisGridnplaceEditCoreControl(TComponent* AOwner);
  TDBAxisGridInplaceEdit* ParentEdit() const;
  TAxisBarEh* AxisBar() const;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

 private:
  // A canvas tied to the control, for what the edit control does not paint itself. It is owned
  // here and goes with the control.
  std::unique_ptr<TControlCanvas> FCanvas;
};

// The cell editor of a data-aware axis grid: the edit style of the current bar, the edit buttons drawn inside
// the cell, the pick list, data list, calendar, calculator and MRU pop-ups, completion while typing and the
// limit of the text to the list's values.
class TDBAxisGridInplaceEdit : public TInplaceEdit {
  // Control runs in a circle: the current bar sets the edit style, the style decides on buttons
  // and pop-up, a pop-up is opened by DropDown and closed by CloseUp, and an accepted choice goes
  // through AcceptText into the grid's edit text and key. The field is written later by the grid's
  // UpdateData.
  DECLARE_CLASS(TDBAxisGridInplaceEdit, TInplaceEdit)
 public:
  explicit TDBAxisGridInplaceEdit(TComponent* AOwner);
  ~TDBAxisGridInplaceEdit() override;

  TCustomDBAxisGridEh* GetGrid() const;
  TAxisBarEh* GetAxisBar() const;
  // Kept apart from EditButtonStyle, so the way the text is edited and the look of the button can
  // differ.
  TEditStyle EditStyle() const { return FEditStyle; }
  TEditStyle EditButtonStyle() const { return FEditButtonStyle; }
  TWinControl* ActiveList() const { return FActiveList; }
  TEditButtonsBoxEh* ButtonsBox() const { return FButtonsBox; }
  TPopupListboxFormEh* PickList() const { return FPickList; }
  TWinControl* PopupCalendar() const { return FPopupMonthCalendar; }
  TWinControl* MRUListControl() const { return FMRUListControl; }
  TWinControl* DataList() const { return FDataList; }
  // DroppedDown and ListVisible are two separate flags; do not take one for the other when adding
  // a test.
  bool DroppedDown() const { return FDroppedDown; }
  bool ListVisible() const { return FListVisible; }
  Integer ImageIndex() const { return FImageIndex; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool ReadOnlyStored() const { return FReadOnlyStored; }
  void SetReadOnlyStored(bool Value) { FReadOnlyStored = Value; }
  bool LockCloseList() const { return FLockCloseList; }
  void SetLockCloseList(bool Value) { FLockCloseList = Value; }
  bool EditButtonPressed() const;
  bool GetEditButtonPressed() const { return EditButtonPressed(); }
  void SetEditButtonPressed(bool Value);
  Integer FirstVisibleButtonIndex() const;
  bool IsCalculatorStyle() const;
  String GetTextWithoutSelection() const;

  virtual void UpdateImageIndex();
  virtual bool ListDoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos);
  virtual TWinControl* CreateMRUListbox();
  // Guards against a click that closes a drop-down and at once opens it again: while the closing
  // message still waits in the queue, the press belongs to the closing.
  virtual bool IsCloseUpMessagePending(TEditButtonControlEh* ButtonControl, TEditButtonEh* EditButton);
  virtual TWinControl* GetPopupCalculator();
  // Handled goes back to the caller; leave it false when nothing was done, so that the default
  // handling can follow.
  virtual void EditButtonDefaultDown(bool TopButton, bool& Handled);
  virtual void GetEditCoreRect(TRect& Rect);
  virtual void ShowEditButtonDropDownForm(TEditButtonEh* EditButton, TEditButtonControlEh* ButtonControl,
                                          bool& Handled);
  virtual void CreateEditButtonControl(TEditButtonControlEh*& Control);
  // Text is a reference, so an override can correct what was typed before it is used.
  virtual void ProcessTypedText(String& Text);
  virtual void DropDown();
  virtual void EditButtonClick(TObject* Sender);
  virtual void EditButtonMouseDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  virtual void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MRUFilterItem(const String& AText, bool& Accept);
  virtual Variant GetEditValue();
  virtual void SetEditValue(const Variant& Value);
  virtual void UserTextChanged();

  // Accept decides what becomes of the choice: true takes it over, false drops it. In both cases
  // the pop-up is closed.
  void CloseUp(bool Accept);
  void ListColumnMoved(TObject* Sender, Integer FromIndex, Integer ToIndex);
  // Key is a reference. In this framework a key is marked as used by setting it to 0, and so the
  // caller has to look at it again after the call.
  void DoDropDownKeys(Word& Key, TShiftState Shift);
  void UpdateButtonsBox();
  void UpdateButtonsDefaultAction();
  // Gives two results: the button as the return value and, through Control, the control that shows
  // it. Nil means that no button has this shortcut.
  TEditButtonEh* FindEditButtonByShortCut(TShortCut AShortCut, TEditButtonControlEh*& Control);
  void IncrementValue(bool Down);
  TWinControl* GetMRUListControl();
  void UpdateMRUList();
  void CloseMRUList(bool Accept);
  void ApplyListTextFilter(const String& Text);
  // Match it with EnableListSourceControls on each way out, or the controls bound to the list
  // source stay quiet.
  void DisableListSourceControls();
  void EnableListSourceControls();
  void UpdateEditStyle();
  void UpdateActiveList();
  void UpdateEditKeyValue();
  // The character is passed by reference, so completion or the limit to list values can change it,
  // or set it to 0 to swallow it.
  void ProcessTypedChar(Char& Key);

  // The engine's editor.
  TRect GetCoreControlRect() override;
  bool HandleCut(TMessage& Message) override;
  bool HandlePaste(TMessage& Message) override;
  bool HandleClear(TMessage& Message) override;
  TInplaceEditCoreControl* CreateEditCoreControl() override;
  void UpdateCoreControlBounds() override;
  void CoreChanged() override;
  // Gets the window that takes the focus. The editor needs it to tell a move into its own pop-up,
  // which must not end the editing, from one to another control.
  void CoreKillFocus(HWND FocusedWnd) override;
  void UpdateContents() override;
  void Hide() override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(void* Message) override;
  // The pop-ups and sources are held as plain pointers, so this is where one that is being freed
  // has to be cleared.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  friend class TDBAxisGridnplaceEditCoreControl;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
  void SetEditStyle(TEditStyle Value);
  void SetEditButtonStyle(TEditStyle Value);
  // Ignores the sender and passes the answer on to CloseUp, so that a click in the data list ends
  // in the same place as the keyboard does.
  void DataListMouseCloseUp(TObject* Sender, bool Accept) { (void)Sender, CloseUp(Accept); }
  void PickListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool IsLookupStyle() const;
  bool IsPickStyle() const;
  bool IsCalendarStyle() const;
  // Puts the data set into edit state and marks the link modified; false when the data set refuses.
  bool EditDataLink();
  // Shows a pop-up's current entry in the editor without making it the grid's edit text.
  void ShowListText(const String& Value);
  // Writes a new text and key through the data link (false, nothing changed, when the link does not edit).
  bool AcceptText(const String& Text, Integer SelStart, Integer SelLength, const Variant& Key, bool SetKey);
  bool LocateInList(TDataSet* List, const String& Field, const String& Prefix, bool CaseInsensitive);

  // Points at one of the pop-ups held below or is nil; it is a second reference and not a further
  // control, so it must not be freed.
  TWinControl* FActiveList = nullptr;
  TEditButtonsBoxEh* FButtonsBox = nullptr;
  String FCharKeyStr;
  // The pop-ups are made when first needed, so these pointers are nil until then, and code that
  // closes or moves a pop-up has to test them.
  TWinControl* FDataList = nullptr;
  bool FDroppedDown = false;
  TEditStyle FEditButtonStyle = esSimple;
  TEditStyle FEditStyle = esSimple;
  Integer FImageIndex = -1;
  bool FListColumnMothed = false;
  bool FLockCloseList = false;
  TDataSource* FLookupSource = nullptr;
  TMRUListEh* FMRUList = nullptr;
  TWinControl* FMRUListControl = nullptr;
  bool FNoClickCloseUp = false;
  TPopupListboxFormEh* FPickList = nullptr;
  TWinControl* FPopupCalculator = nullptr;
  TWinControl* FPopupMonthCalendar = nullptr;
  bool FUserTextChanged = false;
  bool FWordWrap = false;
  // -1 means that no button is held down by the program.
  Integer FFixedDownButton = -1;
  bool FListVisible = false;
  bool FVisibleListWantFocus = false;
  bool FReadOnlyStored = false;
  bool FLoadingContents = false;
  bool FDestroyingEditor = false;
};
