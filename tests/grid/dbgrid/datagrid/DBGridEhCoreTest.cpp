// The data grid's core: defaults and option setters, columns and their widths, the application's grid
// layouts read into the data grid and written back, the row detail container as the grid's child, the
// storage interceptors, the selected-records list, and the layout metrics over a PostgreSQL query.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>
#include <any>
#include <map>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysLocale.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/LayoutText.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

// Reads a root layout into Root; events are bound by OnFindMethod (names recorded in Calls when fired).
struct TLayoutReader {
  std::map<String, String> HandlerProp;  // handler name -> event property that names it
  QStringList Calls;
  void Read(const String& Text, TComponent* Root) {
    RegisterClasses({TDataSource::StaticClass(), TLabel::StaticClass()});
    TStringStream In(Text, TEncoding::UTF8());
    TMemoryStream Bin;
    ObjectTextToBinary(&In, &Bin);
    Bin.SetPosition(0);
    TReader R(&Bin);
    R.OnFindMethod = [this](TReader*, const String& Name, std::any& Method, bool& Error) {
      const String Prop = HandlerProp.count(Name) ? HandlerProp[Name] : String();
      Error = false;
      if (Prop == "OnTitleClick")
        Method = TDBGridEhClickEvent([this, Name](TColumnEh*) { Calls << Name; });
      else if (Prop == "OnDrawColumnCell")
        Method = TDrawColumnEhCellEvent(
            [this, Name](TObject*, const TRect&, Integer, TColumnEh*, TGridDrawState) { Calls << Name; });
      else if (Prop == "OnClick" && (Name.startsWith("Cell") || Name.contains("CellButtons")))
        Method = TButtonClickEventEh([this, Name](TObject*, bool&) { Calls << Name; });
      else if (Prop == "OnGetCellParams")
        Method = TGetCellEhParamsEvent(
            [this, Name](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) { Calls << Name; });
      else
        Method = TNotifyEvent([this, Name](TObject*) { Calls << Name; });
    };
    R.ReadRootComponent(Root);
  }
};

// One grid of a form layout: its text block and what the layout says of it.
struct TGridBlock {
  String File;
  String Text;
  String Name;
  QStringList DataSources;
  std::map<String, String> Events;  // property -> handler
  QStringList ButtonHandlers;        // the columns' cell buttons' OnClick
};

std::vector<TGridBlock> ApplicationGridBlocks() {
  std::vector<TGridBlock> Out;
  const QDir Dir(TestEnv::SourceDir() + "/resources/layouts");
  for (const QString& F : Dir.entryList({"*.dfm"}, QDir::Files, QDir::Name)) {
    QFile File(Dir.filePath(F));
    if (!File.open(QIODevice::ReadOnly)) continue;
    const QStringList Lines = QString::fromUtf8(File.readAll()).split('\n');
    for (int I = 0; I < Lines.size(); ++I) {
      static const QRegularExpression Head("^(\\s*)object (\\w+): TDBGrid(Eh)?\\s*$");
      const auto M = Head.match(Lines[I]);
      if (!M.hasMatch()) continue;
      const int Indent = M.captured(1).size();
      TGridBlock B;
      B.File = F;
      B.Name = M.captured(2);
      QStringList Block;
      for (int J = I; J < Lines.size(); ++J) {
        Block << Lines[J].mid(Indent);
        if (J > I && Lines[J] == QString(Indent, ' ') + "end") break;
      }
      B.Text = Block.join('\n');
      static const QRegularExpression Ds("^\\s*DataSource = (\\w+)", QRegularExpression::MultilineOption);
      for (auto It = Ds.globalMatch(B.Text); It.hasNext();) B.DataSources << It.next().captured(1);
      static const QRegularExpression Ev("^  (On\\w+) = (\\w+)", QRegularExpression::MultilineOption);
      for (auto It = Ev.globalMatch(B.Text); It.hasNext();) {
        const auto E = It.next();
        B.Events[E.captured(1)] = E.captured(2);
      }
      // The handlers of the columns' cell buttons.
      static const QRegularExpression Btn("^\\s+OnClick = (\\w+)$", QRegularExpression::MultilineOption);
      for (auto It = Btn.globalMatch(B.Text); It.hasNext();) B.ButtonHandlers << It.next().captured(1);
      Out.push_back(B);
    }
  }
  return Out;
}

// What the application's change of grid class makes of a plain-grid block: the data grid's class, no
// column "Expanded" (the data grid has none), the two plain-grid title options (title clicks are always
// reported), no indicator and rows the user may size, as the forms stream the data grid.
String AsDataGrid(const TGridBlock& B) {
  String T = B.Text;
  // A layout already on the data grid streams as it stands.
  if (T.startsWith("object " + B.Name + ": TDBGridEh")) return T;
  T.replace(QRegularExpression("^object (\\w+): TDBGrid$", QRegularExpression::MultilineOption), "object \\1: TDBGridEh");
  T.remove(QRegularExpression("^\\s*Expanded = False\\n", QRegularExpression::MultilineOption));
  T.replace(", dgTitleClick", "").replace(", dgTitleHotTrack", "");
  T.replace(QRegularExpression("^  TabOrder = (\\d+)$", QRegularExpression::MultilineOption),
            "  IndicatorOptions = []\n  RowSizingAllowed = True\n  TabOrder = \\1");
  return T;
}

String HostText(const TGridBlock& B, const String& GridText) {
  String T = "object Host: TForm\n  Left = 0\n  Top = 0\n  Width = 900\n  Height = 500\n";
  for (const String& D : B.DataSources) T += "  object " + D + ": TDataSource\n  end\n";
  for (const String& L : GridText.split('\n')) T += "  " + L + "\n";
  return T + "end\n";
}

TDBGridOptions ExpectedOptions(const String& Text) {
  static const QRegularExpression Opt("^  Options = \\[([^\\]]*)\\]", QRegularExpression::MultilineOption);
  const auto M = Opt.match(Text);
  // An empty indicator list set after the options takes the indicator away; without one it stays.
  const bool NoIndicator = Text.contains("IndicatorOptions = []");
  if (!M.hasMatch())
    return NoIndicator ? TDBGridOptions{dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                        dgConfirmDelete, dgCancelOnExit}
                       : TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                                        dgTabs, dgConfirmDelete, dgCancelOnExit};
  TDBGridOptions O;
  const PTypeInfo Info = TypeInfo<TDBGridOption>();
  for (const String& N : M.captured(1).split(',', Qt::SkipEmptyParts)) {
    const String Name = N.trimmed();
    for (size_t I = 0; I < Info->EnumNames.size(); ++I)
      if (Info->EnumNames[I] == Name) O << TDBGridOption(I);
  }
  if (O.Contains(dgRowSelect)) O = O - TDBGridOptions{dgEditing, dgAlwaysShowEditor};
  if (NoIndicator) O >> dgIndicator;
  return O;
}

// A window of the application's kind: the handlers its grid's layout binds.
class TButtonsHost : public TForm {
  DECLARE_CLASS(TButtonsHost, TForm)
  PUBLISHED_ACCESS(TButtonsHost);

 public:
  TButtonsHost() : TForm(nullptr, 0) {}
  void CellButtonClick(TObject*, bool& Handled) {
    Calls << "CellButtonClick";
    Handled = true;
  }
  void GridGetCellParams(TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) { Calls << "GridGetCellParams"; }
  QStringList Calls;
};
IMPLEMENT_CLASS(TButtonsHost, TForm)
PUBLISHED_BEGIN(TButtonsHost)
  PUBLISH_METHOD(CellButtonClick);
  PUBLISH_METHOD(GridGetCellParams);
PUBLISHED_END

// ---- defaults and option setters -------------------------------------------------------------------------------
TEST(DBGridEh, NewGridDefaults) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  EXPECT_EQ(G->Options().ToInt(), 3325);
  EXPECT_EQ(G->OptionsEh().ToInt(), 10027105);
  EXPECT_EQ(G->IndicatorOptions(), TDBGridEhIndicatorOptions{gioShowRowIndicatorEh});
  EXPECT_EQ(G->AllowedSelections(), (TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll}));
  EXPECT_EQ(G->IndicatorOffset(), 1);
  EXPECT_EQ(G->TCustomGridEh::Options(),
            (TGridOptionsEh{goColSizingEh, goColMovingEh, goEditingEh, goTabsEh, goThumbTrackingEh, goExtendVertLinesEh,
                            goContraVertBoundaryLineEh, goContraHorzBoundaryLineEh}));
  EXPECT_EQ(G->TopDataOffset(), 1);
  EXPECT_EQ(G->LoadingModeText(), "Загрузка...");
  ASSERT_TRUE(G->RowDetailPanelControl());
  EXPECT_EQ(G->RowDetailPanelControl()->Name(), "RowDetailData");
  EXPECT_FALSE(G->RowDetailPanelControl()->Visible());
  EXPECT_EQ(G->Columns()->ClassName(), "TDBGridColumnsEh");
}

TEST(DBGridEh, OptionSettersKeepTheirCompanionsInStep) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  // Whole-row selection takes in-place editing away.
  G->SetOptions(G->Options() + TDBGridOptions{dgRowSelect, dgAlwaysShowEditor});
  EXPECT_TRUE(G->Options().Contains(dgRowSelect));
  EXPECT_FALSE(G->Options().Contains(dgEditing));
  EXPECT_FALSE(G->Options().Contains(dgAlwaysShowEditor));
  EXPECT_TRUE(G->TCustomGridEh::Options().Contains(goRowSelectEh));
  EXPECT_FALSE(G->TCustomGridEh::Options().Contains(goEditingEh));
  // Column resizing and the pair of Eh options follow each other both ways.
  G->SetOptions(G->Options() - TDBGridOptions{dgColumnResize});
  EXPECT_FALSE(G->OptionsEh().Contains(dghColumnResize));
  EXPECT_FALSE(G->OptionsEh().Contains(dghColumnMove));
  EXPECT_FALSE(G->TCustomGridEh::Options().Contains(goColSizingEh));
  G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghColumnMove});
  EXPECT_FALSE(G->Options().Contains(dgColumnResize));  // only one of the pair: resizing stays off
  EXPECT_TRUE(G->TCustomGridEh::Options().Contains(goColMovingEh));
  EXPECT_FALSE(G->TCustomGridEh::Options().Contains(goColSizingEh));
  G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghColumnResize, dghColumnMove});
  EXPECT_TRUE(G->Options().Contains(dgColumnResize));
  EXPECT_TRUE(G->TCustomGridEh::Options().Contains(goColMovingEh));
  G->SetOptionsEh(G->OptionsEh() - TDBGridEhOptions{dghColumnMove});  // the pair broken: resizing goes off
  EXPECT_FALSE(G->Options().Contains(dgColumnResize));
  EXPECT_TRUE(G->OptionsEh().Contains(dghColumnResize));
  EXPECT_FALSE(G->TCustomGridEh::Options().Contains(goColMovingEh));
  G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghColumnMove});
  // The record number option and its indicator option mirror each other.
  G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghShowRecNo});
  EXPECT_TRUE(G->IndicatorOptions().Contains(gioShowRecNoEh));
  G->SetIndicatorOptions(TDBGridEhIndicatorOptions{});
  EXPECT_FALSE(G->Options().Contains(dgIndicator));
  EXPECT_FALSE(G->OptionsEh().Contains(dghShowRecNo));
  // The vertical empty space follows the extended vertical lines.
  G->GridLineParams()->SetVertEmptySpaceStyle(dessNonEh);
  G->SetOptionsEh(G->OptionsEh() - TDBGridEhOptions{dghExtendVertLines});
  G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghExtendVertLines});
  EXPECT_EQ(G->GridLineParams()->VertEmptySpaceStyle(), dessGradiendEh);
  G->SetOptionsEh(G->OptionsEh() - TDBGridEhOptions{dghExtendVertLines});
  EXPECT_EQ(G->GridLineParams()->VertEmptySpaceStyle(), dessNonEh);
  // Negative footer counts are ignored.
  G->SetFooterRowCount(-3);
  EXPECT_EQ(G->FooterRowCount(), 0);
}

TEST(DBGridEh, RemovingTheIndicatorKeepsTheSameDataColumnCurrent) {
  TComponent Owner(nullptr);
  TTestDataSet DS(&Owner);
  DS.FieldDefs()->Add("A", ftInteger);
  DS.FieldDefs()->Add("B", ftInteger);
  DS.FieldDefs()->Add("C", ftInteger);
  DS.AddRow({1, 2, 3});
  DS.Open();
  TDataSource Src(&Owner);
  Src.SetDataSet(&DS);
  auto* G = new TDBGridEh(&Owner);
  G->SetDataSource(&Src);
  G->SetSelectedIndex(2);
  ASSERT_EQ(G->Col(), 3);
  G->SetIndicatorOptions(TDBGridEhIndicatorOptions{});
  EXPECT_EQ(G->IndicatorOffset(), 0);
  EXPECT_EQ(G->SelectedIndex(), 2);
  G->SetIndicatorOptions(TDBGridEhIndicatorOptions{gioShowRowIndicatorEh});
  EXPECT_EQ(G->SelectedIndex(), 2);
}

// ---- columns ---------------------------------------------------------------------------------------------------
TEST(DBGridEhColumns, WidthBoundsStorageAndLookUps) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  TColumnEh* A = G->Columns()->Add();
  A->SetFieldName("marka");
  TColumnEh* B = G->Columns()->Add();
  B->SetFieldName("s_nom");
  // Without a field the default width is the grid's default column width; equal widths are not stored.
  EXPECT_EQ(A->DefaultWidth(), G->DefaultColWidth());
  A->SetWidth(A->DefaultWidth());
  EXPECT_FALSE(A->IsWidthStored());
  A->SetWidth(100);
  EXPECT_TRUE(A->IsWidthStored());
  A->SetMaxWidth(80);
  EXPECT_EQ(A->Width(), 80);
  A->SetWidth(120);
  EXPECT_EQ(A->Width(), 80);
  A->SetMinWidth(90);
  EXPECT_EQ(A->Width(), 90);
  // Footers outside the list fall back to the single footer.
  B->Footers()->Add();
  EXPECT_EQ(B->UsedFooter(-1), B->Footer());
  EXPECT_EQ(B->UsedFooter(1), B->Footer());
  EXPECT_EQ(B->UsedFooter(0), B->Footers()->Items(0));
  // Names are "Column_<index>_<field>"; a bare field name is no name.
  EXPECT_EQ(G->Columns()->FindColumnByName("Column_1_s_nom"), B);
  EXPECT_EQ(G->Columns()->FindColumnByName("s_nom"), nullptr);
  EXPECT_EQ(G->Columns()->FindColumnByName("Column_5_x"), nullptr);
  // Tab moves stop at the ends.
  EXPECT_EQ(G->Columns()->GetNextTabColumn(B, true), B);
  EXPECT_EQ(G->Columns()->GetNextTabColumn(A, true), B);
  EXPECT_EQ(G->Columns()->GetNextTabColumn(A, false), A);
  // In-row placement reads back bounded values.
  B->SetInRowLinePos(-4);
  B->SetInRowLineHeight(0);
  EXPECT_EQ(B->InRowLinePos(), 0);
  EXPECT_EQ(B->InRowLineHeight(), 1);
}

TEST(DBGridEhColumns, RowPanelPlacementStacksLines) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  G->SetOptions(G->Options() - TDBGridOptions{dgRowLines, dgColLines});
  TColumnEh* C1 = G->Columns()->Add();
  TColumnEh* C2 = G->Columns()->Add();
  TColumnEh* C3 = G->Columns()->Add();
  C1->SetWidth(50);
  C2->SetWidth(70);
  C3->SetWidth(40);
  C3->SetInRowLinePos(1);
  C3->SetInRowLineHeight(2);
  G->Columns()->RelayoutCellsInRowPanel();
  const Integer Pitch = G->InRowPanelLineHeight();
  EXPECT_EQ(C2->RowPlacement().Left, 50);
  EXPECT_EQ(C3->RowPlacement().Left, 0);
  EXPECT_EQ(C3->RowPlacement().Top, Pitch);
  EXPECT_EQ(G->GridMasterCellHeight(), 3 * Pitch);
  EXPECT_EQ(G->GridMasterCellWidth(), 120);
}

TEST(DBGridEhColumns, AggregatesApplyByFieldKind) {
  TComponent Owner(nullptr);
  TTestDataSet DS(&Owner);
  DS.FieldDefs()->Add("FLAG", ftBoolean);
  DS.FieldDefs()->Add("QTY", ftInteger);
  DS.FieldDefs()->Add("NAME", ftWideString, 10);
  DS.Open();
  TDataSource Src(&Owner);
  Src.SetDataSet(&DS);
  auto* G = new TDBGridEh(&Owner);
  G->SetDataSource(&Src);
  TColumnEh* Flag = G->FindFieldColumn("flag");
  TColumnEh* Qty = G->FindFieldColumn("QTY");
  TColumnEh* Name = G->FindFieldColumn("NAME");
  ASSERT_TRUE(Flag && Qty && Name);
  struct Case {
    TColumnEh* C;
    TGroupFooterValueTypeEh T;
    bool Expected;
  };
  for (const Case& K : {Case{Flag, gfvAvgEh, false}, Case{Flag, gfvSumEh, true}, Case{Qty, gfvAvgEh, true},
                        Case{Name, gfvSumEh, false}, Case{Name, gfvCountEh, true}, Case{Qty, gfvNonEh, false}})
    EXPECT_EQ(K.C->CanApplyAggregateFunction(K.T), K.Expected) << K.C->FieldName().toStdString() << " " << int(K.T);
}

// ---- the application's layouts ---------------------------------------------------------------------------------
TEST(DBGridEhLayouts, ApplicationGridsLoadAndSaveTheSameTree) {
  const std::vector<TGridBlock> Blocks = ApplicationGridBlocks();
  ASSERT_GE(Blocks.size(), 25u);
  for (const TGridBlock& B : Blocks) {
    SCOPED_TRACE((B.File + " " + B.Name).toStdString());
    const String GridText = AsDataGrid(B);
    TLayoutReader Reader;
    for (const auto& [Prop, Handler] : B.Events) Reader.HandlerProp[Handler] = Prop;
    for (const String& Handler : B.ButtonHandlers) Reader.HandlerProp[Handler] = "OnClick";
    auto Form = std::unique_ptr<TForm>(NewObject<TForm>(nullptr, 0));
    ASSERT_NO_THROW(Reader.Read(HostText(B, GridText), Form.get()));
    auto* G = dynamic_cast<TDBGridEh*>(Form->FindComponent(B.Name));
    ASSERT_TRUE(G);
    // Options as streamed; column sizing brought its Eh pair with it when loading ended.
    EXPECT_EQ(G->Options(), ExpectedOptions(GridText));
    if (GridText.contains("IndicatorOptions = []")) {
      EXPECT_EQ(G->IndicatorOptions(), TDBGridEhIndicatorOptions{});
      EXPECT_EQ(G->IndicatorOffset(), 0);
    }
    EXPECT_EQ(G->RowSizingAllowed(), GridText.contains("RowSizingAllowed = True"));
    if (G->Options().Contains(dgColumnResize)) {
      EXPECT_TRUE(G->OptionsEh().Contains(dghColumnResize));
      EXPECT_TRUE(G->OptionsEh().Contains(dghColumnMove));
    }
    ASSERT_TRUE(G->DataSource());
    EXPECT_EQ(G->DataSource()->Name(), B.DataSources.value(0));
    // Columns with their fields, captions, widths and title fonts.
    // The columns' items (a column's cell buttons are items one level deeper).
    const int Items = int(GridText.count(QRegularExpression("^    item$", QRegularExpression::MultilineOption)));
    ASSERT_EQ(G->Columns()->Count(), Items);
    static const QRegularExpression Caption("Title\\.Caption = '([^']*)'");
    static const QRegularExpression Width("^      Width = (\\d+)$", QRegularExpression::MultilineOption);
    QStringList Captions, Widths;
    for (auto It = Caption.globalMatch(GridText); It.hasNext();) Captions << It.next().captured(1);
    for (auto It = Width.globalMatch(GridText); It.hasNext();) Widths << It.next().captured(1);
    for (Integer I = 0; I < G->Columns()->Count(); ++I) {
      TColumnEh* C = G->Columns()->Items(I);
      EXPECT_EQ(C->Title()->Caption(), Captions.value(I)) << I;
      EXPECT_TRUE(C->Stored());
    }
    if (Widths.size() == Items) {
      for (Integer I = 0; I < G->Columns()->Count(); ++I)
        EXPECT_EQ(G->Columns()->Items(I)->Width(), Widths[I].toInt()) << I;
    }
    if (GridText.contains("TitleFont.Name = 'Tahoma'")) {
      EXPECT_EQ(G->TitleFont()->Name(), "Tahoma");
    }
    // Every event of the layout is bound to its handler.
    for (const auto& [Prop, Handler] : B.Events) {
      Reader.Calls.clear();
      if (Prop == "OnDblClick") {
        G->OnDblClick(G);
      } else if (Prop == "OnTitleClick") {
        G->OnTitleClick(G->Columns()->Items(0));
      } else if (Prop == "OnDrawColumnCell") {
        G->OnDrawColumnCell(G, TRect(), 0, G->Columns()->Items(0), TGridDrawState{});
      } else if (Prop == "OnColEnter") {
        G->OnColEnter(G);
      } else if (Prop == "OnColExit") {
        G->OnColExit(G);
      } else if (Prop == "OnGetCellParams") {
        TColor Back = clWindow;
        G->OnGetCellParams(G, G->Columns()->Items(0), G->Font(), Back, TGridDrawState{});
      }
      EXPECT_EQ(Reader.Calls, QStringList{Handler}) << Prop.toStdString();
    }
    // Every cell button of a column is bound to its handler.
    QStringList Clicked;
    for (Integer I = 0; I < G->Columns()->Count(); ++I)
      for (Integer K = 0; K < G->Columns()->Items(I)->CellButtons()->Count(); ++K) {
        Reader.Calls.clear();
        bool Handled = false;
        TDBGridCellButtonEh* Btn = G->Columns()->Items(I)->CellButtons()->GetCellButton(K);
        Btn->Click(Btn, Handled);
        Clicked << Reader.Calls;
      }
    EXPECT_EQ(Clicked, B.ButtonHandlers);
    // Written and read again, the tree is the same.
    const String First = LayoutText(Form.get());
    EXPECT_TRUE(First.contains("object " + B.Name + ": TDBGridEh")) << First.toStdString();
    EXPECT_TRUE(First.contains("object RowDetailData: TRowDetailPanelControlEh")) << First.toStdString();
    TLayoutReader Again;
    Again.HandlerProp = Reader.HandlerProp;
    auto Form2 = std::unique_ptr<TForm>(NewObject<TForm>(nullptr, 0));
    ASSERT_NO_THROW(Again.Read(First, Form2.get()));
    EXPECT_EQ(LayoutText(Form2.get()).toStdString(), First.toStdString());
  }
}

TEST(DBGridEhLayouts, CellButtonsAndTheDetailContainerStreamWithTheGrid) {
  const String Text =
      "object Host: TForm\n"
      "  object DataSource1: TDataSource\n  end\n"
      "  object Grid: TDBGridEh\n"
      "    DataSource = DataSource1\n"
      "    IndicatorOptions = []\n"
      "    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, "
      "dgConfirmDelete, dgCancelOnExit]\n"
      "    RowSizingAllowed = True\n"
      "    OnGetCellParams = GridGetCellParams\n"
      "    Columns = <\n"
      "      item\n"
      "        ButtonStyle = cbsNone\n"
      "        CellButtons = <\n"
      "          item\n"
      "            Style = ebsEllipsisEh\n"
      "            HorzPlacement = ebhpLeftEh\n"
      "            OnClick = CellButtonClick\n"
      "          end>\n"
      "        AutoFitColWidth = False\n"
      "        TextEditing = False\n"
      "        Title.Caption = 'Кнопка'\n"
      "        Width = 24\n"
      "      end\n"
      "      item\n"
      "        FieldName = 'name'\n"
      "        Alignment = taRightJustify\n"
      "        WordWrap = True\n"
      "        Title.Caption = 'P|Q'\n"
      "        Title.Alignment = taCenter\n"
      "        Width = 150\n"
      "      end>\n"
      "    object RowDetailData: TRowDetailPanelControlEh\n"
      "      object Label1: TLabel\n"
      "        Caption = 'Подробно'\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "end\n";
  RegisterClasses({TDataSource::StaticClass(), TLabel::StaticClass()});
  auto* Form = new TButtonsHost();
  auto Free = ScopeGuard([&] { delete Form; });
  ASSERT_NO_THROW(ReadLayoutText(Text, Form));
  auto* G = dynamic_cast<TDBGridEh*>(Form->FindComponent("Grid"));
  ASSERT_TRUE(G);
  ASSERT_EQ(G->Columns()->Count(), 2);
  TColumnEh* Btn = G->Columns()->Items(0);
  EXPECT_EQ(Btn->ButtonStyle(), cbsNone);
  EXPECT_FALSE(Btn->AutoFitColWidth());
  EXPECT_FALSE(Btn->TextEditing());
  ASSERT_EQ(Btn->CellButtons()->Count(), 1);
  TDBGridCellButtonEh* CB = Btn->CellButtons()->GetCellButton(0);
  EXPECT_EQ(CB->Style(), ebsEllipsisEh);
  EXPECT_EQ(CB->HorzPlacement(), ebhpLeftEh);
  bool Handled = false;
  CB->Click(CB, Handled);
  EXPECT_EQ(Form->Calls, QStringList{"CellButtonClick"});
  TColumnEh* Name = G->Columns()->Items(1);
  EXPECT_EQ(Name->Alignment(), taRightJustify);
  EXPECT_TRUE(Name->WordWrap());
  EXPECT_EQ(Name->Title()->Alignment(), taCenter);
  TColor Back = clWindow;
  G->OnGetCellParams(G, Name, G->Font(), Back, TGridDrawState{});
  EXPECT_EQ(Form->Calls, (QStringList{"CellButtonClick", "GridGetCellParams"}));
  // The container of the layout is the grid's own window, holding the label.
  ASSERT_TRUE(G->RowDetailPanelControl());
  EXPECT_EQ(Form->FindComponent("RowDetailData"), nullptr);
  EXPECT_EQ(G->RowDetailPanelControl()->Owner(), G);
  TComponent* Label = Form->FindComponent("Label1");
  ASSERT_TRUE(Label);
  EXPECT_EQ(static_cast<TControl*>(Label)->Parent(), G->RowDetailPanelControl());
  const String Out = LayoutText(Form);
  EXPECT_TRUE(Out.contains("object RowDetailData: TRowDetailPanelControlEh")) << Out.toStdString();
  EXPECT_TRUE(Out.contains("HorzPlacement = ebhpLeftEh")) << Out.toStdString();
  EXPECT_TRUE(Out.contains("OnClick = CellButtonClick")) << Out.toStdString();
  EXPECT_TRUE(Out.contains("OnGetCellParams = GridGetCellParams")) << Out.toStdString();
}

TEST(DBGridEhLayouts, LegacyGridValuesGoToTheTitleSettings) {
  const String Text =
      "object Grid: TDBGridEh\n"
      "  TitleHeight = 7\n"
      "  TitleLines = 2\n"
      "  UseMultiTitle = True\n"
      "  VTitleMargin = 3\n"
      "  FooterColor = clYellow\n"
      "end\n";
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  ReadLayoutText(Text, G);
  EXPECT_EQ(G->TitleParams()->RowHeight(), 7);
  EXPECT_EQ(G->TitleParams()->RowLines(), 2);
  EXPECT_TRUE(G->TitleParams()->MultiTitle());
  EXPECT_EQ(G->TitleParams()->VTitleMargin(), 3);
  EXPECT_EQ(G->FooterParams()->ColorOwn(), clYellow);
}

TEST(DBGridEhLayouts, EngineSettingsTheGridPublishesRoundTrip) {
  TComponent Owner(nullptr);
  // A new grid writes none of them.
  auto* Plain = new TDBGridEh(&Owner);
  const String Defaults = LayoutText(Plain);
  for (const char* Name :
       {"HorzScrollBar", "VertScrollBar", "BackgroundData", "IncludeImageModules", "TitleImages", "ImeMode", "ImeName"})
    EXPECT_FALSE(Defaults.contains(Name)) << Name;

  auto* G = new TDBGridEh(&Owner);
  G->HorzScrollBar()->SetTracking(false);
  G->HorzScrollBar()->SetSmoothStep(false);
  G->HorzScrollBar()->SetHeight(14);
  G->VertScrollBar()->SetVisibleMode(sbAlwaysShowEh);
  G->VertScrollBar()->SetWidth(21);
  G->VertScrollBar()->SetSmoothStep(true);
  G->BackgroundData()->SetVisible(true);
  G->BackgroundData()->SetPlacement(ipTopLeftEh);
  G->BackgroundData()->SetHorzMargin(4);
  G->BackgroundData()->SetExcludeTitle(true);
  G->SetIncludeImageModules(TIncludeImageModulesEh{iimPNGImageModuleEh, iimJpegImageModuleEh});
  G->SetImeMode(imOpen);
  G->SetImeName("Ввод");
  const String Text = LayoutText(G);
  auto* Back = new TDBGridEh(&Owner);
  ReadLayoutText(Text, Back);
  EXPECT_FALSE(Back->HorzScrollBar()->Tracking());
  EXPECT_FALSE(Back->HorzScrollBar()->SmoothStep());
  EXPECT_EQ(Back->HorzScrollBar()->Height(), 14);
  EXPECT_EQ(Back->VertScrollBar()->VisibleMode(), sbAlwaysShowEh);
  EXPECT_EQ(Back->VertScrollBar()->Width(), 21);
  EXPECT_TRUE(Back->VertScrollBar()->SmoothStep());
  EXPECT_TRUE(Back->BackgroundData()->Visible());
  EXPECT_EQ(Back->BackgroundData()->Placement(), ipTopLeftEh);
  EXPECT_EQ(Back->BackgroundData()->HorzMargin(), 4);
  EXPECT_TRUE(Back->BackgroundData()->ExcludeTitle());
  EXPECT_EQ(Back->IncludeImageModules(), (TIncludeImageModulesEh{iimPNGImageModuleEh, iimJpegImageModuleEh}));
  EXPECT_EQ(Back->ImeMode(), imOpen);
  EXPECT_EQ(Back->ImeName(), "Ввод");
  EXPECT_EQ(LayoutText(Back), Text);
}

// An open, empty in-memory table with the given fields (texts 20 characters wide).
TMemTableEh* NewOpenTable(TComponent* Owner, std::initializer_list<std::pair<const char*, TFieldType>> Fields) {
  auto* T = new TMemTableEh(Owner);
  for (const auto& [Name, Type] : Fields) T->FieldDefs()->Add(Name, Type, Type == ftWideString ? 20 : 0);
  T->CreateDataSet();
  return T;
}

// A lookup column gives the text of another row of an in-memory table without moving the table; the current row
// goes through the special row of the drop-down list.
TEST(DBGridEhLookups, AnotherRowsLookupTextComesWithoutMovingTheTable) {
  TComponent Owner(nullptr);
  auto* Units = NewOpenTable(&Owner, {{"id", ftInteger}, {"caption", ftWideString}});
  Units->AppendRecord({1, "шт"});
  Units->AppendRecord({2, "кг"});
  auto* Items = NewOpenTable(&Owner, {{"n", ftInteger}, {"unit_id", ftInteger}});
  for (const auto& [N, Unit] : std::vector<std::pair<int, int>>{{10, 1}, {20, 2}, {30, 3}, {40, 1}})
    Items->AppendRecord({N, Unit});
  auto* Src = new TDataSource(&Owner);
  Src->SetDataSet(Items);
  auto* G = new TDBGridEh(&Owner);
  G->SetDataSource(Src);
  TColumnEh* C = G->Columns()->Add();
  C->SetFieldName("unit_id");
  TDBLookupDataEh* LP = C->LookupParams();
  LP->SetLookupDataSet(Units);
  LP->SetKeyFieldNames("unit_id");
  LP->SetLookupKeyFieldNames("id");
  LP->SetLookupDisplayFieldName("caption");
  ASSERT_TRUE(LP->LookupActive());
  Items->First();
  struct {
    Integer Row;
    const char* Text;  // nullptr: no text for the key
  } const Cases[] = {{1, "кг"}, {3, "шт"}, {0, "шт"}, {2, nullptr}};
  for (const auto& K : Cases) {
    Variant V;
    C->GetRowLookupValue(K.Row, V);
    if (K.Text)
      EXPECT_EQ(V.AsString(), String(K.Text)) << K.Row;
    else
      EXPECT_TRUE(V.IsNull() || V.IsEmpty()) << K.Row;
    EXPECT_EQ(Items->RecNo(), 1) << "the table stays on its record";
    EXPECT_EQ(Items->FieldByName("n")->AsInteger(), 10);
  }
  // The current row with a key the list lacks shows the special row's text when it asks for that.
  C->DropDownSpecRow()->SetCellsText("нет единицы");
  C->DropDownSpecRow()->SetValue(Variant(3));
  C->DropDownSpecRow()->SetVisible(true);
  Items->SetRecNo(3);
  Variant V;
  C->GetRowLookupValue(2, V);
  EXPECT_EQ(V.AsString(), "нет единицы");
  C->DropDownSpecRow()->SetValue(Variant(99));
  C->DropDownSpecRow()->SetShowIfNotInKeyList(true);
  LP->SetLookupCache(false);  // the data set's Lookup answers Null for a missing key
  C->GetRowLookupValue(2, V);
  EXPECT_EQ(V.AsString(), "нет единицы");
  Items->SetRecNo(1);
  C->GetRowLookupValue(1, V);
  EXPECT_EQ(V.AsString(), "кг");
}

// A grid that reads its rows through the in-memory table's view.
class TViewScrollGrid : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  bool UseMemTableViewScroll() override { return true; }
};

TEST(DBGridEhLayouts, ViewScrollRowsFollowTheInMemoryTable) {
  TTestDriver Driver(60);
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("n", ftInteger);
  T->CreateDataSet();
  for (int I = 0; I < 1000; ++I) T->AppendRecord({I});
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(T);
  std::unique_ptr<TForm> Form(NewObject<TForm>(nullptr, 0));
  Form->SetBounds(100, 100, 400, 300);
  auto* G = new TViewScrollGrid(Form.get());
  G->SetParent(Form.get());
  G->SetBounds(0, 0, 380, 260);
  G->SetDataSource(Source);
  Form->Show();
  Driver.ProcessEvents(20);
  const Integer Off = G->TopDataOffset();
  G->UpdateRowCount();
  // Every row of the view has its grid row, read one record at a time.
  EXPECT_EQ(G->RowCount(), 1000 + Off);
  EXPECT_EQ(G->DataLink()->BufferCount(), 1);
  // The current grid row shows the table's current row.
  T->First();
  T->MoveBy(499);
  G->UpdateRowCount();
  EXPECT_EQ(G->Row(), 499 + Off);
  // An empty view keeps one empty row.
  T->EmptyTable();
  G->UpdateRowCount();
  EXPECT_EQ(G->RowCount(), 1 + Off);
  EXPECT_EQ(G->Row(), Off);
}

// In a Far East locale the grid's window takes the input method of the column it stands on: on getting the focus
// and on entering another column; a column without its own setting gives the grid's.
TEST(DBGridEhLayouts, InputMethodFollowsTheCurrentColumn) {
  SysLocale.FarEast = true;
  auto Back = ScopeGuard([] { SysLocale.FarEast = false; });
  TTestDriver Driver(60);
  TComponent Owner(nullptr);
  auto* T = NewOpenTable(&Owner, {{"a", ftInteger}, {"b", ftWideString}});
  T->AppendRecord({1, "x"});
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(T);
  std::unique_ptr<TForm> Form(NewObject<TForm>(nullptr, 0));
  Form->SetBounds(100, 100, 400, 300);
  auto* G = new TDBGridEh(Form.get());
  G->SetImeMode(imClose);
  G->SetParent(Form.get());
  G->SetBounds(0, 0, 380, 260);
  G->Columns()->Add()->SetFieldName("a");
  G->Columns()->Add()->SetFieldName("b");
  G->Columns()->Items(1)->SetImeMode(imSAlpha);
  G->SetDataSource(Source);
  Form->Show();
  Driver.ProcessEvents(20);
  G->SetFocus();
  Driver.ProcessEvents();
  auto* W = static_cast<QWidget*>(G->Handle());
  ASSERT_EQ(G->SelectedIndex(), 0);
  EXPECT_FALSE(W->testAttribute(Qt::WA_InputMethodEnabled)) << "the grid's own mode: closed";
  Driver.KeyClick(VK_RIGHT);
  ASSERT_EQ(G->SelectedIndex(), 1);
  EXPECT_TRUE(W->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(W->inputMethodHints() & Qt::ImhLatinOnly);
  Driver.KeyClick(VK_LEFT);
  EXPECT_FALSE(W->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_FALSE(W->inputMethodHints() & Qt::ImhLatinOnly);
}

// ---- interceptors and the selected-records list ----------------------------------------------------------------
TEST(DBGridEhUnit, StartUpValuesAndInterceptors) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  EXPECT_EQ(DBGridEhIncSearchTimeOut, 1500);
  EXPECT_EQ(DBGridEhInplaceSearchColor, clYellow);
  EXPECT_EQ(DBGridEhInplaceSearchTextColor, clBlack);
  EXPECT_EQ(DBGridEhFindDialogShortCut, ShortCut(Word('F'), TShiftState{ssCtrl}));
  std::unique_ptr<TStoragePropertyInterceptor> Cols(TStoragePropertyInterceptor::CreateFor(G->Columns()));
  auto* CI = dynamic_cast<TColumnsEhPropertyInterceptor*>(Cols.get());
  ASSERT_TRUE(CI);
  EXPECT_EQ(CI->GetColumnsIndex(), "");
  for (const char* F : {"a", "b", "c"}) G->Columns()->Add()->SetFieldName(F);
  EXPECT_EQ(CI->GetColumnsIndex(), "\"a\",\"b\",\"c\"");
  CI->SetColumnsIndex("\"c\",\"b\",\"a\"");
  EXPECT_EQ(CI->GetColumnsIndex(), "\"c\",\"b\",\"a\"");
  CI->SetColumnsIndex("\"a\",\"zz\"");
  EXPECT_EQ(CI->GetColumnsIndex(), "\"a\",\"c\",\"b\"");
  // A stored width under automatic fitting becomes the fitting weight only.
  TColumnEh* A = G->Columns()->Items(0);
  A->SetWidth(70);
  G->SetAutoFitColWidths(true);
  std::unique_ptr<TStoragePropertyInterceptor> Col(TStoragePropertyInterceptor::CreateFor(A));
  auto* WI = dynamic_cast<TColumnEhPropertyInterceptor*>(Col.get());
  ASSERT_TRUE(WI);
  WI->SetWidth(33);
  EXPECT_EQ(A->InitWidth(), 33);
  EXPECT_EQ(A->Width(), 70);
  G->SetAutoFitColWidths(false);
  WI->SetWidth(44);
  EXPECT_EQ(A->Width(), 44);
}

TEST(DBGridEhSelectedRows, CurrentRowSelectionIsReported) {
  TComponent Owner(nullptr);
  TTestDataSet DS(&Owner);
  DS.FieldDefs()->Add("ID", ftInteger);
  DS.Open();
  TDataSource Src(&Owner);
  Src.SetDataSet(&DS);
  auto* G = new TDBGridEh(&Owner);
  G->SetDataSource(&Src);
  QStringList Log;
  G->OnSelectedRowsItemChanged = [&](TCustomDBGridEh*, const TBookmark&, TListNotification A) {
    Log << (A == lnAdded ? "added" : A == lnDeleted ? "deleted" : "other");
  };
  // An empty data set selects nothing; an empty list clears silently.
  G->SelectedRows()->SetCurrentRowSelected(true);
  G->SelectedRows()->Clear();
  EXPECT_TRUE(Log.isEmpty());
  DS.Close();
  DS.AddRow({1});
  DS.AddRow({2});
  DS.Open();
  G->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(G->SelectedRows()->Count(), 1);
  G->SelectedRows()->SetCurrentRowSelected(false);
  EXPECT_EQ(Log, (QStringList{"added", "deleted"}));
  EXPECT_THROW(G->SelectedRows()->DeleteItem(5), Exception);
}

// ---- layout metrics over PostgreSQL ----------------------------------------------------------------------------
class DBGridEhDbTest : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeDbForm(50, 50, 640, 300);
    Conn->Execute("create temp table dg_item (id integer primary key, marka varchar(30), qty integer, done boolean)");
    Conn->Execute(
        "insert into dg_item values (1, 'Болт', 10, true), (2, 'Гайка', null, false), (3, 'Шайба', 7, null)");
    Query = TestDb::OpenQuery(&Owner, Conn, "select id, marka, qty, done from dg_item order by id");
    Source = TestDb::NewSource(&Owner, Query);
    Grid = PlaceClient<TDBGridEh>();
    Show(20);
  }
  void Bind() {
    Grid->SetDataSource(Source);
    Driver->ProcessEvents(10);
  }
  TColumnEh* AddColumn(const String& Field, Integer Width) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(Field);
    C->SetWidth(Width);
    return C;
  }
  Integer TextHeight(TFont* F) {
    Grid->Canvas()->Font()->Assign(F);
    return Grid->Canvas()->TextHeight("Wg");
  }
  TADOQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(DBGridEhDbTest, AutomaticColumnsRowsAndLineConventions) {
  Bind();
  ASSERT_EQ(Grid->Columns()->Count(), 4);
  EXPECT_FALSE(Grid->Columns()->Items(0)->Stored());
  EXPECT_EQ(Grid->Columns()->Items(1)->FieldName(), "marka");
  // Indicator column and one grid column per field; a title row and one grid row per record.
  EXPECT_EQ(Grid->ColCount(), 5);
  EXPECT_EQ(Grid->FixedColCount(), 1);
  EXPECT_EQ(Grid->RowCount(), 1 + 3);
  EXPECT_EQ(Grid->FixedRowCount(), 1);
  // The data row height comes from the font: "Wg" plus 3 (not flat) plus the line; the grid row adds the line.
  const Integer Wg = TextHeight(Grid->Font());
  EXPECT_EQ(Grid->StdDefaultRowHeight(), Wg + 3 + 1);
  EXPECT_EQ(Grid->RowHeights(2), Wg + 3 + 2);
  EXPECT_EQ(Grid->CellRowHeight(2), Wg + 3 + 1);
  // Title row: the tallest title font plus the interlinear space.
  EXPECT_EQ(Grid->CellRowHeight(0), TextHeight(Grid->Columns()->Items(0)->Title()->Font()) + Grid->Interlinear());
  // Grid columns are their column's width plus the vertical line; the indicator is 11 wide.
  for (Integer I = 0; I < 4; ++I)
    EXPECT_EQ(Grid->ColWidths(I + 1), Grid->Columns()->Items(I)->Width() + 1) << I;
  EXPECT_EQ(Grid->CellColWidth(0), 11);
  // The current row follows the data set.
  Query->Last();
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Grid->DataLink()->ActiveRecord());
  EXPECT_EQ(Grid->DataLink()->DataSet()->FieldByName("id")->AsInteger(), 3);
  // Without titles the first grid row holds data.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgTitles});
  EXPECT_EQ(Grid->TopDataOffset(), 0);
  EXPECT_EQ(Grid->FixedRowCount(), 0);
  EXPECT_EQ(Grid->RowCount(), 3);
}

TEST_F(DBGridEhDbTest, CellAreasOfTitlesDataAndFooters) {
  Grid->SetFooterRowCount(2);
  Bind();
  Integer AC = 0, AR = 0;
  struct Case {
    Integer Col, Row;
    THorzCellAreaTypeEh H;
    TVertCellAreaTypeEh V;
    Integer AreaCol, AreaRow;
  };
  const Integer Last = Grid->RowCount() - 1;
  for (const Case& K : {Case{0, 0, hctIndicatorEh, vctTitleEh, 0, 0}, Case{2, 0, hctDataEh, vctTitleEh, 1, 0},
                        Case{3, 2, hctDataEh, vctDataEh, 2, 1}, Case{1, Last + 1, hctDataEh, vctFooterEh, 0, 0},
                        Case{1, Last + 2, hctDataEh, vctFooterEh, 0, 1}}) {
    const TCellAreaTypeEh T = Grid->GetCellAreaType(K.Col, K.Row, AC, AR);
    EXPECT_EQ(T.HorzType, K.H) << K.Col << "," << K.Row;
    EXPECT_EQ(T.VertType, K.V) << K.Col << "," << K.Row;
    EXPECT_EQ(AC, K.AreaCol) << K.Col << "," << K.Row;
    EXPECT_EQ(AR, K.AreaRow) << K.Col << "," << K.Row;
  }
  EXPECT_EQ(Grid->ContraRowCount(), 2);
}

TEST_F(DBGridEhDbTest, AutoFitSharesTheClientWidth) {
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgColLines, dgIndicator});
  TColumnEh* A = AddColumn("id", 100);
  TColumnEh* B = AddColumn("marka", 100);
  TColumnEh* C = AddColumn("qty", 100);
  Bind();
  // 301 pixels for three equal weights: the last pixel goes to the last column.
  Grid->SetMinAutoFitWidth(301);
  Grid->SetWidth(301 - (Grid->ClientWidth() - Grid->Width()) - 1);
  Grid->SetAutoFitColWidths(true);
  Driver->ProcessEvents(5);
  const Integer Client = std::max<Integer>(301, Grid->HorzAxis()->GridClientLen());
  EXPECT_EQ(A->Width() + B->Width() + C->Width(), Client);
  if (Client == 301) {
    EXPECT_EQ(A->Width(), 100);
    EXPECT_EQ(B->Width(), 100);
    EXPECT_EQ(C->Width(), 101);
  }
  // A capped column keeps its cap and the others share the rest.
  B->SetMaxWidth(50);
  for (TColumnEh* Col : {A, B, C}) Col->SetInitWidth(100);
  Grid->AxisBarLayoutChanged();
  EXPECT_EQ(B->Width(), 50);
  EXPECT_EQ(A->Width() + C->Width(), Client - 50);
  EXPECT_LE(std::abs(A->Width() - C->Width()), 1);
  // Zero weights share nothing out and do not fail.
  A->SetInitWidth(0);
  C->SetInitWidth(0);
  B->SetMaxWidth(0);
  B->SetInitWidth(0);
  EXPECT_NO_THROW(Grid->AxisBarLayoutChanged());
}

TEST_F(DBGridEhDbTest, ScalingKeepsTheTotalAndRecordNumbersSizeTheIndicator) {
  for (const char* F : {"id", "marka", "qty"}) AddColumn(F, 10);
  Bind();
  Grid->ChangeScale(4, 3, false);
  EXPECT_EQ(Grid->Columns()->Items(0)->Width(), 13);
  EXPECT_EQ(Grid->Columns()->Items(1)->Width(), 14);
  EXPECT_EQ(Grid->Columns()->Items(2)->Width(), 13);
  // A zero divisor changes nothing.
  EXPECT_NO_THROW(Grid->ChangeScale(3, 0, false));
  EXPECT_EQ(Grid->Columns()->Items(1)->Width(), 14);
  // 12345 records measure five digits in the grid font one point smaller.
  Query->Close();
  Query->SQL()->SetText("select g as id, 'x' as marka, g as qty from generate_series(1, 12345) g");
  Query->Open();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghShowRecNo});
  TFont Small;
  Small.Assign(Grid->Font());
  Small.SetSize(Small.Size() - 1);
  Grid->Canvas()->Font()->Assign(&Small);
  const Integer Digits = Grid->Canvas()->TextWidth("00000");
  EXPECT_EQ(Grid->DefaultCalcIndicatorRowNumAreaWidth(), std::max<Integer>(11, Digits + 2));
  EXPECT_EQ(Grid->CalcIndicatorColWidth(), 11 + std::max<Integer>(11, Digits + 2));
}

TEST_F(DBGridEhDbTest, UserSizedColumnsWriteTheirWidthsBack) {
  TColumnEh* A = AddColumn("id", 60);
  TColumnEh* B = AddColumn("marka", 80);
  B->SetMinWidth(40);
  Bind();
  int Fired = 0;
  Grid->OnColWidthsChanged = [&](TObject*) { ++Fired; };
  Grid->SetColWidths(1, 91);
  EXPECT_EQ(A->Width(), 90);
  Grid->SetColWidths(2, 11);
  EXPECT_EQ(B->Width(), 40);
  EXPECT_EQ(Grid->ColWidths(2), 41);
  EXPECT_GE(Fired, 2);
}

// A data row the user drags higher on the indicator becomes the height of every data row; the program's own
// values are kept from going negative, and the layout's own row settings never feed back into RowHeight.
TEST_F(DBGridEhDbTest, RowSizedByTheUserSetsEveryRowsHeight) {
  Bind();
  const Integer Wg = TextHeight(Grid->Font());
  EXPECT_EQ(Grid->CalcStdDefaultRowHeight(), Wg + 3 + 1);
  Grid->SetRowSizingAllowed(true);
  Driver->ProcessEvents(5);
  const Integer Top = Grid->TopDataOffset();
  const Integer Old = Grid->RowHeights(Top);
  const TRect R = Grid->CellRect(0, Top, false);
  const TPoint Edge(R.Left + 5, R.Top + Old - 1);
  Driver->MouseMove(Grid, Edge);
  Driver->MouseDown(Grid, Edge);
  Driver->MouseMove(Grid, TPoint(Edge.X, Edge.Y + 12));
  Driver->MouseUp(Grid, TPoint(Edge.X, Edge.Y + 12));
  Driver->ProcessEvents(10);
  EXPECT_EQ(Grid->RowLines(), 0);
  EXPECT_EQ(Grid->RowHeight(), Old + 12 - 1);
  for (Integer Row = Top; Row < Grid->RowCount(); ++Row) EXPECT_EQ(Grid->RowHeights(Row), Old + 12) << Row;
  // Laid out again, the height stays where the user left it.
  Grid->SetFooterRowCount(1);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->RowHeight(), Old + 12 - 1);
  Grid->SetRowHeight(-5);
  Grid->SetRowLines(-2);
  EXPECT_EQ(Grid->RowHeight(), 0);
  EXPECT_EQ(Grid->RowLines(), 0);
  EXPECT_EQ(Grid->RowHeights(Top), Old);
}

}  // namespace

namespace {
TEST_F(DBGridEhDbTest, MultiLevelTitlesTakeTheTreeHeight) {
  const char* Captions[] = {"P|Q", "P|R", "S"};
  const char* Fields[] = {"id", "marka", "qty"};
  for (int I = 0; I < 3; ++I) AddColumn(Fields[I], 90)->Title()->SetCaption(Captions[I]);
  Grid->SetUseMultiTitle(true);
  Bind();
  // Two title lines: the band "P" over "Q" and "R", and "S" over both lines.
  const Integer OneLine = TextHeight(Grid->Columns()->Items(0)->Title()->Font());
  EXPECT_GE(Grid->CellRowHeight(0), 2 * OneLine);
  EXPECT_EQ(Grid->LeafFieldArr().size(), 3u);
  const String File = QDir::temp().filePath("kez_data_grid_core_titles.png");
  EXPECT_TRUE(Driver->SavePng(Form, File));
  EXPECT_FALSE(QImage(File).isNull());
}
}  // namespace
namespace {
// The saved grids of the fuzz corpus, whole and cut short anywhere: each ends in a grid or a framework error.
TEST(DBGridEhLayouts, CutLayoutStreamsEndInAGridOrAnError) {
  const QDir Dir(TestEnv::SourceDir() + "/fuzz/corpus/datagrid");
  const QStringList Files = Dir.entryList(QDir::Files);
  ASSERT_FALSE(Files.isEmpty());
  int Read = 0, Refused = 0;
  for (const QString& Name : Files) {
    QFile F(Dir.filePath(Name));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Data = F.readAll();
    const int Step = std::max<int>(1, int(Data.size()) / 40);
    for (int Len = int(Data.size()); Len > 0; Len -= Step) {
      TMemoryStream In;
      In.WriteBuffer(Data.constData(), Len);
      In.SetPosition(0);
      TComponent Owner(nullptr);
      auto* G = new TDBGridEh(&Owner);
      try {
        In.ReadComponent(G);
        ++Read;
      } catch (const Exception&) {
        ++Refused;
        continue;
      }
      G->AxisBarLayoutChanged();
      TMemoryStream Out;
      Out.WriteComponent(G);
    }
  }
  EXPECT_GE(Read, int(Files.size()));
  EXPECT_GT(Refused, 0);
}
}  // namespace

namespace {
TEST_F(DBGridEhDbTest, ClicksOnTitlesAndCellsNameTheirColumn) {
  Bind();
  QStringList Log;
  Grid->OnTitleClick = [&](TColumnEh* C) { Log << "title " + String::number(C->Index()); };
  Grid->OnCellClick = [&](TColumnEh* C) { Log << "cell " + String::number(C->Index()); };
  Driver->ClickAt(Grid, Grid->CellRect(3, 0, false).CenterPoint());
  Driver->ClickAt(Grid, Grid->CellRect(2, 2, false).CenterPoint());
  Driver->ClickAt(Grid, Grid->CellRect(1, 0, false).CenterPoint(), mbRight);
  EXPECT_EQ(Log, (QStringList{"title 2", "cell 1"}));
}
}  // namespace

namespace {
TEST_F(DBGridEhDbTest, DoubleClickSeesTheClickedRecord) {
  Bind();
  QStringList Seen;
  Grid->OnDblClick = [&](TObject*) { Seen << Query->FieldByName("marka")->AsString(); };
  Driver->DblClickAt(Grid, Grid->CellRect(2, 3, false).CenterPoint());
  Driver->ClickAt(Grid, Grid->CellRect(2, 2, false).CenterPoint());
  EXPECT_EQ(Seen, QStringList{"Шайба"});
  EXPECT_EQ(Query->FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(Grid->Row(), 2);
}
}  // namespace

// A rectangle turned on its side keeps its top-left corner and swaps its width and height.
TEST(DBGridEhHelpers, TransposedRectSwapsWidthAndHeight) {
  TRect R(10, 20, 40, 25);
  TransposeRectEh(R);
  EXPECT_EQ(R, TRect(10, 20, 15, 50));
}
