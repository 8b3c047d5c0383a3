// A lookup cell that takes texts outside its list (the application adds them): a text the user typed past every
// list item and took back with Backspace is a list item's again, and the record stores that item's key on the
// server without asking the application to add it.
#include <gtest/gtest.h>

#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "grid/axisgrid/DBAxisGridsEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/common/TestEnv.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class LookupBackspace : public TGridFormTest<> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute("create temp table lb_part (id integer primary key, name varchar(40), unit_id integer)");
    Conn->Execute("insert into lb_part values (1, 'Болт', 3), (2, 'Гайка', null), (3, 'Шайба', 1)");
    Conn->Execute("create temp table lb_unit (id integer primary key, caption varchar(20))");
    Conn->Execute("insert into lb_unit values (1, 'Abc'), (2, 'кг'), (3, 'шт')");
    Parts = TestDb::OpenTable(&Owner, Conn, "lb_part");
    Units = TestDb::OpenQuery(&Owner, Conn, "select id, caption from lb_unit order by id");
    Source = TestDb::NewSource(&Owner, Parts);
    MakeGridForm(520, 240, {"id", "name", "unit_id"}, 120);
    TDBLookupDataEh* LP = Grid->Columns()->Items(2)->LookupParams();
    LP->SetLookupDataSet(Units);
    LP->SetKeyFieldNames("unit_id");
    LP->SetLookupKeyFieldNames("id");
    LP->SetLookupDisplayFieldName("caption");
    // The application's hook for new items lets texts outside the list be typed.
    Grid->Columns()->Items(2)->OnNotInList = [this](TObject*, const String& Text, bool&) { NotInList << Text; };
    ShowGrid();
    FocusGrid();
  }
  TWinControl* Focused() {
    TWinControl* C = FindControl(GetFocus());
    return C ? C : Grid;
  }
  String Sql(const String& Text) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText(Text);
    Q.Open();
    return Q.IsEmpty() ? String("<none>") : Q.Fields()->Fields(0)->IsNull() ? String("<null>")
                                                                           : Q.Fields()->Fields(0)->AsString();
  }

  TADOTable* Parts = nullptr;
  TADOQuery* Units = nullptr;
  QStringList NotInList;
};

// On each record: "кг" typed (completed to the item), then "x" past every item, then Backspace: the cell reads
// "кг" and the server holds its key 2, whatever the record held before (a key or Null).
TEST_F(LookupBackspace, TheTextTakenBackToAnItemStoresItsKey) {
  for (const Integer Id : {1, 2}) {
    SCOPED_TRACE(Id);
    ASSERT_TRUE(Parts->Locate("id", Id, TLocateOptions()));
    Grid->SetSelectedIndex(2);
    Grid->ShowEditor();
    Driver->ProcessEvents(2);
    auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
    ASSERT_TRUE(Editor && Editor->Visible());
    Editor->SetSel(0, Editor->Text().size());
    for (const String& Typed : {String("к"), String("г"), String("x")}) {
      Driver->Type(Focused(), Typed);
      Driver->ProcessEvents(2);
    }
    ASSERT_EQ(Editor->Text(), "кгx");
    Driver->KeyClick(Focused(), VK_BACK);
    Driver->ProcessEvents(2);
    EXPECT_EQ(Editor->Text(), "кг");
    // Enter puts the text into the cell, the arrow down to the next record posts it.
    Driver->KeyClick(Focused(), VK_RETURN);
    Driver->ProcessEvents(5);
    Driver->KeyClick(Focused(), VK_DOWN);
    Driver->ProcessEvents(5);
    EXPECT_EQ(Sql(QString("select unit_id from lb_part where id = %1").arg(Id)), "2");
    EXPECT_TRUE(NotInList.isEmpty()) << NotInList.join(",").toStdString();
  }
}

}  // namespace
