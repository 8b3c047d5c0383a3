/*
 * Edits the named expressions of one environment in a grid where row N shows entry N - 1 and row 0
 * holds the headings. EditEnvironment creates the form, chooses the scope, fills the grid and
 * waits until CloseDialog is set. Changes typed in the grid go straight into the environment
 * through CellEdited, so closing the form does not undo them. Adding an entry runs a nested
 * message loop that waits for NewResult, and the scope in force is looked up again through
 * Current() at each step.
 */
#include "report/editors/QREnvEd.h"

#include "framework/rtl/ScopeGuard.h"
#include "report/editors/QRExpBld.h"

IMPLEMENT_CLASS(TQREnvironmentEditor, TForm)

PUBLISHED_BEGIN(TQREnvironmentEditor)
  PUBLISH_COMPONENT(UDFGrid);
  PUBLISH_COMPONENT(LocalCB);
  PUBLISH_COMPONENT(GlobalCB);
  PUBLISH_COMPONENT(AddBtn);
  PUBLISH_COMPONENT(EditBtn);
  PUBLISH_COMPONENT(DeleteBtn);
  PUBLISH_COMPONENT(VariableOKBtn);
  PUBLISH_COMPONENT(NewEntryGB);
  PUBLISH_COMPONENT(Name);
  PUBLISH_COMPONENT(Expression);
  PUBLISH_COMPONENT(NewExprBtn);
  PUBLISH_COMPONENT(NewOKBtn);
  PUBLISH_COMPONENT(NewCancelBtn);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(AddBtnClick);
  PUBLISH_METHOD(EditBtnClick);
  PUBLISH_METHOD(DeleteBtnClick);
  PUBLISH_METHOD(VariableOKBtnClick);
  PUBLISH_METHOD(ScopeClick);
  PUBLISH_METHOD(NewExprBtnClick);
  PUBLISH_METHOD(NewOKBtnClick);
  PUBLISH_METHOD(NewCancelBtnClick);
PUBLISHED_END

void TQREnvironmentEditor::FormCreate(TObject*) {
  UDFGrid->OnSetEditText = [this](TObject*, Integer Col, Integer Row, const String& Value) {
    CellEdited(Col, Row, Value);
  };
  UDFGrid->OnDblClick = [this](TObject* S) { EditBtnClick(S); };
  NewEntryGB->SetVisible(false);
}

TQREvEnvironment* TQREnvironmentEditor::Current() const {
  // Without a local environment the global one is used even if LocalCB is checked.
  return LocalCB->Checked() && FEnvironment ? FEnvironment : GetGlobalEnvironment();
}

void TQREnvironmentEditor::FillGrid() {
  TQREvEnvironment* E = Current();
  // At least one row stays below the headings: three entries give 4 rows, none gives 2. That spare
  // row is blanked below, or it would still show an entry deleted before.
  UDFGrid->SetRowCount(std::max<Integer>(2, E->Count() + 1));
  UDFGrid->SetCells(0, 0, QStringLiteral("Name"));
  UDFGrid->SetCells(1, 0, QStringLiteral("Expression"));
  UDFGrid->SetCells(0, 1, String());
  UDFGrid->SetCells(1, 1, String());
  for (Integer I = 0; I < E->Count(); ++I) {
    UDFGrid->SetCells(0, I + 1, E->Strings(I));
    UDFGrid->SetCells(1, I + 1, E->Entry(I) ? E->Entry(I)->Expression() : String());
  }
}

void TQREnvironmentEditor::CellEdited(Integer Col, Integer Row, const String& Value) {
  TQREvEnvironment* E = Current();
  const Integer I = Row - 1;
  if (I < 0 || I >= E->Count()) return;
  if (Col == 0) {
    E->SetStrings(I, Value.toUpper());
  } else if (E->Prepared()) {
    // An environment in use keeps its expression.
    UDFGrid->SetCells(1, Row, E->Entry(I)->Expression());
  } else {
    // The slot points to a deleted object until SetObjects replaces it, so nothing that reads the
    // entry may come between these two lines.
    delete E->Objects(I);
    E->SetObjects(I, new TQREvEmbeddedFunction(Value));
  }
}

void TQREnvironmentEditor::FormClose(TObject*, TCloseAction&) { CloseDialog = true; }
void TQREnvironmentEditor::VariableOKBtnClick(TObject*) {
  CloseDialog = true;
  if (FormState().Contains(fsModal)) SetModalResult(mrOk);
}
void TQREnvironmentEditor::ScopeClick(TObject*) { FillGrid(); }

void TQREnvironmentEditor::EditBtnClick(TObject*) {
  const Integer Row = UDFGrid->Row();
  if (Row < 1 || Row > Current()->Count()) return;
  String Value = UDFGrid->Cells(1, Row);
  // Value is a copy because EditExpression clears it on cancel. Writing the cell changes the
  // display alone; CellEdited stores the expression, or puts the old one back if the environment
  // is in use.
  if (EditExpression(UDFGrid->Cells(0, Row), Value, this, FEnvironment, this)) {
    UDFGrid->SetCells(1, Row, Value);
    CellEdited(1, Row, Value);
  }
}

// Deletes the selected entry.
void TQREnvironmentEditor::DeleteBtnClick(TObject*) {
  const Integer Row = UDFGrid->Row();
  if (Row < 1 || Row > Current()->Count()) return;
  Current()->DeleteFunction(Current()->Strings(Row - 1));
  FillGrid();
}

void TQREnvironmentEditor::AddBtnClick(TObject*) {
  for (TButton* B : {AddBtn, EditBtn, DeleteBtn, VariableOKBtn}) B->SetVisible(false);
  NewEntryGB->SetVisible(true);
  Name->SetText(String());
  Expression->SetText(String());
  // 0 means waiting, 1 OK and 2 Cancel. Without this reset the answer to the previous entry would
  // end the loop at once.
  NewResult = 0;
  // Runs however the method is left, also on an exception, so the buttons hidden during the wait
  // come back.
  auto Back = ScopeGuard([&] {
    NewEntryGB->SetVisible(false);
    for (TButton* B : {AddBtn, EditBtn, DeleteBtn, VariableOKBtn}) B->SetVisible(true);
  });
  while (NewResult == 0 && !CloseDialog && Application && !Application->Terminated()) Application->HandleMessage();
  if (NewResult == 1 && !Name->Text().trimmed().isEmpty()) {
    Current()->AddFunction(Name->Text().trimmed(), Expression->Text());
    FillGrid();
  }
}

void TQREnvironmentEditor::NewExprBtnClick(TObject*) {
  String Value = Expression->Text();
  if (EditExpression(Name->Text(), Value, this, FEnvironment, this)) Expression->SetText(Value);
}

void TQREnvironmentEditor::NewOKBtnClick(TObject*) { NewResult = 1; }
void TQREnvironmentEditor::NewCancelBtnClick(TObject*) { NewResult = 2; }

void EditEnvironment(TQREvEnvironment* Environment, bool AllowGlobal, TQRExpressionBuilder*) {
  auto* E = NewObject<TQREnvironmentEditor>(Application);
  auto Free = ScopeGuard([&] { delete E; });
  // Set before the radio buttons and the grid, since Current() reads it.
  E->FEnvironment = Environment;
  E->GlobalCB->SetEnabled(AllowGlobal);
  if (Environment) {
    E->LocalCB->SetChecked(true);
  } else {
    E->LocalCB->SetEnabled(false);
    E->GlobalCB->SetChecked(true);
  }
  E->FillGrid();
  E->ShowModal();
  while (!E->CloseDialog && Application && !Application->Terminated()) Application->HandleMessage();
}
