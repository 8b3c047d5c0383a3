// The edit controls' companions without a database: the field link over an in-memory data set, the caption
// label's positions, the buttons box layout, the paste filter, tool tips and the in-place holder check.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/ImgList.h"
#include "grid/editors/DBCtrlsEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"

namespace {

// The edit with its paste filter reachable.
class TPeekEdit : public TDBEditEh {
 public:
  explicit TPeekEdit(TComponent* AOwner) : TDBEditEh(AOwner) {}
  using TDBEditEh::FilterPasteText;
};

class TwoFieldSet : public ::testing::Test {
 protected:
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("A", ftInteger);
    DS->FieldDefs()->Add("B", ftWideString, 20);
    DS->FieldDefs()->Add("C", ftWideString, 20);
    DS->AddRow({1, String("один"), String("x")});
    DS->AddRow({2, String("два"), String("y")});
    DS->Open();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(DS);
  }
  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(TwoFieldSet, LinkModesAndNotifications) {
  TFieldDataLinkEh L;
  int Changes = 0, Actives = 0;
  L.OnDataChange = [&](TObject*) { ++Changes; };
  L.OnActiveChange = [&](TObject*) { ++Actives; };
  // Without source and name: its own Null value, active and modifiable.
  EXPECT_TRUE(L.DataIndepended());
  EXPECT_TRUE(L.Active());
  EXPECT_TRUE(L.CanModify());
  EXPECT_TRUE(VarIsNull(L.DataIndependentValue));
  L.SetText("abc");
  EXPECT_EQ(VarToStr(L.DataIndependentValue), "abc");
  EXPECT_EQ(Changes, 1);
  // A field name alone ends that mode, clears the value and leaves the link inactive.
  L.SetFieldName("B");
  EXPECT_FALSE(L.DataIndepended());
  EXPECT_FALSE(L.Active());
  EXPECT_TRUE(VarIsNull(L.DataIndependentValue));
  L.SetDataSource(Source);
  ASSERT_TRUE(L.Active());
  EXPECT_EQ(L.Field()->FieldName(), "B");
  Changes = 0;
  // A change of a field the link does not show is not reported; its own field's is.
  DS->Edit();
  Changes = 0;
  DS->FieldByName("C")->SetAsString("z");
  EXPECT_EQ(Changes, 0);
  L.Modified();
  L.Reset();
  EXPECT_FALSE(L.IsModified());
  EXPECT_EQ(Changes, 1);
  DS->Cancel();
  Actives = 0;
  DS->Close();
  EXPECT_EQ(L.Field(), nullptr);
  EXPECT_EQ(Actives, 1);
}

TEST_F(TwoFieldSet, MultiFieldLinkWritesArraysAndNull) {
  TFieldDataLinkEh L;
  L.SetMultiFields(true);
  L.SetDataSource(Source);
  L.SetFieldName("A;B");
  ASSERT_EQ(L.FieldsCount(), 2);
  DS->Edit();
  L.SetValue(VarArrayOf({Variant(7), Variant(String("семь"))}));
  EXPECT_EQ(DS->FieldByName("A")->AsInteger(), 7);
  EXPECT_EQ(DS->FieldByName("B")->AsString(), "семь");
  L.SetValue(Null());
  EXPECT_TRUE(DS->FieldByName("A")->IsNull());
  EXPECT_TRUE(DS->FieldByName("B")->IsNull());
  DS->Cancel();
  // A name the data set lacks is an error while the list is built.
  EXPECT_THROW(L.SetFieldName("A;NOPE"), EDatabaseError);
}

// ---- on the screen ----------------------------------------------------------------------------------------
class EditScreen : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(80, 60, 420, 260);
    Show();
  }
  TPeekEdit* NewEdit(Integer X, Integer Y, Integer W) { return Place<TPeekEdit>(X, Y, W); }
};

TEST_F(EditScreen, LabelTakesEachOfTheFourteenPositions) {
  TDBEditEh* E = NewEdit(150, 100, 120);
  E->SetBounds(150, 100, 120, 21);
  TControlLabelEh* L = E->ControlLabel();
  L->SetCaption("Подпись");
  L->SetVisible(true);
  EXPECT_EQ(L->Parent(), Form);
  const Integer LW = L->Width(), LH = L->Height(), B = E->GetControlTextBaseLine();
  E->ControlLabelLocation()->SetSpacing(3);
  E->ControlLabelLocation()->SetOffset(2);
  struct Case {
    TLabelPositionEh Pos;
    Integer X, Y;
  };
  const Integer S = 3, O = 2, EL = 150, ET = 100, EW = 120, EH = 21;
  const Case Cases[] = {
      {lpAboveLeftEh, EL + O, ET - LH - S},
      {lpAboveCenterEh, EL + (EW - LW) / 2 + O, ET - LH - S},
      {lpAboveRightEh, EL + EW + O - LW, ET - LH - S},
      {lpBelowLeftEh, EL + O, ET + EH + S},
      {lpBelowCenterEh, EL + (EW - LW) / 2 + O, ET + EH + S},
      {lpBelowRightEh, EL + EW + O - LW, ET + EH + S},
      {lpLeftTopEh, EL - LW - S, ET + O},
      {lpLeftTextBaselineEh, EL - LW - S, ET + B + O - LH},
      {lpLeftCenterEh, EL - LW - S, ET + (EH - LH) / 2 + O},
      {lpLeftBottomEh, EL - LW - S, ET + EH + O - LH},
      {lpRightTopEh, EL + EW + S, ET + O},
      {lpRightTextBaselineEh, EL + EW + S, ET + B + O - LH},
      {lpRightCenterEh, EL + EW + S, ET + (EH - LH) / 2 + O},
      {lpRightBottomEh, EL + EW + S, ET + EH + O - LH},
  };
  for (const Case& K : Cases) {
    E->ControlLabelLocation()->SetPosition(K.Pos);
    EXPECT_EQ(L->Left(), K.X) << int(K.Pos);
    EXPECT_EQ(L->Top(), K.Y) << int(K.Pos);
  }
  // Moving the edit carries the label; clearing the user's caption brings back the edit's own.
  E->SetBounds(160, 110, 120, 21);
  EXPECT_EQ(L->Left(), 160 + 120 + S);
  E->SetName("Field1");
  L->SetCaption("");
  EXPECT_EQ(L->Caption(), "Field1");
  // An invisible label has no parent.
  L->SetVisible(false);
  EXPECT_EQ(L->Parent(), nullptr);
}

TEST_F(EditScreen, ButtonsBoxLaysOutFlatButtons) {
  TDBEditEh* E = NewEdit(10, 10, 200);
  E->SetFlat(true);
  for (int I = 0; I < 3; ++I) E->EditButtons()->Add()->SetVisible(true);
  E->EditButtons()->Add()->SetVisible(false);
  Driver->ProcessEvents(10);
  TEditButtonsBoxEh* Box = E->ButtonsBox();
  ASSERT_EQ(Box->ButtonsCount(), 5);  // the hidden main button and four collection buttons
  Integer Sum = 0;
  for (Integer I = 1; I <= 3; ++I) {
    const auto& Entry = Box->BtnCtlList()[size_t(I)];
    EXPECT_EQ(Entry.EditButtonControl->Width(), DefaultEditButtonWidthEh());
    EXPECT_EQ(Entry.EditButtonControl->Height(), Box->ButtonHeight());
    EXPECT_EQ(Entry.ButtonLine->Width(), ThemesEnabledEh() ? 0 : 1);
    Sum += Entry.EditButtonControl->Width() + Entry.ButtonLine->Width();
  }
  // The hidden button keeps its control so that the indexes stay aligned.
  EXPECT_EQ(Box->BtnCtlList()[4].EditButtonControl->Width(), 0);
  EXPECT_EQ(Box->BtnCtlList()[4].ButtonLine->Width(), 0);
  EXPECT_EQ(Box->ButtonsWidth(), ThemesEnabledEh() ? Sum : Sum - 1);
  EXPECT_TRUE(Box->Visible());
  EXPECT_EQ(Box->Left(), E->ClientWidth() - Box->ButtonsWidth());
  // The first button with a default action: a hidden one is skipped.
  E->EditButtons()->Items(0)->SetVisible(false);
  EXPECT_EQ(E->GetFirstDefaultActionEditButton(), E->EditButtons()->Items(1));
}

TEST_F(EditScreen, AltDownPressesTheCollectionButton) {
  TDBEditEh* E = NewEdit(10, 10, 200);
  TEditButtonEh* B = E->EditButtons()->Add();
  B->SetVisible(true);
  B->SetShortCut(32808);
  int Downs = 0, Clicks = 0;
  B->SetOnDown([&](TObject*, bool, bool&, bool& Handled) {
    ++Downs;
    Handled = true;
  });
  B->SetOnClick([&](TObject*, bool& Handled) {
    ++Clicks;
    Handled = true;
  });
  Driver->Focus(E);
  Driver->KeyClick(VK_DOWN, TShiftState{ssAlt});
  Driver->ProcessEvents(10);
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(EditScreen, PasteJoinsLinesAndRespectsMaxLength) {
  TPeekEdit* E = NewEdit(10, 10, 200);
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case Cases[] = {
      {"раз\r\nдва\r\n", "раз два"}, {"a\n\rb", "a b"}, {"a\nb\rc", "a b c"}, {"одна", "одна"}};
  for (const Case& K : Cases)
    EXPECT_EQ(E->FilterPasteText(String::fromUtf8(K.In)), String::fromUtf8(K.Out)) << K.In;
  E->SetText("12");
  E->SetMaxLength(5);
  Driver->Focus(E);
  E->SetSelStart(2);
  E->SetSelLength(0);
  Clipboard()->SetAsText("345\r\n678\r\n");
  E->PasteFromClipboard();
  EXPECT_EQ(E->Text(), "12345");
  // Written at once: the link holds the value.
  EXPECT_EQ(VarToStr(E->DataLink()->DataIndependentValue), "12345");
}

TEST_F(EditScreen, TooltipOnlyForTruncatedText) {
  TDBEditEh* E = NewEdit(10, 10, 80);
  THintInfo Info;
  TCMHintShow M;
  M.Msg = CM_HINTSHOW;
  M.LParam = LPARAM(&Info);
  E->SetTooltips(true);
  E->SetText("коротко");
  E->Dispatch(&M);
  EXPECT_NE(Info.HintStr, E->Text());
  EXPECT_EQ(M.Result, 1);  // fits and ShowHint is off: no hint at all
  E->SetText("очень длинный текст, который в поле не помещается");
  M.Result = 0;
  E->Dispatch(&M);
  EXPECT_EQ(M.Result, 0);
  EXPECT_EQ(Info.HintStr, E->Text());
  EXPECT_EQ(Info.HintPos, E->ClientToScreen(TPoint(0, E->Height())));
  E->SetTooltips(false);
  M.Result = 0;
  E->Dispatch(&M);
  EXPECT_EQ(M.Result, 1);
}

// Rows holding dark (text) pixels between columns X0 and X1, in bands: each band's rightmost dark column.
// The first column of dark (text) pixels inside the frame, on the middle third of the control's picture; -1 when
// there is none.
int TextStart(TWinControl* C) {
  const QImage Img = C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int X = 2; X < Img.width() - 2; ++X)
    for (int Y = Img.height() / 3; Y < Img.height() * 2 / 3; ++Y)
      if (qGray(Img.pixel(X, Y)) < 100) return X;
  return -1;
}

std::vector<int> TextLineEnds(TWinControl* C, int X0, int X1) {
  const QImage Img = C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<int> Ends;
  bool In = false;
  for (int Y = 2; Y < Img.height() - 2; ++Y) {
    int Right = -1;
    for (int X = X0; X < X1; ++X)
      if (qGray(Img.pixel(X, Y)) < 100) Right = X;
    if (Right >= 0 && !In) Ends.push_back(Right);
    if (Right >= 0) Ends.back() = std::max(Ends.back(), Right);
    In = Right >= 0;
  }
  return Ends;
}

TEST_F(EditScreen, WordWrapShowsLinesBesideTheButtonsInTheirAlignment) {
  TPeekEdit* E = NewEdit(10, 10, 170);
  TPeekEdit* Other = NewEdit(10, 120, 100);
  E->SetAutoSize(false);
  E->SetHeight(80);
  TEditButtonEh* B = E->EditButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetVisible(true);
  const String T = "один два три четыре пять шесть";
  E->SetText(T);
  Driver->ProcessEvents(10);
  const Integer BW = E->ButtonsBox()->ButtonsWidth();
  ASSERT_EQ(TextLineEnds(E, 2, E->ClientWidth() - BW).size(), 1u);
  E->SetWordWrap(true);
  Driver->ProcessEvents(10);
  const TRect R = E->GetEditRect();
  // Left aligned: the lines start at the left and stop short of the buttons.
  const std::vector<int> LeftEnds = TextLineEnds(E, 2, E->ClientWidth() - BW);
  EXPECT_GE(LeftEnds.size(), 2u);
  for (int End : LeftEnds) EXPECT_LT(End, R.Right);
  // Right aligned, unfocused and focused alike: every line ends at the right of the text area.
  E->SetAlignment(taRightJustify);
  for (bool Focus : {false, true}) {
    if (Focus) {
      Driver->Focus(E);
      E->Deselect();
    }
    Driver->ProcessEvents(10);
    const std::vector<int> Ends = TextLineEnds(E, 2, R.Right);
    ASSERT_GE(Ends.size(), 2u) << Focus;
    for (int End : Ends) EXPECT_GT(End, R.Right - 10) << Focus;
  }
  Driver->SavePng(E, QDir::temp().filePath("kez_edit_wordwrap.png"));
  // With WantReturns, Enter starts a new line in the value.
  E->SetWantReturns(true);
  E->SetSelStart(Integer(T.size()));
  Driver->KeyClick(VK_RETURN);
  Driver->Type("семь");
  Driver->Focus(Other);
  EXPECT_EQ(VarToStr(E->DataLink()->DataIndependentValue), T + "\r\nсемь");
  // A password edit stays on one line.
  E->SetPasswordChar('*');
  Driver->ProcessEvents(10);
  EXPECT_EQ(TextLineEnds(E, 2, E->ClientWidth() - BW).size(), 1u);
}

TEST_F(EditScreen, ANewFieldThatReadsTheOtherWayMakesTheWindowAgain) {
  auto* DS = new TTestDataSet(Form);
  DS->FieldDefs()->Add("A", ftWideString, 20);
  DS->FieldDefs()->Add("B", ftWideString, 20);
  DS->AddRow({String("слева"), String("центр")});
  DS->Open();
  DS->FieldByName("B")->SetAlignment(taCenter);
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(DS);
  TPeekEdit* E = NewEdit(10, 10, 170);
  TPeekEdit* Plain = NewEdit(10, 50, 170);
  for (TPeekEdit* Ed : {E, Plain}) {
    Ed->SetDataSource(Source);
    Ed->SetDataField("A");
  }
  E->SetBiDiMode(bdRightToLeft);
  Driver->ProcessEvents(10);
  auto RightStyle = [](TWinControl* W) { return (GetWindowLong(W->Handle(), GWL_EXSTYLE) & WS_EX_RIGHT) != 0; };
  EXPECT_TRUE(RightStyle(E));
  EXPECT_FALSE(RightStyle(Plain));
  // A centred field keeps its alignment in either reading order; the window follows each new field.
  for (const char* F : {"B", "A", "B"}) {
    E->SetDataField(F);
    Plain->SetDataField(F);
    EXPECT_EQ(RightStyle(E), String(F) == "A") << F;
    EXPECT_FALSE(RightStyle(Plain)) << F;
    EXPECT_EQ(E->Text(), DS->FieldByName(F)->Text()) << F;
  }
}

// A handler that measures with the edit's canvas between paints gets the measuring canvas in the edit's font,
// never the one of a paint that is over.
TEST_F(EditScreen, BetweenPaintsTheCanvasMeasuresInTheEditsFont) {
  TPeekEdit* E = NewEdit(10, 10, 200);
  E->Font()->SetSize(16);
  E->SetText("1 234,5");
  E->EmptyDataInfo()->SetText("Введите количество");
  for (const char* Text : {"1 234,5", ""}) {  // the text painted by the edit, then the empty-data hint
    E->SetText(Text);
    E->Invalidate();
    Driver->ProcessEvents(20);
    TCanvas* C = E->Canvas();
    EXPECT_EQ(C, E->MeasureCanvas()) << Text;
    EXPECT_EQ(E->Canvas()->TextHeight("Wg"), E->MeasureCanvas()->TextHeight("Wg")) << Text;
  }
}

// An image given to an edit already on the screen makes room for itself, in the width it is given, focused (the
// native window) and unfocused (painted by the edit) alike; hidden again, the text goes back to the edge.
TEST_F(EditScreen, AnImageGivenLaterMovesTheTextPastIt) {
  TPeekEdit* E = NewEdit(10, 10, 170);
  TPeekEdit* Other = NewEdit(10, 120, 100);
  E->SetText("WWW");
  auto* Images = new TImageList(Form);
  Images->SetWidth(16);
  Images->SetHeight(16);
  TBitmap Light;
  Light.SetSize(16, 16);
  Light.Canvas()->Brush()->SetColor(clYellow);
  Light.Canvas()->FillRect(TRect(0, 0, 16, 16));
  Images->Add(&Light, nullptr);
  Driver->ProcessEvents(10);
  const int Bare = TextStart(E);
  ASSERT_GE(Bare, 0);
  ASSERT_LT(Bare, 8);
  E->EditImage()->SetImages(Images);
  E->EditImage()->SetImageIndex(0);
  E->EditImage()->SetVisible(true);
  for (Integer Width : {0, 30}) {
    E->EditImage()->SetWidth(Width);
    const Integer DW = E->EditImage()->DrawWidth();
    ASSERT_EQ(DW, (Width > 0 ? Width : 16) + 4);
    EXPECT_EQ(E->GetEditRect().Left, DW) << Width;
    for (bool Focus : {false, true}) {
      Driver->Focus(Focus ? static_cast<TWinControl*>(E) : Other);
      E->Deselect();
      Driver->ProcessEvents(10);
      EXPECT_GE(TextStart(E), DW) << Width << " " << Focus;
      EXPECT_LT(TextStart(E), DW + 8) << Width << " " << Focus;
    }
  }
  E->EditImage()->SetVisible(false);
  E->Deselect();
  Driver->ProcessEvents(10);
  EXPECT_EQ(E->GetEditRect().Left, 0);
  EXPECT_EQ(TextStart(E), Bare);
}

TEST_F(EditScreen, HolderWithoutTheInterfaceIsRefused) {
  TDBEditEh* E = NewEdit(10, 10, 80);
  auto* Plain = new TPanel(Form);
  try {
    E->SetInplaceEditHolder(Plain);
    FAIL() << "accepted";
  } catch (const Exception& X) {
    EXPECT_EQ(X.Message(), "InplaceEditHolder have to support IInplaceEditHolderEh interface");
  }
  EXPECT_FALSE(E->InplaceMode());
}

}  // namespace
