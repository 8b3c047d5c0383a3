// The combo box's lists and stepping, the most-recently-used list of the edit, and the lookup combo box's free
// text style and composite keys, over in-memory data; the edits beyond the left-to-right default: right-to-left
// text, buttons and label, the window's input method, the classic flat frame (pixels from the font's metrics),
// and a press on a combo box dragged into its open list.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Ime.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/engine/ListboxEh.h"
#include "grid/lookup/DBLookupEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"

namespace {

QImage Picture(TWinControl* C) { return C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QRgb Rgb(TColor C) {
  const TColor V = ColorToRGB(C);
  return qRgb(GetRValue(V), GetGValue(V), GetBValue(V));
}

// The columns holding dark (text) pixels on the middle third of the picture, between From and To.
std::pair<int, int> DarkColumns(const QImage& Img, int From, int To) {
  int First = -1, Last = -1;
  for (int X = From; X < To; ++X)
    for (int Y = Img.height() / 3; Y < Img.height() * 2 / 3; ++Y)
      if (qGray(Img.pixel(X, Y)) < 100) {
        if (First < 0) First = X;
        Last = X;
        break;
      }
  return {First, Last};
}

class ComboScreen : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(80, 60, 420, 300);
    Show();
  }
  template <class T>
  T* Place(Integer Y) {
    return TFormTest::Place<T>(10, Y, 180);
  }
  TComponent Owner{nullptr};
};

TEST_F(ComboScreen, KeyListsValuesAndStepping) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("Один\nДва\nТри");
  C->KeyItems()->SetText("1\n2\n3\n4");  // longer than Items: only three are usable
  EXPECT_EQ(C->ItemsCount(), 3);
  EXPECT_TRUE(C->LimitTextToListValues());
  C->OnNotInList = [](TObject*, const String&, bool&) {};
  EXPECT_FALSE(C->LimitTextToListValues());
  C->OnNotInList = nullptr;
  // A key outside the list: nothing shown, the key kept.
  C->SetValue(Variant(String("9")));
  EXPECT_EQ(C->Text(), "");
  EXPECT_EQ(C->ItemIndex(), -1);
  EXPECT_EQ(VarToStr(C->Value()), "9");
  // A text outside the list changes nothing in key mode.
  C->SetValue(Variant(String("2")));
  C->SetText("Пять");
  EXPECT_EQ(C->Text(), "Два");
  EXPECT_EQ(VarToStr(C->Value()), "2");
  struct Step {
    Integer From;
    bool Prior;
    Integer To;
  };
  for (const Step& S : {Step{-1, true, 2}, Step{0, true, 0}, Step{2, false, 2}, Step{-1, false, 0}, Step{1, true, 0}}) {
    C->SetItemIndex(S.From);
    C->SelectNextValue(S.Prior);
    EXPECT_EQ(C->ItemIndex(), S.To) << S.From << " " << S.Prior;
  }
  EXPECT_EQ(VarToStr(C->Value()), "1");
  // Stepping marks the value modified; the link's write takes it.
  C->DataLink()->UpdateRecord();
  EXPECT_EQ(VarToStr(C->DataLink()->DataIndependentValue), "1");
}

TEST_F(ComboScreen, FreeTextCompletesWithOrWithoutCase) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("ABC\nabd\nКлюч");
  Driver->Focus(C);
  Driver->Type("ab");
  EXPECT_EQ(C->Text(), "abd");  // the exact case first
  C->SetText("");
  Driver->Type("Ab");
  EXPECT_EQ(C->Text(), "ABC");  // then without case: the first entry that begins with it
  EXPECT_EQ(C->SelStart(), 2);
  EXPECT_EQ(C->SelLength(), 1);
  C->SetText("");
  C->SetCaseInsensitiveTextSearch(false);
  Driver->Type("Ab");
  EXPECT_EQ(C->Text(), "Ab");
  C->SetText("");
  Driver->Type("Кл.");  // a typed dot is never completed
  EXPECT_EQ(C->Text(), "Кл.");
  // Text outside the list stays in free mode.
  EXPECT_EQ(C->ItemIndex(), -1);
}

// A free combo's Escape brings back the value it holds: the text and the item that goes with it.
TEST_F(ComboScreen, EscapeInAFreeComboBringsBackTheStoredText) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("Один\nДва\nТри");
  C->SetValue(Variant(String("Один")));
  Driver->Focus(C);
  C->SelectAll();
  Driver->Type("Тр");
  ASSERT_EQ(C->Text(), "Три");
  EXPECT_EQ(C->ItemIndex(), 2);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(C->Text(), "Один");
  EXPECT_EQ(C->ItemIndex(), 0);
  EXPECT_EQ(VarToStr(C->DataLink()->DataIndependentValue), "Один");
  // The arrows step from the item shown.
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(C->Text(), "Два");
}

// Every turn of the wheel, however fine, and every press on an up/down button steps one item; the top half and
// a turn away from the user step towards the first item. A read-only combo and a wheel with Ctrl held stay put.
TEST_F(ComboScreen, WheelAndUpDownButtonStepThroughTheList) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("Один\nДва\nТри\nЧетыре");
  C->EditButton()->SetStyle(ebsUpDownEh);
  C->SetItemIndex(1);
  Driver->ProcessEvents(10);
  TEditButtonControlEh* B = C->GetEditButtonControlByEditButton(C->EditButton());
  ASSERT_TRUE(B);
  const TPoint Top(B->Width() / 2, 2), Bottom(B->Width() / 2, B->Height() - 3);
  struct Step {
    const char* What;
    std::function<void()> Do;
    Integer To;
  };
  const Step Steps[] = {
      {"top half", [&] { Driver->ClickAt(B, Top); }, 0},
      {"top half at the first", [&] { Driver->ClickAt(B, Top); }, 0},
      {"bottom half", [&] { Driver->ClickAt(B, Bottom); }, 1},
      {"wheel down", [&] { Driver->Wheel(C, -120); }, 2},
      {"wheel up", [&] { Driver->Wheel(C, 120); }, 1},
      {"finest wheel up", [&] { Driver->Wheel(C, 1); }, 0},
      {"finest wheel down", [&] { Driver->Wheel(C, -1); }, 1},
      {"wheel with Ctrl", [&] { Driver->Wheel(C, -120, TShiftState{ssCtrl}); }, 1},
  };
  for (const Step& S : Steps) {
    S.Do();
    EXPECT_EQ(C->ItemIndex(), S.To) << S.What;
  }
  EXPECT_EQ(C->Text(), "Два");
  C->SetReadOnly(true);
  Driver->Wheel(C, -120);
  Driver->ClickAt(B, Bottom);
  EXPECT_EQ(C->ItemIndex(), 1);
}

// A list-limited combo opens its list on a press on the text, and the next press there closes it without taking
// the entry the list was moved to.
TEST_F(ComboScreen, PressOnAListLimitedComboOpensThenClosesItsList) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("Один\nДва\nТри");
  C->SetLimitTextToListValues(true);
  C->SetItemIndex(1);
  Driver->Focus(C);
  const TPoint At(20, C->Height() / 2);
  Driver->ClickAt(C, At);
  ASSERT_TRUE(C->ListVisible());
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(static_cast<TPopupListboxFormEh*>(C->PopupListbox())->ItemIndex(), 2);
  Driver->ClickAt(C, At);
  EXPECT_FALSE(C->ListVisible());
  EXPECT_EQ(C->ItemIndex(), 1);
  EXPECT_EQ(C->Text(), "Два");
}

// The list wider than the combo lines up with it by the drop-down's alignment; right to left, left and right
// change places and the centre stays.
TEST_F(ComboScreen, WideListLinesUpWithTheComboByItsAlignment) {
  auto* C = TFormTest::Place<TDBComboBoxEh>(150, 40, 120);
  C->Items()->SetText("Один\nДва");
  C->DropDownBox()->SetWidth(220);
  enum Edge { Lefts, Rights, Centres };
  struct Case {
    TBiDiMode BiDi;
    TDropDownAlign Align;
    Edge Same;
  };
  const Case Cases[] = {{bdLeftToRight, daLeft, Lefts},     {bdLeftToRight, daRight, Rights},
                        {bdLeftToRight, daCenter, Centres}, {bdRightToLeft, daLeft, Rights},
                        {bdRightToLeft, daRight, Lefts},    {bdRightToLeft, daCenter, Centres}};
  for (const Case& K : Cases) {
    C->SetBiDiMode(K.BiDi);
    C->DropDownBox()->SetAlign(K.Align);
    C->DropDown();
    ASSERT_TRUE(C->ListVisible());
    TWinControl* L = C->PopupListbox();
    const TPoint At = Form->ClientToScreen(TPoint(C->Left(), C->Top()));
    ASSERT_EQ(L->Width(), 220);
    const Integer Expected = K.Same == Lefts    ? At.X
                             : K.Same == Rights ? At.X + C->Width() - 220
                                                : At.X - (220 - C->Width()) / 2;
    EXPECT_EQ(L->Left(), Expected) << int(K.BiDi) << " " << int(K.Align);
    C->CloseUp(false);
  }
}

TEST_F(ComboScreen, MostRecentlyUsedListOpensFiltersAndAccepts) {
  auto* E = Place<TDBEditEh>(10);
  E->MRUList()->SetActive(true);
  E->MRUList()->Items()->SetText("Болт М8\nБолт М10\nГайка");
  Driver->Focus(E);
  Driver->Type("Бо");
  ASSERT_TRUE(E->MRUList()->DroppedDown());
  auto* L = static_cast<TMRUListboxEh*>(E->MRUListControl());
  EXPECT_TRUE(L->Visible());
  EXPECT_EQ(L->Items()->Count(), 2);
  Driver->KeyClick(VK_BACK);
  Driver->KeyClick(VK_BACK);
  EXPECT_FALSE(E->MRUList()->DroppedDown());
  Driver->Type("Г");
  ASSERT_TRUE(E->MRUList()->DroppedDown());
  Driver->KeyClick(VK_DOWN);
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(E->MRUList()->DroppedDown());
  EXPECT_EQ(E->Text(), "Гайка");
  // A value written through the edit joins the list.
  E->SelectAll();
  Driver->Type("Шайба");
  Driver->KeyClick(VK_ESCAPE);
  E->SetText("Шайба");
  EXPECT_GE(E->MRUList()->Items()->IndexOf("Шайба"), 0);
}

// The list keeps the size the user gave it with its grip: the next time it opens it has as many rows and the width.
TEST_F(ComboScreen, MostRecentlyUsedListKeepsTheSizeGivenByItsGrip) {
  auto* E = Place<TDBEditEh>(10);
  E->MRUList()->SetActive(true);
  E->MRUList()->Items()->SetText("Болт М6\nБолт М8\nБолт М10\nБолт М12\nБолт М16\nБолт М20");
  Driver->Focus(E);
  Driver->Type("Бо");
  ASSERT_TRUE(E->MRUList()->DroppedDown());
  auto* L = static_cast<TMRUListboxEh*>(E->MRUListControl());
  const Integer SixRows = L->Height();
  L->SetSizeGripResized(true);
  L->SetRowCount(2);
  L->SetBounds(L->Left(), L->Top(), 260, L->Height());
  const Integer TwoRows = L->Height();
  ASSERT_LT(TwoRows, SixRows);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_FALSE(E->MRUList()->DroppedDown());
  E->SelectAll();
  Driver->KeyClick(VK_BACK);
  Driver->Type("Бо");
  ASSERT_TRUE(E->MRUList()->DroppedDown());
  EXPECT_EQ(L->Height(), TwoRows);
  EXPECT_EQ(L->Width(), 260);
  EXPECT_EQ(L->Items()->Count(), 6);
}

// While the list is open its keys are Enter, Escape and the arrows; Alt+Enter is not one of them and still reaches
// the edit, here as the shortcut of its button.
TEST_F(ComboScreen, MostRecentlyUsedListLeavesAltEnterToTheEditsButton) {
  auto* E = Place<TDBEditEh>(10);
  E->MRUList()->SetActive(true);
  E->MRUList()->Items()->SetText("Болт М8\nБолт М10\nГайка");
  TEditButtonEh* B = E->EditButtons()->Add();
  B->SetVisible(true);
  B->SetShortCut(ShortCut(VK_RETURN, TShiftState{ssAlt}));
  int Clicks = 0;
  B->SetOnClick([&](TObject*, bool& Handled) {
    ++Clicks;
    Handled = true;
  });
  Driver->Focus(E);
  Driver->Type("Бо");
  ASSERT_TRUE(E->MRUList()->DroppedDown());
  Driver->KeyClick(VK_RETURN, TShiftState{ssAlt});
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(E->Text(), "Бо");
  // Enter itself is the list's: it takes the row, the button is not pressed.
  const String First = static_cast<TMRUListboxEh*>(E->MRUListControl())->Items()->Strings(0);
  Driver->KeyClick(VK_DOWN);
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(E->MRUList()->DroppedDown());
  EXPECT_EQ(E->Text(), First);
  EXPECT_EQ(Clicks, 1);
}

class LookupMemory : public ComboScreen {
 protected:
  void SetUp() override {
    ComboScreen::SetUp();
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("k1", ftInteger);
    DS->FieldDefs()->Add("k2", ftInteger);
    DS->FieldDefs()->Add("name", ftWideString, 20);
    DS->AddRow({1, 1, String("Alpha")});
    DS->AddRow({1, 2, String("Beta")});
    DS->Open();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(DS);
  }
  TTestDataSet* DS = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(LookupMemory, FreeTextStyleKeepsUnknownText) {
  auto* L = Place<TDBLookupComboboxEh>(10);
  L->SetStyle(csDropDownEh);
  L->SetListSource(Source);
  L->SetKeyField("k2");
  L->SetListField("name");
  Driver->Focus(L);
  Driver->Type("Be");
  EXPECT_EQ(L->Text(), "Beta");
  EXPECT_EQ(L->KeyValue().AsInteger(), 2);
  L->SelectAll();
  Driver->Type("Gamma");
  EXPECT_EQ(L->Text(), "Gamma");
  EXPECT_TRUE(VarIsNull(L->KeyValue()));
  L->UpdateData();
  EXPECT_EQ(VarToStr(L->DataLink()->DataIndependentValue), "Gamma");
  EXPECT_EQ(L->Text(), "Gamma");
}

// Unfocused, a free combo shows the record's text, and its item is the one of that text.
TEST_F(LookupMemory, FreeComboItemFollowsTheRecordShown) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("Alpha\nBeta\nGamma");
  C->SetDataSource(Source);
  C->SetDataField("name");
  EXPECT_EQ(C->Text(), "Alpha");
  EXPECT_EQ(C->ItemIndex(), 0);
  DS->Next();
  EXPECT_EQ(C->Text(), "Beta");
  EXPECT_EQ(C->ItemIndex(), 1);
  DS->Prior();
  EXPECT_EQ(C->ItemIndex(), 0);
}

TEST_F(LookupMemory, CompositeKeysAndRefusedSetups) {
  auto* L = Place<TDBLookupComboboxEh>(10);
  L->SetListSource(Source);
  L->SetKeyField("k1;k2");
  L->SetListField("name");
  L->SetKeyValue(VarArrayOf({Variant(1), Variant(2)}));
  EXPECT_EQ(L->Text(), "Beta");
  L->SetKeyValue(Variant(1));  // one value for two key fields never locates
  EXPECT_EQ(L->Text(), "");
  // A list field the list lacks is the data set's error.
  EXPECT_THROW(L->SetListField("nope"), EDatabaseError);
}

TEST_F(ComboScreen, RightToLeftPutsTextAtTheRightAndButtonsAndImageAtTheLeft) {
  const String S = "WWW";
  auto* E = Place<TDBEditEh>(40);
  E->SetText(S);
  TEditButtonEh* B = E->EditButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetVisible(true);
  E->ControlLabel()->SetVisible(true);
  auto* Other = Place<TDBEditEh>(100);  // takes the focus away
  Driver->ProcessEvents(10);
  const Integer TextW = E->MeasureCanvas()->TextWidth(S);
  const Integer BW = E->ButtonsBox()->ButtonsWidth();
  ASSERT_GT(BW, 0);
  // Left to right: the buttons at the right, the text from the left.
  EXPECT_EQ(E->ButtonsBox()->Left(), E->ClientWidth() - BW);
  auto [L0, R0] = DarkColumns(Picture(E), 0, E->ClientWidth() - BW);
  EXPECT_LT(L0, 8);
  EXPECT_NEAR(R0 - L0 + 1, TextW, 3);

  E->SetBiDiMode(bdRightToLeft);
  Driver->ProcessEvents(10);
  EXPECT_EQ(E->ControlLabel()->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(E->ButtonsBox()->Left(), 0);
  EXPECT_EQ(E->GetEditRect().Left, BW);
  Driver->SavePng(E, QDir::temp().filePath("kez_edit_rtl.png"));
  // Unfocused (painted by the edit) and focused (the native window) alike, the text ends at the right.
  for (bool Focus : {false, true}) {
    if (Focus) {
      Driver->Focus(E);
      E->Deselect();  // a selected text is drawn light on dark
    }
    Driver->ProcessEvents(10);
    auto [L, R] = DarkColumns(Picture(E), BW, E->ClientWidth());
    EXPECT_GT(R, E->ClientWidth() - 10) << Focus;
    EXPECT_NEAR(R - L + 1, TextW, 3) << Focus;
    EXPECT_EQ(E->Text(), S);
  }
  // Back to left to right, the window is made again with the buttons on the right.
  Driver->Focus(Other);
  E->SetBiDiMode(bdLeftToRight);
  Driver->ProcessEvents(10);
  EXPECT_EQ(E->ButtonsBox()->Left(), E->ClientWidth() - BW);
  EXPECT_EQ(DarkColumns(Picture(E), 0, E->ClientWidth() - BW).first, L0);
}

TEST_F(ComboScreen, InputMethodIsAppliedToTheWindowAndKeptThroughRecreation) {
  auto* E = new TDBEditEh(Form);
  E->SetImeMode(imDisable);  // before the window exists
  E->SetImeName("Russian");
  E->SetParent(Form);
  E->HandleNeeded();
  auto* W = static_cast<QWidget*>(E->Handle());
  EXPECT_FALSE(W->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_EQ(WindowImeName(E->Handle()), "Russian");
  E->SetImeMode(imSAlpha);
  EXPECT_TRUE(W->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(W->inputMethodHints() & Qt::ImhLatinOnly);
  // A new window (a flat look asks for one) gets the same settings.
  E->SetFlat(true);
  W = static_cast<QWidget*>(E->Handle());
  EXPECT_TRUE(W->inputMethodHints() & Qt::ImhLatinOnly);
  EXPECT_EQ(WindowImeName(E->Handle()), "Russian");
}

TEST_F(ComboScreen, ClassicFlatFrameIsSunkenWhenActiveAndFaceColouredOtherwise) {
  TStyleManager::SetSystemThemesEnabled(false);
  auto Restore = ScopeGuard([] { TStyleManager::SetSystemThemesEnabled(true); });
  auto* E = Place<TDBEditEh>(40);
  E->SetFlat(true);
  E->SetText("Плоская");
  auto* Plain = Place<TDBEditEh>(100);
  Driver->Focus(Plain);
  Driver->ProcessEvents(10);
  // The flat edit is 6 border units plus the text high.
  EXPECT_EQ(E->Height(), 6 * GetSystemMetrics(SM_CYBORDER) + E->MeasureCanvas()->TextHeight("Wg"));
  const int W = E->Width(), H = E->Height();
  QImage Img = Picture(E);
  Driver->SavePng(E, QDir::temp().filePath("kez_edit_flat.png"));
  const QRgb Face = Rgb(clBtnFace), Shadow = Rgb(clBtnShadow), Light = Rgb(clBtnHighlight);
  for (QPoint P : {QPoint(0, H / 2), QPoint(W / 2, 0), QPoint(W - 1, H / 2), QPoint(W / 2, H - 1), QPoint(1, H / 2),
                   QPoint(W / 2, 1), QPoint(W - 2, H / 2), QPoint(W / 2, H - 2)})
    EXPECT_EQ(Img.pixel(P), Face) << P.x() << "," << P.y();
  // Focused (or kept active), the outer ring is a sunken edge; the inner one stays face-coloured.
  Driver->Focus(E);
  Driver->ProcessEvents(10);
  EXPECT_TRUE(E->BorderActive());
  Img = Picture(E);
  Driver->SavePng(E, QDir::temp().filePath("kez_edit_flat_active.png"));
  EXPECT_EQ(Img.pixel(0, H / 2), Shadow);
  EXPECT_EQ(Img.pixel(W / 2, 0), Shadow);
  EXPECT_EQ(Img.pixel(W - 1, H / 2), Light);
  EXPECT_EQ(Img.pixel(W / 2, H - 1), Light);
  EXPECT_EQ(Img.pixel(1, H / 2), Face);
  EXPECT_EQ(Img.pixel(W / 2, H - 2), Face);
  // Themed, the platform draws the frame.
  TStyleManager::SetSystemThemesEnabled(true);
  E->Invalidate();
  Driver->ProcessEvents(10);
  EXPECT_NE(Picture(E).pixel(1, H / 2), Face);
}

// The combo's drop-down list has the border of the free-standing popup list (raised, 2 pixels inside its window)
// and still shows every item.
TEST_F(ComboScreen, DropDownListHasThePopupListsBorder) {
  auto* C = Place<TDBComboBoxEh>(40);
  C->Items()->SetText("Один\nДва\nТри\nЧетыре");
  Driver->Focus(C);
  Driver->KeyClick(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(C->ListVisible());
  TPopupListboxGridEh* G = static_cast<TPopupListboxFormEh*>(C->PopupListbox())->ListGrid();
  std::unique_ptr<TPopupListboxEh> Free(new TPopupListboxEh(nullptr));
  EXPECT_EQ(G->BorderWidth(), 2);
  EXPECT_EQ(G->BorderWidth(), Free->BorderWidth());
  TRect Last;
  G->ItemRect(3, Last);
  EXPECT_LE(Last.Bottom, G->ClientHeight());
  const QImage Img = Picture(G);
  EXPECT_NE(Img.pixel(Img.width() / 2, 0), Rgb(G->Color()));
  EXPECT_NE(Img.pixel(0, Img.height() / 2), Rgb(G->Color()));
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_FALSE(C->ListVisible());
}

// The list opens with the current item among the rows it shows, the first time (a new window) as later.
TEST_F(ComboScreen, ListOpensWithTheCurrentItemInView) {
  auto* C = Place<TDBComboBoxEh>(40);
  C->Items()->SetText("a\nb\nc\nd\ne\nf\ng\nh\ni\nj");
  ASSERT_EQ(C->DropDownBox()->Rows(), 7);
  Driver->Focus(C);
  for (Integer Item : {8, 0, 9}) {
    C->SetItemIndex(Item);
    Driver->KeyClick(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(C->ListVisible());
    TPopupListboxGridEh* G = static_cast<TPopupListboxFormEh*>(C->PopupListbox())->ListGrid();
    Driver->ProcessEvents(10);
    TRect R;
    G->ItemRect(Item, R);
    EXPECT_GT(R.Bottom, R.Top) << Item;  // a row out of view has no rectangle
    EXPECT_GE(R.Top, 0) << Item;
    EXPECT_LE(R.Bottom, G->ClientHeight()) << Item;
    EXPECT_EQ(G->ItemIndex(), Item);
    Driver->KeyClick(VK_RETURN);
    EXPECT_EQ(C->ItemIndex(), Item);
  }
}

TEST_F(ComboScreen, PressOnAComboDraggedIntoItsListPicksTheEntryUnderTheRelease) {
  auto* C = Place<TDBComboBoxEh>(40);
  C->Items()->SetText("Один\nДва\nТри\nЧетыре");
  C->SetLimitTextToListValues(true);
  // A list-limited combo drops down on a press on its text.
  Driver->Focus(C);
  const TPoint Press(20, C->Height() / 2);
  Driver->MouseDown(C, Press);
  ASSERT_TRUE(C->ListVisible());
  TPopupListboxGridEh* G = static_cast<TPopupListboxFormEh*>(C->PopupListbox())->ListGrid();
  auto Over = [&](TControl* To, Integer Index) {
    TRect R;
    G->ItemRect(Index, R);
    return To->ScreenToClient(G->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
  };
  // A move that stays over the edit leaves the list alone.
  Driver->MouseMove(C, TPoint(30, C->Height() / 2), TShiftState{ssLeft});
  EXPECT_EQ(G->ItemIndex(), -1);
  Driver->MouseMove(C, Over(C, 1), TShiftState{ssLeft});
  Driver->MouseMove(C, Over(C, 2), TShiftState{ssLeft});
  EXPECT_EQ(G->ItemIndex(), 2);
  Driver->MouseUp(C, Over(C, 2));
  EXPECT_FALSE(C->ListVisible());
  EXPECT_EQ(C->ItemIndex(), 2);
  EXPECT_EQ(C->Text(), "Три");
}

TEST_F(ComboScreen, PressOnTheDropDownButtonDraggedIntoTheListPicksTheEntryUnderTheRelease) {
  auto* C = Place<TDBComboBoxEh>(40);
  C->Items()->SetText("Один\nДва\nТри\nЧетыре");
  Driver->ProcessEvents(10);
  TEditButtonControlEh* B = C->GetEditButtonControlByEditButton(C->EditButton());
  ASSERT_TRUE(B);
  Driver->MouseDown(B, TPoint(B->Width() / 2, B->Height() / 2));
  ASSERT_TRUE(C->ListVisible());
  TPopupListboxGridEh* G = static_cast<TPopupListboxFormEh*>(C->PopupListbox())->ListGrid();
  auto Over = [&](Integer Index) {
    TRect R;
    G->ItemRect(Index, R);
    return B->ScreenToClient(G->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
  };
  Driver->MouseMove(B, Over(1), TShiftState{ssLeft});
  Driver->MouseMove(B, Over(3), TShiftState{ssLeft});
  EXPECT_EQ(G->ItemIndex(), 3);
  Driver->MouseUp(B, Over(3));
  EXPECT_FALSE(C->ListVisible());
  EXPECT_EQ(C->Text(), "Четыре");
  EXPECT_FALSE(B->AlwaysDown());
  // A press and release on the button alone leaves the list open for a later pick.
  Driver->ClickAt(B, TPoint(B->Width() / 2, B->Height() / 2));
  EXPECT_TRUE(C->ListVisible());
  Driver->ClickAt(B, TPoint(B->Width() / 2, B->Height() / 2));
  EXPECT_FALSE(C->ListVisible());
  EXPECT_EQ(C->Text(), "Четыре");
}

}  // namespace
