// The filter lists: the entries of the filter editor's drop-down (commands and the column's distinct values),
// the item objects that draw and execute them, and the conversions between ticked values and filter texts.
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/StrUtils.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/dbgrid/DBGridEhSimpleFilterDlg.h"

// Builds the drop-down list of a column's filter, draws and runs its entries, and turns ticked
// entries into a filter text and back. Filling the list collects commands and values, gives the
// plain values a shared data item, clears the ticks and then sets them again from the column's
// present expression. The item objects are shared between lists and find their column through the
// list's owners, so ticks and drag positions live in the column's filter. A click or a drag
// changes the ticks, which are then rewritten as an expression and, with InstantApply, applied at
// once.
IMPLEMENT_CLASS(TDBGridFilterPopupListboxItemEh, TPopupListboxItemEh)
IMPLEMENT_CLASS(TPopupListboxItemEhSort, TDBGridFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TPopupListboxItemEhLine, TDBGridFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TPopupListboxItemEhSpec, TDBGridFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TPopupListboxItemEhData, TDBGridFilterPopupListboxItemEh)

// ==== the grid centre's part ======================================================================================

TSTFilterDefaultOperatorEh TDBGridEhCenter::GetSTFilterDefaultOperator(TCustomDBGridEh*, TColumnEh* Column,
                                                                      const TSTFilterExpressionEh& Expression) {
  // A lookup column, or a filter with its own key field, gets fdoEqual whatever the type of the
  // expression is. The defaults per type are reached only without these, and a type not listed
  // there falls to the string default.
  if (Column->LookupParams()->LookupActive() || (Column->STFilter() && !Column->STFilter()->KeyField().isEmpty()))
    return fdoEqual;
  switch (Expression.ExpressionType) {
    case botNumber: return STFilterDefaultNumberOperator;
    case botDateTime: return STFilterDefaultDateTimeOperator;
    case botBoolean: return STFilterDefaultBooleanOperator;
    default: return STFilterDefaultStringOperator;
  }
}

void TDBGridEhCenter::FillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items) {
  TDataSet* DS = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  // A handler found for the data set takes over the whole list: the standard entries are not added
  // on top of its own. A handler that wants them as well has to call the Standard method itself.
  // The data values below are chosen in the same way.
  if (TDataSetHandlerEh* H = FindDataSetHandler(DS)) H->FillSTFilterListCommandValues(Grid, Column, Items);
  else StandardFillSTFilterListCommandValues(Grid, Column, Items);
}

void TDBGridEhCenter::FillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items) {
  TDataSet* DS = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  if (TDataSetHandlerEh* H = FindDataSetHandler(DS)) H->FillSTFilterListDataValues(Grid, Column, Items);
  else StandardFillSTFilterListDataValues(Grid, Column, Items);
}

void TDBGridEhCenter::StandardFillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column,
                                                            TStrings* Items) {
  const auto& L = *GridLibLanguageConsts();
  // The sort entries and their separator come as one block and need both the option and a title
  // that works as a button. Without either of them the list starts with the clear entry.
  if (Grid->OptionsEh().Contains(dghAutoSortMarking) && Column->Title()->TitleButton()) {
    Items->AddObject(L.STFilterListItem_SortingByAscend(), PopupListboxItemEhSort(smUpEh));
    Items->AddObject(L.STFilterListItem_SortingByDescend(), PopupListboxItemEhSort(smDownEh));
    Items->AddObject("-", PopupListboxItemEhLine());
  }
  // The object beside each text decides how the entry is drawn and what it does. The text is only
  // its caption, so a translation cannot change the behaviour.
  Items->AddObject(L.STFilterListItem_ClearFilter(), PopupListboxItemEhSpec(ptFilterSpecItemClearFilter));
  // With InstantApply the other entries already apply the filter when they are chosen, so the
  // separate apply entry is left out.
  if (!Grid->STFilter()->InstantApply())
    Items->AddObject(L.STFilterListItem_ApplyFilter(), PopupListboxItemEhSpec(ptFilterApply));
  Items->AddObject(L.STFilterListItem_CustomFilter(), PopupListboxItemEhSpec(ptFilterSpecItemDialog));
  Items->AddObject(L.STFilterListItem_All(), PopupListboxItemEhSpec(ptFilterSpecItemAll));
  Items->AddObject(L.STFilterListItem_NotEmpties(), PopupListboxItemEhSpec(ptFilterSpecItemNotEmties));
  Items->AddObject(L.STFilterListItem_Empties(), PopupListboxItemEhSpec(ptFilterSpecItemEmpties));
}

void TDBGridEhCenter::StandardFillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items) {
  TSTColumnFilterEh* F = Column->STFilter();
  TDataSet* DS = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  // Without a filter, a data set or an open data set the method leaves Items as it is and raises
  // nothing, so the list may hold commands only.
  if (!F || !DS || !DS->Active()) return;
  // Where the values come from: the filter's list, the lookup's display field, the in-memory table, or
  // the grid's own data set as it stands.
  TInterfacePtr<IMemTableDataFieldValueListEh> List;
  TDataSet* ListDS = nullptr;
  String ListFieldName;
  const bool Lookup = F->ListIsLookup();
  // The filter's own list source goes before the lookup: with OwnList set, ListDS stays null even
  // for a lookup column, and the first branch below is taken.
  const bool OwnList = F->ListSource() && F->ListSource()->DataSet();
  if (!OwnList && Lookup) {
    ListDS = F->CurrentListDataSet();
    ListFieldName = F->CurrentListField();
  }
  auto* MT = dynamic_cast<IMemTableEh*>(DS);
  std::unique_ptr<TDataSource> OwnSource;
  TStrings* Values = nullptr;
  if (OwnList) {
    List = F->GetFieldValueList();
    if (!List) return;
    Values = List->GetValues();
  } else if (ListDS) {
    if (!ListDS->Active() || !ListDS->FindField(ListFieldName)) return;
    OwnSource = std::make_unique<TDataSource>(nullptr);
    OwnSource->SetDataSet(ListDS);
    // List keeps the value list alive. V is a plain pointer to the same object, used only to reach
    // the setters that the interface does not offer here, so it must not be deleted.
    auto* V = new TDatasetFieldValueListEh();
    List = TInterfacePtr<IMemTableDataFieldValueListEh>(V);
    V->SetDataSource(OwnSource.get());
    V->SetFieldName(ListFieldName);
    Values = List->GetValues();
  } else if (MT) {
    MT->CreateFieldValueList(F->CurrentDataField(), List);
    if (!List) return;
    // The rows the other columns' filters keep: this column's own conditions are left out meanwhile.
    TSTFilterExpressionEh Off = F->Expression();
    // Only the first operator and the relation are switched off, in a copy; the operands stay in
    // it but take no part. The grid's filter text can then be built as if this column had no
    // filter.
    Off.Operator1 = foNon;
    Off.Relation = foNon;
    F->SwapExpression(Off);
    String Other;
    {
      // Off serves as the exchange place: after the first swap it holds the column's real
      // expression, and this second swap puts it back, also when building the text throws.
      // Changing Off in between would damage the user's filter.
      auto Restore = ScopeGuard([&] { F->SwapExpression(Off); });
      Other = GridFilterToDataSetText(Grid, nullptr, nullptr, false, true, false, true);
    }
    // The filter goes in before the values are read. With City = 'Oslo' and a condition on Name,
    // the City list shows the cities of all rows that meet the Name condition, not just Oslo, so
    // another city can still be ticked.
    List->SetFilter(Other);
    Values = List->GetValues();
  } else {
    if (!DS->FindField(Column->FieldName())) return;
    auto* V = new TDatasetFieldValueListEh();
    List = TInterfacePtr<IMemTableDataFieldValueListEh>(V);
    V->SetDataSource(Grid->DataSource());
    V->SetFieldName(Column->FieldName());
    Values = List->GetValues();
  }
  if (!Values) return;
  std::unique_ptr<TStringList> Texts = std::make_unique<TStringList>();
  const bool PickMapped = Column->KeyList()->Count() > 0 && Column->PickList()->Count() > 0;
  for (Integer I = 0; I < Values->Count(); ++I) {
    String T = Values->Strings(I);
    if (PickMapped) {
      // Stored keys are shown as their pick texts: with keys 1, 2 and texts Open, Closed the value
      // 2 becomes Closed. A key that is not in the list, or has no text at its position, stays as
      // it is. GetCheckedStateFromExpression makes the reverse step for the key-based column
      // types.
      const Integer K = Column->KeyList()->IndexOf(T);
      if (K >= 0 && K < Column->PickList()->Count()) T = Column->PickList()->Strings(K);
    }
    Texts->Add(T);
  }
  // The values came in the order of their keys, which says nothing about the order of the pick
  // texts, so mapped texts are sorted anew. Unmapped values keep the order of their source.
  if (PickMapped) Texts->Sort();
  TSpecRowEh* Spec = Column->DropDownSpecRow();
  // The special row stands before the ordinary values and is added with its first cell's text, the
  // same text that GetCheckedStateFromExpression later looks for.
  if (Lookup && Spec && Spec->Visible()) Items->Add(Spec->GetCellText(0));
  // Rows whose key is Null have no display text in the lookup list: they get the empty entry.
  if (Lookup && !OwnList && Texts->IndexOf(String()) < 0 && DS->FindField(F->CurrentDataField())) {
    // The keys are read from the grid's own data set, because the lookup list cannot tell whether
    // a row has a Null key. The empty entry is added only if such a row exists and the lookup
    // texts have no empty one already.
    auto* K = new TDatasetFieldValueListEh();
    TInterfacePtr<IMemTableDataFieldValueListEh> Keys(K);
    K->SetDataSource(Grid->DataSource());
    K->SetFieldName(F->CurrentDataField());
    if (Keys->GetValues()->IndexOf(String()) >= 0) Items->Add(String());
  }
  Items->AddStrings(Texts.get());
}

// ==== the grid's part =============================================================================================

void TCustomDBGridEh::DefaultFillSTFilterListCommandValues(TColumnEh* Column, TStrings* Items) {
  // Commands are offered only for a filter under the title. For the other locations this default
  // adds none, while the data values below are filled in for every location.
  if (FSTFilter->Location() != stflUnderTitleFilterEh) return;
  if (TDBGridEhCenter* C = ActualCenter()) C->FillSTFilterListCommandValues(this, Column, Items);
}

void TCustomDBGridEh::DefaultFillSTFilterListDataValues(TColumnEh* Column, TStrings* Items) {
  if (TDBGridEhCenter* C = ActualCenter()) C->FillSTFilterListDataValues(this, Column, Items);
}

// Fills Items, widens Width for the entries that are not data, and resets the filter's list state.
// Width is only ever raised, so the caller passes in the smallest width it accepts. Ticks from an
// earlier list are lost here and must be set again afterwards.
void TCustomDBGridEh::PrepareSTFilterListItems(TSTColumnFilterEh* Filter, TStrings* Items, Integer& Width,
                                               TWinControl* PopupForm) {
  FillSTFilterListValues(Filter->Column(), Items);
  TCanvas* C = LayoutCanvas();
  TFont Saved;
  Saved.Assign(C->Font());
  // The texts are measured in the font of the popup that will show them. The canvas belongs to the
  // grid's layout work, so its own font is saved before and put back after the loop.
  if (PopupForm) C->Font()->Assign(PopupForm->Font());
  for (Integer I = 0; I < Items->Count(); ++I) {
    auto* Item = dynamic_cast<TCustomListboxItemEh*>(Items->Objects(I));
    // Values added without an object are passed over here too, as they get theirs only further
    // down. A long data value therefore does not widen the list; only commands do.
    if (!Item || Item->IsDataItem()) continue;
    Width = std::max(Width, C->TextWidth(Items->Strings(I)) + DefaultCheckBoxWidth +
                                GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER) + 4);
  }
  C->Font()->Assign(&Saved);
  Filter->FPopupListboxDownIndex = -1;
  Items->BeginUpdate();
  // An entry that came without an object is a plain value. It gets the shared data item, which
  // gives it a check box and makes the tick functions count it.
  for (Integer I = 0; I < Items->Count(); ++I)
    if (!Items->Objects(I)) Items->SetObjects(I, PopupListboxItemEhData());
  Items->EndUpdate();
  // The ticks run parallel to Items, commands and separator included, so an index in the list is
  // also an index here. The slots of commands are there but stay false.
  Filter->FListValuesCheckingState.assign(size_t(Items->Count()), false);
}

void TCustomDBGridEh::FilterEditGetItemsList(TObject*) {
  auto* E = dynamic_cast<TInplaceFilterEditEh*>(FFilterEdit);
  if (!E || FFilterCol < 0 || FFilterCol >= Columns()->Count()) return;
  TSTColumnFilterEh* F = Columns()->Items(FFilterCol)->STFilter();
  Integer W = E->DropDownBox()->Width();
  // Item objects have to be switched on in the popup, for drawing and mouse handling of the
  // entries go through them.
  if (auto* PF = dynamic_cast<TPopupListboxFormEh*>(E->PopupListbox())) PF->SetUseItemObjects(true);
  PrepareSTFilterListItems(F, E->Items(), W, E->PopupListbox());
  E->DropDownBox()->SetWidth(W);
  // This has to come after the preparation: that call has just set all ticks to false, and this
  // one only adds ticks.
  GetCheckedStateFromExpression(F, E->Items(), F->FListValuesCheckingState);
}

// ==== ticks and filter texts ======================================================================================

void SetFilterFromCheckedItems(TSTColumnFilterEh* Filter, TStrings* Items, const std::vector<bool>& CheckStates) {
  // Turns the ticked data entries into an expression text and hands it to the filter. One tick
  // gives ='Red', two give in ('Red','Blue'), and none gives an empty text, which removes the
  // column's condition.
  TColumnEh* Column = Filter->Column();
  const bool Lookup = Column->LookupParams()->LookupActive();
  TSTOperandTypeEh T = Column->Field() ? STFldTypeMapEh(Column->Field()->DataType()) : botNon;
  // A lookup column is filtered by its display texts, so its values are treated as strings even if
  // the field itself is a number.
  if (Lookup) T = botString;
  String Values;
  Integer Count = 0;
  for (Integer J = 0; J < Items->Count() && J < Integer(CheckStates.size()); ++J) {
    auto* Item = dynamic_cast<TCustomListboxItemEh*>(Items->Objects(J));
    if (!Item || !Item->IsDataItem() || !CheckStates[size_t(J)]) continue;
    const String S = Items->Strings(J);
    if (!Values.isEmpty()) Values += ",";
    // An empty entry stands for Null in number, date and boolean columns, where a quoted empty
    // text would be no value of the type. In the others it is written as an empty quoted text. A
    // quote inside a value is doubled: O'Neil becomes 'O''Neil'.
    if (S.isEmpty() && (T == botNumber || T == botDateTime || T == botBoolean)) Values += "Null";
    else Values += "'" + QString(S).replace(u'\'', QLatin1String("''")) + "'";
    ++Count;
  }
  const String Text = Count == 0 ? String() : Count == 1 ? "=" + Values : "in (" + Values + ")";
  Filter->SetExpressionText(Text);
  TCustomDBGridEh* G = Filter->Grid();
  if (!G) return;
  // A visible filter editor must show the new text as well. Its column is taken away during
  // SetText and put back after it, so entries that ask the editor for a column in the meantime get
  // null.
  if (auto* E = dynamic_cast<TInplaceFilterEditEh*>(G->FilterEdit()))
    if (E->Visible()) {
      TColumnEh* Keep = E->FColumn;
      E->FColumn = nullptr;  // the text is the filter's already
      E->SetText(Text);
      E->FColumn = Keep;
    }
  G->Invalidate();
  if (G->STFilter()->InstantApply()) G->ApplyFilter();
}

// The reverse of SetFilterFromCheckedItems: it gathers the values that the expression selects,
// turns them into list texts and ticks the equal entries. It never clears a tick, so CheckStates
// must come in with the old ones removed.
void GetCheckedStateFromExpression(TSTColumnFilterEh* Filter, TStrings* Items, std::vector<bool>& CheckStates) {
  const TSTFilterExpressionEh& E = Filter->ExpressionRef();
  std::vector<Variant> Selected;
  auto AddOperand = [&](const Variant& V) {
    if (V.IsArray()) {
      for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I) Selected.push_back(V.GetElement(I));
    } else {
      Selected.push_back(V);
    }
  };
  // Two equalities joined by OR can be shown as two ticks: =1 OR =Null selects 1 and Null. If the
  // second part is another comparison, only the first value is ticked. Expressions that start with
  // some other operator, such as a range, tick nothing.
  const bool OrEqual = E.Relation == foOR && (E.Operator2 == foEqual || E.Operator2 == foNull);
  if (E.Operator1 == foIn) {
    AddOperand(E.Operand1);
  } else if (E.Operator1 == foEqual || E.Operator1 == foNull) {
    Selected.push_back(E.Operator1 == foNull ? Null() : E.Operand1);
    if (OrEqual) Selected.push_back(E.Operator2 == foNull ? Null() : E.Operand2);
  }
  TColumnEh* Column = Filter->Column();
  QStringList Texts;
  const bool Lookup = !Filter->CurrentKeyField().isEmpty() && Filter->CurrentListDataSet() &&
                      !Filter->CurrentListField().isEmpty();
  TSpecRowEh* Spec = Column->DropDownSpecRow();
  for (const Variant& V : Selected) {
    if (Lookup) {
      // The special row's value need not exist in the lookup list, so it is compared first and
      // gives its own text. Otherwise the key is looked up to get the display text.
      if (Spec && Spec->Visible() && VarToStr(Spec->Value()) == VarToStr(V)) {
        Texts << Spec->GetCellText(0);
        continue;
      }
      TDataSet* DS = Filter->CurrentListDataSet();
      Texts << (DS->Active() ? VarToStr(DS->Lookup(Filter->CurrentKeyField(), V, Filter->CurrentListField()))
                             : String());
      continue;
    }
    // A number or date is compared as the list shows it.
    if (V.VarType() == varDouble) Texts << FloatToStr(V.AsDouble());
    else if (V.VarType() == varDate) Texts << DateTimeToStr(V.AsDateTime());
    else Texts << VarToStr(V);
  }
  const TAxisBarEhType T = Column->GetBarType();
  // For these column types the expression holds keys while the list shows pick texts, so each
  // entry is taken back to its key before it is compared. With keys 1, 2 and texts Open, Closed
  // the entry Closed is compared as 2.
  const bool ByKey = T == ctKeyPickList || T == ctKeyImageList || T == ctCheckboxes;
  CheckStates.resize(size_t(Items->Count()), false);
  for (Integer J = 0; J < Items->Count(); ++J) {
    auto* Item = dynamic_cast<TCustomListboxItemEh*>(Items->Objects(J));
    if (!Item || !Item->IsDataItem()) continue;
    String S = Items->Strings(J);
    if (ByKey) {
      const Integer P = Column->PickList()->IndexOf(S);
      if (P >= 0 && P < Column->KeyList()->Count()) S = Column->KeyList()->Strings(P);
    }
    if (Texts.contains(S)) CheckStates[size_t(J)] = true;
  }
}

// ==== list items ==================================================================================================

namespace {

// One set of item objects for every filter list in the program. They are created at first use and
// live until the program ends, so a list must not free them, and nothing that belongs to one list
// or column may be stored in them.
struct TSharedFilterItems {
  TPopupListboxItemEhSort Up{smUpEh};
  TPopupListboxItemEhSort Down{smDownEh};
  TPopupListboxItemEhLine Line;
  // PopupListboxItemEhSpec uses the type's value directly as the index, so the order here must
  // follow the values of the enumeration. A new type needs its entry at the matching place.
  TPopupListboxItemEhSpec Spec[6] = {TPopupListboxItemEhSpec(ptFilterSpecItemClearFilter),
                                     TPopupListboxItemEhSpec(ptFilterSpecItemAll),
                                     TPopupListboxItemEhSpec(ptFilterSpecItemEmpties),
                                     TPopupListboxItemEhSpec(ptFilterSpecItemNotEmties),
                                     TPopupListboxItemEhSpec(ptFilterSpecItemDialog),
                                     TPopupListboxItemEhSpec(ptFilterApply)};
  TPopupListboxItemEhData Data;
};

TSharedFilterItems& SharedItems() {
  static TSharedFilterItems Items;
  return Items;
}

TSTColumnFilterEh* ListFilter(TDBGridFilterPopupListboxItemEh* Item, TCustomListboxEh* Sender) {
  TColumnEh* C = Item->GetColumn(Sender);
  return C ? C->STFilter() : nullptr;
}

// The check-box column at the entry's left (right for right-to-left lists).
TRect CheckBoxArea(TCustomListboxEh* Sender, const TRect& ARect) {
  TRect R = ARect;
  if (Sender->UseRightToLeftAlignment()) R.Left = R.Right - DefaultCheckBoxWidth - 2;
  else R.Right = R.Left + DefaultCheckBoxWidth + 2;
  return R;
}

void DrawEntryText(TCustomListboxEh* Sender, const TRect& ARect, const String& Text) {
  TRect R = ARect;
  if (Sender->UseRightToLeftAlignment()) R.Right -= DefaultCheckBoxWidth + 2;
  else R.Left += DefaultCheckBoxWidth + 2;
  // The height is measured on a fixed sample, so entries line up whatever letters they hold. In a
  // row 20 high with text 14 high the text starts 3 below the top.
  Sender->Canvas()->TextRect(R, R.Left + 2, R.Top + (R.Height() - Sender->Canvas()->TextHeight("Wg")) / 2, Text);
}

// A command entry: the list's background in the check-box column, the entry's text after it; the column's box.
TRect DrawCommandEntry(TCustomListboxItemEh* Item, TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                       TGridDrawState State) {
  // The call names the base class on purpose: a virtual call would come back to the entry's own
  // DrawItem, which calls this function, and never end.
  Item->TCustomListboxItemEh::DrawItem(Sender, ItemIndex, ARect, State);
  TCanvas* C = Sender->Canvas();
  const TRect Box = CheckBoxArea(Sender, ARect);
  const TColor Old = C->Brush()->Color();
  C->Brush()->SetColor(Sender->Color());
  C->FillRect(Box);
  // The brush colour left by the base drawing is put back after the box is filled, so the text
  // part keeps the look of the entry's state.
  C->Brush()->SetColor(Old);
  String Text;
  Sender->GetItemDisplayText(ItemIndex, Text);
  C->FillRect(TRect(Box.Right, ARect.Top, ARect.Right, ARect.Bottom));
  DrawEntryText(Sender, ARect, Text);
  return Box;
}

TCustomDBGridEh* ListGrid(TDBGridFilterPopupListboxItemEh* Item, TCustomListboxEh* Sender) {
  TColumnEh* C = Item->GetColumn(Sender);
  return C ? C->GetGrid() : nullptr;
}

}  // namespace

TPopupListboxItemEhSort* PopupListboxItemEhSort(TSortMarkerEh State) {
  return State == smDownEh ? &SharedItems().Down : &SharedItems().Up;
}
TPopupListboxItemEhLine* PopupListboxItemEhLine() { return &SharedItems().Line; }
TPopupListboxItemEhSpec* PopupListboxItemEhSpec(TPopupListboxItemEhSpecType Type) { return &SharedItems().Spec[Type]; }
TPopupListboxItemEhData* PopupListboxItemEhData() { return &SharedItems().Data; }

// Goes up the chain of owners and stops at the first grid or filter editor. A grid tells which
// column its in-title list is open for, and an editor gives the column it edits. As the nearest
// owner wins, an editor that is itself owned by a grid answers before that grid. Callers must
// expect null.
TColumnEh* TDBGridFilterPopupListboxItemEh::GetColumn(TCustomListboxEh* Sender) {
  for (TComponent* O = Sender ? Sender->Owner() : nullptr; O; O = O->Owner()) {
    if (auto* G = dynamic_cast<TCustomDBGridEh*>(O)) return G->InTitleFilterListboxColumn();
    if (auto* E = dynamic_cast<TInplaceFilterEditEh*>(O)) return E->FColumn;
  }
  return nullptr;
}

// Only the direct owner is examined here, so a list inside the filter editor's popup has no group
// level and sorts its column.
TGridDataGroupLevelEh* TDBGridFilterPopupListboxItemEh::GetGroupLevel(TCustomListboxEh* Sender) {
  if (auto* G = dynamic_cast<TCustomDBGridEh*>(Sender ? Sender->Owner() : nullptr))
    return G->InTitleFilterListboxGroupLevel();
  return nullptr;
}

void TPopupListboxItemEhLine::DrawItem(TCustomListboxEh* Sender, Integer, const TRect& ARect, TGridDrawState) {
  TCanvas* C = Sender->Canvas();
  C->Brush()->SetColor(Sender->Color());
  C->FillRect(ARect);
  C->Pen()->SetColor(clBtnShadow);
  const Integer Y = (ARect.Top + ARect.Bottom) / 2;
  C->MoveTo(ARect.Left, Y);
  C->LineTo(ARect.Right, Y);
}

void TPopupListboxItemEhSort::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                       TGridDrawState State) {
  const TRect Box = DrawCommandEntry(this, Sender, ItemIndex, ARect, State);
  if (TCustomDBGridEh* G = ListGrid(this, Sender))
    if (G->Style()) G->Style()->DrawSortMarker(Sender->Canvas(), smstDefaultEh, nullptr, FSortState, false, Box);
}

void TPopupListboxItemEhSort::Execute(TCustomListboxEh* Sender, Integer, const TPoint&, TShiftState) {
  TColumnEh* C = GetColumn(Sender);
  if (!C) return;
  // A group level sorts as the columns do: the ascending entry sorts ascending.
  if (TGridDataGroupLevelEh* L = GetGroupLevel(Sender)) {
    // With a group level the order is set on the level alone; the column's title marker is left as
    // it was.
    L->SetSortOrder(FSortState == smDownEh ? soDescEh : soAscEh);
    return;
  }
  C->Title()->SetSortMarker(FSortState);
  // The marker alone only changes the title. The grid is told afterwards, so that it can act on
  // the marker already set.
  if (TCustomDBGridEh* G = C->GetGrid()) G->STFilterSortMarkingChanged();
}

void TPopupListboxItemEhSpec::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                       TGridDrawState State) {
  DrawCommandEntry(this, Sender, ItemIndex, ARect, State);
}

void TPopupListboxItemEhSpec::Execute(TCustomListboxEh* Sender, Integer, const TPoint&, TShiftState) {
  TColumnEh* C = GetColumn(Sender);
  TCustomDBGridEh* G = C ? C->GetGrid() : nullptr;
  if (!G) return;
  TSTColumnFilterEh* F = C->STFilter();
  switch (FType) {
    // Clearing goes to the whole grid, whereas the All entry below empties the expression of this
    // column only.
    case ptFilterSpecItemClearFilter: G->ClearFilter(); break;
    case ptFilterSpecItemAll: F->SetExpressionStr(String()); break;
    case ptFilterSpecItemEmpties: F->SetExpressionStr("=Null"); break;
    case ptFilterSpecItemNotEmties: F->SetExpressionStr("<>Null"); break;
    case ptFilterSpecItemDialog:
      // Text typed in the visible editor is first stored in the filter, so the dialog starts from
      // what the user sees there.
      if (G->FilterEditMode() && G->FilterEdit() && G->FilterEdit()->Visible()) G->StoreFilterEditorText(G->FilterCol());
      // The dialog decides by itself whether anything is applied: only if it returns true and
      // InstantApply is on. The return keeps it away from the common step at the end.
      if (ShowSimpleFilterDialog(C) && G->STFilter()->InstantApply()) G->ApplyFilter();
      return;
    case ptFilterApply: G->ApplyFilter(); break;
  }
  if (FType == ptFilterSpecItemClearFilter || (G->ActualCenter() && G->ActualCenter()->FilterEditCloseUpApplyFilter()) ||
      G->STFilter()->InstantApply())
    G->ApplyFilter();
}

void TPopupListboxItemEhData::GetDisplayText(TCustomListboxEh* Sender, Integer ItemIndex, String& Text) {
  TCustomListboxItemEh::GetDisplayText(Sender, ItemIndex, Text);
  // Only the shown text is replaced. The stored string stays empty, and the conversion to a filter
  // text relies on that to write Null or an empty text.
  if (Text.isEmpty()) Text = GridLibLanguageConsts()->STFilterListItem_Empties();
}

void TPopupListboxItemEhData::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                       TGridDrawState State) {
  TSTColumnFilterEh* F = ListFilter(this, Sender);
  TCanvas* C = Sender->Canvas();
  bool InDrag = false;
  if (F && F->FPopupListboxDownIndex >= 0 && F->FPopupListboxDragHoverIndex >= 0) {
    const Integer A = std::min(F->FPopupListboxDownIndex, F->FPopupListboxDragHoverIndex);
    const Integer B = std::max(F->FPopupListboxDownIndex, F->FPopupListboxDragHoverIndex);
    // A press that has not left its entry is no range, hence A != B. Pressing on 5 and moving to 2
    // highlights entries 2 to 5; the ticks themselves change only on release.
    InDrag = ItemIndex >= A && ItemIndex <= B && A != B;
  }
  if (InDrag) {
    C->Brush()->SetColor(clHighlight);
    C->Font()->SetColor(clHighlightText);
    C->FillRect(ARect);
  } else {
    TCustomListboxItemEh::DrawItem(Sender, ItemIndex, ARect, State);
  }
  // The index is checked against the size of the tick list, as an entry may be painted while that
  // list is shorter than Items. Such an entry is drawn without a tick.
  const bool Checked = F && ItemIndex >= 0 && ItemIndex < Integer(F->FListValuesCheckingState.size()) &&
                       F->FListValuesCheckingState[size_t(ItemIndex)];
  const TRect Box = CheckBoxArea(Sender, ARect);
  if (!InDrag) {
    const TColor Old = C->Brush()->Color();
    C->Brush()->SetColor(Sender->Color());
    C->FillRect(Box);
    C->Brush()->SetColor(Old);
  }
  TRect CR;
  GetCheckBoxRectEh(Box, 2, 1, CR);
  const TColor Back = C->Brush()->Color(), Fore = C->Font()->Color();
  // The box is drawn straight on the device handle, so the colours saved above are set again
  // before the text is drawn with them.
  DrawCheckBoxEh(C->Handle(), CR, Checked ? cbChecked : cbUnchecked, true, true, InDrag, false);
  C->Brush()->SetColor(Back);
  C->Font()->SetColor(Fore);
  String Text;
  Sender->GetItemDisplayText(ItemIndex, Text);
  C->FillRect(TRect(Box.Right, ARect.Top, ARect.Right, ARect.Bottom));
  DrawEntryText(Sender, ARect, Text);
}

void TPopupListboxItemEhData::MouseDown(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&, TMouseButton,
                                        TShiftState Shift) {
  TSTColumnFilterEh* F = ListFilter(this, Sender);
  // The second press of a double click is passed over. The down index is then still -1 from the
  // first release, so the second release does nothing and the entry is switched once, not twice.
  if (!F || Shift.Contains(ssDouble)) return;
  F->FPopupListboxDownIndex = ItemIndex;
  F->FPopupListboxDragHoverIndex = ItemIndex;
  Sender->InvalidateIndex(ItemIndex);
}

void TPopupListboxItemEhData::MouseMove(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&, TShiftState) {
  TSTColumnFilterEh* F = ListFilter(this, Sender);
  if (!F || F->FPopupListboxDownIndex < 0 || ItemIndex == F->FPopupListboxDragHoverIndex) return;
  F->FPopupListboxDragHoverIndex = ItemIndex;
  // A move can change several entries at once, when the mouse jumps or turns back, so the whole
  // list is painted again.
  Sender->Invalidate();
}

void TPopupListboxItemEhData::MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos,
                                      TMouseButton, TShiftState Shift, bool& IsCloseListbox) {
  // The list stays open after a tick, so that further values can be chosen.
  IsCloseListbox = false;
  TSTColumnFilterEh* F = ListFilter(this, Sender);
  if (!F || F->FPopupListboxDownIndex < 0) return;
  const Integer Down = F->FPopupListboxDownIndex;
  // The drag ends before anything else happens, so the early returns and the painting that follows
  // no longer see a range.
  F->FPopupListboxDownIndex = -1;
  F->FPopupListboxDragHoverIndex = -1;
  if (ItemIndex == Down) {
    // Set before Execute, which would otherwise clear the other ticks: a mouse click adds or
    // removes a single value.
    F->FEnterNotClearData = true;
    Execute(Sender, ItemIndex, InItemPos, Shift);
    Sender->SetItemIndex(ItemIndex);
    return;
  }
  if (ItemIndex < 0 || Down >= Integer(F->FListValuesCheckingState.size())) return;
  // The entry where the drag began decides for the whole range. Dragging from an unticked 2 to 5
  // ticks 2 to 5, whatever they were before; starting on a ticked entry clears them all. The
  // direction does not matter, and commands within the range are skipped.
  const bool NewState = !F->FListValuesCheckingState[size_t(Down)];
  const Integer A = std::min(Down, ItemIndex), B = std::max(Down, ItemIndex);
  TStrings* Items = Sender->Items();
  for (Integer I = A; I <= B && I < Integer(F->FListValuesCheckingState.size()); ++I) {
    auto* Item = dynamic_cast<TCustomListboxItemEh*>(Items->Objects(I));
    if (Item && Item->IsDataItem()) F->FListValuesCheckingState[size_t(I)] = NewState;
  }
  F->FInFilterListBox = true;
  // The flag marks changes that come from the list itself, and the guard resets it even if
  // applying the filter throws.
  auto Done = ScopeGuard([F] { F->FInFilterListBox = false; });
  SetFilterFromCheckedItems(F, Items, F->FListValuesCheckingState);
  Sender->Invalidate();
}

void TPopupListboxItemEhData::Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&, TShiftState) {
  TSTColumnFilterEh* F = ListFilter(this, Sender);
  if (!F || ItemIndex < 0) return;
  F->FInFilterListBox = true;
  auto Done = ScopeGuard([F] { F->FInFilterListBox = false; });
  TStrings* Items = Sender->Items();
  F->FListValuesCheckingState.resize(size_t(Items->Count()), false);
  // Without FEnterNotClearData the choice replaces the earlier ones. As all ticks are cleared
  // before the switch below, the chosen entry always ends up ticked, even if it was ticked
  // already. With the flag the same line can also take a tick away.
  if (!F->FEnterNotClearData) std::fill(F->FListValuesCheckingState.begin(), F->FListValuesCheckingState.end(), false);
  F->FListValuesCheckingState[size_t(ItemIndex)] = !F->FListValuesCheckingState[size_t(ItemIndex)];
  SetFilterFromCheckedItems(F, Items, F->FListValuesCheckingState);
  Sender->InvalidateIndex(ItemIndex);
}
