// Data links over the buffer ring: the window a link sees, how ActiveRecord moves, buffer counts shared by
// several links, field links and data-source events.
#include <gtest/gtest.h>

#include "framework/db/DB.h"
#include "tests/common/TestDataSet.h"

namespace {

// Records the notifications a link receives, so tests can tell a scroll by some distance from a
// full data change.
class TWindowLink : public TDataLink {
 public:
  std::vector<Integer> Scrolls;
  Integer Changes = 0;
  // Ids of the records in the link's window, read by moving the active record through it.
  std::vector<int> WindowIds() {
    std::vector<int> Ids;
    // The active record is shared with the link's normal state, so it is put back after the loop;
    // otherwise field reads would stay on the last row of the window.
    const Integer Saved = ActiveRecord();
    for (Integer I = 0; I < RecordCount(); ++I) {
      SetActiveRecord(I);
      Ids.push_back(DataSet()->FieldByName("id")->AsInteger());
    }
    SetActiveRecord(Saved);
    return Ids;
  }

 protected:
  void DataSetChanged() override { ++Changes; }
  void DataSetScrolled(Integer Distance) override { Scrolls.push_back(Distance); }
};

class DataLinkTest : public ::testing::Test {
 protected:
  // Twenty records against a window of five leave room to scroll both ways. The link attaches to
  // an already open data set, so each test starts on id 1 at window position 0.
  void SetUp() override {
    DS.FieldDefs()->Add("id", ftInteger);
    for (int I = 1; I <= 20; ++I) DS.AddRow({I});
    DS.Open();
    Source.SetDataSet(&DS);
    Link.SetBufferCount(5);
    Link.SetDataSource(&Source);
  }
  // Detaches the link while the source and data set still exist; the members are destroyed
  // afterwards in the order Link, Source, DS.
  void TearDown() override { Link.SetDataSource(nullptr); }
  int Id() { return DS.FieldByName("id")->AsInteger(); }
  TTestDataSet DS;
  TDataSource Source{nullptr};
  TWindowLink Link;
};

}  // namespace

TEST_F(DataLinkTest, ActiveRecordMovesInsideTheWindowThenTheWindowScrolls) {
  EXPECT_EQ(DS.BufferCount(), 5);
  EXPECT_EQ(Link.ActiveRecord(), 0);
  EXPECT_EQ(Link.RecordCount(), 5);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{1, 2, 3, 4, 5}));

  // Four steps take the active record from position 0 to 4, the last row. Each one is still
  // reported, with distance 0 because the window stays put.
  for (int I = 0; I < 4; ++I) DS.Next();
  EXPECT_EQ(Link.ActiveRecord(), 4);
  EXPECT_EQ(Link.Scrolls, (std::vector<Integer>{0, 0, 0, 0}));

  DS.Next();
  EXPECT_EQ(Id(), 6);
  EXPECT_EQ(Link.ActiveRecord(), 4);
  EXPECT_EQ(Link.Scrolls.back(), 1);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(Id(), 6);  // reading the window does not move the record

  Link.Scrolls.clear();
  // From id 6 at the bottom row, seven steps reach id 13 and shift the window from 2..6 to 9..13.
  // The link hears one scroll of 7, not seven scrolls of 1.
  EXPECT_EQ(DS.MoveBy(7), 7);
  EXPECT_EQ(Id(), 13);
  EXPECT_EQ(Link.ActiveRecord(), 4);
  EXPECT_EQ(Link.Scrolls, (std::vector<Integer>{7}));

  DS.Last();
  EXPECT_EQ(Link.ActiveRecord(), 4);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{16, 17, 18, 19, 20}));
  // Four steps back from id 20 reach id 16 at the top of the window 16..20, so only the fifth
  // step, to id 15, scrolls by -1.
  for (int I = 0; I < 4; ++I) DS.Prior();
  EXPECT_EQ(Link.ActiveRecord(), 0);
  Link.Scrolls.clear();
  DS.Prior();
  EXPECT_EQ(Id(), 15);
  EXPECT_EQ(Link.ActiveRecord(), 0);
  EXPECT_EQ(Link.Scrolls, (std::vector<Integer>{-1}));

  // Jumping to the first record is announced as one data change, after which the window has been
  // refilled from the top.
  const Integer Changes = Link.Changes;
  DS.First();
  EXPECT_EQ(Link.ActiveRecord(), 0);
  EXPECT_EQ(Link.Changes, Changes + 1);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(DataLinkTest, TheDataSetKeepsTheLargestWindowOfItsLinks) {
  // Small keeps the default buffer count, which gives it a window of a single record and so leaves
  // the data set's count at 5.
  TWindowLink Small, Big;
  Small.SetDataSource(&Source);
  EXPECT_EQ(DS.BufferCount(), 5);
  Big.SetBufferCount(8);
  Big.SetDataSource(&Source);
  EXPECT_EQ(DS.BufferCount(), 8);
  EXPECT_EQ(Big.RecordCount(), 8);
  EXPECT_EQ(Small.RecordCount(), 1);

  // Inside the big window the five-record link scrolls by itself.
  for (int I = 0; I < 6; ++I) DS.Next();
  // Six steps lead to id 7. Big holds ids 1 to 8, which puts it at position 6, while the
  // five-record window has to slide to 3..7 to keep id 7 on its last row.
  EXPECT_EQ(Big.ActiveRecord(), 6);
  EXPECT_EQ(Link.ActiveRecord(), 4);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(Small.ActiveRecord(), 0);

  // Dropping the largest link shrinks the ring from 8 buffers to 5. The current record must
  // survive that, along with the rows the remaining link was showing.
  Big.SetDataSource(nullptr);
  EXPECT_EQ(DS.BufferCount(), 5);
  EXPECT_EQ(Id(), 7);
  EXPECT_EQ(Link.ActiveRecord(), 4);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{3, 4, 5, 6, 7}));
  Small.SetDataSource(nullptr);
}

TEST_F(DataLinkTest, FewerRecordsThanBuffers) {
  DS.Close();
  // The rows are cut while the data set is closed, so reopening fills only three of the five
  // buffers and the last record sits at position 2.
  DS.Rows.resize(3);
  DS.Open();
  EXPECT_EQ(Link.RecordCount(), 3);
  DS.Last();
  EXPECT_EQ(Link.ActiveRecord(), 2);
  DS.SetFiltered(true);
  // Filtering is already on when the handler arrives, so assigning it takes effect at once on the
  // open data set.
  DS.SetOnFilterRecord([](TDataSet*, bool& Accept) { Accept = false; });
  EXPECT_TRUE(DS.IsEmpty());
  EXPECT_EQ(Link.RecordCount(), 0);
  EXPECT_TRUE(DS.Bof() && DS.Eof());
}

TEST_F(DataLinkTest, DataSourceReportsStateAndData) {
  std::vector<std::string> Events;
  // States are logged as numbers: 0 is dsInactive, 1 dsBrowse and 2 dsEdit. Edit therefore gives
  // "state:2" and "data", the assignment "data:id", and Post "state:1" and "data".
  Source.OnStateChange = [&](TObject*) { Events.push_back("state:" + std::to_string(int(Source.State()))); };
  Source.OnDataChange = [&](TObject*, TField* Field) {
    Events.push_back(Field ? "data:" + Field->FieldName().toStdString() : "data");
  };
  DS.Edit();
  DS.FieldByName("id")->SetAsInteger(100);
  DS.Post();
  EXPECT_EQ(Events, (std::vector<std::string>{"state:2", "data", "data:id", "state:1", "data"}));

  Events.clear();
  // A disabled source looks inactive to its links although the data set stays open. The move made
  // meanwhile adds no event, leaving just "state:0".
  Source.SetEnabled(false);
  EXPECT_EQ(Source.State(), dsInactive);
  EXPECT_FALSE(Link.Active());
  DS.Next();
  EXPECT_EQ(Events, (std::vector<std::string>{"state:0"}));
  Source.SetEnabled(true);
  EXPECT_TRUE(Link.Active());

  // AutoEdit puts the data set into edit through the source.
  Source.Edit();
  EXPECT_EQ(DS.State(), dsEdit);
  DS.Cancel();
  Source.SetAutoEdit(false);
  Source.Edit();
  EXPECT_EQ(DS.State(), dsBrowse);
}

TEST_F(DataLinkTest, ControlsDisabledHoldEventsUntilEnabled) {
  // Three moves pass unreported, and enabling the controls sums them up in a single data change
  // instead of replaying each scroll.
  const Integer Changes = Link.Changes;
  DS.DisableControls();
  DS.Next();
  DS.Next();
  DS.Last();
  EXPECT_EQ(Link.Changes, Changes);
  EXPECT_TRUE(Link.Scrolls.empty());
  EXPECT_TRUE(DS.ControlsDisabled());
  DS.EnableControls();
  EXPECT_EQ(Link.Changes, Changes + 1);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{16, 17, 18, 19, 20}));
}

TEST(FieldDataLink, FollowsItsFieldAndWritesBack) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.FieldDefs()->Add("name", ftWideString, 20);
  DS.AddRow({1, String("Анна")});
  DS.AddRow({2, String("Борис")});
  DS.Open();
  TDataSource Source(nullptr);
  Source.SetDataSet(&DS);

  TFieldDataLink Link;
  String Shown;
  String Edited = "Вера";
  int EditingChanges = 0;
  Link.OnDataChange = [&](TObject*) { Shown = Link.Field() ? Link.Field()->AsString() : String(); };
  Link.OnEditingChange = [&](TObject*) { ++EditingChanges; };
  // Plays the part of a control handing over its text; Modified below marks the link as having
  // something to hand over when the record is posted.
  Link.OnUpdateData = [&](TObject*) { Link.Field()->SetAsString(Edited); };
  Link.SetFieldName("name");
  Link.SetDataSource(&Source);
  EXPECT_EQ(Link.Field(), DS.FieldByName("name"));
  EXPECT_EQ(Shown, "Анна");
  DS.Next();
  EXPECT_EQ(Shown, "Борис");

  EXPECT_TRUE(Link.Edit());
  EXPECT_TRUE(Link.Editing());
  Link.Modified();
  DS.Post();  // the control's text goes into the field first
  EXPECT_EQ(DS.FieldByName("name")->AsString(), "Вера");
  EXPECT_FALSE(Link.Editing());
  // One change for entering the edit and one for leaving it through Post.
  EXPECT_EQ(EditingChanges, 2);

  // With a read-only field Edit returns false and must leave the data set browsing, not put it
  // into edit for nothing.
  DS.FieldByName("name")->SetReadOnly(true);
  EXPECT_FALSE(Link.CanModify());
  EXPECT_FALSE(Link.Edit());
  EXPECT_EQ(DS.State(), dsBrowse);

  EXPECT_THROW(Link.SetFieldName("missing"), EDatabaseError);
  Link.SetDataSource(nullptr);
  EXPECT_EQ(Link.Field(), nullptr);
}

TEST(DataSource, RefusesCircularLinks) {
  TTestDataSet Master, Detail;
  TDataSource MasterSource(nullptr), DetailSource(nullptr);
  MasterSource.SetDataSet(&Master);
  DetailSource.SetDataSet(&Detail);
  Detail.SetMasterSource(&MasterSource);
  // Detail already follows Master, so the reverse link would close a loop. The next line tries the
  // shortest loop, a data set following itself. A refused link must leave no trace, which the last
  // check confirms for Master.
  EXPECT_THROW(Master.SetMasterSource(&DetailSource), EDatabaseError);
  EXPECT_THROW(Detail.SetMasterSource(&DetailSource), EDatabaseError);
  EXPECT_TRUE(Detail.IsLinkedTo(&MasterSource));
  EXPECT_FALSE(Master.IsLinkedTo(&DetailSource));
}
