// Buttons, check and radio groups, combo and list boxes (selection and owner drawing), actions.
#include <QImage>
#include <climits>
#include <functional>
#include <QWidget>

#include "framework/controls/ActnList.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "tests/common/LayoutText.h"
#include "tests/framework/stdctrls/StdFixture.h"

namespace {
class ButtonsListsTest : public StdCtrlsFixture {};

// Whether a picture of the control has a pixel of this colour.
bool HasColour(TWinControl* C, QRgb Colour) {
  const QImage img = C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF)) return true;
  return false;
}

TEST_F(ButtonsListsTest, RadioGroupShowsItsChoiceAfterItsLayoutIsReadAndItsItemsChange) {
  // A form's layout names the choice before the choices: the shift read from it shows as chosen, and stays chosen
  // when the program adds another choice.
  auto* rg = Add<TRadioGroup>(Form, Bounds(10, 10, 200, 100));
  ReadLayoutText(QStringLiteral("object RadioGroup1: TRadioGroup\n  ItemIndex = 1\n"
                                "  Items.Strings = (\n    'Day'\n    'Night')\nend\n"),
                 rg);
  ShowForm();
  auto Checked = [&] {
    QList<bool> c;
    for (Integer i = 0; i < rg->ButtonCount(); ++i) c << rg->Buttons(i)->Checked();
    return c;
  };
  EXPECT_EQ(rg->ItemIndex(), 1);
  EXPECT_EQ(Checked(), (QList<bool>{false, true}));
  rg->Items()->Add(QStringLiteral("Evening"));
  EXPECT_EQ(Checked(), (QList<bool>{false, true, false}));
}

TEST_F(ButtonsListsTest, EnterAndEscapeTakenByAButtonDoNotReachTheBox) {
  // Enter clicks the default button and Escape the cancel button; the box the user typed in does not get those keys
  // as well (a key handler of the box would act on them a second time).
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  auto* ok = Add<TButton>(Form, Bounds(10, 40, 75, 25));
  auto* cancel = Add<TButton>(Form, Bounds(90, 40, 75, 25));
  ok->SetDefault(true);
  cancel->SetCancel(true);
  QStringList log;
  ok->OnClick = [&](TObject*) { log << "ok"; };
  cancel->OnClick = [&](TObject*) { log << "cancel"; };
  e->OnKeyPress = [&](TObject*, Char& Key) { log << QStringLiteral("key %1").arg(Key.unicode()); };
  ShowForm();
  Driver->Focus(e);
  Driver->KeyClick(VK_RETURN);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(log, (QStringList{"ok", "cancel"}));
}

TEST_F(ButtonsListsTest, DefaultCancelAndModalResultCloseTheModalForm) {
  auto* edit = Add<TEdit>(Form, Bounds(10, 10, 120, 21));
  auto* ok = Add<TButton>(Form, Bounds(10, 50, 75, 25));
  auto* cancel = Add<TButton>(Form, Bounds(100, 50, 75, 25));
  auto* other = Add<TButton>(Form, Bounds(190, 50, 75, 25));
  ok->SetCaption(QStringLiteral("&Записать"));
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  cancel->SetCaption(QStringLiteral("Отмена"));
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  other->SetCaption(QStringLiteral("Другая"));
  QStringList log;
  ok->OnClick = [&](TObject*) { log << "ok"; };
  other->OnClick = [&](TObject*) { log << "other"; };

  struct TCase {
    const char* Name;
    std::function<void()> Act;
    TModalResult Expected;
    const char* Log;
  } cases[] = {
      {"Enter in an edit presses the default button",
       [&] {
         Driver->Focus(edit);
         Driver->KeyClick(VK_RETURN);
       },
       mrOk, "ok"},
      {"Escape presses the cancel button",
       [&] {
         Driver->Focus(edit);
         Driver->KeyClick(VK_ESCAPE);
       },
       mrCancel, ""},
      {"a click", [&] { Driver->Click(cancel); }, mrCancel, ""},
      {"the accelerator", [&] { Form->Perform(CM_DIALOGCHAR, Word(u'З'), 0); }, mrOk, "ok"},
      // A focused button is the one Enter presses; it has no modal result, so the form stays.
      {"Enter on another focused button",
       [&] {
         Driver->Focus(other);
         Driver->KeyClick(VK_RETURN);
         Driver->KeyClick(VK_ESCAPE);
       },
       mrCancel, "other"},
  };
  for (const auto& c : cases) {
    log.clear();
    Driver->WhileModal(c.Act);
    EXPECT_EQ(Form->ShowModal(), c.Expected) << c.Name;
    EXPECT_EQ(log.join(','), QString::fromUtf8(c.Log)) << c.Name;
  }
}

// One gesture gives one click: Space clicks a focused button; a mouse release without its press does not, nor
// does the release of a press that Space has already turned into a click.
TEST_F(ButtonsListsTest, KeyboardAndMouseGesturesClickOnce) {
  auto* button = Add<TButton>(Form, Bounds(10, 10, 75, 25));
  ShowForm();
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  Driver->Focus(button);
  Driver->KeyClick(button, VK_SPACE);
  EXPECT_EQ(clicks, 1);
  Driver->MouseUp(button, TPoint(20, 10));
  EXPECT_EQ(clicks, 1) << "a release without its press";
  Driver->MouseDown(button, TPoint(20, 10));
  Driver->KeyClick(button, VK_SPACE);
  Driver->MouseUp(button, TPoint(20, 10));
  EXPECT_EQ(clicks, 2) << "a press that Space turned into a click";
  Driver->MouseDown(button, TPoint(20, 10));
  Driver->MouseUp(button, TPoint(20, 10));
  EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonsListsTest, CheckBoxesAndRadioButtonsClickAndGroupByParent) {
  auto* cb = Add<TCheckBox>(Form, Bounds(10, 10, 150, 17));
  cb->SetCaption(QStringLiteral("Флажок"));
  int clicks = 0;
  cb->OnClick = [&](TObject*) { ++clicks; };
  // Setting Checked by code clicks too, as on the platform.
  cb->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cb->State(), cbChecked);
  cb->SetAllowGrayed(true);
  ShowForm();
  for (TCheckBoxState expected : {cbGrayed, cbUnchecked, cbChecked}) {
    Driver->Click(cb);
    EXPECT_EQ(cb->State(), expected);
  }
  Driver->Focus(cb);
  Driver->KeyClick(VK_SPACE);
  EXPECT_EQ(cb->State(), cbGrayed);
  EXPECT_EQ(clicks, 5);

  // Radio buttons: one checked per parent.
  auto* g1 = Add<TGroupBox>(Form, Bounds(10, 40, 150, 80));
  auto* g2 = Add<TGroupBox>(Form, Bounds(170, 40, 150, 80));
  auto* a = Add<TRadioButton>(g1, Bounds(8, 16, 100, 17));
  auto* b = Add<TRadioButton>(g1, Bounds(8, 36, 100, 17));
  auto* c = Add<TRadioButton>(g2, Bounds(8, 16, 100, 17));
  a->SetChecked(true);
  c->SetChecked(true);
  Driver->Click(b);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(c->Checked());
  // Arrow keys move to the next radio button of the group and check it.
  Driver->Focus(b);
  Driver->KeyClick(VK_UP);
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(a->Focused());
  // An arrow with Alt is the program's (Alt+Down opens a drop-down), not a move in the group.
  Driver->KeyClick(VK_DOWN, TShiftState{ssAlt});
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(a->Focused());

  // A radio group: ItemIndex checks its button and fires OnClick; a click on a button sets ItemIndex.
  auto* rg = Add<TRadioGroup>(Form, Bounds(10, 130, 200, 100));
  rg->SetCaption(QStringLiteral("Смена"));
  rg->Items()->SetCommaText(QStringLiteral("1,2,3,4"));
  rg->SetColumns(2);
  int rgClicks = 0;
  rg->OnClick = [&](TObject*) { ++rgClicks; };
  rg->SetItemIndex(2);
  EXPECT_TRUE(rg->Buttons(2)->Checked());
  EXPECT_EQ(rgClicks, 1);
  Driver->Click(rg->Buttons(1));
  EXPECT_EQ(rg->ItemIndex(), 1);
  EXPECT_FALSE(rg->Buttons(2)->Checked());
  EXPECT_EQ(rgClicks, 2);
  // Two columns: the third button starts the second column.
  EXPECT_GT(rg->Buttons(2)->Left(), rg->Buttons(0)->Left());
  EXPECT_EQ(rg->Buttons(2)->Top(), rg->Buttons(0)->Top());
  rg->Items()->Delete(3);
  EXPECT_EQ(rg->ButtonCount(), 3);
  // The buttons say the items, also once an item is changed.
  rg->Items()->SetStrings(1, QStringLiteral("Вторая"));
  for (Integer i = 0; i < rg->ButtonCount(); ++i) EXPECT_EQ(rg->Buttons(i)->Caption(), rg->Items()->Strings(i));
  EXPECT_EQ(rg->Buttons(1)->Caption(), QStringLiteral("Вторая"));
}

// Pixels of the control's picture within columns [X0, X1) that Counted takes.
int PixelsWhere(TWinControl* C, const std::function<bool(QRgb)>& Counted, int X0 = 0, int X1 = INT_MAX) {
  const QImage img = C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = std::max(X0, 0); x < std::min(X1, img.width()); ++x) n += Counted(img.pixel(x, y));
  return n;
}

int DarkPixels(TWinControl* C, int X0, int X1) {
  return PixelsWhere(C, [](QRgb P) { return qGray(P) < 100; }, X0, X1);
}

TEST_F(ButtonsListsTest, ButtonsDrawAndTakeTheirStateAsTheirSettingsSay) {
  // A button's caption in its font's colour.
  auto* red = Add<TButton>(Form, Bounds(10, 10, 90, 25));
  red->SetCaption(QStringLiteral("Стоп"));
  red->Font()->SetColor(clRed);
  // A check box's box beside its text: on the left by default, on the right when the text is on the left.
  auto* right = Add<TCheckBox>(Form, Bounds(10, 50, 120, 17));
  right->SetChecked(true);
  auto* left = Add<TCheckBox>(Form, Bounds(10, 80, 120, 17));
  left->SetAlignment(taLeftJustify);
  left->SetChecked(true);
  // A panel keeps its own colour when its form's changes; a group box's font goes to the controls that take
  // their parent's.
  auto* panel = Add<TPanel>(Form, Bounds(150, 10, 100, 40));
  auto* group = Add<TGroupBox>(Form, Bounds(150, 60, 150, 80));
  auto* inner = Add<TCheckBox>(group, Bounds(8, 20, 120, 17));
  ShowForm();
  EXPECT_GT(PixelsWhere(red, [](QRgb P) { return qRed(P) > 150 && qGreen(P) < 90 && qBlue(P) < 90; }), 0);
  EXPECT_GT(DarkPixels(right, 0, 16), 0);
  EXPECT_EQ(DarkPixels(right, 104, 120), 0);
  EXPECT_GT(DarkPixels(left, 104, 120), 0);
  EXPECT_EQ(DarkPixels(left, 0, 16), 0);
  Form->SetColor(clYellow);
  EXPECT_FALSE(panel->ParentColor());
  EXPECT_EQ(panel->Color(), clBtnFace);
  group->Font()->SetSize(14);
  EXPECT_EQ(inner->Font()->Size(), 14);

  // A button pressed loses the press when the focus goes elsewhere: its release then clicks nothing.
  auto* ok = Add<TButton>(Form, Bounds(10, 110, 90, 25));
  auto* other = Add<TEdit>(Form, Bounds(110, 110, 90, 21));
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  Driver->MouseDown(ok, TPoint(10, 10));
  other->SetFocus();
  Driver->MouseUp(ok, TPoint(10, 10));
  EXPECT_EQ(clicks, 0);
  Driver->Click(ok);
  EXPECT_EQ(clicks, 1);
}

namespace {
// A button that counts its paintings.
class TCountingButton : public TButton {
 public:
  explicit TCountingButton(TComponent* AOwner) : TButton(AOwner) {}
  int Paints = 0;
  void Paint() override {
    ++Paints;
    TButton::Paint();
  }
};

// The colour of a pixel of the control's picture.
QRgb PixelOf(TWinControl* C, int X, int Y) {
  return C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(X, Y) & 0xFFFFFF;
}
}  // namespace

TEST_F(ButtonsListsTest, AButtonRepaintsWhenTheMousePressesAndReleasesIt) {
  // The button looks pressed while the mouse holds it down and raised once it is released: each step shows at once,
  // also when the button has the focus already (taking the focus repaints it anyway).
  auto* button = Add<TCountingButton>(Form, Bounds(10, 10, 90, 25));
  button->SetCaption(QStringLiteral("Провести"));
  ShowForm();
  Driver->Focus(button);
  Driver->MouseMove(button, TPoint(20, 10));
  Driver->ProcessEvents();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"press", [&] { Driver->MouseDown(button, TPoint(20, 10)); }},
      {"release", [&] { Driver->MouseUp(button, TPoint(20, 10)); }}};
  for (const auto& [name, step] : steps) {
    const int before = button->Paints;
    step();
    Driver->ProcessEvents();
    EXPECT_GT(button->Paints, before) << name;
  }
}

TEST_F(ButtonsListsTest, CheckBoxesFillThemselvesInTheirColourAndWriteTheCaptionBesideTheBox) {
  Form->SetColor(clYellow);
  auto* boxLeft = Add<TCheckBox>(Form, Bounds(10, 10, 150, 17));
  auto* boxRight = Add<TCheckBox>(Form, Bounds(10, 40, 150, 17));
  boxRight->SetAlignment(taLeftJustify);
  for (TCheckBox* cb : {boxLeft, boxRight}) cb->SetCaption(QStringLiteral("Оплачено"));
  ShowForm();
  const QRgb yellow = qRgb(255, 255, 0) & 0xFFFFFF;
  for (TCheckBox* cb : {boxLeft, boxRight}) {
    EXPECT_EQ(PixelOf(cb, 75, 0), yellow);
    EXPECT_EQ(PixelOf(cb, cb->Width() - 1, cb->Height() - 1), yellow);
  }
  // The caption is beside the box, a few pixels clear of it.
  EXPECT_GT(DarkPixels(boxLeft, 17, 150), 20);
  EXPECT_EQ(DarkPixels(boxLeft, 13, 16), 0);
  EXPECT_GT(DarkPixels(boxRight, 0, 133), 20);
  EXPECT_EQ(DarkPixels(boxRight, 133, 137), 0);
}

TEST_F(ButtonsListsTest, AGroupBoxFillsItselfInItsColourAndOpensItsFrameForItsCaption) {
  auto* group = Add<TGroupBox>(Form, Bounds(10, 10, 200, 100));
  group->SetCaption(QStringLiteral("Склад"));
  ShowForm();
  // A colour given after it was first painted.
  group->SetColor(clAqua);
  Driver->ProcessEvents();
  const QImage img = group->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb aqua = qRgb(0, 255, 255) & 0xFFFFFF;
  auto at = [&](int X, int Y) { return img.pixel(X, Y) & 0xFFFFFF; };
  EXPECT_EQ(at(100, 60), aqua);
  EXPECT_EQ(at(100, 98), aqua);
  // One without a caption too.
  auto* plain = Add<TGroupBox>(Form, Bounds(220, 10, 100, 100));
  plain->SetColor(clAqua);
  Driver->ProcessEvents();
  EXPECT_EQ(PixelOf(plain, 50, 50), aqua);
  // The frame's top line, left of the caption; the caption's background stands a little clear of its text.
  int top = 0;
  while (top < 20 && at(3, top) == aqua) ++top;
  ASSERT_LT(top, 20);
  EXPECT_NE(at(4, top), aqua);
  EXPECT_EQ(at(6, top), aqua);
  EXPECT_EQ(at(7, top), aqua);
}

TEST_F(ButtonsListsTest, ComboBoxSelectionFiresTheEventsOfTheWay) {
  auto* cb = Add<TComboBox>(Form, Bounds(10, 10, 150, 25));
  cb->SetStyle(csDropDownList);
  cb->Items()->SetCommaText(QStringLiteral("Альфа,Бета,Гамма"));
  QStringList log;
  cb->OnChange = [&](TObject*) { log << "change " + cb->Text(); };
  cb->OnSelect = [&](TObject*) { log << "select " + cb->Text(); };
  cb->OnClick = [&](TObject*) { log << QStringLiteral("click %1").arg(cb->ItemIndex()); };
  // Setting ItemIndex by code is silent.
  cb->SetItemIndex(1);
  EXPECT_EQ(cb->Text(), QStringLiteral("Бета"));
  EXPECT_TRUE(log.isEmpty());
  ShowForm();
  Driver->ChooseItem(cb, QStringLiteral("Гамма"));
  EXPECT_EQ(log, (QStringList{"click 2", "select Гамма"}));
  // Without OnSelect the choice is an OnChange; keys sent by code move the list too.
  cb->OnSelect = nullptr;
  log.clear();
  cb->Perform(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(cb->ItemIndex(), 1);
  EXPECT_EQ(log, (QStringList{"click 1", "change Бета"}));
  // Items inserted before the selection keep it on the same item; clearing empties the text.
  cb->Items()->Insert(0, QStringLiteral("Ноль"));
  EXPECT_EQ(cb->ItemIndex(), 2);
  EXPECT_EQ(cb->Text(), QStringLiteral("Бета"));
  cb->Items()->Clear();
  EXPECT_EQ(cb->ItemIndex(), -1);
  EXPECT_EQ(cb->Text(), String());

  // An editable combo box: typing changes the text, an item typed in full is the item index.
  auto* ed = Add<TComboBox>(Form, Bounds(10, 50, 150, 25));
  ed->Items()->SetCommaText(QStringLiteral("да,нет"));
  int changes = 0;
  ed->OnChange = [&](TObject*) { ++changes; };
  Driver->Focus(ed);
  Driver->Type(QStringLiteral("нет"));
  EXPECT_EQ(ed->Text(), QStringLiteral("нет"));
  EXPECT_EQ(ed->ItemIndex(), 1);
  EXPECT_EQ(changes, 3);

  // A sorted list keeps its items in the Russian order, also those added later, and the list shown agrees.
  auto* sorted = Add<TComboBox>(Form, Bounds(10, 90, 150, 25));
  sorted->SetStyle(csDropDownList);
  sorted->SetSorted(true);
  sorted->Items()->SetCommaText(QStringLiteral("Гамма,альфа,Бета"));
  sorted->Items()->Add(QStringLiteral("Вега"));
  EXPECT_EQ(sorted->Items()->CommaText(), QStringLiteral("альфа,Бета,Вега,Гамма"));
  Driver->ChooseItem(sorted, QStringLiteral("Вега"));
  EXPECT_EQ(sorted->ItemIndex(), 2);
  EXPECT_EQ(sorted->Text(), QStringLiteral("Вега"));
}

TEST_F(ButtonsListsTest, AComboBoxsTextStyleAndMovedItemsAgreeWithWhatItShows) {
  auto* cb = Add<TComboBox>(Form, Bounds(10, 10, 150, 25));
  cb->Items()->SetCommaText(QStringLiteral("Альфа,Бета,Гамма"));
  // A text that is no item chooses none, and is no error.
  cb->SetText(QStringLiteral("Дельта"));
  EXPECT_EQ(cb->ItemIndex(), -1);
  EXPECT_EQ(cb->Text(), QStringLiteral("Дельта"));
  cb->SetText(QStringLiteral("Гамма"));
  EXPECT_EQ(cb->ItemIndex(), 2);
  // Made a drop-down list, a box keeps its chosen item; one with a text of its own loses the text.
  cb->SetStyle(csDropDownList);
  EXPECT_EQ(cb->Text(), QStringLiteral("Гамма"));
  auto* own = Add<TComboBox>(Form, Bounds(10, 50, 150, 25));
  own->Items()->SetCommaText(QStringLiteral("да,нет"));
  own->SetText(QStringLiteral("может быть"));
  own->SetStyle(csDropDownList);
  EXPECT_EQ(own->ItemIndex(), -1);
  EXPECT_EQ(own->Text(), String());
  // Items exchanged or moved are shown where they now are: the user's choice is the item it names.
  ShowForm();
  cb->Items()->Exchange(0, 2);
  Driver->ChooseItem(cb, QStringLiteral("Альфа"));
  EXPECT_EQ(cb->ItemIndex(), 2);
  EXPECT_EQ(cb->Text(), QStringLiteral("Альфа"));
  cb->Items()->Move(2, 0);
  Driver->ChooseItem(cb, QStringLiteral("Бета"));
  EXPECT_EQ(cb->ItemIndex(), 2);
  EXPECT_EQ(cb->Items()->CommaText(), QStringLiteral("Альфа,Гамма,Бета"));
}

TEST_F(ButtonsListsTest, OwnerDrawnListsPaintThroughTheCanvas) {
  auto* lb = Add<TListBox>(Form, Bounds(10, 10, 150, 120));
  lb->SetStyle(lbOwnerDrawFixed);
  lb->SetItemHeight(20);
  lb->Font()->SetSize(11);
  lb->Items()->SetCommaText(QStringLiteral("красный,зелёный,синий"));
  QStringList drawn;
  Integer drawnInSize = 0;
  lb->OnDrawItem = [&](TWinControl* C, Integer Index, const TRect& Rect, TOwnerDrawState) {
    TCanvas* cv = static_cast<TListBox*>(C)->Canvas();
    drawnInSize = cv->Font()->Size();  // the handler starts with the list's own font
    cv->Brush()->SetColor(Index == 0 ? clRed : Index == 1 ? clLime : clBlue);
    cv->FillRect(Rect);
    drawn << QStringLiteral("%1:%2").arg(Index).arg(Rect.Height());
  };
  auto* combo = Add<TComboBox>(Form, Bounds(200, 10, 150, 25));
  combo->SetStyle(csOwnerDrawFixed);
  combo->Items()->SetCommaText(QStringLiteral("a,b"));
  combo->SetItemIndex(1);
  combo->OnDrawItem = [&](TWinControl* C, Integer Index, const TRect& Rect, TOwnerDrawState State) {
    TCanvas* cv = static_cast<TComboBox*>(C)->Canvas();
    cv->Brush()->SetColor(State.Contains(odComboBoxEdit) ? clFuchsia : clYellow);
    cv->FillRect(Rect);
    drawn << QStringLiteral("combo %1").arg(Index);
  };
  ShowForm();
  EXPECT_TRUE(HasColour(lb, qRgb(255, 0, 0)));
  EXPECT_TRUE(HasColour(lb, qRgb(0, 0, 255)));
  EXPECT_TRUE(drawn.contains("0:20")) << drawn.join(' ').toStdString();
  EXPECT_EQ(drawnInSize, 11);
  // The closed owner-drawn combo box draws its chosen item in the edit area.
  EXPECT_TRUE(HasColour(combo, qRgb(255, 0, 255)));
  EXPECT_TRUE(drawn.contains("combo 1"));

  // Geometry: the item under a point and the item's rectangle agree.
  const TRect r = lb->ItemRect(1);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(lb->ItemAtPos(TPoint(r.Left + 5, r.Top + 5), true), 1);
  EXPECT_EQ(lb->ItemAtPos(TPoint(5, 110), true), -1);
  EXPECT_EQ(lb->ItemAtPos(TPoint(5, 110), false), 3);
}

TEST_F(ButtonsListsTest, ListBoxSelectionSingleAndMultiple) {
  auto* lb = Add<TListBox>(Form, Bounds(10, 10, 150, 120));
  lb->Items()->SetCommaText(QStringLiteral("a,b,c,d"));
  int clicks = 0;
  lb->OnClick = [&](TObject*) { ++clicks; };
  lb->SetItemIndex(2);
  EXPECT_TRUE(lb->Selected(2));
  EXPECT_EQ(lb->SelCount(), -1);  // -1 for a single-selection list, as on the platform
  ShowForm();
  Driver->ChooseItem(lb, QStringLiteral("b"));
  EXPECT_EQ(lb->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  Driver->Focus(lb);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(lb->ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);

  lb->SetMultiSelect(true);
  lb->ClearSelection();
  lb->SetSelected(0, true);
  lb->SetSelected(3, true);
  EXPECT_EQ(lb->SelCount(), 2);
  lb->DeleteSelected();
  EXPECT_EQ(lb->Items()->CommaText(), QStringLiteral("b,c"));
  EXPECT_THROW(lb->Selected(5), EListError);
}

TEST_F(ButtonsListsTest, SpeedButtonsOfAGroupAreDownOneAtATime) {
  auto* a = Add<TSpeedButton>(Form, Bounds(10, 10, 23, 22));
  auto* b = Add<TSpeedButton>(Form, Bounds(40, 10, 23, 22));
  for (auto* s : {a, b}) s->SetGroupIndex(1);
  a->SetDown(true);
  ShowForm();
  Driver->Click(b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  // The last one down stays down unless all may be up.
  Driver->Click(b);
  EXPECT_TRUE(b->Down());
  b->SetAllowAllUp(true);
  Driver->Click(b);
  EXPECT_FALSE(b->Down());
  EXPECT_TRUE(a->AllowAllUp());  // the group shares the setting

  auto* bb = Add<TBitBtn>(Form, Bounds(10, 60, 75, 25));
  bb->SetKind(bkCancel);
  EXPECT_EQ(bb->Caption(), QStringLiteral("Cancel"));
  EXPECT_EQ(bb->ModalResult(), mrCancel);
  EXPECT_TRUE(bb->Cancel());
  EXPECT_FALSE(bb->Glyph()->Empty());
  // The close button's glyph is a door: its wooden leaf is there.
  bb->SetKind(bkClose);
  {
    const QImage g = bb->Glyph()->Image().convertToFormat(QImage::Format_RGB32);
    int wood = 0;
    for (int y = 0; y < g.height(); ++y)
      for (int x = 0; x < g.width(); ++x) wood += (g.pixel(x, y) & 0xFFFFFF) == 0xC8965A;
    EXPECT_GT(wood, 20);
  }
  bb->SetKind(bkCancel);
  // Changing what the kind decides makes the button a custom one.
  bb->SetModalResult(mrNone);
  EXPECT_EQ(bb->Kind(), bkCustom);
}

// A radio button checked by its layout, or by the action it shows, is checked without a click: the click would run
// the action (or the form's handler) while the form is still being read.
TEST_F(ButtonsListsTest, ARadioButtonCheckedByItsLayoutOrItsActionDoesNotClick) {
  auto* r = Add<TRadioButton>(Form, Bounds(10, 10, 120, 17));
  int clicks = 0;
  r->OnClick = [&](TObject*) { ++clicks; };
  ReadLayoutText(QStringLiteral("object R: TRadioButton\n  Checked = True\nend\n"), r);
  EXPECT_TRUE(r->Checked());
  EXPECT_EQ(clicks, 0);
  auto* act = new TAction(Form);
  int runs = 0;
  act->OnExecute = [&](TObject*) { ++runs; };
  auto* other = Add<TRadioButton>(Form, Bounds(10, 40, 120, 17));
  other->SetAction(act);
  act->SetChecked(true);
  EXPECT_TRUE(other->Checked());
  EXPECT_FALSE(r->Checked());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(clicks, 0);
  // A radio button alone in its group is not checked by an arrow key: there is no other to move to.
  auto* panel = Add<TPanel>(Form, Bounds(10, 70, 150, 40));
  auto* lone = Add<TRadioButton>(panel, Bounds(5, 5, 120, 17));
  ShowForm();
  Driver->Focus(lone);
  Driver->KeyClick(VK_DOWN);
  EXPECT_FALSE(lone->Checked());
}

TEST_F(ButtonsListsTest, ActionsDriveTheirControlsAndRunByShortCut) {
  auto* list = new TActionList(Form);
  auto* act = new TAction(Form);
  act->SetActionList(list);
  act->SetCaption(QStringLiteral("Удалить"));
  act->SetShortCut(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
  int runs = 0;
  bool allowed = true;
  act->OnExecute = [&](TObject*) { ++runs; };
  act->OnUpdate = [&](TObject*) { act->SetEnabled(allowed); };
  act->SetHint(QStringLiteral("Удалить строку заказа № 5"));
  auto* btn = Add<TButton>(Form, Bounds(10, 10, 75, 25));
  auto* chk = Add<TCheckBox>(Form, Bounds(10, 50, 120, 17));
  auto* edit = Add<TEdit>(Form, Bounds(10, 80, 120, 21));
  btn->SetAction(act);
  EXPECT_EQ(btn->Caption(), QStringLiteral("Удалить"));
  EXPECT_EQ(btn->Hint(), QStringLiteral("Удалить строку заказа № 5"));
  // An action copied from another takes every setting of it.
  {
    TAction copy(nullptr);
    act->SetHelpContext(17);
    act->SetImageIndex(3);
    copy.Assign(act);
    EXPECT_EQ(copy.Caption(), act->Caption());
    EXPECT_EQ(copy.Hint(), act->Hint());
    EXPECT_EQ(copy.ShortCut(), act->ShortCut());
    EXPECT_EQ(copy.HelpContext(), 17);
    EXPECT_EQ(copy.ImageIndex(), 3);
  }
  act->SetCaption(QStringLiteral("Удалить строку"));
  EXPECT_EQ(btn->Caption(), QStringLiteral("Удалить строку"));
  ShowForm();
  Driver->Click(btn);
  EXPECT_EQ(runs, 1);
  // The idle update disables the action and its button; the short cut then does nothing.
  allowed = false;
  Driver->ProcessEvents(20);
  EXPECT_FALSE(btn->Enabled());
  Driver->Focus(edit);
  Driver->KeyClick(VK_DELETE, TShiftState{ssCtrl});
  EXPECT_EQ(runs, 1);
  allowed = true;
  Driver->ProcessEvents(20);
  EXPECT_TRUE(btn->Enabled());
  Driver->KeyClick(VK_DELETE, TShiftState{ssCtrl});
  EXPECT_EQ(runs, 2);
  // A checkable action and a check box follow each other.
  act->SetAutoCheck(true);
  chk->SetAction(act);
  Driver->Click(btn);
  EXPECT_TRUE(act->Checked());
  EXPECT_TRUE(chk->Checked());
  // The action goes: its clients forget it.
  delete act;
  EXPECT_EQ(btn->Action(), nullptr);
  Driver->Click(btn);
  EXPECT_EQ(runs, 3);
}
}  // namespace

namespace {
// A button that tells whether it looks pressed.
class TPressableButton : public TButton {
 public:
  explicit TPressableButton(TComponent* AOwner) : TButton(AOwner) {}
  bool LooksPressed() const { return Pressed(); }
};
}  // namespace

TEST_F(ButtonsListsTest, AButtonDraggedOffBeforeTheReleaseDoesNotClick) {
  // A press dragged off the button and released elsewhere clicks nothing and leaves the button raised and without
  // the mouse capture, so a later release over it, with no press of its own, clicks nothing either; dragged off and
  // back on, the release clicks. The same through the window system's delivery and through the driver's.
  auto* button = Add<TPressableButton>(Form, Bounds(10, 10, 75, 25));
  ShowForm();
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  const TPoint in(30, 20), out(300, 200);  // in the form's client area
  enum TStep { Press, Move, Release };
  struct TCase {
    const char* Name;
    std::vector<std::pair<TStep, TPoint>> Steps;
    int Clicks;
  };
  const TCase cases[] = {
      {"pressed and released over it", {{Press, in}, {Release, in}}, 1},
      {"dragged off and released", {{Press, in}, {Move, out}, {Release, out}}, 0},
      {"released off it, then over it without a press",
       {{Press, in}, {Move, out}, {Release, out}, {Move, in}, {Release, in}},
       0},
      {"dragged off and back on", {{Press, in}, {Move, out}, {Move, in}, {Release, in}}, 1},
  };
  for (const bool system : {true, false}) {
    auto Do = [&](TStep Step, const TPoint& P) {
      const TPoint screen = Form->ClientToScreen(P);
      switch (Step) {
        case Press: system ? Driver->SystemPress(Form, screen) : Driver->MouseDown(Form, P); break;
        case Move: system ? Driver->SystemMove(Form, screen) : Driver->MouseMove(Form, P); break;
        case Release: system ? Driver->SystemRelease(Form, screen) : Driver->MouseUp(Form, P); break;
      }
    };
    for (const auto& c : cases) {
      const std::string name = std::string(c.Name) + (system ? " (window system)" : " (driver)");
      clicks = 0;
      for (const auto& [step, p] : c.Steps) Do(step, p);
      EXPECT_EQ(clicks, c.Clicks) << name;
      EXPECT_FALSE(button->LooksPressed()) << name;
      EXPECT_EQ(GetCaptureControl(), nullptr) << name;
    }
  }
}
