// Column filters: the column's filter object, the grid's filter-row settings, the in-place filter editor and
// the grid's filter-row editing (starting, placing, moving between cells, storing, applying, clearing).
#include "grid/dbgrid/DBGridEhFilter.h"

#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/StrUtils.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"

// Turns the text typed into a column's filter cell into an expression in data terms, and runs the
// one editor that moves along the grid's filter row. Typed text travels from the editor's Change
// to FilterEditorChanged, StoreFilterEditorText and the column filter, where it is parsed and
// recoded; ApplyFilter then hands the grid to its center. FFilterCol and FFilterEditMode tie the
// grid to the editor's place, so text must be stored before FFilterCol changes. The editor's
// FColumn is null while it is loaded or hidden, which silences its change notices.
IMPLEMENT_CLASS(TSTColumnFilterEh, TPersistent)
IMPLEMENT_CLASS(TSTDBGridEhFilter, TPersistent)
IMPLEMENT_CLASS(TInplaceFilterEditEh, TDBComboBoxEh)

// ==== TSTColumnFilterEh ===========================================================================================

TSTColumnFilterEh::TSTColumnFilterEh(TColumnEh* AColumn) : FColumn(AColumn) {
  FListLink = std::make_unique<TFieldDataLink>();
  // Opening or closing the list dataset only repaints the title, since no list values are cached
  // here.
  FListLink->OnActiveChange = [this](TObject*) { ListLinkActiveChanged(); };
  FDropDownFormParams = std::make_unique<TDropDownFormCallParamsEh>();
}

TSTColumnFilterEh::~TSTColumnFilterEh() = default;

TSTColumnFilterEh* TColumnEh::CreateSTFilter() { return new TSTColumnFilterEh(this); }

// Copies the set-up only: FExpression, FExpressionStr and FKeyValues of the target stay as they
// are. Visible and the list source go through their setters, so the column is notified and the
// design-time check runs.
void TSTColumnFilterEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSTColumnFilterEh*>(Source)) {
    FDataField = S->FDataField;
    SetVisible(S->FVisible);
    FKeyField = S->FKeyField;
    FListField = S->FListField;
    SetListSource(S->ListSource());
    return;
  }
  TPersistent::Assign(Source);
}

TCustomDBGridEh* TSTColumnFilterEh::Grid() const { return FColumn ? FColumn->GetGrid() : nullptr; }

void TSTColumnFilterEh::ListLinkActiveChanged() {
  // The column's distinct-value list is read again on next use; the grid keeps none of its own here.
  TitleRowsChanged();
}

void TSTColumnFilterEh::TitleRowsChanged() {
  if (TCustomDBGridEh* G = Grid()) G->InvalidateTitle();
}

// FKeyValues has to be dropped separately, because SetExpressionStr does not touch it and
// GetOperand1 would go on returning the old keys.
void TSTColumnFilterEh::Clear() {
  FKeyValues = Null();
  SetExpressionStr(String());
}

void TSTColumnFilterEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (FColumn) FColumn->Changed(false);
}

TDataSource* TSTColumnFilterEh::ListSource() const { return FListLink->DataSource(); }

// The message is a warning only: the source is assigned in every case. It is held back while
// loading, so opening a stored form does not bring it up.
void TSTColumnFilterEh::SetListSource(TDataSource* Value) {
  TCustomDBGridEh* G = Grid();
  if (G && Value && G->ComponentState().Contains(csDesigning) && !G->ComponentState().Contains(csLoading) &&
      Value == G->DataSource())
    ShowMessage("The assignment of the same object to \"Column.StFilter.DataSource\" and \"Grid.DataSource\" \r"
                "properties can lead to malfunction of the component.\r"
                "Please make sure that it works correctly.");
  FListLink->SetDataSource(Value);
}

// Sets the filter from text and refreshes the grid. A text that does not parse raises in
// SetExpressionText, before anything is repainted.
void TSTColumnFilterEh::SetExpressionStr(const String& Value) {
  SetExpressionText(Value);
  if (TCustomDBGridEh* G = Grid()) {
    G->Invalidate();
    // Passing false moves the editor without reloading its text. While FInFilterListBox is set the
    // editor is left alone, since the change comes from its own list.
    if (G->FilterEdit() && G->FilterEdit()->Visible() && !FInFilterListBox) G->UpdateFilterEditor(false);
  }
}

// The opposite direction to SetExpressionText: the expression is given and the text is derived
// from it. GetExpressionAsText reads FExpression, so that must be assigned first; no
// display-to-data recoding takes place.
void TSTColumnFilterEh::SetExpression(const TSTFilterExpressionEh& Value) {
  FExpression = Value;
  FExpressionStr = GetExpressionAsText();
  TitleRowsChanged();
}

// Gives the list source's values for FListField, or for the column's own field if that is empty.
// The result is an empty pointer when there is no list source, when either dataset is closed, or
// when the field does not exist, so callers must test it.
TInterfacePtr<IMemTableDataFieldValueListEh> TSTColumnFilterEh::GetFieldValueList() {
  TCustomDBGridEh* G = Grid();
  TDataSource* LS = ListSource();
  TDataSet* DS = LS ? LS->DataSet() : nullptr;
  if (!G || !G->DataLink()->Active() || !DS || !DS->Active()) return {};
  const String Name = FListField.isEmpty() ? FColumn->FieldName() : FListField;
  if (!DS->FindField(Name)) return {};
  auto* V = new TDatasetFieldValueListEh();
  TInterfacePtr<IMemTableDataFieldValueListEh> List(V);
  V->SetFieldName(Name);
  V->SetDataSource(LS);
  return List;
}

// Decides how operands are read. A lookup column is a string because the user types the displayed
// text, not the key; a column with both key and pick lists is a string for the same reason, and is
// tested last so that it overrides the field's type. With no lookup and no field the present
// expression's type is kept.
TSTOperandTypeEh TSTColumnFilterEh::ColumnOperandType() {
  TSTOperandTypeEh T = FExpression.ExpressionType;
  if (FColumn->LookupParams()->LookupActive()) T = botString;
  else if (TField* F = FColumn->Field()) T = STFldTypeMapEh(F->DataType());
  if (FColumn->KeyList()->Count() > 0 && FColumn->PickList()->Count() > 0) T = botString;
  return T;
}

void TSTColumnFilterEh::ParseExpression(const String& Text, TSTFilterExpressionEh& Into) {
  // The type is set before the center is asked for the default operator, because the center is
  // given this expression.
  Into.ExpressionType = ColumnOperandType();
  TSTFilterDefaultOperatorEh Default = fdoAuto;
  if (TCustomDBGridEh* G = Grid())
    if (TDBGridEhCenter* C = G->ActualCenter()) Default = C->GetSTFilterDefaultOperator(G, FColumn, Into);
  ParseFilterExpressionText(Text, Into, Default);
}

void TSTColumnFilterEh::SetExpressionText(const String& Text) {
  // Parsed into a copy first: a text that does not parse leaves the filter in force as it was.
  TSTFilterExpressionEh E = FExpression;
  ParseExpression(Text, E);
  // Pick-list texts are recoded before lookup texts, both on the copy E. FExpressionStr keeps what
  // was typed: with picks Open, Closed and keys 1, 2, an operand Closed is held as 2 in
  // FExpression while the cell still shows Closed.
  if (!ListSource()) CheckRecodeKeyList(E, true);
  RecodeDisplayToData(E);
  FExpression = E;
  FExpressionStr = Text;
  TitleRowsChanged();
}

// Replaces displayed texts in both operands by the keys they stand for in the lookup list. Does
// nothing for a column without a lookup; if the list dataset is closed the operands stay as
// display text.
void TSTColumnFilterEh::RecodeDisplayToData(TSTFilterExpressionEh& E) {
  if (!(ListIsLookup() || FColumn->LookupParams()->LookupActive())) return;
  TDataSet* DS = CurrentListDataSet();
  if (!DS || !DS->Active()) return;
  const String ListField = CurrentListField(), KeyField = CurrentKeyField();
  TSpecRowEh* Spec = FColumn->DropDownSpecRow();
  auto Recode = [&](const Variant& V) -> Variant {
    // The special row is not a record of the list dataset, so its text is matched first and gives
    // its own value without a lookup.
    if (Spec && Spec->Visible() && VarSameValue(V, Variant(Spec->GetCellText(0)))) return Spec->Value();
    Variant R = DS->Lookup(ListField, V, KeyField);
    if (R.IsEmpty() && VarToStr(V).isEmpty()) return Null();
    return R.IsEmpty() ? Null() : R;
  };
  auto RecodeOperand = [&](TSTFilterOperatorEh& Op, Variant& Operand) {
    // An unused condition has no operand to recode.
    if (Op == foNon) return;
    if (Operand.IsArray()) {
      for (Integer I = VarArrayLowBound(Operand, 1); I <= VarArrayHighBound(Operand, 1); ++I)
        Operand.PutElement(I, Recode(Operand.GetElement(I)));
      return;
    }
    if (Operand.IsNull()) return;
    Operand = Recode(Operand);
    // An equality whose operand came out as Null becomes the null test. Other operators keep their
    // Null operand, and arrays return earlier and are not converted.
    if (Op == foEqual && Operand.IsNull()) Op = foNull;
  };
  RecodeOperand(E.Operator1, E.Operand1);
  RecodeOperand(E.Operator2, E.Operand2);
}

// Builds the text that the cell shows from FExpression. With a list source only the values are
// written, without an operator; otherwise each condition is written as operator and operand, the
// second one only if Relation is set.
String TSTColumnFilterEh::GetExpressionAsText() {
  const TSTFilterExpressionEh& E = FExpression;
  if (E.ExpressionType == botNon || E.Operator1 == foNon) return String();
  if (ListSource()) {
    if (E.Operand1.IsArray()) {
      QStringList Parts;
      // Quotes inside a value are doubled so the list can be split again: O'Neil and Smith give
      // 'O''Neil','Smith'.
      for (Integer I = VarArrayLowBound(E.Operand1, 1); I <= VarArrayHighBound(E.Operand1, 1); ++I)
        Parts << "'" + VarToStr(E.Operand1.GetElement(I)).replace(u'\'', QLatin1String("''")) + "'";
      return Parts.join(u',');
    }
    // A single operand is returned as it stands; SetKeyListValues relies on this, as it stores a
    // list already quoted and joined.
    return VarToStr(E.Operand1);
  }
  auto Condition = [](TSTFilterOperatorEh Op, const Variant& Operand) -> String {
    // The null tests carry no operand, so they must be caught before the general form, which would
    // append one.
    if (Op == foNull || Op == foEqualToNull) return "=Null";
    if (Op == foNotNull || Op == foNotEqualToNull) return "<>Null";
    if (Op == foIn || Op == foNotIn) {
      QStringList Parts;
      if (Operand.IsArray()) {
        for (Integer I = VarArrayLowBound(Operand, 1); I <= VarArrayHighBound(Operand, 1); ++I)
          Parts << STFilterOperandToText(Operand.GetElement(I), true);
      } else {
        // A single value under an In operator is written as a list of one.
        Parts << STFilterOperandToText(Operand, true);
      }
      return STFilterOperatorsStrMapEh[Op] + " (" + Parts.join(u',') + ")";
    }
    return STFilterOperatorsStrMapEh[Op] + " " + STFilterOperandToText(Operand, false);
  };
  String S = Condition(E.Operator1, E.Operand1);
  if (E.Relation != foNon) S += " " + STFilterOperatorsStrMapEh[E.Relation] + " " + Condition(E.Operator2, E.Operand2);
  return S;
}

// For a column with a key field the filter works on the chosen keys, not on the texts in the
// expression. FKeyValues is filled by SetKeyListValues and is Null after Clear.
Variant TSTColumnFilterEh::GetOperand1() {
  if (!CurrentKeyField().isEmpty()) return FKeyValues;
  return FExpression.Operand1;
}

namespace {
// Finds the column's field only if it is a lookup field of the grid's open dataset. Null for a
// closed dataset or another kind of field, which sends the callers on to the column's
// LookupParams.
TField* ColumnLookupField(TColumnEh* Column) {
  TCustomDBGridEh* G = Column->GetGrid();
  if (!G || !G->DataLink() || !G->DataLink()->Active() || !G->DataLink()->DataSet()) return nullptr;
  TField* F = G->DataLink()->DataSet()->FindField(Column->FieldName());
  return F && F->FieldKind() == fkLookup ? F : nullptr;
}
}  // namespace

// The source of the key is chosen in a fixed order: the filter's own property, then the lookup
// field, then LookupParams. CurrentListDataSet and CurrentListField follow the same order, so that
// the dataset and its field names belong together.
String TSTColumnFilterEh::CurrentKeyField() {
  if (!FKeyField.isEmpty()) return FKeyField;
  if (TField* F = ColumnLookupField(FColumn)) return F->LookupKeyFields();
  if (FColumn->LookupParams()->LookupActive()) return FColumn->LookupParams()->LookupKeyFieldNames();
  return String();
}

String TSTColumnFilterEh::CurrentDataField() {
  // This is the last fallback, although it is computed first: FDataField wins over it, then the
  // key fields of a lookup field.
  String Result =
      FColumn->LookupParams()->LookupActive() ? FColumn->LookupParams()->KeyFieldNames() : FColumn->FieldName();
  if (!FDataField.isEmpty()) return FDataField;
  if (TField* F = ColumnLookupField(FColumn)) Result = F->KeyFields();
  return Result;
}

TDataSet* TSTColumnFilterEh::CurrentListDataSet() {
  // A list source wins even if it has no dataset; the result is then null and the column's lookup
  // is not tried.
  if (ListSource()) return ListSource()->DataSet();
  if (TField* F = ColumnLookupField(FColumn)) return F->LookupDataSet();
  if (FColumn->LookupParams()->LookupActive()) return FColumn->LookupParams()->LookupDataSet();
  return nullptr;
}

String TSTColumnFilterEh::CurrentListField() {
  if (!FListField.isEmpty()) return FListField;
  if (TField* F = ColumnLookupField(FColumn)) return F->LookupResultField();
  if (FColumn->LookupParams()->LookupActive()) return FColumn->LookupParams()->LookupDisplayFieldName();
  return String();
}

// Key field, dataset and display field are all needed to translate between key and text; with one
// missing, operands are taken as they are.
bool TSTColumnFilterEh::ListIsLookup() {
  return !CurrentKeyField().isEmpty() && CurrentListDataSet() && !CurrentListField().isEmpty();
}

// Sets a filter from chosen keys: the expression holds the display text for the cell, while
// FKeyValues holds the keys that GetOperand1 returns. Null keys clear the filter.
void TSTColumnFilterEh::SetKeyListValues(const String& AText, const Variant& KeyVals) {
  SetExpressionStr(String());
  if (KeyVals.IsNull()) {
    FKeyValues = Null();
    return;
  }
  // Copied after the reset above, so the new condition is built on the cleared expression and not
  // on the former one.
  TSTFilterExpressionEh E = FExpression;
  E.ExpressionType = botString;
  E.Operator1 = foIn;
  E.Operand1 = AText;
  SetExpression(E);
  FKeyValues = KeyVals;
}

// Turns the texts ticked in a list into keys by looking each one up in the list source. Needs an
// open list and FListField, otherwise the filter stays as it was; an empty Values clears it.
void TSTColumnFilterEh::SetKeysFromListValues(TStrings* Values) {
  if (!FListLink->Active() || FListField.isEmpty()) return;
  TDataSet* DS = ListSource()->DataSet();
  // Without a key field the display value serves as its own key.
  const String ResultField = FKeyField.isEmpty() ? FListField : FKeyField;
  std::vector<Variant> Keys;
  QStringList Texts;
  for (Integer I = 0; I < Values->Count(); ++I) {
    const String V = Values->Strings(I);
    // Keys are kept as strings, in the same order as the texts.
    Keys.push_back(Variant(VarToStr(DS->Lookup(FListField, Variant(V), ResultField))));
    Texts << "'" + QString(V).replace(u'\'', QLatin1String("''")) + "'";
  }
  SetKeyListValues(Texts.join(u','), Keys.empty() ? Null() : VarArrayOf(Keys));
}

// Translates operands between the column's pick texts and its keys by position. With picks Open,
// Closed and keys 1, 2, Closed has index 1 and becomes 2; with DisplayToData false, 2 becomes
// Closed again. Does nothing unless both lists have entries.
void TSTColumnFilterEh::CheckRecodeKeyList(TSTFilterExpressionEh& E, bool DisplayToData) {
  TStrings* Keys = FColumn->KeyList();
  TStrings* Picks = FColumn->PickList();
  if (Keys->Count() == 0 || Picks->Count() == 0) return;
  TStrings* From = DisplayToData ? Picks : Keys;
  TStrings* To = DisplayToData ? Keys : Picks;
  auto Recode = [&](const Variant& V) -> Variant {
    if (V.IsNull()) return V;
    const Integer I = From->IndexOf(VarToStr(V));
    // A value that is not listed, or whose position lies past the end of a shorter second list, is
    // kept unchanged.
    return I >= 0 && I < To->Count() ? Variant(To->Strings(I)) : V;
  };
  auto RecodeOperand = [&](TSTFilterOperatorEh Op, Variant& Operand) {
    // This test depends on the order of the operator enumeration: operators declared before
    // foEqual or after foNotIn keep their operand. An operator added to the enumeration must be
    // placed with this in mind.
    if (Op < foEqual || Op > foNotIn) return;
    if (Operand.IsArray()) {
      for (Integer I = VarArrayLowBound(Operand, 1); I <= VarArrayHighBound(Operand, 1); ++I)
        Operand.PutElement(I, Recode(Operand.GetElement(I)));
    } else {
      Operand = Recode(Operand);
    }
  };
  RecodeOperand(E.Operator1, E.Operand1);
  RecodeOperand(E.Operator2, E.Operand2);
}

// Gives the operand as a user would type it: keys are first looked up as display texts if the list
// is a lookup and open, then each value is quoted where needed.
String TSTColumnFilterEh::GetOperandAsString(TSTFilterOperatorEh Operator, const Variant& AOperand) {
  Variant Operand = AOperand;
  if (ListIsLookup() && !Operand.IsNull()) {
    TDataSet* DS = CurrentListDataSet();
    if (DS && DS->Active()) {
      auto ToDisplay = [&](const Variant& Key) { return DS->Lookup(CurrentKeyField(), Key, CurrentListField()); };
      if (Operand.IsArray()) {
        for (Integer I = VarArrayLowBound(Operand, 1); I <= VarArrayHighBound(Operand, 1); ++I)
          Operand.PutElement(I, ToDisplay(Operand.GetElement(I)));
      } else {
        Operand = ToDisplay(Operand);
      }
    }
  }
  // Quotes only texts that would be misread when parsed back: a comma inside an In list, a blank
  // at either end, a leading quote, or a closing word OR or AND. Thus A,B becomes 'A,B' under foIn
  // but stays A,B under foEqual.
  auto Quote = [Operator](const String& T) -> String {
    const String U = T.toUpper();
    const bool Need = ((Operator == foIn || Operator == foNotIn) && T.contains(u',')) || T.startsWith(u' ') ||
                      T.startsWith(u'\'') || T.endsWith(u' ') || U.endsWith(QLatin1String(" OR")) ||
                      U.endsWith(QLatin1String(" AND")) || U == QLatin1String("OR") || U == QLatin1String("AND");
    return Need ? "'" + QString(T).replace(u'\'', QLatin1String("''")) + "'" : T;
  };
  if (Operand.IsArray()) {
    QStringList Parts;
    for (Integer I = VarArrayLowBound(Operand, 1); I <= VarArrayHighBound(Operand, 1); ++I)
      Parts << Quote(VarToStr(Operand.GetElement(I)));
    return Parts.join(u',');
  }
  return Quote(VarToStr(Operand));
}

// ==== TSTDBGridEhFilter ===========================================================================================

TSTDBGridEhFilter::TSTDBGridEhFilter(TCustomDBGridEh* AGrid) : FGrid(AGrid) {
  FFont = std::make_unique<TFont>();
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  // Runs with the change handler already attached; RefreshFont masks it, so copying the grid's
  // font does not switch ParentFont off.
  RefreshFont();
}

TSTDBGridEhFilter::~TSTDBGridEhFilter() = default;

// Carries over only Visible and Local. Colours, font, row size and location of the target are not
// touched, which also holds for SetSTFilter on the grid.
void TSTDBGridEhFilter::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSTDBGridEhFilter*>(Source)) {
    SetVisible(S->FVisible);
    FLocal = S->FLocal;
    return;
  }
  TPersistent::Assign(Source);
}

TFont* TSTDBGridEhFilter::DefaultFont() { return FGrid->Font(); }

TColor TSTDBGridEhFilter::GetColor() {
  if (FColor != clDefault) return FColor;
  // The default is mixed on each call, so it follows a later change of the grid's fixed colour.
  return MixColorsEh(ColorToRGB(clWindow), ColorToRGB(FGrid->FixedColor()), 8);
}

TColor TSTDBGridEhFilter::GetHorzLineColor() {
  return FHorzLineColor != clDefault ? FHorzLineColor : FGrid->GridLineParams()->GetDarkColor();
}

TColor TSTDBGridEhFilter::GetVertLineColor() {
  return FVertLineColor != clDefault ? FVertLineColor : FGrid->GridLineParams()->GetDarkColor();
}

// Measures with the filter's own font on the grid's shared canvas, whose font is therefore saved
// and put back.
Integer TSTDBGridEhFilter::RowFullRowHeight() {
  TCanvas* C = FGrid->LayoutCanvas();
  TFont Saved;
  Saved.Assign(C->Font());
  C->Font()->Assign(FFont.get());
  const Integer TextH = C->TextHeight("Wg");
  C->Font()->Assign(&Saved);
  // Either setting makes the height explicit and the larger result wins. With RowLines 2, text
  // height 13, interlinear 4 and RowHeight 20 it is max(20, 30) = 30; with RowHeight 40 it is 40.
  if (FRowHeight != 0 || FRowLines != 0)
    return std::max(FRowHeight, FRowLines * TextH + FGrid->Interlinear());
  // With a font of the grid's size the filter row matches the data rows.
  if (FFont->Size() == FGrid->Font()->Size() && FGrid->StdDefaultRowHeight() > 0) return FGrid->StdDefaultRowHeight();
  return TextH + FGrid->Interlinear();
}

void TSTDBGridEhFilter::UpdateInplaceEditorButtonHeight() {
  const Integer H = RowFullRowHeight();
  const Integer W = DefaultEditButtonWidthEh();
  // A row higher than one and a half button widths, rounded up, gets a button of standard height;
  // a lower row has it filled. For a width of 17 the limit is (51 + 1) / 2 = 26: a row of 26 is
  // filled, one of 27 is not.
  FInplaceEditorButtonHeight = H > (W * 3 + 1) / 2 ? DefaultEditButtonHeightEh(W, FGrid->Flat()) : H;
}

// Follows the grid's column defaults until a value of its own has been set.
TEditButtonDrawBackTimeEh TSTDBGridEhFilter::FilterButtonDrawBackTime() {
  return FFilterButtonDrawBackTimeStored ? FFilterButtonDrawBackTime
                                         : FGrid->ColumnDefValues()->EditButtonDrawBackTime();
}

void TSTDBGridEhFilter::SetFilterButtonDrawBackTime(TEditButtonDrawBackTimeEh Value) {
  if (FFilterButtonDrawBackTimeStored && FFilterButtonDrawBackTime == Value) return;
  FFilterButtonDrawBackTime = Value;
  FFilterButtonDrawBackTimeStored = true;
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetFilterButtonDrawBackTimeStored(bool Value) {
  if (Value == FFilterButtonDrawBackTimeStored) return;
  // Switching to an own value starts from the inherited one, so the look does not change at that
  // moment.
  if (Value) FFilterButtonDrawBackTime = FGrid->ColumnDefValues()->EditButtonDrawBackTime();
  FFilterButtonDrawBackTimeStored = Value;
  FGrid->Invalidate();
}

// The empty bracket asks the grid for a new layout. Settings that alter the row's size or place
// use it; colours and button drawing need only a repaint.
void TSTDBGridEhFilter::LayoutChanged() {
  FGrid->BeginLayout();
  FGrid->EndLayout();
}

void TSTDBGridEhFilter::SetColor(TColor Value) {
  // The comma operator keeps the repaint inside the condition, so setting the same value again
  // costs nothing. The short setters below work alike.
  if (FColor != Value) FColor = Value, FGrid->Invalidate();
}
void TSTDBGridEhFilter::SetHorzLineColor(TColor Value) {
  if (FHorzLineColor != Value) FHorzLineColor = Value, FGrid->Invalidate();
}
void TSTDBGridEhFilter::SetVertLineColor(TColor Value) {
  if (FVertLineColor != Value) FVertLineColor = Value, FGrid->Invalidate();
}
void TSTDBGridEhFilter::SetFilterButtonDrawTime(TDBGridFilterButtonDrawTimeEh Value) {
  if (FFilterButtonDrawTime != Value) FFilterButtonDrawTime = Value, FGrid->Invalidate();
}
void TSTDBGridEhFilter::SetLocation(TSTFilterLocationEh Value) {
  if (FLocation == Value) return;
  FLocation = Value;
  // The in-place editor works only in the row under the title, so it is closed before the new
  // layout.
  if (FLocation != stflUnderTitleFilterEh) FGrid->StopFilterEditing();
  LayoutChanged();
}
void TSTDBGridEhFilter::SetRowHeight(Integer Value) {
  if (FRowHeight != Value) FRowHeight = Value, LayoutChanged();
}
void TSTDBGridEhFilter::SetRowLines(Integer Value) {
  if (FRowLines != Value) FRowLines = Value, LayoutChanged();
}
void TSTDBGridEhFilter::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Turning ParentFont on copies the grid's font at once; turning it off leaves the present font,
  // as RefreshFont then returns early.
  RefreshFont();
  FGrid->Invalidate();
}

void TSTDBGridEhFilter::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Editing ends before the layout changes, and the text still in the editor is stored on the way.
  if (!Value) FGrid->StopFilterEditing();
  LayoutChanged();
  // The data rows move when the filter row comes or goes, so an open data editor must be placed
  // anew.
  if (FGrid->EditorMode()) FGrid->InvalidateEditor();
}

// A change made by the user breaks the tie to the grid's font. Loading a stored font must not do
// so, and changes made by RefreshFont are ignored altogether.
void TSTDBGridEhFilter::FontChanged(TObject*) {
  if (FFontChanging) return;
  if (!FGrid->ComponentState().Contains(csLoading)) FParentFont = false;
  LayoutChanged();
}

void TSTDBGridEhFilter::RefreshFont() {
  if (!FParentFont) return;
  FFontChanging = true;
  // The guard resets the flag even if the copy raises; a flag left set would make FontChanged
  // ignore every later change.
  auto Done = ScopeGuard([this] { FFontChanging = false; });
  FFont->Assign(FGrid->Font());
  // The colour is set while the flag is still up, since it fires the font's change event too.
  if (!TStyleManager::IsCustomStyleActive()) FFont->SetColor(clBlue);
}

// ==== TInplaceFilterEditEh ========================================================================================

TInplaceFilterEditEh::TInplaceFilterEditEh(TComponent* AOwner) : TDBComboBoxEh(AOwner) {
  // Tab and Enter must reach this control's own key handlers instead of being taken by the form
  // for moving focus or pressing the default button.
  SetWantTabs(true);
  SetWantReturns(true);
}

TRect TInplaceFilterEditEh::GetEditRect() {
  TRect R = TDBComboBoxEh::GetEditRect();
  R.Top += 1;
  if (Grid() && Grid()->UseRightToLeftAlignment())
    R.Left += 1;
  else
    R.Right -= 1;
  return R;
}

// Reports the wheel as handled whatever the base class says, so that it does not go on to the
// parent and scroll the grid. DoMouseWheelUp does the same.
bool TInplaceFilterEditEh::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  TDBComboBoxEh::DoMouseWheelDown(Shift, MousePos);
  return true;
}

bool TInplaceFilterEditEh::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  TDBComboBoxEh::DoMouseWheelUp(Shift, MousePos);
  return true;
}

TCustomDBGridEh* TInplaceFilterEditEh::Grid() const { return dynamic_cast<TCustomDBGridEh*>(Owner()); }

void TInplaceFilterEditEh::CloseUp(bool Accept) {
  // While a list command is running the list has to stay open, so requests to close it are
  // dropped.
  if (!FColumn || !FColumn->STFilter()->FInFilterListBox) TDBComboBoxEh::CloseUp(Accept);
}

void TInplaceFilterEditEh::DropDown(TEditButtonEh* EditButton) {
  // The list opens with no item selected, whatever was picked last.
  SetItemIndex(-1);
  TDBComboBoxEh::DropDown(EditButton);
}

// Steps to another value in the list, passing over items that are not data, such as commands. From
// index -1 with commands at 0 and 1 and data at 2, going forward selects 2. If no data item
// follows, the selection stays.
void TInplaceFilterEditEh::SelectNextValue(bool IsPrior) {
  if (ReadOnly()) return;
  const Integer Old = ItemIndex();
  Integer I = Old;
  auto IsData = [this](Integer J) {
    return dynamic_cast<TPopupListboxItemEhData*>(Items()->Objects(J)) != nullptr;
  };
  if (!IsPrior) {
    for (Integer J = std::max(0, Old + 1); J < Items()->Count(); ++J)
      if (IsData(J)) {
        I = J;
        break;
      }
  } else {
    Integer Found = -1;
    for (Integer J = std::min(Old, Items()->Count()) - 1; J > 0; --J)
      if (IsData(J)) {
        Found = J;
        break;
      }
    if (Found >= 0) I = Found;
    else if (Old >= Items()->Count()) I = -1;
  }
  if (I != Old) {
    SetItemIndex(I);
    SelectAll();
  }
}

void TInplaceFilterEditEh::DoGetItemsList() {
  Items()->Clear();
  if (OnGetItemsList) OnGetItemsList(this);
}

// With the list closed the grid sees the key first and may move to another cell; a zero key then
// keeps the base class from using it again. With the list open the keys belong to the list.
void TInplaceFilterEditEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBGridEh* G = Grid();
  if (G && !ListVisible() && G->FilterEditKeyDown(Key, Shift)) {
    Key = 0;
    return;
  }
  TDBComboBoxEh::KeyDown(Key, Shift);
}

void TInplaceFilterEditEh::KeyPress(Char& Key) {
  // The Tab character arrives after KeyDown has dealt with the key, and must not be passed on as
  // text.
  if (Key == u'\t') {
    Key = QChar();
    return;
  }
  TDBComboBoxEh::KeyPress(Key);
}

void TInplaceFilterEditEh::Change() {
  TDBComboBoxEh::Change();
  TCustomDBGridEh* G = Grid();
  // FColumn is null while the editor is being loaded or hidden, so the texts set then are not
  // stored as if typed.
  if (!G || !FColumn || !Visible()) return;
  if (Text() != FColumn->STFilter()->ExpressionStr()) G->FilterEditorChanged();
}

// ==== the grid's filter row =======================================================================================

TCustomDBEditEh* TCustomDBGridEh::CreateFilterEdit() { return new TInplaceFilterEditEh(this); }

void TCustomDBGridEh::SetSTFilter(TSTDBGridEhFilter* Value) { FSTFilter->Assign(Value); }

// Takes a column index, where -1 and other values out of range give false. Whether the filter row
// as a whole is visible is not tested here; StartFilterEditing and UpdateFilterEditor do that
// themselves.
bool TCustomDBGridEh::IsFilterCellEditable(Integer Index) {
  if (Index < 0 || Index >= Columns()->Count()) return false;
  TColumnEh* C = Columns()->Items(Index);
  return C->Visible() && C->STFilter() && C->STFilter()->Visible() && FSTFilter &&
         FSTFilter->Location() == stflUnderTitleFilterEh;
}

String TCustomDBGridEh::GetFilterCellText(Integer Index) {
  if (Index < 0 || Index >= Columns()->Count() || !Columns()->Items(Index)->STFilter()) return String();
  return Columns()->Items(Index)->STFilter()->ExpressionStr();
}

void TCustomDBGridEh::SetFilterEditMode(bool Value) {
  // This test also ends the recursion: UpdateFilterEditor may call here with false when the mode
  // is already off.
  if (Value == FFilterEditMode) return;
  if (Value) StartFilterEditing(SelectedIndex());
  else StopFilterEditing();
}

// The filter row is the last one above the data: with TopDataOffset 2 it is row 1.
bool TCustomDBGridEh::CellIsInFilterRow(Integer Row) { return Row + 1 == TopDataOffset(); }

// Opens the filter editor in the given column, or moves it there. A column that cannot be edited
// leaves everything as it was.
void TCustomDBGridEh::StartFilterEditing(Integer Index) {
  if (!FSTFilter || !FSTFilter->Visible() || !IsFilterCellEditable(Index) ||
      FSTFilter->Location() != stflUnderTitleFilterEh)
    return;
  // Pending changes of the current record are posted or dropped first. If posting raises, filter
  // editing has not begun and no state has changed.
  if (DataLink()->Active()) DataLink()->DataSet()->CheckBrowseMode();
  // The editor is created on first use and then serves all columns; ShowFilterEditorForColumn
  // loads it for each.
  if (!FFilterEdit) {
    FFilterEdit = CreateFilterEdit();
    auto* E = static_cast<TInplaceFilterEditEh*>(FFilterEdit);
    E->SetBorderStyle(bsNone);
    E->Font()->Assign(FSTFilter->Font());
    E->SetColor(FSTFilter->GetColor());
    E->OnKeyPress = [this](TObject* Sender, Char& Key) { FilterEditKeyPress(Sender, Key); };
    E->OnExit = [](TObject*) {};
    E->SetVisible(false);
    E->SetParent(this);
    E->SetFlat(Flat());
    E->DropDownBox()->SetSizable(true);
  }
  // Set at each start, because the button setting may have changed since the editor was created.
  FFilterEdit->EditButton()->SetStyle(FSTFilter->FilterButtonDrawBackTime() == edbtAlwaysEh ? ebsDropDownEh
                                                                                            : ebsAltDropDownEh);
  // Must come before FFilterCol changes: HideFilterEditor stores the text into the column
  // FFilterCol names, so in the other order the old text would land in the new column.
  if (FFilterCol >= 0 && FFilterCol != Index && FFilterEdit->Visible()) HideFilterEditor();
  FFilterCol = Index;
  // Set before UpdateFilterEditor, which would otherwise end the editing at once.
  FFilterEditMode = true;
  HideEditor();
  {
    BeginLayout();
    auto End = ScopeGuard([this] { EndLayout(); });
    SetSelectedIndex(Index);
  }
  InvalidateRow(TopDataOffset() - 1);
  InvalidateRow(Row());
  UpdateFilterEditor(true);
}

// The filter editor's steps are the named operations' (FilterEditorAllowed, ShowFilterEditorForColumn,
// ApplyFilterEditorText), so that a descendant overriding one of them changes the filter row's behaviour.
bool TCustomDBGridEh::CanFilterEditorShow() { return FilterEditorAllowed(); }

// Brings the editor into line with the grid's state: places, shows, hides or leaves it. With
// Select true the text is also loaded again from the column's filter and selected; with false the
// typed text is kept.
void TCustomDBGridEh::UpdateFilterEditor(bool Select) {
  if (!FSTFilter || FSTFilter->UpdateCount() >= 1) return;
  // If the row was hidden or moved, or the column is no longer editable, the edit mode itself
  // ends.
  if (!FSTFilter->Visible() || FSTFilter->Location() != stflUnderTitleFilterEh || !IsFilterCellEditable(FFilterCol) ||
      !FFilterEditMode) {
    SetFilterEditMode(false);
    return;
  }
  if (!FFilterEdit) return;
  TRect R;
  if (RowPanelActive()) {
    // The column's place inside the filter row's one cell.
    R = RowPanelColumnRect(Columns()->Items(FFilterCol), CellRect(FIndicatorOffset, TopDataOffset() - 1, false),
                           false);
  } else {
    R = CellRect(DataToRawColumn(FFilterCol), TopDataOffset() - 1, false);
  }
  // The first column's cell is wider by the group levels' indent and the detail panel's sign; the editor
  // keeps to the column's own part, as the data editor does.
  if (VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Columns()->Items(FFilterCol)) {
    if (GroupingRowsActive() && FDataGrouping->GroupDataTree()->FlatVisibleCount() > 0)
      R.Left += FExtraFirstColumnWidth;
    if (FRowDetailPanel->Active()) R.Left += 18;
  }
  R.Left += 1;
  TSTColumnFilterEh* F = Columns()->Items(FFilterCol)->STFilter();
  // During a list command only the place is updated; hiding, reloading or focusing the editor
  // would disturb the open list.
  if (F->FInFilterListBox) {
    FFilterEdit->SetBoundsRect(R);
    return;
  }
  if (!CanFilterEditorShow()) {
    HideFilterEditor();
    return;
  }
  if (Select) PrepareFilterEditor(FFilterCol);
  FFilterEdit->SetBoundsRect(R);
  FFilterEdit->SetVisible(true);
  // Focus is taken only when the grid or its data editor is in use, so an update does not pull it
  // away from another control.
  if (HandleAllocated() && FFilterEditMode && !FSearchEditorMode && (Focused() || EditorVisible()))
    FFilterEdit->SetFocus();
  if (Select) FFilterEdit->SelectAll();
  if (HandleAllocated()) FFilterEdit->Perform(EM_SCROLLCARET, 0, 0);
}

void TCustomDBGridEh::PrepareFilterEditor(Integer Index) { ShowFilterEditorForColumn(Index); }

// Loads the shared editor with one column's filter text, handlers and list size.
void TCustomDBGridEh::ShowFilterEditorForColumn(Integer Index) {
  auto* E = dynamic_cast<TInplaceFilterEditEh*>(FFilterEdit);
  if (!E || Index < 0 || Index >= Columns()->Count()) return;
  TColumnEh* C = Columns()->Items(Index);
  TSTColumnFilterEh* F = C->STFilter();
  E->FColumn = nullptr;  // no change notices while it is loaded
  E->Items()->Clear();
  E->OnCloseUp = [this](TObject* S, bool A) { FilterEditCloseUp(S, A); };
  E->OnClosingUp = [this](TObject* S, bool& A) { FilterEditClosingUp(S, A); };
  E->OnGetItemsList = [this](TObject* S) { FilterEditGetItemsList(S); };
  E->SetText(String());
  E->EditButton()->SetVisible(true);
  E->DropDownBox()->SetSizable(true);
  E->SetText(F->ExpressionStr());
  // A column whose list size has not been kept yet starts at width 100 and 17 rows.
  E->DropDownBox()->SetWidth(F->DropDownListWidth() > 0 ? F->DropDownListWidth() : 100);
  E->DropDownBox()->SetRows(F->DropDownListRows() > 0 ? F->DropDownListRows() : 17);
  // Attached last: from here on Change reports typing to this column's filter.
  E->FColumn = C;
}

void TCustomDBGridEh::StoreFilterEditorText(Integer Index) { ApplyFilterEditorText(Index); }

// Parses the editor's text into the column's filter and raises if it does not parse. The grid's
// data is not filtered here; that is left to ApplyFilter.
void TCustomDBGridEh::ApplyFilterEditorText(Integer Index) {
  if (Index < 0 || Index >= Columns()->Count() || !FFilterEdit) return;
  TColumnEh* C = Columns()->Items(Index);
  if (C->FieldName().isEmpty()) return;
  // Unchanged text is not parsed again, so an expression set from code or from a list of keys
  // survives merely visiting the cell.
  if (C->STFilter()->ExpressionStr() == FFilterEdit->Text()) return;
  C->STFilter()->SetExpressionText(FFilterEdit->Text());
}

void TCustomDBGridEh::FilterEditorChanged() {
  if (FFilterCol < 0) return;
  // While the user types, a text that does not parse yet ("In", "~ 'ab") keeps the filter in force; the
  // error is shown when the text is stored for good (Enter, leaving the cell, applying).
  try {
    // A failed parse leaves the column's expression and text alone, so the next keystroke simply
    // tries again with the longer text.
    StoreFilterEditorText(FFilterCol);
  } catch (const Exception&) {
  }
}

void TCustomDBGridEh::StopFilterEditing() {
  if (FSTFilter && FSTFilter->UpdateCount() > 0) return;
  if (FFilterEditMode) {
    // Cleared before the editor is hidden, so an update called meanwhile does not show it again.
    FFilterEditMode = false;
    InvalidateRow(TopDataOffset() - 1);
    InvalidateRow(Row());
  }
  HideFilterEditor();
  // A grid that keeps its data editor open gets it back once the filter editor is gone.
  if (FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode && !FDestroying) ShowEditor();
}

// Hides the editor and stores its text into the column FFilterCol names. If it is already hidden
// nothing is stored.
void TCustomDBGridEh::HideFilterEditor() {
  auto* E = dynamic_cast<TInplaceFilterEditEh*>(FFilterEdit);
  if (!E) return;
  E->FColumn = nullptr;
  if (!E->Visible()) return;
  // The grid takes the focus before the editor vanishes, so the focus does not fall to some other
  // control.
  if (Visible() && CanFocus() && E->Focused() && !FDestroying) SetFocus();
  E->SetVisible(false);
  if (FFilterCol >= 0 && FFilterCol < Columns()->Count()) {
    const Integer Col = FFilterCol;
    InvalidateCell(DataToRawColumn(Col), TopDataOffset() - 1);
    // Stored last: a text that does not parse raises from here with the editor already hidden and
    // the former filter still in force.
    StoreFilterEditorText(Col);
  }
}

// Moves to the next editable cell, wrapping at the ends. With Jump the search starts outside the
// row, so Forward names the search direction and not the way the cell moves: true finds the first
// editable cell, false the last.
bool TCustomDBGridEh::MoveFilterCell(bool Forward, bool Jump) {
  const Integer N = Columns()->Count();
  if (N == 0) return false;
  Integer I = Jump ? (Forward ? -1 : N) : FFilterCol;
  // N steps visit each column once, the current one last. With 4 columns and FFilterCol 1, going
  // forward tries 2, 3, 0, 1.
  for (Integer Step = 0; Step < N; ++Step) {
    I += Forward ? 1 : -1;
    if (!Jump) {
      if (I >= N) I = 0;
      if (I < 0) I = N - 1;
    } else if (I < 0 || I >= N) {
      break;
    }
    if (IsFilterCellEditable(I)) {
      // Stored before moving, so a text that does not parse raises while the editor is still in
      // its cell.
      StoreFilterEditorText(FFilterCol);
      StartFilterEditing(I);
      return true;
    }
  }
  return false;
}

// Returns true if the key is used up here, false if the editor should treat it as usual.
bool TCustomDBGridEh::FilterEditKeyDown(Word& Key, TShiftState Shift) {
  // Alt with an arrow opens or closes the editor's list.
  if (!FFilterEdit || Shift.Contains(ssAlt)) return false;
  const bool RTL = UseRightToLeftAlignment();
  // In a right-to-left grid the arrows are swapped, so the cases below can think in column order.
  if (RTL && Key == VK_LEFT) Key = VK_RIGHT;
  else if (RTL && Key == VK_RIGHT) Key = VK_LEFT;
  const bool Ctrl = Shift.Contains(ssCtrl);
  const Integer Len = FFilterEdit->Text().size();
  const Integer SelStart = FFilterEdit->SelStart(), SelLen = FFilterEdit->SelLength();
  // The arrows leave the cell only when the caret stands at that edge with nothing selected;
  // otherwise they move within the text.
  const bool AtStart = SelStart == 0 && SelLen == 0, AtEnd = SelStart >= Len && SelLen == 0;
  switch (Key) {
    case VK_TAB:
      if (!FOptions.Contains(dgTabs)) return false;
      MoveFilterCell(!Shift.Contains(ssShift), false);
      return true;
    case VK_LEFT:
      // The comma operator gives true whatever the move returned, so the key is consumed even if
      // there is no cell to go to.
      if (Ctrl) return MoveFilterCell(true, true), true;
      if (AtStart) return MoveFilterCell(false, false), true;
      return false;
    case VK_RIGHT:
      if (Ctrl) return MoveFilterCell(false, true), true;
      if (AtEnd) return MoveFilterCell(true, false), true;
      return false;
    case VK_HOME:
      // Only the start of the selection counts, so with the whole text selected Home goes straight
      // to the first cell, while End first goes to the editor unless the text is empty.
      if (Ctrl || SelStart == 0) return MoveFilterCell(true, true), true;
      return false;
    case VK_END:
      if (Ctrl || SelStart >= Len) return MoveFilterCell(false, true), true;
      return false;
    case VK_DOWN:
      if (!DataLink()->Active()) return false;
      StoreFilterEditorText(FFilterCol);
      SetSelectedIndex(FFilterCol);
      // Goes down to the first record in view: with ActiveRecord 3 it moves by -3. With Ctrl the
      // current record is kept.
      if (!Ctrl) DataLink()->MoveBy(ViewScrollMemTable() ? TopRow() - Row() : -DataLink()->ActiveRecord());
      StopFilterEditing();
      return true;
    case VK_UP:
      // Plain Up is used up without effect; with Shift or Ctrl it goes to the editor.
      return Shift.Empty();
    case VK_F2:
      FFilterEdit->SetSelStart(Len);
      FFilterEdit->SetSelLength(0);
      return true;
    default:
      return false;
  }
}

void TCustomDBGridEh::FilterEditKeyPress(TObject*, Char& Key) {
  auto* E = dynamic_cast<TInplaceFilterEditEh*>(FFilterEdit);
  if (!E) return;
  if (Key == u'\r') {
    Key = QChar();
    // Enter stores the text and filters the data; ApplyFilter does both.
    ApplyFilter();
    return;
  }
  // Ctrl+Space carries out the highlighted list item while the list stays open, so several can be
  // ticked in turn. Items that would close the list are passed over. A negative GetKeyState means
  // that the key is down.
  if (Key == u' ' && GetKeyState(VK_CONTROL) < 0 && E->ListVisible() && E->FColumn) {
    auto* PF = dynamic_cast<TPopupListboxFormEh*>(E->PopupListbox());
    TCustomListboxEh* LB = PF ? PF->ListGrid() : nullptr;
    const Integer I = LB ? LB->ItemIndex() : -1;
    if (I < 0 || I >= E->Items()->Count()) return;
    auto* Item = dynamic_cast<TPopupListboxItemEh*>(E->Items()->Objects(I));
    if (!Item || Item->CloseOnExecute(LB, I)) return;
    E->FColumn->STFilter()->FEnterNotClearData = true;
    Item->Execute(LB, I, TPoint{-1, -1}, TShiftState{ssCtrl});
    // Set again after Execute, so the highlight stays on the same item.
    LB->SetItemIndex(I);
    Key = QChar();
  }
}

// Runs as the list closes: keeps the size the user gave it and carries out the chosen item.
void TCustomDBGridEh::FilterEditClosingUp(TObject*, bool& Accept) {
  auto* E = dynamic_cast<TInplaceFilterEditEh*>(FFilterEdit);
  if (!E || !E->FColumn) return;
  TSTColumnFilterEh* F = E->FColumn->STFilter();
  F->FPopupListboxDownIndex = -1;
  if (FFilterEditMode && E->Visible()) {
    if (auto* PF = E->PopupListbox()) {
      // Kept in the column's filter, from where ShowFilterEditorForColumn sizes the list next
      // time. A client height of 200 with items of 16 gives 12 rows; the least is 1.
      F->SetDropDownListWidth(PF->Width());
      auto* LF = dynamic_cast<TPopupListboxFormEh*>(PF);
      if (LF && LF->ItemHeight() > 0) F->SetDropDownListRows(std::max(1, LF->ListGrid()->ClientHeight() / LF->ItemHeight()));
    }
  }
  if (Accept) {
    auto* PF = dynamic_cast<TPopupListboxFormEh*>(E->PopupListbox());
    TCustomListboxEh* LB = PF ? PF->ListGrid() : nullptr;
    const Integer I = LB ? LB->ItemIndex() : -1;
    if (I >= 0 && I < E->Items()->Count())
      if (auto* Item = dynamic_cast<TCustomListboxItemEh*>(E->Items()->Objects(I)))
        Item->Execute(LB, I, TPoint{-1, -1}, TShiftState());
    // The item has done its own work by now, so the combo box must not accept the choice a second
    // time.
    Accept = false;
  }
  F->FEnterNotClearData = false;
}

void TCustomDBGridEh::FilterEditCloseUp(TObject*, bool Accept) {
  if (Accept && ActualCenter()->FilterEditCloseUpApplyFilter()) ApplyFilter();
}

// Stores the open editor's text, then filters through the handler if there is one, otherwise
// through DefaultApplyFilter. A text that does not parse raises at the first step, before any
// filtering.
void TCustomDBGridEh::ApplyFilter() {
  if (FFilterEditMode && FFilterEdit && FFilterEdit->Visible()) StoreFilterEditorText(FFilterCol);
  const Integer OldLeft = LeftCol();
  // The guard runs even if filtering raises. It restores the horizontal scroll position where that
  // column still exists among the scrolling ones, and reloads the editor from the filter.
  auto Refresh = ScopeGuard([this, OldLeft] {
    if (OldLeft >= FixedColCount() && OldLeft < ColCount()) SetLeftCol(OldLeft);
    UpdateFilterEditor(true);
    Invalidate();
  });
  if (OnApplyFilter) OnApplyFilter(this);
  else DefaultApplyFilter();
}

// The lock covers only the filtering and is released at the inner brace, so the scroll bars are
// then set from the final row count.
void TCustomDBGridEh::DefaultApplyFilter() {
  {
    BeginUpdateLock();
    auto End = ScopeGuard([this] { EndUpdateLock(); });
    if (TDBGridEhCenter* C = ActualCenter()) C->ApplyFilter(this);
  }
  UpdateScrollBars();
  Invalidate();
}

void TCustomDBGridEh::ClearFilter() {
  // Must come first: it stores the editor's text, which the loop then clears. In the other order
  // the old text would be written back when the editor closed. The data is not filtered again
  // until ApplyFilter is called.
  StopFilterEditing();
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (TSTColumnFilterEh* F = Columns()->Items(I)->STFilter()) F->Clear();
  Invalidate();
}

// Defaults here decide what is left out of a stored form, so they must equal the fields' initial
// values: a property equal to its default is not written and comes back with the initial value.
PUBLISHED_BEGIN(TSTDBGridEhFilter)
  PUBLISH_PROPERTY(Color, &TSTDBGridEhFilter::Color, &TSTDBGridEhFilter::SetColor)
      .Type(TColorTypeInfo()).Default(clDefault);
  PUBLISH_PROPERTY(FilterButtonDrawTime, &TSTDBGridEhFilter::FilterButtonDrawTime,
                   &TSTDBGridEhFilter::SetFilterButtonDrawTime)
      .Default(fbdtAlwaysEh);
  PUBLISH_PROPERTY(Font, &TSTDBGridEhFilter::Font, &TSTDBGridEhFilter::SetFont).Stored(&TSTDBGridEhFilter::FontStored);
  PUBLISH_PROPERTY(HorzLineColor, &TSTDBGridEhFilter::HorzLineColor, &TSTDBGridEhFilter::SetHorzLineColor)
      .Type(TColorTypeInfo())
      .Default(clDefault);
  PUBLISH_PROPERTY(InstantApply, &TSTDBGridEhFilter::InstantApply, &TSTDBGridEhFilter::SetInstantApply);
  PUBLISH_PROPERTY(Local, &TSTDBGridEhFilter::Local, &TSTDBGridEhFilter::SetLocal).Default(false);
  PUBLISH_PROPERTY(Location, &TSTDBGridEhFilter::Location, &TSTDBGridEhFilter::SetLocation)
      .Default(stflUnderTitleFilterEh);
  PUBLISH_PROPERTY(ParentFont, &TSTDBGridEhFilter::ParentFont, &TSTDBGridEhFilter::SetParentFont).Default(true);
  PUBLISH_PROPERTY(RowHeight, &TSTDBGridEhFilter::RowHeight, &TSTDBGridEhFilter::SetRowHeight).Default(0);
  PUBLISH_PROPERTY(RowLines, &TSTDBGridEhFilter::RowLines, &TSTDBGridEhFilter::SetRowLines).Default(0);
  PUBLISH_PROPERTY(VertLineColor, &TSTDBGridEhFilter::VertLineColor, &TSTDBGridEhFilter::SetVertLineColor)
      .Type(TColorTypeInfo())
      .Default(clDefault);
  PUBLISH_PROPERTY(Visible, &TSTDBGridEhFilter::Visible, &TSTDBGridEhFilter::SetVisible).Default(false);
PUBLISHED_END
