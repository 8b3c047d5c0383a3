// The items list and its pickers, the nomenclature groups' items, the item dialog's numbers, and the other
// pickers (workers, operation types) with what their openers read afterwards.
#include <QDir>
#include <QImage>

#include "app/refdata/RoutingOperationDialog.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/ItemDialog.h"
#include "app/refdata/OperationsForm.h"
#include "framework/rtl/TypInfo.h"
#include "tests/app/EditChoice.h"
#include "tests/app/GridCells.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace {
// Stand-ins for the dialogs of the operations that open the pickers: a name box, a label and the published
// members the pickers write, under the global names the program gives those windows.
class TOpenerStub : public TForm {
  DECLARE_CLASS(TOpenerStub, TForm)
 public:
  explicit TOpenerStub(TComponent* AOwner) : TForm(AOwner, 0) {}
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TLabel* Label2 = nullptr;
  int WorkerId = 0, PersonId = 0, ItemId = 0, HasPaint = 0;
};
IMPLEMENT_CLASS(TOpenerStub, TForm)
PUBLISHED_BEGIN(TOpenerStub)
  PUBLISH_FIELD(WorkerId, &TOpenerStub::WorkerId);
  PUBLISH_FIELD(PersonId, &TOpenerStub::PersonId);
  PUBLISH_FIELD(ItemId, &TOpenerStub::ItemId);
  PUBLISH_FIELD(HasPaint, &TOpenerStub::HasPaint);
PUBLISHED_END

class PickerTest : public RefDataTest {
 protected:
  TOpenerStub* Opener(const QString& Name) {
    // The program's own window of that name, when this build has it, steps aside while the stub stands in.
    if (TComponent* real = Application->FindComponent(Name)) {
      real->SetName(Name + QStringLiteral("_aside"));
      FAside.push_back({real, Name});
    }
    auto* f = NewObject<TOpenerStub>(Application);
    f->SetName(Name);
    f->Edit1 = new TEdit(f);
    f->Edit1->SetName(QStringLiteral("Edit1"));
    f->Edit2 = new TEdit(f);
    f->Edit2->SetName(QStringLiteral("Edit2"));
    f->Label2 = new TLabel(f);
    f->Label2->SetName(QStringLiteral("Label2"));
    FStubs.push_back(f);
    return f;
  }
  void TearDown() override {
    for (TOpenerStub* f : FStubs) delete f;
    for (auto& [real, name] : FAside) real->SetName(name);
    RefDataTest::TearDown();
  }
  // Shows the items list as the pickers of the request and receipt dialogs do (the routing editor's picker
  // statement and buttons are tested through the editor itself).
  void ShowItemsPicker(Integer Mode, std::function<void()> InList) {
    Form3->SetTag(Mode);
    Driver->WhileModal(std::move(InList));
    Form3->ShowModal();
    Form3->SetTag(0);
  }
  // A double click on the first row of a list's grid.
  void DblClickFirstRow(TDBGridEh* Grid) {
    Driver->DblClickAt(Grid, CellPoint(Grid, 0, 1));
  }
  // Moves the items list to the item with this name.
  void GoToItem(const QString& Marka) {
    TypeInto(Form3->Edit1, Marka);
    ASSERT_TRUE(DataModule6->inventory_items->Locate("marka", Marka, TLocateOptions()));
  }

 private:
  std::vector<TOpenerStub*> FStubs;
  std::vector<std::pair<TComponent*, QString>> FAside;
};

QString ItemIdOf(const QString& Marka) {
  return Sql(QStringLiteral("select id from cmn_inventory_items.inventory_items where marka = %1").arg(Lit(Marka)));
}
}  // namespace

TEST_F(PickerTest, ItemsListColoursPaintedRowsAndShowsTheRoutingButtonOnlyWithRoutings) {
  ShowWindow(Form3, nullptr, [&] {
    TDataSet* items = DataModule6->inventory_items;
    ASSERT_TRUE(items->Active());
    EXPECT_EQ(Form3->Caption(), QStringLiteral("ТМЦ (3)"));
    // The cell parameters per row: pale green for painted items, the button where routings exist.
    int painted = 0, withRouting = 0;
    for (items->First(); !items->Eof(); items->Next()) {
      TColor bg = clWindow;
      TColumnEh* routing = Form3->DBGridEh1->Columns()->Items(9);
      Form3->DBGridEh1GetCellParams(Form3->DBGridEh1, routing, nullptr, bg, {});
      const bool ral = Sql(QStringLiteral("select ral from cmn_inventory_items.inventory_items where id = %1")
                               .arg(items->FieldByName("id")->AsInteger())) == "t";
      EXPECT_EQ(bg, ral ? TColor(0xEEFFEE) : clWindow) << Field(items, "marka").toStdString();
      EXPECT_EQ(routing->CellButtons()->GetCellButton(0)->Visible(), items->FieldByName("tp_cnt")->AsInteger() > 0);
      painted += ral;
      withRouting += items->FieldByName("tp_cnt")->AsInteger() > 0;
    }
    EXPECT_GT(painted, 0);
    EXPECT_GT(withRouting, 0);
    items->First();

    const QString png = QDir::temp().filePath(QStringLiteral("kez_items_list.png"));
    ASSERT_TRUE(Driver->SavePng(Form3, png));
    // The picture has pale green rows (0xEEFFEE is blue EE, green FF, red EE).
    const QImage img(png);
    bool green = false;
    for (int y = 30; y < img.height() && !green; y += 3) green = img.pixel(60, y) == qRgb(0xEE, 0xFF, 0xEE);
    EXPECT_TRUE(green);

    // "ТП" on an item with a routing says nothing; on one without, "Техпроцесс не найден!".
    bool handled = false;
    GoToItem(QStringLiteral("Лист х/к 1,0 мм 08пс"));
    Driver->ExpectMessageBox(QStringLiteral("Техпроцесс не найден!"), QStringLiteral("Ошибка"), IDOK);
    Form3->DBGridEh1Columns9CellButtons0Click(Form3->DBGridEh1, handled);
    const QString product =
        Sql("select ii.marka from cmn_inventory_items.inventory_items ii where exists (select 1 from "
            "mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) order by ii.id limit 1");
    GoToItem(product);
    Form3->DBGridEh1Columns9CellButtons0Click(Form3->DBGridEh1, handled);
    TypeInto(Form3->Edit1, QString());

    // Title clicks: name descending, then ascending; then the group column.
    // Each a click of the mouse on the column's title.
    TDBGridEh* grid = Form3->DBGridEh1;
    const auto click = [&](Integer column) {
      Driver->ClickAt(grid, TitlePoint(grid, column));
      Driver->ProcessEvents(5);
    };
    const Integer name = 0, group = 1;
    click(name);
    EXPECT_EQ(DataModule6->inventory_items->Sort(), "marka DESC, s_nom, id ASC");
    click(group);
    EXPECT_EQ(DataModule6->inventory_items->Sort(), "s_nom, marka, id ASC");
    click(group);
    EXPECT_EQ(DataModule6->inventory_items->Sort(), "s_nom DESC, marka, id ASC");
    click(name);
    EXPECT_EQ(DataModule6->inventory_items->Sort(), "marka, s_nom, id ASC");
    Driver->Click(Form3->Button4);
  });
  EXPECT_FALSE(DataModule6->inventory_items->Active());
  EXPECT_EQ(Form3->NomenclatureId, -1);
}

TEST_F(PickerTest, ItemDialogRefusesBadNumbersAndStoresThePaintFlagFromTheConsumption) {
  struct TCase {
    const char* Name;
    QString Massa, Width, RalCons;  // typed
    QString MassaShown;             // what the mass box holds after the typing
    QString Stored;                 // "massa|width|thick|ral|ral_cons", "" for nothing stored
    const char16_t* Refusal;        // the message of "Записать" when a box refuses its text
  };
  // The boxes hold a number with one separator, four decimals and no sign or letters; what they cannot take is
  // never made into another number: it stays as typed, and "Записать" names the box and stores nothing.
  const TCase cases[] = {
      {"comma", "12,5", "", "0,25", "12,5", "12.5|0|0|true|0.25", nullptr},
      {"point", "1.5", "300", "", "1,5", "1.5|300|0|false|0", nullptr},
      {"zero paint", "", "", "0", "", "0|0|0|false|0", nullptr},
      {"two separators", "1,2,3", "", "", "1,2,3", "",
       u"«Масса»: «1,2,3» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"sign", "-7", "", "", "-7", "", u"«Масса»: «-7» — число не может быть отрицательным."},
      {"letter", "7", "12a", "", "7", "",
       u"«Длина (мм)»: «12a» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"fifth decimal", "0,123456", "", "", "0,123456", "", u"«Масса»: «0,123456» — не больше 4 знаков после запятой."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString marka = QStringLiteral("Проверка чисел ") + QString::fromLatin1(c.Name);
    ShowWindow(Form3, nullptr, [&] {
      ClickInto(Form3->Button1, [&] {
        TypeInto(Form7->Edit1, marka);
        Driver->ChooseItem(Form7->cb_operation_state, "Заготовка");
        Driver->ChooseItem(Form7->cb_msm, "шт");
        // A letter typed into a number box stays in view, the box refusing its text.
        TypeInto(Form7->Edit2, QStringLiteral("1x2,5"));
        EXPECT_EQ(Form7->Edit2->Text(), QStringLiteral("1x2,5"));
        EXPECT_TRUE(Form7->Edit2->TextRefused());
        TypeInto(Form7->Edit2, c.Massa);
        TypeInto(Form7->Edit5, c.RalCons);
        TypeInto(Form7->Edit3, c.Width);
        // Pasted text that is no number stays in view, refused, the box holding no number; emptied again.
        PasteInto(*Driver, Form7->Edit4, QStringLiteral("1, 1, 1, 1), (8"));
        EXPECT_EQ(Form7->Edit4->Text(), QStringLiteral("1, 1, 1, 1), (8"));
        EXPECT_TRUE(Form7->Edit4->TextRefused());
        EXPECT_TRUE(VarIsNull(Form7->Edit4->Value()));
        Form7->Edit4->SelectAll();
        Driver->KeyClick(Form7->Edit4, VK_DELETE);
        EXPECT_EQ(Form7->Edit4->Text(), QString());
        EXPECT_FALSE(Form7->Edit4->TextRefused());
        EXPECT_EQ(Form7->Edit2->Text(), c.MassaShown);
        if (&c == &cases[0]) {
          EXPECT_TRUE(Driver->SavePng(Form7, QDir::temp().filePath(QStringLiteral("kez_item_dialog.png"))));
        }
        if (c.Refusal) {
          Driver->ExpectMessageBox(QString::fromUtf16(c.Refusal), QStringLiteral("Ошибка"), IDOK);
          Driver->Click(Form7->Button1);
          Driver->Click(Form7->Button2);
        } else {
          Driver->Click(Form7->Button1);
        }
      });
      Driver->Click(Form3->Button4);
    });
    const QString row = Sql(QStringLiteral("select massa || '|' || width || '|' || thick || '|' || ral || '|' || "
                                           "ral_cons from cmn_inventory_items.inventory_items where marka = %1")
                                .arg(Lit(marka)));
    EXPECT_EQ(row, c.Stored);
  }
  Sql("delete from cmn_inventory_items.inventory_items where marka like 'Проверка чисел %'");
}

TEST_F(PickerTest, NomenclatureOpensTheGroupsItemsForMaintenanceWhateverAPickerLeft) {
  Form3->SetTag(5);  // a request-line picker was the last to open the items list
  ShowWindow(Form28, DataModule6->nomenclature, [&] {
    ASSERT_TRUE(DataModule6->nomenclature->Locate("s_caption", QStringLiteral("Листовой прокат"), TLocateOptions()));
    const int group = DataModule6->nomenclature->FieldByName("id")->AsInteger();
    Driver->WhileModal([&] {
      TDataSet* items = DataModule6->inventory_items;
      EXPECT_EQ(Form3->Tag(), 0);
      EXPECT_EQ(
          QString::number(items->RecordCount()),
          Sql(QStringLiteral("select count(*) from cmn_inventory_items.inventory_items where id_nom = %1").arg(group)));
      // "Добавить" presets the group.
      ClickInto(Form3->Button1, [&] {
        EXPECT_EQ(Form7->combo_nomenclature->KeyValue().AsInteger(), group);
        Driver->Click(Form7->Button2);
      });
      // Typing into the filter filters all items by name.
      TypeInto(Form3->Edit1, QStringLiteral("RAL"));
      EXPECT_EQ(QString::number(items->RecordCount()),
                Sql("select count(*) from cmn_inventory_items.inventory_items where marka like '%RAL%'"));
      TypeInto(Form3->Edit1, QString());
      Driver->Click(Form3->Button4);
    });
    // The group's cell button, clicked where the grid draws it.
    TDBGridEh* grid = Form28->DBGridEh1;
    Driver->ClickAt(grid, CellButtonPoint(grid, 2));
    Driver->Click(Form28->Button4);
  });
  EXPECT_FALSE(DataModule6->inventory_items->Filtered());
  EXPECT_TRUE(DataModule6->inventory_items->Filter().isEmpty());
}

TEST_F(PickerTest, ItemPickersWriteIntoTheirOpenersAndRequestLinesNeedARouting) {
  TOpenerStub* receipt = Opener(QStringLiteral("Form40"));
  TOpenerStub* request = Opener(QStringLiteral("Form44"));
  const QString sheet = QStringLiteral("Лист х/к 1,0 мм 08пс");
  const QString product =
      Sql("select ii.marka from cmn_inventory_items.inventory_items ii where ii.ral and exists (select 1 from "
          "mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) order by ii.id limit 1");
  ASSERT_FALSE(product.isEmpty());

  ShowItemsPicker(4, [&] {
    GoToItem(sheet);
    DblClickFirstRow(Form3->DBGridEh1);
  });
  EXPECT_EQ(receipt->Edit2->Text(), sheet);
  EXPECT_EQ(QString::number(receipt->ItemId), ItemIdOf(sheet));

  // A request line takes only products with a routing: the list stays open otherwise.
  ShowItemsPicker(5, [&] {
    GoToItem(sheet);
    Driver->ExpectMessageBox(QStringLiteral("Техпроцесс не найден!"), QStringLiteral("Ошибка"), IDOK);
    Driver->Click(Form3->Button2);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(request->ItemId, 0);
    GoToItem(product);
    Driver->Click(Form3->Button2);
  });
  EXPECT_EQ(request->Edit2->Text(), product);
  EXPECT_EQ(QString::number(request->ItemId), ItemIdOf(product));
  EXPECT_EQ(request->HasPaint, 1);
  EXPECT_FALSE(request->Label2->Caption().isEmpty());
}

TEST_F(PickerTest, WorkerPickerHandsTheChosenWorkerToTheShiftRecordDialog) {
  TOpenerStub* shift = Opener(QStringLiteral("Form11"));
  const QString worker = QStringLiteral("Смирнов Алексей Викторович");
  Form5->SetTag(1);
  ShowWindow(Form5, DataModule6->workers, [&] {
    EXPECT_EQ(Form5->Picked, 0);
    TypeInto(Form5->Edit1, QStringLiteral("Смир"));
    DblClickFirstRow(Form5->DBGrid1);
  });
  EXPECT_EQ(Form5->Picked, 1);
  EXPECT_EQ(shift->Edit1->Text(), worker);
  const QString id = Sql(QStringLiteral("select id from cmn_contractor.person where s_caption = %1").arg(Lit(worker)));
  EXPECT_EQ(QString::number(shift->WorkerId), id);
  EXPECT_EQ(QString::number(shift->PersonId), id);

  // From an empty list the pick is reported but nothing is written.
  shift->WorkerId = 0;
  ShowWindow(Form5, DataModule6->workers, [&] {
    TypeInto(Form5->Edit1, QStringLiteral("Никого"));
    Driver->Click(Form5->Button2);
  });
  EXPECT_EQ(Form5->Picked, 1);
  EXPECT_EQ(shift->WorkerId, 0);
  ResetList(Form5);
}

TEST_F(PickerTest, OperationTypePickerFillsTheOperationDialog) {
  Form10->Edit2->SetText(String());
  Form10->TypeId = 0;
  Driver->WhileModal([&] {
    Driver->WhileModal([&] {
      EXPECT_FALSE(Form8->Button1->Visible());
      EXPECT_FALSE(Form8->Button3->Visible());
      EXPECT_TRUE(Form8->Button2->Default());
      EXPECT_EQ(Form8->Button2->Caption(), QStringLiteral("Выбрать"));
      TypeInto(Form8->Edit1, QStringLiteral("Гиб"));
      ASSERT_EQ(DataModule6->operation_type->RecordCount(), 1);
      Driver->KeyClick(Form8->Edit1, VK_RETURN);  // "Выбрать" is the default button
    });
    Driver->Click(Form10->Button4);
    Driver->Click(Form10->Button2);
  });
  Form10->ShowModal();
  EXPECT_EQ(Form10->Edit2->Text(), QStringLiteral("Гибка"));
  EXPECT_EQ(QString::number(Form10->TypeId),
            Sql("select id from mnf_operation.operation_type where s_caption = 'Гибка'"));
  // The operations list is a window of its own again: its buttons, caption and filter edit as before.
  EXPECT_TRUE(Form8->Edit1->Visible());
  EXPECT_TRUE(Form8->Button1->Visible());
  EXPECT_TRUE(Form8->Button3->Visible());
  EXPECT_EQ(Form8->Button2->Caption(), QStringLiteral("Изменить"));
  EXPECT_FALSE(Form8->Button2->Default());
  EXPECT_EQ(Form8->Tag(), 0);
  EXPECT_FALSE(DataModule6->operation_type->Active());
  ResetList(Form8);
}
