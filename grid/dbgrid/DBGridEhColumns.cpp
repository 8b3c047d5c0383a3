// The data grid's columns: widths and their bounds, auto-fit weights, footers, titles with sort markers,
// the collection's reactions and navigation, and the placement of columns inside the row panel's block.
#include <algorithm>
#include <cmath>

#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

// Computes and keeps the widths, titles, footers and cell placement of a data grid's columns. A
// column takes its width from an assigned value or, failing that, from its field and font; a
// change goes through Changed to the collection's Update, which has the grid lay itself out again.
// RelayoutCellsInRowPanel turns widths and line positions into RowPlacement rectangles, and
// horizontal and vertical navigation search those, so placements must be current before
// navigating. FInitWidth is a second width that serves as the auto-fit weight, and Update
// rebalances it between neighbours. Columns can exist without a grid, so many methods have a
// fallback for that.
IMPLEMENT_CLASS(TColCellParamsEh, TAxisColCellParamsEh)
IMPLEMENT_CLASS(TColumnsEhList, TAxisBarsEhList)
IMPLEMENT_CLASS(TColumnTitleEh, TAxisBarTitleEh)
IMPLEMENT_CLASS(TColumnFootersEh, TCollection)
IMPLEMENT_CLASS(TDBGridCellButtonEh, TCellButtonEh)
IMPLEMENT_CLASS(TDBGridCellButtonsEh, TCellButtonsEh)
IMPLEMENT_CLASS(TColumnEh, TBaseColumnEh)
IMPLEMENT_CLASS(TDBGridColumnEh, TColumnEh)
IMPLEMENT_CLASS(TDBGridColumnsEh, TBaseColumnsEh)
IMPLEMENT_CLASS(TColumnDefValuesEh, TCustomColumnDefValuesEh)

namespace {
// Nearest integer, halves to the even neighbour.
Integer RoundEven(double V) { return Integer(std::nearbyint(V)); }

// Measures on the grid's layout canvas; a column outside a grid measures on the screen canvas.
template <class F>
auto WithMeasureCanvas(TCustomDBGridEh* Grid, F&& Fn) {
  // The callback assigns the font it measures with, because the canvas still holds whatever font
  // its last user set.
  return Fn(Grid ? Grid->LayoutCanvas() : GetScreenCanvasEh());
}
}  // namespace

// ---- TColumnTitleEh -------------------------------------------------------------------------------------------
TColumnTitleEh::TColumnTitleEh(TColumnEh* Column) : TAxisBarTitleEh(Column) { FSortMarker = smNoneEh; }

TColumnTitleEh::~TColumnTitleEh() = default;

TColumnEh* TColumnTitleEh::Column() const { return static_cast<TColumnEh*>(AxisBar()); }

// The base copies the common title properties; the sort state follows just when the source is
// itself a column title.
void TColumnTitleEh::Assign(TPersistent* Source) {
  TAxisBarTitleEh::Assign(Source);
  if (auto* S = dynamic_cast<TColumnTitleEh*>(Source)) {
    SetSortIndex(S->SortIndex());
    SetSortMarker(S->SortMarker());
  }
}

void TColumnTitleEh::RestoreDefaults() { TAxisBarTitleEh::RestoreDefaults(); }

// Width the title reserves for the sort marker: 16, plus the width of the sort number when two or
// more columns are marked. If the column is too narrow, the reserve drops by 14, then to nothing.
// With a number 6 wide the full need is 22: a column of 30 leaves 26 and gets 22, one of 20 leaves
// 16 and gets 8, one of 11 leaves 7 and gets 0.
Integer TColumnTitleEh::GetSortMarkingWidth() {
  if (FSortIndex == 0) return 0;
  Integer W = 16;
  TCustomDBGridEh* G = Column()->GetGrid();
  if (G && G->SortMarkedColumns()->Count() >= 2) {
    const String Num = String::number(FSortIndex);
    W += WithMeasureCanvas(G, [&](TCanvas* C) {
      C->Font()->Assign(DBGridEhSortMarkerFont());
      return C->TextWidth(Num);
    });
  }
  const Integer Avail = Column()->Width() - 4;
  if (Avail >= W) return W;
  if (Avail >= W - 14) return W - 14;
  return 0;
}

// Zero unless the grid's filter is shown inside the titles and this column's own filter is visible
// too. A grid that is not flat uses the system scroll bar width for the button; a flat one uses
// the edit button width, plus one when themes are off.
Integer TColumnTitleEh::GetFilterButtonAreaWidth() {
  TCustomDBGridEh* G = Column()->GetGrid();
  if (!G || !G->STFilter() || !G->STFilter()->Visible() || G->STFilter()->Location() != stflInTitleFilterEh ||
      !Column()->STFilter() || !Column()->STFilter()->Visible())
    return 0;
  if (!G->Flat()) return GetSystemMetrics(SM_CXVSCROLL);
  return DefaultEditButtonWidthEh() + (ThemesEnabledEh() ? 0 : 1);
}

// The 2 added to the image width is the gap beside it. An ImageIndex of -1 means no image, so no
// room is taken.
Integer TColumnTitleEh::ImageAreaWidth() {
  TCustomDBGridEh* G = Column()->GetGrid();
  if (!G || !G->TitleParams() || !G->TitleParams()->Images() || ImageIndex() == -1) return 0;
  return G->TitleParams()->Images()->Width() + 2;
}

// A value set on the title wins; until then the title follows the grid's column defaults, so a
// later change of the default shows through. Without a grid the answer is false.
bool TColumnTitleEh::ShowImageAndText() const {
  if (FShowImageAndTextStored) return FShowImageAndText;
  TCustomDBGridEh* G = Column() ? Column()->GetGrid() : nullptr;
  return G && G->ColumnDefValues()->Title()->ShowImageAndText();
}

// Any assignment marks the value as stored, even one equal to the inherited default, and from then
// on the title no longer follows the grid.
void TColumnTitleEh::SetShowImageAndText(bool Value) {
  FShowImageAndTextStored = true;
  FShowImageAndText = Value;
  if (TCustomDBGridEh* G = Column()->GetGrid()) G->Invalidate();
}

TColumnFootersEh::TColumnFootersEh(TColumnEh* Column, TClass FooterClass)
    : TCollection(FooterClass), FColumn(Column) {}

TPersistent* TColumnFootersEh::GetOwner() const { return FColumn; }

// A footer added to the collection learns its column here, so code that creates footers through
// the collection need not set it.
void TColumnFootersEh::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollection::Notify(Item, Action);
  if (Action == cnAdded) static_cast<TColumnFooterEh*>(Item)->SetColumn(FColumn);
}

void TColumnFootersEh::Update(TCollectionItem*) {
  if (FColumn && FColumn->GetGrid()) FColumn->GetGrid()->Invalidate();
}

// ---- TColumnEh ------------------------------------------------------------------------------------------------
TColumnEh::TColumnEh(TCollection* Collection) : TBaseColumnEh(Collection) {
  // The layout is locked for the whole construction unless the collection is already inside an
  // update. The guard releases it on every way out, including an exception from one of the Create
  // calls.
  TCustomDBGridEh* G = GetGrid();
  const bool Lock = G && Collection && Collection->UpdateCount() == 0;
  if (Lock) G->BeginLayout();
  auto End = ScopeGuard([&] {
    if (Lock) G->EndLayout();
  });
  // During construction these calls reach no override in a class derived from TColumnEh, such as
  // TDBGridColumnEh.
  FFooter.reset(CreateFooter());
  FFooter->SetColumn(this);
  FFooters.reset(CreateFooters());
  FSTFilter = CreateSTFilter();
  FAutoFitColWidth = true;
  // Taken last so that the auto-fit weight starts out as the column's current width.
  FInitWidth = Width();
}

// The grid and the collection keep plain pointers to columns in the sort list, both selections,
// the grouping and the up/down base, so each has to drop this column before its memory goes. A new
// place that remembers a column needs its own line here.
TColumnEh::~TColumnEh() {
  if (TCustomDBGridEh* G = GetGrid()) {
    if (G->SortMarkedColumns()) G->SortMarkedColumns()->Remove(this);
    if (G->FSelection) G->FSelection->Columns()->ForgetColumn(this);
    if (G->DataGrouping()) G->DataGrouping()->ColumnDeleted(this);
    if (G->FSearchFilterSelection) G->FSearchFilterSelection->Columns()->ForgetColumn(this);
    if (auto* Cols = dynamic_cast<TDBGridColumnsEh*>(Collection()))
      if (Cols->FUpDownBaseColumn == this) Cols->FUpDownBaseColumn = nullptr;
  }
  FFooter.reset();
  FFooters.reset();
  if (TCustomDBGridEh* G = GetGrid())
    if (G->FilterEditMode() && G->FilterCol() == Index()) G->StopFilterEditing();
  // Filter editing on this column is stopped just above, before the filter object it works with is
  // deleted.
  delete FSTFilter;
  FSTFilter = nullptr;
}

// Null when the column has no grid or its grid is not a TCustomDBGridEh; callers have to allow for
// that.
TCustomDBGridEh* TColumnEh::GetGrid() const { return dynamic_cast<TCustomDBGridEh*>(Grid()); }

TAxisBarTitleEh* TColumnEh::CreateTitle() { return new TColumnTitleEh(this); }

TDBLookupDataEh* TColumnEh::CreateLookupParams() { return new TDBGridColumnLookupDataEh(this); }

TCellButtonsEh* TColumnEh::CreateCellButtons() {
  return new TDBGridCellButtonsEh(this, TDBGridCellButtonEh::StaticClass());
}

TColumnFooterEh* TColumnEh::CreateFooter() { return TColumnFooterEh::CreateApart(this); }

TColumnFootersEh* TColumnEh::CreateFooters() { return new TColumnFootersEh(this, TColumnFooterEh::StaticClass()); }

// Starts from defaults, so settings the source never assigned do not survive from this column's
// earlier state. A source of another class is left to the base alone, without that reset. The
// collection update around the copying merges the changes into one notification.
void TColumnEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnEh*>(Source);
  if (!S) {
    TAxisBarEh::Assign(Source);
    return;
  }
  if (Collection()) Collection()->BeginUpdate();
  auto End = ScopeGuard([&] {
    if (Collection()) Collection()->EndUpdate();
  });
  RestoreDefaults();
  TAxisBarEh::Assign(Source);
  // The width is copied just when the source has one assigned; otherwise this column goes on
  // deriving its width from its own field and font.
  if (S->AssignedValues().Contains(cvWidth)) SetWidth(S->Width());
  FInitWidth = S->FInitWidth;
  FAutoFitColWidth = S->FAutoFitColWidth;
  FFooter->Assign(S->Footer());
  FFooters->Assign(S->Footers());
  // The bounds come after the width because their setters check the current width and call
  // SetWidth if it falls outside.
  SetMinWidth(S->MinWidth());
  SetMaxWidth(S->MaxWidth());
  OnGetCellParams = S->OnGetCellParams;
  SetHideDuplicates(S->HideDuplicates());
}

// An index outside the Footers collection, such as any index when it is empty, yields the single
// Footer, so the result does not depend on how many footers the column has.
TColumnFooterEh* TColumnEh::UsedFooter(Integer Index) const {
  if (Index >= 0 && Index < FFooters->Count()) return FFooters->Items(Index);
  return FFooter.get();
}

// Without a grid the width is 64, and without a field it is the grid's default column width.
// Otherwise a field showing 10 characters, with a "0" 7 wide, gives 10 * 7 + 4 = 74. SetWidth
// holds the inverse of this formula, so the two must change together.
Integer TColumnEh::DefaultWidth() const {
  TCustomDBGridEh* G = GetGrid();
  if (!G) return 64;
  TField* F = Field();
  if (!F) return G->DefaultColWidth();
  // The field's display width in characters of "0" in the column font.
  auto* Self = const_cast<TColumnEh*>(this);
  return WithMeasureCanvas(G, [&](TCanvas* C) {
    C->Font()->Assign(Self->Font());
    const Integer Zero = C->TextWidth("0");
    return F->DisplayWidth() * Zero + 4;
  });
}

// An unassigned width is computed anew at each call, so it follows changes of field, display width
// and font, at the price of a text measurement.
Integer TColumnEh::GetWidth() const { return FAssignedValues.Contains(cvWidth) ? FWidth : DefaultWidth(); }

bool TColumnEh::IsWidthStored() const { return FAssignedValues.Contains(cvWidth) && FWidth != DefaultWidth(); }

// A bound of 0 or less is off. The minimum is applied last and so wins a conflict: with a minimum
// of 80 and a maximum of 50 the result is 80.
Integer TColumnEh::ClampWidth(Integer W) const {
  if (FMaxWidth > 0 && W > FMaxWidth) W = FMaxWidth;
  if (FMinWidth > 0 && W < FMinWidth) W = FMinWidth;
  return W;
}

// A width can end up in two places: the field's display width for automatic columns, or FWidth
// with cvWidth marking it as assigned. A value of -1 assigns nothing to FWidth.
void TColumnEh::SetWidth(Integer Value) {
  TCustomDBGridEh* G = GetGrid();
  const bool Loading = G && G->ComponentState().Contains(csLoading);
  if (!Stored() && G && G->HandleAllocated() && Field() && G->FUpdateFields) {
    // An automatic column keeps its width in the field's display width.
    const Integer Zero = WithMeasureCanvas(G, [&](TCanvas* C) {
      C->Font()->Assign(Font());
      // At least 1, because the measured width is the divisor below.
      return std::max<Integer>(1, C->TextWidth("0"));
    });
    // Turns pixels back into characters, undoing DefaultWidth with rounding. For a width of 74 and
    // a "0" 7 wide this is (74 + 3 - 3) / 7 = 10 characters, the count that DefaultWidth turns
    // into 74.
    Field()->SetDisplayWidth(std::max<Integer>(0, (Value + Zero / 2 - 3) / Zero));
    // When the layout comes from the data set, the display width alone carries the size. Assigning
    // FWidth as well would detach the column from its field.
    if (G->LayoutFromDataset() && !FAssignedValues.Contains(cvWidth)) {
      Changed(false);
      return;
    }
  }
  // A value equal to the default is not recorded, so the column keeps following its field. While
  // loading it is recorded anyway, since the default seen at that moment can still change with the
  // field and font.
  if (Value != -1 && (FAssignedValues.Contains(cvWidth) || Value != DefaultWidth() || Loading)) {
    FWidth = ClampWidth(Value);
    FAssignedValues << cvWidth;
  }
  // With the row panel active a new width moves other columns in the block, so the whole
  // collection is reported as changed rather than this item alone.
  Changed(G && G->RowPanelActive());
}

// The bound is stored before SetWidth runs, since ClampWidth reads it there. Raising the minimum
// can widen the column; lowering it leaves the width as it is.
void TColumnEh::SetMinWidth(Integer Value) {
  FMinWidth = Value;
  if (Value > 0 && Value > Width()) SetWidth(Value);
}

// Mirror of SetMinWidth: a lower maximum can narrow the column, while a higher one, or 0, does not
// bring back an earlier width.
void TColumnEh::SetMaxWidth(Integer Value) {
  FMaxWidth = Value;
  if (Value > 0 && Value < Width()) SetWidth(Value);
}

// Where auto-fit is at work, switching the flag in either direction returns the column to its
// initial width, so the next fit starts from that and not from an already stretched width.
void TColumnEh::SetAutoFitColWidth(bool Value) {
  FAutoFitColWidth = Value;
  TCustomDBGridEh* G = GetGrid();
  if (G && G->AutoFitColWidthsWorks() && !G->ComponentState().Contains(csLoading)) SetWidth(FInitWidth);
  Changed(false);
}

// The first visible column also carries the grid's extra first-column width, which Width leaves
// out.
Integer TColumnEh::FullWidth() const {
  TCustomDBGridEh* G = GetGrid();
  Integer W = Width();
  if (G && G->VisibleColumns()->Count() > 0 && G->VisibleColumns()->Items(0) == this) W += G->ExtraFirstColumnWidth();
  return W;
}

void TColumnEh::OptimizeWidth() {
  TCustomDBGridEh* G = GetGrid();
  if (!G) return;
  TColumnsEhList List;
  List.Add(this);
  G->OptimizeColsWidth(&List, -1, 0);
}

void TColumnEh::SetHideDuplicates(bool Value) {
  if (FHideDuplicates == Value) return;
  FHideDuplicates = Value;
  if (TCustomDBGridEh* G = GetGrid()) G->Invalidate();
}

// Moving a column to another line can shift the columns around it, so the change is reported for
// the whole collection.
void TColumnEh::SetInRowLinePos(Integer Value) {
  if (FRowLine == Value) return;
  FRowLine = Value;
  Changed(true);
}

void TColumnEh::SetInRowLineHeight(Integer Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed(true);
}

// An automatic column takes the width derived from the new field as its new auto-fit weight; a
// stored column keeps the weight it had. The footers are told last, when the new field is in
// place.
void TColumnEh::SetField(TField* Value) {
  if (Value == FField) return;
  TAxisBarEh::SetField(Value);
  if (!Stored()) FInitWidth = Width();
  FFooter->EnsureSumValue();
  for (Integer I = 0; I < FFooters->Count(); ++I) FFooters->Items(I)->EnsureSumValue();
}

TField* TColumnEh::GetField() const { return TAxisBarEh::GetField(); }

// Height needed to show the current record's text wrapped in this column, never below the grid's
// standard row height. Without word wrap, a window handle, a field or any room left for text, the
// standard height is returned.
Integer TColumnEh::CalcRowHeight() {
  TCustomDBGridEh* G = GetGrid();
  if (!G) return 0;
  Integer H = G->StdDefaultRowHeight();
  if (!WordWrap() || !G->HandleAllocated() || !Field()) return H;
  TRect R(0, 0, Width() - GetDataCellHorzOffset(), 0);
  if (AlwaysShowEditButton()) R.Right -= EditButtonsWidth();
  if (R.Right <= 0) return H;
  // This is the text after the grid's and the column's cell handlers have run, so a handler that
  // lengthens it also raises the row. The font measured with is the column's own.
  const String Text = GetTextValue(true);
  G->Canvas()->Font()->Assign(Font());
  // DT_CALCRECT draws nothing; it extends the bottom of R to the height the wrapped text needs at
  // the given width.
  DrawTextEh(G->Canvas()->Handle(), Text, -1, R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  const Integer TextH = R.Height();
  if (TextH > H) {
    // Text 30 high over a standard 17 gives 30 + 1 + 2 = 33 in a grid that is not flat, and 34
    // once a row line of 1 is added.
    H = TextH + 1 + (G->Flat() ? 0 : 2);
    if (G->Options().Contains(dgRowLines)) H += G->GridLineWidth();
  }
  return H;
}

// In the row panel a column spanning several lines wraps whatever RowHeight is passed in.
bool TColumnEh::CurLineWordWrap(Integer RowHeight) {
  if (!WordWrap()) return false;
  TCustomDBGridEh* G = GetGrid();
  if (G && G->RowPanelActive() && InRowLineHeight() > 1) return true;
  return TAxisBarEh::CurLineWordWrap(RowHeight);
}

Integer TColumnEh::GetCellHeight(Integer Row) {
  Integer H = TAxisBarEh::GetCellHeight(Row);
  TCustomDBGridEh* G = GetGrid();
  if (G && G->Options().Contains(dgRowLines)) --H;
  return H;
}

// Narrows the cell rectangle to the part left for text. In the first visible column the tree area,
// the 18 for an active detail panel and the extra first-column width all come off the left side.
// An image 16 wide shown together with text takes another 21.
void TColumnEh::SetTextArea(TRect& ARect) {
  if (AlwaysShowEditButton()) ARect.Right -= EditButtonsWidth();
  TCustomDBGridEh* G = GetGrid();
  if (G && G->VisibleColumns()->Count() > 0 && G->VisibleColumns()->Items(0) == this) {
    ARect.Left += G->GetCellTreeElmentsAreaWidth();
    if (G->RowDetailPanel()->Active()) ARect.Left += 18;
    ARect.Left += G->ExtraFirstColumnWidth();
  }
  if (ImageList() && ShowImageAndText()) ARect.Left += ImageList()->Width() + 5;
}

String TColumnEh::DisplayText() { return LookupDisplayText(); }

// The handlers run in a fixed order: the grid's event first, then GetColCellParams, which ends
// with the column's own event. The column can therefore override what the grid's handler set.
String TColumnEh::GetTextValue(bool IsDisplayText) {
  TCustomDBGridEh* G = GetGrid();
  TColCellParamsEh* P = DBGridEhTextValueCellParams();
  FillColCellParams(P);
  P->SetText(IsDisplayText ? DisplayText() : EditText());
  if (G && G->OnGetCellParams) {
    // The colour travels through a local variable and is written back, so that a handler's change
    // reaches the params object.
    TColor Back = P->Background();
    G->OnGetCellParams(G, this, P->Font(), Back, P->State());
    P->SetBackground(Back);
  }
  GetColCellParams(false, P);
  return P->Text();
}

Variant TColumnEh::GetLookupValue() {
  Variant V;
  GetRowLookupValue(-1, V);
  return V;
}

// RecNo counts from 0 while the data set's RecNo counts from 1, so row 4 is the current record
// when the data set reports 5. A negative RecNo means the current record. Without an active data
// set the value is Null.
void TColumnEh::GetRowLookupValue(Integer RecNo, Variant& Value) {
  TDBLookupDataEh* LP = LookupParams();
  TDataSet* DS = GetGrid() && GetGrid()->DataLink()->Active() ? GetGrid()->DataLink()->DataSet() : nullptr;
  if (!DS) {
    Value = Null();
    return;
  }
  // Another row than the current one is read without moving the data set.
  if (RecNo >= 0 && DS->RecNo() > 0 && DS->RecNo() != RecNo + 1) {
    LP->GetLookupValueForRow(RecNo, Value);
    return;
  }
  TSpecRowEh* Spec = DropDownSpecRow();
  if (Spec->Visible()) {
    // When the record's key values equal those of the drop-down's special row, that row's text
    // stands in for the looked-up value.
    const Variant Keys = DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(DS, GetGrid(), LP->KeyFieldNames()));
    if (VarEqualsEh(Keys, Spec->Value())) {
      Value = Spec->GetCellText(0);
      return;
    }
  }
  Value = LP->GetLookupValue();
  // A key that finds nothing can also show the special row's text, if that row is set to appear
  // for keys missing from the list.
  if (VarIsNull(Value) && Spec->Visible() && Spec->ShowIfNotInKeyList()) Value = Spec->GetCellText(0);
}

// A lookup column shows the display field's values, so it takes that field's alignment, not the key's.
TAlignment TColumnEh::DefaultAlignment() const {
  TDBLookupDataEh* L = LookupParams();
  if (L->LookupActive() && L->LookupDisplayField()) return L->LookupDisplayField()->Alignment();
  return TAxisBarEh::DefaultAlignment();
}

// Later steps override earlier ones: base, then the grid's center, then the column's event. The
// casts require the caller to pass a TColCellParamsEh, even though the signature accepts its base
// class.
void TColumnEh::GetColCellParams(bool EditMode, TAxisColCellParamsEh* ColCellParamsEh) {
  TAxisBarEh::GetColCellParams(EditMode, ColCellParamsEh);
  if (TCustomDBGridEh* G = GetGrid())
    G->ActualCenter()->GetColCellParams(G, this, EditMode, static_cast<TColCellParamsEh*>(ColCellParamsEh));
  if (OnGetCellParams) OnGetCellParams(this, EditMode, static_cast<TColCellParamsEh*>(ColCellParamsEh));
}

// With a grid, the decision is the grid's and depends on the row; the column index counts just in
// the fallback to the base.
bool TColumnEh::GetAlwaysShowEditButtonActual(Integer ACol, Integer ARow) const {
  (void)ACol;
  TCustomDBGridEh* G = GetGrid();
  if (!G) return TAxisBarEh::GetAlwaysShowEditButtonActual(ACol, ARow);
  return G->IsDrawEditButton(const_cast<TColumnEh*>(this), ARow);
}

// A Boolean field can be summed but not averaged. Kinds not listed are accepted for a field of any
// type, and without a field nothing can be aggregated.
bool TColumnEh::CanApplyAggregateFunction(TGroupFooterValueTypeEh T) const {
  TField* F = Field();
  if (!F) return false;
  const bool Numeric = IsNumericFieldTypeEh(F->DataType());
  switch (T) {
    case gfvSumEh: return Numeric || F->DataType() == ftBoolean;
    case gfvAvgEh: return Numeric;
    case gfvNonEh: return false;
    default: return true;
  }
}

// An assigned handler replaces the built-in filtering altogether; the base is not called after it.
void TColumnEh::DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, Integer Operation,
                                           const String& FilterText) {
  if (OnDropDownBoxApplyTextFilter)
    OnDropDownBoxApplyTextFilter(GetGrid(), this, DataSet, FieldName, TLSAutoFilterTypeEh(Operation), FilterText);
  else
    TAxisBarEh::DropDownBoxApplyTextFilter(DataSet, FieldName, Operation, FilterText);
}


void TColumnEh::SetOnGetCellParams(const TGetColCellParamsEventEh& Value) {
  OnGetCellParams = Value;
  if (TCustomDBGridEh* G = GetGrid()) G->Invalidate();
}

void TColumnEh::DefineProperties(TFiler* Filer) {
  TAxisBarEh::DefineProperties(Filer);
  Filer->DefineProperty(
      "InRowLinePos", [this](TReader* R) { FRowLine = R->ReadInteger(); },
      [this](TWriter* W) { W->WriteInteger(FRowLine); }, FRowLine != 0);
  Filer->DefineProperty(
      "InRowLineHeight", [this](TReader* R) { FHeight = R->ReadInteger(); },
      [this](TWriter* W) { W->WriteInteger(FHeight); }, FHeight != 1);
}

// ---- TDBGridColumnsEh -----------------------------------------------------------------------------------------
TDBGridColumnsEh::TDBGridColumnsEh(TCustomDBGridEh* AGrid, TClass ColumnClass) : TBaseColumnsEh(AGrid, ColumnClass) {}

// The columns are destroyed here and not in the base destructor because ~TColumnEh casts its
// collection to TDBGridColumnsEh, and that cast fails once this destructor has finished.
TDBGridColumnsEh::~TDBGridColumnsEh() {
  FUpDownBaseColumn = nullptr;
  // Columns reach back to the collection while they go.
  Clear();
}

TCustomDBGridEh* TDBGridColumnsEh::DBGrid() const { return dynamic_cast<TCustomDBGridEh*>(Grid()); }

TColumnEh* TDBGridColumnsEh::FindColumnByName(const String& ColumnName) const {
  return static_cast<TColumnEh*>(FindBarByName(ColumnName));
}

// Looks at each column's single Footer; the Footers collections are not searched.
bool TDBGridColumnsEh::ExistFooterValueType(TFooterValueType AFooterValueType) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Footer()->ValueType() == AFooterValueType) return true;
  return false;
}

bool TDBGridColumnsEh::IsTabStopColumn(TColumnEh* Column) const { return Column->Visible(); }

// Walks by index, not by placement, and does not wrap around. Reaching either end returns
// ForColumn itself, which callers can take as "no further column". The contra columns at the tail
// are left out: 8 columns with 2 contra ones make 5 the last index.
TColumnEh* TDBGridColumnsEh::GetNextTabColumn(TColumnEh* ForColumn, bool GoForward) {
  if (!ForColumn) return nullptr;
  TCustomDBGridEh* G = DBGrid();
  const Integer Last = Count() - (G ? G->ContraColCountProp() : 0) - 1;
  const Integer Start = ForColumn->Index();
  Integer I = Start;
  for (;;) {
    I += GoForward ? 1 : -1;
    if (I < 0 || I > Last || I == Start) return ForColumn;
    if (IsTabStopColumn(Items(I))) return Items(I);
  }
}

// Works on RowPlacement, so columns count in their order on screen. Going forward from left edge 0
// among 0, 80 and 150 gives the column at 80. With no candidate the result is ForColumn, or a
// column on another line if TillTheLastCol is set.
TColumnEh* TDBGridColumnsEh::GetNextHorzColumn(TColumnEh* ForColumn, bool GoForward, bool TillTheLastCol,
                                               bool CheckTabStop) {
  if (!ForColumn) return nullptr;
  const auto& P = ForColumn->RowPlacement();
  TColumnEh* Best = nullptr;
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Items(I);
    if (C == ForColumn || !C->Visible() || (CheckTabStop && !IsTabStopColumn(C))) continue;
    const auto& Q = C->RowPlacement();
    // A column belongs to the line its top edge lies on; a tall one that starts higher and reaches
    // into this line is passed over.
    if (Q.Top != P.Top) continue;
    if (GoForward ? Q.Left > P.Left && (!Best || Q.Left < Best->RowPlacement().Left)
                  : Q.Left < P.Left && (!Best || Q.Left > Best->RowPlacement().Left))
      Best = C;
  }
  if (Best || !TillTheLastCol) return Best ? Best : ForColumn;
  // The nearest line below (forward) or above, its leftmost (rightmost) column.
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Items(I);
    if (!C->Visible() || (CheckTabStop && !IsTabStopColumn(C))) continue;
    const auto& Q = C->RowPlacement();
    if (GoForward ? Q.Top <= P.Top : Q.Top >= P.Top) continue;
    if (!Best) {
      Best = C;
      continue;
    }
    const auto& B = Best->RowPlacement();
    if (GoForward ? (Q.Top < B.Top || (Q.Top == B.Top && Q.Left < B.Left))
                  : (Q.Top > B.Top || (Q.Top == B.Top && Q.Left > B.Left)))
      Best = C;
  }
  return Best ? Best : ForColumn;
}

// Position comes from ForColumn, but horizontal overlap is tested against FUpDownBaseColumn when
// that is set. Repeated up or down moves thus keep to the original track, even after passing
// through a wider or shifted cell.
TColumnEh* TDBGridColumnsEh::GetNextVertColumn(TColumnEh* ForColumn, bool GoForward) {
  if (!ForColumn) return nullptr;
  TColumnEh* Base = FUpDownBaseColumn ? FUpDownBaseColumn : ForColumn;
  const auto& P = ForColumn->RowPlacement();
  const auto& BP = Base->RowPlacement();
  TColumnEh* Best = nullptr;
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Items(I);
    if (C == ForColumn || !C->Visible()) continue;
    const auto& Q = C->RowPlacement();
    const bool Beyond = GoForward ? Q.Top >= P.Top + P.Height : Q.Top + Q.Height <= P.Top;
    // Both ranges exclude their right end, so cells covering 0 to 80 and 80 to 150 merely touch
    // and do not overlap.
    const bool Overlaps = Q.Left < BP.Left + BP.Width && BP.Left < Q.Left + Q.Width;
    if (!Beyond || !Overlaps) continue;
    if (!Best) {
      Best = C;
      continue;
    }
    const auto& B = Best->RowPlacement();
    const bool Nearer = GoForward ? Q.Top < B.Top : Q.Top > B.Top;
    // Among cells on the nearest line the leftmost wins, whatever their order in the collection.
    if (Nearer || (Q.Top == B.Top && Q.Left < B.Left)) Best = C;
  }
  return Best ? Best : ForColumn;
}

// Steps upward until GetNextVertColumn returns the column it was given. The counter bounds the
// loop by the number of columns, and a null ForColumn comes back as null.
TColumnEh* TDBGridColumnsEh::GetTopColumn(TColumnEh* ForColumn) {
  TColumnEh* C = ForColumn;
  for (Integer Guard = 0; Guard <= Count(); ++Guard) {
    TColumnEh* N = GetNextVertColumn(C, false);
    if (N == C) break;
    C = N;
  }
  return C;
}

TColumnEh* TDBGridColumnsEh::GetBottomColumn(TColumnEh* ForColumn) {
  TColumnEh* C = ForColumn;
  for (Integer Guard = 0; Guard <= Count(); ++Guard) {
    TColumnEh* N = GetNextVertColumn(C, true);
    if (N == C) break;
    C = N;
  }
  return C;
}

TColumnEh* TDBGridColumnsEh::GetFirstTabColumn() {
  for (Integer I = 0; I < Count(); ++I)
    if (IsTabStopColumn(Items(I))) return Items(I);
  return nullptr;
}

// Searches backwards from the last column before the contra columns, and gives null if none of
// those is visible.
TColumnEh* TDBGridColumnsEh::GetLastTabColumn() {
  TCustomDBGridEh* G = DBGrid();
  for (Integer I = Count() - (G ? G->ContraColCountProp() : 0) - 1; I >= 0; --I)
    if (IsTabStopColumn(Items(I))) return Items(I);
  return nullptr;
}

void TDBGridColumnsEh::RelayoutCellsInRowPanel() {
  TCustomDBGridEh* G = DBGrid();
  if (!G) return;
  const bool RowLines = G->Options().Contains(dgRowLines);
  const bool ColLines = G->Options().Contains(dgColLines);
  const Integer L = G->InRowPanelLineHeight();
  const Integer Pitch = L + (RowLines ? G->GridLineWidth() : 0);
  std::vector<Integer> Right(1, 0);
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Items(I);
    const Integer Top = C->InRowLinePos(), Lines = C->InRowLineHeight();
    if (Integer(Right.size()) < Top + Lines) Right.resize(size_t(Top + Lines), 0);
    Integer Left = 0;
    for (Integer J = Top; J < Top + Lines; ++J) Left = std::max(Left, Right[size_t(J)]);
    auto& P = C->RowPlacement();
    P.Top = Top * Pitch;
    P.Width = C->Visible() ? C->Width() : 0;
    P.Height = Lines * Pitch - (RowLines ? G->GridLineWidth() : 0);
    P.Left = Left;
    P.DataCellLeft = Left;
    P.DataCellWidth = P.Width;
    // A column at the left edge is widened by the group indent. Its data part keeps the column's
    // own width and is shifted right by the same amount.
    if (Left == 0) {
      P.Width += G->RowPanelGroupIndent();
      P.DataCellLeft += G->RowPanelGroupIndent();
    }
    // A hidden column uses up neither width nor a grid line, so the columns after it close the
    // gap.
    const Integer Edge = C->Visible() ? Left + P.Width + (ColLines ? G->GridLineWidth() : 0) : Left;
    for (Integer J = Top; J < Top + Lines; ++J) Right[size_t(J)] = Edge;
  }
  // The height starts at one line, so the block does not collapse when no column is visible.
  Integer MW = 0, MH = L;
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Items(I);
    if (!C->Visible()) continue;
    MW = std::max(MW, C->RowPlacement().Left + C->RowPlacement().Width);
    MH = std::max(MH, C->RowPlacement().Top + C->RowPlacement().Height);
  }
  G->FGridMasterCellWidth = MW;
  G->FGridMasterCellHeight = MH;
}

// Multiplies widths by Denominator / Divisor, so 2 and 3 enlarge by half. The placements must be
// current on entry, because each column's old left edge goes into its new width.
void TDBGridColumnsEh::ScaleWidths(Integer Divisor, Integer Denominator) {
  TCustomDBGridEh* G = DBGrid();
  if (!G || Divisor == 0) return;  // a zero divisor would make every width infinite
  const Integer VL = G->GetVertLineWidth();
  BeginUpdate();
  auto End = ScopeGuard([&] { EndUpdate(); });
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Items(I);
    const Integer Left = C->RowPlacement().Left;
    const double K = double(Denominator) / Divisor;
    // Scales the two edges and subtracts, so rounding errors do not add up along a line. At factor
    // 1.5 with a vertical line of 1, columns 33 wide at left 0 and 34 become 51 - 0 - 1 = 50 and
    // 102 - 51 - 1 = 50, and the second then starts at 51, its scaled left edge.
    const Integer W = RoundEven((C->Width() + Left + VL) * K) - RoundEven(K * Left) - VL;
    C->SetWidth(std::max<Integer>(0, W));
  }
  // Runs before the guard ends the update, so the notification that follows finds the new
  // placements.
  RelayoutCellsInRowPanel();
}

// Shares out the width on each row-panel line separately. Columns without auto-fit keep their
// widths, and the others divide what remains in proportion to their current widths.
void TDBGridColumnsEh::FixupAutoFitColWidths(Integer GridWidth) {
  TCustomDBGridEh* G = DBGrid();
  if (!G) return;
  const Integer LW = G->GridLineWidth();
  Integer MaxLine = 0;
  for (Integer I = 0; I < Count(); ++I) MaxLine = std::max(MaxLine, Items(I)->InRowLinePos());
  BeginUpdate();
  auto End = ScopeGuard([&] { EndUpdate(); });
  for (Integer Line = 0; Line <= MaxLine; ++Line) {
    Integer Fixed = GridWidth, S = 0;
    for (Integer I = 0; I < Count(); ++I) {
      TColumnEh* C = Items(I);
      if (C->InRowLinePos() != Line) continue;
      if (C->AutoFitColWidth())
        S += C->Width() + LW;
      else
        Fixed -= C->Width() + LW;
    }
    // No auto-fit width on this line means nothing to share out, and S is the divisor below.
    if (S <= 0) continue;
    Integer A = 0;
    for (Integer I = 0; I < Count(); ++I) {
      TColumnEh* C = Items(I);
      if (C->InRowLinePos() != Line || !C->AutoFitColWidth()) continue;
      const Integer W = C->Width();
      // Takes the difference of two rounded running totals, so rounding does not drift. With 404
      // to share and widths 50 and 150 plus lines of 1, S is 202: the first gets 404 * 50 / 202 =
      // 100, the second 400 - 100 = 300. At least 1 is kept, even when the fixed columns use up
      // the grid.
      C->SetWidth(std::max<Integer>(1, RoundEven(double(Fixed) * (A + W) / S) - RoundEven(double(Fixed) * A / S)));
      // Adds the width read before SetWidth; the running total must stay in old widths to match S.
      A += W;
    }
  }
  RelayoutCellsInRowPanel();
}

// A null Item means the collection as a whole changed, otherwise a single column did. Nothing
// happens while the grid is loading.
void TDBGridColumnsEh::Update(TCollectionItem* Item) {
  TCustomDBGridEh* G = DBGrid();
  if (!G || G->ComponentState().Contains(csLoading)) return;
  if (Item) {
    auto* C = static_cast<TColumnEh*>(Item);
    const Integer GCol = G->DataToRawColumn(C->Index());
    G->Invalidate();
    if (!G->AutoFitColWidths() || G->ComponentState().Contains(csDesigning)) {
      if (GCol < G->ColCount() && !G->RowPanelActive()) {
        // A full new layout is requested just when the grid's own column width no longer matches,
        // with a hidden column wanting 0, or when multi-titles are in use. For other changes of
        // the column the repaint above is enough.
        const Integer Want = C->Visible() ? G->GridWidthOfColumn(C, C->Width()) : 0;
        if (Want != G->ColWidths(GCol)) {
          G->AxisBarLayoutChanged();
        } else if (G->IsUseMultiTitle()) {
          G->AxisBarLayoutChanged();
        }
      } else {
        G->AxisBarLayoutChanged();
      }
    } else {
      const Integer GridW = GCol < G->ColCount() ? G->CellColWidth(GCol) : -1;
      if (GridW != -1 && C->Visible()) {
        const Integer Old = C->InitWidth();
        // Scales the weight by the ratio of the new width to the one on screen, and the next
        // column absorbs the difference. With weight 100, width changed from 80 to 120 and a
        // neighbour of 200, the weights become 150 and 150, so the sum stays 300 unless the
        // neighbour is stopped at 0. Int64 keeps the product from overflowing, and a screen width
        // below 1 is not divided by.
        const Integer New = GridW < 1 ? C->Width() : Integer(Int64(Old) * C->Width() / GridW);
        C->SetInitWidth(New);
        if (C->Index() + 1 < Count()) {
          TColumnEh* Next = Items(C->Index() + 1);
          Next->SetInitWidth(std::max<Integer>(0, Next->InitWidth() + Old - New));
        }
      }
      G->AxisBarLayoutChanged();
    }
  } else {
    G->SetSortMarkedColumns();
    G->AxisBarLayoutChanged();
    if (G->DataGrouping()) G->DataGrouping()->ColumnsChanged();
  }
  // Keep the selected column a visible one.
  const Integer Sel = G->SelectedIndex();
  // If no column is visible, the selection is left alone, as there is nothing better to move it
  // to.
  bool AnyVisible = false;
  for (Integer I = 0; I < Count() && !AnyVisible; ++I) AnyVisible = Items(I)->Visible();
  if (Count() > 0 && (Sel >= Count() || (Sel >= 0 && AnyVisible && !Items(Sel)->Visible()))) {
    for (Integer I = 0; I < Count(); ++I)
      if (Items(I)->Visible()) {
        // Applies when the selected index lies past the end or points at a hidden column; the
        // first visible column takes over, not the nearest one.
        G->SetSelectedIndex(I);
        break;
      }
  }
  if (G->LayoutLock() == 0) G->InvalidateEditor();
}

// The columns' lookups refresh after the base has handled the change of the data link's state.
void TDBGridColumnsEh::ActiveChanged() {
  TGridAxisBarsEh::ActiveChanged();
  for (Integer I = 0; I < Count(); ++I) Items(I)->LookupParams()->UpdateLookupState();
}

// ---- published properties -------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TColumnTitleEh)
  PUBLISH_PROPERTY(Orientation, &TColumnTitleEh::Orientation, &TColumnTitleEh::SetOrientation)
      .Stored(&TColumnTitleEh::IsOrientationStored);
  PUBLISH_PROPERTY(PopupMenu, &TColumnTitleEh::PopupMenu, &TColumnTitleEh::SetPopupMenu);
  // Written just when set on the title itself, so a value inherited from the grid's column
  // defaults is not frozen into the form.
  PUBLISH_PROPERTY(ShowImageAndText, &TColumnTitleEh::ShowImageAndText, &TColumnTitleEh::SetShowImageAndText)
      .Stored(&TColumnTitleEh::IsShowImageAndTextStored);
  PUBLISH_PROPERTY(SortIndex, &TColumnTitleEh::SortIndex, &TColumnTitleEh::SetSortIndex).Default(0);
  // A declared default is not streamed, so it has to match the value the constructor sets; here
  // both are smNoneEh.
  PUBLISH_PROPERTY(SortMarker, &TColumnTitleEh::SortMarker, &TColumnTitleEh::SetSortMarker).Default(smNoneEh);
PUBLISHED_END

PUBLISHED_BEGIN(TColumnEh)
  PUBLISH_PROPERTY(AlignmentStored, &TColumnEh::AlignmentStored, &TColumnEh::SetAlignmentStored).Stored(false);
  // Has to agree with the constructor, which turns auto-fit on; otherwise a column left at its
  // default would load with the other setting.
  PUBLISH_PROPERTY(AutoFitColWidth, &TColumnEh::AutoFitColWidth, &TColumnEh::SetAutoFitColWidth).Default(true);
  PUBLISH_PROPERTY(BiDiMode, &TColumnEh::BiDiMode, &TColumnEh::SetBiDiMode).Stored(&TColumnEh::IsBiDiModeStored);
  PUBLISH_PROPERTY(CellButtons, &TColumnEh::CellButtons, &TColumnEh::SetCellButtons);
  PUBLISH_PROPERTY(DynProps, &TColumnEh::DynProps, &TColumnEh::SetDynProps);
  PUBLISH_PROPERTY(EditButton, &TColumnEh::EditButton, &TColumnEh::SetEditButton);
  PUBLISH_PROPERTY(EditButtons, &TColumnEh::EditButtons, &TColumnEh::SetEditButtons);
  PUBLISH_PROPERTY(Footer, &TColumnEh::Footer, &TColumnEh::SetFooter);
  PUBLISH_PROPERTY(Footers, &TColumnEh::Footers, &TColumnEh::SetFooters);
  PUBLISH_PROPERTY(HideDuplicates, &TColumnEh::HideDuplicates, &TColumnEh::SetHideDuplicates).Default(false);
  PUBLISH_PROPERTY(ImageList, &TColumnEh::ImageList, &TColumnEh::SetImageList);
  PUBLISH_PROPERTY(MaxWidth, &TColumnEh::MaxWidth, &TColumnEh::SetMaxWidth).Default(0);
  PUBLISH_PROPERTY(MinWidth, &TColumnEh::MinWidth, &TColumnEh::SetMinWidth).Default(0);
  PUBLISH_PROPERTY(PopupMenu, &TColumnEh::PopupMenuProp, &TColumnEh::SetPopupMenu);
  PUBLISH_PROPERTY(Title, &TColumnEh::Title, &TColumnEh::SetTitle);
  // IsWidthStored keeps derived widths out of the form, including an assigned width that equals
  // the current default.
  PUBLISH_PROPERTY(Width, &TColumnEh::Width, &TColumnEh::SetWidth).Stored(&TColumnEh::IsWidthStored);
  PUBLISH_EVENT(OnAdvDrawDataCell);
  PUBLISH_EVENT(OnCheckDrawRequiredState);
  PUBLISH_EVENT(OnDataGroupFooterAggregateValue);
  PUBLISH_EVENT(OnDataGroupFooterFinalizeValue);
  PUBLISH_EVENT(OnDataGroupFooterToDisplayText);
  PUBLISH_EVENT(OnDataHintShow);
  PUBLISH_EVENT(OnDropDownBoxApplyTextFilter);
  PUBLISH_EVENT(OnFillSTFilterListValues);
  PUBLISH_EVENT(OnGetCellParams);
  PUBLISH_EVENT(OnGetHideDuplicatesValue);
  PUBLISH_EVENT(OnGroupGetKeyValue);
  PUBLISH_EVENT(OnGroupGetKeyValueAsText);
  PUBLISH_EVENT(OnHintShowPause);
PUBLISHED_END

// The forms bind a cell button's click in their layouts.
PUBLISHED_BEGIN(TDBGridCellButtonEh)
  P.Event("OnClick", &TDBGridCellButtonEh::OnClickEvent);
PUBLISHED_END

void TDBGridCellButtonEh::Assign(TPersistent* Source) {
  TCellButtonEh::Assign(Source);
  // The click handler is copied along, so the copy calls the same handler as the source.
  if (auto* S = dynamic_cast<TDBGridCellButtonEh*>(Source)) OnClickEvent = S->OnClickEvent;
}

// An assigned handler takes the place of the base click behaviour, and it alone then decides the
// value of Handled.
void TDBGridCellButtonEh::Click(TObject* Sender, bool& Handled) {
  if (OnClickEvent)
    OnClickEvent(Sender, Handled);
  else
    TCellButtonEh::Click(Sender, Handled);
}

// ==== drop-down box grid events =============================================================================

TCustomDBGridEh* TColumnEh::DropDownBoxGrid() { return static_cast<TCustomDBGridEh*>(GetLookupGrid()); }

// These accessors return references to the lookup grid's own events, so assigning through them
// hooks up the drop-down grid directly and nothing is kept in the column. They need an existing
// lookup grid of type TCustomDBGridEh, and a reference must not be held longer than that grid
// lives.
TCheckTitleEhBtnEvent& TColumnEh::OnDropDownBoxCheckButton() { return DropDownBoxGrid()->OnCheckButton; }
TDrawColumnEhCellEvent& TColumnEh::OnDropDownBoxDrawColumnCell() { return DropDownBoxGrid()->OnDrawColumnCell; }
TGetCellEhParamsEvent& TColumnEh::OnDropDownBoxGetCellParams() { return DropDownBoxGrid()->OnGetCellParams; }
TNotifyEvent& TColumnEh::OnDropDownBoxSortMarkingChanged() { return DropDownBoxGrid()->OnSortMarkingChanged; }
TTitleEhClickEvent& TColumnEh::OnDropDownBoxTitleBtnClick() { return DropDownBoxGrid()->OnTitleBtnClick; }
