#include "app/production/ProductionForm.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/ShiftRecords.h"
#include "app/shared/ShopDay.h"
#include "app/shared/UserRights.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/timesheet/TimeSheetForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"

TForm45* Form45 = nullptr;

IMPLEMENT_CLASS(TForm45, TForm)

namespace {
// The windows below this one read what it keeps: the shift-record dialog its list, the rights its login's name.
const bool ViewsRegistered = [] {
  TForm11::SetView({[] { return Form45 && Form45->ShiftNo >= 1 && Form45->ShiftNo <= 4 ? Form45->ShiftNo : 1; },
                    [] { return Form45 ? Form45->CurrentQuery : nullptr; }});
  SetLoginNameSource([] { return Form45 ? String(Form45->UserName) : String(); });
  return true;
}();
}  // namespace
PUBLISHED_BEGIN(TForm45)
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(RadioButton1);
  PUBLISH_COMPONENT(RadioButton2);
  PUBLISH_COMPONENT(RadioButton3);
  PUBLISH_COMPONENT(RadioButton4);
  PUBLISH_COMPONENT(DateT);
  PUBLISH_COMPONENT(CBox1);
  PUBLISH_COMPONENT(DBGrid2);
  PUBLISH_COMPONENT(Panel2);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(Button8);
  PUBLISH_COMPONENT(Button7);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(DataSource3);
  PUBLISH_COMPONENT(DataSource4);
  PUBLISH_COMPONENT(smena_gds_use_cnt);
  PUBLISH_COMPONENT(smena_accept_row);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(DateTChange);
  PUBLISH_METHOD(DateTKeyPress);
  PUBLISH_METHOD(DateTEdited);
  PUBLISH_METHOD(DateTCloseUp);
  PUBLISH_METHOD(RadioButton1Click);
  PUBLISH_METHOD(RadioButton2Click);
  PUBLISH_METHOD(RadioButton3Click);
  PUBLISH_METHOD(RadioButton4Click);
  PUBLISH_METHOD(CBox1Click);
  PUBLISH_METHOD(DBGrid2DrawColumnCell);
  PUBLISH_METHOD(DBGrid2TitleClick);
  PUBLISH_METHOD(DBGrid2DblClick);
  PUBLISH_METHOD(PageControl1Change);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Button5Click);
  PUBLISH_METHOD(Button6Click);
  PUBLISH_METHOD(Button8Click);
  PUBLISH_METHOD(Button7Click);
PUBLISHED_END

namespace {
const String Accepted = QStringLiteral("ok");

String OkMark(TDataSet* List) { return RefData::TrimmedField(List, QStringLiteral("ok")); }

// The SQL wait cursor while the lists are read, the default one afterwards whatever happens.
auto WaitCursor() {
  Screen->SetCursor(crSQLWait);
  return ScopeGuard([] { Screen->SetCursor(crDefault); });
}

TFontStyles Bold() {
  TFontStyles s;
  s << fsBold;
  return s;
}
}  // namespace

TADOQuery* TForm45::ShiftQuery(int Shift) { return ShiftRecords::ShiftList(Shift); }

TDataSource* TForm45::ShiftSource(int Shift) const {
  switch (Shift) {
    case 2:
      return DataSource2;
    case 3:
      return DataSource3;
    case 4:
      return DataSource4;
    default:
      return DataSource1;
  }
}

void TForm45::ReopenKeepingSort(TADOQuery* Query) { ShiftRecords::ReopenKeepingSort(Query); }

void TForm45::FormCreate(TObject*) {
  PrepareAppWindow(this);
  // The box keeps a date that does not exist as typed when it is left, for the refusal to name it.
  RefData::KeepTypedDates({DateT});
  // The day is taken from the box once it has read its text on being left (an OnExit handler would run before
  // the text kept as typed is back): the box's own reading of 31.02 is another day.
  DateT->WindowProc = [this, previous = DateT->WindowProc](TMessage& Message) {
    if (Message.Msg != CM_EXIT) {
      previous(Message);
      return;
    }
    {
      FLeavingDay = true;
      auto left = ScopeGuard([this] { FLeavingDay = false; });
      previous(Message);
    }
    DateTLeft();
  };
}

void TForm45::DoShow() {
  FFreshShow = true;
  TForm::DoShow();
}

void TForm45::MarkDayOff() {
  const Integer day = DayOfWeek(FListDay);
  CBox1->SetChecked(day == 1 || day == 7);
}

void TForm45::OpenShiftsOn(TDateTime Day) {
  // The same day read again (Enter in the date box) keeps each list's current record; another day starts on
  // its first. Only the visible list is read: one statement for what the user sees, the other shifts when shown.
  const bool sameDay = Day.Val == FListDay.Val;
  FListDay = Day;
  for (int shift = 1; shift <= 4; ++shift) {
    TADOQuery* q = ShiftQuery(shift);
    if (!sameDay)
      FShiftPlace[shift - 1] = RefData::TListPlace();
    else if (FShiftRead[shift - 1])
      FShiftPlace[shift - 1] = RefData::PlaceOf(q);
    FShiftRead[shift - 1] = false;
    q->Close();
  }
  ShowShiftList(VisibleShift());
}

void TForm45::ReadShiftsAgain() { OpenShiftsOn(FListDay); }

void TForm45::ShowShiftList(int Shift) {
  if (Shift < 1 || Shift > 4 || FShiftRead[Shift - 1]) return;
  TADOQuery* q = ShiftQuery(Shift);
  q->Close();
  q->Parameters()->ParamByName(QStringLiteral("data"))->SetValue(FListDay);
  q->Open();
  FShiftRead[Shift - 1] = true;
  RefData::GoToPlace(q, FShiftPlace[Shift - 1]);
}

void TForm45::FormActivate(TObject*) {
  // The form is activated again whenever a dialog over it closes: only the first activation of a showing starts
  // on today, so that a day chosen by the user stays chosen.
  if (!FFreshShow) return;
  FFreshShow = false;
  FExitRefused = false;
  {
    FSettingDay = true;
    auto set = ScopeGuard([this] { FSettingDay = false; });
    RefData::SetEditDate(DateT, Date());
  }
  const Integer day = DayOfWeek(Date());
  if (day == 1 || day == 7) CBox1->SetChecked(true);
  // Every shift list, not only the first: the grid may show any shift from the previous showing.
  OpenShiftsOn(DateOf(Date()));
}

bool TForm45::FollowDateBox(bool Reload) {
  using RefData::TTypedDate;
  const String text = DateT->EditText();
  TDateTime day;
  TTypedDate typed = RefData::ReadTypedDate(DateT, text, false, day);
  const bool partly = typed == TTypedDate::Incomplete;
  if (partly) typed = RefData::ReadTypedDate(DateT, text, true, day);
  if (typed == TTypedDate::Empty || typed == TTypedDate::Day) {
    if (typed == TTypedDate::Empty || partly) {
      // An emptied box shows the lists' day again, a date partly typed shows as completed.
      FSettingDay = true;
      auto set = ScopeGuard([this] { FSettingDay = false; });
      RefData::SetEditDate(DateT, typed == TTypedDate::Empty ? FListDay : day);
    }
    if (typed == TTypedDate::Day && (Reload || day.Val != FListDay.Val)) {
      auto cursor = WaitCursor();
      OpenShiftsOn(day);
      MarkDayOff();
    }
    return true;
  }
  if (FExitRefused) {
    FExitRefused = false;
    return false;
  }
  // The dialogs' own refusal of such a text, in the same words.
  RefData::TypedDates({{DateT, u"Дата", &day}});
  return false;
}

void TForm45::DateTLeft() {
  FExitRefused = false;
  if (!Showing()) return;
  // Set once the refusal has put the focus back: entering the box again shows the kept text anew.
  if (!FollowDateBox()) FExitRefused = true;
}

void TForm45::DateTChange(TObject*) {
  FExitRefused = false;
  if (!FollowDateBox(true)) return;
  if (Showing() && DBGrid2->CanFocus()) DBGrid2->SetFocus();
}

void TForm45::DateTKeyPress(TObject*, Char& Key) {
  if (Key == u'\r') DateTChange(DateT);
}

void TForm45::DateTEdited(TObject*) {
  if (FSettingDay || FLeavingDay || !Showing()) return;
  if (DateT->Focused()) {
    FExitRefused = false;
    return;
  }
  TDateTime day;
  if (RefData::EditDate(DateT, day) && day.Val != FListDay.Val) DateTChange(DateT);
}

void TForm45::DateTCloseUp(TObject*, bool Accept) {
  if (Accept) DateTChange(DateT);
}

void TForm45::ShiftClicked(TRadioButton* Button, int Shift) {
  if (!Button->Checked()) return;
  ShiftNo = Shift;
  {
    auto cursor = WaitCursor();
    ShowShiftList(Shift);
  }
  DBGrid2->SetDataSource(ShiftSource(Shift));
  for (TRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
    const bool chosen = b == Button;
    // The others are painted on the panel's face in the plain text colour (a caption in the face colour would
    // vanish).
    b->SetColor(clBtnFace);
    b->Font()->SetColor(chosen ? clGreen : clWindowText);
    b->Font()->SetStyle(chosen ? Bold() : TFontStyles());
  }
}

void TForm45::RadioButton1Click(TObject*) { ShiftClicked(RadioButton1, 1); }
void TForm45::RadioButton2Click(TObject*) { ShiftClicked(RadioButton2, 2); }
void TForm45::RadioButton3Click(TObject*) { ShiftClicked(RadioButton3, 3); }
void TForm45::RadioButton4Click(TObject*) { ShiftClicked(RadioButton4, 4); }

void TForm45::PageControl1Change(TObject*) {
  const int shown = ShiftNo == 2 || ShiftNo == 3 ? ShiftNo : 1;
  ShowShiftList(shown);
  DBGrid2->SetDataSource(ShiftSource(shown));
}

void TForm45::CBox1Click(TObject*) {
  if (CBox1->Checked()) {
    CBox1->Font()->SetStyle(Bold());
    CBox1->SetColor(clRed);
  } else {
    CBox1->SetColor(clBtnFace);
    CBox1->Font()->SetStyle(TFontStyles());
  }
}

void TForm45::DBGrid2DrawColumnCell(TObject*, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                    TGridDrawState State) {
  if (Column && Column->FieldName() == u"ok" && Column->Field()) {
    const String mark = Trim(Column->Field()->AsString());
    TCanvas* canvas = DBGrid2->Canvas();
    canvas->Font()->SetStyle(Bold());
    canvas->Font()->SetColor(mark == Accepted || mark == u"да" ? clGreen : clRed);
    canvas->FillRect(Rect);
  }
  DBGrid2->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TForm45::DBGrid2TitleClick(TColumnEh* Column) {
  // Per column: the ascending order (used when the current one is descending), then the descending one.
  static const char16_t* const Orders[][2] = {
      {u"fio, id ASC", u"fio DESC, id ASC"},
      {u"marka, fio, id ASC", u"marka DESC, fio, id ASC"},
      {u"vid, marka, fio, id  ASC", u"vid DESC, marka, fio, id ASC"},
      {u"naimen, marka, fio, id ASC", u"naimen DESC, marka, fio, id ASC"},
      {nullptr, nullptr},
      {nullptr, nullptr},
      {u"kol_vo, marka, fio, id ASC", u"kol_vo DESC, marka, fio, id ASC"},
      {nullptr, nullptr},
      {u"summa, marka, fio, id ASC", u"summa DESC, marka, fio, id ASC"},
      {nullptr, nullptr},
      {u"ok, marka, fio, id ASC", u"ok DESC, marka, fio, id ASC"},
      {u"vvod, marka, fio, id ASC", u"vvod DESC, marka, fio, id ASC"},
      {u"id_doc, marka, fio, id ASC", u"id_doc DESC, marka, fio, id ASC"},
  };
  SelectCurrentQuery();
  const Integer i = Column ? Column->Index() : -1;
  if (i < 0 || i >= Integer(std::size(Orders)) || !Orders[i][0]) return;
  const bool descending = CurrentQuery->Sort().contains(QStringLiteral("DESC"));
  CurrentQuery->SetSort(QString::fromUtf16(Orders[i][descending ? 0 : 1]));
}

// ---- the entry dialog -----------------------------------------------------------------------------------------

void TForm45::Button1Click(TObject*) {
  if (!FollowDateBox()) return;
  SelectCurrentQuery();
  TForm11* d = Form11;
  RefData::SetEditDate(d->DTimeP, FListDay);
  d->Edit1->SetText(String());
  for (TDBNumberEditEh* e : {d->Edit3, d->Edit5, d->Edit7, d->Edit8}) e->SetValue(Null());
  RefData::SetEditNumber(d->Edit4, 0);
  RefData::SetEditNumber(d->Edit6, 0);
  d->SetCaption(QStringLiteral("Заведение новой позиции (11)"));
  d->SetTag(1);
  d->StartNewRecord();
  d->ShowModal();
  ReopenKeepingSort(CurrentQuery);
}

void TForm45::Button2Click(TObject*) {
  if (!FollowDateBox()) return;
  SelectCurrentQuery();
  TADOQuery* list = CurrentQuery;
  if (RefData::HasRows(list) && OkMark(list) != Accepted) {
    TForm11* d = Form11;
    d->SetCaption(QStringLiteral("Изменение данных о позиции (11)"));
    d->SetTag(2);
    d->RG1->SetVisible(false);
    d->LoadRecord(list, true);
    const RefData::TListPlace place = RefData::PlaceOf(list);
    d->ShowModal();
    d->RG1->SetVisible(true);
    d->Button3->SetEnabled(true);
    d->Edit1->SetEnabled(true);
    ReopenKeepingSort(list);
    RefData::GoToPlace(list, place);
    return;
  }
  ReopenKeepingSort(list);
}

void TForm45::DBGrid2DblClick(TObject*) {
  if (!FollowDateBox()) return;
  if (UserName == "morvel" || UserName == "zinkova" || UserName == "delbrun") {
    Button5Click(Button5);
    return;
  }
  SelectCurrentQuery();
  TADOQuery* list = CurrentQuery;
  TForm11* d = Form11;
  const std::vector<TControl*> locked = {d->GroupBox1, d->Button1, d->DBGrid1, d->Button5, d->Button6};
  for (TControl* c : locked) c->SetEnabled(false);
  auto unlock = ScopeGuard([&] {
    for (TControl* c : locked) c->SetEnabled(true);
  });
  const RefData::TListPlace place = RefData::PlaceOf(list);
  if (RefData::HasRows(list)) {
    d->SetCaption(QStringLiteral("Просмотр данных о позиции"));
    d->SetTag(3);
    d->LoadRecord(list, false);
    d->ShowModal();
    d->RestRequestQueries();
    RefData::GoToPlace(list, place);
  }
}

// ---- delete and accept ----------------------------------------------------------------------------------------

void TForm45::Button3Click(TObject*) {
  if (!FollowDateBox()) return;
  SelectCurrentQuery();
  TADOQuery* list = CurrentQuery;
  if (!RefData::HasRows(list) || OkMark(list) == Accepted) return;
  const RefData::TRowAsRead row = RefData::RowAsRead(list);
  if (!RefData::Ask(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление"))) {
    ReopenKeepingSort(list);
    return;
  }
  // The record as the list showed it, and its time-sheet cell, change together or not at all; the cell is the
  // deleted record's own.
  const RefData::TRowWrite done = ShopDay::DeleteShiftRecord(row);
  ReopenKeepingSort(list);
  if (done != RefData::TRowWrite::Done) {
    if (done == RefData::TRowWrite::Changed) list->Locate(QStringLiteral("id"), Variant(row.Id), TLocateOptions());
    RefData::TellRowNotDeleted(done);
  }
}

void TForm45::AddToAccept(TDataSet* List, std::vector<TAcceptRow>& Rows) {
  if (OkMark(List) == Accepted) return;
  const auto text = [List](const char16_t* Field) {
    const String name = QString::fromUtf16(Field);
    return List->FindField(name) ? RefData::TrimmedField(List, name) : String();
  };
  String caption = text(u"fio");
  if (const String product = text(u"marka"); !product.isEmpty()) caption += QStringLiteral(" — ") + product;
  if (const String operation = text(u"vid"); !operation.isEmpty()) caption += QStringLiteral(", ") + operation;
  Rows.push_back({RefData::IntField(List, QStringLiteral("id")), caption});
}

void TForm45::AcceptRows(TADOQuery* List, const RefData::TListPlace& Current, const std::vector<TAcceptRow>& Rows) {
  String lacking;
  for (const TAcceptRow& row : Rows) {
    smena_gds_use_cnt->Close();
    smena_gds_use_cnt->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(row.Id);
    smena_gds_use_cnt->Open();
    const Integer materials = smena_gds_use_cnt->FieldByName(QStringLiteral("id_cnt"))->AsInteger();
    smena_gds_use_cnt->Close();
    if (materials > 0) {
      ShopDay::AcceptShiftRecord(row.Id, smena_accept_row);
    } else {
      lacking += QStringLiteral("\n") + row.Caption;
    }
  }
  ReopenKeepingSort(List);
  RefData::GoToPlace(List, Current);
  // One box for all: which records stay unaccepted and why.
  if (!lacking.isEmpty()) RefData::ShowError(QStringLiteral("Не заведен расход ТМЦ!\n") + lacking);
}

void TForm45::Button5Click(TObject*) {
  if (!FollowDateBox()) return;
  SelectCurrentQuery();
  TADOQuery* list = CurrentQuery;
  if (!RefData::HasRows(list)) return;
  const RefData::TListPlace current = RefData::PlaceOf(list);
  // The rows to accept are read first: the bookmarks belong to the list as it is now.
  std::vector<TAcceptRow> rows;
  TBookmarkListEh* selected =
      DBGrid2->DataSource() && DBGrid2->DataSource()->DataSet() == list ? DBGrid2->SelectedRows() : nullptr;
  if (selected && selected->Count() > 0) {
    for (Integer i = 0; i < selected->Count(); ++i) {
      list->GotoBookmark(selected->Items(i));
      AddToAccept(list, rows);
    }
  } else {
    AddToAccept(list, rows);
  }
  AcceptRows(list, current, rows);
}

void TForm45::Button6Click(TObject*) {
  if (!FollowDateBox()) return;
  SelectCurrentQuery();
  TADOQuery* list = CurrentQuery;
  if (!list->Active()) return;
  const RefData::TListPlace current = RefData::PlaceOf(list);
  TDBGridOptions options = DBGrid2->Options();
  DBGrid2->SetOptions(options >> dgAlwaysShowSelection);
  auto restore = ScopeGuard([&] { DBGrid2->SetOptions(DBGrid2->Options() << dgAlwaysShowSelection); });
  std::vector<TAcceptRow> rows;
  const Integer count = list->RecordCount();
  list->First();
  for (Integer i = 0; i < count && !list->Eof(); ++i) {
    AddToAccept(list, rows);
    list->Next();
  }
  AcceptRows(list, current, rows);
}

void TForm45::Button8Click(TObject*) {
  const double shown = FListDay.Val;
  if (!FollowDateBox()) return;
  if (FListDay.Val != shown) return;  // the lists of the day typed are read already
  auto cursor = WaitCursor();
  ReadShiftsAgain();
}

void TForm45::Button7Click(TObject*) {
  if (!FollowDateBox()) return;
  const TDateTime day = FListDay;
  Form19->SelectMonth(MonthOf(day), YearOf(day));
  Form19->ComboBox1Change(Form19->ComboBox1);
  Form19->ShowModal();
  DataModule6->H_Tabel_1->Close();
  DataModule6->H_Tabel_2->Close();
  DataModule6->H_Tabel_3->Close();
}
