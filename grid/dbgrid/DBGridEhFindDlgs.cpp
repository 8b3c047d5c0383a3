// The data grid's find dialog (its layout: resources/layouts/TDBGridEhFindDlg.dfm).
#include "grid/dbgrid/DBGridEhFindDlgs.h"

#include "framework/controls/Messages.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"

// Runs one find dialog that is shared by all grids. The first call creates it; each call binds it
// to a grid, lists that grid's columns and selects the current one. A click on Find turns the
// controls into a set of search options and passes them to the grid's LocateText. A change of the
// text, column, direction, match type or tree range starts the search afresh, so code that fills
// these boxes silences their change events meanwhile.
IMPLEMENT_CLASS(TDBGridEhFindDlg, TForm)

namespace {
TDBGridEhFindDlg* TheFindDialog = nullptr;

// Replaces the texts of a box but keeps the selected position, since the search reads positions
// and not texts. OnChange is off meanwhile, so a new language does not restart a running search.
// If the new list is too short for the old position, nothing is selected again.
void SetItems(TDBComboBoxEh* Box, const QStringList& Texts) {
  const Integer Index = Box->ItemIndex();
  TNotifyEvent Change = Box->OnChange;
  Box->OnChange = nullptr;
  auto Back = ScopeGuard([&] { Box->OnChange = Change; });
  Box->Items()->Clear();
  for (const String& T : Texts) Box->Items()->Add(T);
  if (Index >= 0 && Index < Box->Items()->Count()) Box->SetItemIndex(Index);
}
}  // namespace

void (*ExecuteDBGridEhFindDialogProc)(TCustomDBGridEh*, const String&, const String&, const TColumnFieldsArrEh&,
                                      bool) = ExecuteDBGridEhFindDialog;

TDBGridEhFindDlg* DBGridEhFindDlg() { return TheFindDialog; }

void ExecuteDBGridEhFindDialog(TCustomDBGridEh* AGrid, const String& Text, const String& ColumnFieldName,
                               const TColumnFieldsArrEh& ColumnFields, bool Modal) {
  // Application owns the dialog and frees it. The destructor sets the pointer back to null, so a
  // later call creates a new dialog.
  if (!TheFindDialog) TheFindDialog = NewObject<TDBGridEhFindDlg>(Application);
  TheFindDialog->Execute(AGrid, Text, ColumnFieldName, ColumnFields, Modal);
}

TDBGridEhFindDlg::~TDBGridEhFindDlg() {
  if (TheFindDialog == this) TheFindDialog = nullptr;
  // The form's own destructor runs OnDestroy after this class's members are gone; it runs here, once, while they
  // still live.
  if (const TNotifyEvent Destroy = OnDestroy) {
    // Emptied before the call, so that the base destructor finds no handler and the event runs
    // once.
    OnDestroy = nullptr;
    // An exception that left a destructor would end the program, so it is reported here instead.
    try {
      Destroy(this);
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
}

void TDBGridEhFindDlg::FormCreate(TObject*) {
  Font()->SetName(Screen->MessageFont()->Name());
  // The designed height is kept, because Execute shortens the form for grids without a tree and
  // needs it to return to full size.
  FSourceHeight = Height();
  // The fixed lists: their key items keep the designed texts.
  cbMatchinType->KeyItems()->Clear();
  // The order counts: NextStep translates the selected positions of these boxes into search
  // options, and the translated texts are put in the same order.
  for (const char* T : {"From any part of field", "Whole field", "From beging of field"})
    cbMatchinType->KeyItems()->Add(T);
  cbFindDirection->KeyItems()->Clear();
  for (const char* T : {"Up", "Down", "All"}) cbFindDirection->KeyItems()->Add(T);
  dbcTreeFindRange->KeyItems()->Clear();
  for (const char* T : {"In all nodes", "In expanded nodes", "In current level", "In current node"})
    dbcTreeFindRange->KeyItems()->Add(T);
  ApplyLanguageTexts();
  // The search starts with all directions, all nodes and any part of the field. The texts have to
  // be in the boxes before a position can be selected, and the handlers are attached last, so
  // these calls do not trigger them.
  cbFindDirection->SetItemIndex(2);
  dbcTreeFindRange->SetItemIndex(0);
  cbMatchinType->SetItemIndex(0);
  cbText->DropDownBox()->SetRows(17);
  cbFindIn->DropDownBox()->SetRows(17);
  cbText->OnChange = [this](TObject* S) { cbTextChange(S); };
  cbFindDirection->OnChange = [this](TObject* S) { cbTextChange(S); };
  dbcTreeFindRange->OnChange = [this](TObject* S) { cbTextChange(S); };
  cbFindIn->OnChange = [this](TObject* S) { cbFindInChange(S); };
  cbMatchinType->OnChange = [this](TObject* S) { cbTextChange(S); };
}

void TDBGridEhFindDlg::FormDestroy(TObject*) { FFindColumnsList.reset(); }

void TDBGridEhFindDlg::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  // Windows sends this message when system settings change. The texts are read again after the
  // form has handled it.
  if (Message.Msg == WM_SETTINGCHANGE) ApplyLanguageTexts();
}

void TDBGridEhFindDlg::ApplyLanguageTexts() {
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  SetCaption(L->DBGridEhFindDlg_Caption());
  Label1->SetCaption(L->DBGridEhFindDlg_FindWhat());
  Label2->SetCaption(L->DBGridEhFindDlg_FindIn());
  cbMatchType->SetCaption(L->DBGridEhFindDlg_Match());
  Label3->SetCaption(L->DBGridEhFindDlg_Search());
  Label4->SetCaption(L->DBGridEhFindDlg_FindInTree());
  bFind->SetCaption(L->DBGridEhFindDlg_FindNext());
  bCancel->SetCaption(L->DBGridEhFindDlg_Close());
  SetItems(cbMatchinType,
           {L->DBGridEhFindDlg_FromAnyPart(), L->DBGridEhFindDlg_WholeField(), L->DBGridEhFindDlg_FromBeging()});
  SetItems(cbFindDirection, {L->DBGridEhFindDlg_Direction_Up(), L->DBGridEhFindDlg_Direction_Down(),
                             L->DBGridEhFindDlg_Direction_All()});
  cbCharCase->SetCaption(L->DBGridEhFindDlg_MatchCase());
  cbUseFormat->SetCaption(L->DBGridEhFindDlg_MatchFormat());
  SetItems(dbcTreeFindRange,
           {L->DBGridEhFindDlg_TreeRange_InAllNodes(), L->DBGridEhFindDlg_TreeRange_InExpandedNodes(),
            L->DBGridEhFindDlg_TreeRange_InCurrentLevel(), L->DBGridEhFindDlg_TreeRange_InCurrentNode()});
  // The last entry, for all columns, is the only one here that depends on the language; the others
  // are column captions. On creation the box is still empty and gets its entries later, in
  // FillColumnsList.
  if (cbFindIn->Items()->Count() > 0) {
    TNotifyEvent Change = cbFindIn->OnChange;
    cbFindIn->OnChange = nullptr;
    cbFindIn->Items()->SetStrings(cbFindIn->Items()->Count() - 1, L->FindItemNameAllEh());
    cbFindIn->OnChange = Change;
  }
}

void TDBGridEhFindDlg::Execute(TCustomDBGridEh* AGrid, const String& Text, const String&, const TColumnFieldsArrEh&,
                               bool Modal) {
  TDataSet* DS = AGrid && AGrid->DataSource() ? AGrid->DataSource()->DataSet() : nullptr;
  auto* MT = DS && DS->Active() ? dynamic_cast<IMemTableEh*>(DS) : nullptr;
  const bool Tree = MT && MT->ViewIsTreeList();
  Label4->SetVisible(Tree);
  dbcTreeFindRange->SetVisible(Tree);
  if (Tree)
    SetHeight(FSourceHeight);
  else
    SetClientHeight(dbcTreeFindRange->Top());
  FCurInListColIndex = -1;
  cbText->SetText(Text);
  FGrid = AGrid;
  FillColumnsList();
  Integer Selected = -1;
  if (AGrid && AGrid->SelectedIndex() >= 0 && AGrid->SelectedIndex() < AGrid->Columns()->Count()) {
    const String Caption = AGrid->Columns()->Items(AGrid->SelectedIndex())->Title()->Caption();
    // The column is found by its caption, because SelectedIndex counts all columns while the box
    // may list only the visible ones. A column not listed gives -1, and FillFindColumnsList then
    // selects the entry for all columns.
    Selected = cbFindIn->Items()->IndexOf(Caption);
  }
  {
    TNotifyEvent Change = cbFindIn->OnChange;
    cbFindIn->OnChange = nullptr;
    cbFindIn->SetItemIndex(Selected);
    cbFindIn->OnChange = Change;
  }
  FIsFirstTry = true;
  // A form that is already visible cannot be shown modally, so an open dialog is closed first.
  if (Visible()) Close();
  SetActiveControl(cbText);
  // The selection above was made with the event off, so the list of columns to search has to be
  // built here by hand.
  FillFindColumnsList();
  if (Modal) {
    SetFormStyle(fsNormal);
    ShowModal();
  } else {
    // A dialog that is not modal stays above the other windows while the user works in the grid.
    SetFormStyle(fsStayOnTop);
    Show();
    SetFocus();
  }
}

// FItemColumns runs parallel to the entries of the box, and its last element is null for the entry
// of all columns. With three visible columns there are four entries, and position 3 means all.
// Both lists must be changed together.
void TDBGridEhFindDlg::FillColumnsList() {
  TNotifyEvent Change = cbFindIn->OnChange;
  cbFindIn->OnChange = nullptr;
  auto Back = ScopeGuard([&] { cbFindIn->OnChange = Change; });
  cbFindIn->Items()->Clear();
  FItemColumns.clear();
  if (!FColumnFields.empty()) {
    for (const auto& [Caption, Column] : FColumnFields) {
      cbFindIn->Items()->Add(Caption);
      FItemColumns.push_back(Column);
    }
  } else if (FGrid) {
    for (Integer I = 0; I < FGrid->VisibleColumns()->Count(); ++I) {
      TColumnEh* C = FGrid->VisibleColumns()->Items(I);
      cbFindIn->Items()->Add(C->Title()->Caption());
      FItemColumns.push_back(C);
    }
  }
  cbFindIn->Items()->Add(GridLibLanguageConsts()->FindItemNameAllEh());
  FItemColumns.push_back(nullptr);
  cbFindIn->KeyItems()->Assign(cbFindIn->Items());
}

void TDBGridEhFindDlg::FillFindColumnsList() {
  if (!FFindColumnsList) FFindColumnsList = std::make_unique<TColumnsEhList>();
  FFindColumnsList->Clear();
  const Integer Last = cbFindIn->Items()->Count() - 1;
  // No selection means all columns. The event is silenced, as its handler would call this method
  // again.
  if (cbFindIn->ItemIndex() < 0) {
    TNotifyEvent Change = cbFindIn->OnChange;
    cbFindIn->OnChange = nullptr;
    cbFindIn->SetItemIndex(Last);
    cbFindIn->OnChange = Change;
  }
  const Integer Sel = cbFindIn->ItemIndex();
  if (Sel == Last) {
    for (Integer I = 0; I < Last && size_t(I) < FItemColumns.size(); ++I)
      if (FItemColumns[size_t(I)]) FFindColumnsList->Add(FItemColumns[size_t(I)]);
  } else if (Sel >= 0 && size_t(Sel) < FItemColumns.size() && FItemColumns[size_t(Sel)]) {
    FFindColumnsList->Add(FItemColumns[size_t(Sel)]);
  }
  cbTextChange(nullptr);
}

void TDBGridEhFindDlg::cbTextChange(TObject*) {
  FIsFirstTry = true;
  // An upward search starts at the last column of the list, any other at the first.
  FCurInListColIndex = cbFindDirection->ItemIndex() == 0 && FFindColumnsList ? FFindColumnsList->Count() - 1 : 0;
}

void TDBGridEhFindDlg::cbFindInChange(TObject*) { FillFindColumnsList(); }

void TDBGridEhFindDlg::bCancelClick(TObject*) { Close(); }

// Translates the present state of the controls into one search step. Reverse turns the direction
// round for this step only and leaves the box as it is.
TDBGridEhFindDlg::TStep TDBGridEhFindDlg::NextStep(bool Reverse) {
  TStep S;
  const Integer Last = cbFindIn->Items()->Count() - 1;
  if (!cbCharCase->Checked()) S.Options << ltoCaseInsensitiveEh;
  if (cbUseFormat->Checked()) S.Options << ltoMatchFormatEh;
  if (cbFindIn->ItemIndex() == Last) S.Options << ltoAllFieldsEh;
  switch (cbFindDirection->ItemIndex()) {
    case 0:
      S.Direction = ltdUpEh;
      break;
    case 1:
      S.Direction = ltdDownEh;
      break;
    default:
      S.Direction = ltdAllEh;
      break;
  }
  // Down becomes up and up becomes down. All also becomes up, so the next line does not touch a
  // reversed step.
  if (Reverse) S.Direction = S.Direction == ltdUpEh ? ltdDownEh : ltdUpEh;
  // All directions hold only until the first match. After it the search goes on downwards from
  // there.
  if (!FIsFirstTry && S.Direction == ltdAllEh) S.Direction = ltdDownEh;
  switch (cbMatchinType->ItemIndex()) {
    case 1:
      S.Matching = ltmWholeEh;
      break;
    case 2:
      S.Matching = ltmFromBegingEh;
      break;
    default:
      S.Matching = ltmAnyPartEh;
      break;
  }
  const Integer Sel = cbFindIn->ItemIndex();
  // For all columns the field name stays empty, and ltoAllFieldsEh, set above, tells the search to
  // look in each field.
  if (Sel >= 0 && Sel != Last && size_t(Sel) < FItemColumns.size() && FItemColumns[size_t(Sel)])
    S.FieldName = FItemColumns[size_t(Sel)]->FieldName();
  const Integer T = dbcTreeFindRange->ItemIndex();
  // The position is cast directly, so the order of the box must follow the enumeration. Without a
  // selection, -1, all nodes are searched.
  S.TreeFindRange = T >= 0 && T <= 3 ? TLocateTextTreeFindRangeEh(T) : lttInAllNodesEh;
  return S;
}

bool TDBGridEhFindDlg::FindStep(bool Reverse) {
  const String Text = cbText->Text();
  // Each searched text is added to the drop-down once, as a history, even if the search itself
  // cannot run.
  if (cbText->Items()->IndexOf(Text) < 0) cbText->Items()->Add(Text);
  TDataSet* DS = FGrid && FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
  if (!DS || !DS->Active()) return false;
  const TStep S = NextStep(Reverse);
  const bool Found =
      FGrid->LocateText(FGrid, S.FieldName, Text, S.Options, S.Direction, S.Matching, S.TreeFindRange, 0);
  // A failed search leaves the flag alone: before any match the next try still uses all
  // directions.
  if (Found) FIsFirstTry = false;
  return Found;
}

// A negative key state means the key is down, so holding Ctrl searches the other way. This holds
// for Ctrl with Enter too, since FormKeyDown comes here.
void TDBGridEhFindDlg::bFindClick(TObject*) { FindStep(GetKeyState(VK_CONTROL) < 0); }

void TDBGridEhFindDlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_RETURN && Key != VK_ESCAPE) return;
  // The active control is asked first. If it wants the key for itself, the dialog neither searches
  // nor closes.
  if (ActiveControl() && ActiveControl()->Perform(CM_WANTSPECIALKEY, Key, 0) != 0) return;
  if (Key == VK_ESCAPE) {
    if (!(FormState().Contains(fsModal))) Close();
  } else {
    bFindClick(nullptr);
  }
  cbText->SetModified(false);
}

// The layout resource binds components and event handlers by these names, so a renamed member must
// be renamed there as well.
PUBLISHED_BEGIN(TDBGridEhFindDlg)
  PUBLISH_COMPONENT(cbText);
  PUBLISH_COMPONENT(bFind);
  PUBLISH_COMPONENT(bCancel);
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(cbFindIn);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(cbMatchinType);
  PUBLISH_COMPONENT(cbMatchType);
  PUBLISH_COMPONENT(cbFindDirection);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(cbCharCase);
  PUBLISH_COMPONENT(cbUseFormat);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(dbcTreeFindRange);
  PUBLISH_METHOD(bFindClick);
  PUBLISH_METHOD(bCancelClick);
  PUBLISH_METHOD(cbFindInChange);
  PUBLISH_METHOD(cbTextChange);
  PUBLISH_METHOD(FormKeyDown);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormDestroy);
PUBLISHED_END
