// The simple filter dialog (its layout: resources/layouts/TDBGridEhSimpleFilterDialog.dfm).
#include "grid/dbgrid/DBGridEhSimpleFilterDlg.h"

#include "framework/controls/Messages.h"
#include "grid/base/GridLibLangConsts.h"

// Lets the user edit one column's filter as two rows of operator and value, then hands it back to
// the column as expression text. ShowSimpleFilterDialog keeps a single form, points it at a column
// and calls Init, which refills the lists and spreads the column's current expression over the
// rows. Operator codes 0 to 18 tie the two directions together: they travel as item objects in the
// operator boxes and index the signs used to build the text. On OK, FormCloseQuery builds and sets
// the expression, and an exception on the way keeps the form open.
IMPLEMENT_CLASS(TDBGridEhSimpleFilterDialog, TForm)

namespace {
TDBGridEhSimpleFilterDialog* TheDialog = nullptr;

// Operator code -> the text written before the value (codes 7..12 add wildcards, 15 and 16 brackets).
const char* const CodeSigns[] = {"",  "=",  "<>", ">",  ">=", "<",  "<=", "~",   "!~",   "~",
                                 "!~", "~", "!~", "~", "!~", "in", "!in", "=Null", "<>Null"};

// An unknown code gets an empty caption. A new code needs an entry here, one in CodeSigns and a
// place in the loops of InitSignComboBox.
String CodeCaption(Integer Code) {
  const auto& L = *GridLibLanguageConsts();
  switch (Code) {
    case 1: return L.SimpFilter_equals();
    case 2: return L.SimpFilter_does_not_equal();
    case 3: return L.SimpFilter_is_greate_than();
    case 4: return L.SimpFilter_is_greate_than_or_equall_to();
    case 5: return L.SimpFilter_is_less_than();
    case 6: return L.SimpFilter_is_less_than_or_equall_to();
    case 7: return L.SimpFilter_begins_with();
    case 8: return L.SimpFilter_does_not_begin_with();
    case 9: return L.SimpFilter_ends_with();
    case 10: return L.SimpFilter_does_not_end_with();
    case 11: return L.SimpFilter_contains();
    case 12: return L.SimpFilter_does_not_contain();
    case 13: return L.SimpFilter_like();
    case 14: return L.SimpFilter_not_like();
    case 15: return L.SimpFilter_in_list();
    case 16: return L.SimpFilter_not_in_list();
    case 17: return L.SimpFilter_is_blank();
    case 18: return L.SimpFilter_is_not_blank();
    default: return String();
  }
}

// Carries the code in an item's object slot. The result is a number in pointer form, so it may be
// compared or cast back but not dereferenced; code 0 becomes a null pointer.
TObject* CodeObject(Integer Code) { return reinterpret_cast<TObject*>(static_cast<NativeInt>(Code)); }
}  // namespace

bool ShowSimpleFilterDialog(TColumnEh* Column) {
  if (!TheDialog) TheDialog = NewObject<TDBGridEhSimpleFilterDialog>(Application);
  // The column has to be set before Init, which reads its field, grid and filter. It must not be
  // null.
  TheDialog->Column = Column;
  TheDialog->Init();
  return TheDialog->ShowModal() == mrOk;
}

void TDBGridEhSimpleFilterDialog::FormCreate(TObject*) {
  Font()->SetName(Screen->MessageFont()->Name());
  ApplyLanguageTexts();
  // The layout starts out left to right; WndProc mirrors it once the reading order differs from
  // this flag.
  ChildrenRightToLeft = false;
  for (TDBComboBoxEh* B : {DBComboBoxEh1, DBComboBoxEh2}) {
    B->DropDownBox()->SetRows(17);
    B->DropDownBox()->SetSizable(true);
  }
}

void TDBGridEhSimpleFilterDialog::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  if (Message.Msg == WM_WININICHANGE) {
    ApplyLanguageTexts();
  } else if (Message.Msg == CM_BIDIMODECHANGED && UseRightToLeftAlignment() != ChildrenRightToLeft) {
    ChildrenRightToLeft = UseRightToLeftAlignment();
    const Integer W = ClientWidth();
    for (Integer I = 0; I < ControlCount(); ++I) {
      TControl* C = Controls(I);
      // Mirrors the child within the client width: at 400 wide, a control at 10 with width 100
      // moves to 290, and a second pass would bring it back to 10. The flag check above therefore
      // lets a pass through just when the direction has really changed.
      C->SetLeft(W - C->Left() - C->Width());
    }
  }
}

void TDBGridEhSimpleFilterDialog::ApplyLanguageTexts() {
  const auto& L = *GridLibLanguageConsts();
  SetCaption(L.DBGridEhSimpleFilterDialog_Caption());
  Label1->SetCaption(L.DBGridEhSimpleFilterDialog_ShowRecordsWhere());
  Label2->SetCaption(L.DBGridEhSimpleFilterDialog_OneCharWildcardInfo());
  Label3->SetCaption(L.DBGridEhSimpleFilterDialog_SeveralCharsWildcardInfo());
  rbAnd->SetCaption(L.DBGridEhSimpleFilterDialog_And_Caption());
  rbOr->SetCaption(L.DBGridEhSimpleFilterDialog_Or_Caption());
  bOk->SetCaption(L.OKButtonEh());
  bCancel->SetCaption(L.CancelButtonEh());
}

// The lists come first, because filling the rows looks operators up in them and sets value texts
// that InitValuesComboBox would wipe.
void TDBGridEhSimpleFilterDialog::Init() {
  InitSignComboBox(ComboBox1);
  InitSignComboBox(ComboBox2);
  InitValuesComboBox(DBComboBoxEh1, Edit1);
  InitValuesComboBox(DBComboBoxEh2, Edit2);
  FillDialogFromColumnFilter(Column->STFilter());
}

// An entry's position is not its code. A number, date or boolean column gets no text operators, so
// its list has 11 entries and index 7 holds code 15; other columns, and those without a field, get
// all 19.
void TDBGridEhSimpleFilterDialog::InitSignComboBox(TComboBox* Box) {
  Box->Items()->Clear();
  Box->Items()->AddObject(String(), CodeObject(0));
  for (Integer C = 1; C <= 6; ++C) Box->Items()->AddObject(CodeCaption(C), CodeObject(C));
  const TSTOperandTypeEh T = Column->Field() ? STFldTypeMapEh(Column->Field()->DataType()) : botNon;
  if (!Column->Field() || (T != botNumber && T != botDateTime && T != botBoolean))
    for (Integer C = 7; C <= 14; ++C) Box->Items()->AddObject(CodeCaption(C), CodeObject(C));
  for (Integer C = 15; C <= 18; ++C) Box->Items()->AddObject(CodeCaption(C), CodeObject(C));
  Box->SetDropDownCount(Box->Items()->Count());
}

// The plain edit serves as a placeholder: the value box takes over its bounds.
void TDBGridEhSimpleFilterDialog::InitValuesComboBox(TDBComboBoxEh* Box, TEdit* Pos) {
  Box->SetBoundsRect(Pos->BoundsRect());
  Box->SetVisible(true);
  Box->Items()->Clear();
  FillColumnValueList(Box->Items());
  Box->SetText(String());
}

void TDBGridEhSimpleFilterDialog::FillColumnValueList(TStrings* Items) {
  TCustomDBGridEh* G = Column->GetGrid();
  // Without an open data set the list stays empty, and the value has to be typed.
  if (!G || !G->ActualCenter() || !G->DataSource() || !G->DataSource()->DataSet() || !G->DataSource()->DataSet()->Active())
    return;
  // The column's distinct values, as the filter list offers them (commands left out).
  TStringList Values;
  G->ActualCenter()->FillSTFilterListDataValues(G, Column, &Values);
  for (Integer I = 0; I < Values.Count(); ++I) Items->Add(Values.Strings(I));
}

Integer TDBGridEhSimpleFilterDialog::SelectedCode(TComboBox* Box) {
  // Asking for the code can change the box: with nothing selected, it selects the first entry, the
  // blank operator.
  if (Box->ItemIndex() < 0 && Box->Items()->Count() > 0) Box->SetItemIndex(0);
  const Integer I = Box->ItemIndex();
  if (I < 0) return 0;
  return Integer(reinterpret_cast<NativeInt>(Box->Items()->Objects(I)));
}

void TDBGridEhSimpleFilterDialog::SelectCode(TComboBox* Box, Integer Code) {
  for (Integer I = 0; I < Box->Items()->Count(); ++I)
    if (Box->Items()->Objects(I) == CodeObject(Code)) {
      Box->SetItemIndex(I);
      return;
    }
  // The list may lack the code, such as a like operator on a number column; the row then falls
  // back to the blank entry.
  Box->SetItemIndex(0);
}

void TDBGridEhSimpleFilterDialog::FillDialogFromColumnFilter(TSTColumnFilterEh* Filter) {
  TSTFilterExpressionEh E = Filter->Expression();
  if (!Filter->ListSource()) Filter->CheckRecodeKeyList(E, false);
  FillDialogFromColumnFilter1(E.Operator1, E.Operand1, DBComboBoxEh1, ComboBox1);
  if (E.Relation == foOR) rbOr->SetChecked(true);
  else rbAnd->SetChecked(true);
  FillDialogFromColumnFilter1(E.Operator2, E.Operand2, DBComboBoxEh2, ComboBox2);
}

void TDBGridEhSimpleFilterDialog::FillDialogFromColumnFilter1(TSTFilterOperatorEh Operator, const Variant& Operand,
                                                              TDBComboBoxEh* ValueBox, TComboBox* OperatorBox) {
  String T = Column->STFilter()->GetOperandAsString(Operator, Operand);
  // Indexed by the operator's ordinal, so the table has to follow the order of
  // TSTFilterOperatorEh. Ordinals 4 and 5 give codes 5 and 4, because the enumeration and the
  // dialog order those two comparisons differently.
  static const Integer Codes[] = {0, 1, 2, 3, 5, 4, 6, 13, 14, 15, 16, 17, 18, 0, 0, 0, 17, 18};
  Integer Code = Codes[Operator];
  if (Operator == foLike || Operator == foNotLike) {
    // A single % at an end is read as the wildcard of a begins, ends or contains operator and
    // stripped; a doubled one is left alone. So like %abc% becomes code 11 with abc, not like abc%
    // becomes code 8 with abc, and like a%b stays code 13.
    const bool Leading = T.startsWith(u'%') && !(T.size() > 1 && T[1] == u'%');
    const bool Trailing = T.size() > 1 && T.endsWith(u'%') && T[T.size() - 2] != u'%';
    const Integer Base = Operator == foLike ? 0 : 1;
    if (Leading && Trailing) Code = 11 + Base, T = T.mid(1, T.size() - 2);
    else if (Leading) Code = 9 + Base, T = T.mid(1);
    else if (Trailing) Code = 7 + Base, T.chop(1);
  }
  if (Operator == foNull || Operator == foNotNull || Operator == foNon) T.clear();
  ValueBox->SetText(T);
  SelectCode(OperatorBox, Code);
}

// Builds a row's text from the inside out: wildcards first, then quotes, so that the wildcards end
// up inside the quotes. Begins with on abc in a text column gives ~'abc%', and the in-list
// operator with 1,2 gives in(1,2).
void TDBGridEhSimpleFilterDialog::SetFilterFromDialog1(String& FilterString, TComboBox* OperatorBox,
                                                       TDBComboBoxEh* ValueBox) {
  const Integer Code = SelectedCode(OperatorBox);
  String V = ValueBox->Text();
  if (Code == 7 || Code == 8) V = V + "%";
  else if (Code == 9 || Code == 10) V = "%" + V;
  else if (Code == 11 || Code == 12) V = "%" + V + "%";
  // Text values go between quotes with their own quotes doubled, so O'Brien stays one value.
  if (Code >= 1 && Code <= 14 && Column->STFilter()->ColumnOperandType() == botString)
    V = "'" + QString(V).replace(u'\'', QLatin1String("''")) + "'";
  if (Code == 15 || Code == 16) V = "(" + V + ")";
  // A comparison without a value is written as the bare sign, dropping the empty quotes added
  // above.
  if (Code == 17 || Code == 18 || (ValueBox->Text().isEmpty() && Code != 0 && Code < 7)) V.clear();
  // The blank tests carry their operand in the sign, =Null or <>Null, and ignore text left in the
  // box. With the blank operator, typed text goes out as entered, without sign or quotes.
  if (Code == 17 || Code == 18) FilterString = CodeSigns[Code];
  else if (ValueBox->Text().isEmpty() && Code == 0) FilterString.clear();
  else FilterString = String(CodeSigns[Code]) + V;
}

void TDBGridEhSimpleFilterDialog::SetFilterFromDialog() {
  String T1, T2;
  SetFilterFromDialog1(T1, ComboBox1, DBComboBoxEh1);
  SetFilterFromDialog1(T2, ComboBox2, DBComboBoxEh2);
  // Also covers two empty rows, which pass an empty expression to the filter.
  if (T2.isEmpty()) Column->STFilter()->SetExpressionStr(T1);
  // With row 1 empty, row 2 stands alone.
  else if (T1.isEmpty()) Column->STFilter()->SetExpressionStr(T2);
  else Column->STFilter()->SetExpressionStr(T1 + (rbOr->Checked() ? " OR " : " AND ") + T2);
}

void TDBGridEhSimpleFilterDialog::FormCloseQuery(TObject*, bool& CanClose) {
  // Closing stays refused until the end is reached, so a failed OK leaves the form up. Cancel
  // skips the writing and closes.
  CanClose = false;
  if (ModalResult() == mrOk) {
    try {
      SetFilterFromDialog();
    } catch (const Exception& E) {
      // The dialog stays open with the column's filter unchanged; the user sees why.
      Application->ShowException(E);
      return;
    }
  }
  CanClose = true;
}

PUBLISHED_BEGIN(TDBGridEhSimpleFilterDialog)
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Bevel1);
  PUBLISH_COMPONENT(ComboBox1);
  PUBLISH_COMPONENT(ComboBox2);
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(rbAnd);
  PUBLISH_COMPONENT(rbOr);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(bOk);
  PUBLISH_COMPONENT(bCancel);
  PUBLISH_COMPONENT(DBComboBoxEh1);
  PUBLISH_COMPONENT(DBComboBoxEh2);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormCloseQuery);
  PUBLISH_METHOD(DBComboBoxEh1Change);
PUBLISHED_END
