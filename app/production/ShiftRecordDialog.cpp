#include "app/production/ShiftRecordDialog.h"

#include <set>
#include <vector>

#include "app/shared/ServerErrors.h"
#include "app/shared/RefDataForms.h"
#include "app/shared/ShiftRecords.h"
#include "app/shared/ShopDay.h"
#include "app/production/MaterialDialog.h"
#include "app/refdata/RoutingsForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"

TForm11* Form11 = nullptr;

IMPLEMENT_CLASS(TForm11, TForm)

namespace {
TForm11::TShiftView& ShiftView() {
  static TForm11::TShiftView view;
  return view;
}
}  // namespace

void TForm11::SetView(TShiftView View) { ShiftView() = std::move(View); }

const TForm11::TShiftView& TForm11::View() { return ShiftView(); }
PUBLISHED_BEGIN(TForm11)
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(Label13);
  PUBLISH_COMPONENT(LCB_id_doc);
  PUBLISH_COMPONENT(LCB_id_doc_item);
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(DBText1);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(Edit6);
  PUBLISH_COMPONENT(DTimeP);
  PUBLISH_COMPONENT(Edit4);
  PUBLISH_COMPONENT(Edit7);
  PUBLISH_COMPONENT(Edit8);
  PUBLISH_COMPONENT(Edit5);
  PUBLISH_COMPONENT(Label10);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(RG1);
  PUBLISH_COMPONENT(GroupBox2);
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_COMPONENT(Button10);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(GroupBox3);
  PUBLISH_COMPONENT(DBGrid2);
  PUBLISH_COMPONENT(Button7);
  PUBLISH_COMPONENT(Button8);
  PUBLISH_COMPONENT(Button9);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(DataSource3);
  PUBLISH_COMPONENT(DataSource4);
  PUBLISH_COMPONENT(DataSource5);
  PUBLISH_COMPONENT(app_spec);
  PUBLISH_COMPONENT(app_doc_by_gds);
  PUBLISH_COMPONENT(tp_operation);
  PUBLISH_COMPONENT(smena_gds_use);
  PUBLISH_COMPONENT(fio_smena_gds);
  PUBLISH_COMPONENT(smena_max_id);
  PUBLISH_COMPONENT(ins_person);
  PUBLISH_COMPONENT(save_all);
  PUBLISH_COMPONENT(SmenaIU);
  PUBLISH_COMPONENT(record_operation);
  PUBLISH_COMPONENT(v_mnf_requisition);
  PUBLISH_COMPONENT(v_mnf_requisition_item);
  // The worker picker hands its choice over through these.
  PUBLISH_FIELD(WorkerId, &TForm11::WorkerId);
  PUBLISH_FIELD(PersonId, &TForm11::PersonId);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(FormMouseWheelDown);
  PUBLISH_METHOD(FormMouseWheelUp);
  PUBLISH_METHOD(Edit3KeyPress);
  PUBLISH_METHOD(Edit3Exit);
  PUBLISH_METHOD(Edit4Exit);
  PUBLISH_METHOD(Edit6Exit);
  PUBLISH_METHOD(Edit7Exit);
  PUBLISH_METHOD(Button4Click);
  PUBLISH_METHOD(LCB_id_docCloseUp);
  PUBLISH_METHOD(LCB_id_doc_itemCloseUp);
  PUBLISH_METHOD(RG1Click);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Button5Click);
  PUBLISH_METHOD(Button6Click);
  PUBLISH_METHOD(Button7Click);
  PUBLISH_METHOD(Button8Click);
  PUBLISH_METHOD(Button9Click);
PUBLISHED_END

namespace {
const String Error = QStringLiteral("Ошибка");
const String RequisitionRest =
    QStringLiteral("select id, s_caption from accounts_dep.v_mnf_requisition order by s_caption, id");
const String RequisitionItemRest = QStringLiteral(
    "select id, id_doc, s_caption, id_gds, f_qty, s_gds_mc from accounts_dep.v_mnf_requisition_item where f_qty>0");

using RefData::Reopen;

// The keys of a list's rows, its current row kept.
std::vector<Integer> RowIds(TDataSet* List) {
  std::vector<Integer> ids;
  if (!RefData::HasRows(List)) return ids;
  const TBookmark keep = List->GetBookmark();
  List->DisableControls();
  for (List->First(); !List->Eof(); List->Next()) ids.push_back(RefData::IntField(List, QStringLiteral("id")));
  List->GotoBookmark(keep);
  List->EnableControls();
  return ids;
}
}  // namespace

void TForm11::FormCreate(TObject*) {
  PrepareAppWindow(this);
  RefData::KeepTypedDates({DTimeP});
  SetPosition(poDesktopCenter);
}

void TForm11::FormActivate(TObject*) {}

void TForm11::Edit3KeyPress(TObject* Sender, Char& Key) {
  // A key in the quantity box: the quantity is the time-keeper's own, not the line's rest offered.
  if (Sender == Edit3) FOfferedQty = String();
  RefData::NumberKeyPress(Key);
}

void TForm11::Edit4Exit(TObject*) {
  if (Edit4->Text().isEmpty()) Edit4->SetText(QStringLiteral("0"));
}

// An emptied hours box stays empty: "Запись" asks for the hours instead of storing 0.
void TForm11::Edit6Exit(TObject*) {}

void TForm11::Edit7Exit(TObject*) {}

void TForm11::Button4Click(TObject*) {
  TADOQuery* operations = DataModule6->operation;
  if (!operations->Active()) operations->Open();
  operations->First();
  TADOQuery* records = View().Records ? View().Records() : nullptr;
  if (Tag() != 1 && records && records->Active() && !records->IsEmpty())
    operations->Locate(QStringLiteral("id"), records->FieldByName(QStringLiteral("o_id"))->AsVariant(),
                       TLocateOptions());
  TForm4* list = Form4;
  list->SetTag(1);
  list->ShowPickerButtons(true);
  list->Edit1->SetText(String());
  // The routings list is also a window of its own: it gets its buttons back whatever happens.
  auto restore = ScopeGuard([list] {
    list->SetTag(0);
    list->ShowPickerButtons(false);
  });
  list->ShowModal();
  operations->SetFiltered(false);
  Edit3Exit(Edit3);
}

void TForm11::ShowAmount() { RefData::SetEditNumber(Edit5, RoundTo(RefData::EditNumber(Edit3) * Price, -4)); }

void TForm11::Edit3Exit(TObject*) {
  RefData::SetEditNumber(Edit8, Price);
  RefData::SetEditNumber(Edit7, BasePrice);
  ShowAmount();
}

void TForm11::FormMouseWheelDown(TObject*, TShiftState, const TPoint&, bool&) {
  RefData::WheelStepsFocused({LCB_id_doc, LCB_id_doc_item}, true);
}

void TForm11::FormMouseWheelUp(TObject*, TShiftState, const TPoint&, bool&) {
  RefData::WheelStepsFocused({LCB_id_doc, LCB_id_doc_item}, false);
}

// ---- request boxes ----------------------------------------------------------------------------------------------

namespace {
// The lookup checks its key and list fields against the list's data set: it lets go of the list while both change.
void ShowListIn(TDBLookupComboboxEh* Box, TDataSource* Source, TDataSet* List, const String& KeyField,
                const String& ListField) {
  Box->SetListSource(nullptr);
  Source->SetDataSet(List);
  Box->SetKeyField(KeyField);
  Box->SetListField(ListField);
  Box->SetListSource(Source);
}
}  // namespace

void TForm11::ShowRequestLists() {
  ShowListIn(LCB_id_doc, DataSource3, app_spec, QStringLiteral("id_ii"), QStringLiteral("s_full_caption"));
  ShowListIn(LCB_id_doc_item, DataSource4, app_doc_by_gds, QStringLiteral("id_app_spec"),
             QStringLiteral("s_full_caption"));
}

void TForm11::ShowRecordRequest() {
  // The stored record's request and line, each as the one row of its box.
  v_mnf_requisition->Close();
  v_mnf_requisition->SQL()->Clear();
  v_mnf_requisition->SQL()->SetText(
      QStringLiteral(
          "select format('Заявка № %s от %s', doc.s_number, to_char(doc.d_date, 'dd.mm.yyyy'))::varchar(254) as "
          "s_caption, doc.id as id from accounts_dep.smena smena inner join mnf_doc.doc doc on doc.id = "
          "smena.id_doc where smena.id = ") +
      IntToStr(RecordId));
  v_mnf_requisition->Open();
  v_mnf_requisition_item->Close();
  v_mnf_requisition_item->SQL()->SetText(
      QStringLiteral("select id::t_id, s_caption, 0::t_id as id_doc, 0::t_id as id_gds, 0::t_float as f_qty, "
                     "0::t_code as s_gds_mc from accounts_dep.get_doc_item_caption_by_smena(") +
      IntToStr(RecordId) + u')');
  v_mnf_requisition_item->Open();
  ShowListIn(LCB_id_doc, DataSource3, v_mnf_requisition, QStringLiteral("id"), QStringLiteral("s_caption"));
  ShowListIn(LCB_id_doc_item, DataSource4, v_mnf_requisition_item, QStringLiteral("id"), QStringLiteral("s_caption"));
  LCB_id_doc->SetKeyValue(v_mnf_requisition->IsEmpty() ? Variant(Null())
                                                       : v_mnf_requisition->FieldByName("id")->Value());
  LCB_id_doc_item->SetKeyValue(v_mnf_requisition_item->IsEmpty() ? Variant(Null())
                                                                 : v_mnf_requisition_item->FieldByName("id")->Value());
}

void TForm11::RestRequestQueries() {
  for (auto [query, text] :
       {std::pair{v_mnf_requisition, RequisitionRest}, std::pair{v_mnf_requisition_item, RequisitionItemRest}}) {
    query->Close();
    query->SQL()->SetText(text);
  }
}

void TForm11::RG1Click(TObject*) {
  if (RG1->ItemIndex() == 0) {
    Label13->SetCaption(QStringLiteral("Заявка"));
    return;
  }
  Reopen(app_spec);
  Reopen(app_doc_by_gds);
  Label13->SetCaption(QStringLiteral("Продукция"));
  ShowRequestLists();
}

void TForm11::LCB_id_docCloseUp(TObject*, bool) {
  if (RG1->ItemIndex() != 1) return;
  const Integer product = RefData::LookupKey(LCB_id_doc);
  app_doc_by_gds->Close();
  app_doc_by_gds->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(product);
  ProductId = product;
  tp_operation->Close();
  app_doc_by_gds->Open();
  LCB_id_doc_item->SetKeyValue(Null());
}

void TForm11::LCB_id_doc_itemCloseUp(TObject*, bool) {
  if (!LCB_id_doc_item->Text().isEmpty()) {
    Edit1->SetEnabled(true);
    Button3->SetEnabled(true);
    // The list stands on the picked line: its rest, request, product and routing operations.
    if (RG1->ItemIndex() != 0 &&
        app_doc_by_gds->Locate(QStringLiteral("id_app_spec"), LCB_id_doc_item->KeyValue(), TLocateOptions())) {
      const double rest = app_doc_by_gds->FieldByName(QStringLiteral("cnt_done"))->AsFloat();
      RefData::SetEditNumber(Edit3, rest);
      FOfferedQty = Edit3->Text();
      RequiredQty = rest;
      RequestId = RefData::IntField(app_doc_by_gds, QStringLiteral("id_app_doc"));
      RequestLineId = RefData::IntField(app_doc_by_gds, QStringLiteral("id_app_spec"));
      ItemId = RefData::IntField(app_doc_by_gds, QStringLiteral("id_ii"));
      tp_operation->Close();
      tp_operation->Parameters()->ParamByName(QStringLiteral("app_spec_id"))->SetValue(RequestLineId);
      tp_operation->Open();
      // The price of the operation the record will be for, so that the amount shows while the record is entered.
      Price = RefData::HasRows(tp_operation) ? tp_operation->FieldByName(QStringLiteral("price"))->AsFloat() : 0.0;
      Edit3Exit(Edit3);
    }
  }
  Edit1->SetText(String());
  OperationId = 0;
  PersonId = 0;
  WorkerId = 0;
}

// ---- opened by the production form ------------------------------------------------------------------------------

void TForm11::StartNewRecord() {
  // Item, operation, price and the line come from the line picked now, never from a record shown before.
  WorkerId = OperationId = ItemId = PersonId = ProductId = RequestId = RequestLineId = 0;
  Price = RequiredQty = 0;
  FOfferedQty = String();
  tp_operation->Close();
  DataSource2->SetDataSet(tp_operation);
  smena_gds_use->Close();
  fio_smena_gds->Close();
  // With "Продукция" chosen, RG1Click below reads both request lists: each is read once.
  const bool readByChoice = RG1->ItemIndex() != 0;
  if (!readByChoice) Reopen(app_spec);
  app_doc_by_gds->Close();
  app_doc_by_gds->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(0);
  if (!readByChoice) app_doc_by_gds->Open();
  LCB_id_doc->SetKeyValue(0);
  LCB_id_doc_item->SetKeyValue(0);
  DBGrid1->SetEnabled(false);
  DBGrid2->SetEnabled(false);
  Label10->SetCaption(String());
  for (TButton* b : {Button5, Button10, Button6, Button7, Button8, Button9}) b->SetEnabled(false);
  LCB_id_doc->SetEnabled(true);
  LCB_id_doc_item->SetEnabled(true);
  RecordId = 0;
  Row = RefData::TRowAsRead();
  LoadedOperationId = 0;
  RG1Click(RG1);
}

void TForm11::LoadRecord(TDataSet* List, bool Edit) {
  Price = List->FieldByName(QStringLiteral("cena"))->AsFloat();
  Row = RefData::RowAsRead(List);
  RecordId = Row.Id;
  RefData::SetEditNumber(Edit8, RoundTo(Price, -4));
  RefData::SetEditDate(DTimeP, List->FieldByName(QStringLiteral("data"))->AsDateTime());
  Edit1->SetText(RefData::TrimmedField(List, QStringLiteral("fio")));
  RefData::SetEditNumber(Edit3, List, QStringLiteral("kol_vo"));
  RefData::SetEditNumber(Edit4, List, QStringLiteral("brak"));
  WorkerId = RefData::IntField(List, QStringLiteral("w_id"));
  ItemId = RefData::IntField(List, QStringLiteral("i_id"));
  OperationId = RefData::IntField(List, QStringLiteral("o_id"));
  LoadedOperationId = OperationId;
  RefData::SetEditNumber(Edit6, RefData::IntField(List, QStringLiteral("time")));
  // The record keeps its line and product; its quantity may grow by what the line still needs.
  RequestId = RefData::IntField(List, QStringLiteral("id_doc"));
  RequestLineId = RefData::IntField(List, QStringLiteral("id_doc_item"));
  ProductId = RefData::IntField(List, QStringLiteral("id_gds_use"));
  TADOQuery* control = DataModule6->Control;
  control->Close();
  control->SQL()->SetText(
      QStringLiteral("select coalesce((select a.cnt - a.done from mnf_app.app_spec a where a.id = s.id_doc_item), 0) "
                     "+ s.kol_vo as qty_limit from accounts_dep.smena s where s.id = ") +
      IntToStr(RecordId));
  control->Open();
  RequiredQty = control->IsEmpty() ? 0 : control->FieldByName(QStringLiteral("qty_limit"))->AsFloat();
  control->Close();

  ShowRecordRequest();
  // "Операция" shows the record's own operation, whether or not its line still has it open.
  record_operation->Close();
  DataSource2->SetDataSet(record_operation);
  record_operation->Parameters()->ParamByName(QStringLiteral("id"))->SetValue(OperationId);
  record_operation->Open();
  FOfferedQty = String();
  smena_gds_use->Close();
  smena_gds_use->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(RecordId);
  smena_gds_use->Open();
  ShowAmount();
  Label10->SetCaption(IntToStr(RecordId));
  fio_smena_gds->Close();
  if (Edit) {
    for (TControl* c :
         std::initializer_list<TControl*>{Button1, Button5, Button6, GroupBox1, Edit3, Edit4, Edit6, DBGrid1})
      c->SetEnabled(true);
    for (TControl* c :
         std::initializer_list<TControl*>{Button3, Edit1, Button7, Button8, Button9, LCB_id_doc, LCB_id_doc_item})
      c->SetEnabled(false);
  } else {
    // Viewing changes nothing: the brigade shows as stored (members not yet divided), and none is added or removed,
    // since only "Сохранить" of a new record divides it among them.
    for (TButton* b : {Button7, Button8, Button9}) b->SetEnabled(false);
    fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(RecordId);
    fio_smena_gds->Open();
  }
}

// ---- worker picker -----------------------------------------------------------------------------------------------

void TForm11::PrepareWorkerPicker(bool HideAdd) {
  TForm5* picker = Form5;
  picker->SetTag(1);
  DataModule6->workers->Open();
  picker->Button2->SetCaption(QStringLiteral("Выбрать"));
  picker->Button2->SetDefault(true);
  picker->Button2->SetVisible(true);
  if (HideAdd) picker->Button1->SetVisible(false);
  // Enter in the picker chooses the worker, also where "Добавить" stays shown.
  picker->Button1->SetDefault(false);
  picker->Button3->SetVisible(false);
  picker->Edit1->SetVisible(true);
  picker->Edit1->SetText(String());
}

void TForm11::RestoreWorkerPicker() {
  TForm5* picker = Form5;
  picker->SetTag(0);
  picker->Button2->SetCaption(QStringLiteral("Изменить"));
  picker->Button2->SetDefault(false);
  picker->Button1->SetDefault(true);
  picker->Button1->SetVisible(true);
  picker->Button3->SetVisible(true);
}

void TForm11::Button3Click(TObject*) {
  PrepareWorkerPicker(true);
  Form5->ShowModal();
  RestoreWorkerPicker();
  if (Form5->Picked) {
    OperationId = 0;
    DataModule6->workers->Close();
  }
}

// ---- store ------------------------------------------------------------------------------------------------------

void TForm11::Button1Click(TObject*) {
  const bool adding = Tag() == 1 && RecordId == 0;
  if (!RefData::RequireNumbers({{Edit3, u"Кол-во"}, {Edit6, u"Время"}, {Edit4, u"Брак"}})) return;
  TDateTime date;
  if (!RefData::RequireFilled(
          {Edit1->Text(), Edit3->Text(), Edit4->Text(), Edit6->Text(), LCB_id_doc->Text(), LCB_id_doc_item->Text()}) ||
      !RefData::TypedDates({{DTimeP, u"Дата", &date}}))
    return;
  // The time sheet is kept for the years the schema holds (its CHECK); said before sending, naming the box.
  if (YearOf(date) < 2000 || YearOf(date) > 2100) {
    RefData::RefuseBox(DTimeP, QStringLiteral("«Дата»: «%1» — табель ведётся за 2000–2100 годы.")
                                   .arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), date)));
    return;
  }
  const String quantity = RefData::NumberSql(Edit3);
  if (RefData::EditNumber(Edit3) > RequiredQty) {
    RefData::ShowError(QStringLiteral("Количество изделий не может быть больше требуемого!"));
    return;
  }
  // What the schema takes, said before sending, naming the box.
  const double hoursTyped = RefData::EditNumber(Edit6);
  if (hoursTyped < 0 || hoursTyped > 24) {
    RefData::RefuseBox(Edit6, QString::fromUtf16(BoxText::HoursInShift));
    return;
  }
  if (RefData::EditNumber(Edit4) > RefData::EditNumber(Edit3)) {
    RefData::RefuseBox(Edit4, QString::fromUtf16(BoxText::DefectsWithinQuantity));
    return;
  }
  // The line's whole rest was offered and never touched: the time-keeper confirms it as the quantity made.
  if (adding && !FOfferedQty.isEmpty() && Edit3->Text() == FOfferedQty) {
    if (!RefData::Ask(QStringLiteral("«Кол-во» не изменено: ") + FOfferedQty +
                          QStringLiteral(" — весь остаток строки заявки. Записать это количество?"),
                      QStringLiteral("Запрос"))) {
      Edit3->SetFocus();
      return;
    }
    FOfferedQty = String();
  }
  if (adding) {
    // The operation shown under "Операция" is the one the record is for, at its price.
    if (!RefData::HasRows(tp_operation)) {
      RefData::ShowError(QStringLiteral("Все поля должны быть заполнены!"));
      return;
    }
    OperationId = RefData::IntField(tp_operation, QStringLiteral("id_operation"));
    Price = tp_operation->FieldByName(QStringLiteral("price"))->AsFloat();
  }
  const Integer defects = Integer(RefData::EditNumber(Edit4));
  const Integer hours = Integer(hoursTyped);
  const int shift = View().Shift ? View().Shift() : 1;
  TADOQuery* list = ShiftRecords::ShiftList(shift);
  ShopDay::TShiftRecord rec;
  rec.WorkerId = WorkerId;
  rec.ItemId = ItemId;
  rec.OperationId = OperationId;
  // A record that keeps its operation keeps its stored price as stored; a new one, or one given another operation,
  // takes the operation's price.
  rec.Price = !adding && OperationId == LoadedOperationId ? String() : RefData::SqlNumber(RoundTo(Price, -4), 4);
  rec.Quantity = quantity;
  rec.Defects = defects;
  rec.Date = date;
  rec.Shift = shift;
  rec.ColorId = ColorId;
  rec.Hours = hours;

  if (!adding) {
    // The record in the dialog, whatever row the list stands on; its entry time and product stay. A record
    // moved to another day, worker or shift has its old cell written again too.
    // The record as the list read it: another user's change meanwhile (an acceptance too) is not overwritten.
    const RefData::TRowWrite done = ShopDay::ChangeShiftRecord(Row, rec, &Row.Version, SmenaIU);
    if (done != RefData::TRowWrite::Done) {
      if (RefData::AskReloadChangedRow(done)) {
        ShiftRecords::ReopenKeepingSort(list);
        if (RefData::HasRows(list) && list->Locate(QStringLiteral("id"), Variant(RecordId), TLocateOptions()))
          LoadRecord(list, true);
        else
          RefData::AskReloadChangedRow(RefData::TRowWrite::Deleted);
      }
      return;
    }
    LoadedOperationId = OperationId;
    ShiftRecords::ReopenKeepingSort(list);
  } else {
    rec.RequestId = RequestId;
    rec.RequestLineId = RequestLineId;
    rec.ProductId = ProductId;
    const Integer addedId = ShopDay::AddShiftRecord(rec, SmenaIU);
    // Only a committed record is the dialog's: after a failure the next "Запись" inserts again.
    RecordId = addedId;
    ShiftRecords::ReopenKeepingSort(list);
    list->Locate(QStringLiteral("id"), RecordId, TLocateOptions() << loCaseInsensitive);
    Label10->SetCaption(IntToStr(RecordId));
    smena_gds_use->Close();
    smena_gds_use->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(RecordId);
    smena_gds_use->Open();
  }
  Button5->SetEnabled(true);
  for (TADOQuery* q : {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3}) q->Close();
  if (Tag() == 1) {
    fio_smena_gds->Close();
    fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(RecordId);
    fio_smena_gds->Open();
    Button9->SetEnabled(true);
    GroupBox1->SetEnabled(false);
    Button1->SetEnabled(false);
    for (TControl* c : std::initializer_list<TControl*>{DBGrid1, DBGrid2, Button7, Button8}) c->SetEnabled(true);
  }
}

// ---- material use -------------------------------------------------------------------------------------------------

void TForm11::Button5Click(TObject*) {
  TForm24* m = Form24;
  m->v_cmn_gds_in->Close();
  m->v_cmn_gds_in->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(RecordId);
  m->v_cmn_gds_in->Open();
  for (TADOQuery* q : {m->v_id_cons_use, m->v_id_cons_use1}) {
    q->Close();
    q->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(RecordId);
    q->Parameters()->ParamByName(QStringLiteral("id_gds"))->SetValue(RefData::LookupKey(m->LCB_id_gds_use));
    q->Open();
  }
  std::set<Integer> before;
  if (smena_gds_use->Active())
    for (const Integer id : RowIds(smena_gds_use)) before.insert(id);
  m->ShowModal();
  m->LCB_id_gds_use->SetKeyValue(0);
  RefData::SetEditNumber(m->Edit7, 0);
  // The row the material dialog added is current; without one the current row stays.
  Reopen(smena_gds_use);
  for (const Integer id : RowIds(smena_gds_use))
    if (!before.count(id)) {
      smena_gds_use->Locate(QStringLiteral("id"), id, TLocateOptions());
      break;
    }
  if (Edit3->Text().isEmpty()) Edit3->SetText(QStringLiteral("0"));
}

void TForm11::Button6Click(TObject*) {
  RefData::DeleteCurrentRow(smena_gds_use, QStringLiteral("delete from accounts_dep.smena_gds_use where id="),
                            QStringLiteral("Удалить расход ТМЦ?"), SmenaIU);
}

// ---- brigade ------------------------------------------------------------------------------------------------------

void TForm11::Button7Click(TObject*) {
  // The picker writes its choice into the worker box and WorkerId: both stay the record's own worker.
  const String recordWorker = Edit1->Text();
  const Integer recordWorkerId = WorkerId;
  PrepareWorkerPicker(false);
  Form5->ShowModal();
  RestoreWorkerPicker();
  const String picked = Edit1->Text();
  Edit1->SetText(recordWorker);
  WorkerId = recordWorkerId;
  DataModule6->workers->Close();
  if (!Form5->Picked) return;
  // The record's worker gets their share as the record's worker (the division leaves them out of the brigade),
  // and a person is in a brigade once: both are said before anything is stored.
  TADOQuery check(nullptr);
  check.SetConnection(DataModule6->ADO_DB);
  check.SQL()->SetText(QStringLiteral(
      "select (select count(*) from accounts_dep.smena s where s.id = :s1 and s.w_id = :p1) as own, "
      "(select count(*) from accounts_dep.person_temp t where t.id_smena = :s2 and t.id_person = :p2) as twice"));
  for (const char* p : {"p1", "p2"}) check.Parameters()->ParamByName(QString::fromLatin1(p))->SetValue(PersonId);
  for (const char* s : {"s1", "s2"}) check.Parameters()->ParamByName(QString::fromLatin1(s))->SetValue(RecordId);
  check.Open();
  const bool own = check.FieldByName(QStringLiteral("own"))->AsInteger() > 0;
  const bool twice = check.FieldByName(QStringLiteral("twice"))->AsInteger() > 0;
  check.Close();
  if (own) {
    RefData::ShowError(QStringLiteral("«") + picked +
                       QStringLiteral("» — работник самой позиции: в её бригаду его не добавляют."));
    return;
  }
  if (twice) {
    RefData::ShowError(QStringLiteral("«") + picked + QStringLiteral("» уже есть в бригаде этой позиции."));
    return;
  }
  fio_smena_gds->Close();
  try {
    ins_person->Parameters()->ParamByName(QStringLiteral("p_id"))->SetValue(PersonId);
    ins_person->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(RecordId);
    ins_person->Execute();
  } catch (const Exception&) {
    RefData::ShowError(QStringLiteral("Невозможно сохранить данные в БД!"));
  }
  fio_smena_gds->Open();
  // The one just added is the brigade's current row.
  fio_smena_gds->Locate(QStringLiteral("s_caption"), picked, TLocateOptions());
}

void TForm11::Button8Click(TObject*) {
  RefData::DeleteCurrentRow(fio_smena_gds, QStringLiteral("delete from accounts_dep.person_temp where id="),
                            QStringLiteral("Удалить работника из бригады?"), SmenaIU);
}

void TForm11::Button9Click(TObject*) {
  try {
    save_all->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(RecordId);
    save_all->Execute();
  } catch (const Exception&) {
    RefData::ShowError(QStringLiteral("Невозможно сохранить данные в БД!"));
  }
  Close();
}

void TForm11::Button2Click(TObject*) { smena_gds_use->Close(); }

void TForm11::FormClose(TObject*, TCloseAction&) {
  GroupBox1->SetEnabled(true);
  Button1->SetEnabled(true);
  fio_smena_gds->Close();
  tp_operation->Close();
  record_operation->Close();
  fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(-1);
}
