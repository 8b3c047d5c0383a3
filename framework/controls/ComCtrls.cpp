// Tab controls, page controls and tab sheets, status bars and tool bars.
#include "framework/controls/ComCtrls.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>

#include <algorithm>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Themes.h"

// Implements the tabbed, status and tool bar controls as widgets that lay out and paint
// themselves. Setters store a value, then ask for a new layout, a repaint or both, and the sizes
// come from shared helpers (TabRects, PanelRect, ButtonSize) so that drawing, hit testing and
// placement agree. A page control keeps its list of sheets and the active sheet as the real state
// and derives the selected tab from them. A tool bar keeps an ordered button list that the buttons
// join and leave through their own SetParent. While csLoading is set, much of this work is held
// back, and the Loaded methods of the page control and tool bar finish it.
IMPLEMENT_CLASS(TCustomTabControl, TCustomControl)
IMPLEMENT_CLASS(TTabControl, TCustomTabControl)
IMPLEMENT_CLASS(TTabSheet, TCustomControl)
IMPLEMENT_CLASS(TPageControl, TCustomTabControl)
IMPLEMENT_CLASS(TStatusPanel, TCollectionItem)
IMPLEMENT_CLASS(TStatusPanels, TCollection)
IMPLEMENT_CLASS(TCustomStatusBar, TCustomControl)
IMPLEMENT_CLASS(TStatusBar, TCustomStatusBar)
IMPLEMENT_CLASS(TToolButton, TGraphicControl)
IMPLEMENT_CLASS(TToolBar, TCustomControl)

using namespace stdctrls_detail;

namespace {
// Static initialisation runs the lambda once, so the classes are registered without an explicit
// call. The constant only gives the call a place to run.
const bool ComCtrlsRegistered = [] {
  RegisterClasses({TTabControl::StaticClass(), TTabSheet::StaticClass(), TPageControl::StaticClass(),
                   TStatusBar::StaticClass(), TToolButton::StaticClass(), TToolBar::StaticClass()});
  return true;
}();

}  // namespace

// ---- TCustomTabControl --------------------------------------------------------------------------------------
TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csDoubleClicks, csOpaque, csParentBackground};
  FTabStop = true;
  FColor = clBtnFace;
  FParentColor = false;
  FBrush->SetColor(FColor);
  FTabs = std::make_unique<TStringList>();
  // Keeps the selection valid when the strings change. With tab 3 selected and the list cut to two
  // entries, the index becomes 1; with an empty list it becomes -1. The first tab added to an
  // empty control is selected, except during loading, when the stored index must not be replaced.
  FTabs->OnChange = [this](TObject*) {
    if (FTabIndex >= FTabs->Count()) FTabIndex = FTabs->Count() - 1;
    if (FTabIndex < 0 && FTabs->Count() > 0 && !ComponentState().Contains(csLoading)) FTabIndex = 0;
    Invalidate();
  };
  SetBounds(0, 0, 289, 193);
}

TCustomTabControl::~TCustomTabControl() {
  Destroying();
  // The handler captures this, so it is detached before the members go and no late change of the
  // list can reach a half-destroyed control.
  FTabs->OnChange = nullptr;
}

// Selects a tab from code without OnChanging or OnChange; UserSelectTab is the route that raises
// them. During loading the value is kept unchecked, because the tabs it refers to may not have
// been read yet. Afterwards an index outside the tabs means no selection and becomes -1.
void TCustomTabControl::SetTabIndex(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    FTabIndex = Value;
    return;
  }
  if (Value < -1 || Value >= TabCount()) Value = -1;
  if (FTabIndex == Value) return;
  FTabIndex = Value;
  Invalidate();
}

void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  FTabPosition = Value;
  // The side on which the tabs sit decides which edge AdjustClientRect cuts off, so the child
  // controls have to be laid out again as well.
  Realign();
  Invalidate();
}

void TCustomTabControl::SetStyle(TTabStyle Value) {
  FStyle = Value;
  Realign();
  Invalidate();
}

void TCustomTabControl::SetTabHeight(Integer Value) {
  FTabHeight = std::max(0, Value);
  Realign();
  Invalidate();
}

void TCustomTabControl::SetTabWidth(Integer Value) {
  FTabWidth = std::max(0, Value);
  Invalidate();
}

void TCustomTabControl::SetMultiLine(bool Value) {
  FMultiLine = Value;
  Invalidate();
}

void TCustomTabControl::SetImages(TCustomImageList* Value) {
  // The pair of free notifications must follow the pointer: the old list stops reporting to this
  // control and the new one starts, so that Notification can clear FImages when the list is
  // destroyed.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  Realign();
  Invalidate();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

Integer TCustomTabControl::TabCount() const { return FTabs->Count(); }
String TCustomTabControl::TabCaption(Integer Index) const { return FTabs->Strings(Index); }

// Height of the strip the tabs occupy, 0 without tabs. A fixed FTabHeight of 24 gives 26.
// Otherwise the font decides, and an image list can raise the result: text 13 high gives 21, and
// images 16 high raise that to 22.
Integer TCustomTabControl::TabBandHeight() {
  if (TabCount() == 0) return 0;
  if (FTabHeight > 0) return FTabHeight + 2;
  Integer h = FontTextHeight(Font()) + 8;
  if (FImages) h = std::max(h, FImages->Height() + 6);
  return h;
}

// Computes the tab rectangles afresh on each call, in client coordinates, for both painting and
// hit testing. The tabs form one row starting at x = 2 and are not cut at the control's right
// edge. The virtual screen canvas gets the control's font first, because the text is measured with
// it.
std::vector<TRect> TCustomTabControl::TabRects() {
  std::vector<TRect> rects;
  const Integer n = TabCount();
  const Integer band = TabBandHeight();
  TCanvas* c = GetScreenCanvas();
  c->Font()->Assign(Font());
  const bool bottom = FTabPosition == tpBottom;
  const Integer h = ClientHeight();
  Integer x = 2;
  for (Integer i = 0; i < n; ++i) {
    Integer w = FTabWidth;
    if (w <= 0) {
      TRect t(0, 0, 0, 0);
      // DT_CALCRECT draws nothing and only sizes t to the text. A caption 40 wide without an image
      // gives a tab 54 wide, so the first tab spans 2 to 56 and the next begins at 56.
      DrawText(c, TabCaption(i), -1, &t, DT_CALCRECT | DT_SINGLELINE);
      w = t.Width() + 14;
      if (FImages && TabImageIndex(i) >= 0) w += FImages->Width() + 3;
    }
    const Integer top = bottom ? h - band : 0;
    rects.emplace_back(x, top, x + w, top + band);
    x += w;
  }
  return rects;
}

TRect TCustomTabControl::TabRect(Integer Index) {
  const std::vector<TRect> r = TabRects();
  if (Index < 0 || Index >= Integer(r.size())) return TRect();
  return r[size_t(Index)];
}

Integer TCustomTabControl::IndexOfTabAt(Integer X, Integer Y) {
  const std::vector<TRect> r = TabRects();
  for (Integer i = 0; i < Integer(r.size()); ++i)
    if (r[size_t(i)].Contains(TPoint(X, Y))) return i;
  return -1;
}

TRect TCustomTabControl::DisplayRect() {
  TRect r = ClientRect();
  AdjustClientRect(r);
  return r;
}

// Takes the tab strip, and for tsTabs also a frame margin of 4, from the area left to child
// controls. With a band of 21 at the top, tsTabs moves the top down by 4 + 19 = 23 and the other
// edges in by 4. The button styles move the top by 24 and leave the sides alone.
void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  const Integer band = TabBandHeight();
  if (FStyle == tsTabs) {
    Rect.Inflate(-4, -4);
    // The band counts 2 less because the pane frame runs 2 pixels under the tabs, as in Paint. The
    // lower limit of 0 matters without tabs, when band - 2 would be negative and enlarge the area.
    if (FTabPosition == tpBottom) Rect.Bottom -= std::max(0, band - 2);
    else Rect.Top += std::max(0, band - 2);
  } else {
    if (FTabPosition == tpBottom) Rect.Bottom -= band + 3;
    else Rect.Top += band + 3;
  }
}

// Paints in layers: background, pane frame, tab shapes, then images and captions, and the focus
// rectangle last. The style draws the shapes straight through the QPainter, while the text goes
// through the canvas.
void TCustomTabControl::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  QStyle* style = QApplication::style();
  QPainter* p = c->Painter();
  // The style and setFont change the painter behind the canvas's back. The save here and the
  // restore after the shapes keep those changes from reaching the canvas drawing that follows.
  p->save();
  const QPalette pal = QApplication::palette();
  const Integer band = TabBandHeight();
  const bool bottom = FTabPosition == tpBottom;
  if (FStyle == tsTabs) {
    TRect pane = client;
    if (bottom) pane.Bottom -= std::max(0, band - 2);
    else pane.Top += std::max(0, band - 2);
    QStyleOptionTabWidgetFrame fo;
    fo.rect = ToQRect(pane);
    fo.palette = pal;
    fo.state = QStyle::State_Enabled;
    fo.shape = bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
    style->drawPrimitive(QStyle::PE_FrameTabWidget, &fo, p);
  }
  const std::vector<TRect> rects = TabRects();
  const Integer n = Integer(rects.size());
  const QFont font = Font()->QtFont();
  for (Integer i = 0; i < n; ++i) {
    QStyleOptionTab to;
    to.rect = ToQRect(rects[size_t(i)]);
    to.palette = pal;
    to.fontMetrics = QFontMetrics(font);
    to.text = TabCaption(i);
    to.shape = bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
    to.state = QStyle::State_None;
    if (Enabled()) to.state |= QStyle::State_Enabled;
    if (i == FTabIndex) to.state |= QStyle::State_Selected;
    if (i == FTabIndex && Focused()) to.state |= QStyle::State_HasFocus;
    to.position = n == 1 ? QStyleOptionTab::OnlyOneTab
                  : i == 0 ? QStyleOptionTab::Beginning
                  : i == n - 1 ? QStyleOptionTab::End
                               : QStyleOptionTab::Middle;
    // Tells the style which side of a tab touches the selected one. With tab 2 selected, tab 3
    // gets PreviousIsSelected and tab 1 gets NextIsSelected.
    to.selectedPosition = FTabIndex == i - 1 ? QStyleOptionTab::PreviousIsSelected
                          : FTabIndex == i + 1 ? QStyleOptionTab::NextIsSelected
                                               : QStyleOptionTab::NotAdjacent;
    p->setFont(font);
    if (FStyle == tsTabs) {
      // CE_TabBarTabShape draws the tab without its label, so the caption is not drawn twice.
      style->drawControl(QStyle::CE_TabBarTabShape, &to, p);
    } else {
      QStyleOptionButton bo;
      bo.rect = to.rect.adjusted(1, 1, -1, -1);
      bo.palette = pal;
      bo.state = to.state | (i == FTabIndex ? QStyle::State_Sunken : QStyle::State_Raised);
      if (FStyle == tsFlatButtons && i != FTabIndex) bo.features |= QStyleOptionButton::Flat;
      style->drawControl(QStyle::CE_PushButtonBevel, &bo, p);
    }
  }
  p->restore();
  // Captions (and images) through the canvas, so accelerators and colours follow the framework.
  for (Integer i = 0; i < n; ++i) {
    TRect r = rects[size_t(i)];
    // The selected tab's content moves one pixel away from the pane, up for tabs at the top and
    // down for tabs at the bottom, so that it looks raised.
    if (i == FTabIndex && FStyle == tsTabs) r.Offset(0, bottom ? 1 : -1);
    if (FImages && TabImageIndex(i) >= 0) {
      FImages->Draw(c, r.Left + 6, r.Top + (r.Height() - FImages->Height()) / 2, TabImageIndex(i), Enabled());
      // Moving the left edge past the image centres the caption in the space that remains instead
      // of across the image.
      r.Left += FImages->Width() + 3;
    }
    c->Font()->Assign(Font());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    c->Brush()->SetStyle(bsClear);
    DrawText(c, TabCaption(i), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (Focused() && FTabIndex >= 0 && FTabIndex < n) {
    TRect f = rects[size_t(FTabIndex)];
    f.Inflate(-3, -3);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(f);
  }
}

// Asks OnChanging for permission. The answer starts as true, so a control without a handler can
// always change.
bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

// Common path for a mouse or arrow key selection. An invalid or already selected index returns
// before any event fires, OnChanging may then refuse, and OnChange comes last so that its handler
// already finds the new tab selected.
void TCustomTabControl::UserSelectTab(Integer Index) {
  if (Index < 0 || Index >= TabCount() || Index == FTabIndex) return;
  if (!CanChange()) return;
  SetTabIndex(Index);
  Change();
}

void TCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    const Integer i = IndexOfTabAt(X, Y);
    if (i >= 0) {
      if (CanFocus() && !Focused()) SetFocus();
      UserSelectTab(i);
    }
  }
  // The base runs after the switch, so whatever it triggers finds the new tab selected.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
  // The base goes first and may change Key, which is a reference; the tests below use the value it
  // leaves. Setting Key to 0 marks an arrow as used, even at the first or last tab where nothing
  // changes.
  TCustomControl::KeyDown(Key, Shift);
  if (!Shift.Empty() || TabCount() == 0) return;
  if (Key == VK_LEFT || Key == VK_UP) {
    UserSelectTab(std::max(0, FTabIndex - 1));
    Key = 0;
  } else if (Key == VK_RIGHT || Key == VK_DOWN) {
    UserSelectTab(std::min(TabCount() - 1, FTabIndex + 1));
    Key = 0;
  }
}

// Asks for the arrow keys, which dialog navigation would otherwise take to move the focus before
// KeyDown sees them.
void TCustomTabControl::WMGetDlgCode(TWMGetDlgCode& Message) { Message.Result = DLGC_WANTARROWS; }

void TCustomTabControl::CMDialogKey(TCMDialogKey& Message) {
  // Ctrl+Tab and Ctrl+Shift+Tab step through the tabs while the focus is inside.
  const TShiftState shift = KeyDataToShiftState(Message.KeyData());
  if (Message.CharCode() == VK_TAB && shift.Contains(ssCtrl) && ContainsFocus() && TabCount() > 0) {
    const Integer n = TabCount();
    Integer i = FTabIndex;
    // Steps in a circle. With three tabs, Ctrl+Tab on tab 2 gives (2 + 1) % 3 = 0, and with Shift
    // tab 0 gives (0 + 3 - 1) % 3 = 2. Adding n first keeps the left operand from going negative
    // when stepping back from tab 0.
    i = shift.Contains(ssShift) ? (i + n - 1) % n : (i + 1) % n;
    if (auto* pc = dynamic_cast<TPageControl*>(this)) pc->SelectNextPage(!shift.Contains(ssShift));
    else UserSelectTab(i);
    Message.Result = 1;
    return;
  }
  TCustomControl::Dispatch(&Message);
}

void TCustomTabControl::CMFontChangedTab(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  // Without a fixed tab height the band follows the font, so a new font moves the area in which
  // the children are placed.
  Realign();
}

// ---- TTabSheet ----------------------------------------------------------------------------------------------
TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csParentBackground};
  // A sheet starts hidden, and ChangeActivePage shows it when it becomes the active one.
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = true;
  FBrush->SetColor(FColor);
  SetBounds(0, 0, 100, 100);
}

TTabSheet::~TTabSheet() {
  Destroying();
  // Leaves the page list while this is still a complete sheet, since RemovePage searches the
  // neighbours and may activate one of them.
  if (FPageControl) FPageControl->RemovePage(this);
}

// Moves the sheet between page controls. It leaves the old list first, then changes parent, and
// only then joins the new list, because InsertPage may activate the sheet at once and so size and
// show it inside its new parent. A null value just detaches it.
void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  if (FPageControl) FPageControl->RemovePage(this);
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}

void TTabSheet::SetParentComponent(TComponent* Value) {
  // A page control has to take the sheet through SetPageControl. Setting only the parent would
  // leave it out of FPages, without a tab.
  if (auto* pc = dynamic_cast<TPageControl*>(Value)) SetPageControl(pc);
  else TCustomControl::SetParentComponent(Value);
}

Integer TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& p = FPageControl->FPages;
  return Integer(std::find(p.begin(), p.end(), this) - p.begin());
}

// Moves the sheet within the page order, clamping the target to the valid range. In A, B, C,
// moving A to 2 first leaves B, C and then inserts at 2, giving B, C, A. The active page stays the
// same, but its tab number may shift, so UpdateTabs works it out again.
void TTabSheet::SetPageIndex(Integer Value) {
  if (!FPageControl) return;
  auto& p = FPageControl->FPages;
  const Integer cur = PageIndex();
  Value = std::clamp(Value, 0, Integer(p.size()) - 1);
  if (cur == Value) return;
  p.erase(p.begin() + cur);
  p.insert(p.begin() + Value, this);
  FPageControl->UpdateTabs();
}

// Position among the sheets whose tab is visible, which differs from PageIndex once a tab is
// hidden. With A, B, C and B hidden, C has page index 2 but tab index 1. A sheet with a hidden tab
// has -1.
Integer TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  Integer i = 0;
  for (TTabSheet* s : FPageControl->FPages) {
    if (s == this) return i;
    if (s->FTabVisible) ++i;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  // The flag must change before the search below, so that FindNextPage no longer counts this sheet
  // as a candidate. If no other tab is visible the search returns null and no page stays active.
  FTabVisible = Value;
  if (FPageControl) {
    if (!Value && FPageControl->ActivePage() == this && !ComponentState().Contains(csLoading))
      FPageControl->SetActivePage(FPageControl->FindNextPage(this, true, true));
    FPageControl->UpdateTabs();
  }
}

void TTabSheet::SetImageIndex(Integer Value) {
  FImageIndex = Value;
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
}

void TTabSheet::CMTextChanged(TMessage&) {
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::CMShowingChangedSheet(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  // While loading, sheets may be shown and hidden without the user seeing a page change, so
  // neither event is raised.
  if (ComponentState().Contains(csLoading)) return;
  if (Showing()) {
    if (OnShow) OnShow(this);
  } else if (OnHide) {
    OnHide(this);
  }
}

// ---- TPageControl -------------------------------------------------------------------------------------------
TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
  FControlStyle >> csAcceptsControls;
}

TPageControl::~TPageControl() {
  Destroying();
  // Sheets that live longer than this list must not call RemovePage on it from their own
  // destructor, so their back pointers are cleared first.
  for (TTabSheet* s : FPages) s->FPageControl = nullptr;
  FPages.clear();
}

TTabSheet* TPageControl::Pages(Integer Index) const {
  if (Index < 0 || Index >= PageCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FPages[size_t(Index)];
}

// Appends the sheet and sets its back pointer; TTabSheet::SetPageControl sets the parent
// beforehand. The first sheet with a visible tab becomes active by itself, except during loading,
// when Loaded makes the choice.
void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  UpdateTabs();
  if (!FActivePage && !ComponentState().Contains(csLoading) && Page->TabVisible()) ChangeActivePage(Page);
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  if (FActivePage == Page) {
    // The successor is looked up while Page is still in the list, because the search starts from
    // its position. FindNextPage comes back to Page itself when no other tab is visible, and that
    // counts as no successor.
    TTabSheet* next = FindNextPage(Page, true, true);
    if (next == Page) next = nullptr;
    FPages.erase(it);
    Page->FPageControl = nullptr;
    // Clearing the active page first keeps ChangeActivePage from hiding or asking for the focus of
    // a sheet that has already left and may be in the middle of its destruction.
    FActivePage = nullptr;
    if (!ComponentState().Contains(csDestroying)) ChangeActivePage(next);
  } else {
    FPages.erase(it);
    Page->FPageControl = nullptr;
  }
  if (FPendingActive == Page) FPendingActive = nullptr;
  if (!ComponentState().Contains(csDestroying)) UpdateTabs();
}

Integer TPageControl::TabCount() const {
  return Integer(std::count_if(FPages.begin(), FPages.end(), [](TTabSheet* s) { return s->TabVisible(); }));
}

// The reverse of TTabSheet::TabIndex: counts only sheets with a visible tab. With B hidden in A,
// B, C, tab 1 is C. An index that matches no tab, -1 included, gives null, which the callers treat
// as no page.
TTabSheet* TPageControl::TabPage(Integer TabIndex) const {
  Integer i = 0;
  for (TTabSheet* s : FPages) {
    if (!s->TabVisible()) continue;
    if (i++ == TabIndex) return s;
  }
  return nullptr;
}

String TPageControl::TabCaption(Integer Index) const {
  TTabSheet* s = TabPage(Index);
  return s ? s->Caption() : String();
}

Integer TPageControl::TabImageIndex(Integer Index) const {
  TTabSheet* s = TabPage(Index);
  return s ? s->ImageIndex() : -1;
}

// Derives the selected tab from FActivePage, so any change to the page order, tab visibility or
// active page has to end here. The result is -1 without an active page or when that page's tab is
// hidden.
void TPageControl::UpdateTabs() {
  FTabIndex = FActivePage ? FActivePage->TabIndex() : -1;
  Realign();
  Invalidate();
}

// Turns a tab number into a sheet and activates it. An index outside the visible tabs leaves the
// control without an active page. Nothing happens during loading, when FPendingActive carries the
// choice instead.
void TPageControl::SetTabIndex(Integer Value) {
  if (ComponentState().Contains(csLoading)) return;
  ChangeActivePage(TabPage(Value));
}

Integer TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer Value) {
  if (Value >= 0 && Value < PageCount()) SetActivePage(FPages[size_t(Value)]);
  else SetActivePage(nullptr);
}

// Activates a sheet from code, without OnChanging or OnChange. A sheet of another page control is
// ignored. During loading the request is only remembered, and Loaded carries it out once the pages
// are there.
void TPageControl::SetActivePage(TTabSheet* Value) {
  if (Value && Value->PageControl() != this) return;
  if (ComponentState().Contains(csLoading)) {
    FPendingActive = Value;
    return;
  }
  ChangeActivePage(Value);
}

// Central switch between sheets, without asking permission or raising OnChange; callers that act
// for the user do that around it. A null page leaves nothing active. For the page that is already
// active it only refreshes the tabs.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (FActivePage == Page) {
    UpdateTabs();
    return;
  }
  TCustomForm* form = GetParentForm(this);
  // Read before the old page is hidden, since hiding it may move the focus and the answer would be
  // lost.
  const bool focusInside = FActivePage && FActivePage->ContainsFocus();
  if (Page) {
    Page->SetBoundsRect(DisplayRect());
    Page->BringToFront();
    Page->SetVisible(true);
  }
  // The old page is hidden only after the new one is sized, raised and shown, so the area is not
  // left empty in between. FActivePage changes after both calls, so code run by them still finds
  // the old page there.
  if (FActivePage) FActivePage->SetVisible(false);
  FActivePage = Page;
  UpdateTabs();
  if (focusInside && form) {
    // The focus leaves the hidden page for the new one.
    if (Page && Page->CanFocus()) Page->SelectFirst();
    // If the new page has nothing that takes the focus, or there is no new page, the page control
    // takes it so that keyboard input does not stay with a hidden control.
    if (!ContainsFocus() && CanFocus()) SetFocus();
  }
}

// Searches in a circle and reaches the starting page last. With four pages and page 1 current,
// going forward tries 2, 3, 0, 1, so the current page is returned only if no other one qualifies.
// Null means there are no pages or none with a visible tab.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible) {
  const Integer n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(FPages.begin(), FPages.end(), CurrentPage);
  // For a page not in the list, null included, the start is chosen so that the first step lands on
  // page 0 going forward and on the last page going back.
  Integer start = it == FPages.end() ? (GoForward ? n - 1 : 0) : Integer(it - FPages.begin());
  Integer i = start;
  for (Integer k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* s = FPages[size_t(i)];
    if (!CheckTabVisible || s->TabVisible()) return s;
  }
  return nullptr;
}

// Moves to a neighbour on the user's behalf. OnChanging is asked only when there is a different
// page to go to, and OnChange follows the switch.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* p = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  if (p && p != FActivePage && CanChange()) {
    ChangeActivePage(p);
    Change();
  }
}

void TPageControl::Change() {
  TCustomTabControl::Change();
}

void TPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Pages first, in their order; then any other child.
  for (TTabSheet* s : FPages) Proc(s);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!dynamic_cast<TTabSheet*>(c) && c->Owner() == Root) Proc(c);
  }
}

void TPageControl::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* s = dynamic_cast<TTabSheet*>(Child)) s->SetPageIndex(Order);
}

void TPageControl::AlignControls(TControl* AControl, TRect& Rect) {
  const TRect d = DisplayRect();
  // Hidden pages are sized too, so their content is already laid out for the current size when
  // they are shown.
  for (TTabSheet* s : FPages) s->SetBoundsRect(d);
  TCustomTabControl::AlignControls(AControl, Rect);
}

void TPageControl::ShowControl(TControl* AControl) {
  // Showing a control on a hidden page brings its page to the front.
  for (TControl* c = AControl; c; c = c->Parent())
    if (auto* s = dynamic_cast<TTabSheet*>(c); s && s->PageControl() == this) {
      SetActivePage(s);
      break;
    }
  TCustomTabControl::ShowControl(AControl);
}

// Settles the active page after loading: the remembered one, or else the first page with a visible
// tab. The pages are all hidden and FActivePage is cleared first, so that ChangeActivePage goes
// through the full switch and exactly the chosen page is shown.
void TPageControl::Loaded() {
  TCustomTabControl::Loaded();
  TTabSheet* p = FPendingActive;
  FPendingActive = nullptr;
  if (!p) p = FindNextPage(nullptr, true, true);
  for (TTabSheet* s : FPages) s->SetVisible(false);
  FActivePage = nullptr;
  ChangeActivePage(p);
}

// ---- TStatusPanel / TStatusPanels ---------------------------------------------------------------------------
TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
    // The fields are copied directly, so the collection is told once at the end instead of once
    // for each property.
    FText = p->FText;
    FWidth = p->FWidth;
    FAlignment = p->FAlignment;
    FBevel = p->FBevel;
    FStyle = p->FStyle;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

String TStatusPanel::GetDisplayName() const { return FText.isEmpty() ? TCollectionItem::GetDisplayName() : FText; }

void TStatusPanel::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed(false);
}
void TStatusPanel::SetWidth(Integer Value) {
  FWidth = Value;
  // A new width moves the panels to its right as well, so the change is reported for the whole
  // collection, while the other setters report only this item.
  Changed(true);
}
void TStatusPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed(false);
}
void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  FBevel = Value;
  Changed(false);
}
void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  FStyle = Value;
  Changed(false);
}

// The status bar owns this collection through a unique_ptr, so the plain back pointer stays valid
// for as long as the panels exist.
TStatusPanels::TStatusPanels(TCustomStatusBar* StatusBar)
    : TCollection(TStatusPanel::StaticClass()), FStatusBar(StatusBar) {}

TPersistent* TStatusPanels::GetOwner() const { return FStatusBar; }

// Repaints the whole bar whichever item changed, because panel positions are computed during
// painting and not stored.
void TStatusPanels::Update(TCollectionItem*) {
  if (FStatusBar) FStatusBar->Invalidate();
}

// ---- TCustomStatusBar ---------------------------------------------------------------------------------------
TCustomStatusBar::TCustomStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FColor = clBtnFace;
  FParentColor = false;
  FBrush->SetColor(FColor);
  FPanels = std::make_unique<TStatusPanels>(this);
  SetBounds(0, 0, 200, 19);
  FAlign = alBottom;
}

TCustomStatusBar::~TCustomStatusBar() { Destroying(); }

void TCustomStatusBar::SetSimplePanel(bool Value) {
  FSimplePanel = Value;
  Invalidate();
}

void TCustomStatusBar::SetSimpleText(const String& Value) {
  FSimpleText = Value;
  Invalidate();
}

void TCustomStatusBar::SetSizeGrip(bool Value) {
  FSizeGrip = Value;
  Invalidate();
}

// Adds up the widths of the panels before this one. With widths 50, 80 and 100 in a bar 300 wide,
// panel 1 spans 50 to 130, and the last spans 130 to 300 whatever its own width. When earlier
// panels already pass the right edge, the last gets width 0 and Paint skips it.
TRect TCustomStatusBar::PanelRect(Integer Index) {
  const TRect c = ClientRect();
  if (Index < 0 || Index >= FPanels->Count()) return TRect();
  Integer x = 0;
  for (Integer i = 0; i < Index; ++i) x += FPanels->Items(i)->Width();
  // The last panel reaches the right edge.
  const Integer right = Index == FPanels->Count() - 1 ? c.Right : x + FPanels->Items(Index)->Width();
  return TRect(x, c.Top + 2, std::max(x, right), c.Bottom);
}

void TCustomStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
  if (OnDrawPanel) {
    OnDrawPanel(this, Panel, Rect);
    return;
  }
  // Without a handler the panel is filled with the brush Paint has just set to the bar's colour.
  Canvas()->FillRect(Rect);
}

void TCustomStatusBar::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  c->Font()->Assign(Font());
  auto text = [&](const String& S, TRect R, TAlignment A) {
    // Indexed by the TAlignment value, so the entries must keep the order left, right, centre of
    // that enumeration.
    static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    R.Inflate(-3, 0);
    c->Brush()->SetStyle(bsClear);
    DrawText(c, S, -1, &R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align[A] | DT_END_ELLIPSIS);
  };
  // A bar with no panels falls back to the single text line too, but shows its Caption instead of
  // the simple text.
  if (FSimplePanel || FPanels->Count() == 0) {
    text(FSimplePanel ? FSimpleText : Caption(), TRect(client.Left, client.Top + 2, client.Right, client.Bottom),
         taLeftJustify);
  } else {
    for (Integer i = 0; i < FPanels->Count(); ++i) {
      TStatusPanel* p = FPanels->Items(i);
      TRect r = PanelRect(i);
      if (r.Width() <= 0) continue;
      if (p->Bevel() != pbNone)
        DrawEdge(c, &r, p->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
      if (p->Style() == psOwnerDraw) {
        // Drawing text leaves the brush clear, so after a text panel it has to be made solid again
        // before an owner-drawn one.
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        DrawPanel(p, r);
      } else {
        text(p->Text(), r, p->Alignment());
      }
    }
  }
  auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
  // The grip appears only where dragging that corner can resize the window: on a bar at the bottom
  // of a form with a sizeable border.
  if (FSizeGrip && Align() == alBottom && form &&
      (form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin)) {
    // Three diagonal ridges in the corner.
    const Integer x = client.Right, y = client.Bottom;
    for (Integer k = 0; k < 3; ++k) {
      // The ridges start 4, 8 and 12 pixels from the corner. For an offset of 8 the light line
      // runs from x - 8 on the bottom row up to the right edge, with two shadow lines beside it.
      const Integer o = 4 + k * 4;
      c->Pen()->SetColor(clBtnHighlight);
      c->MoveTo(x - o, y - 1);
      c->LineTo(x, y - o - 1);
      c->Pen()->SetColor(clBtnShadow);
      c->MoveTo(x - o + 1, y - 1);
      c->LineTo(x, y - o);
      c->MoveTo(x - o + 2, y - 1);
      c->LineTo(x, y - o + 1);
    }
  }
}

// ---- TToolButton --------------------------------------------------------------------------------------------
TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption};
  SetBounds(0, 0, 23, 22);
  // Lets a linked action read and write the button's down state and image. Writing goes through
  // the setters, so a check made by the action also releases the neighbours in a group and
  // repaints.
  FAction.OnLinkCreated = [this](TControlActionLink* L) {
    L->GetChecked = [this] { return FDown; };
    L->PutChecked = [this](bool V) { SetDown(V); };
    L->GetImageIndex = [this] { return FImageIndex; };
    L->PutImageIndex = [this](Integer V) { SetImageIndex(V); };
  };
}

TToolButton::~TToolButton() {
  Destroying();
  if (TToolBar* t = ToolBar()) t->RemoveButton(this);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(FParent); }

Integer TToolButton::Index() const {
  TToolBar* t = ToolBar();
  if (!t) return -1;
  auto it = std::find(t->FButtons.begin(), t->FButtons.end(), this);
  return it == t->FButtons.end() ? -1 : Integer(it - t->FButtons.begin());
}

// ToolBar is derived from FParent, so the button must leave the old bar before the base changes
// the parent and join the new one after it. Setting the same parent again returns early and keeps
// the button's place.
void TToolButton::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (TToolBar* t = ToolBar()) t->RemoveButton(this);
  TGraphicControl::SetParent(AParent);
  if (TToolBar* t = ToolBar()) t->InsertButton(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  FAction.Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (FStyle == Value) return;
  const bool wasSep = FStyle == tbsSeparator || FStyle == tbsDivider;
  FStyle = Value;
  const bool isSep = Value == tbsSeparator || Value == tbsDivider;
  // Only a change from a real button to a separator or divider sets the width to 8. Switching
  // between those two keeps the width, and during loading the stored width must survive.
  if (isSep && !wasSep && !ComponentState().Contains(csLoading)) SetWidth(8);
  if (TToolBar* t = ToolBar()) t->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetImageIndex(Integer Value) {
  FImageIndex = Value;
  Invalidate();
}

void TToolButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  if (Value && FGrouped && ToolBar()) {
    // Grouped check buttons next to each other are down one at a time.
    TToolBar* t = ToolBar();
    const Integer me = Index();
    // Walks left and then right from this button and stops at the first one that is not a grouped
    // check button. With A, B, C, a separator and D, pressing C releases A and B but leaves D
    // alone. Setting a button up does not touch its neighbours.
    for (Integer dir : {-1, 1})
      for (Integer i = me + dir; i >= 0 && i < t->ButtonCount(); i += dir) {
        TToolButton* b = t->Buttons(i);
        if (!b->FGrouped || b->FStyle != tbsCheck) break;
        if (b->FDown) {
          b->FDown = false;
          b->Invalidate();
        }
      }
  }
  Invalidate();
}

void TToolButton::SetIndeterminate(bool Value) {
  FIndeterminate = Value;
  Invalidate();
}
void TToolButton::SetMarked(bool Value) {
  FMarked = Value;
  Invalidate();
}
void TToolButton::SetWrap(bool Value) {
  FWrap = Value;
  if (TToolBar* t = ToolBar()) t->ArrangeButtons();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
  FDropdownMenu = Value;
  if (FDropdownMenu) FDropdownMenu->FreeNotification(this);
}

void TToolButton::Click() {
  // The action link gets the click first, and the ordinary Click runs only when ExecuteFor returns
  // false.
  if (!FAction.ExecuteFor(this, OnClick)) TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || FStyle == tbsSeparator || FStyle == tbsDivider) return;
  // A tbsDropDown button opens its menu only from the 13 pixels at the right: on a button 36 wide,
  // from X = 23. Other styles with a menu open it from anywhere. The 13 must match the arrow width
  // in Paint and ButtonSize. Returning before FPressed is set means the release does not count as
  // a click.
  if (FDropdownMenu && (FStyle != tbsDropDown || X >= Width() - 13)) {
    const TPoint p = ClientToScreen(TPoint(0, Height()));
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(p.X, p.Y);
    return;
  }
  FPressed = true;
  Invalidate();
}

void TToolButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FPressed) return;
  FPressed = false;
  Invalidate();
  // Releasing outside the button cancels the click, but the pressed look has already been taken
  // back above.
  if (!ClientRect().Contains(TPoint(X, Y))) return;
  if (FStyle == tbsCheck) {
    // The check state changes before Click, so its handler finds the new value. A grouped button
    // that is down stays down unless FAllowAllUp is set, though it still gets its click.
    if (!(FDown && FGrouped && !FAllowAllUp)) SetDown(!FDown);
  }
  Click();
}

void TToolButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::Dispatch(&Message);
  FHot = true;
  Invalidate();
}

void TToolButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::Dispatch(&Message);
  if (Message.LParam == 0) {
    FHot = false;
    Invalidate();
  }
}

void TToolButton::CMTextChanged(TMessage&) {
  Invalidate();
  // The caption affects the button's size only while captions are shown; otherwise a repaint is
  // enough.
  if (TToolBar* t = ToolBar(); t && t->ShowCaptions()) t->ArrangeButtons();
}

void TToolButton::CMVisibleChangedTB(TMessage& Message) {
  TGraphicControl::Dispatch(&Message);
  if (TToolBar* t = ToolBar()) t->ArrangeButtons();
}

void TToolButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  TToolBar* bar = ToolBar();
  if (FStyle == tbsSeparator) return;
  if (FStyle == tbsDivider) {
    const Integer x = r.Width() / 2 - 1;
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(x, r.Top + 2);
    c->LineTo(x, r.Bottom - 2);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(x + 1, r.Top + 2);
    c->LineTo(x + 1, r.Bottom - 2);
    return;
  }
  // A flat button gets a frame only while it is pressed, down or under the mouse. Outside a tool
  // bar a button counts as flat.
  const bool flat = !bar || bar->Flat();
  const bool sunken = FPressed || FDown;
  if (FDown && !FPressed) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(cl3DLight);
    c->FillRect(r);
  }
  if (sunken || (FHot && Enabled()) || !flat) {
    TRect f = r;
    Frame3D(c, f, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : clBtnShadow, 1);
  }
  TCustomImageList* images = bar ? bar->Images() : nullptr;
  if (!Enabled() && bar && bar->DisabledImages()) images = bar->DisabledImages();
  const bool captions = bar && bar->ShowCaptions() && !Caption().isEmpty();
  // Pressed or down content moves one pixel right and down, and the image, text and arrow share
  // this offset.
  const Integer off = sunken ? 1 : 0;
  const Integer arrow = FStyle == tbsDropDown ? 13 : 0;
  TRect content(r.Left, r.Top, r.Right - arrow, r.Bottom);
  c->Font()->Assign(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  const bool hasImage = images && FImageIndex >= 0 && FImageIndex < images->Count();
  if (captions && bar->List()) {
    Integer x = content.Left + 4 + off;
    if (hasImage) {
      images->Draw(c, x, content.Top + (content.Height() - images->Height()) / 2 + off, FImageIndex, Enabled());
      x += images->Width() + 4;
    }
    TRect t(x, content.Top + off, content.Right, content.Bottom + off);
    DrawText(c, Caption(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  } else {
    const Integer th = captions ? c->TextHeight(QStringLiteral("0")) : 0;
    const Integer ih = hasImage ? images->Height() : 0;
    // Centres image and caption as one block with a gap of 2. An image 16 high and text 13 high
    // make 31; in a button 37 high the image starts at 3 and the text at 21.
    const Integer total = ih + (captions && hasImage ? 2 : 0) + th;
    Integer y = content.Top + (content.Height() - total) / 2 + off;
    if (hasImage) {
      images->Draw(c, content.Left + (content.Width() - images->Width()) / 2 + off, y, FImageIndex, Enabled());
      y += ih + 2;
    }
    // Without an image the caption is drawn even when the bar hides captions, so the button does
    // not look blank.
    if (captions || !hasImage) {
      TRect t(content.Left + off, captions ? y : content.Top + off, content.Right + off,
              captions ? y + std::max(th, 1) : content.Bottom + off);
      DrawText(c, Caption(), -1, &t, DT_SINGLELINE | DT_CENTER | (captions ? 0 : DT_VCENTER));
    }
  }
  if (arrow) {
    // The drop-down arrow part.
    const Integer cx = r.Right - arrow / 2 + off, cy = r.Height() / 2 + off;
    const TPoint tri[] = {TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)};
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Enabled() ? clBtnText : clGrayText);
    c->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
    c->Polygon(tri, 3);
  }
}

// ---- TToolBar -----------------------------------------------------------------------------------------------
TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csMenuEvents,
                                csSetCaption, csParentBackground};
  FColor = clBtnFace;
  FParentColor = false;
  FBrush->SetColor(FColor);
  SetBounds(0, 0, 150, 29);
  FAlign = alTop;
}

TToolBar::~TToolBar() {
  Destroying();
  FButtons.clear();
}

TToolButton* TToolBar::Buttons(Integer Index) const {
  if (Index < 0 || Index >= ButtonCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FButtons[size_t(Index)];
}

// Adding a button already in the list does nothing. At run time a new button goes to the end.
// During loading it is inserted by its left edge, after those with the same edge; rows are not
// considered here, which is why Loaded sorts again.
void TToolBar::InsertButton(TToolButton* Button) {
  if (std::find(FButtons.begin(), FButtons.end(), Button) != FButtons.end()) return;
  // A button goes where its left edge puts it (layouts and designers place them so).
  auto it = FButtons.begin();
  if (!ComponentState().Contains(csLoading) && !Button->ComponentState().Contains(csLoading)) {
    it = FButtons.end();
  } else {
    while (it != FButtons.end() && (*it)->Left() <= Button->Left()) ++it;
  }
  FButtons.insert(it, Button);
  ArrangeButtons();
}

void TToolBar::RemoveButton(TToolButton* Button) {
  FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), Button), FButtons.end());
  // While the bar is being destroyed its other buttons may be going too, so they are not moved.
  if (!ComponentState().Contains(csDestroying)) ArrangeButtons();
}

void TToolBar::SetButtonWidth(Integer Value) {
  FButtonWidth = std::max(1, Value);
  ArrangeButtons();
}
void TToolBar::SetButtonHeight(Integer Value) {
  FButtonHeight = std::max(1, Value);
  ArrangeButtons();
}
void TToolBar::SetImages(TCustomImageList* Value) {
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  ArrangeButtons();
  Invalidate();
}
void TToolBar::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (FDisabledImages) FDisabledImages->FreeNotification(this);
  // Button sizes depend only on the normal image list, so replacing this one needs a repaint but
  // no new layout.
  Invalidate();
}
void TToolBar::SetShowCaptions(bool Value) {
  FShowCaptions = Value;
  ArrangeButtons();
}
void TToolBar::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}
void TToolBar::SetList(bool Value) {
  FList = Value;
  ArrangeButtons();
}
void TToolBar::SetWrapable(bool Value) {
  FWrapable = Value;
  ArrangeButtons();
}
void TToolBar::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}
void TToolBar::SetIndent(Integer Value) {
  FIndent = Value;
  ArrangeButtons();
}
void TToolBar::SetEdgeBorders(const TEdgeBorders& Value) {
  FEdgeBorders = Value;
  Realign();
  ArrangeButtons();
  Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FDisabledImages) FDisabledImages = nullptr;
}

void TToolBar::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // Each border takes 2 pixels, the thickness of the etched edge that Paint draws.
  if (FEdgeBorders.Contains(ebTop)) Rect.Top += 2;
  if (FEdgeBorders.Contains(ebBottom)) Rect.Bottom -= 2;
  if (FEdgeBorders.Contains(ebLeft)) Rect.Left += 2;
  if (FEdgeBorders.Contains(ebRight)) Rect.Right -= 2;
}

// Size a button needs, never below the bar's button size. With an image 16 wide and text 40 wide,
// list mode gives 16 + 40 + 12 = 68 and the stacked layout max(16, 40) + 8 = 48. Separators and
// dividers keep their own width. The hotkey mark is stripped because it takes no room on screen.
TSize TToolBar::ButtonSize(TToolButton* Button) {
  if (Button->Style() == tbsSeparator || Button->Style() == tbsDivider) return TSize(Button->Width(), FButtonHeight);
  Integer w = FButtonWidth, h = FButtonHeight;
  if (FShowCaptions && !Button->Caption().isEmpty()) {
    TCanvas* c = GetScreenCanvas();
    c->Font()->Assign(Button->Font());
    const Integer tw = c->TextWidth(StripHotkey(Button->Caption())), th = c->TextHeight(QStringLiteral("0"));
    const Integer iw = FImages ? FImages->Width() : 0, ih = FImages ? FImages->Height() : 0;
    if (FList) {
      w = std::max(w, iw + tw + 12);
      h = std::max(h, std::max(ih, th) + 6);
    } else {
      w = std::max(w, std::max(iw, tw) + 8);
      h = std::max(h, ih + th + 8);
    }
  }
  if (Button->Style() == tbsDropDown) w += 13;
  return TSize(w, h);
}

// Places the buttons in list order from left to right, breaking into rows. FArranging stops the
// nested call that arises when moving a button makes the bar align its controls again. Nothing
// moves during loading, so the stored positions are still there for Loaded to sort by.
void TToolBar::ArrangeButtons() {
  if (FArranging || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  ++FArranging;
  TRect area = ClientRect();
  AdjustClientRect(area);
  Integer x = area.Left + FIndent, y = area.Top, rowHeight = 0;
  for (TToolButton* b : FButtons) {
    if (!b->Visible() && !ComponentState().Contains(csDesigning)) continue;
    const TSize s = ButtonSize(b);
    // The first button of a row never wraps, even if it is too wide, as it would fit no better on
    // the next. In an area 100 wide without indent, buttons 40 wide go at 0 and 40, and the third
    // would reach 120 and starts a new row.
    if (FWrapable && x > area.Left + FIndent && x + s.cx > area.Right) {
      x = area.Left + FIndent;
      y += rowHeight;
      rowHeight = 0;
    }
    b->SetBounds(x, y, s.cx, s.cy);
    x += s.cx;
    rowHeight = std::max(rowHeight, s.cy);
    // An explicit break after this button applies even when FWrapable is off.
    if (b->Wrap()) {
      x = area.Left + FIndent;
      y += rowHeight;
      rowHeight = 0;
    }
  }
  --FArranging;
}

void TToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  ArrangeButtons();
}

bool TToolBar::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  (void)NewWidth;
  Integer bottom = 0;
  for (TToolButton* b : FButtons)
    if (b->Visible()) bottom = std::max(bottom, b->Top() + b->Height());
  // Buttons already start below the top border, so only the bottom one is added, along with the
  // height outside the client area. If the lowest button ends at 24, a bottom border makes it 26.
  // Without visible buttons the height is left as proposed.
  if (bottom > 0) NewHeight = bottom + (FEdgeBorders.Contains(ebBottom) ? 2 : 0) + (Height() - ClientHeight());
  return true;
}

void TToolBar::Loaded() {
  TCustomControl::Loaded();
  // Restores reading order, row by row. Buttons at (0, 0), (23, 0) and (0, 22), inserted by left
  // edge alone, would have the third one second; comparing Top first puts it back at the end. This
  // must come before ArrangeButtons, which overwrites the positions.
  std::stable_sort(FButtons.begin(), FButtons.end(), [](TToolButton* A, TToolButton* B) {
    return A->Top() < B->Top() || (A->Top() == B->Top() && A->Left() < B->Left());
  });
  ArrangeButtons();
}

void TToolBar::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  UINT edges = 0;
  if (FEdgeBorders.Contains(ebLeft)) edges |= BF_LEFT;
  if (FEdgeBorders.Contains(ebTop)) edges |= BF_TOP;
  if (FEdgeBorders.Contains(ebRight)) edges |= BF_RIGHT;
  if (FEdgeBorders.Contains(ebBottom)) edges |= BF_BOTTOM;
  if (edges) DrawEdge(c, &r, EDGE_ETCHED, edges);
}
