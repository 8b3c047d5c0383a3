// Edits, memos and masked edits: typing through the key pipeline, the mask grammar and validation.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>
#include <QImage>
#include <QWidget>

#include "framework/controls/ComCtrlsRich.h"
#include "framework/controls/Grids.h"
#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "tests/framework/stdctrls/StdFixture.h"

namespace {
class EditsTest : public StdCtrlsFixture {};

TEST_F(EditsTest, TypingPassesThroughKeyEventsThatMayChangeOrSwallowKeys) {
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  QStringList changes;
  e->OnChange = [&](TObject*) { changes << e->Text(); };
  e->OnKeyPress = [](TObject*, Char& Key) {
    if (Key == QLatin1Char('b')) Key = QLatin1Char('B');
    if (Key == QLatin1Char('x')) Key = QChar();
  };
  ShowForm();
  Driver->Focus(e);
  Driver->Type(QStringLiteral("abxc"));
  EXPECT_EQ(e->Text(), QStringLiteral("aBc"));
  EXPECT_EQ(changes, (QStringList{"a", "aB", "aBc"}));
  EXPECT_TRUE(e->Modified());

  // A key-down handler that zeroes every key: caret keys and Delete do nothing, while characters and
  // Backspace (which come as characters) still edit.
  e->OnKeyDown = [](TObject*, Word& Key, TShiftState) { Key = 0; };
  Driver->KeyClick(VK_HOME);
  Driver->KeyClick(VK_DELETE);
  EXPECT_EQ(e->Text(), QStringLiteral("aBc"));
  Driver->KeyClick(VK_BACK);
  EXPECT_EQ(e->Text(), QStringLiteral("aB"));
  Driver->Type(QStringLiteral("d"));
  EXPECT_EQ(e->Text(), QStringLiteral("aBd"));

  // Text set by code fires OnChange and is not a modification by the user.
  changes.clear();
  e->SetText(QStringLiteral("новый"));
  EXPECT_EQ(changes, QStringList{"новый"});
  EXPECT_FALSE(e->Modified());
}

TEST_F(EditsTest, RichEditIsReachedByTabAndReportsTypedChanges) {
  // A rich-text box among the form's boxes: Tab moves into it from the box before, and what the user types there
  // is reported as changes, as a plain box reports them.
  auto* before = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  auto* rich = Add<TRichEdit>(Form, Bounds(10, 40, 200, 80));
  int changes = 0;
  rich->OnChange = [&](TObject*) { ++changes; };
  ShowForm();
  Driver->Focus(before);
  Driver->KeyClick(VK_TAB);
  ASSERT_TRUE(rich->Focused());
  Driver->Type(QStringLiteral("Смена"));
  EXPECT_EQ(rich->Lines()->Text().trimmed(), QStringLiteral("Смена"));
  EXPECT_EQ(changes, 5);
}

TEST_F(EditsTest, KeypadDigitsTypeDigitsAndComeAsKeypadKeys) {
  // The number pad is where a shop's clerk types numbers: each digit goes in, and a key handler tells it from the
  // digit row by its key code.
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  QList<Word> keys;
  e->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { keys << Key; };
  ShowForm();
  Driver->Focus(e);
  QList<Word> expected;
  for (int d = 0; d <= 9; ++d) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + d), Qt::KeypadModifier);
    expected << Word(VK_NUMPAD0 + d);
  }
  EXPECT_EQ(e->Text(), QStringLiteral("0123456789"));
  EXPECT_EQ(keys, expected);
}

TEST_F(EditsTest, TheCaretOfAnEditFollowsWhatIsTyped) {
  // Where a drop-down or a hint opens next to the text cursor: the caret moves right as the user types, and sits
  // inside the box.
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  ShowForm();
  Driver->Focus(e);
  TPoint before, after;
  ASSERT_TRUE(GetCaretPos(&before));
  Driver->Type(QStringLiteral("Иванов"));
  ASSERT_TRUE(GetCaretPos(&after));
  EXPECT_GT(after.X, before.X + 20);
  EXPECT_EQ(after.Y, before.Y);
  EXPECT_LT(after.X, e->ClientWidth());
  EXPECT_GE(after.Y, 0);
  EXPECT_LT(after.Y, e->ClientHeight());
}

TEST_F(EditsTest, EditPropertiesShapeWhatTypingDoes) {
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  ShowForm();
  Driver->Focus(e);
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    const char* Typed;
    const char* Expected;
  } cases[] = {
      {"max length", [&] { e->SetMaxLength(3); }, "abcdef", "abc"},
      {"upper case", [&] { e->SetCharCase(ecUpperCase); }, "abc", "ABC"},
      {"numbers only", [&] { e->SetNumbersOnly(true); }, "1a2b3", "123"},
      {"read only", [&] { e->SetReadOnly(true); }, "abc", ""},
  };
  for (const auto& c : cases) {
    e->SetMaxLength(0);
    e->SetCharCase(ecNormal);
    e->SetNumbersOnly(false);
    e->SetReadOnly(false);
    e->SetText(String());
    c.Setup();
    Driver->Type(QString::fromUtf8(c.Typed));
    EXPECT_EQ(e->Text(), QString::fromUtf8(c.Expected)) << c.Name;
  }
  // A text set by code is not cut to MaxLength (only typing is limited).
  e->SetReadOnly(false);
  e->SetMaxLength(2);
  e->SetText(QStringLiteral("длинный"));
  EXPECT_EQ(e->Text(), QStringLiteral("длинный"));
}

TEST_F(EditsTest, SelectionAndClipboardGoThroughTheEditMessages) {
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  e->SetText(QStringLiteral("Привет, мир"));
  // Before the window exists the selection is kept by the control.
  e->SetSelStart(8);
  e->SetSelLength(3);
  EXPECT_EQ(e->SelText(), QStringLiteral("мир"));
  // Showing the form focuses the edit, and AutoSelect selects the whole text.
  ShowForm();
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(e->SelText(), e->Text());
  e->SetSelStart(8);
  e->SetSelLength(3);
  e->SetSelText(QStringLiteral("всем"));
  EXPECT_EQ(e->Text(), QStringLiteral("Привет, всем"));
  e->Perform(EM_SETSEL, 0, 6);
  EXPECT_EQ(e->SelText(), QStringLiteral("Привет"));
  e->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Привет"));

  // Ctrl+V becomes WM_PASTE, which a subclass can take over; without it the clipboard's first line goes in.
  int pastes = 0;
  auto old = e->WindowProc;
  e->WindowProc = [&](TMessage& M) {
    if (M.Msg == WM_PASTE && pastes++ == 0) return;  // the first paste is swallowed
    old(M);
  };
  QApplication::clipboard()->setText(QStringLiteral("Здравствуй\nещё строка"));
  e->Perform(EM_SETSEL, 0, 6);
  Driver->KeyClick(Word('V'), TShiftState{ssCtrl});
  EXPECT_EQ(e->Text(), QStringLiteral("Привет, всем"));
  Driver->KeyClick(Word('V'), TShiftState{ssCtrl});
  EXPECT_EQ(pastes, 2);
  EXPECT_EQ(e->Text(), QStringLiteral("Здравствуй, всем"));
  e->WindowProc = old;
}

// An edit whose window wraps its words.
class TWrapEdit : public TEdit {
 public:
  explicit TWrapEdit(TComponent* AOwner) : TEdit(AOwner) { SetAutoSize(false); }
  bool Wrap = true;

 protected:
  // A multi-line window without horizontal scrolling wraps.
  void CreateParams(TCreateParams& Params) override {
    TEdit::CreateParams(Params);
    Params.Style |= 0x0004;
    if (Wrap) Params.Style &= ~DWORD(0x0080);
  }
};

// How many separate bands of rows hold dark (text) pixels.
int TextBands(TWinControl* C) {
  const QImage Img = C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int Bands = 0;
  bool In = false;
  for (int Y = 3; Y < Img.height() - 3; ++Y) {
    bool Dark = false;
    for (int X = 3; X < Img.width() - 3 && !Dark; ++X) Dark = qGray(Img.pixel(X, Y)) < 100;
    if (Dark && !In) ++Bands;
    In = Dark;
  }
  return Bands;
}

TEST_F(EditsTest, WrappingEditShowsLinesAndEditsOneText) {
  auto* e = Add<TWrapEdit>(Form, Bounds(10, 10, 120, 90));
  const QString T = QStringLiteral("один два три четыре пять шесть семь");
  e->SetText(T);
  ShowForm();
  Driver->Focus(e);
  e->SetSelStart(0);
  Driver->ProcessEvents(10);
  // The words go on in further lines, broken at blanks.
  const TPoint First = e->PosFromChar(0);
  Integer Second = 0;
  while (Second < T.size() && e->PosFromChar(Second).Y == First.Y) ++Second;
  ASSERT_LT(Second, T.size());
  EXPECT_EQ(T.at(Second - 1), QLatin1Char(' '));
  EXPECT_LE(e->PosFromChar(Second).X, First.X);
  EXPECT_EQ(TextBands(e), e->PosFromChar(T.size() - 1).Y > e->PosFromChar(Second).Y ? 3 : 2);
  e->Widget()->grab().save(QDir::temp().filePath("kez_edit_wrap.png"));
  const Integer LineH = e->PosFromChar(Second).Y - First.Y;
  const TPoint InSecond(e->PosFromChar(Second).X + 1, e->PosFromChar(Second).Y + LineH / 2);
  EXPECT_EQ(e->CharFromPos(InSecond), Second);

  // Caret keys move by shown lines.
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(e->SelStart(), Second);
  Driver->KeyClick(VK_END);
  const Integer EndOfSecond = e->SelStart();
  EXPECT_GT(EndOfSecond, Second);
  EXPECT_EQ(e->PosFromChar(EndOfSecond).Y, e->PosFromChar(Second).Y);
  Driver->KeyClick(VK_HOME);
  EXPECT_EQ(e->SelStart(), Second);
  Driver->KeyClick(VK_UP, TShiftState{ssShift});
  EXPECT_EQ(e->SelText(), T.left(Second));
  Driver->KeyClick(VK_UP);  // nothing above the first line
  EXPECT_EQ(e->SelStart(), 0);

  // The mouse: a click puts the caret under the pointer, a drag selects across lines.
  Driver->ClickAt(e, InSecond);
  EXPECT_EQ(e->SelStart(), Second);
  EXPECT_EQ(e->SelLength(), 0);
  Driver->MouseDown(e, TPoint(First.X + 1, First.Y + LineH / 2));
  Driver->MouseMove(e, InSecond, TShiftState{ssLeft});
  Driver->MouseUp(e, InSecond);
  EXPECT_EQ(e->SelText(), T.left(Second));

  // Typing, undo, read-only and the length limit work on the one text.
  e->SetSelStart(Second);
  Driver->Type(QStringLiteral("X"));
  EXPECT_EQ(e->Text(), T.left(Second) + "X" + T.mid(Second));
  Driver->KeyClick(Word('Z'), TShiftState{ssCtrl});
  EXPECT_EQ(e->Text(), T);
  e->SetReadOnly(true);
  Driver->Type(QStringLiteral("Y"));
  EXPECT_EQ(e->Text(), T);
  e->SetReadOnly(false);
  e->SetMaxLength(T.size() + 1);
  e->SetSelStart(T.size());
  Driver->Type(QStringLiteral("ab"));
  EXPECT_EQ(e->Text(), T + "a");

  // A text longer than the window scrolls so that the caret stays in sight.
  e->SetMaxLength(0);
  e->SetText(T + " " + T + " " + T);
  e->SetSelStart(e->Text().size());
  Driver->ProcessEvents(10);
  const TPoint Caret = e->PosFromChar(e->Text().size());
  EXPECT_GE(Caret.Y, 0);
  EXPECT_LT(Caret.Y + LineH, e->ClientHeight() + 1);
  e->SetSelStart(0);
  EXPECT_EQ(e->PosFromChar(0).Y, First.Y);

  // A window made without wrapping keeps everything on one line.
  e->Wrap = false;
  e->RecreateWnd();
  e->SetText(T);
  Driver->ProcessEvents(10);
  EXPECT_EQ(e->PosFromChar(T.size() - 1).Y, e->PosFromChar(0).Y);
  // The first character stands where the single-line window shows it.
  EXPECT_NEAR(e->PosFromChar(0).X, First.X, 1);
  EXPECT_EQ(TextBands(e), 1);
}

TEST_F(EditsTest, MemoLinesFollowTheTextAndReturnsObeyWantReturns) {
  auto* m = Add<TMemo>(Form, Bounds(10, 10, 200, 100));
  m->Lines()->Add(QStringLiteral("первая"));
  m->Lines()->Add(QStringLiteral("вторая"));
  EXPECT_EQ(m->Text(), QStringLiteral("первая\r\nвторая"));
  EXPECT_EQ(m->Lines()->Count(), 2);
  m->Lines()->SetStrings(1, QStringLiteral("2"));
  m->Lines()->Insert(0, QStringLiteral("0"));
  EXPECT_EQ(m->Lines()->Text(), QStringLiteral("0\r\nпервая\r\n2\r\n"));
  m->SetText(QStringLiteral("a\r\n"));
  EXPECT_EQ(m->Lines()->Count(), 1);  // a final line break starts no line

  auto* ok = Add<TButton>(Form, Bounds(10, 150, 75, 25));
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  Driver->Focus(m);
  // A selection over lines reads with the lines' own breaks.
  m->SetText(QStringLiteral("первая\r\nвторая"));
  m->SelectAll();
  EXPECT_EQ(m->SelText(), QStringLiteral("первая\r\nвторая"));
  m->SetText(String());
  Driver->Type(QStringLiteral("x"));
  Driver->KeyClick(VK_RETURN);
  Driver->Type(QStringLiteral("y"));
  EXPECT_EQ(m->Lines()->Count(), 2);
  EXPECT_EQ(clicks, 0);
  m->SetWantReturns(false);
  Driver->KeyClick(VK_RETURN);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(m->Lines()->Count(), 2);
}

// ---- masks --------------------------------------------------------------------------------------------------
TEST(MaskRoutines, FieldsFormattingAndPadding) {
  EXPECT_TRUE(MaskGetMaskSave(QStringLiteral("!90/90/0000;1;_")));
  EXPECT_FALSE(MaskGetMaskSave(QStringLiteral("000-00;0;_")));
  EXPECT_TRUE(MaskGetMaskSave(QStringLiteral("000")));
  EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("00;1;*")), QChar(u'*'));
  EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("00;1")), QChar(u'_'));
  EXPECT_EQ(MaskGetFldSeparator(QStringLiteral("!90/90/0000;1;_")), 12);
  EXPECT_EQ(MaskGetFldSeparator(QStringLiteral("00\\;00;0")), 7);  // an escaped ";" is a literal
  EXPECT_EQ(MaskGetFldSeparator(QStringLiteral("000")), -1);
  EXPECT_EQ(MaskGetCharType(QStringLiteral("!90/L\\0"), 2), mcMaskOpt);
  EXPECT_EQ(MaskGetCharType(QStringLiteral("!90/L\\0"), 4), mcIntlLiteral);
  EXPECT_EQ(MaskGetCharType(QStringLiteral("!90/L\\0"), 5), mcMask);
  EXPECT_EQ(MaskGetCharType(QStringLiteral("!90/L\\0"), 7), mcLiteral);

  struct TCase {
    const char* Mask;
    const char* Value;
    const char* Formatted;
  } cases[] = {
      {"!90/90/0000;1;_", "1.5.2024", " 1. 5.2024"},
      {"90/90/0000;1;_", "1.5.2024", "1 .5 .2024"},
      {"!90/90/0000;1;_", "31122024", "31.12.2024"},  // no literals in the value: runs take their length
      {"000-00;0;_", "12345", "123-45"},
      {"000-00;0;_", "12", "12 -  "},
      {"!999;0;_", "7", "  7"},
      {"(999) 000-0000;1;_", "(495) 123-4567", "(495) 123-4567"},
      {"", "as is", "as is"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatMaskText(QString::fromUtf8(c.Mask), QString::fromUtf8(c.Value)), QString::fromUtf8(c.Formatted))
        << c.Mask << " / " << c.Value;
  EXPECT_EQ(PadInputLiterals(QStringLiteral("!90/90/0000;1;_"), QStringLiteral("1.5.2024"), QChar(u'_')),
            QStringLiteral("_1._5.2024"));
  EXPECT_EQ(MaskDoFormatText(QStringLiteral("000-00;0;_"), QStringLiteral("12"), QChar(u'_')),
            QStringLiteral("12_-__"));
}

TEST_F(EditsTest, MaskedTypingFollowsTheMaskGrammar) {
  auto* e = Add<TMaskEdit>(Form, Bounds(10, 10, 150, 21));
  ShowForm();
  struct TCase {
    const char* Mask;
    const char* Typed;
    const char* EditText;
    const char* Text;
  } cases[] = {
      {"!90/90/0000;1;_", "01052024", "01.05.2024", "01.05.2024"},
      {"!90/90/0000;1;_", "1", "1_.__.____", " 1.  .    "},
      {"90/90/0000;1;_", "1", "1_.__.____", "1 .  .    "},
      {"000-00;0;_", "12345", "123-45", "12345"},
      {">LL-00;1;_", "ab12", "AB-12", "AB-12"},
      {"<LL>L;1;_", "ABc", "abC", "abC"},
      {"00:00;1; ", "9x3", "93:  ", "93:  "},
      {"\\A00;1;_", "12", "A12", "A12"},
      {"#99;0;_", "-1", "-1_", "-1 "},
      {"LLL;1;_", "a1b", "ab_", "ab "},  // a digit is refused where a letter goes
      {"CCC;1;_", "a 1", "a 1", "a 1"},
  };
  for (const auto& c : cases) {
    e->SetEditMask(QString::fromUtf8(c.Mask));
    e->SetText(String());
    Driver->Focus(e);
    e->SetSelStart(0);
    Driver->Type(QString::fromUtf8(c.Typed));
    EXPECT_EQ(e->EditText(), QString::fromUtf8(c.EditText)) << c.Mask << " / " << c.Typed;
    EXPECT_EQ(e->Text(), QString::fromUtf8(c.Text)) << c.Mask << " / " << c.Typed;
  }

  // Backspace and Delete blank input positions and skip the literals.
  e->SetEditMask(QStringLiteral("!90/90/0000;1;_"));
  e->SetText(QStringLiteral("12.05.2024"));
  e->SetSelStart(3);
  Driver->KeyClick(VK_BACK);
  EXPECT_EQ(e->EditText(), QStringLiteral("1_.05.2024"));
  Driver->KeyClick(VK_RIGHT);
  Driver->KeyClick(VK_DELETE);
  EXPECT_EQ(e->EditText(), QStringLiteral("1_._5.2024"));
  Driver->KeyClick(VK_END);
  Driver->KeyClick(VK_LEFT);
  EXPECT_EQ(e->SelStart(), 9);
  // A pasted text goes through the mask character by character.
  QApplication::clipboard()->setText(QStringLiteral("31"));
  e->Perform(EM_SETSEL, 0, 2);
  e->PasteFromClipboard();
  EXPECT_EQ(e->EditText(), QStringLiteral("31._5.2024"));
}

TEST_F(EditsTest, MaskEditWithoutAMaskEntersAsAPlainEdit) {
  // Without a mask the box behaves as a plain edit on entering: the form hears of it and the text is selected, so
  // that what the user types replaces it.
  auto* before = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  auto* plain = Add<TMaskEdit>(Form, Bounds(10, 40, 150, 21));
  plain->SetText(QStringLiteral("12,5"));
  int entered = 0;
  plain->OnEnter = [&](TObject*) { ++entered; };
  ShowForm();
  Driver->Focus(before);
  Driver->KeyClick(VK_TAB);
  ASSERT_TRUE(plain->Focused());
  EXPECT_EQ(entered, 1);
  Driver->Type(QStringLiteral("7"));
  EXPECT_EQ(plain->Text(), QStringLiteral("7"));
}

TEST_F(EditsTest, MaskedCutTakesTheSelectionToTheClipboardAndLeavesBlanks) {
  // Ctrl+X on a masked box, from one character on: the clipboard gets what was selected, the box keeps its
  // literals and blanks the cut places.
  auto* e = Add<TMaskEdit>(Form, Bounds(10, 10, 150, 21));
  e->SetEditMask(QStringLiteral("000-00;1;_"));
  ShowForm();
  struct TCase {
    Integer Start, Length;
    const char* Clipboard;
    const char* EditText;
  } cases[] = {
      {1, 1, "2", "1_3-45"},
      {2, 3, "3-4", "12_-_5"},
  };
  for (const auto& c : cases) {
    e->SetText(QStringLiteral("123-45"));
    Driver->Focus(e);
    QApplication::clipboard()->setText(QStringLiteral("прежнее"));
    e->SetSelStart(c.Start);
    e->SetSelLength(c.Length);
    Driver->KeyClick(Word('X'), TShiftState{ssCtrl});
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(c.Clipboard)) << c.Start << "+" << c.Length;
    EXPECT_EQ(e->EditText(), QString::fromUtf8(c.EditText)) << c.Start << "+" << c.Length;
  }
}

TEST_F(EditsTest, MaskValidationReportsTheFirstMissingPositionAndEscapeAbandons) {
  auto* e = Add<TMaskEdit>(Form, Bounds(10, 10, 150, 21));
  auto* other = Add<TEdit>(Form, Bounds(10, 40, 150, 21));
  auto* cancel = Add<TButton>(Form, Bounds(10, 80, 75, 25));
  cancel->SetCancel(true);
  int cancels = 0;
  cancel->OnClick = [&](TObject*) { ++cancels; };
  e->SetEditMask(QStringLiteral("!90/90/0000;1;_"));
  e->SetText(QStringLiteral("01.01.2000"));
  ShowForm();
  Driver->Focus(e);
  e->SetSelStart(3);
  Driver->KeyClick(VK_DELETE);
  Driver->KeyClick(VK_RIGHT);
  Driver->KeyClick(VK_DELETE);
  EXPECT_EQ(e->EditText(), QStringLiteral("01.__.2000"));
  try {
    e->ValidateEdit();
    ADD_FAILURE() << "no error";
  } catch (const EDBEditError& Ex) {
    EXPECT_EQ(Ex.Message(), QStringLiteral("Invalid input value. Use escape key to abandon changes"));
  }
  EXPECT_EQ(e->SelStart(), 4);  // the day's first digit is optional, the second is not

  // Leaving the edit validates: the error is shown and the focus stays.
  Driver->ExpectMessageBox(QStringLiteral("Invalid input value. Use escape key to abandon changes."), String(), IDOK);
  Driver->Focus(other);
  Driver->ProcessEvents();
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_TRUE(e->Focused());

  // Escape abandons the changes instead of pressing the cancel button; a second Escape then cancels.
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(e->EditText(), QStringLiteral("01.01.2000"));
  EXPECT_EQ(cancels, 0);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(cancels, 1);

  // Changing the mask keeps the typed characters.
  e->SetEditMask(QStringLiteral("00-00-0000;0;_"));
  EXPECT_EQ(e->EditText(), QStringLiteral("01-01-2000"));
  EXPECT_EQ(e->Text(), QStringLiteral("01012000"));
  e->SetEditMask(String());
  EXPECT_EQ(e->Text(), QStringLiteral("01012000"));
}
TEST_F(EditsTest, TextTypedOnTheRussianKeyboardIsStoredAsTyped) {
  // Key by key on the Russian layout (Shift on the digits for "№;:?, on the key beside the right Shift for the comma,
  // on the backslash key for the slash): each control keeps exactly the text typed, no character lost, doubled or
  // taken for a key of its own.
  auto* edit = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  auto* memo = Add<TMemo>(Form, Bounds(10, 40, 150, 60));
  auto* combo = Add<TComboBox>(Form, Bounds(10, 110, 150, 21));
  auto* grid = Add<TStringGrid>(Form, Bounds(10, 140, 300, 150));
  grid->SetOptions(grid->Options() << goEditing);
  ShowForm();
  const char* texts[] = {"№ 5",        "\"ООО \"Ромашка\"\"", "1,5", "1 234,5", "05.01.2027", "Иванов; Петров",
                         "?",          "/",                   "Итого: 3/4 (75%)!", "Ёлка \\ ёж", "e-mail: a@b.ru"};
  for (const char* t : texts) {
    const String text = QString::fromUtf8(t);
    for (TWinControl* c : std::vector<TWinControl*>{edit, memo, combo}) {
      c->SetText(String());
      Driver->Focus(c);
      Driver->TypeKeys(text);
      EXPECT_EQ(c->Text(), text) << c->ClassName().toStdString();
    }
    grid->SetCells(1, 1, String());
    Driver->Focus(grid);
    Driver->TypeKeys(text);
    Driver->KeyClick(VK_RETURN);
    EXPECT_EQ(grid->Cells(1, 1), text) << "grid";
  }
}
}  // namespace
