// The grid-drawn list boxes on real windows: selection by keys, clicks and ItemIndex, virtual lists over an
// outside string list, drawing checked in the pixels, item objects taking input, the popup list's whole-item
// sizing, size-grip corner, mouse following, wheel and close answer, and the popup form of a
// most-recently-used list filtering while the user types in an edit.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/ImgList.h"
#include "framework/graphics/Themes.h"
#include "grid/engine/ListboxEh.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TestDriver.h"

namespace {

QImage Grab(TWinControl* Control) { return Control->Widget()->grab().toImage(); }

// An item's rectangle in the grabbed window (which holds the borders too).
TRect ItemInWindow(TCustomListboxEh* L, Integer Index) {
  TRect R;
  L->ItemRect(Index, R);
  const Integer Edge = (L->Width() - L->ClientWidth()) / 2;
  R.Offset(Edge, Edge);
  return R;
}

// Pixels of Color inside R of the image.
int CountColor(const QImage& Img, const TRect& R, TColor Color) {
  const QRgb Want = QColor(GetRValue(ColorToRGB(Color)), GetGValue(ColorToRGB(Color)), GetBValue(ColorToRGB(Color))).rgb();
  int N = 0;
  for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Img.height()); ++Y)
    for (int X = std::max(R.Left, 0); X < std::min(R.Right, Img.width()); ++X)
      if ((Img.pixel(X, Y) & 0xFFFFFF) == (Want & 0xFFFFFF)) ++N;
  return N;
}

// Records what the list hands to an item object.
class TRecordingItem : public TPopupListboxItemEh {
 public:
  bool Close = true;
  std::vector<std::string> Calls;
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override {
    Calls.push_back("draw " + std::to_string(ItemIndex));
    TPopupListboxItemEh::DrawItem(Sender, ItemIndex, ARect, State);
  }
  void GetDisplayText(TCustomListboxEh*, Integer, String& Text) override { Text = "объект"; }
  void MouseDown(TCustomListboxEh*, Integer ItemIndex, const TPoint&, TMouseButton, TShiftState) override {
    Calls.push_back("down " + std::to_string(ItemIndex));
  }
  using TPopupListboxItemEh::MouseUp;
  void MouseUp(TCustomListboxEh*, Integer ItemIndex, const TPoint&, TMouseButton, TShiftState) override {
    Calls.push_back("up " + std::to_string(ItemIndex));
  }
  void KeyPress(TCustomListboxEh*, Integer ItemIndex, Char& Key, TShiftState, bool&) override {
    Calls.push_back("key " + std::to_string(ItemIndex) + " " + String(Key).toStdString());
  }
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return Close; }
};

class ListboxTest : public TFormTest {
 protected:
  void SetUp() override {
    Work = Screen->Monitors(0)->WorkareaRect();
    MakeForm(200, 100, 420, 320);
    Form->SetCaption("Списки");
    List = new TCustomListboxEh(Form);
    List->SetParent(Form);
    List->SetBounds(10, 10, 200, 150);
    for (const char* S : {"Москва", "Минск", "Казань", "Омск", "Пермь", "Самара", "Тула", "Уфа", "Чита", "Ялта"})
      List->Items()->Add(S);
    Form->Show();
    List->SetFocus();
    Driver->ProcessEvents(20);
  }
  TPoint ItemCentre(TCustomListboxEh* L, Integer Index) {
    TRect R;
    L->ItemRect(Index, R);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  void Png(TWinControl* C, const char* Name) { GrabPng(Driver.get(), C, QString("listbox_%1").arg(Name)); }
  // Outside strings, images and item objects live longer than the form and its lists.
  TStringList Ext;
  TRecordingItem Item;
  std::unique_ptr<TImageList> Images;
  TRect Work;
  TCustomListboxEh* List = nullptr;
};

TEST_F(ListboxTest, SelectionByKeysClicksAndItemIndex) {
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->TCustomGridEh::RowCount(), 10);
  EXPECT_EQ(List->ColCount(), 1);
  // Down on a list without selection selects the first item and goes no further.
  Driver->KeyClick(List, VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), 0);
  Driver->KeyClick(List, VK_DOWN);
  Driver->KeyClick(List, VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), 2);
  Driver->ClickAt(List, ItemCentre(List, 5));
  EXPECT_EQ(List->ItemIndex(), 5);
  Driver->KeyClick(List, VK_END, TShiftState{ssCtrl});
  EXPECT_EQ(List->ItemIndex(), 9);
  EXPECT_GE(List->GetTopIndex(), 3);  // scrolled to show the last item
  // -1 clears the selection and puts the current row back to the top.
  List->SetItemIndex(-1);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->Row(), 0);
  List->SetItemIndex(-1);
  List->SetItemIndex(-5);
  EXPECT_EQ(List->ItemIndex(), -1);
  // With Shift held Down is the grid's, not the first-item selection.
  Driver->KeyClick(List, VK_DOWN, TShiftState{ssShift});
  EXPECT_EQ(List->ItemIndex(), 1);
  List->SetItemIndex(7);
  EXPECT_EQ(List->ItemIndex(), 7);
  EXPECT_THROW(List->SetItemIndex(10), EInvalidGridOperationEh);
  EXPECT_EQ(List->ItemIndex(), 7);
  // The items changing keep the row count in step; an empty list keeps one row and no selection.
  List->Items()->Delete(0);
  EXPECT_EQ(List->TCustomGridEh::RowCount(), 9);
  List->Items()->Clear();
  EXPECT_EQ(List->TCustomGridEh::RowCount(), 1);
  EXPECT_EQ(List->ItemIndex(), -1);
  Driver->KeyClick(List, VK_DOWN);
  Driver->ClickAt(List, ItemCentre(List, 0));
  EXPECT_EQ(List->ItemIndex(), -1);
  try {
    List->SetCount(3);
    ADD_FAILURE() << "Count was assigned on a list that is not virtual";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Can't assign Count when list is not virtual");
  }
}

TEST_F(ListboxTest, ItemHeightPositionsAndTheColumnFillsTheClientWidth) {
  List->SetItemHeight(24);
  EXPECT_EQ(List->RowHeights(9), 24);
  EXPECT_EQ(List->ColWidths(0), List->GridClientWidth());
  TRect R;
  List->ItemRect(2, R);
  EXPECT_EQ(R.Top, 48);
  EXPECT_EQ(R.Height(), 24);
  EXPECT_EQ(List->ItemAtPos(TPoint(5, 50), true), 2);
  EXPECT_EQ(List->ItemAtPos(TPoint(5, 10000), true), -1);
  // Points above and below the list give the first and the last visible item.
  List->SetTopIndex(3);
  EXPECT_EQ(List->StrictIndexToClient(-20, -5), 3);
  EXPECT_EQ(List->StrictIndexToClient(5, List->ClientHeight() + 40),
            List->ItemAtPos(TPoint(0, List->ClientHeight() - 1), true));
  List->SetWidth(260);
  EXPECT_EQ(List->ColWidths(0), List->GridClientWidth());
  EXPECT_EQ(List->GetTextHeight() > 8, true);
}

TEST_F(ListboxTest, PaintsItemsSelectionImagesAndTheEmptyRow) {
  List->SetColor(clYellow);
  List->SelectionDrawParams()->SetSelectionStyle(gsdsClassicEh);
  List->SetItemIndex(1);
  Driver->ProcessEvents(10);
  Png(Form, "list");
  const QImage Img = Grab(List);
  const TRect R0 = ItemInWindow(List, 0), R1 = ItemInWindow(List, 1);
  const TColor Highlight = StyleServices()->GetSystemColor(clHighlight);
  EXPECT_GT(CountColor(Img, R1, Highlight), R1.Width() * R1.Height() / 2);
  EXPECT_EQ(CountColor(Img, R0, Highlight), 0);
  // Text is written: an item row is not all background.
  EXPECT_LT(CountColor(Img, R0, clYellow), R0.Width() * R0.Height());

  // An image list: images before the texts; an item past the strings shows its image and no text.
  Images.reset(new TImageList(nullptr));
  Images->SetWidth(12);
  Images->SetHeight(12);
  TBitmap B;
  B.SetSize(12, 12);
  B.Canvas()->Brush()->SetColor(clRed);
  B.Canvas()->FillRect(TRect(0, 0, 12, 12));
  Images->Add(&B, nullptr);
  auto* Popup = new TPopupListboxEh(Form);
  Ext.Add("первый");
  Ext.Add("второй");
  Popup->SetColor(clYellow);
  Popup->SetImageList(Images.get());
  Integer Asked = 0;
  Popup->OnGetImageIndex = [&](TObject* Sender, Integer, Integer& ImageIndex) {
    EXPECT_EQ(Sender, Form);
    ++Asked;
    ImageIndex = 0;
  };
  Popup->SetExtItems(&Ext);
  Popup->SetCount(3);
  Popup->SetBounds(Work.Left + 30, Work.Top + 30, 160, 200);
  Popup->Show();
  Driver->ProcessEvents(20);
  Png(Popup, "popup_images");
  const QImage P = Grab(Popup);
  for (Integer I = 0; I < 3; ++I) {
    const TRect R = ItemInWindow(Popup, I);
    const TRect ImageArea(R.Left, R.Top, R.Left + 16, R.Bottom), TextArea(R.Left + 16, R.Top, R.Right, R.Bottom);
    EXPECT_GT(CountColor(P, ImageArea, clRed), 100) << "image of item " << I;
    const int Background = CountColor(P, TextArea, clYellow);
    if (I < 2)
      EXPECT_LT(Background, TextArea.Width() * TextArea.Height() - 10) << "text of item " << I;
    else
      EXPECT_EQ(Background, TextArea.Width() * TextArea.Height()) << "item past the strings has no text";
  }
  EXPECT_GE(Asked, 3);

  // An empty list: its one row in the background colour, nothing else.
  List->Items()->Clear();
  Driver->ProcessEvents(10);
  Png(Form, "empty");
  TRect E = ItemInWindow(List, 0);
  InflateRect(E, -1, -1);  // inside the focus frame
  EXPECT_EQ(CountColor(Grab(List), E, clYellow), E.Width() * E.Height());
}

TEST_F(ListboxTest, OutsideItemsMakeTheListVirtual) {
  auto* Popup = new TPopupListboxEh(Form);
  for (const char* S : {"а", "б", "в", "г"}) Ext.Add(S);
  Popup->Items()->Add("своя");
  Popup->SetExtItems(&Ext);
  EXPECT_TRUE(Popup->VirtualItems());
  EXPECT_EQ(Popup->Count(), 0);  // the caller sets the count of a virtual list
  Popup->SetCount(4);
  EXPECT_EQ(Popup->TCustomGridEh::RowCount(), 4);
  String T;
  Popup->GetItemDisplayText(2, T);
  EXPECT_EQ(T, "в");
  EXPECT_EQ(Popup->Items(), &Ext);
  TObject* Obj = reinterpret_cast<TObject*>(1);
  Popup->OnDataObject(Popup, 1, Obj);
  EXPECT_EQ(Obj, nullptr);
  // Items assigned while the outside list is set go into it.
  std::unique_ptr<TStringList> Other(new TStringList());
  Other->Add("д");
  Popup->SetItems(Other.get());
  EXPECT_EQ(Ext.Count(), 1);
  Popup->SetExtItems(nullptr);
  EXPECT_FALSE(Popup->VirtualItems());
  EXPECT_EQ(Popup->Count(), 1);
  Popup->GetItemDisplayText(0, T);
  EXPECT_EQ(T, "своя");
  // A count past the outside strings reads empty texts, not past the list's end.
  Popup->SetExtItems(&Ext);
  Popup->SetCount(5);
  Popup->GetItemDisplayText(4, T);
  EXPECT_EQ(T, "");
}

TEST_F(ListboxTest, ItemObjectsDrawAndTakeTheInputOfTheirRows) {
  List->Items()->SetObjects(3, &Item);
  List->Invalidate();
  Driver->ProcessEvents(10);
  EXPECT_TRUE(Item.Calls.empty()) << "item objects are off by default";
  List->SetUseItemObjects(true);
  Driver->ProcessEvents(10);
  ASSERT_FALSE(Item.Calls.empty());
  EXPECT_EQ(Item.Calls.back(), "draw 3");
  String T;
  List->GetItemDisplayText(3, T);
  EXPECT_EQ(T, "объект");
  Item.Calls.clear();
  Driver->ClickAt(List, ItemCentre(List, 3));
  Driver->ClickAt(List, ItemCentre(List, 4));
  const std::vector<std::string> Clicks{"down 3", "up 3"};
  std::vector<std::string> Got;
  for (auto& C : Item.Calls)
    if (C.rfind("draw", 0) != 0) Got.push_back(C);
  EXPECT_EQ(Got, Clicks);
  Item.Calls.clear();
  List->SetItemIndex(3);
  Driver->Type(List, "x");
  List->SetItemIndex(4);
  Driver->Type(List, "y");
  Got.clear();
  for (auto& C : Item.Calls)
    if (C.rfind("draw", 0) != 0) Got.push_back(C);
  EXPECT_EQ(Got, std::vector<std::string>{"key 3 x"});
}

TEST_F(ListboxTest, PopupListShowsWholeItemsAndMovesItsGripAwayFromTheControl) {
  auto* Popup = new TPopupListboxEh(Form);
  Popup->Items()->Assign(List->Items());
  Popup->SetItemHeight(18);
  const Integer Border = Popup->GetBorderSize();
  EXPECT_EQ(Popup->BorderWidth(), 2);
  EXPECT_EQ(Border, 4);
  Popup->SetBounds(Work.Left + 10, Work.Top + 10, 150, Border + 18 * 5 / 2);
  EXPECT_EQ(Popup->Height(), Border + 36);
  EXPECT_EQ(Popup->RowCount(), 2);
  Popup->SetBounds(Work.Left + 10, Work.Top + 10, 150, 7);
  EXPECT_EQ(Popup->Height(), Border + 18);
  EXPECT_EQ(Popup->RowCount(), 1);
  Popup->SetRowCount(6);
  EXPECT_EQ(Popup->Height(), Border + 6 * 18);
  EXPECT_EQ(Popup->RowCount(), 6);
  // Without the 3-D look: a one-pixel frame and no inner border.
  Popup->SetCtl3D(false);
  EXPECT_EQ(Popup->BorderWidth(), 0);
  EXPECT_EQ(Popup->GetBorderSize(), 2);
  Popup->SetCtl3D(true);

  struct Case {
    TSizeGripPosition From;
    Integer Code;
    TSizeGripPosition To;
  };
  const Case Cases[] = {
      {sgpTopRight, 0, sgpTopLeft},        {sgpBottomRight, 0, sgpBottomLeft}, {sgpBottomLeft, 0, sgpBottomLeft},
      {sgpTopLeft, 1, sgpTopRight},        {sgpBottomLeft, 1, sgpBottomRight}, {sgpBottomRight, 2, sgpTopRight},
      {sgpBottomLeft, 2, sgpTopLeft},      {sgpTopRight, 2, sgpTopRight},      {sgpTopRight, 3, sgpBottomRight},
      {sgpTopLeft, 3, sgpBottomLeft},      {sgpBottomRight, 7, sgpBottomRight},
  };
  for (const Case& K : Cases) {
    Popup->SetSizeGripPosition(K.From);
    Popup->Perform(CM_DROPDOWNSIDEEH, WPARAM(K.Code), 0);
    EXPECT_EQ(Popup->SizeGripPosition(), K.To) << "from " << int(K.From) << " code " << K.Code;
  }
  // Opened above an edit near the bottom of the work area: the grip goes to the top right.
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(10, 200, 150, 22);
  Form->SetTop(Work.Bottom - 260);
  Popup->SetSizeGripPosition(sgpBottomRight);
  TPoint Pos;
  GetDropDownControlPosEh(Edit, Popup, 0, Pos);
  EXPECT_EQ(Popup->SizeGripPosition(), sgpTopRight);
  EXPECT_LT(Pos.Y, Edit->ClientToScreen(TPoint(0, 0)).Y);
}

TEST_F(ListboxTest, PopupListFollowsTheMouseScrollsByTheWheelAndAnswersClose) {
  auto* Popup = new TPopupListboxEh(Form);
  for (Integer I = 0; I < 40; ++I) Popup->Items()->Add("строка " + IntToStr(I));
  Popup->SetItemHeight(18);
  Popup->SetInternalResizing(true);
  Popup->SetBounds(Work.Left + 400, Work.Top + 40, 180, 0);
  Popup->SetRowCount(8);
  EXPECT_FALSE(Popup->SizeGripResized());
  Popup->SetInternalResizing(false);
  Popup->Show();
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Popup->Focused());
  EXPECT_FALSE(Popup->CanFocus());
  Png(Popup, "popup");

  Driver->MouseMove(Popup, ItemCentre(Popup, 4));
  EXPECT_EQ(Popup->ItemIndex(), 4);
  EXPECT_EQ(Popup->MouseIndex(), 4);
  Driver->MouseMove(Popup, ItemCentre(Popup, 2));
  EXPECT_EQ(Popup->ItemIndex(), 2);
  // The wheel scrolls one item per notch.
  const Integer Top = Popup->GetTopIndex();
  Driver->Wheel(Popup, -WHEEL_DELTA);
  EXPECT_EQ(Popup->GetTopIndex(), Top + 1);
  Driver->Wheel(Popup, WHEEL_DELTA);
  EXPECT_EQ(Popup->GetTopIndex(), Top);

  // A mouse-up on an item whose CloseOnExecute says no leaves the list open; elsewhere it closes.
  Item.Close = false;
  Popup->Items()->SetObjects(3, &Item);
  Popup->SetUseItemObjects(true);
  Integer Ups = 0;
  Popup->OnMouseUp = [&](TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
    EXPECT_EQ(Sender, Popup);
    ++Ups;
  };
  Driver->ClickAt(Popup, ItemCentre(Popup, 3));
  EXPECT_FALSE(Popup->IsMouseUpCloseListbox());
  EXPECT_EQ(Ups, 1);
  Driver->ClickAt(Popup, ItemCentre(Popup, 5));
  EXPECT_TRUE(Popup->IsMouseUpCloseListbox());
  EXPECT_EQ(Ups, 2);
  EXPECT_EQ(Popup->ItemIndex(), 5);
  // The user's resize is remembered.
  Popup->SetBounds(Popup->Left(), Popup->Top(), 220, Popup->Height() + 40);
  EXPECT_TRUE(Popup->SizeGripResized());
  EXPECT_EQ(Popup->ResizedWidth(), 220);
  EXPECT_EQ(Popup->ResizedRowCount(), 10);
  Popup->Hide();
  EXPECT_FALSE(Popup->Visible());
}

// The pattern the edits follow: an MRU list filtered into the popup form at every keystroke, shown without
// taking the focus from the edit, closed by a click on an item.
TEST_F(ListboxTest, MostRecentlyUsedListFiltersAsYouType) {
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(220, 10, 180, 22);
  TMRUListEh MRU(Form);
  MRU.SetActive(true);
  for (const char* S : {"Молоток", "Мост", "Муфта", "Болт", "Морковь", "Гайка", "Моток провода"}) MRU.Add(S);
  auto* Drop = new TMRUListboxEh(Form);
  Drop->SetSorted(true);
  Drop->SetInternalResizing(true);
  Drop->SetItemHeight(18);
  Drop->SetBounds(0, 0, 180, 0);
  Drop->SetRowCount(MRU.Rows());
  Drop->SetInternalResizing(false);
  String Chosen;
  Drop->OnMouseUp = [&](TObject* Sender, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    EXPECT_EQ(Sender, Drop);
    if (Button == mbLeft && Drop->ListGrid()->ClientRect().Contains(TPoint(X, Y)) && Drop->ItemIndex() >= 0)
      Chosen = Drop->Items()->Strings(Drop->ItemIndex());
    Drop->SetVisible(false);
  };
  Edit->OnChange = [&](TObject*) {
    const bool Any = MRU.FilterItemsTo(Drop->Items(), Edit->Text());
    if (Any && !Edit->Text().isEmpty()) {
      Drop->SetInternalResizing(true);
      TPoint P;
      GetDropDownControlPosEh(Edit, Drop, 0, P);
      Drop->SetBounds(P.X, P.Y, Drop->Width(), Drop->Height());
      Drop->SetInternalResizing(false);
      Drop->Show();
    } else {
      Drop->SetVisible(false);
    }
  };
  Edit->SetFocus();
  Driver->Type(Edit, "М");
  EXPECT_TRUE(Drop->Visible());
  EXPECT_EQ(Drop->Count(), 5);
  Driver->Type(Edit, "о");
  EXPECT_EQ(Drop->Count(), 4);
  EXPECT_EQ(Drop->Items()->CommaText(), "Молоток,Мост,Морковь,\"Моток провода\"");
  Driver->Type(Edit, "т");
  EXPECT_EQ(Drop->Items()->CommaText(), "\"Моток провода\"");
  EXPECT_EQ(Drop->ListGrid()->TCustomGridEh::RowCount(), 1);
  EXPECT_TRUE(Edit->Focused()) << "the popup must not take the focus";
  Png(Drop, "mru");
  // Keys pressed in the popup reach its list.
  Drop->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Drop->ItemIndex(), 0);
  Driver->ClickAt(Drop->ListGrid(), ItemCentre(Drop->ListGrid(), 0));
  EXPECT_EQ(Chosen, "Моток провода");
  EXPECT_FALSE(Drop->Visible());
  EXPECT_TRUE(Drop->IsMouseUpCloseListbox());
  // The form shows whole items only.
  const Integer Frame = Drop->GetBorderSize() + 2 * Drop->BorderWidth();
  Drop->SetBounds(Drop->Left(), Drop->Top(), 180, Frame + 18 * 3 + 10);
  EXPECT_EQ(Drop->Height(), Frame + 18 * 3);
  EXPECT_EQ(Drop->RowCount(), 3);
  EXPECT_TRUE(Drop->SizeGripResized());
  EXPECT_EQ(Drop->ResizedRowCount(), 3);
  Drop->SetRowCount(0);
  EXPECT_EQ(Drop->RowCount(), 1);
}

}  // namespace
