// A rich-text memo freed while its record is being edited: the data set goes on without it.
#include <gtest/gtest.h>

#include "framework/controls/Forms.h"
#include "grid/editors/DBCtrlsEhRich.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"

namespace {

class RichEditFreed : public TFormTest {
 protected:
  void SetUp() override { MakeForm(100, 100, 420, 260); }
};

// Each pass binds a new memo to the same one-record table, brings that record into edit state,
// deletes the memo and then carries on editing and posting.
TEST_F(RichEditFreed, WhileItsRecordIsEdited) {
  auto* T = new TMemTableEh(Form);
  T->FieldDefs()->Add("Notes", ftMemo);
  T->FieldDefs()->Add("N", ftInteger);
  T->CreateDataSet();
  T->AppendRecord({"{\\rtf1 заметка}", 1});
  auto* S = new TDataSource(Form);
  S->SetDataSet(T);
  // With Typed the edit starts in the memo, which then holds text of its own; otherwise the table
  // starts it and the memo is merely bound.
  for (const bool Typed : {false, true}) {
    SCOPED_TRACE(Typed ? "typed" : "edited elsewhere");
    auto* R = Place<TDBRichEditEh>(10, 10, 300, 120);
    R->SetDataSource(S);
    R->SetDataField("Notes");
    Show();
    if (Typed) {
      Driver->Focus(R);
      Driver->Type(R, "x");
    } else {
      T->Edit();
      T->FieldByName("N")->SetAsInteger(2);
    }
    // Without an open edit here, the delete below would not test anything.
    ASSERT_EQ(T->State(), dsEdit);
    delete R;
    T->FieldByName("N")->SetAsInteger(3);
    T->Post();
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(T->FieldByName("N")->AsInteger(), 3);
  }
}

}  // namespace
