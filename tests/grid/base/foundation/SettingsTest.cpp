/*
 * Checks a keyed settings tree and the objects that carry a form's placement to and from storage.
 * The tree tests fill nodes with integers, texts and child nodes, then read them back by type,
 * count the live nodes and sort children by a stored index. The interceptor tests share one
 * registry that maps a target class to its interceptor class: one test replaces an entry and puts
 * it back, the next obtains an interceptor for a form through CreateFor and depends on finding the
 * form one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/base/PropFilerEh.h"
#include "grid/base/SettingsKeepersEh.h"

namespace {

// Shared by all counted nodes, so a test zeroes it before building its tree.
int LiveNodes = 0;
// Deleting a node through a base pointer still lowers the count, because the base destructor is
// virtual.
class TCountedNode : public TSettingsKeeperEh {
 public:
  TCountedNode() { ++LiveNodes; }
  ~TCountedNode() override { --LiveNodes; }
};

TEST(SettingsKeeper, TypedReads) {
  TSettingsKeeperEh K;
  K.Add("Number", 42);
  K.Add("Text", "42");
  K.Add("Bad", "4x");
  K.Add("Width", "wide");
  K.Add("width", 7);  // keys compare with case
  Integer I = -1;
  String S = "old";
  EXPECT_TRUE(K.TryGetIntegerValue("Number", I));
  EXPECT_EQ(I, 42);
  EXPECT_TRUE(K.TryGetIntegerValue("Text", I));
  EXPECT_EQ(I, 42);
  EXPECT_FALSE(K.TryGetIntegerValue("Bad", I));
  EXPECT_FALSE(K.TryGetIntegerValue("Missing", I));
  // S starts as "old", so the empty text below shows that a failed read clears the output.
  EXPECT_FALSE(K.TryGetStringValue("Number", S));  // integers are not converted
  EXPECT_TRUE(S.isEmpty());
  EXPECT_TRUE(K.TryGetStringValue("Width", S));
  EXPECT_EQ(S, QStringLiteral("wide"));
  EXPECT_TRUE(K.TryGetIntegerValue("width", I));
  EXPECT_EQ(I, 7);
  TSettingsKeeperEh* Node = nullptr;
  EXPECT_FALSE(K.TryGetSubsettingsValue("Number", Node));
  EXPECT_EQ(Node, nullptr);
  EXPECT_EQ(K.Count(), 5);

  // Both value types hit the same key check, and the first value, 42, survives the two failed
  // calls.
  EXPECT_THROW(K.Add("Number", 1), EListError);
  EXPECT_THROW(K.Add("Number", "1"), EListError);
  EXPECT_TRUE(K.TryGetIntegerValue("Number", I));
  EXPECT_EQ(I, 42);
}

TEST(SettingsKeeper, NodesOwnTheirSubtrees) {
  LiveNodes = 0;
  {
    TSettingsKeeperEh Root;
    auto* Columns = new TCountedNode;
    Root.Add("Columns", Columns);
    auto* Column = new TCountedNode;
    Columns->Add("Column_0", Column);
    Column->Add("ColWidth", 64);
    TSettingsKeeperEh* Found = nullptr;
    ASSERT_TRUE(Root.TryGetSubsettingsValue("Columns", Found));
    EXPECT_EQ(Found, Columns);
    // A node rejected for a duplicate key stays with the caller.
    std::unique_ptr<TCountedNode> Rejected(new TCountedNode);
    EXPECT_THROW(Root.Add("Columns", Rejected.get()), EListError);
    // Columns, Column and Rejected are alive; Root is a plain node and is not counted. At the end
    // of the block Rejected frees its own node, then Root frees Columns, which frees Column.
    EXPECT_EQ(LiveNodes, 3);
  }
  EXPECT_EQ(LiveNodes, 0);
}

TEST(SettingsKeeper, ColumnsSortByColIndex) {
  TSettingsKeeperEh Columns;
  // The -1 for B means that no ColIndex is stored, so the sort sees A=2, B=0, C=1, D=3.
  const std::pair<const char*, int> Rows[] = {{"A", 2}, {"B", -1}, {"C", 1}, {"D", 3}};
  for (const auto& [Name, Index] : Rows) {
    auto* Node = new TSettingsKeeperEh;
    if (Index >= 0) Node->Add("ColIndex", Index);
    Columns.Add(Name, Node);
  }
  auto Pairs = Columns.ToArray();
  std::stable_sort(Pairs.begin(), Pairs.end(), *TSettingsKeeperEhCollectionByIndexComparer::Ordinal());
  QStringList Order;
  for (const auto& P : Pairs) Order << P.first;
  EXPECT_EQ(Order, (QStringList{"B", "C", "A", "D"}));  // no ColIndex counts as 0

  TSettingsKeeperEh Plain;
  Plain.Add("X", 1);
  const auto Bad = Plain.ToArray();
  // Bad[0] holds the integer 1 instead of a node, so there is no ColIndex to look up.
  EXPECT_THROW(TSettingsKeeperEhCollectionByIndexComparer::Ordinal()->Compare(Bad[0], Pairs[0]), EInvalidCast);
  EXPECT_TRUE(TSettingsKeeperEhCollectionByIndexComparer::Ordinal()->Equals(Pairs[0], Pairs[0]));
}

// Adds no behaviour; it only gives the registry a second class to tell apart from the form one.
class TOtherFormInterceptor : public TStoragePropertyInterceptor {
  DECLARE_CLASS(TOtherFormInterceptor, TStoragePropertyInterceptor)
 public:
  using TStoragePropertyInterceptor::TStoragePropertyInterceptor;
};
IMPLEMENT_CLASS(TOtherFormInterceptor, TStoragePropertyInterceptor)

TEST(StorageInterceptors, RegistryKeepsTheLastClassPerTarget) {
  EXPECT_EQ(FindStoragePropertyInterceptorClass(TForm::StaticClass()), TFormStoragePropertyInterceptor::StaticClass());
  RegisterStoragePropertyInterceptor(TCustomForm::StaticClass(), TOtherFormInterceptor::StaticClass());
  EXPECT_EQ(FindStoragePropertyInterceptorClass(TCustomForm::StaticClass()), TOtherFormInterceptor::StaticClass());
  // Registering again replaces the entry, which also undoes this test's change to the shared
  // registry.
  RegisterStoragePropertyInterceptor(TCustomForm::StaticClass(), TFormStoragePropertyInterceptor::StaticClass());
  EXPECT_EQ(FindStoragePropertyInterceptorClass(TCustomForm::StaticClass()),
            TFormStoragePropertyInterceptor::StaticClass());
  EXPECT_EQ(FindStoragePropertyInterceptorClass(TComponent::StaticClass()), nullptr);
}

TEST(StorageInterceptors, FormPlacementIsScaledToTheScreen) {
  TForm Form(nullptr, 0);
  Form.SetBounds(10, 20, 300, 200);
  // Starts at a value other than poDesigned, so the last check proves that Readed changed it.
  Form.SetPosition(poScreenCenter);
  std::unique_ptr<TStoragePropertyInterceptor> Made(TStoragePropertyInterceptor::CreateFor(&Form));
  auto* I = dynamic_cast<TFormStoragePropertyInterceptor*>(Made.get());
  ASSERT_NE(I, nullptr);
  EXPECT_EQ(I->Target(), &Form);
  EXPECT_EQ(I->Left(), 10);
  EXPECT_EQ(I->Width(), 300);
  EXPECT_EQ(I->PixelsPerInch(), 96);

  // Stored at 120 dpi, read back on the 96-dpi screen.
  I->SetPixelsPerInch(120);
  I->SetLeft(125);
  I->SetTop(50);
  I->SetWidth(501);
  I->SetHeight(250);
  I->SetWindowState(wsMaximized);
  // Called after every stored value is set, since scaling needs both the values and their dpi: 125
  // * 96 / 120 = 100 and 50 * 96 / 120 = 40.
  I->Readed();
  EXPECT_EQ(Form.Left(), 100);
  EXPECT_EQ(Form.Top(), 40);
  EXPECT_EQ(Form.Width(), 401);  // MulDiv rounds 400.8 up
  EXPECT_EQ(Form.Height(), 200);
  EXPECT_EQ(Form.WindowState(), wsMaximized);
  EXPECT_EQ(Form.Position(), poDesigned);  // a stored position is not centred again
}

}  // namespace
