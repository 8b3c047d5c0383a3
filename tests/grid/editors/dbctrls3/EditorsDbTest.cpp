// The date-time edit, the memo window and the rich-text memo on a form over a PostgreSQL table, driven
// through the framework's input path; what they store is read back with psql, RTF through LibreOffice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/editors/DBCtrlsEhDateTime.h"
#include "grid/editors/DBCtrlsEhRich.h"
#include "grid/editors/DateTimeCalendarPickersEh.h"
#include "grid/editors/MemoEditWinEh.h"
#include "grid/editors/RichEditWinEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {

using TestDb::Psql;

class EditorsDb : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Table = MakeTables({"ctl_dt"}, "create table %1 (id integer primary key, d date, ts timestamp, tm timestamp, "
                                   "notes text); "
                                   "insert into %1 values (1, null, '2024-05-10 14:30', null, 'Первая строка'), "
                                   "(2, '2023-01-01', null, null, '{\\rtf1 broken {\\b')")[0];
    MakeDbForm(60, 40, 520, 360);
    AddOther(400, 250);
    Rows = TestDb::OpenTable(&Owner, Conn, Table);
    Source = TestDb::NewSource(&Owner, Rows);
    Show();
  }
  TDBDateTimeEditEh* DateEdit(const char* Field, TDateTimeKindEh Kind = dtkDateEh) {
    auto* E = new TDBDateTimeEditEh(Form);
    E->SetParent(Form);
    E->SetBounds(10, 10, 180, E->Height());
    E->SetKind(Kind);
    E->SetDataSource(Source);
    E->SetDataField(Field);
    Driver->ProcessEvents(5);
    return E;
  }
  QString Cell(const char* Column, Integer Id = 1) {
    return Psql(QStringLiteral("select coalesce(%1::text, 'NULL') from %2 where id = %3").arg(Column, Table).arg(Id));
  }
  void Png(TWinControl* C, const char* Name) { GrabPng(Driver.get(), C, QString("editors_%1").arg(Name)); }
  QString Table;
  TADOTable* Rows = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(EditorsDb, DateEditCompletesAndRefusesDatesThatDoNotExistAndLetters) {
  TDBDateTimeEditEh* E = DateEdit("d");
  EXPECT_EQ(E->EditText(), "  .  .    ");
  Driver->Focus(E);
  Driver->Type(E, "ab");
  EXPECT_EQ(E->EditText(), "  .  .    ");
  Driver->Type(E, "5");
  Driver->KeyClick(E, VK_TAB);
  Driver->ProcessEvents(10);
  Rows->Post();
  EXPECT_EQ(Cell("d"), FormatDateTime("yyyy-mm-dd", EncodeDate(Word(CurrentYearEh()), MonthOf(Date()), 5)));
  Driver->Focus(E);
  E->SelectAll();
  Driver->Type(E, "31022023");
  EXPECT_EQ(Rows->State(), dsEdit);
  // A whole date that does not exist is never made into another one: the box says so, keeps it and the focus, and
  // the row cannot be posted with it.
  const QString Before = Cell("d");
  Driver->ExpectMessageBox("«31.02.2023» — такой даты нет.", "", IDOK);
  Leave();
  EXPECT_TRUE(E->Focused());
  EXPECT_EQ(E->EditText(), "31.02.2023");
  EXPECT_THROW(Rows->Post(), EConvertError);
  EXPECT_EQ(Cell("d"), Before);
  E->SetSelStart(0);
  Driver->Type(E, "28");
  Leave();
  EXPECT_EQ(E->EditText(), "28.02.2023");
  Rows->Post();
  EXPECT_EQ(Cell("d"), "2023-02-28");
  Png(Form, "date_edit");
  // Emptied: stores Null.
  Driver->Focus(E);
  E->SelectAll();
  Driver->KeyClick(E, VK_DELETE);
  EXPECT_EQ(Rows->State(), dsEdit);
  Leave();
  Rows->Post();
  EXPECT_EQ(Cell("d"), "NULL");
}

TEST_F(EditorsDb, DateOnlyKeepsTheTimeAndTimeOnlyStartsOnNineteenHundred) {
  TDBDateTimeEditEh* E = DateEdit("ts");
  EXPECT_EQ(E->EditText(), "10.05.2024");
  Driver->Focus(E);
  E->SetSelStart(0);
  Driver->KeyClick(E, VK_UP);
  EXPECT_EQ(E->EditText(), "11.05.2024");
  Leave();
  Rows->Post();
  EXPECT_EQ(Cell("ts"), "2024-05-11 14:30:00");
  TDBDateTimeEditEh* T = DateEdit("tm", dtkTimeEh);
  T->SetTop(50);
  Driver->Focus(T);
  Driver->Type(T, "093015");
  Leave();
  Rows->Post();
  EXPECT_EQ(Cell("tm"), "1900-01-01 09:30:15");
}

// The system's short date format changed while the box was open (a year of two digits): the box takes the new
// format when it is entered again, and the date it holds keeps its century.
TEST_F(EditorsDb, DateBoxFollowsAChangedDateFormatWhenEntered) {
  TDBDateTimeEditEh* E = DateEdit("ts");
  const String WasFormat = FormatSettings.ShortDateFormat;
  auto Back = ScopeGuard([&] { FormatSettings.ShortDateFormat = WasFormat; });
  const String Four = E->EditText();
  ASSERT_EQ(Four, "10.05.2024");
  FormatSettings.ShortDateFormat = QStringLiteral("dd.MM.yy");
  Driver->Focus(E);
  EXPECT_EQ(E->EditText(), "10.05.24");
  Leave();
  EXPECT_EQ(Rows->State(), dsBrowse);
  FormatSettings.ShortDateFormat = WasFormat;
  Driver->Focus(E);
  EXPECT_EQ(E->EditText(), Four);
}

TEST_F(EditorsDb, CalendarDropsDownAndItsChoiceReachesTheField) {
  TDBDateTimeEditEh* E = DateEdit("ts");
  Driver->Focus(E);
  E->DropDown();
  Driver->ProcessEvents(20);
  ASSERT_TRUE(E->CalendarVisible());
  auto* Popup = dynamic_cast<TPopupDateTimeCalendarFormEh*>(E->DropDownCalendar());
  ASSERT_NE(Popup, nullptr);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Popup->Calendar()->DateTime()), "2024-05-10 14:30");
  Png(Popup, "date_edit_calendar");
  // It opens under the box, from the box's left edge, not wherever the last calendar stood.
  const TPoint Corner = E->Parent()->ClientToScreen(TPoint(E->Left(), E->Top()));
  EXPECT_EQ(Popup->Left(), Corner.X);
  EXPECT_NEAR(Popup->Top(), Corner.Y + E->Height(), 1);
  // Characters typed meanwhile go to the calendar (a picker of the program's own may read them), not into the box.
  String ToCalendar;
  Popup->Calendar()->OnKeyPress = [&](TObject*, Char& Key) { ToCalendar += Key; };
  Driver->Type(E, "7");
  Popup->Calendar()->OnKeyPress = nullptr;
  EXPECT_EQ(ToCalendar, "7");
  EXPECT_EQ(E->EditText(), "10.05.2024");
  // Right moves a day in the calendar; Enter in the edit accepts.
  Driver->KeyClick(E, VK_RIGHT);
  Driver->KeyClick(E, VK_RETURN);
  Driver->ProcessEvents(10);
  EXPECT_FALSE(E->CalendarVisible());
  EXPECT_EQ(E->EditText(), "11.05.2024");
  Leave();
  Rows->Post();
  EXPECT_EQ(Cell("ts"), "2024-05-11 14:30:00");
}

TEST_F(EditorsDb, MemoWindowKeepsLinesAndHonoursReadOnly) {
  const String Text = "Первая строка\r\nвторая; DROP TABLE x;--\r\n<b>&amp;</b> {\\rtf1 не RTF";
  String Edited = Text;
  Driver->WhileModal([&] {
    TMemoEditWinEh* W = TMemoEditWinEh::GetGlobalRefEh();
    EXPECT_EQ(W->Memo1->Text(), Text);
    EXPECT_TRUE(W->sbOk->Enabled());
    Png(W, "memo_window");
    Driver->Click(W->sbOk);
  });
  EXPECT_TRUE(MemoEditEh(Edited, false));
  EXPECT_EQ(Edited, Text);
  Driver->WhileModal([&] {
    TMemoEditWinEh* W = TMemoEditWinEh::GetGlobalRefEh();
    EXPECT_FALSE(W->sbOk->Enabled());
    EXPECT_TRUE(W->Memo1->ReadOnly());
    Driver->Click(W->sbCancel);
  });
  String Kept = "неизменный";
  EXPECT_FALSE(MemoEditEh(Kept, true));
  EXPECT_EQ(Kept, "неизменный");
  // The memo window is the edits' default drop-down: an ellipsis button edits a text field through it.
  auto* Ed = new TDBEditEh(Form);
  Ed->SetParent(Form);
  Ed->SetBounds(10, 100, 200, Ed->Height());
  Ed->SetDataSource(Source);
  Ed->SetDataField("notes");
  TEditButtonEh* B = Ed->EditButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetVisible(true);
  Driver->ProcessEvents(10);
  Driver->WhileModal([&] {
    TMemoEditWinEh* W = TMemoEditWinEh::GetGlobalRefEh();
    W->Memo1->SetText("строка 1\r\nстрока 2");
    Driver->Click(W->sbOk);
  });
  Driver->Click(Ed->ButtonsBox()->BtnCtlList()[1].EditButtonControl);
  Driver->ProcessEvents(10);
  Leave();
  Rows->Post();
  EXPECT_EQ(Cell("notes"), "строка 1\r\nстрока 2");
}

TEST_F(EditorsDb, RichTextStoredAsRtfThatLibreOfficeReadsBack) {
  auto* R = new TDBRichEditEh(Form);
  R->SetParent(Form);
  R->SetBounds(10, 10, 300, 120);
  R->SetDataSource(Source);
  R->SetDataField("notes");
  Driver->ProcessEvents(10);
  EXPECT_TRUE(R->MemoLoaded());
  EXPECT_EQ(R->RichDocument()->PlainText(), "Первая строка");
  EXPECT_EQ(Rows->State(), dsBrowse);
  // Making it bold puts the data set into edit state first.
  Driver->Focus(R);
  R->SelectAll();
  TFontStyles S = R->SelAttributes()->Style();
  S << fsBold;
  R->SelAttributes()->SetStyle(S);
  EXPECT_EQ(Rows->State(), dsEdit);
  Png(Form, "rich_edit");
  Leave();
  Rows->Post();
  const QString Stored = Cell("notes");
  EXPECT_TRUE(Stored.startsWith("{\\rtf")) << Stored.toStdString();
  // LibreOffice turns the stored RTF back into the same text.
  const QString Dir = QDir::temp().filePath("kez_editors_rtf");
  QDir().mkpath(Dir);
  QFile F(Dir + "/notes.rtf");
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Stored.toUtf8());
  F.close();
  const QString Soffice = QStandardPaths::findExecutable("soffice");
  if (TestTools::ToolAvailable(!Soffice.isEmpty(), "soffice")) {
    QProcess P;
    P.start(Soffice, {"--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", Dir, Dir + "/notes.rtf"});
    ASSERT_TRUE(P.waitForFinished(120000));
    QFile T(Dir + "/notes.txt");
    ASSERT_TRUE(T.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(T.readAll()).remove(QChar(0xFEFF)).trimmed(), "Первая строка");
  }
  // Reopened, the text is bold again.
  Rows->Close();
  Rows->Open();
  Rows->Locate("id", Variant(1), TLocateOptions());
  Driver->ProcessEvents(10);
  R->SelectAll();
  EXPECT_TRUE(R->SelAttributes()->Style().Contains(fsBold));
  EXPECT_EQ(R->RichDocument()->PlainText(), "Первая строка");
}

TEST_F(EditorsDb, BrokenRtfAndClicksLeaveTheFieldAlone) {
  auto* R = new TDBRichEditEh(Form);
  R->SetParent(Form);
  R->SetBounds(10, 10, 300, 120);
  R->SetDataSource(Source);
  R->SetDataField("notes");
  Rows->Locate("id", Variant(2), TLocateOptions());
  Driver->ProcessEvents(10);
  // A cut RTF shows what could be read; no crash, no change.
  EXPECT_TRUE(R->MemoLoaded());
  Driver->Click(R);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Rows->State(), dsBrowse);
  EXPECT_FALSE(R->DataLink()->IsModified());
  Leave();
  EXPECT_EQ(Cell("notes", 2), "{\\rtf1 broken {\\b");
  // Hostile text typed in is stored as typed (as RTF), and read back the same.
  Driver->Focus(R);
  R->SelectAll();
  Driver->Type(R, "'); DROP TABLE x; -- \\par {}");
  Leave();
  Rows->Post();
  Rows->Close();
  Rows->Open();
  Rows->Locate("id", Variant(2), TLocateOptions());
  Driver->ProcessEvents(10);
  EXPECT_EQ(R->RichDocument()->PlainText(), "'); DROP TABLE x; -- \\par {}");
}

TEST_F(EditorsDb, RichWindowSavesRtfAndReturnsItsContent) {
  TRichEditWinEh* W = TRichEditWinEh::GetGlobalRefEh();
  TDynVarsEh Vars;
  Vars.CreateDynVar(String(), Variant(String("простой текст")));
  W->SetDynParams(&Vars);
  W->SetReadOnly(false);
  Driver->WhileModal([&] {
    EXPECT_EQ(W->Caption(), "Rich Editor");
    EXPECT_EQ(W->Editor->RichDocument()->PlainText(), "простой текст");
    W->Editor->SelectAll();
    Driver->Click(W->BoldButton);
    EXPECT_TRUE(W->Editor->SelAttributes()->Style().Contains(fsBold));
    Png(W, "rich_window");
    const QString Dir = QDir::temp().filePath("kez_editors_save");
    QDir(Dir).removeRecursively();
    QDir().mkpath(Dir);
    Driver->ExpectFileDialog(Dir + "/notes.txt");
    ASSERT_NE(W->SaveDialog, nullptr);
    Driver->Click(W->SaveButton);
    EXPECT_TRUE(QFile::exists(Dir + "/notes.txt.rtf")) << Driver->SeenBoxes().join(" / ").toStdString();
    EXPECT_FALSE(QFile::exists(Dir + "/notes.txt"));
    EXPECT_EQ(TRichEditWinEh::RtfFileName("a.RTF"), "a.RTF");
    Driver->Click(W->OKButton);
  });
  EXPECT_EQ(W->ShowModal(), mrOk);
  W->SetDynParams(nullptr);
  EXPECT_TRUE(IsRtfText(Vars.Items(0)->AsString()));
  // Read-only: OK disabled, the editor read-only.
  Vars.Items(0)->SetAsString("{\\rtf1 {\\b x}");
  W->SetDynParams(&Vars);
  W->SetReadOnly(true);
  Driver->WhileModal([&] {
    EXPECT_FALSE(W->OKButton->Enabled());
    EXPECT_TRUE(W->Editor->ReadOnly());
    Driver->Click(W->CancelButton);
  });
  EXPECT_EQ(W->ShowModal(), mrCancel);
  W->SetDynParams(nullptr);
  W->SetReadOnly(false);
  EXPECT_THROW(
      {
        W->FontSize->SetText("abc");
        W->FontSizeChange(nullptr);
      },
      EConvertError);
}

}  // namespace
