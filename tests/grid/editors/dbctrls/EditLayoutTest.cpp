// The edit controls' sub-objects in form layouts: a layout read into a fresh form and written again is the
// same text, and what it says reaches the controls.
#include <gtest/gtest.h>

#include "framework/controls/Forms.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/editors/DBCtrlsEhDateTime.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "grid/lookup/DBLookupEh.h"
#include "grid/lookup/DBLookupGridsEh.h"
#include "tests/common/LayoutText.h"

namespace {

void ReadLayout(const String& Text, TComponent* Root) { ReadLayoutText(Text, Root); }

TEST(EditLayouts, SubObjectsLoadAndSaveTheSameText) {
  RegisterClasses({TDBEditEh::StaticClass(), TDBComboBoxEh::StaticClass(), TDBLookupComboboxEh::StaticClass()});
  String Written;
  {
    TForm Form(nullptr, 0);
    Form.SetName("Host");
    auto* E = new TDBEditEh(&Form);
    E->SetName("Edit1");
    E->SetParent(&Form);
    E->SetEditMask("000-000;1;_");
    E->EmptyDataInfo()->SetText("Введите номер");
    E->EmptyDataInfo()->SetColor(clInfoBk);
    E->ControlLabel()->SetCaption("Номер");
    E->ControlLabel()->SetVisible(true);
    E->ControlLabelLocation()->SetPosition(lpLeftCenterEh);
    E->ControlLabelLocation()->SetSpacing(6);
    TEditButtonEh* B = E->EditButtons()->Add();
    B->SetStyle(ebsEllipsisEh);
    B->SetVisible(true);
    B->SetHint("Выбрать");
    E->MRUList()->SetActive(true);
    E->MRUList()->SetLimit(5);
    E->MRUList()->Items()->SetText("Один\nДва");
    auto* L = new TDBLookupComboboxEh(&Form);
    L->SetName("Lookup1");
    L->SetParent(&Form);
    L->SetStyle(csDropDownEh);
    L->EmptyDataInfo()->SetText("не выбрано");
    L->EditButtons()->Add()->SetStyle(ebsPlusEh);
    L->DropDownBox()->SetRows(10);
    L->DropDownBox()->SetSizable(true);
    L->DropDownBox()->SetOptions(TDBLookupGridEhOptions{dlgColLinesEh, dlgRowLinesEh});
    L->DropDownBox()->Columns()->Add()->SetFieldName("s_caption");
    L->DropDownBox()->Columns()->Add()->SetFieldName("id");
    Written = LayoutText(&Form);
  }
  // Each sub-object is written by name, with only what differs from its defaults.
  for (const char* Line : {"EditMask = '000-000;1;_'", "EmptyDataInfo.Text = ", "EmptyDataInfo.Color = clInfoBk",
                           "ControlLabel.Caption = ", "ControlLabel.Visible = True",
                           "ControlLabelLocation.Position = lpLeftCenterEh", "ControlLabelLocation.Spacing = 6",
                           "Style = ebsEllipsisEh", "MRUList.Active = True", "MRUList.Limit = 5",
                           "Style = csDropDownEh", "Style = ebsPlusEh", "DropDownBox.Rows = 10",
                           "DropDownBox.Sizable = True", "DropDownBox.Options = [dlgColLinesEh, dlgRowLinesEh]",
                           "DropDownBox.Columns = <", "FieldName = 's_caption'"})
    EXPECT_TRUE(Written.contains(Line)) << Line << "\n" << Written.toStdString();
  for (const char* Absent : {"ControlLabelLocation.Offset", "EmptyDataInfo.ParentFont", "MRUList.Rows"})
    EXPECT_FALSE(Written.contains(Absent)) << Absent;

  TForm Form(nullptr, 0);
  ReadLayout(Written, &Form);
  auto* E = dynamic_cast<TDBEditEh*>(Form.FindComponent("Edit1"));
  auto* L = dynamic_cast<TDBLookupComboboxEh*>(Form.FindComponent("Lookup1"));
  ASSERT_TRUE(E && L);
  EXPECT_EQ(E->EditMask(), "000-000;1;_");
  EXPECT_EQ(E->EmptyDataInfo()->Text(), "Введите номер");
  EXPECT_EQ(E->EmptyDataInfo()->Color(), clInfoBk);
  EXPECT_EQ(E->ControlLabel()->Caption(), "Номер");
  EXPECT_TRUE(E->ControlLabel()->Visible());
  EXPECT_EQ(E->ControlLabelLocation()->Position(), lpLeftCenterEh);
  EXPECT_EQ(E->ControlLabelLocation()->Spacing(), 6);
  ASSERT_EQ(E->EditButtons()->Count(), 1);
  EXPECT_EQ(E->EditButtons()->Items(0)->Style(), ebsEllipsisEh);
  EXPECT_EQ(E->EditButtons()->Items(0)->Hint(), "Выбрать");
  EXPECT_TRUE(E->MRUList()->Active());
  EXPECT_EQ(E->MRUList()->Limit(), 5);
  EXPECT_EQ(E->MRUList()->Items()->Count(), 2);
  EXPECT_EQ(L->Style(), csDropDownEh);
  ASSERT_EQ(L->EditButtons()->Count(), 1);
  EXPECT_EQ(L->EditButtons()->Items(0)->Style(), ebsPlusEh);
  // The drop-down box's settings reach the grid that drops down.
  EXPECT_EQ(L->DropDownBox()->Rows(), 10);
  TDBLookupGridEh* G = L->DataList()->InnerDataGrid();
  EXPECT_EQ(G->Options(), (TDBLookupGridEhOptions{dlgColLinesEh, dlgRowLinesEh}));
  EXPECT_TRUE(G->TCustomDBGridEh::Options().Contains(dgRowLines));
  ASSERT_EQ(G->Columns()->Count(), 2);
  EXPECT_EQ(G->Columns()->Items(1)->FieldName(), "id");
  // Written again, the layout is the same text to the byte.
  EXPECT_EQ(LayoutText(&Form), Written);
}

TEST(EditLayouts, AMaskTakenFromTheFieldIsNotWritten) {
  TForm Form(nullptr, 0);
  Form.SetName("Host");
  auto* E = new TDBEditEh(&Form);
  E->SetName("Edit1");
  E->SetParent(&Form);
  const String Text = LayoutText(&Form);
  EXPECT_FALSE(Text.contains("EditMask")) << Text.toStdString();
  EXPECT_FALSE(Text.contains("ControlLabel.")) << Text.toStdString();
  EXPECT_FALSE(Text.contains("EmptyDataInfo.")) << Text.toStdString();
  // A layout with an empty mask set on the control keeps it as set.
  E->SetEditMask(String());
  EXPECT_TRUE(LayoutText(&Form).contains("EditMask = ''"));
}

// The recent-values list's height in rows is written when it is not the default and reads back.
TEST(EditLayouts, RecentValuesRowsReadBack) {
  RegisterClasses({TDBEditEh::StaticClass()});
  String Written;
  {
    TForm Form(nullptr, 0);
    Form.SetName("Host");
    auto* E = new TDBEditEh(&Form);
    E->SetName("Edit1");
    E->SetParent(&Form);
    E->MRUList()->SetRows(12);
    Written = LayoutText(&Form);
  }
  EXPECT_TRUE(Written.contains("MRUList.Rows = 12")) << Written.toStdString();
  TForm Form(nullptr, 0);
  ReadLayout(Written, &Form);
  auto* E = dynamic_cast<TDBEditEh*>(Form.FindComponent("Edit1"));
  ASSERT_TRUE(E);
  EXPECT_EQ(E->MRUList()->Rows(), 12);
}

}  // namespace

// The edit base's descendants write only their own properties: no child window of theirs (the buttons box, the
// calendar's or calculator's parts) reaches the layout, so what they write reads back into a fresh form.
TEST(EditLayouts, DescendantsReadBackWhatTheyWrite) {
  RegisterClasses({TDBNumberEditEh::StaticClass(), TDBDateTimeEditEh::StaticClass(), TDBComboBoxEh::StaticClass()});
  String Written;
  {
    TForm Form(nullptr, 0);
    Form.SetName("Host");
    auto* N = new TDBNumberEditEh(&Form);
    N->SetName("Num1");
    N->SetParent(&Form);
    N->EditButtons()->Add()->SetStyle(ebsEllipsisEh);
    auto* D = new TDBDateTimeEditEh(&Form);
    D->SetName("Date1");
    D->SetParent(&Form);
    auto* C = new TDBComboBoxEh(&Form);
    C->SetName("Combo1");
    C->SetParent(&Form);
    C->Items()->SetText("А\nБ");
    Written = LayoutText(&Form);
  }
  EXPECT_EQ(Written.count("object "), 4) << Written.toStdString();
  TForm Form(nullptr, 0);
  ReadLayout(Written, &Form);
  auto* N = dynamic_cast<TDBNumberEditEh*>(Form.FindComponent("Num1"));
  ASSERT_TRUE(N && Form.FindComponent("Date1") && Form.FindComponent("Combo1"));
  EXPECT_EQ(N->EditButtons()->Count(), 1);
  EXPECT_EQ(LayoutText(&Form), Written);
}
