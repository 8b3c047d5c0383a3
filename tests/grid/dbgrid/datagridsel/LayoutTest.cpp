// Keeping a grid's column layout: an INI file (read back by python's configparser), the registry stand-in and
// the settings tree, each restored with each restore flag; two columns on one field and a column without a
// field keep entries of their own.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/rtl/Registry.h"
#include "grid/base/SettingsKeepersEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/common/TestDataSet.h"

namespace {

class DataGridLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("ID", ftInteger);
    DS->FieldDefs()->Add("NAME", ftWideString, 30);
    DS->FieldDefs()->Add("QTY", ftInteger);
    DS->AddRow({1, "Болт", 3});
    DS->Open();
    Src = new TDataSource(&Owner);
    Src->SetDataSet(DS);
    Form = NewObject<TForm>(nullptr, 0);
    Grid = new TDBGridEh(Form);
    Grid->SetName("DBGridEh1");
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 600, 200);
    for (const char* F : {"ID", "NAME", "QTY", "NAME", ""}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Src);
    // The saved state.
    Widths = {40, 120, 64, 90, 30};
    for (Integer I = 0; I < 5; ++I) Grid->Columns()->Items(I)->SetWidth(Widths[size_t(I)]);
    Grid->Columns()->Items(2)->Title()->SetSortMarker(smDownEh);
    Grid->Columns()->Items(2)->Title()->SetSortIndex(1);
    Grid->Columns()->Items(3)->SetVisible(false);
    Grid->SetRowHeight(18);
    Grid->SetRowLines(1);
  }
  void TearDown() override {
    delete Form;
    qputenv("XDG_CONFIG_HOME", SavedXdg);
  }
  // Moves the grid away from the saved state: reversed order, other widths, marker and visibility, row height.
  void Disturb() {
    for (Integer I = 0; I < 5; ++I) Col(I)->SetWidth(200 + I);
    for (Integer I = 0; I < 5; ++I) Col(I)->Title()->SetSortMarker(smNoneEh), Col(I)->Title()->SetSortIndex(0);
    for (Integer I = 0; I < 5; ++I) Col(I)->SetVisible(true);
    Grid->SetRowHeight(30);
    Grid->SetRowLines(3);
    // A new order that keeps the two NAME columns in their relative order (entries of columns on one field
    // go by occurrence).
    const Integer Order[] = {2, 4, 1, 0, 3};
    for (Integer P = 0; P < 5; ++P) static_cast<TCollectionItem*>(Original[size_t(Order[P])])->SetIndex(P);
  }
  TColumnEh* Col(Integer I) { return Original[size_t(I)]; }
  void Remember() {
    Original.clear();
    for (Integer I = 0; I < 5; ++I) Original.push_back(Grid->Columns()->Items(I));
  }
  // What each restore flag brings back, checked after restoring with it alone.
  void CheckEachFlag(const std::function<void(TDBGridEhRestoreParams)>& Restore) {
    struct {
      TDBGridEhRestoreParam Flag;
      std::function<void()> Check;
    } Cases[] = {
        {grpColIndexEh, [&] { for (Integer I = 0; I < 5; ++I) EXPECT_EQ(Col(I)->Index(), I); }},
        {grpColWidthsEh, [&] { for (Integer I = 0; I < 5; ++I) EXPECT_EQ(Col(I)->Width(), Widths[size_t(I)]); }},
        {grpSortMarkerEh,
         [&] {
           EXPECT_EQ(Col(2)->Title()->SortMarker(), smDownEh);
           EXPECT_EQ(Col(2)->Title()->SortIndex(), 1);
         }},
        {grpColVisibleEh, [&] { EXPECT_FALSE(Col(3)->Visible()); }},
        {grpRowHeightEh,
         [&] {
           EXPECT_EQ(Grid->RowHeight(), 18);
           EXPECT_EQ(Grid->RowLines(), 1);
         }},
    };
    for (const auto& C : Cases) {
      Disturb();
      Restore(TDBGridEhRestoreParams{C.Flag});
      SCOPED_TRACE(int(C.Flag));
      C.Check();
      // The other settings stay disturbed.
      if (C.Flag != grpColWidthsEh) {
        EXPECT_EQ(Col(0)->Width(), 200);
      }
      if (C.Flag != grpRowHeightEh) {
        EXPECT_EQ(Grid->RowHeight(), 30);
      }
    }
  }

  QTemporaryDir Dir;
  QByteArray SavedXdg = qgetenv("XDG_CONFIG_HOME");
  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Src = nullptr;
  TForm* Form = nullptr;
  TDBGridEh* Grid = nullptr;
  std::vector<Integer> Widths;
  std::vector<TColumnEh*> Original;
};

TEST_F(DataGridLayout, IniFileHoldsTheDescribedKeysAndRestoresEachFlag) {
  Remember();
  const String File = Dir.filePath("grid.ini");
  Grid->SaveGridLayoutIni(File, "Grid", true);
  QProcess P;
  P.start("python3", {"-c",
                      "import configparser,sys\n"
                      "c=configparser.ConfigParser(interpolation=None)\n"
                      "c.optionxform=str\n"
                      "c.read(sys.argv[1], encoding='utf-8')\n"
                      "for k,v in c['Grid'].items(): print(k+'='+v)",
                      File});
  P.waitForFinished(30000);
  const QStringList Keys = QString::fromUtf8(P.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(Keys, (QStringList{"DBGridEh1.ID=0,40,0,1,0,7,0,0,1", "DBGridEh1.NAME=1,120,0,1,0,7,0,0,1",
                               "DBGridEh1.QTY=2,64,1,1,1,7,0,0,1",
                               "DBGridEh1.NAME#2=3,90,0,0,0,7,0,0,1", "DBGridEh1.=4,30,0,1,0,7,0,0,1",
                               "(Default)=18,1"}))
      << Keys.join("\n").toStdString();
  CheckEachFlag([&](TDBGridEhRestoreParams P) { Grid->RestoreGridLayoutIni(File, "Grid", P); });
  // A section without the grid value sets the row height and lines to 0.
  Grid->RestoreGridLayoutIni(File, "Other", TDBGridEhRestoreParams{grpRowHeightEh});
  EXPECT_EQ(Grid->RowHeight(), 0);
  EXPECT_EQ(Grid->RowLines(), 0);
  // A damaged file naming a height and line count far beyond any screen: the rows stay as tall as a screen could
  // show at most (the sum of the two once overflowed into a negative height).
  {
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write("[Big]\n(Default)=100000,1000100000\n");
  }
  Grid->RestoreGridLayoutIni(File, "Big", TDBGridEhRestoreParams{grpRowHeightEh});
  EXPECT_GT(Grid->DefaultRowHeight(), 0);
  EXPECT_LE(Grid->DefaultRowHeight(), 0xFFFF);
}

TEST_F(DataGridLayout, RegistryStandInRestoresEachFlag) {
  Remember();
  EXPECT_EQ(GetComponentSectionName(Grid), "TFormDBGridEh1");
  {
    TRegIniFile Reg("Software\\KEZ\\LayoutTest");
    Grid->SaveGridLayout(&Reg);
    EXPECT_EQ(Reg.ReadString("TFormDBGridEh1", "DBGridEh1.NAME#2", ""), "3,90,0,0,0,7,0,0,1");
    EXPECT_EQ(Reg.ReadString("TFormDBGridEh1", "", ""), "18,1");
  }
  CheckEachFlag([&](TDBGridEhRestoreParams P) {
    TRegIniFile Reg("Software\\KEZ\\LayoutTest");
    Grid->RestoreGridLayout(&Reg, P);
  });
  // The stand-in is a file of the user's configuration folder.
  QFile F(TRegistry::StorageFolder() + "HKEY_CURRENT_USER.ini");
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(F.readAll()).contains("DBGridEh1.QTY"));
}

TEST_F(DataGridLayout, SettingsTreeKeepsColumnsByFieldAndAppliesThemInIndexOrder) {
  Remember();
  TSettingsKeeperEh Keeper;
  Grid->WriteSettings(&Keeper, TDBGridEhSettingsKeeperOptions{gskoRowHeightEh},
                      TColumnEhSettingsKeeperOptions{cskoColIndexEh, cskoColWidthsEh, cskoSortMarkerEh,
                                                     cskoColVisibleEh});
  TSettingsKeeperEh* Cols = nullptr;
  ASSERT_TRUE(Keeper.TryGetSubsettingsValue("Columns", Cols));
  EXPECT_EQ(Cols->Count(), 4);  // the column without a field has no key
  TSettingsKeeperEh* Second = nullptr;
  ASSERT_TRUE(Cols->TryGetSubsettingsValue("NAME#2", Second));
  Integer W = 0;
  EXPECT_TRUE(Second->TryGetIntegerValue("ColWidth", W));
  EXPECT_EQ(W, 90);
  String S;
  EXPECT_TRUE(Second->TryGetStringValue("Visible", S));
  EXPECT_EQ(S, "False");
  TSettingsKeeperEh* SP = nullptr;
  EXPECT_TRUE(Keeper.TryGetSubsettingsValue("SearchPanel", SP));
  EXPECT_EQ(SP->Count(), 0);
  Disturb();
  Grid->ReadSettings(&Keeper);
  for (Integer I = 0; I < 4; ++I) EXPECT_EQ(Col(I)->Index(), I) << I;
  for (Integer I = 0; I < 4; ++I) EXPECT_EQ(Col(I)->Width(), Widths[size_t(I)]) << I;
  EXPECT_FALSE(Col(3)->Visible());
  EXPECT_EQ(Col(2)->Title()->SortMarker(), smDownEh);
  EXPECT_EQ(Grid->RowHeight(), 18);
  // Without the row-height option a tree has no row height.
  TSettingsKeeperEh Plain;
  Grid->WriteSettings(&Plain, {}, {cskoColVisibleEh});
  Integer H = 0;
  EXPECT_FALSE(Plain.TryGetIntegerValue("RowHeight", H));
}

// The one-argument form keeps what the grid's options let the user change, the row panel's placement included.
TEST_F(DataGridLayout, OneArgumentWriteFollowsTheGridOptions) {
  auto Written = [&](const char* Name) {
    TSettingsKeeperEh Keeper;
    Grid->WriteSettings(&Keeper);
    TSettingsKeeperEh* Cols = nullptr;
    TSettingsKeeperEh* Second = nullptr;
    Integer V = 0;
    return Keeper.TryGetSubsettingsValue("Columns", Cols) && Cols->TryGetSubsettingsValue("NAME#2", Second) &&
           Second->TryGetIntegerValue(Name, V);
  };
  Grid->SetOptionsEh(Grid->OptionsEh() >> dghColumnResize);
  Grid->RowPanel()->SetActive(false);
  EXPECT_FALSE(Written("ColWidth"));
  EXPECT_FALSE(Written("InRowLinePos"));
  Grid->SetOptionsEh(Grid->OptionsEh() << dghColumnResize);
  Grid->RowPanel()->SetActive(true);
  EXPECT_TRUE(Written("ColWidth"));
  EXPECT_TRUE(Written("InRowLinePos"));
  Grid->RowPanel()->SetActive(false);
}

}  // namespace
