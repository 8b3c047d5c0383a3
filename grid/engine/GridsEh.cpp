// The grid engine's structure, options and lifecycle, and its parameter objects.
#include "grid/engine/GridsEh.h"

#include <algorithm>

#include "framework/controls/StyleHooks.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"

// Builds a grid with its axes, scroll bars, panels and parameter objects, takes it apart in
// dependency order, and holds the setters that turn a changed property into a boundary update, a
// repaint or a new window. The parameter objects keep a plain pointer back to their grid and call
// it when a value changes; unset values are worked out on reading through fallbacks that end at
// the theme or a system colour. Draw styles list the grids that use them, so a grid must leave
// that list before either side dies. A file-scope object registers the style hook and deletes the
// default style at exit.
const TGridOptionsEh TCustomGridEh::DefaultOptions{
    goFixedVertLineEh, goFixedHorzLineEh, goVertLineEh,  goHorzLineEh,  goDrawFocusSelectedEh,
    goRowSizingEh,     goColSizingEh,     goRowMovingEh, goColMovingEh, goEditingEh,
    goContraVertBoundaryLineEh, goContraHorzBoundaryLineEh};

namespace {
TGridDrawStyleEh* GDefaultDrawStyle = nullptr;
// Set before the default style is deleted. The style's destructor sends its grids back to the
// default style, and without this flag that would create a fresh default in the middle of the
// shutdown.
bool GDrawStyleShutDown = false;
TColor StyleColor(TColor C) { return StyleServices()->GetSystemColor(C); }
}  // namespace

// The default style is created on first demand and has no owner, so the unit object at the end has
// to delete it. Once the shutdown flag is up a late call creates nothing and gets null, and
// callers such as SetDrawStyle allow for that.
TGridDrawStyleEh* GridDefaultDrawStyleEh() {
  if (!GDefaultDrawStyle && !GDrawStyleShutDown) GDefaultDrawStyle = new TGridDrawStyleEh(nullptr);
  return GDefaultDrawStyle;
}

// ---- TCustomGridEh: creation ----------------------------------------------------------------------------------
TCustomGridEh::TCustomGridEh(TComponent* AOwner) : TCustomControlEh(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csGestures, csNeedsBorderPaint});
  // Runs before the axes exist: SetDrawStyle reads a null FHorzAxis as a grid still under
  // construction and leaves out the repaint.
  SetDrawStyle(nullptr);
  FHorzAxis = new TGridAxisDataEh(this);
  FVertAxis = new TGridAxisDataEh(this);
  // Kind 0 is the horizontal bar and 1 the vertical one. The factories called in this constructor
  // are the versions of this class even when a descendant is being built, because a virtual call
  // does not reach below the class under construction.
  FHorzScrollBar = CreateScrollBar(0);
  FVertScrollBar = CreateScrollBar(1);
  FScrollBarSize = GetSystemMetrics(SM_CYHSCROLL);
  FOutBoundaryData = new TGridOutBoundaryDataEh(this);
  FGridLineColors = CreateGridLineColors();
  FHorzAxis->SetDefaultCelLen(50);
  FVertAxis->SetDefaultCelLen(20);
  FCanEditModify = true;
  // Assigned directly and not through SetOptions, which would go on to show or hide the editor and
  // repaint while the timer, the panels and the cells are still to come.
  FOptions = DefaultOptions;
  FDesignOptionsBoost = TGridOptionsEh{goRowSizingEh, goColSizingEh, goColMovingEh};
  FGridLineWidth = 1;
  FFixedColor = clBtnFace;
  FBorderStyle = bsSingle;
  FEditorMode = false;
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  FFixedLineColor = clBlack;
  FGridTimer = new TTimer(this);
  FGridTimer->SetEnabled(false);
  // The tick goes through the virtual GridTimerTimer, so an override in a descendant receives it.
  // The callback captures this grid, which is why the destructor clears it first.
  FGridTimer->OnTimer = [this](TObject* Sender) { GridTimerTimer(Sender); };
  FNewHotTrackSpot = CreateHotTrackSpot();
  FOldHotTrackSpot = CreateHotTrackSpot();
  FBackgroundData = CreateBackgroundData();
  FSelectionDrawParams = new TGridSelectionDrawParamsEh(this);
  FHorzScrollBarPanelControl = CreateHorzScrollBarPanel();
  FHorzScrollBarPanelControl->SetName("HorzScrollBarPanelControl");
  FVertScrollBarPanelControl = CreateVertScrollBarPanel();
  FVertScrollBarPanelControl->SetName("VertScrollBarPanelControl");
  FCornerScrollBarPanelControl = CreateCornerScrollBarPanelControl();
  FCornerScrollBarPanelControl->SetName("CornerScrollBarPanelControl");
  FExtraSizeGripControl = new TSizeGripPanelEh(this);
  FExtraSizeGripControl->GripActiveStatus = gasNeverEh;
  for (TCustomPanel* p : {static_cast<TCustomPanel*>(FHorzScrollBarPanelControl),
                          static_cast<TCustomPanel*>(FVertScrollBarPanelControl),
                          static_cast<TCustomPanel*>(FCornerScrollBarPanelControl),
                          static_cast<TCustomPanel*>(FExtraSizeGripControl)}) {
    // Each panel is hidden and given empty bounds first, and gets its parent last, so it cannot
    // appear at a wrong place before the grid has laid it out.
    p->SetVisible(false);
    p->SetBounds(0, 0, 0, 0);
    p->SetParentBackground(false);
    p->SetParent(this);
  }
  // Five rolling cells and one fixed cell on each axis, before the first boundary update.
  BeginBoundariesUpdate();
  FHorzAxis->SetRolCelCount(5);
  FHorzAxis->SetFixedCelCount(1);
  FVertAxis->SetRolCelCount(5);
  FVertAxis->SetFixedCelCount(1);
  // Ending the bracket just lowers a counter and does not catch up on updates held back meanwhile.
  // That is why UpdateBoundaries is called explicitly as the last step.
  EndBoundariesUpdate();
  FCurCell = TGridCoord{0, 0};
  FAnchorCell = FCurCell;
  FMouseDownCell = TGridCoord{-1, -1};
  // With the counts and default lengths set above this gives 6 * 50 = 300 by 6 * 20 = 120 pixels.
  SetBounds(Left(), Top(), ColCount() * DefaultColWidth(), RowCount() * DefaultRowHeight());
  UpdateBoundaries();
}

TCustomGridEh::~TCustomGridEh() {
  // No timer tick and no style notification may reach a grid that is going away.
  if (FGridTimer) {
    FGridTimer->SetEnabled(false);
    FGridTimer->OnTimer = nullptr;
  }
  // The style holds a plain pointer to this grid, so the entry has to go before the grid does, or
  // Changed would later call a dead object. With FDrawStyle cleared as well,
  // GetStyleDrawFocusFrame and GetStyleActualSelectionStyle give their fixed answers for the rest
  // of the destruction.
  if (FDrawStyle) FDrawStyle->RemoveChangeNotification(this);
  FDrawStyle = nullptr;
  delete FInplaceEdit;
  FInplaceEdit = nullptr;
  delete FSelectionDrawParams;
  delete FGridTimer;
  FGridTimer = nullptr;
  // Boundary updates from the destroyed children must not reach the freed axes.
  BeginBoundariesUpdate();
  // The counter raised just before is never lowered again: the panels are closed while the axes
  // still exist, and no boundary update makes sense after that.
  delete FHorzScrollBarPanelControl;
  delete FVertScrollBarPanelControl;
  delete FCornerScrollBarPanelControl;
  delete FExtraSizeGripControl;
  FHorzScrollBarPanelControl = FVertScrollBarPanelControl = nullptr;
  FCornerScrollBarPanelControl = FExtraSizeGripControl = nullptr;
  delete FHorzAxis;
  delete FVertAxis;
  delete FOutBoundaryData;
  delete FHorzScrollBar;
  delete FVertScrollBar;
  delete FGridLineColors;
  delete FNewHotTrackSpot;
  delete FOldHotTrackSpot;
  FHorzAxis = FVertAxis = nullptr;
  delete FBackgroundData;
  FBackgroundData = nullptr;
}

void TCustomGridEh::CreateParams(TCreateParams& Params) {
  TCustomControlEh::CreateParams(Params);
  // WS_CLIPCHILDREN keeps the grid's own painting off the scroll-bar panels and the in-place
  // editor, which are child windows.
  Params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
  // A plain assignment, so any redraw-on-resize class flags set by the base are dropped and a size
  // change does not by itself repaint the whole window. CS_DBLCLKS has to stay, or Windows would
  // send no double-click messages.
  Params.WindowClass.style = CS_DBLCLKS;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) {
      // The sunken client edge replaces the thin border; leaving both set would draw two frames.
      Params.Style &= ~DWORD(WS_BORDER);
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      Params.Style |= WS_BORDER;
    }
  }
}

void TCustomGridEh::Loaded() {
  TCustomControlEh::Loaded();
  UpdateBoundaries();
}

void TCustomGridEh::Resize() {
  TCustomControlEh::Resize();
  UpdateBoundaries();
}

void TCustomGridEh::DefineProperties(TFiler* Filer) {
  TCustomControlEh::DefineProperties(Filer);
  // Without the flag, which is off until a descendant sets it, the two length lists are neither
  // read nor written.
  if (!FSaveCellExtents) return;
  auto axisProp = [&](const char* Name, TGridAxisDataEh* Axis, bool Horz) {
    auto* anc = dynamic_cast<TCustomGridEh*>(Filer->Ancestor());
    // Against an ancestor grid the list is written when some length differs, so an inherited
    // layout stores its own changes alone. With no ancestor, or one that is not a grid, it is
    // written as soon as the axis has a cell.
    const bool write = anc ? !AxisCelLensEqualEh(Horz ? anc->FHorzAxis : anc->FVertAxis, Axis)
                           : Axis->CelCount() > 0;
    Filer->DefineProperty(
        Name,
        [this, Axis](TReader* Reader) {
          Reader->ReadListBegin();
          for (Integer i = 0; !Reader->EndOfList(); ++i) {
            // The value is read before the index is tested, so surplus entries are consumed and
            // the reader stays in step with the list. With 6 columns and 8 stored widths the last
            // two are read and dropped. The cell counts have to be in place by then.
            const Integer v = Reader->ReadInteger();
            if (i < Axis->CelCount()) Axis->SetCelLens(i, v);
          }
          Reader->ReadListEnd();
        },
        [Axis](TWriter* Writer) {
          Writer->WriteListBegin();
          // Runs over fixed and rolling cells in grid order, the same numbering the reader uses.
          // Contra cells are not part of CelCount and so are not written.
          for (Integer i = 0; i < Axis->CelCount(); ++i) Writer->WriteInteger(Axis->CelLens(i));
          Writer->WriteListEnd();
        },
        write);
  };
  axisProp("ColWidths", FHorzAxis, true);
  axisProp("RowHeights", FVertAxis, false);
}

// ---- properties -----------------------------------------------------------------------------------------------
void TCustomGridEh::SetCol(Integer Value) {
  // An unchanged value returns without touching anything, so a selected range with its anchor
  // survives setting the column it already has.
  if (Value != FCurCell.X) FocusCell(Value, FCurCell.Y, true);
}

void TCustomGridEh::SetRow(Integer Value) {
  if (Value != FCurCell.Y) FocusCell(FCurCell.X, Value, true);
}

TGridRect TCustomGridEh::Selection() const {
  TGridRect r;
  // The selection is derived from the current cell and the anchor on each call. No copy is kept
  // that could fall out of step when one of the two moves.
  GridRectFromCoordsEh(FCurCell, FAnchorCell, r);
  return r;
}

void TCustomGridEh::SetOptions(const TGridOptionsEh& Value) {
  if (Value == FOptions) return;
  TGridOptionsEh v = Value;
  // Row selection and a permanently shown editor exclude each other, and row selection wins. A
  // caller that asks for both reads back a set without goAlwaysShowEditorEh, so the comparison
  // above does not treat the same request as unchanged the next time.
  if (v.Contains(goRowSelectEh)) v >> goAlwaysShowEditorEh;
  FOptions = v;
  // FOptions already holds the new set here, because ShowEditor and HideEditor are virtual and may
  // read it. An editor that is in use is left alone.
  if (!FEditorMode) {
    if (v.Contains(goAlwaysShowEditorEh))
      ShowEditor();
    else
      HideEditor();
  }
  if (v.Contains(goRowSelectEh)) MoveCurrentCell(Col(), Row(), true, false);
  if (HandleAllocated()) UpdateBoundaries();
  Invalidate();
}

void TCustomGridEh::SetFixedColor(TColor Value) {
  if (Value == FFixedColor) return;
  FFixedColor = Value;
  Invalidate();
}

void TCustomGridEh::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  // The line colour is brought up to date before FlatChanged, so an override of that hook already
  // sees the colour that belongs to the new look.
  UpdateFixedLineColor();
  FlatChanged();
  Invalidate();
}

void TCustomGridEh::UpdateFixedLineColor() { FFixedLineColor = StyleColor(FFlat ? clGray : clBlack); }

void TCustomGridEh::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // CreateParams turns the border style into window style bits, so an existing window has to be
  // created anew. Without a handle the value is simply picked up when the window is first created.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridEh::SetDrawStyle(TGridDrawStyleEh* Value) {
  // Null stands for the shared default style. Replacing it before the comparison means that
  // passing null to a grid already on the default changes nothing. FDrawStyle can still end up
  // null, namely when the default style is gone at process exit.
  if (!Value) Value = GridDefaultDrawStyleEh();
  if (Value == FDrawStyle) return;
  if (FDrawStyle) FDrawStyle->RemoveChangeNotification(this);
  FDrawStyle = Value;
  if (FDrawStyle) FDrawStyle->AddChangeNotification(this);
  // At process exit the default style lets go of grids that are still alive; the platform's style objects may be
  // gone by then, and nothing will paint again.
  if (FHorzAxis && !GDrawStyleShutDown) Invalidate();
}

void TCustomGridEh::SetSizeGripAlwaysShow(bool Value) {
  if (Value == FSizeGripAlwaysShow) return;
  FSizeGripAlwaysShow = Value;
  UpdateScrollBarPanels();
}

void TCustomGridEh::SetSizeGripPosition(TSizeGripPosition Value) {
  if (Value == FSizeGripPosition) return;
  FSizeGripPosition = Value;
  UpdateScrollBarPanels();
}

void TCustomGridEh::DeleteColumn(Integer ACol) {
  // The column is moved to the end and the count then cut by one, so the others keep their order
  // and widths. With 6 columns and no contra columns, deleting column 2 moves it to index 5 and
  // leaves 5 columns.
  MoveColumn(ACol, FullColCount() - 1);
  SetColCount(ColCount() - 1);
}

void TCustomGridEh::DeleteRow(Integer ARow) {
  LockPaint();
  auto Unlock = ScopeGuard([&] { UnlockPaint(); });
  // The axis counts rolling cells from 0, so the fixed rows are subtracted: with 1 fixed row, grid
  // row 3 is rolling cell 2. ARow must therefore not be a fixed row. The guard releases the paint
  // lock even if the deletion throws.
  FVertAxis->DeleteRolCels(ARow - FixedRowCount(), 1);
}

bool TCustomGridEh::LinesVisible(bool Horz) {
  // One switch is enough, either for the data cells or for the fixed cells. GetHorzLineWidth and
  // GetVertLineWidth then give the same width for the whole grid, and 0 only when both switches
  // are off.
  return Horz ? (FOptions.Contains(goHorzLineEh) || FOptions.Contains(goFixedHorzLineEh))
              : (FOptions.Contains(goVertLineEh) || FOptions.Contains(goFixedVertLineEh));
}

Integer TCustomGridEh::GetHorzLineWidth() { return LinesVisible(true) ? FGridLineWidth : 0; }
Integer TCustomGridEh::GetVertLineWidth() { return LinesVisible(false) ? FGridLineWidth : 0; }

bool TCustomGridEh::GetStyleDrawFocusFrame() { return FDrawStyle ? FDrawStyle->DrawFocusFrame() : true; }

TGridSelectionDrawStyleEh TCustomGridEh::GetStyleActualSelectionStyle() {
  return FDrawStyle ? FDrawStyle->GetActualSelectionStyle() : gsdsClassicEh;
}

bool TCustomGridEh::ContainsFocus() {
  HWND f = GetFocus();
  // Asks Windows for the real focus and accepts the grid itself or any window inside it, such as
  // the editor. GetFocus gives null when the focus belongs to another thread, and the answer is
  // then false.
  return HandleAllocated() && f && (f == Handle() || IsChild(Handle(), f));
}

bool TCustomGridEh::IsActiveControl() {
  // The form's focused control is the editor's while it edits a cell of this grid.
  if (TCustomForm* form = GetParentForm(this)) {
    TWinControl* a = form->ActiveControl();
    // While a cell is being edited the form's active control can be the edit inside FInplaceEdit,
    // hence the test of the parent. Unlike ContainsFocus this does not ask for the real focus, so
    // it can hold while the form is in the background.
    return a == this || (a && FInplaceEdit && (a == FInplaceEdit || a->Parent() == FInplaceEdit));
  }
  return ContainsFocus();
}

void TCustomGridEh::CMStyleChanged(TMessage& Message) {
  (void)Message;
  ClearButtonsBitmapCache();
  UpdateInternalColors();
  Invalidate();
}

void TCustomGridEh::CMShowingChanged(TMessage& Message) {
  // The base class is named explicitly so the message goes on to the inherited handling and does
  // not come back to this handler.
  TCustomControlEh::Dispatch(&Message);
  // A hidden grid runs no timer.
  if (!Showing()) {
    ControlGridTimer(false, 0);
    // A sizing, moving or selecting drag cannot be finished with the mouse once the grid is
    // hidden, so it is cancelled here.
    if (FGridState != gsNormalEh) CancelMode();
  }
}

// ---- TGridLineColorsEh ------------------------------------------------------------------------------------------
void TGridLineColorsEh::SetBrightColor(TColor Value) {
  if (Value == FBrightColor) return;
  FBrightColor = Value;
  if (FGrid) FGrid->Invalidate();
}
void TGridLineColorsEh::SetDarkColor(TColor Value) {
  if (Value == FDarkColor) return;
  FDarkColor = Value;
  if (FGrid) FGrid->Invalidate();
}
void TGridLineColorsEh::SetDataHorzColor(TColor Value) {
  if (Value == FDataHorzColor) return;
  FDataHorzColor = Value;
  if (FGrid) FGrid->Invalidate();
}
void TGridLineColorsEh::SetDataVertColor(TColor Value) {
  if (Value == FDataVertColor) return;
  FDataVertColor = Value;
  if (FGrid) FGrid->Invalidate();
}

TColor TGridLineColorsEh::GetCellAreaLineColor(Integer ACol, Integer ARow) {
  TCustomGridEh* g = FGrid;
  // Fixed cells that are not frozen get the dark colour. With 3 fixed columns of which 1 is frozen
  // the limit is 2: columns 0 and 1 are dark, while column 2 counts as a data column.
  if (ACol < g->FixedColCount() - g->FrozenColCount() || ARow < g->FixedRowCount() - g->FrozenRowCount())
    return GetDarkColor();
  if (ACol < g->ColCount() && ARow < g->RowCount()) return GetBrightColor();
  // From here on at least one index lies past the data, in the contra area. A data column in a
  // contra row takes the vertical area's colour, a contra column in a data row the horizontal
  // area's.
  if (ACol < g->ColCount()) return GetVertAreaContraVertColor();
  if (ARow < g->RowCount()) return GetHorzAreaContraHorzColor();
  return GetVertAreaContraVertColor();
}

// clDefault marks a colour nobody has set. The fallback is evaluated only in that case, so an
// explicit colour costs no style lookup and an unset one follows later changes of the bright or
// dark colour.
#define FIELD_OR(field, fallback) return (field) != clDefault ? (field) : (fallback)
TColor TGridLineColorsEh::GetDataHorzColor() { FIELD_OR(FDataHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetDataVertColor() { FIELD_OR(FDataVertColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetFrozenRowsBoundaryColor(Integer, Integer ARow) {
  // The frozen rows are the last of the fixed rows, so the boundary lies under row FixedRowCount -
  // 1. With 3 fixed rows, at least one of them frozen, that is row 2.
  return FGrid->FrozenRowCount() > 0 && ARow == FGrid->FixedRowCount() - 1 ? GetDarkColor() : GetBrightColor();
}
TColor TGridLineColorsEh::GetHorzAreaFrozenBorderColor() { FIELD_OR(FHorzAreaFrozenBorderColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetHorzAreaFrozenHorzColor() { FIELD_OR(FHorzAreaFrozenHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetHorzAreaFrozenVertColor() { FIELD_OR(FHorzAreaFrozenVertColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetContraColsBoundaryColor(Integer ACol, Integer) {
  return ACol == FGrid->ColCount() ? GetVertAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsEh::GetFrozenColsBoundaryColor(Integer ACol, Integer) {
  return FGrid->FrozenColCount() > 0 && ACol == FGrid->FixedColCount() - 1 ? GetVertAreaFrozenBorderColor()
                                                                             : GetBrightColor();
}
TColor TGridLineColorsEh::GetContraRowsBoundaryColor(Integer, Integer ARow) {
  return ARow == FGrid->RowCount() ? GetHorzAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsEh::GetVertAreaFrozenBorderColor() { FIELD_OR(FVertAreaFrozenBorderColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetVertAreaFrozenHorzColor() { FIELD_OR(FVertAreaFrozenHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetVertAreaFrozenVertColor() { FIELD_OR(FVertAreaFrozenVertColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetFixedVertColor() { FIELD_OR(FFixedVertColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetFixedHorzColor() { FIELD_OR(FFixedHorzColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetVertAreaContraVertColor() { FIELD_OR(FVertAreaContraVertColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetVertAreaContraHorzColor() { FIELD_OR(FVertAreaContraHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetHorzAreaContraVertColor() { FIELD_OR(FHorzAreaContraVertColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetHorzAreaContraHorzColor() { FIELD_OR(FHorzAreaContraHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetVertAreaContraBorderColor() { FIELD_OR(FVertAreaContraBorderColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetHorzAreaContraBorderColor() { FIELD_OR(FHorzAreaContraBorderColor, GetDarkColor()); }
#undef FIELD_OR

TColor TGridLineColorsEh::GetDarkColor() {
  if (FDarkColor != clDefault) return FDarkColor;
  if (TStyleManager::IsCustomStyleActive()) {
    TColor c = clNone;
    // Flat and raised grids ask for different style elements. A style that gives no border colour,
    // or clNone, leads on to the system gray below. GetBrightColor asks for the same elements, so
    // under a custom style the two colours agree unless one is set explicitly.
    const auto d = TCustomStyleServices::GetElementDetails(FGrid && FGrid->Flat() ? tgFixedCellNormal
                                                                                    : tgGradientFixedCellNormal);
    if (StyleServices()->GetElementColor(d, ecBorderColor, c) && c != clNone) return c;
  }
  return StyleColor(clGray);
}

TColor TGridLineColorsEh::GetBrightColor() {
  if (FBrightColor != clDefault) return FBrightColor;
  if (TStyleManager::IsCustomStyleActive()) {
    TColor c = clNone;
    const auto d = TCustomStyleServices::GetElementDetails(FGrid && FGrid->Flat() ? tgFixedCellNormal
                                                                                    : tgGradientFixedCellNormal);
    if (StyleServices()->GetElementColor(d, ecBorderColor, c) && c != clNone) return c;
  }
  const TColor silver = StyleColor(clSilver);
  // On a silver grid the silver lines would disappear, so gray takes over. Both colours go through
  // ColorToRGB first, because a system colour constant and a plain RGB value can name the same
  // colour.
  if (FGrid && ColorToRGB(silver) == ColorToRGB(FGrid->Color())) return StyleColor(clGray);
  return silver;
}

// ---- TGridOutBoundaryDataEh --------------------------------------------------------------------------------------
void TGridOutBoundaryDataEh::Changed() {
  if (FGrid) FGrid->OutBoundaryDataChanged();
}
// Generates setters that skip an equal value and otherwise report through Changed, which leads to
// the grid's OutBoundaryDataChanged and from there by default to UpdateBoundaries.
#define OB_SETTER(Name, Field, Type)                 \
  void TGridOutBoundaryDataEh::Set##Name(Type Value) { \
    if (Value == Field) return;                        \
    Field = Value;                                     \
    Changed();                                         \
  }
OB_SETTER(TopIndent, FTopIndent, Integer)
OB_SETTER(BottomIndent, FBottomIndent, Integer)
OB_SETTER(LeftIndent, FLeftIndent, Integer)
OB_SETTER(RightIndent, FRightIndent, Integer)
OB_SETTER(LeftTopDrawPriority, FLeftTopDrawPriority, TCornerDrawPriorityEh)
OB_SETTER(RightTopDrawPriority, FRightTopDrawPriority, TCornerDrawPriorityEh)
OB_SETTER(RightBottomDrawPriority, FRightBottomDrawPriority, TCornerDrawPriorityEh)
#undef OB_SETTER

bool TGridOutBoundaryDataEh::GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeEh OutBoundaryType) const {
  const Integer w = FGrid->ClientWidth(), h = FGrid->ClientHeight();
  const auto vert = crpVerticalDataPriorityEh;
  switch (OutBoundaryType) {
    case cbtTopEh:
      if (FTopIndent <= 0) return false;
      // The strip that lacks priority gives up the corner. With a client width of 400, LeftIndent
      // 20 and TopIndent 10, vertical priority at the left top corner makes the top strip start at
      // x = 20 and the left strip at y = 0; horizontal priority makes them start at x = 0 and y =
      // 10. The two cases therefore never cover the corner twice.
      ARect = TRect(FLeftTopDrawPriority == vert ? FLeftIndent : 0, 0,
                    FRightTopDrawPriority == vert ? w - FRightIndent : w, FTopIndent);
      return true;
    case cbtBottomEh:
      if (FBottomIndent <= 0) return false;
      ARect = TRect(FLeftBottomDrawPriority == vert ? FLeftIndent : 0, h - FBottomIndent,
                    FRightBottomDrawPriority == vert ? w - FRightIndent : w, h);
      return true;
    case cbtLeftEh:
      if (FLeftIndent <= 0) return false;
      ARect = TRect(0, FLeftTopDrawPriority == vert ? 0 : FTopIndent, FLeftIndent,
                    FLeftBottomDrawPriority == vert ? h : h - FBottomIndent);
      return true;
    case cbtRightEh:
      if (FRightIndent <= 0) return false;
      ARect = TRect(w - FRightIndent, FRightTopDrawPriority == vert ? 0 : FTopIndent, w,
                    FRightBottomDrawPriority == vert ? h : h - FBottomIndent);
      return true;
  }
  return false;
}

void TGridOutBoundaryDataEh::InvalidateOutBoundary(TGridCellBorderTypeEh OutBoundaryType) {
  TRect r;
  if (GetOutBoundaryRect(r, OutBoundaryType) && FGrid->HandleAllocated()) InvalidateRectEh(FGrid->Handle(), &r, false);
}

// ---- TGridHotTrackSpotEh --------------------------------------------------------------------------------------
void TGridHotTrackSpotEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TGridHotTrackSpotEh*>(Source)) {
    Col = s->Col;
    Row = s->Row;
    InCellX = s->InCellX;
    InCellY = s->InCellY;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TGridBackgroundDataEh -------------------------------------------------------------------------------------
TGridBackgroundDataEh::TGridBackgroundDataEh(TCustomGridEh* AGrid) : FGrid(AGrid), FPicture(new TPicture()) {
  // A change inside the picture, such as a newly loaded image, repaints the grid from here.
  // SetPicture relies on this and does not invalidate anything itself.
  FPicture->OnChange = [this](TObject*) {
    if (FGrid) FGrid->Invalidate();
  };
}

TGridBackgroundDataEh::~TGridBackgroundDataEh() = default;

void TGridBackgroundDataEh::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FGrid) FGrid->Invalidate();
}
// The own picture object stays in place and takes over the content of Value, so ownership of Value
// does not pass and the OnChange handler stays attached.
void TGridBackgroundDataEh::SetPicture(TPicture* Value) { FPicture->Assign(Value); }
void TGridBackgroundDataEh::SetPlacement(TImagePlacementEh Value) {
  if (Value == FImagePlacement) return;
  FImagePlacement = Value;
  if (FGrid) FGrid->Invalidate();
}
void TGridBackgroundDataEh::SetHorzMargin(Integer Value) {
  if (Value == FImageHorzMargin) return;
  FImageHorzMargin = Value;
  if (FGrid) FGrid->Invalidate();
}
void TGridBackgroundDataEh::SetVertMargin(Integer Value) {
  if (Value == FImageVertMargin) return;
  FImageVertMargin = Value;
  if (FGrid) FGrid->Invalidate();
}

TRect TGridBackgroundDataEh::BoundRect() {
  return TRect(FGrid->HorzAxis()->GridClientStart(), FGrid->VertAxis()->GridClientStart(),
               FGrid->HorzAxis()->GridClientStop(), FGrid->VertAxis()->GridClientStop());
}

void TGridBackgroundDataEh::CalcImageRect(TRect& Rect) {
  const Integer pw = FPicture->Width(), ph = FPicture->Height();
  Rect = BoundRect();
  const Integer aw = Rect.Width(), ah = Rect.Height();
  // The margins move the origin and nothing else: the sizes and offsets below are still computed
  // from the full area aw by ah.
  Rect.Left += FImageHorzMargin;
  Rect.Top += FImageVertMargin;
  Integer w = pw, h = ph;
  const bool sized = pw > 0 && ph > 0;
  const double r = sized ? double(pw) / double(ph) : 1.0;
  switch (FImagePlacement) {
    case ipFillEh:
      // Covers the area and lets the rest overhang. A 200 by 100 picture in a 300 by 300 area
      // becomes 600 by 300, and the centring further down shifts it by (300 - 600) / 2 = -150. A
      // 100 by 200 picture first gets width 150, which is too narrow, and so becomes 300 by 600.
      if (sized) {
        w = Integer(ah * r);
        h = ah;
        if (w < aw) {
          w = aw;
          h = Integer(aw / r);
        }
      } else {
        w = aw;
        h = ah;
      }
      break;
    case ipFitEh:
      // Keeps the whole picture visible. The 200 by 100 picture in a 300 by 300 area becomes 300
      // by 150 and is then moved down by 75. A picture without a size takes the area as it is,
      // which avoids a division by zero.
      if (sized) {
        w = aw;
        h = Integer(aw / r);
        if (h > ah) {
          h = ah;
          w = Integer(ah * r);
        }
      } else {
        w = aw;
        h = ah;
      }
      break;
    case ipStretchEh:
      w = aw;
      h = ah;
      break;
    default:
      break;
  }
  Rect.Right = Rect.Left + w;
  Rect.Bottom = Rect.Top + h;
  const Integer dx = aw - w, dy = ah - h;
  Integer ox = 0, oy = 0;
  switch (FImagePlacement) {
    case ipTopCenterEh: ox = dx / 2; break;
    case ipTopRightEh: ox = dx; break;
    case ipCenterLeftEh: oy = dy / 2; break;
    case ipCenterCenterEh: ox = dx / 2; oy = dy / 2; break;
    case ipCenterRightEh: ox = dx; oy = dy / 2; break;
    case ipBottomLeftEh: oy = dy; break;
    case ipBottomCenterEh: ox = dx / 2; oy = dy; break;
    case ipBottomRightEh: ox = dx; oy = dy; break;
    case ipFillEh:
      if (h == ah) ox = dx / 2; else oy = dy / 2;
      break;
    case ipFitEh:
      if (w == aw) oy = dy / 2; else ox = dx / 2;
      break;
    default: break;
  }
  Rect.Offset(ox, oy);
}

void TGridBackgroundDataEh::PaintBackgroundData() {
  TCanvas* c = FGrid->Canvas();
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FGrid->Color());
  c->Rectangle(0, 0, FGrid->Width(), FGrid->Height());
  TRect r;
  CalcImageRect(r);
  TGraphic* g = FPicture->Graphic();
  // The plain background is already drawn at this point, so a grid without a picture still gets
  // its colour.
  if (!g) return;
  const Integer pw = FPicture->Width(), ph = FPicture->Height();
  if (FImagePlacement == ipTileEh && pw > 0 && ph > 0) {
    // Tiles start at the margins, because CalcImageRect adds no offset for this placement, and run
    // to the client edge. The test for a positive size above is needed: with a step of 0 these
    // loops would not end.
    for (Integer y = r.Top; y < FGrid->ClientHeight(); y += ph)
      for (Integer x = r.Left; x < FGrid->ClientWidth(); x += pw) c->StretchDraw(TRect(x, y, x + pw, y + ph), g);
  } else {
    c->StretchDraw(r, g);
  }
}

// ---- TGridDrawStyleEh -----------------------------------------------------------------------------------------
TGridDrawStyleEh::TGridDrawStyleEh(TComponent* AOwner) : TComponent(AOwner) {
  // In a constructor the virtual call uses this class's version of the default. That does no harm
  // to an override, since DrawFocusFrame asks again while no value is stored.
  FDrawFocusFrame = DefaultDrawFocusFrame();
}

TGridDrawStyleEh::~TGridDrawStyleEh() {
  // The global is cleared first, so the grids detached below are not given the dying style again.
  if (GDefaultDrawStyle == this) GDefaultDrawStyle = nullptr;
  while (!FGrids.empty()) {
    TCustomGridEh* g = FGrids.back();
    FGrids.pop_back();
    // Moves the grid to the default style, or to none during shutdown. The entry is taken off the
    // list before the call, so the loop ends even though SetDrawStyle also removes the grid from
    // this style.
    g->SetDrawStyle(nullptr);
    RemoveChangeNotification(g);
  }
}

bool TGridDrawStyleEh::IsCustomStyleActive() { return TStyleManager::IsCustomStyleActive(); }

bool TGridDrawStyleEh::DrawFocusFrame() { return FDrawFocusFrameStored ? FDrawFocusFrame : DefaultDrawFocusFrame(); }

void TGridDrawStyleEh::SetDrawFocusFrame(bool Value) {
  if (FDrawFocusFrameStored && Value == FDrawFocusFrame) return;
  FDrawFocusFrameStored = true;
  FDrawFocusFrame = Value;
  Changed();
}

void TGridDrawStyleEh::SetDrawFocusFrameStored(bool Value) {
  if (Value == FDrawFocusFrameStored) return;
  FDrawFocusFrameStored = Value;
  // Either direction restarts from the default: switching the flag on freezes the present default
  // as the explicit value, and switching it off drops what was set before.
  FDrawFocusFrame = DefaultDrawFocusFrame();
  Changed();
}

void TGridDrawStyleEh::SetSelectionStyle(TGridSelectionDrawStyleEh Value) {
  if (Value == FSelectionStyle) return;
  FSelectionStyle = Value;
  Changed();
}

bool TGridDrawStyleEh::DefaultDrawFocusFrame() {
  return GetActualSelectionStyle() == gsdsClassicEh && !IsCustomStyleActive();
}

TGridSelectionDrawStyleEh TGridDrawStyleEh::GetDefaultActualSelectionStyle() {
  // The order decides: a custom style wins over the system's list-view look, and the classic look
  // remains when neither kind of theming is available.
  if (ThemesEnabledEh() && IsCustomStyleActive()) return gsdsGridThemedEh;
  if (ThemesEnabledVistaEh()) return gsdsListViewThemedEh;
  return gsdsClassicEh;
}

TGridSelectionDrawStyleEh TGridDrawStyleEh::GetActualSelectionStyle() {
  // An explicit request for the list-view look is honoured only where the system can draw it.
  // Otherwise it is treated like the default.
  if (FSelectionStyle == gsdsDefaultEh || (FSelectionStyle == gsdsListViewThemedEh && !ThemesEnabledVistaEh()))
    return GetDefaultActualSelectionStyle();
  return FSelectionStyle;
}

void TGridDrawStyleEh::AddChangeNotification(TCustomGridEh* Grid) {
  // Adding a grid twice leaves one entry, so it is notified once per change.
  if (!GridInChangeNotification(Grid)) FGrids.push_back(Grid);
}

void TGridDrawStyleEh::RemoveChangeNotification(TCustomGridEh* Grid) {
  FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TGridDrawStyleEh::GridInChangeNotification(TCustomGridEh* Grid) const {
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TGridDrawStyleEh::Changed() {
  // Walks a copy, because DrawStyleChanged is virtual and an override that changes the grid's
  // style would alter FGrids during the loop.
  const std::vector<TCustomGridEh*> grids = FGrids;
  for (TCustomGridEh* g : grids) g->DrawStyleChanged();
}

// ---- TGridSelectionDrawParamsEh ----------------------------------------------------------------------------------
void TGridSelectionDrawParamsEh::SetSelectionStyle(TGridSelectionDrawStyleEh Value) {
  if (Value == FSelectionStyle) return;
  FSelectionStyle = Value;
  if (FGrid) FGrid->Invalidate();
}

bool TGridSelectionDrawParamsEh::DrawFocusFrame() {
  return FDrawFocusFrameStored ? FDrawFocusFrame : DefaultDrawFocusFrame();
}

void TGridSelectionDrawParamsEh::SetDrawFocusFrame(bool Value) {
  if (FDrawFocusFrameStored && Value == FDrawFocusFrame) return;
  FDrawFocusFrameStored = true;
  FDrawFocusFrame = Value;
  if (FGrid) FGrid->Invalidate();
}

void TGridSelectionDrawParamsEh::SetDrawFocusFrameStored(bool Value) {
  if (Value == FDrawFocusFrameStored) return;
  FDrawFocusFrameStored = Value;
  FDrawFocusFrame = DefaultDrawFocusFrame();
  if (FGrid) FGrid->Invalidate();
}

bool TGridSelectionDrawParamsEh::DefaultDrawFocusFrame() {
  // An unset style defers to the draw style shared by the grid. With an explicit style the frame
  // belongs to the classic look alone.
  if (FSelectionStyle == gsdsDefaultEh) return FGrid ? FGrid->GetStyleDrawFocusFrame() : true;
  return GetActualSelectionStyle() == gsdsClassicEh;
}

TGridSelectionDrawStyleEh TGridSelectionDrawParamsEh::GetActualSelectionStyle() {
  // An own setting wins if the system can draw it. If not, the question passes to the grid's draw
  // style, and a params object without a grid ends at the classic look.
  if (FSelectionStyle != gsdsDefaultEh && (FSelectionStyle != gsdsListViewThemedEh || ThemesEnabledVistaEh()))
    return FSelectionStyle;
  return FGrid ? FGrid->GetStyleActualSelectionStyle() : gsdsClassicEh;
}

namespace {
struct TGridsEhUnit {
  // Under a custom style the grid's frame follows the style.
  TGridsEhUnit() {
    TCustomStyleEngine::RegisterStyleHook(TCustomGridEh::StaticClass(), &CreateStyleHook<TScrollingStyleHook>);
  }
  ~TGridsEhUnit() {
    TCustomStyleEngine::UnRegisterStyleHook(TCustomGridEh::StaticClass(), &CreateStyleHook<TScrollingStyleHook>);
    // The flag has to be raised before the delete, because the style's destructor calls
    // SetDrawStyle(nullptr) on grids that are still alive.
    GDrawStyleShutDown = true;
    delete GDefaultDrawStyle;
    GDefaultDrawStyle = nullptr;
  }
} GGridsEhUnit;
}  // namespace

IMPLEMENT_CLASS(TCustomGridEh, TCustomControlEh)
IMPLEMENT_CLASS(TGridAxisDataEh, TPersistent)
IMPLEMENT_CLASS(TGridLineColorsEh, TPersistent)
IMPLEMENT_CLASS(TGridOutBoundaryDataEh, TPersistent)
IMPLEMENT_CLASS(TGridHotTrackSpotEh, TPersistent)
IMPLEMENT_CLASS(TGridBackgroundDataEh, TPersistent)
IMPLEMENT_CLASS(TGridDrawStyleEh, TComponent)
IMPLEMENT_CLASS(TGridSelectionDrawParamsEh, TPersistent)
IMPLEMENT_CLASS(TGridScrollBarEh, TPersistent)
IMPLEMENT_CLASS(TControlScrollBarEh, TScrollBar)
IMPLEMENT_CLASS(TGridScrollBarPanelControlEh, TCustomPanel)
IMPLEMENT_CLASS(TSizeGripPanelEh, TCustomPanel)
IMPLEMENT_CLASS(TGridDragWinEh, TCustomControl)
IMPLEMENT_CLASS(TGridDragBoxEh, TGridDragWinEh)
IMPLEMENT_CLASS(TGridDragFormEh, TPopupInactiveFormEh)
IMPLEMENT_CLASS(TGridMoveLineEh, TGridDragFormEh)
IMPLEMENT_CLASS(TInplaceEdit, TCustomControl)
IMPLEMENT_CLASS(TInplaceEditCoreControl, TCustomMaskEdit)

// What layouts stream of the parameter objects. The engine publishes nothing of its own: each concrete grid
// publishes the engine properties it shows, with these objects as nested values.
namespace {
const bool DrawStyleRegistered = [] {
  // Layouts create components by class name, so the style, which can stand on a form by itself,
  // has to be registered before the first layout is loaded.
  RegisterClasses({TGridDrawStyleEh::StaticClass()});
  return true;
}();

// Used as the storage condition of DrawFocusFrame. Writing an inherited value would turn it into
// an explicit one on loading, since the setter raises the stored flag.
bool IsFocusFrameStored(TGridSelectionDrawParamsEh* P) { return P->DrawFocusFrameStored(); }
}  // namespace

PUBLISHED_BEGIN(TGridBackgroundDataEh)
  PUBLISH_PROPERTY(Visible, &TGridBackgroundDataEh::Visible, &TGridBackgroundDataEh::SetVisible).Default(false);
  PUBLISH_PROPERTY(Picture, &TGridBackgroundDataEh::Picture, &TGridBackgroundDataEh::SetPicture);
  PUBLISH_PROPERTY(Placement, &TGridBackgroundDataEh::Placement, &TGridBackgroundDataEh::SetPlacement)
      .Default(ipCenterCenterEh);
  PUBLISH_PROPERTY(HorzMargin, &TGridBackgroundDataEh::HorzMargin, &TGridBackgroundDataEh::SetHorzMargin).Default(0);
  PUBLISH_PROPERTY(VertMargin, &TGridBackgroundDataEh::VertMargin, &TGridBackgroundDataEh::SetVertMargin).Default(0);
PUBLISHED_END

// DrawFocusFrame has no default and is always written: its value depends on the style in force.
PUBLISHED_BEGIN(TGridDrawStyleEh)
  PUBLISH_PROPERTY(DrawFocusFrame, &TGridDrawStyleEh::DrawFocusFrame, &TGridDrawStyleEh::SetDrawFocusFrame)
      .NoDefault();
  PUBLISH_PROPERTY(DrawFocusFrameStored, &TGridDrawStyleEh::DrawFocusFrameStored,
                   &TGridDrawStyleEh::SetDrawFocusFrameStored)
      .Default(false);
  PUBLISH_PROPERTY(SelectionStyle, &TGridDrawStyleEh::SelectionStyle, &TGridDrawStyleEh::SetSelectionStyle)
      .Default(gsdsDefaultEh);
PUBLISHED_END

PUBLISHED_BEGIN(TGridSelectionDrawParamsEh)
  PUBLISH_PROPERTY(SelectionStyle, &TGridSelectionDrawParamsEh::SelectionStyle,
                   &TGridSelectionDrawParamsEh::SetSelectionStyle)
      .Default(gsdsDefaultEh);
  PUBLISH_PROPERTY(DrawFocusFrame, &TGridSelectionDrawParamsEh::DrawFocusFrame,
                   &TGridSelectionDrawParamsEh::SetDrawFocusFrame)
      .NoDefault()
      .Stored(&IsFocusFrameStored);
  PUBLISH_PROPERTY(DrawFocusFrameStored, &TGridSelectionDrawParamsEh::DrawFocusFrameStored,
                   &TGridSelectionDrawParamsEh::SetDrawFocusFrameStored)
      .Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TGridScrollBarEh)
  PUBLISH_PROPERTY(Tracking, &TGridScrollBarEh::Tracking, &TGridScrollBarEh::SetTracking).Default(true);
  PUBLISH_PROPERTY(Visible, &TGridScrollBarEh::Visible, &TGridScrollBarEh::SetVisible).Default(true);
PUBLISHED_END
