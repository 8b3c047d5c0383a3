// The data-aware edit, combo box and lookup combo box on a form over PostgreSQL tables, driven through the
// framework's input path; what they write is read back with psql.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/lookup/DBLookupEh.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/grid/UnitsAndItems.h"

namespace {

using TestDb::Psql;

class EditDb : public TUnitsAndItemsTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeUnitsAndItems("ctl",
                      "create table %2 (id integer primary key, name varchar(20), qty integer, unit_id integer, "
                      "price numeric(10,2)); "
                      "insert into %2 values (1, 'Болт', 10, 1, 1234.5), (2, 'Гайка', 3, 2, 7)");
    MakeDbForm(60, 40, 440, 300);
    AddOther(300, 230);
    OpenUnitsAndItems();
    Show();
  }
  QString Item(const char* Column, Integer Id = 1) {
    return Psql(QStringLiteral("select %1 from %2 where id = %3").arg(Column, ItemTable).arg(Id));
  }
  QImage Png(const char* Name) { return QImage(GrabPng(Driver.get(), Form, QString("dbctrls_%1").arg(Name))); }

};

TEST_F(EditDb, EditShowsDisplayTextUnfocusedAndWritesOnLeavingAndPosting) {
  static_cast<TNumericField*>(Items->FieldByName("price"))->SetDisplayFormat("#,##0.00");
  static_cast<TNumericField*>(Items->FieldByName("price"))->SetEditFormat("0.##");
  auto* Price = Place<TDBEditEh>(10, 10, 150);
  Price->SetDataSource(Source);
  Price->SetDataField("price");
  auto* Name = Place<TDBEditEh>(10, 40, 150);
  Name->SetDataSource(Source);
  Name->SetDataField("name");
  EXPECT_EQ(Name->MaxLength(), 20);  // the string field's size
  EXPECT_EQ(Price->EditText(), Items->FieldByName("price")->DisplayText());
  EXPECT_EQ(Price->EditText(), String("1") + QChar(0xA0) + "234,50");
  Driver->Focus(Price);
  EXPECT_EQ(Price->EditText(), "1234,5");
  Leave();
  EXPECT_EQ(Price->EditText(), String("1") + QChar(0xA0) + "234,50");

  // Typing, then leaving: the field takes the text; the post writes it.
  Driver->Focus(Name);
  Name->SelectAll();
  Driver->Type("Шуруп");
  EXPECT_EQ(Items->State(), dsEdit);
  Leave();
  EXPECT_EQ(Items->FieldByName("name")->AsString(), "Шуруп");
  Items->Post();
  EXPECT_EQ(Item("name"), "Шуруп");

  // Escape brings the field's value back and leaves nothing to write.
  Driver->Focus(Name);
  Name->SelectAll();
  Driver->Type("Винт");
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(Name->Text(), "Шуруп");
  EXPECT_FALSE(Name->DataLink()->IsModified());

  // Posting collects the typed value even while the edit keeps the focus.
  Name->SelectAll();
  Driver->Type("Скоба");
  Items->Post();
  EXPECT_EQ(Item("name"), "Скоба");
}

// In a dialog, the first Escape undoes the typing and the second one is the dialog's: the value brought back from
// the field counts as unchanged, whether the typing was undone by Escape or the record moved on.
TEST_F(EditDb, EscapeUndoesTheTypingThenReachesTheDialogsCancelButton) {
  Other->SetCancel(true);
  int Cancels = 0;
  Other->OnClick = [&](TObject*) { ++Cancels; };
  auto* Price = Place<TDBEditEh>(10, 10, 150);
  Price->SetDataSource(Source);
  Price->SetDataField("price");
  Driver->Focus(Price);
  Price->SelectAll();
  Driver->Type("1 234,5");
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(Price->Text(), "1234,5");
  EXPECT_EQ(Cancels, 0);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(Cancels, 1);
  // Typed, then the record changes under the edit: the next record's value is shown and is not the user's.
  Price->SelectAll();
  Driver->Type("7,25");
  Items->Cancel();
  Items->Next();
  EXPECT_EQ(Price->Text(), "7");
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(Cancels, 2);
  EXPECT_EQ(Items->State(), dsBrowse);
}

TEST_F(EditDb, InvalidValueKeepsTheFocusAndRefusedCharactersAreDropped) {
  auto* Qty = Place<TDBEditEh>(10, 10, 150);
  Qty->SetDataSource(Source);
  Qty->SetDataField("qty");
  Driver->Focus(Qty);
  Qty->SelectAll();
  Driver->Type("4ж");  // a letter is not part of an integer: dropped
  EXPECT_EQ(Qty->Text(), "4");
  Driver->Type("-2");
  Driver->ExpectMessageBox("", "", IDOK);
  bool Raised = false;
  try {
    Leave();
  } catch (const Exception&) {
    Raised = true;
  }
  EXPECT_TRUE(Raised || !Driver->SeenBoxes().isEmpty());
  EXPECT_EQ(Form->ActiveControl(), Qty);
  EXPECT_EQ(Qty->Text(), "4-2");
  EXPECT_EQ(Qty->SelLength(), 3);
  Items->Cancel();
  EXPECT_EQ(Item("qty"), "10");
}

// A masked edit over a data set that cannot edit: Delete and Shift+Insert must not clear the shown text, since
// the field keeps its value.
TEST_F(EditDb, MaskedEditKeepsItsTextWhenTheDataSetCannotEdit) {
  auto* Name = Place<TDBEditEh>(10, 10, 150);
  Name->SetEditMask("cccccccccc;1;_");
  Name->SetDataSource(Source);
  Name->SetDataField("name");
  Items->SetReadOnly(true);
  const String Shown = Name->EditText();
  Driver->Focus(Name);
  Name->SelectAll();
  Driver->KeyClick(VK_DELETE);
  EXPECT_EQ(Name->EditText(), Shown);
  EXPECT_EQ(Items->State(), dsBrowse);
  Items->SetReadOnly(false);
  Name->SelectAll();
  Driver->KeyClick(VK_DELETE);
  EXPECT_EQ(Items->State(), dsEdit);
  EXPECT_NE(Name->EditText(), Shown);
  Items->Cancel();
}

TEST_F(EditDb, UnboundEditKeepsItsOwnValue) {
  auto* E = Place<TDBEditEh>(10, 10, 150);
  int Changes = 0;
  E->OnChange = [&](TObject*) { ++Changes; };
  Driver->Focus(E);
  Driver->Type("сам по себе");
  Leave();
  EXPECT_EQ(VarToStr(E->DataLink()->DataIndependentValue), "сам по себе");
  EXPECT_EQ(VarToStr(E->Value()), "сам по себе");
  EXPECT_GT(Changes, 0);
  E->SetText("");
  EXPECT_TRUE(E->IsEmpty());
}

TEST_F(EditDb, KeyComboShowsTextWritesKeyAndCompletes) {
  auto* C = Place<TDBComboBoxEh>(10, 10, 160);
  for (int Id = 1; Id <= 5; ++Id) {
    C->KeyItems()->Add(QString::number(Id));
    C->Items()->Add(Psql(QStringLiteral("select s_caption from %1 where id = %2").arg(UnitTable).arg(Id)));
  }
  C->SetDataSource(Source);
  C->SetDataField("unit_id");
  EXPECT_TRUE(C->LimitTextToListValues());
  EXPECT_EQ(C->Text(), "Ампер");
  EXPECT_EQ(VarToStr(C->Value()), "1");
  // Typed prefixes complete to the first matching item; the caret stays after the typed part.
  Driver->Focus(C);
  Driver->Type("в");
  EXPECT_EQ(C->Text(), "Ведро");
  EXPECT_EQ(C->SelStart(), 1);
  EXPECT_EQ(C->SelLength(), 4);
  Driver->Type("z");  // nothing starts with "вz": nothing changes
  EXPECT_EQ(C->Text(), "Ведро");
  Leave();
  Items->Post();
  EXPECT_EQ(Item("unit_id"), "4");
  // Arrow keys step through the list; stepping stops at the ends.
  Driver->Focus(C);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(C->Text(), "Алтын");
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(C->Text(), "Алтын");
  Leave();
  Items->Post();
  EXPECT_EQ(Item("unit_id"), "5");

  // The drop-down opens under the edit, keeps the size the user gave it and closes with Escape.
  Driver->Focus(C);
  C->DropDown();
  ASSERT_TRUE(C->ListVisible());
  auto* L = static_cast<TPopupListboxFormEh*>(C->PopupListbox());
  EXPECT_TRUE(L->Visible());
  EXPECT_EQ(L->ItemIndex(), 4);
  EXPECT_GE(L->Width(), C->Width());
  const TPoint EditAt = Form->ClientToScreen(TPoint(C->Left(), C->Top()));
  EXPECT_NEAR(L->Top(), EditAt.Y + C->Height(), 2);
  EXPECT_NEAR(L->Left(), EditAt.X, 2);
  L->SetSizeGripResized(true);
  L->SetBounds(L->Left(), L->Top(), 260, L->Height());
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_FALSE(C->ListVisible());
  EXPECT_EQ(C->DropDownBox()->Width(), 260);
  C->DropDown();
  EXPECT_EQ(L->Width(), 260);
  // Enter accepts the list's entry.
  Driver->KeyClick(VK_UP);
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(C->ListVisible());
  EXPECT_EQ(C->Text(), "Ведро");
  Leave();
  Items->Post();
  EXPECT_EQ(Item("unit_id"), "4");
}

TEST_F(EditDb, LookupPickerSearchesLikePostgres) {
  auto* L = Place<TDBLookupComboboxEh>(10, 10, 180);
  L->SetListSource(UnitSource);
  L->SetKeyField("id");
  L->SetListField("s_caption");
  ASSERT_TRUE(L->ListActive());
  Driver->Focus(L);
  Driver->Type("А");
  const QString Expected = Psql(
      QStringLiteral("select id from %1 where s_caption ILIKE 'А%' order by s_caption limit 1").arg(UnitTable));
  EXPECT_EQ(VarToStr(L->KeyValue()), Expected);
  EXPECT_EQ(L->Text(), "Алтын");
  EXPECT_EQ(L->SelStart(), 1);
  EXPECT_EQ(L->SelLength(), 4);
  Driver->Type("р");
  EXPECT_EQ(L->Text(), "Аршин");
  Driver->Type("x");  // no text begins with "Арx": key, text and selection stay
  EXPECT_EQ(L->Text(), "Аршин");
  EXPECT_EQ(L->SelStart(), 2);
  Driver->KeyClick(VK_BACK);  // the backward selection grows by one; the key stays
  EXPECT_EQ(L->SelStart(), 1);
  EXPECT_EQ(L->SelLength(), 4);
  EXPECT_EQ(VarToStr(L->KeyValue()), "2");
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(L->Text(), "Бухта");
  // A key outside the list shows nothing; a key in it shows its text.
  L->SetKeyValue(-1);
  EXPECT_EQ(L->Text(), "");
  EXPECT_EQ(L->KeyValue().AsInteger(), -1);
  L->SetKeyValue(4);
  EXPECT_EQ(L->Text(), "Ведро");
  // Case-sensitive search when asked: a lower-case letter finds nothing.
  L->SetCaseInsensitiveTextSearch(false);
  L->SelectAll();
  Driver->Type("а");
  EXPECT_EQ(L->Text(), "Ведро");
}

TEST_F(EditDb, BoundLookupWritesTheMasterField) {
  auto* L = Place<TDBLookupComboboxEh>(10, 10, 180);
  L->SetDataSource(Source);
  L->SetDataField("unit_id");
  L->SetListSource(UnitSource);
  L->SetKeyField("id");
  L->SetListField("s_caption");
  EXPECT_EQ(L->Text(), "Ампер");
  Driver->Focus(L);
  Driver->Type("Б");
  EXPECT_EQ(L->Text(), "Бухта");
  Leave();
  EXPECT_EQ(Items->FieldByName("unit_id")->AsInteger(), 3);
  Items->Post();
  EXPECT_EQ(Item("unit_id"), "3");
  // The data set's other record brings its key and text in.
  Items->Next();
  EXPECT_EQ(L->Text(), "Аршин");
  EXPECT_EQ(L->KeyValue().AsInteger(), 2);
}

TEST_F(EditDb, PicturesOfTheEdits) {
  auto* Flat = Place<TDBEditEh>(10, 10, 200);
  Flat->SetFlat(true);
  Flat->SetDataSource(Source);
  Flat->SetDataField("name");
  Flat->EditButtons()->Add()->SetVisible(true);
  auto* ThreeD = Place<TDBEditEh>(10, 45, 200);
  ThreeD->SetText("объёмное");
  TEditButtonEh* B = ThreeD->EditButtons()->Add();
  B->SetVisible(true);
  B->SetStyle(ebsEllipsisEh);
  auto* Hint = Place<TDBEditEh>(10, 80, 200);
  Hint->EmptyDataInfo()->SetText("Введите наименование");
  auto* Required = Place<TDBEditEh>(10, 115, 200);
  Required->SetHighlightRequired(true);
  Required->ControlLabel()->SetCaption("Обязательное");
  Required->ControlLabelLocation()->SetPosition(lpRightCenterEh);
  Required->ControlLabel()->SetVisible(true);
  auto* Right = Place<TDBEditEh>(10, 150, 200);
  Right->SetAlignment(taRightJustify);
  Right->SetText("справа");
  const QImage Img = Png("edits");
  ASSERT_FALSE(Img.isNull());
  // The hint in silver italics inside the empty edit, and the dotted red line under the required one.
  auto Has = [&](const TRect& R, QRgb C) {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if ((Img.pixel(X, Y) & 0xFFFFFF) == (C & 0xFFFFFF)) return true;
    return false;
  };
  // Only silver and its blends with the white background inside the empty edit: no black text.
  auto Darkest = [&](const TRect& R) {
    int D = 255;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) D = std::min(D, qGray(Img.pixel(X, Y)));
    return D;
  };
  const TRect HintR(Hint->Left() + 4, Hint->Top() + 4, Hint->Left() + 150, Hint->Top() + Hint->Height() - 4);
  EXPECT_LT(Darkest(HintR), 230);
  EXPECT_GE(Darkest(HintR), 150);
  EXPECT_TRUE(Has(TRect(Required->Left(), Required->Top(), Required->Left() + 150,
                        Required->Top() + Required->Height()),
                  qRgb(255, 0, 0)));
  // The unfocused right-aligned text sits at the right of its edit.
  const TRect RightHalf(Right->Left() + 100, Right->Top() + 3, Right->Left() + 196, Right->Top() + Right->Height() - 3);
  const TRect LeftHalf(Right->Left() + 3, Right->Top() + 3, Right->Left() + 100, Right->Top() + Right->Height() - 3);
  EXPECT_LT(Darkest(RightHalf), 100);
  EXPECT_GE(Darkest(LeftHalf), 150);
  // Once there is a value, the hint goes: the far part of the edit is blank.
  Hint->SetText("Болт");
  const QImage After = Png("edits_typed");
  int Grey = 0;
  for (int Y = HintR.Top; Y < HintR.Bottom; ++Y)
    for (int X = HintR.Left + 60; X < HintR.Right; ++X) Grey += qGray(After.pixel(X, Y)) < 240;
  EXPECT_EQ(Grey, 0);
}

}  // namespace
