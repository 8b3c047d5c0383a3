// Data grouping over an in-memory table filled from PostgreSQL: group order and Null keys, two levels with
// footers checked against psql's GROUP BY, the tree kept up by row events equal to a fresh rebuild after every
// step of a random edit sequence, a filter change keeping open groups, the footer model's arithmetic and texts,
// deleted columns leaving no footer cell behind, plain rows over an ODBC query, and the records of collapsed
// groups a rebuild keeps as rows found by every way of asking for them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhFilterDropDown.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"
#include "tests/grid/DrawnGroupRows.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

// One result of psql (the command-line client, its own session): rows of '|'-separated fields.
QStringList Psql(const QString& Query) {
  const QString Uri = QStringLiteral("postgresql://%1:%2@/%3?host=%4")
                          .arg(TestEnv::PgUser(), TestEnv::PgPassword(), TestEnv::PgDatabase(), TestEnv::PgHost());
  return TestTools::RunTool("psql", {Uri, "-X", "-qAt", "-c", Query}).trimmed().split('\n', Qt::SkipEmptyParts);
}

// The tree in pre-order, one line per node: kind, level, key, record number, footer values.
String Shape(TGridGroupDataTreeEh* T) {
  String S;
  for (TGroupDataTreeNodeEh* N = T->Root(); N; N = N == T->Root() ? T->GetFirst() : T->GetNext(N)) {
    S += QStringLiteral("%1/%2/%3").arg(int(N->NodeType())).arg(N->Level()).arg(VarArrayToStrEh(N->KeyValue()));
    if (N->NodeType() == dntDataSetRecordEh) S += "#" + VarArrayToStrEh(N->FullKey());
    for (Integer I = 0; I < N->FooterValueCount(); ++I) S += "|" + VarToStr(N->FooterValues(I));
    S += "\n";
  }
  return S;
}

class Grouping : public TGridFormTest<> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute("drop table if exists grp_item");
    Conn->Execute("create table grp_item (id integer primary key, color varchar(60), size varchar(10), qty integer, "
                  "price numeric(10,2))");
    Conn->Execute(
        "insert into grp_item values (1, 'red', 'S', 5, 1.50), (2, 'blue', 'M', 2, 10.25), (3, 'red', 'M', null, 3.00),"
        " (4, 'green', 'S', 7, null), (5, 'red', 'S', 1, 2.75), (6, 'blue', 'M', 4, 0.10), (7, 'green', 'L', -3, 8.00),"
        " (8, 'red', 'L', 9, 4.40)");
    Query = TestDb::OpenQuery(&Owner, Conn, "select id, color, size, qty, price from grp_item order by id");
    MakeMemTable({{"id", ftInteger},
                  {"color", ftWideString, 60},
                  {"size", ftWideString, 10},
                  {"qty", ftInteger},
                  {"price", ftFloat}});
    ASSERT_EQ(Table->LoadFromDataSet(Query, 0, lmAppend, false), 8);
    MakeGridForm(640, 420, {"id", "color", "size", "qty", "price"});
    Col("color")->Title()->SetCaption("Цвет");
    Col("size")->Title()->SetCaption("Размер");
    ShowGrid(20);
    DG = Grid->DataGrouping();
  }

  TColumnEh* Col(const String& Name) {
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      if (Grid->Columns()->Items(I)->FieldName() == Name) return Grid->Columns()->Items(I);
    return nullptr;
  }
  TDBGridEhDataGroupLevelEh* AddLevel(const String& Field) {
    auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(DG->GroupLevels()->Add());
    L->SetColumnName(Col(Field)->Name());
    return L;
  }
  // Texts of the flat visible list.
  QStringList Rows() {
    QStringList R;
    TGridGroupDataTreeEh* T = DG->GroupDataTree();
    for (Integer I = 0; I < T->FlatVisibleCount(); ++I) {
      TGroupDataTreeNodeEh* N = T->GetFlatVisibleItem(I);
      if (N->NodeType() == dntDataGroupEh)
        R << N->DataGroupLevel()->GetGroupRowText(N);
      else if (N->NodeType() == dntDataSetRecordEh)
        R << QStringLiteral("row %1").arg(N->DataSetRecordViewNo());
      else
        R << "footer";
    }
    return R;
  }
  TGroupDataTreeNodeEh* Group(const Variant& Key, TGroupDataTreeNodeEh* Parent = nullptr) {
    TGroupDataTreeNodeEh* P = Parent ? Parent : DG->GroupDataTree()->Root();
    for (Integer I = 0; I < P->Count(); ++I)
      if (VarCompareValueEh(P->Items(I)->KeyValue(), Key) == vrEqual) return P->Items(I);
    return nullptr;
  }
  TGridDataGroupFooterColumnItemEh* Cell(TGridDataGroupFooterEh* F, const String& Field) {
    return F->ColumnItems()->Items(F->ColumnItems()->ItemIndexByColumn(Col(Field)));
  }
  // A visible footer of the grouping with these aggregates under qty, price and id (none leaves a cell as it is).
  TGridDataGroupFooterEh* AddFooter(TGroupFooterValueTypeEh Qty, TGroupFooterValueTypeEh Price = gfvNonEh,
                                    TGroupFooterValueTypeEh Id = gfvNonEh) {
    TGridDataGroupFooterEh* F = DG->Footers()->Add();
    F->SetVisible(true);
    Cell(F, "qty")->SetValueType(Qty);
    if (Price != gfvNonEh) Cell(F, "price")->SetValueType(Price);
    if (Id != gfvNonEh) Cell(F, "id")->SetValueType(Id);
    return F;
  }

  TADOQuery* Query = nullptr;
  TDBGridEhDataGroupsEh* DG = nullptr;
};

TEST_F(Grouping, OneLevelOrdersGroupsByKeyAndReversesOnDescending) {
  // Only the first four records: red, blue, red, green.
  Table->SetFilter("id <= 4");
  Table->SetFiltered(true);
  AddLevel("color");
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  ASSERT_TRUE(DG->IsGroupingWorksWithLevel());
  EXPECT_EQ(Rows(), QStringList({"Цвет: blue (1)", "row 1", "Цвет: green (1)", "row 3", "Цвет: red (2)", "row 0",
                                 "row 2"}));
  DG->GroupLevels()->Items(0)->SetSortOrder(soDescEh);
  EXPECT_EQ(Rows(), QStringList({"Цвет: red (2)", "row 0", "row 2", "Цвет: green (1)", "row 3", "Цвет: blue (1)",
                                 "row 1"}));
  // Collapsed by default: only the group rows; expanding one shows its records right after it.
  DG->SetDefaultStateExpanded(false);
  DG->GroupLevels()->Items(0)->SetSortOrder(soAscEh);
  DG->GroupDataTree()->ClearTree();
  DG->GroupDataTree()->RebuildDataTree(DG->IntMemTable());
  EXPECT_EQ(Rows(), QStringList({"Цвет: blue (1)", "Цвет: green (1)", "Цвет: red (2)"}));
  Group("green")->SetExpanded(true);
  EXPECT_EQ(Rows(), QStringList({"Цвет: blue (1)", "Цвет: green (1)", "row 3", "Цвет: red (2)"}));
  // Collapsing the level folds every group of it.
  DG->GroupLevels()->Items(0)->ExtractNodes();
  EXPECT_EQ(Rows().size(), 7);
  DG->GroupLevels()->Items(0)->CollapseNodes();
  EXPECT_EQ(Rows().size(), 3);
}

// A rebuild leaves the records of collapsed groups as rows; every way of asking for a record finds the one a
// group built record by record holds (blue/M holds rows 1 and 5, red/L row 7; the current row 0 is red/S's).
TEST_F(Grouping, RecordsOfCollapsedGroupsAreFoundByEveryWayOfAskingForThem) {
  AddLevel("color");
  AddLevel("size");
  AddFooter(gfvSumEh);
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  struct TCase {
    const char* Way;
    std::function<TGroupDataTreeNodeEh*(TGroupDataTreeNodeEh* Leaf)> Ask;
    Integer Row;
  };
  const TCase Cases[] = {
      {"the record before the group's footer",
       [&](TGroupDataTreeNodeEh* L) { return T->GetPrevious(L->FooterItems(0)); }, 5},
      {"the node after the group", [&](TGroupDataTreeNodeEh* L) { return T->GetNext(L); }, 1},
      {"the group's last item", [&](TGroupDataTreeNodeEh* L) { return L->Items(L->Count() - 1); }, 5},
      {"the node of a row", [&](TGroupDataTreeNodeEh*) { return T->GetNodeByRecordViewNo(5); }, 5},
  };
  for (const TCase& C : Cases) {
    T->ClearTree();
    T->RebuildDataTree(DG->IntMemTable());
    TGroupDataTreeNodeEh* Leaf = Group("M", Group("blue"));
    ASSERT_TRUE(Leaf) << C.Way;
    ASSERT_TRUE(Leaf->RecordsPending()) << C.Way;
    EXPECT_EQ(Leaf->Count(), 2) << C.Way;
    EXPECT_EQ(Leaf->DataSetRecordViewNo(), 1) << C.Way;
    EXPECT_EQ(Group("L", Group("red"))->DataSetRecordViewNo(), 7) << C.Way;
    TGroupDataTreeNodeEh* R = C.Ask(Leaf);
    ASSERT_TRUE(R) << C.Way;
    EXPECT_EQ(R->NodeType(), dntDataSetRecordEh) << C.Way;
    EXPECT_EQ(R->Parent(), Leaf) << C.Way;
    EXPECT_EQ(R->DataSetRecordViewNo(), C.Row) << C.Way;
    EXPECT_EQ(CheckTreeListConsistencyEh(T), "") << C.Way;
  }
}

TEST_F(Grouping, NullKeysFormOneFirstGroupAndHostileTextsStayLiteral) {
  const String Hostile = "'); drop table grp_item; -- <b>%s</b>\t\"";
  Table->First();
  Table->Edit();
  Table->FieldByName("color")->SetValue(Null());
  Table->Post();
  Table->Next();
  Table->Edit();
  Table->FieldByName("color")->SetAsString(Hostile);
  Table->Post();
  Table->Next();
  Table->Edit();
  Table->FieldByName("color")->SetValue(Null());
  Table->Post();
  AddLevel("color");
  DG->SetActive(true);
  TGroupDataTreeNodeEh* Root = DG->GroupDataTree()->Root();
  ASSERT_GE(Root->Count(), 2);
  EXPECT_TRUE(Root->Items(0)->KeyValue().IsNull());
  EXPECT_EQ(Root->Items(0)->Count(), 2);
  TGroupDataTreeNodeEh* H = Group(Hostile);
  ASSERT_NE(H, nullptr);
  EXPECT_EQ(H->DisplayValue(), Hostile);
  EXPECT_EQ(H->DataGroupLevel()->GetGroupRowText(H), "Цвет: " + Hostile + " (1)");
  EXPECT_EQ(Psql("select count(*) from grp_item"), QStringList({"8"}));
}

TEST_F(Grouping, TwoLevelFootersEqualSqlGroupBy) {
  AddLevel("color");
  AddLevel("size");
  TGridDataGroupFooterEh* F = AddFooter(gfvSumEh, gfvAvgEh, gfvCountEh);
  TGridDataGroupFooterEh* F2 = AddFooter(gfvMaxEh, gfvMinEh, gfvCountEh);
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  EXPECT_EQ(CheckTreeListConsistencyEh(T), "");
  auto Values = [&](TGroupDataTreeNodeEh* N) {
    auto V = [&](Integer Footer, const String& Field) {
      TGridDataGroupFooterColumnItemEh* C = Cell(Footer == 0 ? F : F2, Field);
      const Variant X = C->AggrValue(N->FooterItems(Footer));
      return X.IsNull() ? String() : Field == "price" ? QString::number(X.AsDouble(), 'f', 4) : VarToStr(X);
    };
    return QStringList{V(0, "qty"), V(0, "price"), V(0, "id"), V(1, "qty"), V(1, "price")}.join('|');
  };
  const String Aggr = "coalesce(sum(qty)::text,''), coalesce(round(avg(price),4)::text,''), count(id), "
                      "coalesce(max(qty)::text,''), coalesce(round(min(price),4)::text,'')";
  // Per inner group.
  Integer Inner = 0;
  for (const QString& Line : Psql("select color, size, " + Aggr + " from grp_item group by color, size")) {
    const QStringList P = Line.split('|');
    TGroupDataTreeNodeEh* C = Group(P[0]);
    ASSERT_NE(C, nullptr) << P[0].toStdString();
    TGroupDataTreeNodeEh* S = Group(P[1], C);
    ASSERT_NE(S, nullptr) << Line.toStdString();
    ASSERT_EQ(S->FooterItemCount(), 2);
    EXPECT_EQ(Values(S), QStringList(P.mid(2)).join('|')) << Line.toStdString();
    ++Inner;
  }
  EXPECT_EQ(Inner, 6);
  // Per outer group and the totals at the root.
  for (const QString& Line : Psql("select color, " + Aggr + " from grp_item group by color")) {
    const QStringList P = Line.split('|');
    EXPECT_EQ(Values(Group(P[0])), QStringList(P.mid(1)).join('|')) << Line.toStdString();
  }
  const QStringList Total = Psql("select " + Aggr + " from grp_item");
  ASSERT_EQ(Total.size(), 1);
  EXPECT_EQ(T->Root()->FooterItemCount(), 2);
  EXPECT_EQ(Values(T->Root()), Total[0]);
  // The root's footers are the grid's totals and never rows of the flat list.
  for (Integer I = 0; I < T->FlatVisibleCount(); ++I) {
    TGroupDataTreeNodeEh* N = T->GetFlatVisibleItem(I);
    EXPECT_FALSE(N->NodeType() == dntDataGroupFooterEh && N->Parent() == T->Root());
  }
  // A full rebuild keeps the root's footer count equal to its footer nodes.
  T->RebuildDataTree(DG->IntMemTable());
  EXPECT_EQ(T->Root()->FooterItemCount(), 2);
  EXPECT_EQ(T->Root()->FullItemCount() - T->Root()->Count(), 2);
  EXPECT_EQ(Values(T->Root()), Total[0]);
}

TEST_F(Grouping, RowEventsKeepTheTreeEqualToAFreshRebuild) {
  AddLevel("color");
  AddLevel("size");
  AddFooter(gfvSumEh, gfvAvgEh);
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  QRandomGenerator Rnd(32);
  const char* Colors[] = {"red", "blue", "green", "black"};
  const char* Sizes[] = {"S", "M", "L"};
  Integer NextId = 100;
  for (int Step = 0; Step < 60; ++Step) {
    const int Op = Rnd.bounded(3);
    const int N = Table->RecordCount();
    if (Op == 0 || N < 3) {
      Table->SetRecNo(1 + Rnd.bounded(N));
      Table->Insert();
      Table->FieldByName("id")->SetAsInteger(NextId++);
      Table->FieldByName("color")->SetAsString(Colors[Rnd.bounded(4)]);
      Table->FieldByName("size")->SetAsString(Sizes[Rnd.bounded(3)]);
      if (Rnd.bounded(4)) Table->FieldByName("qty")->SetAsInteger(Rnd.bounded(-5, 20));
      Table->Post();
    } else if (Op == 1) {
      Table->SetRecNo(1 + Rnd.bounded(N));
      Table->Delete();
    } else {
      Table->SetRecNo(1 + Rnd.bounded(N));
      Table->Edit();
      if (Rnd.bounded(2))
        Table->FieldByName("color")->SetAsString(Colors[Rnd.bounded(4)]);
      else
        Table->FieldByName("qty")->SetAsInteger(Rnd.bounded(100));
      Table->Post();
    }
    const String Incremental = Shape(T);
    ASSERT_EQ(CheckTreeListConsistencyEh(T), "") << "step " << Step;
    T->RebuildDataTree(DG->IntMemTable());
    ASSERT_EQ(Incremental, Shape(T)) << "step " << Step << " op " << Op;
  }
  // The records of the tree are exactly the view's rows.
  Integer Records = 0;
  for (TGroupDataTreeNodeEh* N = T->GetFirst(); N; N = T->GetNext(N)) Records += N->NodeType() == dntDataSetRecordEh;
  EXPECT_EQ(Records, Table->RecordCount());
}

// A row that comes with groups of its own (a new colour, a new size under an open colour), inserted or edited
// into them, shows its new group row at once, though the new groups are folded and the group the row left is too.
TEST_F(Grouping, ARowsNewGroupsShowUnderFoldedAndOpenGroups) {
  AddLevel("color");
  AddLevel("size");
  AddFooter(gfvSumEh);
  DG->SetActive(true);
  Group("red")->SetExpanded(true);
  // A group row counts the groups or records right below it.
  ASSERT_EQ(Rows(), QStringList({"Цвет: blue (1)", "Цвет: green (2)", "Цвет: red (3)", "Размер: L (1)",
                                 "Размер: M (1)", "Размер: S (2)", "footer"}));
  struct TCase {
    const char* What;
    Integer Id;  // the row edited, 0 for a new one
    const char* Color;
    const char* Size;
    const char* NewRow;
    Integer Shown;
  };
  const TCase Cases[] = {
      {"a new colour", 0, "фиолетовый", "S", "Цвет: фиолетовый (1)", 8},
      {"a row moved to a new size of an open colour", 5, "red", "XL", "Размер: XL (1)", 9},
      {"a row moved out of a folded group", 2, "жёлтый", "M", "Цвет: жёлтый (1)", 10},
  };
  Integer NextId = 100;
  for (const TCase& C : Cases) {
    if (C.Id) {
      ASSERT_TRUE(Table->Locate("id", C.Id, TLocateOptions())) << C.What;
      Table->Edit();
    } else {
      Table->Append();
      Table->FieldByName("id")->SetAsInteger(NextId++);
      Table->FieldByName("qty")->SetAsInteger(3);
    }
    Table->FieldByName("color")->SetAsString(C.Color);
    Table->FieldByName("size")->SetAsString(C.Size);
    Table->Post();
    const QStringList Now = Rows();
    EXPECT_TRUE(Now.contains(C.NewRow)) << C.What << ": " << Now.join(", ").toStdString();
    EXPECT_EQ(Now.size(), C.Shown) << C.What << ": " << Now.join(", ").toStdString();
  }
  EXPECT_TRUE(Rows().contains("Цвет: red (4)"));
  EXPECT_EQ(Rows().indexOf("Размер: XL (1)"), Rows().indexOf("Размер: S (1)") + 1);
}

// The check a row event runs under the verification switch compares every line of the tree, the first group's
// too, with a general rebuild: here the text handler names blue anew after the groups were made, so only the
// first line of the tree (blue) differs from a rebuild's, and deleting a red row ends the program naming it.
TEST_F(Grouping, TheRowEventCheckComparesTheFirstGroupLineWithARebuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TDBGridEhDataGroupLevelEh* L = AddLevel("color");
  static bool Renamed = false;
  L->OnGetKeyValueAsText = [](TCustomDBGridEh*, TGroupDataTreeNodeEh*, const Variant& Key, String& Text) {
    if (Renamed && VarToStr(Key) == "blue") Text = "синий";
  };
  DG->SetActive(true);
  ASSERT_EQ(Rows(), QStringList({"Цвет: blue (2)", "Цвет: green (2)", "Цвет: red (4)"}));
  EXPECT_DEATH(
      {
        SetVerifying(true);
        Renamed = true;
        Table->Locate("id", 8, TLocateOptions());
        Table->Delete();
      },
      "KEZ_VERIFY: TGridGroupDataTreeEh::RecordDeleted: line 0 of the tree is \"  group [A-Za-z]+ blue \"blue\" from "
      "row 1\", a general rebuild has \"  group [A-Za-z]+ blue \"синий\" from row 1\"");
}

// Row events over a few hundred rows in two levels, some groups open: the inner level has footers of its own, so
// the outer groups aggregate their records while the root merges its groups, and the id cells aggregate through a
// custom step. After every step the tree, its shown rows, each group's lowest row and the row lookup equal what a
// rebuild keeping the open groups makes.
TEST_F(Grouping, RowEventsOverManyRowsInOpenGroupsEqualARebuild) {
  QRandomGenerator Rnd(5);
  const char* Colors[] = {"red", "blue", "green", "black", "white"};
  const char* Sizes[] = {"S", "M", "L", "XL"};
  Integer NextId = 1000;
  auto Put = [&](bool Insert) {
    if (Insert) Table->FieldByName("id")->SetAsInteger(NextId++);
    Table->FieldByName("color")->SetAsString(Colors[Rnd.bounded(5)]);
    Table->FieldByName("size")->SetAsString(Sizes[Rnd.bounded(4)]);
    if (Rnd.bounded(5)) Table->FieldByName("qty")->SetAsInteger(Rnd.bounded(-50, 50));
    if (Rnd.bounded(5)) Table->FieldByName("price")->SetAsFloat(Rnd.bounded(1000) / 8.0);
  };
  for (int I = 0; I < 300; ++I) {
    Table->Append();
    Put(true);
    Table->Post();
  }
  AddLevel("color");
  TDBGridEhDataGroupLevelEh* Inner = AddLevel("size");
  AddFooter(gfvSumEh, gfvAvgEh, gfvCountEh);
  AddFooter(gfvMaxEh, gfvMinEh, gfvSumEh);
  Inner->SetParentFooters(false);
  TGridDataGroupFooterEh* Own = Inner->Footers()->Add();
  Own->SetVisible(true);
  Cell(Own, "qty")->SetValueType(gfvSumEh);
  Col("id")->OnDataGroupFooterAggregateValue = [](TCustomDBGridEh*, TColumnEh*, TGridDataGroupFooterEh*,
                                                  TGridDataGroupFooterColumnItemEh*, Variant& V,
                                                  TGroupDataTreeNodeEh*, bool& Processed) {
    V = V.IsEmpty() ? Variant(1) : V + 1;
    Processed = true;
  };
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  auto State = [&] {
    String S = Shape(T) + Rows().join(',') + "\n";
    for (TGroupDataTreeNodeEh* N = T->GetFirst(); N; N = T->GetNext(N))
      if (N->NodeType() == dntDataGroupEh) S += QStringLiteral("%1 ").arg(N->DataSetRecordViewNo());
    for (Integer R = 0; R < Table->RecordCount(); ++R) {
      TGroupDataTreeNodeEh* N = T->GetNodeByRecordViewNo(R);
      S += N && N->DataSetRecordViewNo() == R ? QStringLiteral("%1,").arg(T->IndexOfVisibleRecordViewNo(R)) : "lost,";
    }
    return S;
  };
  for (int Step = 0; Step < 160; ++Step) {
    const int Op = Rnd.bounded(5);
    const int N = Table->RecordCount();
    Table->SetRecNo(1 + Rnd.bounded(N));
    if (Op == 0) {
      Table->Insert();
      Put(true);
      Table->Post();
    } else if (Op == 1) {
      Table->Delete();
    } else if (Op == 2) {
      Table->Edit();
      Put(false);
      Table->Post();
    } else if (Op == 3) {
      Table->Edit();
      Table->FieldByName("qty")->SetAsInteger(Rnd.bounded(100));
      Table->Post();
    } else {
      // Open or close a group of either level.
      TGroupDataTreeNodeEh* G = T->Root()->Items(Rnd.bounded(T->Root()->Count()));
      if (Rnd.bounded(2)) G = G->Items(Rnd.bounded(G->Count()));
      G->SetExpanded(!G->Expanded());
    }
    const String Incremental = State();
    ASSERT_EQ(CheckTreeListConsistencyEh(T), "") << "step " << Step;
    ASSERT_FALSE(Incremental.contains("lost")) << "step " << Step << " op " << Op;
    T->RebuildDataTreeEx(DG->IntMemTable());
    ASSERT_EQ(Incremental, State()) << "step " << Step << " op " << Op;
  }
  EXPECT_GT(T->FlatVisibleCount(), T->Root()->Count());
}

// Keys of different kinds group as they compare: an integer 1 and a float 1.0 are one group (found by the
// rebuild's key index), a text "2" is a number to them (the index leaves that level to the search); inserts and
// a rebuild agree.
// A key handler may answer numbers for some records and texts for others, texts that are no numbers among them:
// numbers group by value (1 and 1.0 alike) before the texts, the comparison never raises out of a rebuild, a row
// event or a re-sort, and the tree always equals a fresh rebuild.
TEST_F(Grouping, KeysOfMixedKindsGroupNumbersBeforeTexts) {
  TDBGridEhDataGroupLevelEh* L = AddLevel("color");
  L->OnGetKeyValue = [](TCustomDBGridEh*, TDBGridEhDataGroupLevelEh*, Variant& Key) {
    const String Color = VarToStr(Key);
    if (Color == "red") Key = 1;
    if (Color == "blue") Key = 1.0;
    if (Color == "green") Key = String("2");
    if (Color == "black") Key = String("0");
    if (Color == "white") Key = String("abc");
  };
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  TGroupDataTreeNodeEh* Root = T->Root();
  ASSERT_EQ(Root->Count(), 2);
  EXPECT_EQ(Root->Items(0)->Count(), 6);
  EXPECT_EQ(Root->Items(1)->Count(), 2);
  EXPECT_EQ(Root->Items(1)->KeyValue().VarType(), varUString);
  for (const char* Color : {"white", "blue", "green", "black", "white"}) {
    Table->Append();
    Table->FieldByName("id")->SetAsInteger(Table->RecordCount() + 100);
    Table->FieldByName("color")->SetAsString(Color);
    Table->Post();
    ASSERT_EQ(CheckTreeListConsistencyEh(T), "") << Color;
  }
  Table->SetRecNo(1);
  Table->Edit();
  Table->FieldByName("color")->SetAsString("white");
  Table->Post();
  const String Incremental = Shape(T);
  T->RebuildDataTree(DG->IntMemTable());
  EXPECT_EQ(Incremental, Shape(T));
  ASSERT_EQ(Root->Count(), 4);
  const QStringList Keys = {"1", "0", "2", "abc"};
  const Integer Counts[] = {6, 1, 3, 3};
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(VarToStr(Root->Items(I)->KeyValue()), Keys[I]);
    EXPECT_EQ(Root->Items(I)->Count(), Counts[I]) << I;
  }
  L->SetSortOrder(soDescEh);
  ASSERT_EQ(CheckTreeListConsistencyEh(T), "");
  EXPECT_EQ(VarToStr(Root->Items(0)->KeyValue()), "abc");
  EXPECT_EQ(VarToStr(Root->Items(3)->KeyValue()), "1");
  const String Resorted = Shape(T);
  T->RebuildDataTree(DG->IntMemTable());
  EXPECT_EQ(Resorted, Shape(T));
}

// The key order itself, arrays (full keys) included: total, and never raising.
TEST(GroupKeyOrder, MixedKindsFollowAFixedOrder) {
  const Variant NaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Variant> Ordered = {Variant(), Variant(-2.5), Variant(1), Variant(3), NaN,
                                        Variant(String("")), Variant(String("10")), Variant(String("9")),
                                        Variant(String("abc"))};
  for (size_t I = 0; I < Ordered.size(); ++I)
    for (size_t J = 0; J < Ordered.size(); ++J) {
      const TVariantRelationship Want = I < J ? vrLessThan : I > J ? vrGreaterThan : vrEqual;
      EXPECT_EQ(CompareGroupKeysEh(Ordered[I], Ordered[J]), Want) << I << " " << J;
    }
  EXPECT_EQ(CompareGroupKeysEh(Variant(1), Variant(1.0)), vrEqual);
  EXPECT_EQ(CompareGroupKeysEh(VarArrayOf({Variant(1), Variant(String("x"))}),
                               VarArrayOf({Variant(1.0), Variant(String("y"))})),
            vrLessThan);
  EXPECT_EQ(CompareGroupKeysEh(VarArrayOf({Variant(2), Variant(String("x"))}),
                               VarArrayOf({Variant(String("1")), Variant(String("x"))})),
            vrLessThan);
}

// Fonts follow their parents (grid, groups, level or groups, footer) while ParentFont holds; a change made on a
// font object itself clears its owner's ParentFont only, and the refreshes from a parent never do.
TEST_F(Grouping, ChangingAFontObjectClearsOnlyItsOwnersParentFont) {
  TDBGridEhDataGroupLevelEh* L = AddLevel("color");
  TGridDataGroupFooterEh* F = DG->Footers()->Add();
  TGridDataGroupFooterColumnItemEh* C = Cell(F, "qty");
  Grid->Font()->SetSize(14);
  EXPECT_EQ(DG->Font()->Size(), 14);
  EXPECT_EQ(L->Font()->Size(), 14);
  EXPECT_EQ(C->Font()->Size(), F->Font()->Size());
  EXPECT_TRUE(DG->ParentFont() && L->ParentFont() && F->ParentFont() && C->ParentFont());

  L->Font()->SetColor(clRed);
  EXPECT_FALSE(L->ParentFont());
  EXPECT_TRUE(DG->ParentFont());
  Grid->Font()->SetSize(9);
  EXPECT_EQ(L->Font()->Size(), 14);
  EXPECT_EQ(L->Font()->Color(), clRed);

  F->Font()->SetColor(clBlue);
  EXPECT_FALSE(F->ParentFont());
  EXPECT_EQ(C->Font()->Color(), clBlue);
  EXPECT_TRUE(C->ParentFont());
  C->Font()->SetSize(11);
  EXPECT_FALSE(C->ParentFont());

  DG->Font()->SetSize(20);
  EXPECT_FALSE(DG->ParentFont());
  Grid->Font()->SetSize(8);
  auto* L2 = AddLevel("size");
  EXPECT_EQ(L2->Font()->Size(), 20);
  EXPECT_TRUE(L2->ParentFont());
  L->SetParentFont(true);
  EXPECT_EQ(L->Font()->Size(), 20);
  EXPECT_TRUE(L->ParentFont());
  // The footer back on its parent's font: it and a cell that follows it draw in the grid's footer font again,
  // not in the blue the footer had of its own.
  C->SetParentFont(true);
  F->SetParentFont(true);
  EXPECT_TRUE(F->ParentFont());
  TFont* Footer = Grid->FooterParams()->Font();
  ASSERT_NE(Footer->Color(), clBlue);
  EXPECT_EQ(F->Font()->Color(), Footer->Color());
  EXPECT_EQ(F->Font()->Size(), Footer->Size());
  EXPECT_EQ(C->Font()->Color(), Footer->Color());
}

// A level's own row height, row lines and footer-in-group-row switch against the groups' row defaults: while
// the level has none it shows the defaults, turning its own value on or off never changes what its group rows
// show, and once on, later defaults no longer reach it.
TEST_F(Grouping, ALevelsOwnRowValuesSwitchOnAndOffWithoutChangingItsRows) {
  TDBGridEhDataGroupLevelEh* L = AddLevel("color");
  DG->SetActive(true);
  TGridDataGroupRowDefValuesEh* Def = DG->GroupRowDefValues();
  struct TCase {
    const char* What;
    std::function<Integer()> Shown;
    std::function<void(Integer)> SetDefault;
    std::function<void(bool)> SetOwn;
  };
  const TCase Cases[] = {
      {"row height", [&] { return L->RowHeight(); }, [&](Integer V) { Def->SetRowHeight(V); },
       [&](bool On) { L->SetRowHeightStored(On); }},
      {"row lines", [&] { return L->RowLines(); }, [&](Integer V) { Def->SetRowLines(V); },
       [&](bool On) { L->SetRowLinesStored(On); }},
      {"footer in the group row", [&] { return Integer(L->FooterInGroupRow()); },
       [&](Integer V) { Def->SetFooterInGroupRow(V != 0); }, [&](bool On) { L->SetFooterInGroupRowStored(On); }},
  };
  for (const TCase& C : Cases) {
    C.SetDefault(1);
    EXPECT_EQ(C.Shown(), 1) << C.What;
    C.SetOwn(true);
    EXPECT_EQ(C.Shown(), 1) << C.What;
    C.SetDefault(0);
    EXPECT_EQ(C.Shown(), 1) << C.What;
    C.SetOwn(false);
    EXPECT_EQ(C.Shown(), 0) << C.What;
    // Defaults that change while the level follows them are what it keeps when it takes a value of its own.
    C.SetDefault(1);
    C.SetOwn(true);
    EXPECT_EQ(C.Shown(), 1) << C.What;
    C.SetDefault(0);
    EXPECT_EQ(C.Shown(), 1) << C.What;
    C.SetOwn(false);
  }
  // What the grid draws: a group row as high as before the switch.
  Def->SetRowHeight(40);
  TGroupDataTreeNodeEh* Red = Group("red");
  const Integer High = Grid->CalcGroupDataRowHeight(Red);
  L->SetRowHeightStored(true);
  EXPECT_EQ(Grid->CalcGroupDataRowHeight(Red), High);
  Def->SetRowHeight(0);
  EXPECT_EQ(Grid->CalcGroupDataRowHeight(Red), High);
  // The program's handler, asked while the row is measured, sees the row's text and the level's font.
  L->Font()->SetSize(17);
  L->Font()->SetStyle(TFontStyles{fsItalic});
  String Text;
  Integer Size = 0;
  bool Italic = false;
  Grid->OnDataGroupGetRowParams = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh*, TGroupRowParamsEh* P) {
    Text = P->GroupRowText();
    Size = P->Font()->Size();
    Italic = P->Font()->Style().Contains(fsItalic);
  };
  Grid->CalcGroupDataRowHeight(Red);
  Grid->OnDataGroupGetRowParams = nullptr;
  EXPECT_EQ(Text, L->GetGroupRowText(Red));
  EXPECT_EQ(Size, 17);
  EXPECT_TRUE(Italic);
}

// Keys and texts pass the column's handler first and the level's last; the column's text handler sees the group
// node and its key.
TEST_F(Grouping, KeyAndTextHandlersRunColumnFirstThenLevel) {
  TDBGridEhDataGroupLevelEh* L = AddLevel("color");
  TColumnEh* C = Col("color");
  C->OnGroupGetKeyValue = [](TCustomDBGridEh*, TColumnEh*, Variant& Key) { Key = VarToStr(Key).toUpper(); };
  L->OnGetKeyValue = [](TCustomDBGridEh*, TDBGridEhDataGroupLevelEh*, Variant& Key) { Key = VarToStr(Key) + "!"; };
  QStringList Seen;
  C->OnGroupGetKeyValueAsText = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh* Node, const Variant& Key, String& Text) {
    Seen << VarToStr(Key) + "=" + VarToStr(Node->KeyValue());
    Text = "<" + Text + ">";
  };
  L->OnGetKeyValueAsText = [](TCustomDBGridEh*, TGroupDataTreeNodeEh*, const Variant&, String& Text) { Text += "."; };
  Grid->OnDataGroupGetRowText = [](TCustomDBGridEh*, TGroupDataTreeNodeEh*, String& Text) { Text += " g"; };
  L->OnGetGroupRowText = [](TCustomDBGridEh*, TGroupDataTreeNodeEh*, String& Text) { Text += " l"; };
  DG->SetActive(true);
  TGroupDataTreeNodeEh* Blue = Group("BLUE!");
  ASSERT_NE(Blue, nullptr);
  EXPECT_EQ(Blue->DisplayValue(), "<blue>.");
  EXPECT_EQ(L->GetGroupRowText(Blue), "Цвет: <blue>. (2) g l");
  EXPECT_TRUE(Seen.contains("BLUE!=BLUE!")) << Seen.join(", ").toStdString();
}

TEST_F(Grouping, FilterChangeKeepsOpenGroupsAndDropsEmptyOnes) {
  AddLevel("color");
  DG->SetActive(true);
  Group("red")->SetExpanded(true);
  Table->SetFilter("color <> 'blue'");
  Table->SetFiltered(true);
  ASSERT_EQ(Group("blue"), nullptr);
  ASSERT_NE(Group("red"), nullptr);
  EXPECT_TRUE(Group("red")->Expanded());
  EXPECT_FALSE(Group("green")->Expanded());
  EXPECT_EQ(Rows(), QStringList({"Цвет: green (2)", "Цвет: red (4)", "row 0", "row 1", "row 3", "row 5"}));
  // Changing the level structure keeps the upper levels' groups and their state.
  AddLevel("size");
  EXPECT_TRUE(Group("red") == nullptr || Group("red")->Count() == 3);
}

TEST_F(Grouping, FooterArithmeticTextsAndCustomEvents) {
  // qty of the red records: 5, Null, 1, 9.
  Table->SetFilter("color = 'red'");
  Table->SetFiltered(true);
  AddLevel("color");
  TGridDataGroupFooterEh* F = DG->Footers()->Add();
  EXPECT_FALSE(F->Visible());
  F->SetVisible(true);
  struct Case {
    TGroupFooterValueTypeEh Type;
    const char* Value;
    const char* Text;
  };
  const Case Cases[] = {{gfvSumEh, "15", "Sum = 15"}, {gfvCountEh, "3", "Cnt = 3"}, {gfvAvgEh, "5", "Avg = 5"},
                        {gfvMaxEh, "9", "Max = 9"},   {gfvMinEh, "1", "Min = 1"}, {gfvStaticTextEh, "Итого", "Итого"}};
  TGridDataGroupFooterColumnItemEh* Q = Cell(F, "qty");
  Q->SetText("Итого");
  DG->FootersDefValues()->SetShowFunctionName(true);
  DG->SetActive(true);
  TGroupDataTreeNodeEh* Red = Group("red");
  ASSERT_NE(Red, nullptr);
  for (const Case& C : Cases) {
    Q->SetValueType(C.Type);
    const Variant V = Q->AggrValue(Red->FooterItems(0));
    EXPECT_EQ(VarToStr(V), C.Value) << int(C.Type);
    EXPECT_EQ(Q->ConvertToDisplayText(V), C.Text) << int(C.Type);
  }
  // Avg of a fraction is shown through "0.####".
  Cell(F, "price")->SetValueType(gfvAvgEh);
  DG->FootersDefValues()->SetShowFunctionName(false);
  const Variant Avg = Cell(F, "price")->AggrValue(Red->FooterItems(0));
  EXPECT_NEAR(Avg.AsDouble(), (1.5 + 3.0 + 2.75 + 4.4) / 4, 1e-9);
  EXPECT_EQ(Cell(F, "price")->ConvertToDisplayText(Avg), FormatFloat("0.####", (1.5 + 3.0 + 2.75 + 4.4) / 4));
  // A group whose records are all Null in the column: Sum Null, Count 0, Avg Null.
  Table->SetFilter("id = 3");
  Q->SetValueType(gfvSumEh);
  EXPECT_TRUE(Q->AggrValue(Group("red")->FooterItems(0)).IsNull());
  Q->SetValueType(gfvCountEh);
  EXPECT_EQ(Q->AggrValue(Group("red")->FooterItems(0)).AsInteger(), 0);
  Q->SetValueType(gfvAvgEh);
  EXPECT_TRUE(Q->AggrValue(Group("red")->FooterItems(0)).IsNull());
  // A column's custom step that says Processed keeps the grid's event and the built-in step out.
  bool GridCalled = false;
  TColumnEh* Qty = Col("qty");
  Grid->OnDataGroupFooterAggregateValue = [&](TCustomDBGridEh*, TColumnEh* C, TGridDataGroupFooterEh*,
                                              TGridDataGroupFooterColumnItemEh*, Variant&, TGroupDataTreeNodeEh*,
                                              bool&) { GridCalled = GridCalled || C == Qty; };
  Col("qty")->OnDataGroupFooterAggregateValue = [](TCustomDBGridEh*, TColumnEh*, TGridDataGroupFooterEh*,
                                                   TGridDataGroupFooterColumnItemEh*, Variant& V,
                                                   TGroupDataTreeNodeEh*, bool& Processed) {
    V = 42;
    Processed = true;
  };
  Q->SetValueType(gfvSumEh);
  EXPECT_EQ(Q->AggrValue(Group("red")->FooterItems(0)).AsInteger(), 42);
  EXPECT_FALSE(GridCalled);
}

TEST_F(Grouping, DeletedColumnsLeaveNoLevelOrFooterCellBehind) {
  TDBGridEhDataGroupLevelEh* L = AddLevel("size");
  AddLevel("color");
  TGridDataGroupFooterEh* F = AddFooter(gfvSumEh);
  TGridDataGroupFooterEh* Own = L->Footers()->Add();
  Own->ColumnItems()->Items(3)->SetValueType(gfvSumEh);
  L->SetParentFooters(false);
  DG->SetActive(true);
  ASSERT_EQ(F->ColumnItems()->Count(), 5);
  delete Col("size");
  // The level stays without column and drops out of the active levels.
  EXPECT_EQ(DG->GroupLevels()->Count(), 2);
  EXPECT_EQ(L->Column(), nullptr);
  EXPECT_EQ(DG->ActiveGroupLevelsCount(), 1);
  EXPECT_EQ(F->ColumnItems()->Count(), 4);
  EXPECT_EQ(F->ColumnItems()->ItemIndexByColumn(nullptr), -1);
  delete Col("qty");
  for (Integer I = 0; I < Own->ColumnItems()->Count(); ++I)
    EXPECT_TRUE(Own->ColumnItems()->Items(I)->Column() == nullptr || Own->ColumnItems()->Items(I)->Column()->Collection());
  EXPECT_EQ(F->ColumnItems()->Count(), 3);
  // Sums still run over what is left and nothing reads a freed column.
  Table->Edit();
  Table->FieldByName("price")->SetAsFloat(1);
  Table->Post();
  EXPECT_EQ(CheckTreeListConsistencyEh(DG->GroupDataTree()), "");
  // A level named after no column stays inactive.
  AddLevel("color")->SetColumnName("Column_99_nothing");
  EXPECT_EQ(DG->ActiveGroupLevelsCount(), 1);
}

TEST_F(Grouping, ChangeOfARowTheTreeDoesNotHoldIsAnInsert) {
  AddLevel("color");
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  TGroupDataTreeNodeEh* Node = T->GetNodeByRecordViewNo(7);
  ASSERT_NE(Node, nullptr);
  T->DeleteRecordNode(Node);
  ASSERT_EQ(T->GetNodeByRecordViewNo(7), nullptr);
  T->RecordChanged(7);
  const String After = Shape(T);
  T->RebuildDataTree(DG->IntMemTable());
  EXPECT_EQ(After, Shape(T));
}

TEST_F(Grouping, OverAnOdbcQueryTheGridShowsPlainRows) {
  Source->SetDataSet(Query);
  AddLevel("color");
  DG->SetActive(true);
  EXPECT_FALSE(DG->IsGroupingWorks());
  EXPECT_EQ(DG->GroupDataTree()->FlatVisibleCount(), 0);
  Driver->ProcessEvents(20);
  EXPECT_EQ(Grid->DataLink()->DataSet(), Query);
  // Back on the in-memory table the same settings group.
  Source->SetDataSet(Table);
  EXPECT_TRUE(DG->IsGroupingWorks());
  EXPECT_EQ(DG->GroupDataTree()->Root()->Count(), 3);
}

TEST_F(Grouping, PanelDropsTitlesMovesAndRemovesLevelsAndReversesOnClick) {
  DG->SetActive(true);
  DG->SetGroupPanelVisible(true);
  Driver->ProcessEvents(20);
  // The empty panel: the hint's band.
  TCanvas* C = Grid->Canvas();
  C->Font()->Assign(Grid->Font());
  const Integer U = C->TextWidth("o"), V = U * 2 / 3, H = C->TextHeight("Wg");
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), V + H + Grid->Interlinear() + 8);
  // A title dropped on the empty panel groups by it and hides the column.
  Grid->GroupPanelDropColumn(Col("color"), 0);
  ASSERT_EQ(DG->ActiveGroupLevelsCount(), 1);
  EXPECT_FALSE(Col("color")->Visible());
  EXPECT_EQ(DG->GroupDataTree()->Root()->Count(), 3);
  // Left of the first box's middle: first; the column's own box dropped elsewhere moves.
  Grid->GroupPanelDropColumn(Col("size"), 0);
  ASSERT_EQ(DG->ActiveGroupLevelsCount(), 2);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->Column(), Col("size"));
  Grid->GroupPanelDropLevel(0, 2);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->Column(), Col("color"));
  EXPECT_EQ(DG->ActiveGroupLevels(1)->Column(), Col("size"));
  Grid->GroupPanelDropLevel(1, 1);  // its own place: nothing changes
  EXPECT_EQ(DG->ActiveGroupLevels(1)->Column(), Col("size"));
  // Boxes form a descending staircase; the insert line lands after the middle of the last box.
  const TRect B0 = DG->ActiveGroupLevels(0)->GroupPanelRect(), B1 = DG->ActiveGroupLevels(1)->GroupPanelRect();
  EXPECT_EQ(B0.Left, U);
  EXPECT_EQ(B0.Top, V);
  EXPECT_EQ(B1.Left, B0.Right + V);
  EXPECT_GT(B1.Top, B0.Top);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), B1.Bottom + 5);
  Integer Index = -1, LineH = 0;
  TPoint LinePos;
  Grid->CalcGroupPanelInsertPos(B1.Right - 2, B1.Top, Index, LineH, LinePos);
  EXPECT_EQ(Index, 2);
  Grid->CalcGroupPanelInsertPos(B0.Left + 1, B0.Top, Index, LineH, LinePos);
  EXPECT_EQ(Index, 0);
  // A click on a box with a title button reverses its level's order each time.
  Col("color")->Title()->SetTitleButton(true);
  Driver->Focus(Grid);
  const TPoint In((B0.Left + B0.Right) / 2, (B0.Top + B0.Bottom) / 2);
  TGroupDataTreeNodeEh* Blue = Group("blue");
  Grid->SelectGroupDataNode(Blue, true);
  ASSERT_EQ(Grid->GroupDataNodeOfRow(Grid->Row()), Blue);
  Driver->ClickAt(Grid, In);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->SortOrder(), soDescEh);
  EXPECT_EQ(VarToStr(DG->GroupDataTree()->Root()->Items(0)->KeyValue()), "red");
  // The current group row stays on its group, now at its new place.
  EXPECT_EQ(Grid->GroupDataNodeOfRow(Grid->Row()), Blue);
  Driver->ClickAt(Grid, In);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->SortOrder(), soAscEh);
  EXPECT_EQ(VarToStr(DG->GroupDataTree()->Root()->Items(0)->KeyValue()), "blue");
  // A box dropped back on the grid removes its level and shows the column again.
  Grid->GroupPanelRemoveLevel(1);
  EXPECT_EQ(DG->ActiveGroupLevelsCount(), 1);
  EXPECT_TRUE(Col("size")->Visible());
  // Grouping by the only visible column keeps it visible.
  Grid->GroupPanelRemoveLevel(0);
  for (const char* F : {"id", "size", "qty", "price"}) Col(F)->SetVisible(false);
  Grid->GroupPanelDropColumn(Col("color"), 0);
  EXPECT_TRUE(Col("color")->Visible());
}

TEST_F(Grouping, PanelRefusesAColumnWhoseValuesCannotBeCompared) {
  auto* Blob = new TMemTableEh(&Owner);
  Blob->FieldDefs()->Add("id", ftInteger);
  Blob->FieldDefs()->Add("data", ftBlob);
  Blob->CreateDataSet();
  Blob->AppendRecord({1, Null()});
  Source->SetDataSet(Blob);
  Grid->Columns()->Clear();
  for (const char* F : {"id", "data"}) Grid->Columns()->Add()->SetFieldName(F);
  DG->SetActive(true);
  DG->SetGroupPanelVisible(true);
  String Message;
  try {
    Grid->GroupPanelDropColumn(Grid->Columns()->Items(1), 0);
  } catch (const Exception& E) {
    Message = E.Message();
  }
  EXPECT_EQ(Message, "Группировка по этому полю невозможна");
  EXPECT_EQ(DG->GroupLevels()->Count(), 0);
  EXPECT_TRUE(Grid->Columns()->Items(1)->Visible());
  // The same title dragged into the panel by mouse changes nothing; the user is told why.
  Driver->ExpectMessageBox("Группировка по этому полю невозможна.", "", IDOK);
  Driver->ProcessEvents(20);
  const TPoint From = Grid->CellRect(Grid->DataToRawColumn(1), 0, false).CenterPoint();
  const TPoint To(20, Grid->OutBoundaryData()->TopIndent() / 2);
  Driver->MouseDown(Grid, From);
  for (Integer I = 1; I <= 6; ++I)
    Driver->MouseMove(Grid, From + TPoint((To.X - From.X) * I / 6, (To.Y - From.Y) * I / 6), {ssLeft});
  Driver->ProcessEvents(100);
  Driver->MouseUp(Grid, To);
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(DG->GroupLevels()->Count(), 0);
  EXPECT_TRUE(Grid->Columns()->Items(1)->Visible());
}

TEST_F(Grouping, PanelBoxesCarryTheFilterButtonOfInTitleFilters) {
  DG->SetActive(true);
  DG->SetGroupPanelVisible(true);
  Grid->GroupPanelDropColumn(Col("color"), 0);
  Driver->ProcessEvents(20);
  const TRect Plain = DG->ActiveGroupLevels(0)->GroupPanelRect();
  EXPECT_TRUE(Grid->GroupPanelFilterButtonRect(0).IsEmpty());
  // With the filter in the titles the box grows by the button and the button sits at its right end.
  Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Grid->STFilter()->SetVisible(true);
  Grid->GroupPanelChanged();
  Driver->ProcessEvents(20);
  TRect Box = DG->ActiveGroupLevels(0)->GroupPanelRect();
  EXPECT_EQ(Box.Width(), Plain.Width() + Col("color")->Title()->GetFilterButtonAreaWidth());
  Box.Offset(0, DG->Top());
  const TRect B = Grid->GroupPanelFilterButtonRect(0);
  ASSERT_FALSE(B.IsEmpty());
  EXPECT_EQ(B.Right, Box.Right - 1);
  EXPECT_GE(B.Left, Box.Left + Box.Width() / 2);
  EXPECT_TRUE(Box.Contains(B.TopLeft()));
  // A press on it opens the column's value list; the level stays and its order is untouched.
  Driver->Focus(Grid);
  Driver->ClickAt(Grid, B.CenterPoint());
  Driver->ProcessEvents(10);
  TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm();
  ASSERT_NE(F, nullptr);
  EXPECT_TRUE(F->Visible());
  EXPECT_EQ(F->Column(), Col("color"));
  F->Close();
  Driver->ProcessEvents(5);
  EXPECT_EQ(DG->ActiveGroupLevelsCount(), 1);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->SortOrder(), soAscEh);
}

TEST_F(Grouping, PanelPicture) {
  DG->SetActive(true);
  DG->SetGroupPanelVisible(true);
  Driver->ProcessEvents(20);
  const QString Dir = qEnvironmentVariable("KEZ_TEST_PNG_DIR", QDir::tempPath());
  EXPECT_TRUE(Driver->SavePng(Form, Dir + "/grouping_panel_empty.png"));
  Grid->GroupPanelDropColumn(Col("color"), 0);
  Grid->GroupPanelDropColumn(Col("size"), 1);
  DG->GroupLevels()->Items(1)->SetSortOrder(soDescEh);
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Driver->SavePng(Form, Dir + "/grouping_panel_levels.png"));
  const QImage Img(Dir + "/grouping_panel_levels.png");
  ASSERT_FALSE(Img.isNull());
  // The band's colour fills the area left of the first box.
  EXPECT_EQ(QColor(Img.pixel(2, 2)).rgb(), QColor(ColorToRGB(DG->GroupPanel()->GetColor()) & 0xFF,
                                                   (ColorToRGB(DG->GroupPanel()->GetColor()) >> 8) & 0xFF,
                                                   (ColorToRGB(DG->GroupPanel()->GetColor()) >> 16) & 0xFF).rgb());
}


// ---- the grouping view -------------------------------------------------------------------------------------------------
class GroupingView : public Grouping {
 protected:
  void SetUp() override {
    Grouping::SetUp();
    if (IsSkipped()) return;
    Form->SetBounds(40, 40, 760, 900);
    Driver->ProcessEvents(20);
  }
  // Groups the rows by colour, then size, and gives the grid the focus: the tree the user works in.
  TGridGroupDataTreeEh* GroupByColorAndSize() {
    AddLevel("color");
    AddLevel("size");
    DG->SetActive(true);
    Driver->ProcessEvents(20);
    Driver->Focus(Grid);
    return DG->GroupDataTree();
  }
  Integer Off() { return Grid->TopDataOffset(); }
  // The grid row of a node of the flat list.
  Integer RowOf(TGroupDataTreeNodeEh* N) { return DG->GroupDataTree()->IndexOfVisibleNode(N) + Off(); }
  TGroupDataTreeNodeEh* Cur() { return Grid->GroupDataNodeOfRow(Grid->Row()); }
  // The group row texts the grid draws, in drawing order.
  QStringList DrawnGroupTexts() { return DrawnGroupRowTexts(Grid); }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(5);
  }
  // The middle of a group row's expand button.
  TPoint ButtonOf(TGroupDataTreeNodeEh* N) {
    const TRect R = Grid->CellRect(Grid->IndicatorOffset(), RowOf(N), false);
    return TPoint(R.Left + (N->Level() - 1) * 18 + 9, (R.Top + R.Bottom) / 2);
  }
};

TEST_F(GroupingView, RowsAreTheVisibleTreeWithLiteralCaptions) {
  // A hostile text and a Null key among the colours.
  const String Hostile = "'); drop table grp_item; -- <b>%s</b>";
  Table->Locate("id", 8, TLocateOptions());
  Table->Edit();
  Table->FieldByName("color")->SetAsString(Hostile);
  Table->Post();
  Table->Locate("id", 7, TLocateOptions());
  Table->Edit();
  Table->FieldByName("color")->SetValue(Null());
  Table->Post();
  AddLevel("color");
  AddLevel("size");
  AddFooter(gfvSumEh);
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  Driver->ProcessEvents(20);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  ASSERT_GT(T->FlatVisibleCount(), 8);
  // Grid row r is item r - TopDataOffset of the flat list; record rows have the standard height.
  EXPECT_EQ(Grid->RowCount(), Off() + T->FlatVisibleCount());
  QStringList Groups;
  for (Integer I = 0; I < T->FlatVisibleCount(); ++I) {
    TGroupDataTreeNodeEh* N = T->GetFlatVisibleItem(I);
    EXPECT_EQ(Grid->GroupDataNodeOfRow(Off() + I), N);
    if (N->NodeType() == dntDataGroupEh) Groups << N->DataGroupLevel()->GetGroupRowText(N);
    if (N->NodeType() == dntDataSetRecordEh)
      EXPECT_EQ(Grid->RowHeights(Off() + I), Grid->StdDefaultRowHeight() + Grid->GridLineWidth());
    else
      EXPECT_EQ(Grid->RowHeights(Off() + I), Grid->CalcGroupDataRowHeight(N));
  }
  // Every group row is drawn once, in the list's order, with its caption, value and count as they are.
  EXPECT_EQ(DrawnGroupTexts(), Groups);
  EXPECT_TRUE(Groups.contains("Цвет: " + Hostile + " (1)"));
  EXPECT_EQ(Groups.first(), "Цвет:  (1)");
  EXPECT_TRUE(Groups.contains("Цвет: red (2)"));
  EXPECT_TRUE(Groups.contains("Размер: S (2)"));
  // Two levels: an indent of 36 pixels in the first column, 18 when group rows do not shift their children.
  EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 36);
  DG->SetShiftFolldataGroupRow(false);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 18);
  // An indicator press on a group row selects all its records; a second one deselects them.
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Driver->ProcessEvents(5);
  TGroupDataTreeNodeEh* Red = Group("red");
  const TRect Ind = Grid->CellRect(0, RowOf(Red), false);
  Driver->ClickAt(Grid, Ind.CenterPoint());
  EXPECT_EQ(Grid->SelectedRows()->Count(), 3);
  Grid->SelectGroupRecords(Red);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  // A text to highlight registers once.
  TGridHighlightTextParamsEh Mark;
  Grid->AddHighlightTextParams(&Mark);
  Grid->AddHighlightTextParams(&Mark);
  EXPECT_EQ(Grid->HighlightTextParamsList()->Count(), 1);
  Grid->RemoveHighlightTextParams(&Mark);
  EXPECT_EQ(Grid->HighlightTextParamsList()->Count(), 0);
  // An empty table: one empty row below the titles.
  Table->EmptyTable();
  Driver->ProcessEvents(5);
  Grid->Repaint();
  EXPECT_EQ(Grid->RowCount(), Off() + 1);
  EXPECT_EQ(Grid->GroupDataNodeOfRow(Off()), nullptr);
  // Without levels the grid shows its plain rows again.
  DG->GroupLevels()->Clear();
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 0);
  EXPECT_EQ(Grid->GroupDataNodeOfRow(Off()), nullptr);
  EXPECT_EQ(Grid->RowCount() - Off(), std::max(1, Grid->DataLink()->RecordCount()));
}

TEST_F(GroupingView, KeysAndClicksOpenCloseAndMoveThroughGroups) {
  TGridGroupDataTreeEh* T = GroupByColorAndSize();
  ASSERT_EQ(T->FlatVisibleCount(), 3);
  TGroupDataTreeNodeEh* Blue = Group("blue");
  TGroupDataTreeNodeEh* Green = Group("green");
  // A click on the expand button opens the group; a click in the level indent of an inner row does nothing.
  Driver->ClickAt(Grid, ButtonOf(Green));
  EXPECT_TRUE(Green->Expanded());
  ASSERT_EQ(T->FlatVisibleCount(), 5);
  TGroupDataTreeNodeEh* GreenL = Group("L", Green);
  const TPoint Indent = ButtonOf(GreenL) - TPoint(18, 0);
  Driver->ClickAt(Grid, Indent);
  EXPECT_FALSE(GreenL->Expanded());
  EXPECT_NE(Cur(), GreenL);
  // A click right of the button makes the row current; the data set stands on the group's first record.
  Driver->ClickAt(Grid, ButtonOf(GreenL) + TPoint(40, 0));
  EXPECT_EQ(Cur(), GreenL);
  EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 7);
  Driver->ClickAt(Grid, ButtonOf(GreenL));
  EXPECT_TRUE(GreenL->Expanded());
  // Keys: Down walks the visible list, the data set follows a record row.
  Key(VK_DOWN);
  ASSERT_EQ(Cur()->NodeType(), dntDataSetRecordEh);
  EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 7);
  Key(VK_UP);
  EXPECT_EQ(Cur(), GreenL);
  // Left folds an open group, Right opens it; the numeric pad toggles, opens and folds.
  Key(VK_LEFT);
  EXPECT_FALSE(GreenL->Expanded());
  Key(VK_RIGHT);
  EXPECT_TRUE(GreenL->Expanded());
  Key(VK_MULTIPLY);
  EXPECT_FALSE(GreenL->Expanded());
  Key(VK_ADD);
  EXPECT_TRUE(GreenL->Expanded());
  Key(VK_SUBTRACT);
  EXPECT_FALSE(GreenL->Expanded());
  // Ctrl with the numeric pad's * folds or opens the whole level; the group stays current.
  Key(VK_UP);
  ASSERT_EQ(Cur(), Green);
  // Green is open: the whole level folds; again, it opens; the group stays current.
  Key(VK_MULTIPLY, {ssCtrl});
  EXPECT_FALSE(Green->Expanded());
  EXPECT_EQ(T->FlatVisibleCount(), 3);
  EXPECT_EQ(Cur(), Green);
  Key(VK_MULTIPLY, {ssCtrl});
  EXPECT_TRUE(Blue->Expanded());
  EXPECT_TRUE(Group("red")->Expanded());
  EXPECT_EQ(Cur(), Green);
  // A Ctrl click on an open group's button folds its level too.
  Driver->ClickAt(Grid, ButtonOf(Blue), mbLeft, {ssCtrl});
  EXPECT_FALSE(Green->Expanded());
  EXPECT_FALSE(Group("red")->Expanded());
  Driver->ClickAt(Grid, ButtonOf(Group("red")));
  ASSERT_EQ(T->FlatVisibleCount(), 6);
  // Moving past either end of the list stays on it.
  Key(VK_PRIOR);
  EXPECT_EQ(Grid->Row(), Off());
  Key(VK_END, {ssCtrl});
  EXPECT_EQ(Grid->Row(), Off() + T->FlatVisibleCount() - 1);
  // The data set moved by itself: the current row follows it, to the group row of a folded group.
  Table->Locate("id", 5, TLocateOptions());
  Driver->ProcessEvents(5);
  EXPECT_EQ(Cur(), Group("S", Group("red")));
  Table->Locate("id", 4, TLocateOptions());
  Driver->ProcessEvents(5);
  EXPECT_EQ(Cur(), Green);
}

// The grouping tree tells its OnExpandedChanged handler of every group the user opens or folds, by a click on
// the button, by a key or a whole level at once.
TEST_F(GroupingView, OpeningAndFoldingGroupsTellsTheTreesHandler) {
  TGridGroupDataTreeEh* T = GroupByColorAndSize();
  std::vector<std::pair<TBaseTreeNodeEh*, bool>> Told;
  T->OnExpandedChanged = [&](TBaseTreeNodeEh* N) { Told.emplace_back(N, N->Expanded()); };
  auto Back = ScopeGuard([T] { T->OnExpandedChanged = nullptr; });
  TGroupDataTreeNodeEh* Green = Group("green");
  Driver->ClickAt(Grid, ButtonOf(Green));
  EXPECT_EQ(Told, (std::vector<std::pair<TBaseTreeNodeEh*, bool>>{{Green, true}}));
  Grid->SelectGroupDataNode(Green, true);
  Told.clear();
  Key(VK_LEFT);
  EXPECT_EQ(Told, (std::vector<std::pair<TBaseTreeNodeEh*, bool>>{{Green, false}}));
  Told.clear();
  Key(VK_MULTIPLY, {ssCtrl});
  std::set<TBaseTreeNodeEh*> Opened;
  for (const auto& [N, Expanded] : Told)
    if (Expanded) Opened.insert(N);
  EXPECT_EQ(Opened, (std::set<TBaseTreeNodeEh*>{Group("blue"), Green, Group("red")}));
  EXPECT_EQ(T->FlatVisibleCount(), 9);
}

// A rebuild makes the record nodes anew for the rows (taking the old ones again): the grid's current row stays on the
// data set's record, every view row has its own node, and the nodes are the flat list's record rows.
TEST_F(GroupingView, CurrentRecordKeepsItsRowAcrossRebuilds) {
  AddLevel("color");
  AddFooter(gfvSumEh, gfvAvgEh);
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  const auto Check = [&](Integer Id, const char* Step) {
    Driver->ProcessEvents(5);
    ASSERT_EQ(Table->FieldByName("id")->AsInteger(), Id) << Step;
    TGroupDataTreeNodeEh* Node = T->GetNodeByRecordViewNo(Table->RecNo() - 1);
    ASSERT_NE(Node, nullptr) << Step;
    EXPECT_EQ(Cur(), Node) << Step;
    EXPECT_EQ(DG->CurDataNode(), Node) << Step;
    std::set<TGroupDataTreeNodeEh*> Seen;
    Integer Records = 0;
    for (Integer I = 0; I < T->FlatVisibleCount(); ++I) {
      TGroupDataTreeNodeEh* N = T->GetFlatVisibleItem(I);
      if (N->NodeType() != dntDataSetRecordEh) continue;
      ++Records;
      EXPECT_TRUE(Seen.insert(N).second) << Step;
      EXPECT_EQ(T->GetNodeByRecordViewNo(N->DataSetRecordViewNo()), N) << Step;
    }
    EXPECT_EQ(Records, Table->RecordCount()) << Step;
  };
  Table->Locate("id", 6, TLocateOptions());
  Check(6, "open");
  // Filtering puts the table on its first record.
  Table->SetFilter("color <> 'red'");
  Table->SetFiltered(true);
  Table->Locate("id", 6, TLocateOptions());
  Check(6, "filtered");
  T->RebuildDataTree(DG->IntMemTable());
  Check(6, "full rebuild");
  Table->SetFiltered(false);
  Table->Locate("id", 3, TLocateOptions());
  Check(3, "unfiltered");
  T->RebuildDataTreeEx(DG->IntMemTable());
  Check(3, "view rebuild");
}

TEST_F(GroupingView, InsertOnGroupAndFooterRowsAddsToThatGroup) {
  AddLevel("color");
  AddLevel("size");
  TGridDataGroupFooterEh* F = AddFooter(gfvSumEh);
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  Driver->ProcessEvents(20);
  Driver->Focus(Grid);
  TGroupDataTreeNodeEh* RedM = Group("M", Group("red"));
  ASSERT_NE(RedM, nullptr);
  // Insert on an inner group row: a record of that group.
  Grid->SelectGroupDataNode(RedM, true);
  Key(VK_INSERT);
  ASSERT_EQ(Table->State(), dsInsert);
  // The current group row is the new record's, under that group.
  ASSERT_EQ(Cur()->NodeType(), dntDataSetRecordEh);
  EXPECT_EQ(Cur()->Parent(), RedM);
  EXPECT_EQ(Cur()->DataSetRecordViewNo(), DG->IntMemTable()->GetInstantReadCurRow());
  Table->FieldByName("id")->SetAsInteger(20);
  Table->FieldByName("qty")->SetAsInteger(11);
  Table->Post();
  Driver->ProcessEvents(5);
  RedM = Group("M", Group("red"));
  ASSERT_NE(RedM, nullptr);
  EXPECT_EQ(RedM->Count(), 2);
  EXPECT_EQ(Table->FieldByName("color")->AsString(), "red");
  EXPECT_EQ(Table->FieldByName("size")->AsString(), "M");
  // Insert on a footer row: under the footer's group; its sum follows.
  TGroupDataTreeNodeEh* BlueM = Group("M", Group("blue"));
  ASSERT_EQ(BlueM->FooterItemCount(), 1);
  Grid->SelectGroupDataNode(BlueM->FooterItems(0), true);
  ASSERT_EQ(Cur(), BlueM->FooterItems(0));
  Key(VK_INSERT);
  ASSERT_EQ(Table->State(), dsInsert);
  Table->FieldByName("id")->SetAsInteger(21);
  Table->FieldByName("qty")->SetAsInteger(100);
  Table->Post();
  Driver->ProcessEvents(5);
  BlueM = Group("M", Group("blue"));
  EXPECT_EQ(BlueM->Count(), 3);
  EXPECT_EQ(VarToStr(Cell(F, "qty")->AggrValue(BlueM->FooterItems(0))), "106");
  // Down on the last record of the last group appends a record of that group.
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  DG->Footers()->Clear();
  Driver->ProcessEvents(5);
  const Integer LastRec = T->FlatVisibleCount() - 1;
  ASSERT_EQ(T->GetFlatVisibleItem(LastRec)->NodeType(), dntDataSetRecordEh);
  Grid->SelectGroupDataNode(T->GetFlatVisibleItem(LastRec), true);
  Key(VK_DOWN);
  ASSERT_EQ(Table->State(), dsInsert);
  Table->FieldByName("id")->SetAsInteger(22);
  Table->Post();
  Driver->ProcessEvents(5);
  EXPECT_EQ(Table->FieldByName("color")->AsString(), "red");
  EXPECT_EQ(Table->FieldByName("size")->AsString(), "S");
  EXPECT_EQ(Group("S", Group("red"))->Count(), 3);
  // An outer group row takes no insert.
  Grid->SelectGroupDataNode(Group("green"), true);
  Key(VK_INSERT);
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(Table->RecordCount(), 11);
}

TEST_F(GroupingView, FooterMenuChangesTheCellsAggregate) {
  AddLevel("color");
  TGridDataGroupFooterEh* F = AddFooter(gfvSumEh);
  Cell(F, "qty")->SetRunTimeCustomizable(true);
  Cell(F, "size")->SetRunTimeCustomizable(true);
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  Driver->ProcessEvents(20);
  TGroupDataTreeNodeEh* Red = Group("red");
  const Integer FooterRow = RowOf(Red->FooterItems(0));
  auto CellAt = [&](const String& Field) {
    return Grid->CellRect(Grid->DataToRawColumn(Col(Field)->Index()), FooterRow, false).CenterPoint();
  };
  // The captions of the menu a right click shows, choosing Choice when given.
  auto Menu = [&](const String& Field, const String& Choice) {
    QStringList Seen;
    Driver->WhileModal([&] {
      for (Integer I = 0; PopupList && I < PopupList->Count(); ++I) {
        auto* M = static_cast<TPopupMenu*>(PopupList->Items(I));
        if (!M->IsOpen()) continue;
        for (Integer J = 0; J < M->Items()->Count(); ++J) Seen << M->Items()->Items(J)->Caption();
      }
      if (Choice.isEmpty())
        Driver->ChoosePopupItem("(none)");
      else
        Driver->ChoosePopupItem(Choice);
    });
    Driver->ClickAt(Grid, CellAt(Field), mbRight);
    Driver->ProcessEvents(5);
    return Seen;
  };
  EXPECT_EQ(Menu("qty", "Max"), (QStringList{"Sum", "Max", "Min", "Count", "Average", "(Empty)"}));
  EXPECT_EQ(Cell(F, "qty")->ValueType(), gfvMaxEh);
  EXPECT_EQ(VarToStr(Cell(F, "qty")->AggrValue(Group("red")->FooterItems(0))), "9");
  EXPECT_EQ(Menu("size", "Count"), (QStringList{"Max", "Min", "Count", "(Empty)"}));
  EXPECT_EQ(VarToStr(Cell(F, "size")->AggrValue(Group("red")->FooterItems(0))), "4");
  // A cell the user may not change offers the grid's own menu (none here).
  EXPECT_TRUE(Menu("price", "").isEmpty());
  Driver->ProcessEvents(5);
}

TEST_F(GroupingView, TitlesAndBoxesAreDraggedByMouse) {
  DG->SetActive(true);
  DG->SetGroupPanelVisible(true);
  Driver->ProcessEvents(20);
  const Integer Band = Grid->OutBoundaryData()->TopIndent();
  auto TitleCenter = [&](const String& Field) {
    return Grid->CellRect(Grid->DataToRawColumn(Col(Field)->Index()), 0, false).CenterPoint();
  };
  auto Drag = [&](const TPoint& From, const TPoint& To) {
    Driver->MouseDown(Grid, From);
    const Integer Steps = 8;
    for (Integer I = 1; I <= Steps; ++I)
      Driver->MouseMove(Grid, From + TPoint((To.X - From.X) * I / Steps, (To.Y - From.Y) * I / Steps), {ssLeft});
    Driver->ProcessEvents(150);
    Driver->MouseUp(Grid, To);
    Driver->ProcessEvents(10);
  };
  // A title dragged up into the panel groups by its column and hides it.
  Drag(TitleCenter("color"), TPoint(20, Band / 2));
  ASSERT_EQ(DG->ActiveGroupLevelsCount(), 1);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->Column(), Col("color"));
  EXPECT_FALSE(Col("color")->Visible());
  EXPECT_TRUE(Grid->GroupingRowsActive());
  // A second title dropped right of the box becomes the inner level; the first box dragged past it swaps them.
  const TRect B0 = DG->ActiveGroupLevels(0)->GroupPanelRect();
  Drag(TitleCenter("size"), TPoint(B0.Right + 30, B0.Bottom));
  ASSERT_EQ(DG->ActiveGroupLevelsCount(), 2);
  EXPECT_EQ(DG->ActiveGroupLevels(1)->Column(), Col("size"));
  // (A box with a title button is dragged once the mouse moves on.)
  Col("color")->Title()->SetTitleButton(true);
  const TRect B1 = DG->ActiveGroupLevels(1)->GroupPanelRect();
  Drag(B0.CenterPoint(), TPoint(B1.Right + 10, B1.CenterPoint().Y));
  ASSERT_EQ(DG->ActiveGroupLevelsCount(), 2);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->Column(), Col("size"));
  EXPECT_EQ(DG->ActiveGroupLevels(1)->Column(), Col("color"));
  // A box pressed and released on its own place changes nothing.
  const TRect First = DG->ActiveGroupLevels(0)->GroupPanelRect();
  Driver->ClickAt(Grid, First.CenterPoint());
  EXPECT_EQ(DG->ActiveGroupLevels(0)->Column(), Col("size"));
  EXPECT_EQ(DG->ActiveGroupLevels(0)->SortOrder(), soAscEh);
  // A box dragged down onto the titles removes its level and shows its column again.
  Drag(First.CenterPoint(), TitleCenter("qty"));
  ASSERT_EQ(DG->ActiveGroupLevelsCount(), 1);
  EXPECT_EQ(DG->ActiveGroupLevels(0)->Column(), Col("color"));
  EXPECT_TRUE(Col("size")->Visible());
  EXPECT_FALSE(TDBGridTitleDragWin::GetTitleDragWin()->Visible());
}

TEST_F(GroupingView, TwoLevelPicture) {
  AddLevel("color");
  AddLevel("size");
  AddFooter(gfvSumEh, gfvAvgEh);
  DG->GroupLevels()->Items(0)->SetColor(TColor(0xE0F0FF));
  DG->SetDefaultStateExpanded(true);
  DG->SetGroupPanelVisible(true);
  DG->SetActive(true);
  for (const char* F2 : {"color", "size"}) Col(F2)->SetVisible(false);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowLines});
  Driver->ProcessEvents(20);
  Grid->SelectGroupDataNode(Group("red"), true);
  Driver->ProcessEvents(20);
  const QString Dir = qEnvironmentVariable("KEZ_TEST_PNG_DIR", QDir::tempPath());
  const QString File = Dir + "/grouping_view_two_levels.png";
  ASSERT_TRUE(Driver->SavePng(Form, File));
  const QImage Img(File);
  ASSERT_FALSE(Img.isNull());
  // The outer level's colour fills the indent box of a record row.
  TGroupDataTreeNodeEh* Rec = Group("M", Group("blue"))->Items(0);
  const TRect R = Grid->CellRect(Grid->IndicatorOffset(), RowOf(Rec), false);
  const QPoint P = QPoint(R.Left + 9, (R.Top + R.Bottom) / 2) + QPoint(Grid->Left(), Grid->Top());
  EXPECT_EQ(QColor(Img.pixel(P)).rgb(), QColor(0xFF, 0xF0, 0xE0).rgb());
}


TEST_F(GroupingView, CurrentGroupRowTakesTheStylesSelectionColours) {
  AddLevel("color");
  DG->SetActive(true);
  Grid->SelectionDrawParams()->SetSelectionStyle(gsdsClassicEh);
  Driver->Focus(Grid);
  Grid->SetRow(Off());
  Driver->ProcessEvents(20);
  ASSERT_EQ(Cur()->NodeType(), dntDataGroupEh);
  const String File = QDir::temp().filePath("kez_grouping_selected_group_row.png");
  // The colour of the current group row's right end, far from its text.
  auto RowColour = [&] {
    Grid->Invalidate();
    Driver->ProcessEvents(10);
    EXPECT_TRUE(Driver->SavePng(Grid, File));
    const QImage Img(File);
    const Integer LastCol = Grid->IndicatorOffset() + Grid->Columns()->Count() - 1;
    const TRect R = Grid->CellRect(LastCol, Grid->Row(), false);
    return QColor(Img.pixel(R.Right - 4, (R.Top + R.Bottom) / 2));
  };
  auto Qc = [](TColor C) {
    const TColor V = ColorToRGB(C);
    return QColor(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
  };
  // Focused: the selection colour of the grid's style; a custom style gives its grid selection element's fill.
  EXPECT_EQ(RowColour(), Qc(StyleServices()->GetSystemColor(Grid->ActualStyle()->GetSelectionColor())));
  String Styled;
  for (const String& Name : TStyleManager::StyleNames())
    if (!TStyleManager::Style(Name)->IsSystemStyle()) {
      Styled = Name;
      break;
    }
  if (!Styled.isEmpty()) {
    TStyleManager::SetStyle(Styled);
    auto Back = ScopeGuard([] { TStyleManager::SetStyle(TStyleManager::SystemStyleName); });
    TColor Fill = clNone;
    ASSERT_TRUE(StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tgCellSelected),
                                                 ecFillColor, Fill));
    EXPECT_EQ(RowColour(), Qc(Fill));
  }
  // Without the focus the current group row keeps the style's inactive selection colour.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Driver->Focus(Other);
  EXPECT_EQ(RowColour(), Qc(StyleServices()->GetSystemColor(Grid->ActualStyle()->GetSelectionInactiveColor())));
}


// ---- rows read from the stored records -----------------------------------------------------------------------------
// A rebuild over an in-memory table takes its rows' keys and footer values from the stored records; a table with
// a field value handler is read through its cursor. With a handler that changes nothing, both must build the same
// view: groups, their order and texts, record rows and footers to the last bit.
class GroupingStoredRows : public TGridFormTest<> {
 protected:
  void SetUp() override {
    MakeMemTable({{"id", ftInteger}, {"name", ftWideString, 20}, {"x", ftFloat}, {"d", ftDate}, {"v", ftFloat},
                  {"m", ftBCD, 2}});
    const std::vector<Variant> Names{"Пётр", "пётр", "Ёлка", Null(), "", "Zeta", "ёж"};
    const std::vector<Variant> Xs{0.1 + 0.2, 0.3, -0.0, 0.0, Null(), 2.0, 1e300, 2.5};
    Table->DisableControls();
    for (Integer R = 0; R < 90; ++R) {
      const Variant D = R % 9 == 4 ? Null() : Variant(EncodeDate(Word(2020 + R % 3), Word(1 + R % 2), 28));
      const Variant V = R % 7 == 3 ? Null() : Variant((R * 37 % 101) * 0.1);
      // A numeric amount of two decimals.
      const Variant M = R % 11 == 5 ? Null() : Variant(Currency::FromRaw(Int64(R * 7919 % 100003 - 50000) * 100));
      Table->AppendRecord({R, Names[size_t(R * 5 % 7)], Xs[size_t(R * 3 % 8)], D, V, M});
    }
    Table->First();
    Table->EnableControls();
    MakeGridForm(640, 420, {"id", "name", "x", "d", "v", "m"});
    ShowGrid(20);
    DG = Grid->DataGrouping();
    TGridDataGroupFooterEh* Sum = DG->Footers()->Add();
    Sum->ColumnItems()->Items(4)->SetValueType(gfvSumEh);
    Sum->ColumnItems()->Items(0)->SetValueType(gfvCountEh);
    TGridDataGroupFooterEh* Avg = DG->Footers()->Add();
    Avg->ColumnItems()->Items(4)->SetValueType(gfvAvgEh);
    Avg->ColumnItems()->Items(2)->SetValueType(gfvSumEh);
    Sum->ColumnItems()->Items(5)->SetValueType(gfvSumEh);
    Avg->ColumnItems()->Items(5)->SetValueType(gfvAvgEh);
    Sum->SetVisible(true);
    Avg->SetVisible(true);
  }

  static String Exact(const Variant& V) {
    if (V.IsArray()) {
      String S = "[";
      for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I) S += Exact(V.GetElement(I)) + ";";
      return S + "]";
    }
    const TVarType T = V.VarType();
    if (T == varDouble || T == varDate) return QStringLiteral("%1:%2").arg(int(T)).arg(V.AsDouble(), 0, 'g', 17);
    return QStringLiteral("%1:%2").arg(int(T)).arg(VarToStr(V));
  }

  // The whole tree: per node its kind, level, key with its type, display text, row and footer values.
  String View() {
    TGridGroupDataTreeEh* T = DG->GroupDataTree();
    String S;
    for (TGroupDataTreeNodeEh* N = T->Root(); N; N = N == T->Root() ? T->GetFirst() : T->GetNext(N)) {
      S += QStringLiteral("%1/%2/%3/%4/%5/%6")
               .arg(int(N->NodeType()))
               .arg(N->Level())
               .arg(Exact(N->KeyValue()), N->DisplayValue())
               .arg(N->DataSetRecordViewNo())
               .arg(N->Expanded());
      if (N->NodeType() == dntDataGroupEh) S += "/" + N->DataGroupLevel()->GetGroupRowText(N);
      for (Integer I = 0; I < N->FooterValueCount(); ++I) S += "|" + Exact(N->FooterValues(I));
      S += "\n";
    }
    return S;
  }

  // The view after a full rebuild and after a rebuild keeping the groups, read straight and through the cursor.
  void ExpectBothReadsAlike(const char* Step) {
    SCOPED_TRACE(Step);
    TGridGroupDataTreeEh* T = DG->GroupDataTree();
    IMemTableEh* MT = DG->IntMemTable();
    auto Build = [&](bool Cursor, bool KeepGroups) {
      if (Cursor) Table->OnGetFieldValue = [](TCustomMemTableEh*, TField*, Variant&) {};
      auto Off = ScopeGuard([&] { Table->OnGetFieldValue = nullptr; });
      if (KeepGroups)
        T->RebuildDataTreeEx(MT);
      else
        T->RebuildDataTree(MT);
      return View();
    };
    const String Full = Build(true, false);
    EXPECT_EQ(Build(false, false), Full);
    // Some groups open: a rebuild keeping the groups keeps them open either way.
    for (Integer I = 0; I < T->Root()->Count(); I += 2) T->Root()->Items(I)->SetExpanded(true);
    const String Kept = Build(true, true);
    EXPECT_EQ(Build(false, true), Kept);
    EXPECT_EQ(Build(true, true), Kept);
  }

  TDBGridEhDataGroupsEh* DG = nullptr;
};

TEST_F(GroupingStoredRows, ReadStraightFromTheRecordsEqualsReadThroughTheCursor) {
  auto GroupBy = [&](const std::vector<Integer>& Columns) {
    DG->SetActive(false);
    DG->GroupLevels()->Clear();
    for (const Integer C : Columns) DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(C));
    DG->SetActive(true);
  };
  const std::vector<std::vector<Integer>> LevelSets{{3, 1}, {2}, {2, 3, 1}, {}, {1, 2}};
  for (const std::vector<Integer>& Levels : LevelSets) {
    SCOPED_TRACE(Levels.size());
    GroupBy(Levels);
    ExpectBothReadsAlike("as loaded");
  }
  // By name and x: an edited record, stored values of another type than their field reads and a filter.
  Table->Locate("id", 10, TLocateOptions());
  Table->Edit();
  Table->FieldByName("name")->SetAsString("Щука");
  Table->FieldByName("x")->SetAsFloat(0.30000000000000004);
  Table->Post();
  ExpectBothReadsAlike("edited");
  // Whole numbers in a float field: the field reads them as floats, also where a group's footer adds only them.
  TRecordsListEh* RL = Table->MemTableData()->RecordsList();
  RL->Rec(20)->Data()[2] = Variant(2);
  for (Integer R = 0; R < RL->Count(); ++R)
    if (VarToStr(std::as_const(*RL->Rec(R)).Data()[1]) == "Zeta") RL->Rec(R)->Data()[4] = Variant(R % 5);
  ExpectBothReadsAlike("whole numbers stored in a float field");
  Table->SetFilter("id > 30");
  Table->SetFiltered(true);
  ExpectBothReadsAlike("filtered");
}

// Row events right after a rebuild, one after another, while the groups of records hold rows only: an edit of
// a value, records moved into another group, into a new one and into the Null group, inserts and deletes before
// and after the groups' rows, a group emptied. Each event makes the record nodes of the groups the record leaves
// and enters only; the rows kept by the other groups follow the renumbering. At the end the tree, the footers,
// each group's lowest row and the node of every row equal what a rebuild makes (the verification switch
// compares after every event as well).
TEST_F(GroupingStoredRows, RowEventsAfterARebuildMakeOnlyTheGroupsTheyTouch) {
  const bool Was = Verifying();
  SetVerifying(true);
  auto Back = ScopeGuard([Was] { SetVerifying(Was); });
  DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(1));
  DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(3));
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  // The groups of records whose record nodes are made; asking does not make any.
  auto MadeGroups = [&] {
    Integer Made = 0, Leaves = 0;
    for (Integer I = 0; I < T->Root()->Count(); ++I) {
      TGroupDataTreeNodeEh* G = T->Root()->Items(I);
      for (Integer J = 0; J < G->Count(); ++J) {
        ++Leaves;
        Made += !G->Items(J)->RecordsPending();
      }
    }
    return std::make_pair(Made, Leaves);
  };
  auto Put = [&](const Variant& Name, const Variant& D, const Variant& V) {
    Table->FieldByName("name")->SetValue(Name);
    Table->FieldByName("d")->SetValue(D);
    Table->FieldByName("v")->SetValue(V);
  };
  auto EditRow = [&](Integer RecNo, const char* Field, const Variant& Value) {
    Table->SetRecNo(RecNo);
    Table->Edit();
    Table->FieldByName(Field)->SetValue(Value);
    Table->Post();
  };
  const Variant Day = EncodeDate(2021, 2, 28);
  struct TStep {
    const char* What;
    std::function<void()> Do;
  };
  const TStep Steps[] = {
      {"a value edited", [&] { EditRow(40, "v", 7.25); }},
      {"a record moved into another group", [&] { EditRow(41, "name", "ёж"); }},
      {"a record moved into a new group", [&] { EditRow(42, "name", "Щука Я.Я. 12"); }},
      {"a record moved into the Null group", [&] { EditRow(43, "name", Null()); }},
      {"a record inserted",
       [&] {
         Table->SetRecNo(20);
         Table->Insert();
         Table->FieldByName("id")->SetAsInteger(500);
         Put("Пётр", Day, Null());
         Table->Post();
       }},
      {"a record inserted into a new group",
       [&] {
         Table->SetRecNo(3);
         Table->Insert();
         Table->FieldByName("id")->SetAsInteger(501);
         Put("ЖУК", Null(), 1.5);
         Table->Post();
       }},
      {"a record deleted",
       [&] {
         Table->SetRecNo(60);
         Table->Delete();
       }},
      {"the first record deleted",
       [&] {
         Table->First();
         Table->Delete();
       }},
      {"a new group emptied by deleting its record",
       [&] {
         ASSERT_TRUE(Table->Locate("id", 501, TLocateOptions()));
         Table->Delete();
       }},
      {"a new group emptied by moving its record",
       [&] {
         ASSERT_TRUE(Table->Locate("id", 41, TLocateOptions()));
         Table->Edit();
         Table->FieldByName("name")->SetAsString("Пётр");
         Table->Post();
       }},
      {"a record appended",
       [&] {
         Table->Append();
         Table->FieldByName("id")->SetAsInteger(502);
         Put("", Day, 0.5);
         Table->Post();
       }},
      {"the last record moved",
       [&] {
         Table->Last();
         Table->Edit();
         Table->FieldByName("d")->SetValue(Null());
         Table->Post();
       }},
  };
  T->RebuildDataTree(DG->IntMemTable());
  Integer Made = MadeGroups().first;
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Do();
    // The groups the record leaves and enters, and the one of the row the grid's current record goes to.
    const auto [Now, Leaves] = MadeGroups();
    EXPECT_LE(Now, Made + 3);
    EXPECT_LT(Now * 2, Leaves);
    Made = Now;
  }
  // Then 200 records of one group first (the grid regroups after the batch), a record of it inserted among them
  // before each of 70 of them, last first, and every fifth record deleted: more places the rows moved from than
  // the tree keeps apart before it renumbers the rows of the groups still pending at once.
  Table->DisableControls();
  Table->First();
  for (Integer I = 0; I < 200; ++I) {
    Table->Insert();
    Table->FieldByName("id")->SetAsInteger(1000 + I);
    Put("Пётр", Day, I % 7 ? Variant(I * 0.25) : Null());
    Table->Post();
  }
  Table->EnableControls();
  for (Integer I = 0; I < 70; ++I) {
    Table->SetRecNo(190 - 2 * I);
    Table->Insert();
    Table->FieldByName("id")->SetAsInteger(600 + I);
    Put("Пётр", Day, I % 3 ? Variant(I * 0.5) : Null());
    Table->Post();
  }
  EXPECT_LT(MadeGroups().first * 4, MadeGroups().second);
  for (Integer R = Table->RecordCount() - 1; R > 0; R -= 5) {
    Table->SetRecNo(R);
    Table->Delete();
  }
  std::vector<Integer> Lowest;
  for (Integer I = 0; I < T->Root()->Count(); ++I) {
    TGroupDataTreeNodeEh* G = T->Root()->Items(I);
    for (Integer J = 0; J < G->Count(); ++J) Lowest.push_back(G->Items(J)->DataSetRecordViewNo());
  }
  for (Integer R = 0; R < Table->RecordCount(); ++R) {
    TGroupDataTreeNodeEh* N = T->GetNodeByRecordViewNo(R);
    ASSERT_TRUE(N && N->DataSetRecordViewNo() == R) << "row " << R;
  }
  const String Incremental = View();
  EXPECT_EQ(CheckTreeListConsistencyEh(T), "");
  // The groups an insert opened to show its record stay open.
  T->RebuildDataTreeEx(DG->IntMemTable());
  std::vector<Integer> Fresh;
  for (Integer I = 0; I < T->Root()->Count(); ++I) {
    TGroupDataTreeNodeEh* G = T->Root()->Items(I);
    for (Integer J = 0; J < G->Count(); ++J) Fresh.push_back(G->Items(J)->DataSetRecordViewNo());
  }
  EXPECT_EQ(Lowest, Fresh);
  EXPECT_EQ(Incremental, View());
}

// Without levels the root holds every record; over more than a thousand of them the first insert or delete
// turns the rows into the record list. Edits, inserts and deletes of records with Nulls and Cyrillic names
// before and after it keep the footers and the rows equal to a rebuild's.
TEST_F(GroupingStoredRows, RowEventsWithoutLevelsEqualARebuild) {
  const bool Was = Verifying();
  SetVerifying(true);
  auto Back = ScopeGuard([Was] { SetVerifying(Was); });
  Table->DisableControls();
  for (Integer R = 0; R < 1100; ++R)
    Table->AppendRecord({200 + R, R % 3 ? Variant("Сидорова " + QString::number(R)) : Null(), R * 0.5, Null(),
                         R % 11 ? Variant(R * 0.125) : Null()});
  Table->EnableControls();
  DG->SetActive(true);
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  auto Insert = [&](Integer RecNo, Integer Id, const Variant& V) {
    Table->SetRecNo(RecNo);
    Table->Insert();
    Table->FieldByName("id")->SetAsInteger(Id);
    Table->FieldByName("name")->SetAsString("Ёлкин");
    Table->FieldByName("v")->SetValue(V);
    Table->Post();
  };
  struct TStep {
    const char* What;
    std::function<void()> Do;
  };
  const TStep Steps[] = {
      {"an amount edited",
       [&] {
         Table->SetRecNo(500);
         Table->Edit();
         Table->FieldByName("v")->SetAsFloat(-3.5);
         Table->Post();
       }},
      {"a record inserted", [&] { Insert(700, 5000, 2.25); }},
      {"a record deleted",
       [&] {
         Table->SetRecNo(10);
         Table->Delete();
       }},
      {"an amount made Null",
       [&] {
         Table->SetRecNo(900);
         Table->Edit();
         Table->FieldByName("v")->SetValue(Null());
         Table->Post();
       }},
      {"a record inserted first", [&] { Insert(1, 5001, Null()); }},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Do();
    const String Incremental = View();
    for (Integer R = 0; R < Table->RecordCount(); ++R) {
      TGroupDataTreeNodeEh* N = T->GetNodeByRecordViewNo(R);
      ASSERT_TRUE(N && N->DataSetRecordViewNo() == R) << "row " << R;
    }
    T->RebuildDataTree(DG->IntMemTable());
    EXPECT_EQ(Incremental, View());
  }
}

// Sums, averages and counts of values of mixed types: a rebuild whose footers aggregate plainly adds them as the
// cell's own step does, record by record, to the last bit and type.
class GroupingMixedValues : public GroupingStoredRows {
 protected:
  void SetUp() override {
    constexpr Integer Big = 2147483600;
    const double NaN = std::nan("");
    // Per group, the values its records hold, in order.
    const std::vector<std::vector<Variant>> Cases{
        {0.1, 0.2, 0.3, Variant(2), 0.7, Null()},                       // a whole number among floats
        {Variant(Big), Variant(Big), Variant(5), Variant(-7)},          // whole numbers past the Integer range
        {Null(), Null(), 1.5, Null(), -2.25},                           // Nulls first and between
        {Variant(Currency(1.25)), Variant(3), Variant(Currency(0.5))},  // currency with whole numbers
        {Variant(Int64(1) << 40), Variant(1), 0.5},                     // a large whole number, then others
        {Variant(1.5f), Variant(2.25f), 1.0},                           // singles, then a double
        {-0.0, -0.0, 0.0, NaN, 1.0},                                    // signed zeros and a NaN
        {Null(), Null()},                                               // nothing but Nulls
        {Variant(7), Variant(8), Null(), Variant(9)},                   // plain whole numbers
        {1e300, 1e300, -1e300, 3.0},                                    // large floats
        {Variant(Currency(0.01)), Variant(Currency(123456789.99)), Null(), Variant(Currency(-5.5))},  // amounts
        {Variant(Currency(1.5)), Variant(Currency(2.25)), 0.5, Variant(Currency(1))},  // amounts, then a float
    };
    // Keys of several kinds, a NaN and the two zeros among them.
    const std::vector<Variant> Keys{Variant(1), 2.0, -0.0, 0.0, NaN, Variant(Int64(3)), 3.5, Variant(4),
                                    Variant(Currency(5)), Null(), Variant(6), Variant(7)};
    MakeMemTable({{"k", ftVariant}, {"v", ftVariant}});
    Table->DisableControls();
    // The groups' records interleaved, as rows of a real table come.
    for (size_t Step = 0; Step < 6; ++Step)
      for (size_t C = 0; C < Cases.size(); ++C)
        if (Step < Cases[C].size()) Table->AppendRecord({Keys[C], Cases[C][Step]});
    Table->First();
    Table->EnableControls();
    MakeGridForm(640, 420, {"k", "v"});
    ShowGrid(20);
    DG = Grid->DataGrouping();
    for (const TGroupFooterValueTypeEh T : {gfvSumEh, gfvAvgEh, gfvCountEh}) {
      TGridDataGroupFooterEh* F = DG->Footers()->Add();
      F->ColumnItems()->Items(1)->SetValueType(T);
      F->SetVisible(true);
    }
    DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(0));
    DG->SetActive(true);
  }
};

TEST_F(GroupingMixedValues, PlainFootersAddAsTheCellsOwnStep) {
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  IMemTableEh* MT = DG->IntMemTable();
  auto Build = [&](bool OwnStep, bool KeepGroups) {
    // A handler that leaves every value to the cell makes each record go through the cell's own step.
    if (OwnStep) Grid->OnDataGroupFooterAggregateValue = [](auto...) {};
    auto Off = ScopeGuard([&] { Grid->OnDataGroupFooterAggregateValue = nullptr; });
    if (KeepGroups)
      T->RebuildDataTreeEx(MT);
    else
      T->RebuildDataTree(MT);
    return View();
  };
  const String Own = Build(true, false);
  EXPECT_EQ(Build(false, false), Own);
  EXPECT_EQ(Build(false, true), Own);
  // The values as they came out of the cell's step, so that a change of both shows too.
  EXPECT_TRUE(Own.contains("|20:4294967198\n")) << Own.toStdString();
}

// Rows placed one by one as they are added (each group searched among its parent's children) and the same rows
// placed by the rebuilds' index of keys: whole-number keys spread wide, added in falling order, parents coming
// in any order, and whole numbers among floats of equal value.
class GroupingKeyIndex : public GroupingStoredRows {
 protected:
  void SetUp() override {}

  void Load(const std::vector<const char*>& Levels, const std::function<std::vector<Variant>(Integer)>& RowOf) {
    MakeMemTable({{"a", ftInteger}, {"b", ftInteger}, {"c", ftVariant}});
    MakeGridForm(640, 420, {"a", "b", "c"});
    ShowGrid(20);
    DG = Grid->DataGrouping();
    for (const char* L : Levels) {
      const Integer C = Integer(std::string("abc").find(L[0]));
      DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(C));
    }
    DG->SetActive(true);
    for (Integer R = 0; R < 240; ++R) {
      const std::vector<Variant> V = RowOf(R);
      Table->AppendRecord({V[0], V[1], V[2]});
    }
  }

  void ExpectRebuildsAlike(const char* Step) {
    SCOPED_TRACE(Step);
    TGridGroupDataTreeEh* T = DG->GroupDataTree();
    const String OneByOne = View();
    T->RebuildDataTree(DG->IntMemTable());
    EXPECT_EQ(View(), OneByOne);
    T->RebuildDataTreeEx(DG->IntMemTable());
    EXPECT_EQ(View(), OneByOne);
  }
};

TEST_F(GroupingKeyIndex, RebuildsPlaceRowsAsAddingThemOneByOne) {
  struct TCase {
    const char* Name;
    std::vector<const char*> Levels;
    std::function<std::vector<Variant>(Integer)> RowOf;
  };
  const std::vector<TCase> Cases{
      {"falling keys", {"a", "b"}, [](Integer R) -> std::vector<Variant> {
         return {50 - R % 7 * 9, 1000 - R * 13 % 200, Null()};
       }},
      {"keys spread wide", {"a", "b"}, [](Integer R) -> std::vector<Variant> {
         const Integer A = R % 3 == 0 ? -2000000000 : R % 3 == 1 ? 2000000000 : R;
         return {A, R * 7919 % 1000003 - 500000, Null()};
       }},
      {"parents in any order", {"a", "b"}, [](Integer R) -> std::vector<Variant> {
         return {R * 37 % 101, R * 11 % 13, Null()};
       }},
      {"whole floats among whole numbers", {"c", "a"}, [](Integer R) -> std::vector<Variant> {
         const Variant C = R % 11 == 0 ? Variant(2.5) : R % 2 ? Variant(R % 5) : Variant(double(R % 5));
         return {R % 4, Null(), C};
       }},
      {"whole floats below whole numbers", {"a", "c"}, [](Integer R) -> std::vector<Variant> {
         const Variant C = R % 3 ? Variant(R % 6 - 3) : Variant(double(R % 6 - 3));
         return {R % 4, Null(), C};
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(C.Levels, C.RowOf);
    ExpectRebuildsAlike("as added");
    // New keys below and above the others while the groups stay: they are placed one by one again first.
    for (Integer R = 0; R < 240; R += 17) {
      Table->SetRecNo(R + 1);
      Table->Edit();
      Table->FieldByName("a")->SetAsInteger(R % 2 ? -R * 1000 : R * 1000);
      Table->FieldByName("b")->SetAsInteger(-R);
      Table->Post();
    }
    ExpectRebuildsAlike("edited");
  }
}

// A Variant column of mixed kinds grouped: numbers of one value are one group whatever their type (1, 1.0,
// Currency 1), a text is never a number ("1" has a group of its own), Null comes first and a text that is no
// number takes its place without an error. The rebuilds and the changes of single rows run with every fast path
// checked against the general rebuild.
class GroupingMixedKinds : public GroupingStoredRows {
 protected:
  void SetUp() override {}
  // Per group of the first level: its key and the rows it holds.
  String Groups() {
    String S;
    TGridGroupDataTreeEh* T = DG->GroupDataTree();
    for (TGroupDataTreeNodeEh* G = T->GetFirstNodeAtLevel(1); G; G = T->GetNextNodeAtLevel(G, 1)) {
      if (G->NodeType() != dntDataGroupEh) continue;  // the root's footer
      S += Exact(G->KeyValue()) + ":";
      for (Integer I = 0; I < G->Count(); ++I) S += " " + QString::number(G->Items(I)->DataSetRecordViewNo());
      S += "\n";
    }
    return S;
  }
};

TEST_F(GroupingMixedKinds, NumbersOfOneValueAreOneGroupAndTextsGroupsOfTheirOwn) {
  const bool Was = Verifying();
  SetVerifying(true);
  auto Back = ScopeGuard([Was] { SetVerifying(Was); });
  MakeMemTable({{"k", ftVariant}, {"v", ftInteger}});
  const TDateTime Day = EncodeDate(2024, 5, 1);
  const std::vector<Variant> Keys{Variant(1), Variant(String("1")), Variant(1.0), Null(), Variant(String("abc")),
                                  Variant(Day), Variant(Currency(1)), Variant(String("abc")), Null(), Variant(2),
                                  Variant(Day), Variant(String("1"))};
  Table->DisableControls();
  for (size_t R = 0; R < Keys.size(); ++R) Table->AppendRecord({Keys[R], Integer(R)});
  Table->First();
  Table->EnableControls();
  MakeGridForm(640, 420, {"k", "v"});
  ShowGrid(20);
  DG = Grid->DataGrouping();
  TGridDataGroupFooterEh* F = DG->Footers()->Add();
  F->ColumnItems()->Items(1)->SetValueType(gfvSumEh);
  F->SetVisible(true);
  DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(0));
  DG->SetActive(true);
  const String Date = QStringLiteral("7:%1").arg(double(Day), 0, 'g', 17);
  EXPECT_EQ(Groups(), "1:: 3 8\n3:1: 0 2 6\n3:2: 9\n" + Date + ": 5 10\n258:1: 1 11\n258:abc: 4 7\n")
      << Groups().toStdString();
  // Rebuilds of either kind give the same tree.
  const String Built = View();
  DG->GroupDataTree()->RebuildDataTree(DG->IntMemTable());
  EXPECT_EQ(View(), Built);
  DG->GroupDataTree()->RebuildDataTreeEx(DG->IntMemTable());
  EXPECT_EQ(View(), Built);
  // A text becomes a number of a group that exists, a number becomes a text: each row moves to its key's group.
  Table->SetRecNo(2);
  Table->Edit();
  Table->FieldByName("k")->SetValue(Variant(1.0));
  Table->Post();
  Table->SetRecNo(10);
  Table->Edit();
  Table->FieldByName("k")->SetValue(Variant(String("2")));
  Table->Post();
  EXPECT_EQ(Groups(), "1:: 3 8\n3:1: 0 1 2 6\n" + Date + ": 5 10\n258:1: 11\n258:2: 9\n258:abc: 4 7\n")
      << Groups().toStdString();
}

}  // namespace

namespace {
// A grid whose grouping panel is set up before its window exists (as a loaded layout is) shows the panel with
// its boxes once the window comes, as a grid set up on the screen does.
TEST_F(Grouping, PanelSetUpBeforeTheWindowIsLaidOutWhenItComes) {
  auto SetUpPanel = [&](TDBGridEh* G) {
    TDBGridEhDataGroupsEh* D = G->DataGrouping();
    D->SetGroupPanelVisible(true);
    auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(D->GroupLevels()->Add());
    L->SetColumnName(G->Columns()->Items(1)->Name());
    D->SetActive(true);
    return L;
  };
  auto* Early = new TDBGridEh(Form);
  Early->SetDataSource(Source);
  for (const char* F : {"id", "color", "size"}) Early->Columns()->Add()->SetFieldName(F);
  Early->Columns()->Items(1)->Title()->SetCaption(Col("color")->Title()->Caption());
  TDBGridEhDataGroupLevelEh* EarlyLevel = SetUpPanel(Early);
  ASSERT_FALSE(Early->HandleAllocated());
  Early->SetParent(Form);
  Early->SetBounds(0, 200, 400, 200);
  Driver->ProcessEvents(20);
  ASSERT_TRUE(Early->HandleAllocated());
  TDBGridEhDataGroupLevelEh* OnScreen = SetUpPanel(Grid);
  Driver->ProcessEvents(20);
  const TRect Box = OnScreen->GroupPanelRect();
  EXPECT_GT(Box.Width(), 0);
  EXPECT_EQ(EarlyLevel->GroupPanelRect(), Box);
  EXPECT_EQ(Early->OutBoundaryData()->TopIndent(), Grid->OutBoundaryData()->TopIndent());
  EXPECT_EQ(Early->OutBoundaryData()->TopIndent(), Box.Bottom + 5);
}
}  // namespace
