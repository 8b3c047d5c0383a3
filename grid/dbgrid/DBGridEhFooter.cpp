// Column footers and the grid's sum list: the footer model with its defaults and its registered aggregate,
// the grid-bound sum list, the texts of footer cells formatted by their field's type, the default footer
// drawing, the footer row heights and the repaint of footers and titles.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/ColumnFooterDefValuesEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

// Footer cells take their look from values set on the footer itself or, where none is set, from
// the grid, the column or its field. Setting a footer's value type or field name makes the column
// bring its entries in the grid's sum list up to date, and the list is switched on once a footer
// needs a total. When totals change, the grid repaints its footer rows, and drawing asks for each
// cell's text. That text finds its total by operation and field name, so both sides must build
// this key the same way. The rest measures footer heights, adapts typed button handlers and
// publishes the properties.
IMPLEMENT_CLASS(TColumnFooterEh, TCollectionItem)
IMPLEMENT_CLASS(TDBGridEhSumList, TDBSumListProducer)
IMPLEMENT_CLASS(TColumnTitleDefValuesEh, TAxisBarCaptionDefValuesEh)
IMPLEMENT_CLASS(TDBGridColumnLookupDataEh, TDBLookupDataEh)

namespace {
// Accepts a null column, so callers need to test only the returned grid.
TCustomDBGridEh* GridOf(TColumnEh* Column) { return Column ? Column->GetGrid() : nullptr; }
}  // namespace

// ---- TColumnFooterEh ------------------------------------------------------------------------------------------
TColumnFooterEh::TColumnFooterEh(TCollection* Collection) : TCollectionItem(Collection) {
  // Any other collection, or none, leaves FColumn null; DefaultFont then yields nothing and the
  // font keeps its initial state.
  if (auto* Footers = dynamic_cast<TColumnFootersEh*>(Collection)) FColumn = Footers->Column();
  FFont = std::make_unique<TFont>();
  if (TFont* D = DefaultFont()) {
    FFontLock = true;
    FFont->Assign(D);
    FFontLock = false;
  }
  // Hooked only after the default font has been copied. From here on, a font change made outside
  // FFontLock counts as the footer's own setting.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  if (Collection) InvalidateGridFooter();
}

// Makes a footer that belongs to no collection. The constructor cannot learn the column in that
// case, so the column is set here and the default font is copied a second time. No collection
// frees the result, so whoever keeps the pointer must.
TColumnFooterEh* TColumnFooterEh::CreateApart(TColumnEh* Column) {
  auto* F = new TColumnFooterEh(nullptr);
  F->FColumn = Column;
  if (TFont* D = F->DefaultFont()) {
    // The change handler is already hooked at this point. Without the lock, this copy would mark
    // the font as assigned and the footer would stop following the default font.
    F->FFontLock = true;
    F->FFont->Assign(D);
    F->FFontLock = false;
  }
  return F;
}

TColumnFooterEh::~TColumnFooterEh() {
  InvalidateGridFooter();
  delete FDBSum;
  FDBSum = nullptr;
}

// Does nothing without a grid or while the grid is being destroyed, so the constructor and
// destructor can both call it.
void TColumnFooterEh::InvalidateGridFooter() {
  if (TCustomDBGridEh* G = GridOf(FColumn))
    if (!G->ComponentState().Contains(csDestroying)) G->InvalidateFooter();
}

// AllItems makes no difference here: either value repaints the whole grid, not just the footer
// rows.
void TColumnFooterEh::ColumnChanged(bool AllItems) {
  (void)AllItems;
  if (TCustomDBGridEh* G = GridOf(FColumn)) G->Invalidate();
}

// Runs on each change of the private font. The lock tells copies of the default font, which must
// leave no trace, from real changes, which set the assigned flag and repaint.
void TColumnFooterEh::FontChanged() {
  if (FFontLock) return;
  FAssignedValues << cvFooterFont;
  ColumnChanged(true);
}

// The grid's footer font comes first, and the column's own font serves only while the column has
// no grid. Without a column the result is null, which callers must check.
TFont* TColumnFooterEh::DefaultFont() const {
  if (!FColumn) return nullptr;
  if (TCustomDBGridEh* G = GridOf(FColumn)) return G->FooterFont();
  return FColumn->Font();
}

TAlignment TColumnFooterEh::DefaultAlignment() const {
  return FColumn && FColumn->Field() ? FColumn->Field()->Alignment() : taLeftJustify;
}

TColor TColumnFooterEh::DefaultColor() const {
  TCustomDBGridEh* G = GridOf(FColumn);
  return G && G->FooterParams() ? G->FooterParams()->Color() : clWindow;
}

bool TColumnFooterEh::DefaultToolTips() const {
  TCustomDBGridEh* G = GridOf(FColumn);
  return G && ColumnFooterDefValuesEh(G->AxisBarDefValues())->ToolTips();
}

// Alignment, colour and font are copied only if the source has its own. Where it has none, the
// target keeps what it had, including values assigned earlier; nothing is reset to a default.
void TColumnFooterEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnFooterEh*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (S->FAssignedValues.Contains(cvFooterAlignment)) SetAlignment(S->Alignment());
  if (S->FAssignedValues.Contains(cvFooterColor)) SetColor(S->Color());
  if (S->FAssignedValues.Contains(cvFooterFont)) SetFont(S->Font());
  SetEndEllipsis(S->EndEllipsis());
  // This setter and the next each update the sums themselves. Between the two calls a sum can
  // therefore be set up with the new type and the old field name; the second call settles it.
  SetValueType(S->ValueType());
  SetFieldName(S->FieldName());
  SetValue(S->Value());
  SetWordWrap(S->WordWrap());
  SetDisplayFormat(S->DisplayFormat());
  // Passes on the value in effect, even if the source merely inherits it, so the target has its
  // own assigned value afterwards.
  SetToolTips(S->ToolTips());
}

// The default is worked out again on each call, so an unassigned alignment follows a later change
// of field.
TAlignment TColumnFooterEh::Alignment() const {
  return FAssignedValues.Contains(cvFooterAlignment) ? FAlignment : DefaultAlignment();
}

void TColumnFooterEh::SetAlignment(TAlignment Value) {
  // Returns early only if the same value is already assigned. Setting a value that equals the
  // current default still marks it as assigned, and it no longer follows that default.
  if (FAssignedValues.Contains(cvFooterAlignment) && FAlignment == Value) return;
  FAlignment = Value;
  FAssignedValues << cvFooterAlignment;
  ColumnChanged(false);
}

// An assigned value equal to the default is not stored. For example, taLeftJustify set on a footer
// without a field is assigned, yet this returns false.
bool TColumnFooterEh::IsAlignmentStored() const {
  return FAssignedValues.Contains(cvFooterAlignment) && FAlignment != DefaultAlignment();
}

TColor TColumnFooterEh::Color() const {
  return FAssignedValues.Contains(cvFooterColor) ? FColor : DefaultColor();
}

void TColumnFooterEh::SetColor(TColor Value) {
  if (FAssignedValues.Contains(cvFooterColor) && FColor == Value) return;
  FColor = Value;
  FAssignedValues << cvFooterColor;
  ColumnChanged(false);
}

bool TColumnFooterEh::IsColorStored() const {
  return FAssignedValues.Contains(cvFooterColor) && FColor != DefaultColor();
}

bool TColumnFooterEh::ToolTips() const {
  return FAssignedValues.Contains(cvFooterToolTips) ? FToolTips : DefaultToolTips();
}

// Requests no repaint, unlike the setters for alignment and colour.
void TColumnFooterEh::SetToolTips(bool Value) {
  if (FAssignedValues.Contains(cvFooterToolTips) && FToolTips == Value) return;
  FToolTips = Value;
  FAssignedValues << cvFooterToolTips;
}

bool TColumnFooterEh::IsToolTipsStored() const { return FAssignedValues.Contains(cvFooterToolTips) && FToolTips; }

// Gives the private font object in every case, never the grid's or the column's. A caller who
// changes the returned font therefore changes this footer alone, and the change handler marks it
// as assigned.
TFont* TColumnFooterEh::Font() const {
  if (FAssignedValues.Contains(cvFooterFont)) return FFont.get();
  TFont* D = DefaultFont();
  if (!D) return FFont.get();
  // The private copy follows the default font.
  auto* Self = const_cast<TColumnFooterEh*>(this);
  // Without the lock, merely reading the font would run FontChanged, which would set the assigned
  // flag and repaint. The guard lifts the lock on every way out, an exception included.
  Self->FFontLock = true;
  auto Unlock = ScopeGuard([Self] { Self->FFontLock = false; });
  FFont->Assign(D);
  return FFont.get();
}

// Sets no flag itself; the font's change handler marks it as assigned and asks for the repaint.
void TColumnFooterEh::SetFont(TFont* Value) { FFont->Assign(Value); }

void TColumnFooterEh::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetEndEllipsis(bool Value) {
  FEndEllipsis = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetWordWrap(bool Value) {
  FWordWrap = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetValue(const String& Value) {
  FValue = Value;
  ColumnChanged(false);
}

// The column keeps the sums of all its footers in step.
static void EnsureColumnSums(TColumnEh* Column, TColumnFooterEh* Self) {
  // With no column there is no grid either, so this call returns without creating a sum.
  if (!Column) {
    Self->EnsureSumValue();
    return;
  }
  Column->Footer()->EnsureSumValue();
  for (Integer I = 0; I < Column->Footers()->Count(); ++I) Column->Footers()->Items(I)->EnsureSumValue();
}

// Has no check for an equal value, so even setting the same name again configures the column's
// sums anew.
void TColumnFooterEh::SetFieldName(const String& Value) {
  FFieldName = Value;
  EnsureColumnSums(FColumn, this);
  ColumnChanged(false);
}

void TColumnFooterEh::SetValueType(TFooterValueType Value) {
  if (FValueType == Value) return;
  FValueType = Value;
  EnsureColumnSums(FColumn, this);
  ColumnChanged(false);
}

// Null means that this footer has no sum, which differs from a sum of zero. The raw value counts
// ten-thousandths, so 12345 reads as 1.2345.
Variant TColumnFooterEh::SumValue() const {
  if (!FDBSum) return Null();
  return Variant(Currency::FromRaw(FDBSum->SumValue));
}

// Brings FDBSum in line with the value type: it creates, reconfigures or deletes the entry as
// needed. It can be called repeatedly, since an existing entry is reused rather than added again.
void TColumnFooterEh::EnsureSumValue() {
  TCustomDBGridEh* G = GridOf(FColumn);
  // A column that is still being built belongs to no footer yet.
  if (!G || !G->SumList() || (FColumn->Footer() != this && FColumn->Footers() != Collection())) return;
  auto Configure = [&](TDBSum* S) {
    // A count belongs to no field. It is entered without a field name, and GetFooterValue looks it
    // up in just that way; a name given here would make the lookup miss it.
    if (FValueType == fvtCount) {
      S->SetGroupOperation(goCount);
      S->SetFieldName(String());
    } else {
      S->SetGroupOperation(FValueType == fvtAvg ? goAvg : goSum);
      // Without a name of its own, the footer totals its column's field. GetFooterValue applies
      // the same fallback, and the two must stay alike.
      S->SetFieldName(FFieldName.isEmpty() ? FColumn->FieldName() : FFieldName);
    }
  };
  const bool Aggregate = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
  if (FDBSum) {
    if (Aggregate) {
      Configure(FDBSum);
    } else {
      // The footer no longer shows a total, so its entry goes. The pointer is cleared because
      // later calls and SumValue test it.
      delete FDBSum;
      FDBSum = nullptr;
    }
    return;
  }
  if (!Aggregate) return;
  TDBSumCollection* Sums = G->SumList()->SumCollection();
  // Holds the collection in its update state while the new entry is still without operation and
  // field. The guard ends that state when the function returns, so the activation below also falls
  // inside it.
  Sums->BeginUpdate();
  auto End = ScopeGuard([&] { Sums->EndUpdate(); });
  FDBSum = Sums->Add();
  Configure(FDBSum);
  // The grid's sum list works once a footer needs it.
  if (!G->SumList()->Active()) G->SumList()->SetActive(true);
}

// Gives up the assigned alignment, colour, font and tooltip setting. Value type, field name, text,
// format, wrapping and ellipsis are not tracked in FAssignedValues and stay as they are.
void TColumnFooterEh::RestoreDefaults() {
  const bool HadFont = FAssignedValues.Contains(cvFooterFont);
  FAssignedValues.Clear();
  if (TFont* D = DefaultFont()) {
    FFontLock = true;
    FFont->Assign(D);
    FFontLock = false;
  }
  ColumnChanged(HadFont);
}

// ---- TDBGridEhSumList -------------------------------------------------------------------------------------------
TDBGridEhSumList::TDBGridEhSumList(TComponent* AOwner) : TDBSumListProducer(AOwner) {
  FDesignTimeWork = true;
  Deactivate(false);
}

// In design mode only the flag is set and the base method is not called. ReturnEvents takes the
// same branch, so the flag is cleared again without the base.
void TDBGridEhSumList::SetDataSetEvents() {
  if (OwnerDesigning()) {
    FEventsOverloaded = true;
    return;
  }
  TDBSumListProducer::SetDataSetEvents();
}

void TDBGridEhSumList::ReturnEvents() {
  if (OwnerDesigning()) {
    FEventsOverloaded = false;
    return;
  }
  TDBSumListProducer::ReturnEvents();
}

void TDBGridEhSumList::RecalcAll() {
  // An owner that is not a data grid, or no owner at all, fails the cast and nothing is
  // recalculated.
  if (OwnerLoading() || !dynamic_cast<TCustomDBGridEh*>(Owner())) return;
  TDBSumListProducer::RecalcAll();
}

// ---- the grid's footers -----------------------------------------------------------------------------------------
void TCustomDBGridEh::InvalidateFooter() {
  if (!HandleAllocated()) return;
  const Integer Full = FullRowCount();
  // Footers take up the last rows. With 12 rows in all and 2 of them footers, rows 10 and 11 are
  // repainted; the lower bound of 0 covers a footer count above the total.
  for (Integer R = std::max<Integer>(0, Full - GetFullFooterRowCount()); R < Full; ++R) InvalidateRow(R);
}

void TCustomDBGridEh::InvalidateTitle() {
  if (!HandleAllocated()) return;
  // The title rows are those above the first data row; the second test stops the loop if the grid
  // has fewer rows than that.
  for (Integer R = 0; R < TopDataOffset() && R < FullRowCount(); ++R) InvalidateRow(R);
}

void TCustomDBGridEh::SumListChanged(TObject*) {
  if (FDestroying || ComponentState().Contains(csDestroying)) return;
  // Scroll bars are left alone while the dataset is inactive or has its controls disabled, but the
  // footer below is repainted regardless.
  if (DataLink()->Active() && DataLink()->DataSet() && !DataLink()->DataSet()->ControlsDisabled()) UpdateScrollBars();
  InvalidateFooter();
}

void TCustomDBGridEh::SumListRecalcAll(TObject* Sender) {
  if (OnSumListRecalcAll) OnSumListRecalcAll(Sender);
}

void TCustomDBGridEh::SumListAfterRecalcAll(TObject* Sender) {
  if (OnSumListAfterRecalcAll) OnSumListAfterRecalcAll(Sender);
}

// Copies the settings into the grid's own list. The pointer is not kept, so the caller's object
// stays the caller's.
void TCustomDBGridEh::SetSumList(TDBGridEhSumList* Value) { FSumList->Assign(Value); }

// Reads totals from the grid's sum list by operation and field name, not through the footer's own
// FDBSum. The display format is chosen in order: the footer's, then the field's, then a general or
// currency form.
String TCustomDBGridEh::GetFooterValue(Integer Row, TColumnEh* Column) {
  TColumnFooterEh* Footer = Column ? Column->UsedFooter(Row) : nullptr;
  if (!Footer) return String();
  TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
  switch (Footer->ValueType()) {
    case fvtSum:
    case fvtAvg: {
      // A field that does not exist, or a missing sum, shows 0.
      TField* F = DS ? DS->FindField(Footer->FieldName().isEmpty() ? Column->FieldName() : Footer->FieldName())
                     : nullptr;
      TDBSum* Sum = F && FSumList ? FSumList->SumCollection()->GetSumByOpAndFName(
                                        Footer->ValueType() == fvtAvg ? goAvg : goSum, F->FieldName())
                                  : nullptr;
      // This plain text ignores any display format.
      if (!Sum) return "0";
      const Currency V = Currency::FromRaw(Sum->SumValue);
      String Format = Footer->DisplayFormat();
      TFloatFormat FF = ffGeneral;
      Integer Digits = 0;
      bool NoFormat = false;
      auto CurrencyFallback = [&](bool IsCurrency) {
        // Currency style applies only if neither the footer nor the field supplied a format, which
        // is why the field's format must be fetched before this is called.
        if (Format.isEmpty() && IsCurrency) FF = ffCurrency, Digits = FormatSettings.CurrencyDecimals;
      };
      switch (F->DataType()) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
        case ftShortint: case ftByte: case ftExtended: case ftSingle:
          if (Format.isEmpty())
            if (auto* N = dynamic_cast<TNumericField*>(F)) Format = N->DisplayFormat();
          break;
        case ftFloat: case ftCurrency:
          if (auto* N = dynamic_cast<TFloatField*>(F)) {
            if (Format.isEmpty()) Format = N->DisplayFormat();
            CurrencyFallback(N->IsCurrency());
          }
          break;
        case ftBCD:
          if (auto* N = dynamic_cast<TBCDField*>(F)) {
            if (Format.isEmpty()) Format = N->DisplayFormat();
            CurrencyFallback(N->IsCurrency());
          }
          break;
        case ftFMTBcd:
          if (auto* N = dynamic_cast<TFMTBCDField*>(F)) {
            if (Format.isEmpty()) Format = N->DisplayFormat();
            CurrencyFallback(N->IsCurrency());
          }
          break;
        // For other field types even the footer's own format is passed over, and the total comes
        // out in general form.
        default: NoFormat = true; break;
      }
      // The raw value is scaled by 10000. With the format 0.00, a raw 123456 becomes 12.3456 and
      // shows as 12.35 where the point is the decimal separator.
      if (!NoFormat && !Format.isEmpty()) return FormatFloat(Format, Extended(V.Val) / 10000);
      return CurrToStrF(V, FF, Digits);
    }
    case fvtCount: {
      TDBSum* Sum = FSumList ? FSumList->SumCollection()->GetSumByOpAndFName(goCount, String()) : nullptr;
      // Counts carry the same scale as sums: a raw 30000 stands for 3. No entry gives 0.
      const Extended N = Sum ? Extended(Sum->SumValue) / 10000 : 0;
      return Footer->DisplayFormat().isEmpty() ? FloatToStr(N) : FormatFloat(Footer->DisplayFormat(), N);
    }
    case fvtFieldValue: {
      // A field that does not exist shows nothing; painting never fails on it.
      if (!DS || !DS->Active() || Footer->FieldName().isEmpty()) return String();
      TField* F = DS->FindField(Footer->FieldName());
      return F ? FormatFieldTextEh(F, Footer->DisplayFormat()) : String();
    }
    case fvtStaticText: return Footer->Value();
    case fvtNon: break;
  }
  return String();
}

// Works out text, background and alignment, lets GetFooterParams see them, and only then paints.
void TCustomDBGridEh::DefaultDrawFooterCell(const TRect& Rect, Integer DataCol, Integer Row, TColumnEh* Column,
                                            const TGridDrawState& State) {
  if (!Column) return;
  TRect R = Rect;
  Integer DX = 2;
  if (FOptionsEh.Contains(dghFooter3D)) {
    // The 3D look shrinks the cell by one pixel on each side and DX drops from 2 to 1, so the
    // margin from the outer edge is 2 either way. A flat grid takes one more off DY, giving 1, or
    // 0 with 3D.
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    DX = 1;
  }
  const Integer DY = DX - (Flat() ? 1 : 0);
  String Text = GetFooterValue(Row, Column);
  TColor Background = Canvas()->Brush()->Color();
  TAlignment Alignment = Column->Footer()->Alignment();
  GetFooterParams(DataCol, Row, Column, Font(), Background, Alignment, State, Text);
  // Must follow GetFooterParams, because Background, Alignment and Text are used as they stand
  // after that call.
  Canvas()->Brush()->SetColor(Background);
  WriteCellText(Column, Canvas(), true, DX, DY, Alignment, Column->Layout(),
                Column->Footer()->WordWrap() && FAllowWordWrap, Column->Footer()->EndEllipsis(), Text, R);
}

void TCustomDBGridEh::UpdateFooterRowHeights() {
  if (!FFooterParams) return;
  std::vector<Integer>& H = FFooterParams->FCalculatedRowHeights;
  // Sizes the list and fills it before the window check, so there is one usable height per footer
  // row even when no text can be measured yet.
  H.assign(size_t(std::max<Integer>(0, FFooterRowCount)), FStdDefaultRowHeight);
  if (!HandleAllocated()) return;
  TCanvas* C = Canvas();
  // TextHeight measures with the canvas's current font, so the footer font has to be in place
  // first.
  C->Font()->Assign(FooterFont());
  const Integer LineHeight = C->TextHeight("Wg");
  for (Integer& V : H) {
    // Explicit settings win, and the two add up: RowHeight 4 and RowLines 2 with a 13 pixel line
    // give 4 + 2 * 13 = 30. With neither set, a footer font of the grid's size uses the standard
    // row height, and another size uses its own line height plus the spacing.
    if (FFooterParams->RowLines() != 0 || FFooterParams->RowHeight() != 0)
      V = FFooterParams->RowHeight() + FFooterParams->RowLines() * LineHeight;
    else if (Font()->Size() == FooterFont()->Size())
      V = FStdDefaultRowHeight;
    else
      V = LineHeight + Interlinear();
  }
}

// ---- the column companions of the footers model ------------------------------------------------------------
void TColumnTitleDefValuesEh::Assign(TPersistent* Source) {
  TAxisBarCaptionDefValuesEh::Assign(Source);
  // The base part is copied from any source it accepts; this setting only from an object of the
  // same kind.
  if (auto* S = dynamic_cast<TColumnTitleDefValuesEh*>(Source)) SetShowImageAndText(S->ShowImageAndText());
}

void TColumnTitleDefValuesEh::SetShowImageAndText(bool Value) {
  if (FShowImageAndText == Value) return;
  FShowImageAndText = Value;
  if (TCustomDBAxisGridEh* G = Grid()) G->Invalidate();
}

// True only if the grid's dataset offers the IMemTableEh interface. A missing column, grid, source
// or dataset leaves a null pointer, which the cast turns into false.
bool TDBGridColumnLookupDataEh::LookupValuesCached() const {
  auto* C = dynamic_cast<TColumnEh*>(AxisBar());
  TCustomDBGridEh* G = C ? C->GetGrid() : nullptr;
  TDataSet* DS = G && G->DataSource() ? G->DataSource()->DataSet() : nullptr;
  return dynamic_cast<IMemTableEh*>(DS) != nullptr;
}

// Refreshes the list's own cache first, then has the grid reset what it caches for this column.
void TDBGridColumnLookupDataEh::RefreshLookupData() {
  RefreshLookupListCache();
  auto* C = dynamic_cast<TColumnEh*>(AxisBar());
  if (TCustomDBGridEh* G = C ? C->GetGrid() : nullptr) G->ResetAxisBarLookupCache(C);
}

// The typed handlers sit in the base button's slots; the grid and column they receive are the data grid's.
void TDBGridCellButtonEh::SetOnGetEnabledState(const TDBGridCellButtonGetEnabledStateEventEh& Value) {
  // An empty handler must leave the slot empty. Wrapped in the lambda, it would make the slot look
  // occupied with nothing to call.
  OnGetEnabledState = nullptr;
  if (Value)
    OnGetEnabledState = [Value](TCustomDBAxisGridEh* G, TAxisBarEh* Bar, TCellButtonEh* B, bool& Enabled) {
      // The lambda holds its own copy of the handler, so it outlives the reference passed in. A
      // grid, column or button of another type reaches the handler as null.
      Value(dynamic_cast<TCustomDBGridEh*>(G), dynamic_cast<TColumnEh*>(Bar), dynamic_cast<TDBGridCellButtonEh*>(B),
            Enabled);
    };
}

void TDBGridCellButtonEh::SetOnDraw(const TDrawDBGridCellButtonEventEh& Value) {
  OnDraw = nullptr;
  if (Value)
    OnDraw = [Value](TCustomDBAxisGridEh* G, TAxisBarEh* Bar, TCellButtonEh* B, TCanvas* Canvas,
                     const TGridCoord& Cell, const TGridCoord& AreaCell, const TRect& ARect,
                     TCellButtonDrawParamsEh* Params, bool& Handled) {
      Value(dynamic_cast<TCustomDBGridEh*>(G), dynamic_cast<TColumnEh*>(Bar), dynamic_cast<TDBGridCellButtonEh*>(B),
            Canvas, Cell, AreaCell, ARect, Params, Handled);
    };
}

namespace {
// Shared by the click and press events. It returns null for an empty handler, so assigning the
// result also clears the slot.
TMouseCellButtonEventEh TypedMouseEvent(const TMouseDBGridCellButtonEventEh& Value) {
  if (!Value) return nullptr;
  return [Value](TCustomDBAxisGridEh* G, TAxisBarEh* Bar, TCellButtonEh* B, TMouseButton Button, TShiftState Shift,
                 const TPoint& Pos, TCellButtonMouseParamsEh* Params, bool& Handled) {
    Value(dynamic_cast<TCustomDBGridEh*>(G), dynamic_cast<TColumnEh*>(Bar), dynamic_cast<TDBGridCellButtonEh*>(B),
          Button, Shift, Pos, Params, Handled);
  };
}
}  // namespace

void TDBGridCellButtonEh::SetOnMouseClick(const TMouseDBGridCellButtonEventEh& Value) {
  OnMouseClick = TypedMouseEvent(Value);
}

void TDBGridCellButtonEh::SetOnMouseDown(const TMouseDBGridCellButtonEventEh& Value) {
  OnMouseDown = TypedMouseEvent(Value);
}

// Gives each visible group footer the height of its tallest column item. Needs a window for
// measuring, so it returns early without one.
void TCustomDBGridEh::UpdateGroupFooterRowHeights() {
  if (!HandleAllocated() || !FDataGrouping) return;
  TGridDataGroupFootersEh* Footers = FDataGrouping->Footers();
  TCanvas* C = Canvas();
  for (Integer I = 0; I < Footers->VisibleItemsCount(); ++I) {
    TGridDataGroupFooterEh* F = Footers->VisibleItems(I);
    // A footer without column items ends up with this height of 1.
    Integer Height = 1;
    for (Integer J = 0; J < F->ColumnItems()->Count(); ++J) {
      // Each item can have its own font, so the canvas font is set again before every measurement.
      C->Font()->Assign(F->ColumnItems()->Items(J)->Font());
      Integer H = C->TextHeight("Wg");
      // With a 13 pixel line, RowLines 2 and RowHeight 4 give 13 * 2 + 4 = 30. With both at 0, the
      // height is 14 in a flat grid and 16 otherwise.
      if (FFooterParams->RowLines() != 0 || FFooterParams->RowHeight() != 0)
        H = H * FFooterParams->RowLines() + FFooterParams->RowHeight();
      else
        H += Flat() ? 1 : 3;
      // The grid line is added on top of either result, so the same item takes more room when row
      // lines are shown.
      if (FOptions.Contains(dgRowLines)) H += GridLineWidth();
      Height = std::max(Height, H);
    }
    F->SetAutoCalcHeight(Height);
  }
}

// Alignment, Color, Font and ToolTips have defaults that depend on the grid, column or field, so a
// function decides whether each is stored; EndEllipsis, ValueType and WordWrap have a fixed
// default instead.
PUBLISHED_BEGIN(TColumnFooterEh)
  PUBLISH_PROPERTY(Alignment, &TColumnFooterEh::Alignment, &TColumnFooterEh::SetAlignment)
      .Stored(&TColumnFooterEh::IsAlignmentStored);
  PUBLISH_PROPERTY(Color, &TColumnFooterEh::Color, &TColumnFooterEh::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TColumnFooterEh::IsColorStored);
  PUBLISH_PROPERTY(DisplayFormat, &TColumnFooterEh::DisplayFormat, &TColumnFooterEh::SetDisplayFormat);
  PUBLISH_PROPERTY(EndEllipsis, &TColumnFooterEh::EndEllipsis, &TColumnFooterEh::SetEndEllipsis).Default(false);
  PUBLISH_PROPERTY(FieldName, &TColumnFooterEh::FieldName, &TColumnFooterEh::SetFieldName);
  PUBLISH_PROPERTY(Font, &TColumnFooterEh::Font, &TColumnFooterEh::SetFont).Stored(&TColumnFooterEh::FontStored);
  PUBLISH_PROPERTY(ToolTips, &TColumnFooterEh::ToolTips, &TColumnFooterEh::SetToolTips)
      .Stored(&TColumnFooterEh::IsToolTipsStored);
  PUBLISH_PROPERTY(Value, &TColumnFooterEh::Value, &TColumnFooterEh::SetValue);
  PUBLISH_PROPERTY(ValueType, &TColumnFooterEh::ValueType, &TColumnFooterEh::SetValueType).Default(fvtNon);
  PUBLISH_PROPERTY(WordWrap, &TColumnFooterEh::WordWrap, &TColumnFooterEh::SetWordWrap).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TColumnFooterDefValuesEh)
  PUBLISH_PROPERTY(ToolTips, &TColumnFooterDefValuesEh::ToolTips, &TColumnFooterDefValuesEh::SetToolTips).Default(false);
PUBLISHED_END

namespace {
TColumnTitleDefValuesEh* ColumnTitleDefValues(TColumnDefValuesEh* Defaults) { return Defaults->Title(); }
// Copies into the existing title object instead of replacing it, so Defaults keeps its object and
// the caller keeps Value.
void SetColumnTitleDefValues(TColumnDefValuesEh* Defaults, TColumnTitleDefValuesEh* Value) {
  Defaults->Title()->Assign(Value);
}
}  // namespace

PUBLISHED_BEGIN(TColumnDefValuesEh)
  PUBLISH_PROPERTY(Footer, &ColumnFooterDefValuesEh, &SetColumnFooterDefValuesEh);
  PUBLISH_PROPERTY(Title, &ColumnTitleDefValues, &SetColumnTitleDefValues);
PUBLISHED_END

PUBLISHED_BEGIN(TColumnTitleDefValuesEh)
  PUBLISH_PROPERTY(ShowImageAndText, &TColumnTitleDefValuesEh::ShowImageAndText,
                   &TColumnTitleDefValuesEh::SetShowImageAndText)
      .Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridEhSumList)
  PUBLISH_PROPERTY(Active, &TDBGridEhSumList::Active, &TDBGridEhSumList::SetActive).Default(false);
  PUBLISH_PROPERTY(ExternalRecalc, &TDBGridEhSumList::ExternalRecalc, &TDBGridEhSumList::SetExternalRecalc)
      .Default(false);
  PUBLISH_PROPERTY(VirtualRecords, &TDBGridEhSumList::VirtualRecords, &TDBGridEhSumList::SetVirtualRecords)
      .Default(false);
  PUBLISH_EVENT(SumListChanged);
  PUBLISH_EVENT(OnAfterRecalcAll);
  PUBLISH_EVENT(OnRecalcAll);
PUBLISHED_END
