/*
 * Shows a month of hours in three grids and lets the user rebuild, print or export it. A change in
 * the month or year box reloads the three shift queries of DataModule6, unless Selecting says that
 * the code itself is setting the boxes. A rebuild closes those queries, runs
 * ShopDay::RebuildTimeSheet and opens them again at their old rows. Printing and export share
 * Form15's own query, which MonthQuery closes and sets for the chosen month first.
 */
#include "app/shared/ShopDay.h"
#include "app/timesheet/TimeSheetForm.h"

#include "app/shared/ExcelWorkbook.h"
#include "app/shared/RefDataForms.h"
#include "app/timesheet/TimeSheetReport.h"
#include "app/shared/UserRights.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"

TForm19* Form19 = nullptr;

IMPLEMENT_CLASS(TForm19, TForm)
PUBLISHED_BEGIN(TForm19)
  PUBLISH_COMPONENT(PageControl1);
  PUBLISH_COMPONENT(TabSheet1);
  PUBLISH_COMPONENT(TabSheet2);
  PUBLISH_COMPONENT(TabSheet3);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(PB);
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_COMPONENT(DBGrid2);
  PUBLISH_COMPONENT(DBGrid3);
  PUBLISH_COMPONENT(Panel2);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(ComboBox1);
  PUBLISH_COMPONENT(ComboBox2);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(DataSource3);
  PUBLISH_COMPONENT(dt);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(DBGrid1DrawColumnCell);
  PUBLISH_METHOD(ComboBox1Change);
  PUBLISH_METHOD(Button5Click);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button6Click);
  PUBLISH_METHOD(Button2Click);
PUBLISHED_END

namespace {
constexpr int FirstYear = 2007;
constexpr int TotalColumn = 32;

// Shift runs 1..3: shift 1 gives q[0] and shift 3 gives q[2].
TADOQuery* ShiftQuery(int Shift) {
  TADOQuery* const q[] = {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3};
  return q[Shift - 1];
}
}  // namespace

void TForm19::FormCreate(TObject*) {
  PrepareAppWindow(this);
  // The years from the first year of the shop's records to next year; a later year is added when chosen.
  Selecting = true;
  auto selected = ScopeGuard([this] { Selecting = false; });
  TStrings* years = ComboBox2->Items();
  years->Clear();
  const int next = YearOf(Now()) + 1;
  for (int y = FirstYear; y <= next; ++y) years->Add(QString::number(y));
  // Both indexes are set while Selecting is still true, so creating the window loads nothing.
  ComboBox1->SetItemIndex(0);
  ComboBox2->SetItemIndex(0);
}

void TForm19::FormActivate(TObject*) {
  Button2->SetCaption(QStringLiteral("Excel"));
  // Rebuilding writes the month: only for those who may change shift records (the server refuses the others).
  Button1->SetEnabled(Warehouse::MayChangeRecords());
}

void TForm19::FormClose(TObject*, TCloseAction&) {
  // Shown modally, closing again only sets the modal result; shown any other way it would call itself back
  // without end.
  if (FormState().Contains(fsModal)) Close();
}

// With nothing chosen ItemIndex is -1, so this gives 0, which ComboBox1Change refuses to load.
int TForm19::Month() const { return ComboBox1->ItemIndex() + 1; }

int TForm19::Year() const { return ComboBox2->Text().toInt(); }

void TForm19::SelectMonth(int AMonth, int AYear) {
  Selecting = true;
  auto selected = ScopeGuard([this] { Selecting = false; });
  ComboBox1->SetItemIndex(AMonth - 1);
  TStrings* years = ComboBox2->Items();
  const String text = QString::number(AYear);
  Integer i = years->IndexOf(text);
  // A missing year goes before the first larger one: with 2007..2025 listed, 2030 goes to the end
  // and 2005 to index 0.
  if (i < 0) {
    i = 0;
    while (i < years->Count() && years->Strings(i).toInt() < AYear) ++i;
    years->Insert(i, text);
  }
  ComboBox2->SetItemIndex(i);
}

void TForm19::ComboBox1Change(TObject*) {
  if (Selecting) return;
  const int m = Month(), y = Year();
  if (m < 1 || y < 1) return;
  TDBGridEh* const grids[] = {DBGrid1, DBGrid2, DBGrid3};
  const int days = MonthDays(Word(y), Word(m));
  // 1 = Sunday .. 7 = Saturday.
  const int w = DayOfTheWeek(EncodeDate(Word(y), Word(m), 1)) % 7 + 1;
  for (int s = 1; s <= 3; ++s) {
    TADOQuery* q = ShiftQuery(s);
    q->Close();
    q->Parameters()->ParamByName(QStringLiteral("mnth"))->SetValue(m);
    q->Parameters()->ParamByName(QStringLiteral("yea"))->SetValue(y);
    q->Open();
    TDBGridColumnsEh* cols = grids[s - 1]->Columns();
    for (int i = 1; i <= days && i < cols->Count(); ++i) {
      TColumnEh* c = cols->Items(i);
      // The result is 1 for a Saturday and 2 for a Sunday. For a month starting on a Saturday w is
      // 7: day 1 gives 8 % 7 = 1 and day 2 gives 2, both red, while day 3 gives 3.
      const int d = (w + i) % 7;
      const TColor color = d == 1 || d == 2 ? clRed : clWindowText;
      c->Font()->SetColor(color);
      c->Title()->Font()->SetColor(color);
      // Undoes what a shorter month left: after a 28-day February, columns 29..31 are still
      // read-only.
      c->SetReadOnly(false);
    }
    // Days the month lacks, such as 31 in April: text in the window colour disappears against the
    // background. Read-only is also the mark by which DBGrid1DrawColumnCell knows these columns.
    for (int i = days + 1; i <= 31 && i < cols->Count(); ++i) {
      TColumnEh* c = cols->Items(i);
      c->SetReadOnly(true);
      c->Font()->SetColor(clWindow);
      c->Title()->Font()->SetColor(clSilver);
    }
  }
}

// Styles a cell by its hours before the default drawing: 0 is silver, 8 is bold, more than 8 is
// bold on green, and 1..7 stay as they come. Red set for a weekend is kept. Cells in the highlight
// text colour are passed over, so a selected cell keeps its own look.
void TForm19::DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                    TGridDrawState State) {
  auto* grid = dynamic_cast<TDBGridEh*>(Sender);
  if (!grid) return;
  TCanvas* c = grid->Canvas();
  TField* f = Column ? Column->Field() : nullptr;
  if (DataCol != 0 && DataCol != TotalColumn && c->Font()->Color() != clHighlightText && f) {
    const int v = f->IsNull() ? 0 : f->AsInteger();
    TFont* font = c->Font();
    const bool red = font->Color() == clRed;
    if (v == 0) {
      if (!red) font->SetColor(clSilver);
      if (Column->ReadOnly()) font->SetColor(clWindow);
    } else if (v == 8) {
      font->SetStyle(font->Style() << fsBold);
      if (!red) font->SetColor(clWindowText);
    } else if (v > 8) {
      font->SetStyle(font->Style() << fsBold);
      c->Brush()->SetColor(clMoneyGreen);
    }
  }
  grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TForm19::Button5Click(TObject*) {
  for (int s = 1; s <= 3; ++s) RefData::Reopen(ShiftQuery(s));
}

void TForm19::RebuildMonth() {
  const int m = Month(), y = Year();
  RefData::TListPlace places[3];
  for (int s = 1; s <= 3; ++s) {
    // The place is taken before Close, as a closed query has no current row.
    places[s - 1] = RefData::PlaceOf(ShiftQuery(s));
    ShiftQuery(s)->Close();
  }
  dt->Close();
  PB->SetMax(MonthDays(Word(y), Word(m)));
  PB->SetPosition(1);
  PB->SetVisible(true);
  // Set up before the rebuild, so the bar is hidden and the lists come back even if
  // RebuildTimeSheet throws. They open with the parameters they already had.
  auto reopen = ScopeGuard([&] {
    PB->SetVisible(false);
    for (int s = 1; s <= 3; ++s) {
      ShiftQuery(s)->Open();
      RefData::GoToPlace(ShiftQuery(s), places[s - 1]);
    }
  });
  ShopDay::RebuildTimeSheet(m, y);
  PB->SetPosition(PB->Max());
}

void TForm19::Button1Click(TObject*) {
  if (Warehouse::MayChangeRecords()) RebuildMonth();
}

TADOQuery* TForm19::MonthQuery() {
  TADOQuery* q = Form15->H_Tabel;
  q->Close();
  q->Parameters()->ParamByName(QStringLiteral("mnth"))->SetValue(Month());
  q->Parameters()->ParamByName(QStringLiteral("yea"))->SetValue(Year());
  return q;
}

void TForm19::Button6Click(TObject*) {
  MonthQuery();
  Reports::PreviewLayout(Form15, ComboBox1->Text() + u' ' + ComboBox2->Text() + QStringLiteral(" г."));
}

void TForm19::Button2Click(TObject*) {
  const int y = Year();
  TADOQuery* H_Tabel = MonthQuery();
  H_Tabel->Open();
  auto closeQuery = ScopeGuard([&] { H_Tabel->Close(); });
  if (ExcelOpen(String()) == -1) {
    Screen->SetCursor(crDefault);
    return;
  }
  ExcelSetVisible(false);
  const String count = QString::number(H_Tabel->RecordCount());
  Button2->SetCaption(QStringLiteral("Excel (0 из ") + count + u')');
  H_Tabel->First();
  ExcelWriteCellFormatted(1, 1, 1, ComboBox1->Text() + u' ' + QString::number(y), true, true, true);
  ExcelWriteCellFormatted(1, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true);
  // The second and third arguments are column and row: day 1 is in column 2, day 31 in column 32,
  // the total in 33.
  for (int i = 1; i <= 31; ++i) ExcelWriteCellFormatted(1, i + 1, 2, QString::number(i), false, true, true);
  ExcelWriteCellFormatted(1, 33, 2, QStringLiteral("Итого"), true, true, true);
  // k is the sheet row, below two heading rows. After the first worker k is 4, so the caption
  // shows k - 3 = 1.
  int k = 3;
  while (!H_Tabel->Eof()) {
    ExcelWriteCellFormatted(1, 1, k, H_Tabel->FieldByName(QStringLiteral("fio"))->AsString(), true, true, false);
    long long total = 0;
    // The 31 day fields are read whatever the month's length, so the query has to return
    // sd1..sd31; a null counts as 0.
    for (int i = 1; i <= 31; ++i) {
      TField* f = H_Tabel->FieldByName(QStringLiteral("sd%1").arg(i));
      const long long v = f->IsNull() ? 0 : f->AsLargeInt();
      total += v;
      ExcelWriteCellFormatted(1, i + 1, k, QString::number(v), false, true, false);
    }
    ExcelWriteCellFormatted(1, 33, k, QString::number(total), false, true, false);
    H_Tabel->Next();
    ++k;
    Button2->SetCaption(QStringLiteral("Excel (%1 из %2)").arg(k - 3).arg(count));
    Application->ProcessMessages();
  }
  ExcelSetVisible(true);
}
