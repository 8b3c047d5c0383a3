/*
 * Checks how a collection creates, announces, moves, copies and names its items. The test
 * collection writes the Notify and Update calls it receives into Log, and the tests compare that
 * log, order included, with the expected one. Where setup has already added entries, Log is
 * cleared first so that only the step under test shows. A component that publishes a collection
 * covers the name path that no explicit property name was set for.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/rtl/Classes.h"
#include "framework/rtl/TypInfo.h"

namespace {

class TColumn : public TCollectionItem {
  DECLARE_CLASS(TColumn, TCollectionItem)
 public:
  explicit TColumn(TCollection* Collection = nullptr) : TCollectionItem(Collection) {
    // Read inside the constructor on purpose: the item must already know its collection here, not
    // only after Add returns.
    CollectionInConstructor = this->Collection();
    // Overrides the initial 0, so a log entry with 64 proves this constructor body ran before the
    // item was announced.
    Width = 64;
  }
  TCollection* CollectionInConstructor = nullptr;
  int Width = 0;
  String Title;
  void Assign(TPersistent* Source) override {
    if (auto* C = dynamic_cast<TColumn*>(Source)) {
      Width = C->Width;
      Title = C->Title;
      // False marks a change of this item alone, not of the whole collection.
      Changed(false);
      return;
    }
    // A source of another class is left to the base, which raises the conversion error if it
    // cannot copy either.
    TCollectionItem::Assign(Source);
  }
  virtual int Kind() const { return 1; }
};
IMPLEMENT_CLASS(TColumn, TCollectionItem)

class TColumns : public TOwnedCollection {
  DECLARE_CLASS(TColumns, TOwnedCollection)
 public:
  explicit TColumns(TPersistent* AOwner) : TOwnedCollection(AOwner, TColumn::StaticClass()) {
    SetPropName(QStringLiteral("Columns"));
  }
  // Clearing must happen here: once this destructor ends, Log is gone and virtual calls no longer
  // reach this class's Notify.
  ~TColumns() override { Clear(); }
  std::vector<std::string> Log;
  // The cast is unchecked and relies on the collection refusing items that are not a TColumn.
  TColumn* Items(Integer I) const { return static_cast<TColumn*>(TCollection::Items(I)); }

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // Indexed by the notification value, so the order must follow the enumeration. A new column
    // gives "added:1/64": action, Kind, Width.
    const char* Names[] = {"added", "extracting", "deleting"};
    auto* C = dynamic_cast<TColumn*>(Item);
    // The item is complete when it is announced: its own virtuals and fields are in place.
    Log.push_back(std::string(Names[Action]) +
                  (C ? ":" + std::to_string(C->Kind()) + "/" + std::to_string(C->Width) : ""));
    TOwnedCollection::Notify(Item, Action);
  }
  void Update(TCollectionItem* Item) override { Log.push_back(Item ? "update:item" : "update:all"); }
};
IMPLEMENT_CLASS(TColumns, TOwnedCollection)

class TPlain : public TCollectionItem {
  DECLARE_CLASS(TPlain, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
};
IMPLEMENT_CLASS(TPlain, TCollectionItem)

// A component that publishes its collection: the name path comes from the property registry.
class TGridish : public TComponent {
  DECLARE_CLASS(TGridish, TComponent)
 public:
  explicit TGridish(TComponent* AOwner) : TComponent(AOwner), FCols(this, TColumn::StaticClass()) {}
  // The getter is const but callers need to change the collection, hence the cast. The component
  // keeps ownership.
  TOwnedCollection* GetTitleColumns() const { return const_cast<TOwnedCollection*>(&FCols); }

 private:
  TOwnedCollection FCols;
};
IMPLEMENT_CLASS(TGridish, TComponent)
PUBLISHED_BEGIN(TGridish)
PUBLISH_READONLY(TitleColumns, &TGridish::GetTitleColumns);
PUBLISHED_END

String Titles(const TColumns& C) {
  QStringList r;
  for (Integer i = 0; i < C.Count(); ++i) r << C.Items(i)->Title;
  return r.join(',');
}

}  // namespace

TEST(TCollectionTest, AddCreatesCompleteItemsOfTheItemClass) {
  TColumns Cols(nullptr);
  auto* A = static_cast<TColumn*>(Cols.Add());
  EXPECT_EQ(A->ClassType(), TColumn::StaticClass());
  EXPECT_EQ(A->CollectionInConstructor, &Cols);
  // One Add gives two entries: the item's announcement, then an update of the whole collection.
  EXPECT_EQ(Cols.Log, (std::vector<std::string>{"added:1/64", "update:all"}));
  auto* B = new TColumn(&Cols);  // created with the collection directly
  EXPECT_EQ(B->Index(), 1);
  EXPECT_NE(A->ID(), B->ID());
  EXPECT_EQ(Cols.FindItemID(B->ID()), B);
  EXPECT_EQ(Cols.FindItemID(999), nullptr);

  Cols.Log.clear();
  Cols.Delete(0);
  // Deletion is announced before extraction, and the item's fields are still readable in both.
  EXPECT_EQ(Cols.Log, (std::vector<std::string>{"deleting:1/64", "extracting:1/64", "update:all"}));
  delete B;  // an item freed on its own leaves the collection
  EXPECT_EQ(Cols.Count(), 0);
  EXPECT_THROW(Cols.Delete(0), EListError);

  // An item of a class outside the item class is refused.
  TPlain Stray;
  // Stray lives on the stack, so the collection must not take it: it would then be freed by two
  // owners.
  EXPECT_THROW(Stray.SetCollection(&Cols), EListError);
  EXPECT_EQ(Cols.Count(), 0);
}

TEST(TCollectionTest, IndexMovesAndInsert) {
  TColumns Cols(nullptr);
  for (const char* t : {"a", "b", "c", "d"}) static_cast<TColumn*>(Cols.Add())->Title = t;
  // With a,b,c,d, moving index 0 to 3 shifts the others down: b,c,d,a. The move from 3 to 1 below
  // then gives b,a,c,d.
  Cols.Items(0)->SetIndex(3);
  EXPECT_EQ(Titles(Cols), QStringLiteral("b,c,d,a"));
  Cols.Items(3)->SetIndex(1);
  EXPECT_EQ(Titles(Cols), QStringLiteral("b,a,c,d"));
  // Four items allow indexes 0 to 3. A refused move must leave the order as it was.
  EXPECT_THROW(Cols.Items(0)->SetIndex(4), EListError);
  EXPECT_THROW(Cols.Items(0)->SetIndex(-1), EListError);
  EXPECT_EQ(Titles(Cols), QStringLiteral("b,a,c,d"));
  static_cast<TColumn*>(Cols.Insert(0))->Title = "z";
  EXPECT_EQ(Titles(Cols), QStringLiteral("z,b,a,c,d"));
  EXPECT_THROW(Cols.Insert(9), EListError);
  EXPECT_EQ(Cols.Count(), 5);
}

TEST(TCollectionTest, AssignCopiesItemsThroughTheirAssign) {
  TColumns Src(nullptr), Dst(nullptr);
  for (int w : {10, 20}) {
    auto* c = static_cast<TColumn*>(Src.Add());
    c->Width = w;
    c->Title = QString::number(w);
  }
  // The item already present must be replaced, not added to: the count after the copy is 2, not 3.
  Dst.Add();
  Dst.Log.clear();
  Dst.Assign(&Src);
  ASSERT_EQ(Dst.Count(), 2);
  EXPECT_EQ(Dst.Items(1)->Width, 20);
  EXPECT_EQ(Titles(Dst), QStringLiteral("10,20"));
  EXPECT_EQ(std::count(Dst.Log.begin(), Dst.Log.end(), "update:all"), 1);  // one update for the whole copy
  // Copying onto itself must not empty the source before reading it.
  Dst.Assign(&Dst);
  EXPECT_EQ(Dst.Count(), 2);
  TStringList NotAColumns;
  EXPECT_THROW(Dst.Assign(&NotAColumns), EConvertError);
  Src.SetItems(0, Dst.Items(1));
  EXPECT_EQ(Src.Items(0)->Width, 20);
}

TEST(TCollectionTest, UpdatesAreBatchedAndNamePathsIncludeTheOwner) {
  TComponent Grid(nullptr);
  Grid.SetName(QStringLiteral("Grid1"));
  TColumns Cols(&Grid);
  Cols.Add();
  Cols.Add();
  Cols.Log.clear();
  // Between BeginUpdate and EndUpdate the Add is still announced, but its update and the one from
  // the display name merge into a single "update:all". The later change outside the batch reports
  // "update:item".
  Cols.BeginUpdate();
  Cols.Add();
  Cols.Items(0)->SetDisplayName(QStringLiteral("x"));
  Cols.EndUpdate();
  Cols.Items(1)->SetDisplayName(QStringLiteral("y"));
  EXPECT_EQ(Cols.Log, (std::vector<std::string>{"added:1/64", "update:all", "update:item"}));
  EXPECT_EQ(Cols.GetNamePath(), QStringLiteral("Grid1.Columns"));
  EXPECT_EQ(Cols.Items(2)->GetNamePath(), QStringLiteral("Grid1.Columns[2]"));
  EXPECT_EQ(Cols.Owner(), &Grid);
  // The text given to SetDisplayName was not kept: this item class still answers its class name.
  EXPECT_EQ(Cols.Items(0)->DisplayName(), QStringLiteral("TColumn"));

  TGridish G(nullptr);
  G.SetName(QStringLiteral("DBGrid2"));
  G.GetTitleColumns()->Add();
  EXPECT_EQ(G.GetTitleColumns()->Items(0)->GetNamePath(), QStringLiteral("DBGrid2.TitleColumns[0]"));
}
