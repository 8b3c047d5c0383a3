/*
 * Edits norm rows in a grid. DBGrid1ColEnter inserts a row or puts the current one into edit mode,
 * DBGrid1ColExit posts a changed row, and Button1Click posts what is left, reopens the operations
 * list and closes. FNewRow carries the insert state between them.
 */
#include "app/refdata/NormsForm.h"

#include "app/shared/MainDataModule.h"

TForm22* Form22 = nullptr;

IMPLEMENT_CLASS(TForm22, TForm)
PUBLISHED_BEGIN(TForm22)
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(norm);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(DBGrid1ColEnter);
  PUBLISH_METHOD(DBGrid1ColExit);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
PUBLISHED_END

void TForm22::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm22::DBGrid1ColEnter(TObject*) {
  if (norm->IsEmpty()) {
    norm->Insert();
    FNewRow = true;
  } else {
    norm->Edit();
    FNewRow = false;
  }
}

void TForm22::DBGrid1ColExit(TObject*) {
  if (!norm->Modified()) return;
  // An inserted row gets the current operation's key before Post; an existing row keeps its own.
  if (FNewRow)
    norm->FieldByName(QStringLiteral("o_id"))
        ->SetAsInteger(RefData::IntField(DataModule6->operation, QStringLiteral("id")));
  norm->Post();
  FNewRow = false;
}

void TForm22::Button1Click(TObject*) {
  // Catches a change that no column exit has posted yet.
  if (norm->Modified()) {
    if (FNewRow)
      norm->FieldByName(QStringLiteral("o_id"))
          ->SetAsInteger(RefData::IntField(DataModule6->operation, QStringLiteral("id")));
    norm->Post();
    FNewRow = false;
  }
  TDataSet* operations = DataModule6->operation;
  // Noted before the reopen, which would otherwise lose the user's row.
  const RefData::TListPlace place = RefData::PlaceOf(operations);
  RefData::Reopen(operations);
  RefData::GoToPlace(operations, place);
  Close();
}

void TForm22::Button2Click(TObject*) {
  // With a single row nothing is deleted.
  if (norm->RecordCount() > 1) norm->Delete();
  norm->Refresh();
}
