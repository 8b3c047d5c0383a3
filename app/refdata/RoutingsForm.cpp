/*
 * Lists the routings and opens the editor Form33 for a new or an existing one, sorts by column
 * title, shows an operation's norms and exports operations to Excel. Before showing the editor,
 * the handlers set its keys, header, operations and total; afterwards they close the queries they
 * opened for it and reread the list.
 */
#include "app/refdata/RoutingsForm.h"

#include "app/shared/ExcelWorkbook.h"
#include "app/refdata/NormsForm.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"

TForm4* Form4 = nullptr;

IMPLEMENT_CLASS(TForm4, TRefListForm)
PUBLISHED_BEGIN(TForm4)
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_COMPONENT(CheckBox1);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(XLS_Rep);
  PUBLISH_METHOD(DBGrid1TitleClick);
  PUBLISH_METHOD(DBGrid1DblClick);
  PUBLISH_METHOD(Button5Click);
PUBLISHED_END

TForm4::TForm4(TComponent* AOwner) : TRefListForm(AOwner) { FilterField = QStringLiteral("s_ii"); }

// Filter text left in the edit is applied again on activation; text of blanks only counts as none.
void TForm4::FormActivate(TObject* Sender) {
  TRefListForm::FormActivate(Sender);
  if (!Trim(Edit1->Text()).isEmpty()) Edit1Change(Edit1);
}

void TForm4::Button1Click(TObject*) {
  TForm33* e = Form33;
  e->SetTag(1);
  e->full_price->Parameters()->ParamByName(QStringLiteral("id_pt"))->SetValue(0);
  e->full_price->Open();
  // The keys are cleared first: LoadHeader takes the caption from RoutingId, and ShowOperations
  // uses it as the query parameter.
  e->ProductId = e->MaterialId = e->RoutingId = 0;
  e->Row = RefData::TRowAsRead();
  e->LoadHeader(String(), String(), String());
  // A new routing has no operations yet: the list is opened empty, never left on another routing's.
  e->ShowOperations();
  e->ShowModal();
  DataModule6->operation->Close();
  e->full_price->Close();
  // The operations added meanwhile changed the new routing's price: the list shows it.
  RefData::Reopen(List());
}

void TForm4::Button2Click(TObject*) {
  TDataSet* list = List();
  if (!RefData::HasRows(list)) return;
  const RefData::TListPlace place = RefData::PlaceOf(list);
  TForm33* e = Form33;
  // Must come before the total and the operations are opened, because it sets the RoutingId both
  // are selected by.
  e->LoadRoutingRow(list);
  e->full_price->Parameters()->ParamByName(QStringLiteral("id_pt"))->SetValue(e->RoutingId);
  e->full_price->Open();
  e->SetTag(0);
  TADOQuery* operations = DataModule6->operation;
  e->ShowOperations();
  e->ShowModal();
  operations->Close();
  e->full_price->Close();
  RefData::Reopen(list);
  // Rereading the list loses its position, so the place taken before the editor was shown is
  // restored last.
  RefData::GoToPlace(list, place);
}

void TForm4::Button3Click(TObject*) {
  // The routing's operations go with it, in the same statement (the database deletes them with the row).
  RefData::DeleteCurrentRow(List(), QStringLiteral("delete from mnf_proc_tech.proc_tech where id="),
                            QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?"));
}

void TForm4::DBGrid1TitleClick(TColumnEh* Column) {
  // Per column: the ascending text (used when the current order is descending), then the descending one.
  static const char16_t* const Orders[][2] = {
      {u"id ASC", u"id DESC, s_ii ASC"},
      {u"s_ii ASC", u"s_ii DESC, id ASC"},
      {nullptr, nullptr},
      {u"s_caption  ASC", u"s_caption DESC, s_ii, id ASC"},
      {u"full_price, s_ii, id ASC", u"full_price DESC, s_ii, id ASC"},
  };
  const Integer i = Column->Index();
  if (i < 0 || i >= Integer(std::size(Orders)) || !Orders[i][0]) return;
  TADOQuery* routings = DataModule6->proc_tech;
  // The direction depends on the whole sort text, whichever column it belongs to. With no sort
  // set, a click on column 1 gives "s_ii DESC, id ASC" and a second click "s_ii ASC"; after a
  // descending sort by column 0, the first click on column 1 is ascending. Column 2 and those past
  // 4 have no entry and leave the order alone.
  const bool desc = routings->Sort().contains(QStringLiteral("DESC"));
  routings->SetSort(QString::fromUtf16(Orders[i][desc ? 0 : 1]));
}

void TForm4::DBGrid1DblClick(TObject* Sender) {
  // The norms open only with the box ticked and Tag 0; otherwise a double click acts like the
  // change button.
  if (!CheckBox1->Checked() || Tag() != 0) {
    Button2Click(Sender);
    return;
  }
  TADOTable* norm = Form22->norm;
  // Closed first so that the table opens afresh with the new filter, for example "o_id=15".
  norm->Close();
  norm->SetFilter(QStringLiteral("o_id=") + IntToStr(RefData::IntField(DataModule6->operation, QStringLiteral("id"))));
  norm->SetFiltered(true);
  norm->Open();
  Form22->ShowModal();
}

void TForm4::Button5Click(TObject*) {
  XLS_Rep->Open();
  // Closes the query on each way out, including the early return when Excel does not open.
  auto closeQuery = ScopeGuard([this] { XLS_Rep->Close(); });
  if (ExcelOpen(String()) == -1) {
    Screen->SetCursor(crDefault);
    return;
  }
  ExcelWriteCell(1, 1, 1, QStringLiteral("Марка"));
  ExcelWriteCell(1, 2, 1, QStringLiteral("Операция"));
  ExcelWriteCell(1, 3, 1, QStringLiteral("Цена"));
  ExcelWriteCell(1, 4, 1, QStringLiteral("Вид"));
  // Row 1 holds the headings; the arguments after the sheet are column, then row.
  int row = 2;
  for (XLS_Rep->First(); !XLS_Rep->Eof(); XLS_Rep->Next(), ++row) {
    ExcelWriteCell(1, 1, row, XLS_Rep->FieldByName(QStringLiteral("marka"))->AsString());
    ExcelWriteCell(1, 2, row, XLS_Rep->FieldByName(QStringLiteral("vid"))->AsString());
    ExcelWriteCell(1, 3, row, XLS_Rep->FieldByName(QStringLiteral("cena"))->AsString());
    ExcelWriteCell(1, 4, row,
                   XLS_Rep->FieldByName(QStringLiteral("naimen"))->AsInteger() == 0 ? QStringLiteral("Готовая продукция")
                                                                                   : QStringLiteral("Заготовки"));
  }
  // Shown last, when the sheet is complete.
  ExcelSetVisible(true);
}
