// TWinControl: the window, children, tab order, focus, keyboard messages, painting and alignment.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

#include "framework/controls/Controls.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StyleHooks.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"

using namespace controls_detail;

// Implements windowed controls on Qt widgets while keeping the Win32 message model. Changes are
// announced with Perform and run through WndProc, Dispatch and finally DefaultHandler, which hands
// a waiting Qt event to the native widget. Widgets are made late, parents before children, by
// HandleNeeded or UpdateShowing through CreateHandle and CreateWnd. FControls keeps the children
// in stacking order and FTabList the windowed ones in tab order. SetBounds sends WM_MOVE and
// WM_SIZE, which lead to realignment, while FAlignLevel and csAlignmentNeeded hold nested passes
// back.
IMPLEMENT_CLASS(TWinControl, TControl)

namespace controls_detail {
// The framework's own window for custom-drawn controls; the bridge paints it.
class TPlainWidget : public QWidget {
 public:
  // The control fills its own background in WM_ERASEBKGND, so Qt is told not to clear the area
  // first. Qt's own click and tab focus is off because the form decides who gets the focus.
  TPlainWidget() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};
}  // namespace controls_detail

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  FBrush = std::make_unique<TBrush>();
  // The brush mirrors FColor; ColorChanged, CMColorChangedWin and WMEraseBkgnd bring it up to date
  // again.
  FBrush->SetColor(FColor);
  FPadding = std::make_unique<TPadding>(this);
  FPadding->OnChange = [this](TObject*) { Realign(); };
}

// Creates a control of a class known only at run time, without an owner, inside a window that
// belongs to no control. The caller has to delete the result. An object of a class that is not
// windowed is deleted again before EInvalidCast is thrown.
TWinControl* TWinControl::CreateParented(TClass AClass, HWND ParentWindow) {
  TObject* o = AClass->CreateInstance(nullptr);
  auto* w = dynamic_cast<TWinControl*>(o);
  if (!w) {
    delete o;
    throw EInvalidCast("Invalid class typecast");
  }
  w->SetParentWindow(ParentWindow);
  return w;
}

TWinControl::~TWinControl() {
  Destroying();
  // The screen and the form must let go of this control while its parent chain is still intact,
  // because GetParentForm walks up that chain.
  if (Screen && Screen->FActiveControl == this) Screen->UpdateActiveControl(nullptr);
  if (FParent) {
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, true);
  }
  // Children die with their parent whoever owns them. Each is taken out of the lists before its
  // delete, so its destructor finds no parent to leave, and the list shrinks on every turn, which
  // ends the loop. Remove is used instead of RemoveControl to avoid messages and realignment here.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    Remove(c);
    delete c;
  }
  DestroyHandle();
  TCustomStyleEngine::ControlDestroyed(this);
}

// ---- the window ----------------------------------------------------------------------------------------------
HWND TWinControl::Handle() {
  // Asking for the handle creates the window, and with it the windows of the whole parent chain.
  // Code that only wants to know whether a window exists has to test FHandle.
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // The parent goes first because CreateParams takes the parent's client widget as the place to
  // put this window.
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// Has no effect on a control that has a parent control. The old window is destroyed because its
// place was fixed at creation. With a null Value, a control that is not a form stays without a
// window, since UpdateControlState finds nothing to show it in.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  DestroyHandle();
  FParentWindow = Value;
  UpdateControlState();
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  // From here on GetNonClientInsets reads the styles of the real window, so the children's anchor
  // rules are refreshed against that client size.
  for (TControl* c : FControls) c->UpdateAnchorRules();
}

// Describes the window from the control's fields. Overrides call this first and then adjust the
// result. It also runs without any window being created, from GetNonClientInsets and on
// CM_BORDERCHANGED, so an override must not have side effects or count its calls.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  // While designing, the window is never marked disabled; ApplyWidgetState follows the same rule
  // for the widget.
  if (!ComponentState().Contains(csDesigning) && !Enabled()) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // May still be null when the parent has no window yet; CreateWnd then creates the parent's
  // window and fills this in.
  Params.WndParent = FParent ? FParent->ClientWidget() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& Params, const String& ControlClassName) {
  Params.WinClassName = ControlClassName;
}

// Descendants override this to supply a native widget. The type returned decides how the control
// is painted: CreateWindowHandle sets FCustomWidget only for TPlainWidget.
QWidget* TWinControl::CreateWidget(const TCreateParams&) { return new TPlainWidget; }

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // A child window needs somewhere to live. The parent control is asked to create its window now;
  // with neither a parent control nor a host window this is an error. Popup styles, such as the
  // hint's, skip the test.
  if ((params.Style & WS_CHILD) && !params.WndParent) {
    if (FParent) {
      FParent->HandleNeeded();
      params.WndParent = FParent->ClientWidget();
    } else if (!FParentWindow) {
      RaiseNoParentWindow(Name());
    }
  }
  // Stored before the window is made, because GetNonClientInsets trusts these fields as soon as
  // FHandle is set.
  FStyle = params.Style;
  FExStyle = params.ExStyle;
  FClassStyle = params.WindowClass.style;
  CreateWindowHandle(params);
  if (!FHandle) throw EOSError(QStringLiteral("Error creating window of %1").arg(ClassName()));
  // Geometry, font and palette come first, then the automatic size, then the children, since
  // aligning them needs the final client area.
  ApplyWidgetState();
  if (FAutoSize) AdjustSize();
  Realign();
}

// Translates Win32 window styles into Qt window flags. The hint's styles, for example, give a
// frameless tool tip that refuses the focus and stays on top.
void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  QWidget* w = CreateWidget(Params);
  FCustomWidget = dynamic_cast<TPlainWidget*>(w) != nullptr;
  if (Params.Style & WS_CHILD) {
    // The widget is only placed in its parent here. It stays hidden until UpdateShowing sends
    // CM_SHOWINGCHANGED.
    w->setParent(static_cast<QWidget*>(Params.WndParent));
  } else {
    Qt::WindowFlags f = Qt::Window;
    const bool noActivate = Params.ExStyle & WS_EX_NOACTIVATE;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask has to match. A
    // plain test would take a window with only WS_BORDER for one with a title bar.
    const bool caption = (Params.Style & WS_CAPTION) == WS_CAPTION;
    // Tested first because a window can carry several of these styles: the hint has both
    // WS_EX_NOACTIVATE and WS_EX_TOOLWINDOW and must not become an ordinary tool window.
    if (noActivate) {
      f = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    } else if (Params.ExStyle & WS_EX_TOOLWINDOW) {
      f = Qt::Tool;
    } else if (Params.ExStyle & WS_EX_DLGMODALFRAME) {
      f = Qt::Dialog;
    }
    if (!noActivate) {
      if (!caption) {
        f |= Qt::FramelessWindowHint;
      } else {
        // CustomizeWindowHint switches off Qt's default title buttons, so just the ones the styles
        // ask for appear.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (Params.Style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (Params.Style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
        if (Params.Style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
        if (Params.ExStyle & WS_EX_CONTEXTHELP) f |= Qt::WindowContextHelpButtonHint;
      }
    }
    if (Params.ExStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    w->setParent(nullptr, f);
    if (noActivate) w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (caption) w->setWindowTitle(Params.Caption);
  }
  w->setMouseTracking(true);
  // Touch events have to be asked for in Qt, and only controls with csGestures in their style do
  // so.
  if (FControlStyle.Contains(csGestures)) w->setAttribute(Qt::WA_AcceptTouchEvents);
  // An ignored mouse event stops at the window: the parent control has its own messages.
  w->setAttribute(Qt::WA_NoMousePropagation);
  // The field is set before the window is registered, so whoever looks the control up from the
  // registry already finds its handle.
  FHandle = w;
  RegisterWindow(w, this);
  TBridge::Ensure();
}

// Brings a fresh widget in line with the control's fields. It also runs after a colour change of a
// native widget, so it must be harmless to repeat.
void TWinControl::ApplyWidgetState() {
  if (!FHandle) return;
  SetWidgetGeometry();
  FHandle->setEnabled(ComponentState().Contains(csDesigning) || Enabled());
  // A plain widget has its colours and font applied while the control paints, but a native widget
  // draws itself and has to be given them.
  if (!FCustomWidget) {
    FHandle->setFont(FFont->QtFont());
    // Only the roles this control sets; the others follow the application's palette, which the visual style
    // replaces.
    QPalette pal;
    const QColor bk = ColorToQColor(FColor);
    pal.setColor(QPalette::Base, bk);
    pal.setColor(QPalette::Text, ColorToQColor(FFont->Color()));
    pal.setColor(QPalette::WindowText, ColorToQColor(FFont->Color()));
    FHandle->setPalette(pal);
  }
  // Raising each window in list order leaves the last one on top. Without this a recreated window
  // would lie above all its siblings, whatever its place in FControls, and ControlAtPos, which
  // searches from the back, would disagree with the screen.
  if (FParent) {
    // Keep the Qt stacking of the children as the control list orders them.
    for (TControl* c : FParent->FControls)
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FHandle) w->FHandle->raise();
  }
}

void TWinControl::SetWidgetGeometry() {
  if (!FHandle) return;
  if (FHandle->isWindow()) {
    // Top-level: the widget is the client area; the window manager draws the frame.
    auto* form = dynamic_cast<TCustomForm*>(this);
    // The control's bounds include the frame but the widget does not. With frame insets of 8, 30,
    // 8 and 8, bounds at 100, 100 of size 400 by 300 give a widget at 108, 130 of size 384 by 262.
    const TRect f = form ? form->FrameInsets() : TRect();
    FHandle->setGeometry(FLeft + f.Left, FTop + f.Top, std::max(0, FWidth - f.Left - f.Right),
                         std::max(0, FHeight - f.Top - f.Bottom));
  } else {
    // Left and Top count from the parent's client area, while Qt counts from the corner of the
    // parent's widget, which also holds the border. A child at 0, 0 in a parent with a border of 1
    // is therefore placed at 1, 1.
    TPoint o(FLeft, FTop);
    if (FParent) {
      const TRect ins = FParent->GetNonClientInsets();
      o.Offset(ins.Left, ins.Top);
    }
    FHandle->setGeometry(o.X, o.Y, std::max(0, FWidth), std::max(0, FHeight));
  }
}

// The children's windows go first. Qt deletes child widgets together with their parent, which
// would leave the child controls with handles to deleted widgets.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

void TWinControl::DestroyWindowHandle() {
  if (!FHandle) return;
  FControlState << csDestroyingHandle;
  QWidget* w = FHandle;
  // Cleared before the widget goes, so code that runs during the teardown sees a control without a
  // window. FShowing is reset as well, or UpdateShowing would later find nothing changed and leave
  // a new window hidden.
  FHandle = nullptr;
  FShowing = false;
  // Both the control and the widget are compared, as the capture may be held by a graphic child
  // through this window.
  if (GetCaptureControl() == this || CaptureWidget() == w) SetCaptureControl(nullptr);
  UnregisterWindow(w);
  // The widget may be in the middle of handling an event, in which case it is deleted later; do
  // not use it after this call.
  DisposeWidget(w);
  FControlState >> csDestroyingHandle;
}

void TWinControl::RecreateWnd() {
  // Without a window there is nothing to do: the next creation reads the current fields anyway.
  if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  // Asked before the old window is destroyed, since the answer depends on its handle.
  const bool wasFocused = Focused();
  FControlState << csRecreating;
  {
    auto Cleanup = ScopeGuard([&] { FControlState >> csRecreating; });
    DestroyHandle();
    // Creates the new window only when the control can show at present. That is why FHandle is
    // tested again before the focus is given back.
    UpdateControlState();
  }
  if (wasFocused && FHandle) ::SetFocus(FHandle);
}

// Updates the window only if every ancestor is showing and the topmost one is a form or sits in a
// host window. A button on a hidden panel stops here; it gets its turn when UpdateShowing of the
// panel goes through its children.
void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->FParent) {
    c = c->FParent;
    if (!c->Showing()) return;
  }
  if (dynamic_cast<TCustomForm*>(c) || c->FParentWindow) UpdateShowing();
}

void TWinControl::UpdateShowing() {
  // While designing, an invisible control is still shown unless its style has csNoDesignVisible. A
  // control being read or destroyed is never shown.
  const bool show =
      (FVisible || (ComponentState().Contains(csDesigning) && !FControlStyle.Contains(csNoDesignVisible))) &&
      !FControlState.Contains(csReadingState) && !ComponentState().Contains(csDestroying);
  if (show) {
    if (!FHandle) CreateHandle();
    // The children are brought up to date before this window appears, so it opens complete. The
    // loop works on a copy because creating windows can run code that changes FControls. When
    // hiding, the children are left alone, as Qt hides them with their parent.
    for (TControl* c : std::vector<TControl*>(FControls))
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
  }
  if (FHandle && FShowing != show) {
    FShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      // The old value is put back if showing fails, so FShowing does not claim a change that was
      // not finished and a later call tries again.
      FShowing = !show;
      throw;
    }
  }
}

void TWinControl::CMShowingChanged(TMessage&) {
  if (!FHandle) return;
  FHandle->setVisible(FShowing);
}

// Passes the request up the parent chain with this control as the one to show. A container that
// keeps some children out of view can override it and bring the right one forward.
void TWinControl::ShowControl(TControl*) {
  if (FParent) FParent->ShowControl(this);
}

void TWinControl::CMVisibleChangedWin(TMessage& Message) {
  // The focus is moved away first, while the window is still on the screen; UpdateControlState
  // then hides it.
  if (!FVisible && FParent) {
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, false);
  }
  if (!ComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible)) UpdateControlState();
  (void)Message;
}

// A control without a window counts as custom painted, which lets PaintTo draw it through
// PaintWindow.
bool TWinControl::IsCustomPainted() const { return FHandle ? FCustomWidget : true; }

// ---- children -------------------------------------------------------------------------------------------------
TControl* TWinControl::Controls(Integer Index) const {
  if (Index < 0 || Index >= Integer(FControls.size()))
    TList::Error(QStringLiteral("List index out of bounds (%d)"), Index);
  return FControls[size_t(Index)];
}

Integer TWinControl::WinControlCount() const { return Integer(FTabList.size()); }

// Changes the lists and the parent pointer, nothing more. InsertControl adds the messages, the
// inherited properties and the alignment around it.
void TWinControl::Insert(TControl* AControl) {
  if (!AControl) return;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.push_back(w);
  }
  FControls.push_back(AControl);
  AControl->FParent = this;
}

void TWinControl::Remove(TControl* AControl) {
  // By address, not by dynamic type: a windowed child leaves its parent from TControl's destructor, when it is
  // no longer a TWinControl, and must not stay behind in the tab list.
  auto t = std::find_if(FTabList.begin(), FTabList.end(),
                        [AControl](TWinControl* w) { return static_cast<TControl*>(w) == AControl; });
  if (t != FTabList.end()) FTabList.erase(t);
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it != FControls.end()) FControls.erase(it);
  AControl->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
  AControl->ValidateContainer(this);
  // CM_CONTROLLISTCHANGE comes before the child is in the lists and CM_CONTROLCHANGE after.
  // RemoveControl sends them in the opposite order, so CM_CONTROLCHANGE always finds the child in
  // place.
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), LPARAM(1));
  Insert(AControl);
  // While a layout is read the child's own values may still be to come, so nothing is inherited or
  // shown yet; Loaded catches up on the window and the alignment.
  if (!AControl->ComponentState().Contains(csReading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
      w->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      // A windowed child may now get its window; a graphic child has none and only needs its area
      // painted.
      w->UpdateControlState();
    } else if (FHandle) {
      AControl->Invalidate();
    }
    AlignControl(AControl);
  }
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), LPARAM(1));
}

void TWinControl::RemoveControl(TControl* AControl) {
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 0);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // The form has to drop the child as its active control before the window disappears, and while
    // the child can still be found below the form.
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(w, true);
    w->DestroyHandle();
  } else if (FHandle) {
    AControl->InvalidateControl(AControl->Visible(), false);
  }
  Remove(AControl);
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), 0);
  // The remaining aligned children can take over the free area. A parent being destroyed skips
  // this work.
  if (!ComponentState().Contains(csDestroying)) Realign();
}

// A control counts as containing itself. For null, or a control outside this one, the walk up ends
// at null and the answer is false.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control == this;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls,
                                    bool AllLevels) const {
  // Searches from the back of the list because later children lie on top, so the first match is
  // the one the user sees.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    const bool isWin = dynamic_cast<TWinControl*>(c) != nullptr;
    // Windowed children are left out unless asked for, since their widgets receive their own mouse
    // input.
    if (isWin && !AllowWinControls) continue;
    if (!(c->Visible() ||
          (c->ComponentState().Contains(csDesigning) && !c->ControlStyle().Contains(csNoDesignVisible))))
      continue;
    if (!AllowDisabled && !c->Enabled()) continue;
    if (!c->BoundsRect().Contains(Pos)) continue;
    const TPoint local(Pos.X - c->Left(), Pos.Y - c->Top());
    if (!c->ControlHitTest(local.X, local.Y)) continue;
    if (AllLevels && isWin) {
      auto* w = static_cast<TWinControl*>(c);
      // The inner search expects client coordinates, so the child's border is taken off. For a
      // child at 10, 10 with a border of 2, position 15, 15 is 5, 5 in the child and 3, 3 in its
      // client area. If nothing inside matches, the child itself is the answer.
      const TRect ins = w->GetNonClientInsets();
      if (TControl* inner =
              w->ControlAtPos(TPoint(local.X - ins.Left, local.Y - ins.Top), AllowDisabled, AllowWinControls, true))
        return inner;
    }
    return c;
  }
  return nullptr;
}

TControl* TWinControl::FindChildControl(const String& ControlName) const {
  for (TControl* c : FControls)
    if (c->Name().compare(ControlName, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

// Lists each container directly before its own children, at any depth. This is the order in which
// FindNextControl moves through a form.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

// Direct children only, unlike GetTabOrderList.
void TWinControl::GetTabControlList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) List.push_back(c);
}

Integer TWinControl::TabOrder() const {
  if (FParent) {
    const auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    if (it != l.end()) return Integer(it - l.begin());
  }
  // Without a place in a parent's tab list, the number asked for earlier is reported.
  return FTabOrderPending;
}

void TWinControl::SetTabOrder(Integer Value) {
  // During loading the siblings are incomplete and a position would be wrong, so the number waits
  // for FixupTabList.
  if (ComponentState().Contains(csLoading) || !FParent) {
    FTabOrderPending = Value;
    return;
  }
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end()) return;
  // The control is taken out before the value is limited, so the largest position is the end of
  // the remaining list. In A, B, C, a tab order of 9 for A is cut to 2 and gives B, C, A.
  l.erase(it);
  if (Value < 0) Value = 0;
  if (Value > Integer(l.size())) Value = Integer(l.size());
  l.insert(l.begin() + Value, this);
}

void TWinControl::FixupTabList() {
  // Tab orders read from a layout: stable sort of the windowed children by the order each one asked for.
  std::vector<std::pair<Integer, TWinControl*>> order;
  Integer i = 0;
  // Children that asked for no order get keys from 10000 up and so follow the others in their
  // present order. Requests of 1, none and 0 become keys 1, 10000 and 0, which puts the third
  // child first, then the first, then the second.
  for (TWinControl* c : FTabList) order.emplace_back(c->FTabOrderPending >= 0 ? c->FTabOrderPending : 10000 + i++, c);
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < order.size(); ++k) {
    FTabList[k] = order[k].second;
    // Marks the request as used, so a second call keeps the order instead of sorting by old
    // numbers.
    order[k].second->FTabOrderPending = -1;
  }
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Moves the child within FControls, which sets stacking and painting order; the tab order is kept
// separately and does not change. Order is limited after the child has been taken out, so a too
// large value means the last place.
void TWinControl::SetChildOrder(TComponent* Child, Integer Order) {
  auto* c = dynamic_cast<TControl*>(Child);
  if (!c || c->Parent() != this) return;
  auto it = std::find(FControls.begin(), FControls.end(), c);
  if (it == FControls.end()) return;
  FControls.erase(it);
  Order = std::clamp<Integer>(Order, 0, Integer(FControls.size()));
  FControls.insert(FControls.begin() + Order, c);
}

// Reports only the children owned by Root. Children that belong to another owner, although they
// sit in this control, are left out.
void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* c : FControls)
    if (c->Owner() == Root) Proc(c);
}

void TWinControl::PaintTo(TCanvas* Canvas, Integer X, Integer Y) {
  if (!Canvas) return;
  SaveDC(Canvas);
  TPoint org;
  GetViewportOrgEx(Canvas, &org);
  // Everything below draws from 0, 0, so the origin is moved instead of the coordinates. RestoreDC
  // at the end undoes both the origin and the clipping.
  SetViewportOrgEx(Canvas, org.X + X, org.Y + Y, nullptr);
  IntersectClipRect(Canvas, 0, 0, FWidth, FHeight);
  const TRect ins = GetNonClientInsets();
  if (IsCustomPainted()) {
    PaintNonClient(Canvas);
    // The frame was drawn from the outer corner; background, content and children count from the
    // client area, which starts inside the insets.
    SetViewportOrgEx(Canvas, org.X + X + ins.Left, org.Y + Y + ins.Top, nullptr);
    Perform(WM_ERASEBKGND, WPARAM(Canvas), LPARAM(Canvas));
    PaintWindow(Canvas);
  } else if (FHandle) {
    // A native widget renders itself into an image that the canvas draws.
    const QPixmap pm = FHandle->grab();
    // The image covers the whole widget, border included, so it is drawn at the outer corner
    // before the origin returns to the client area.
    SetViewportOrgEx(Canvas, org.X + X, org.Y + Y, nullptr);
    if (QPainter* p = Canvas->Painter()) p->drawPixmap(0, 0, pm);
    SetViewportOrgEx(Canvas, org.X + X + ins.Left, org.Y + Y + ins.Top, nullptr);
  }
  // Graphic children are drawn before windowed ones, because on the screen a child window covers
  // them.
  PaintControls(Canvas, nullptr);
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible()) w->PaintTo(Canvas, w->Left(), w->Top());
  RestoreDC(Canvas, -1);
}

// ---- focus ----------------------------------------------------------------------------------------------------
bool TWinControl::CanFocus() {
  // Requires this control and its ancestors below the form to be visible and enabled. The form's
  // own state is not looked at, so a control on a form not yet shown can be chosen.
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (TControl* c = this; c && c != form; c = c->Parent())
    if (!(c->Visible() && c->Enabled())) return false;
  return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

bool TWinControl::ContainsFocus() const {
  HWND f = GetFocus();
  if (!f || !FHandle) return false;
  TWinControl* c = FindControl(f);
  return c && ContainsControl(c);
}

void TWinControl::SetFocus() {
  // On a form the form moves the focus, so that its active control stays in step. Without a form,
  // but inside a host window, the focus is set directly, and Handle creates the window if
  // necessary.
  if (TCustomForm* f = GetParentForm(this)) {
    f->FocusControl(this);
  } else if (FParentWindow) {
    ::SetFocus(Handle());
  } else {
    ValidParentForm(this);
  }
}

void TWinControl::SelectFirst() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  // A control with a tab stop is preferred; the second search takes any control that can have the
  // focus. Both look at all levels below this one.
  TWinControl* c = FindNextControl(nullptr, true, true, false);
  if (!c) c = FindNextControl(nullptr, true, false, false);
  if (c) form->SetActiveControl(c);
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // With CheckTabStop the search covers all levels; without it only direct children of this
  // control qualify, as the last argument is its opposite.
  TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (c) c->SetFocus();
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  Integer start = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == CurControl) start = Integer(i);
  const Integer n = Integer(list.size());
  // An unknown or null CurControl starts one step outside the list. With 4 entries, going forward
  // starts at 3 and first tests 0; going backward starts at 0 and first tests 3.
  if (start < 0) start = GoForward ? n - 1 : 0;
  Integer i = start;
  // Goes round the whole list once and tests the starting entry last, so the current control is
  // returned when it is the only one that fits, and null when none does.
  do {
    if (GoForward) {
      if (++i == n) i = 0;
    } else {
      if (i == 0) i = n;
      --i;
    }
    TWinControl* c = list[size_t(i)];
    // A control without area (a hidden Esc button of zero size) is never a stop: the user could not see that
    // it holds the focus, and Enter would press it.
    if (c->CanFocus() && c->Width() > 0 && c->Height() > 0 && (!CheckTabStop || c->TabStop()) &&
        (!CheckParent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

// ---- alignment --------------------------------------------------------------------------------------------------
void TWinControl::DisableAlign() { ++FAlignLevel; }

// Calls pair with DisableAlign and may be nested; only the outermost one runs the alignment that
// was asked for in between. An extra call cannot take the level below zero.
void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  // The request is only noted. After loading, Loaded runs the pass itself.
  if (ComponentState().Contains(csDestroying) || ComponentState().Contains(csLoading)) {
    FControlState << csAlignmentNeeded;
    return;
  }
  if (FAlignLevel != 0) {
    FControlState << csAlignmentNeeded;
    return;
  }
  DisableAlign();
  // Moving the children makes them ask for alignment again, which the raised level turns into a
  // mere flag. The flag is dropped before EnableAlign looks at it; the other way round each pass
  // would start the next.
  auto Cleanup = ScopeGuard([&] {
    FControlState >> csAlignmentNeeded;
    EnableAlign();
  });
  TRect r = GetClientRect();
  AlignControls(AControl, r);
}

void TWinControl::AdjustClientRect(TRect& Rect) {
  Rect.Left += FPadding->Left();
  Rect.Top += FPadding->Top();
  Rect.Right -= FPadding->Right();
  Rect.Bottom -= FPadding->Bottom();
}

bool TWinControl::CustomAlignInsertBefore(TControl* C1, TControl* C2) { return C1->Top() < C2->Top(); }

void TWinControl::CustomAlignPosition(TControl*, Integer&, Integer&, Integer&, Integer&, TRect&) {}

// Places the children of one alignment kind. Each takes a strip off Rect and the next one gets
// what remains. In a Rect of 200 by 100, an alTop child 20 high is placed at 0, 0 with size 200 by
// 20, and Rect then starts at 20.
void TWinControl::DoAlign(TAlign AAlign, TControl* AControl, TRect& Rect) {
  auto insertBefore = [&](TControl* C1, TControl* C2) {
    switch (AAlign) {
      case alTop:
        return C1->Top() < C2->Top();
      case alBottom:
        // Children at the bottom and right are ordered by their far edge, the outermost first,
        // because strips are taken from the outside inwards.
        return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
      case alLeft:
        return C1->Left() < C2->Left();
      case alRight:
        return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
      case alCustom:
        return CustomAlignInsertBefore(C1, C2);
      default:
        return false;
    }
  };
  auto visible = [](TControl* c) {
    return c->Visible() ||
           (c->ComponentState().Contains(csDesigning) && !c->ControlStyle().Contains(csNoDesignVisible));
  };
  std::vector<TControl*> list;
  // The control that caused the pass enters the list first. Of two alTop or alLeft children at the
  // same position it therefore stays in front, as the comparison there is strict.
  if (AControl && AControl->Align() == AAlign && visible(AControl) && AControl->Parent() == this)
    list.push_back(AControl);
  for (TControl* c : FControls) {
    if (c == AControl || c->Align() != AAlign || !visible(c)) continue;
    size_t j = 0;
    while (j < list.size() && !insertBefore(c, list[j])) ++j;
    list.insert(list.begin() + j, c);
  }
  for (TControl* c : list) {
    const bool m = c->AlignWithMargins();
    const Integer ml = m ? c->Margins()->Left() : 0, mt = m ? c->Margins()->Top() : 0;
    const Integer mr = m ? c->Margins()->Right() : 0, mb = m ? c->Margins()->Bottom() : 0;
    Integer w = Rect.Right - Rect.Left - ml - mr;
    // Top, bottom and client children fill the width; the others keep their own. The own width is
    // also kept when the margins leave less than nothing, for example 5 minus 3 minus 3.
    if (w < 0 || AAlign == alLeft || AAlign == alRight || AAlign == alCustom) w = c->Width();
    Integer h = Rect.Bottom - Rect.Top - mt - mb;
    if (h < 0 || AAlign == alTop || AAlign == alBottom || AAlign == alCustom) h = c->Height();
    Integer l = Rect.Left + ml, t = Rect.Top + mt;
    switch (AAlign) {
      case alTop:
        Rect.Top += h + mt + mb;
        break;
      case alBottom:
        // The strip is cut first and the child placed in it. With a bottom of 100, a height of 20
        // and margins of 3, Rect ends at 74 and the child runs from 77 to 97.
        Rect.Bottom -= h + mt + mb;
        t = Rect.Bottom + mt;
        break;
      case alLeft:
        Rect.Left += w + ml + mr;
        break;
      case alRight:
        Rect.Right -= w + ml + mr;
        l = Rect.Right + ml;
        break;
      case alCustom:
        l = c->Left();
        t = c->Top();
        // An override may change position and size as well as the area left for the following
        // children.
        CustomAlignPosition(c, l, t, w, h, Rect);
        break;
      default:
        break;
    }
    // Marks the change as coming from the parent's layout and not from the child. The guard lowers
    // the count even if SetBounds throws.
    ++c->FUpdatingBounds;
    {
      auto Cleanup = ScopeGuard([&] { --c->FUpdatingBounds; });
      c->SetBounds(l, t, w, h);
    }
    // A control that kept another size gives the rest of the area back.
    if (c->Width() != w || c->Height() != h) {
      switch (AAlign) {
        case alTop:
          Rect.Top -= h - c->Height();
          break;
        case alBottom:
          Rect.Bottom += h - c->Height();
          break;
        case alLeft:
          Rect.Left -= w - c->Width();
          break;
        case alRight:
          Rect.Right += w - c->Width();
          break;
        case alClient:
          Rect.Right += w - c->Width();
          Rect.Bottom += h - c->Height();
          break;
        default:
          break;
      }
    }
  }
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // The order of the calls is the layout rule: top and bottom children span the full width, left
  // and right ones share the height between them, and client children get the rest. Padding is
  // taken off once, before all of them.
  AdjustClientRect(Rect);
  DoAlign(alTop, AControl, Rect);
  DoAlign(alBottom, AControl, Rect);
  DoAlign(alLeft, AControl, Rect);
  DoAlign(alRight, AControl, Rect);
  DoAlign(alClient, AControl, Rect);
  DoAlign(alCustom, AControl, Rect);
  // Anchored controls follow the parent's client size.
  const TRect client = GetClientRect();
  const TSize size(client.Width(), client.Height());
  // The control that started the pass is left where it was just put. The copy protects the loop
  // from changes to the list by code that runs on a resize.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (c->Align() == alNone && c != AControl) c->UpdateBoundsFromAnchors(size, size);
  ControlsAligned();
  if (FShowing) AdjustSize();
}

void TWinControl::NotifyClientSizeChanged() { Realign(); }

void TWinControl::ScrollBy(Integer DeltaX, Integer DeltaY) {
  DisableAlign();
  for (TControl* c : FControls) {
    ++c->FUpdatingBounds;
    c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
    --c->FUpdatingBounds;
  }
  // Moving the children has asked for alignment. The request is dropped before EnableAlign, which
  // would otherwise put aligned children straight back.
  FControlState >> csAlignmentNeeded;
  EnableAlign();
  Invalidate();
}

// Works out the outer size that encloses the visible children. Only the right and bottom of their
// extent count, so the gap at the left and top stays. Children reaching to 110 and 60 in a control
// with a border of 1 give 112 by 62, plus right and bottom padding. Without a visible child the
// size is left alone.
bool TWinControl::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  if (FControls.empty()) return false;
  TRect extent;
  bool any = false;
  for (TControl* c : FControls) {
    if (!c->Visible()) continue;
    const TRect b = c->BoundsRect();
    if (!any)
      extent = b;
    else
      extent.Union(b);
    any = true;
  }
  if (!any) return false;
  const TRect ins = GetNonClientInsets();
  const Integer w = extent.Right + ins.Left + ins.Right + FPadding->Right();
  const Integer h = extent.Bottom + ins.Top + ins.Bottom + FPadding->Bottom();
  // A dimension that the parent's alignment stretches is not touched, or the two would keep
  // changing each other's result.
  if (FAlign != alTop && FAlign != alBottom && FAlign != alClient) NewWidth = w;
  if (FAlign != alLeft && FAlign != alRight && FAlign != alClient) NewHeight = h;
  return true;
}

void TWinControl::AdjustSize() {
  // Passing the present bounds is not idle: SetBounds runs the size through CheckNewSize before
  // comparing it with the fields, so a size corrected there takes effect.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FWidth, FHeight);
}

// ---- bounds ------------------------------------------------------------------------------------------------------
TRect TWinControl::GetNonClientInsets() const {
  DWORD style = FStyle, exStyle = FExStyle;
  // Before the window exists its styles are worked out from CreateParams, so that client sizes can
  // be used early. The cast is needed because CreateParams is not const.
  if (!FHandle) {
    TCreateParams p;
    const_cast<TWinControl*>(this)->CreateParams(p);
    style = p.Style;
    exStyle = p.ExStyle;
  }
  TRect r;
  Integer edge = 0;
  if (style & WS_BORDER) edge += 1;
  if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
  if (exStyle & WS_EX_STATICEDGE) edge += 1;
  // Counts only for child windows; the frame of a top-level window is drawn by the window manager.
  if ((style & WS_DLGFRAME) && (style & WS_CHILD)) edge += 3;
  // The widths add up: a border of 1, a client edge of 2 and a BorderWidth of 3 give 6 on each
  // side. A bevel with two cuts of width 1 adds 2 more, but only on the sides in FBevelEdges.
  r.Left = r.Top = r.Right = r.Bottom = edge + FBorderWidth;
  if (FBevelKind != bkNone) {
    Integer bevel = 0;
    if (FBevelInner != bvNone) bevel += FBevelWidth;
    if (FBevelOuter != bvNone) bevel += FBevelWidth;
    if (FBevelEdges.Contains(beLeft)) r.Left += bevel;
    if (FBevelEdges.Contains(beTop)) r.Top += bevel;
    if (FBevelEdges.Contains(beRight)) r.Right += bevel;
    if (FBevelEdges.Contains(beBottom)) r.Bottom += bevel;
  }
  return r;
}

TRect TWinControl::GetClientRect() const {
  const TRect ins = GetNonClientInsets();
  // The client area starts at 0, 0 and is never negative, even when the border is wider than the
  // control.
  return TRect(0, 0, std::max(0, FWidth - ins.Left - ins.Right), std::max(0, FHeight - ins.Top - ins.Bottom));
}

// The reverse of GetClientRect: the insets are added to reach an outer size with the wanted client
// area.
void TWinControl::SetClientSizeInternal(Integer AWidth, Integer AHeight) {
  const TRect ins = GetNonClientInsets();
  SetBounds(FLeft, FTop, AWidth + ins.Left + ins.Right, AHeight + ins.Top + ins.Bottom);
}

TPoint TWinControl::ClientOrigin() const {
  const TRect ins = GetNonClientInsets();
  // Adds up the parents' origins from the stored positions, so it works before any window exists.
  // Only a control inside a host window has to ask Qt where it is.
  if (FParent) return FParent->ClientOrigin() + TPoint(FLeft + ins.Left, FTop + ins.Top);
  if (FHandle && !FHandle->isWindow()) return ToTPoint(FHandle->mapToGlobal(QPoint(ins.Left, ins.Top)));
  return TPoint(FLeft + ins.Left, FTop + ins.Top);
}

// Nothing to fetch here: SetBounds stores the fields before it moves the widget, so they are
// current when WMSize and WMMove call this.
void TWinControl::UpdateBounds() {}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (!CheckNewSize(AWidth, AHeight)) return;
  // This exit ends the circle in which SetBounds aligns, alignment adjusts the size and AdjustSize
  // calls SetBounds again.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const bool moved = ALeft != FLeft || ATop != FTop;
  const bool sized = AWidth != FWidth || AHeight != FHeight;
  // The fields are set first, since the widget, the anchor rules and the message handlers below
  // all read them.
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  SetWidgetGeometry();
  UpdateAnchorRules();
  // The message holds 16 bits per coordinate, so a Left of -5 travels as 65531 and has to be read
  // as a signed value. The fields hold the full numbers.
  if (moved) Perform(WM_MOVE, 0, LPARAM(MAKELPARAM(Word(FLeft), Word(FTop))));
  if (sized) {
    // WM_SIZE carries the client size, not the outer size stored in the fields.
    const TRect c = GetClientRect();
    Perform(WM_SIZE, SIZE_RESTORED, LPARAM(MAKELPARAM(Word(c.Width()), Word(c.Height()))));
  }
  RequestAlign();
}

void TWinControl::UpdateChildWidgetGeometry(TControl* Child) {
  if (auto* w = dynamic_cast<TWinControl*>(Child)) w->SetWidgetGeometry();
}

void TWinControl::WMSize(TWMSize& Message) {
  UpdateBounds();
  // The native widget hears of the new size before the children are placed and before Resize runs
  // the user's code, which thus sees the finished layout.
  DefaultHandler(&Message);
  for (TControl* c : FControls) UpdateChildWidgetGeometry(c);
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& Message) {
  UpdateBounds();
  DefaultHandler(&Message);
}

// ---- appearance --------------------------------------------------------------------------------------------------
void TWinControl::SetBorderWidth(TBorderWidth Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  // The border takes space from the client area, so the handler recalculates the styles, moves the
  // child windows and aligns again. The bevel setters below rely on the same message.
  Perform(CM_BORDERCHANGED, 0, 0);
}

void TWinControl::SetBevelEdges(const TBevelEdges& Value) {
  if (FBevelEdges == Value) return;
  FBevelEdges = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBevelKind(TBevelKind Value) {
  if (FBevelKind == Value) return;
  FBevelKind = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBevelWidth(TBevelWidth Value) {
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}

void TWinControl::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  // A value set by hand ends the inheritance from the parent. The CM_PARENTCTL3DCHANGED handler,
  // which also comes through here, has to switch it on again.
  FParentCtl3D = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::SetDoubleBuffered(bool Value) {
  if (FDoubleBuffered == Value) return;
  FDoubleBuffered = Value;
  // As with Ctl3D, setting the value directly stops following the parent.
  FParentDoubleBuffered = false;
  Perform(CM_DOUBLEBUFFEREDCHANGED, 0, 0);
}

void TWinControl::SetParentDoubleBuffered(bool Value) {
  if (FParentDoubleBuffered == Value) return;
  FParentDoubleBuffered = Value;
  if (Value && FParent) FDoubleBuffered = FParent->DoubleBuffered();
}

void TWinControl::SetParentBackground(bool Value) {
  if (ParentBackground() == Value) return;
  if (Value)
    FControlStyle << csParentBackground;
  else
    FControlStyle >> csParentBackground;
  Invalidate();
}

void TWinControl::SetPadding(TPadding* Value) { FPadding->Assign(Value); }

void TWinControl::SetColor(TColor Value) { TControl::SetColor(Value); }

void TWinControl::ColorChanged() {
  FBrush->SetColor(FColor);
  // A plain widget picks the colour up when it next paints; a native one needs a new palette.
  if (FHandle && !FCustomWidget) ApplyWidgetState();
}

void TWinControl::FontChanged() {
  if (FHandle && !FCustomWidget) FHandle->setFont(FFont->QtFont());
  TControl::FontChanged();
}

void TWinControl::ConstraintsChanged() {
  TControl::ConstraintsChanged();
  if (FHandle && FHandle->isWindow()) {
    const TRect f = dynamic_cast<TCustomForm*>(this) ? static_cast<TCustomForm*>(this)->FrameInsets() : TRect();
    const Integer fw = f.Left + f.Right, fh = f.Top + f.Bottom;
    // The constraints include the frame but the widget does not, so the frame is taken off: a
    // MinWidth of 200 with 8 on both sides gives the widget 184. A maximum of 0 stands for no
    // limit.
    FHandle->setMinimumSize(std::max(0, FConstraints->MinWidth() - fw), std::max(0, FConstraints->MinHeight() - fh));
    FHandle->setMaximumSize(FConstraints->MaxWidth() > 0 ? FConstraints->MaxWidth() - fw : QWIDGETSIZE_MAX,
                            FConstraints->MaxHeight() > 0 ? FConstraints->MaxHeight() - fh : QWIDGETSIZE_MAX);
  }
}

void TWinControl::DoSetEnabled(bool Value) { TControl::DoSetEnabled(Value); }

void TWinControl::SetParent(TWinControl* AParent) {
  if (FParent != AParent && AParent == nullptr) {
    // Leaving the parent destroys the window; the control keeps its state.
    TControl::SetParent(nullptr);
    return;
  }
  TControl::SetParent(AParent);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Taken over here because InsertControl sends no inheritance messages to a child that is being
  // read.
  if (FParentCtl3D && FParent) FCtl3D = FParent->Ctl3D();
  // All siblings exist by now, so the tab orders noted by SetTabOrder can be applied. Showing and
  // aligning follow, since alignment asked for during loading was only noted.
  FixupTabList();
  if (FParent) UpdateControlState();
  Realign();
}

// Only records the styles that the insets and the frame painting read; the widget itself is not
// changed.
void TWinControl::SetWindowStyle(DWORD Style, DWORD ExStyle) {
  FStyle = Style;
  FExStyle = ExStyle;
}

// ---- painting -------------------------------------------------------------------------------------------------------
void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

void TWinControl::CMInvalidate(TMessage&) {
  // Opaque controls cover their whole area, so no erasing is requested for them.
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::PaintWindow(HDC DC) {
  (void)DC;
  // Native widgets painted themselves before the canvas was set up (PaintHandler).
}

// Draws the frame from the outside inwards and shrinks r after each layer, so the next one starts
// inside it. The layers use the same fields as GetNonClientInsets; a change to one has to be
// matched in the other, or the frame and the client area drift apart.
void TWinControl::PaintNonClient(TCanvas* Canvas) {
  TRect r(0, 0, FWidth, FHeight);
  if (FStyle & WS_BORDER) {
    TBrush b;
    b.SetColor(clWindowFrame);
    FrameRect(Canvas, &r, &b);
    r.Inflate(-1, -1);
  }
  if (FExStyle & WS_EX_CLIENTEDGE) {
    DrawEdge(Canvas, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  } else if (FExStyle & WS_EX_STATICEDGE) {
    DrawEdge(Canvas, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  if (FBorderWidth > 0) {
    TRect inner = r;
    inner.Inflate(-FBorderWidth, -FBorderWidth);
    SaveDC(Canvas);
    // Leaves out the inside, so the fill paints just the ring of BorderWidth and does not touch
    // the client area.
    ExcludeClipRect(Canvas, inner.Left, inner.Top, inner.Right, inner.Bottom);
    FillRect(Canvas, &r, FBrush.get());
    RestoreDC(Canvas, -1);
    r = inner;
  }
  if (FBevelKind != bkNone) {
    UINT edge = 0;
    if (FBevelInner == bvLowered)
      edge |= BDR_SUNKENINNER;
    else if (FBevelInner == bvRaised)
      edge |= BDR_RAISEDINNER;
    if (FBevelOuter == bvLowered)
      edge |= BDR_SUNKENOUTER;
    else if (FBevelOuter == bvRaised)
      edge |= BDR_RAISEDOUTER;
    UINT flags = 0;
    if (FBevelEdges.Contains(beLeft)) flags |= BF_LEFT;
    if (FBevelEdges.Contains(beTop)) flags |= BF_TOP;
    if (FBevelEdges.Contains(beRight)) flags |= BF_RIGHT;
    if (FBevelEdges.Contains(beBottom)) flags |= BF_BOTTOM;
    if (FBevelKind == bkFlat)
      flags |= BF_FLAT;
    else if (FBevelKind == bkSoft)
      flags |= BF_SOFT;
    // With both cuts set to bvNone there is nothing to draw, whatever sides are chosen.
    if (edge) DrawEdge(Canvas, &r, edge, flags);
  }
}

void TWinControl::WMNCPaint(TWMNCPaint& Message) {
  if (Message.DC()) PaintNonClient(Message.DC());
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  if (HDC dc = Message.DC()) {
    const TRect r = GetClientRect();
    // The parent's background is imitated with its plain colour; anything else the parent paints
    // does not show through.
    if (ParentBackground() && FParent) {
      TBrush b;
      b.SetColor(FParent->Color());
      FillRect(dc, &r, &b);
    } else {
      FBrush->SetColor(FColor);
      FillRect(dc, &r, FBrush.get());
    }
  }
  // Reports the background as done even without a canvas, so nobody else erases it.
  Message.Result = 1;
}

void TWinControl::WMPaint(TWMPaint& Message) { PaintHandler(Message); }

void TWinControl::PaintHandler(TWMPaint& Message) {
  // With a canvas in the message the caller has prepared origin and clipping, so only the content
  // and the graphic children are drawn, without frame or background. Otherwise the canvas comes
  // from the paint session in progress, and without one nothing is painted.
  if (HDC dc = Message.DC()) {
    PaintWindow(dc);
    PaintControls(dc, nullptr);
    return;
  }
  TPaintSession* s = CurrentPaint(FHandle);
  if (!s) return;
  // The native widget paints itself before the canvas is taken, so that graphic children appear on
  // top of it.
  if (!IsCustomPainted()) DefaultHandler(&Message);
  HDC dc = BeginPaint(FHandle, nullptr);
  if (!dc) return;
  if (IsCustomPainted()) {
    const TRect ins = GetNonClientInsets();
    // The session's canvas starts at the client area and is clipped to the update region, but the
    // frame lies outside both. Clipping and origin are reset for WM_NCPAINT and restored for the
    // rest.
    if (ins.Left || ins.Top || ins.Right || ins.Bottom) {
      SaveDC(dc);
      SelectClipRgn(dc, nullptr);
      SetViewportOrgEx(dc, 0, 0, nullptr);
      Perform(WM_NCPAINT, WPARAM(dc), 0);
      RestoreDC(dc, -1);
    }
    if (!FControlStyle.Contains(csOpaque)) Perform(WM_ERASEBKGND, WPARAM(dc), LPARAM(dc));
    PaintWindow(dc);
  }
  PaintControls(dc, nullptr);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  if (!DC) return;
  auto it = FControls.begin();
  // Painting can start at a given child and continue with those above it. A First that is not in
  // the list means all of them.
  if (First) {
    it = std::find(FControls.begin(), FControls.end(), First);
    if (it == FControls.end()) it = FControls.begin();
  }
  for (; it != FControls.end(); ++it) {
    TControl* c = *it;
    // Windowed children are painted by their own widgets.
    if (dynamic_cast<TWinControl*>(c)) continue;
    if (!(c->Visible() ||
          (c->ComponentState().Contains(csDesigning) && !c->ControlStyle().Contains(csNoDesignVisible))))
      continue;
    const TRect b = c->BoundsRect();
    if (!RectVisible(DC, &b)) continue;
    SaveDC(DC);
    TPoint org;
    GetViewportOrgEx(DC, &org);
    // The child draws from its own 0, 0: with the origin at 2, 2 a child at 30, 40 gets 32, 42.
    // The clip keeps it inside its bounds, and the guard undoes both even if painting throws.
    SetViewportOrgEx(DC, org.X + c->Left(), org.Y + c->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    auto Cleanup = ScopeGuard([&] { RestoreDC(DC, -1); });
    c->Perform(WM_PAINT, WPARAM(DC), 0);
  }
}

// ---- messages
// ----------------------------------------------------------------------------------------------------------
void TWinControl::WndProc(TMessage& Message) {
  // The style engine sees each message first and can end its handling here.
  if (TCustomStyleEngine::HandleMessage(this, Message)) return;
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // The form may refuse the focus or move it on; the control then never hears of the message,
      // so OnEnter and the default do not act on it.
      if (form && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // While csFocusing is set, the loss of focus is part of a change in progress and is not
      // reported.
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST:
      if (ComponentState().Contains(csDesigning)) {
        Message.Result = HTCLIENT;
        return;
      }
      break;
    default:
      if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST && Dragging()) {
        TControl::WndProc(Message);
        return;
      }
      // Graphic children have no window, so their mouse input arrives at this one and is passed
      // on. Wheel messages are excluded and stay with this control.
      if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
          Message.Msg != WM_MOUSEHWHEEL) {
        if (IsControlMouseMsg(MessageAs<TWMMouse>(Message))) {
          // The graphic child did it; a native window still gets its default for the press.
          if (Message.Result == 0) DefaultHandler(&Message);
          return;
        }
      }
      break;
  }
  TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
  TControl* control = nullptr;
  // While the mouse is captured, the message goes to the capturing child even when the pointer is
  // outside it. If this control holds the capture itself, control stays null and it handles the
  // message on its own.
  if (FHandle && GetCapture() == FHandle) {
    TControl* cap = GetCaptureControl();
    if (cap && cap != this && cap->Parent() == this) control = cap;
  } else {
    // Disabled children are not considered, so a click on one reaches this control instead.
    control = ControlAtPos(TPoint(Message.XPos(), Message.YPos()), false);
  }
  if (!control) return false;
  // Converted to the child's coordinates, which become negative when a captured mouse is left of
  // or above the child; the message keeps the low 16 bits.
  const TPoint p(Message.XPos() - control->Left(), Message.YPos() - control->Top());
  Message.Result = control->Perform(Message.Msg, Message.Keys(), LPARAM(MAKELPARAM(Word(p.X), Word(p.Y))));
  return true;
}

TControl* TWinControl::FindControlWithCapture() const { return GetCaptureControl(); }

// Sends each message to its handler by number. Where TControl has work to do as well, its Dispatch
// runs first and the windowed part follows; the other cases return without asking it. Unlisted
// messages go to TControl.
void TWinControl::Dispatch(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  switch (m.Msg) {
    case WM_PAINT:
      WMPaint(MessageAs<TWMPaint>(m));
      return;
    case WM_ERASEBKGND:
      WMEraseBkgnd(MessageAs<TWMEraseBkgnd>(m));
      return;
    case WM_NCPAINT:
      WMNCPaint(MessageAs<TWMNCPaint>(m));
      return;
    case WM_SIZE:
      WMSize(MessageAs<TWMSize>(m));
      return;
    case WM_MOVE:
      WMMove(MessageAs<TWMMove>(m));
      return;
    case WM_SETFOCUS:
      WMSetFocus(MessageAs<TWMSetFocus>(m));
      return;
    case WM_KILLFOCUS:
      WMKillFocus(MessageAs<TWMKillFocus>(m));
      return;
    case WM_KEYDOWN:
      WMKeyDown(MessageAs<TWMKey>(m));
      return;
    case WM_SYSKEYDOWN:
      WMSysKeyDown(MessageAs<TWMKey>(m));
      return;
    case WM_KEYUP:
      WMKeyUp(MessageAs<TWMKey>(m));
      return;
    case WM_SYSKEYUP:
      WMSysKeyUp(MessageAs<TWMKey>(m));
      return;
    case WM_CHAR:
      WMChar(MessageAs<TWMKey>(m));
      return;
    case WM_SYSCHAR:
      WMSysChar(MessageAs<TWMKey>(m));
      return;
    case WM_GETDLGCODE:
      WMGetDlgCode(MessageAs<TWMGetDlgCode>(m));
      return;
    case WM_SETCURSOR:
      WMSetCursor(MessageAs<TWMSetCursor>(m));
      return;
    case WM_NCHITTEST:
      WMNCHitTest(MessageAs<TWMNCHitTest>(m));
      return;
    case CN_KEYDOWN:
      CNKeyDown(MessageAs<TWMKey>(m));
      return;
    case CN_KEYUP:
      CNKeyUp(MessageAs<TWMKey>(m));
      return;
    case CN_CHAR:
      CNChar(MessageAs<TWMKey>(m));
      return;
    case CN_SYSKEYDOWN:
      CNSysKeyDown(MessageAs<TWMKey>(m));
      return;
    case CN_SYSCHAR:
      CNSysChar(MessageAs<TWMKey>(m));
      return;
    case CM_ENTER:
      CMEnter(MessageAs<TCMEnter>(m));
      return;
    case CM_EXIT:
      CMExit(MessageAs<TCMExit>(m));
      return;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(m);
      return;
    case CM_VISIBLECHANGED:
      TControl::Dispatch(MessagePtr);
      CMVisibleChangedWin(m);
      return;
    case CM_CHILDKEY:
      CMChildKey(MessageAs<TCMChildKey>(m));
      return;
    case CM_DIALOGKEY:
      CMDialogKey(MessageAs<TCMDialogKey>(m));
      return;
    case CM_DIALOGCHAR:
      CMDialogChar(MessageAs<TCMDialogChar>(m));
      return;
    case CM_FOCUSCHANGED:
      CMFocusChanged(MessageAs<TCMFocusChanged>(m));
      return;
    case CM_CTL3DCHANGED:
      CMCtl3DChanged(m);
      return;
    case CM_PARENTCTL3DCHANGED:
      if (FParentCtl3D && FParent) {
        // SetCtl3D clears the inheritance flag, as for a value set by hand, so the flag has to be
        // set again afterwards.
        SetCtl3D(FParent->Ctl3D());
        FParentCtl3D = true;
      }
      return;
    case CM_RECREATEWND:
      CMRecreateWnd(m);
      return;
    case CM_INVALIDATE:
      CMInvalidate(m);
      return;
    case CM_COLORCHANGED:
      TControl::Dispatch(MessagePtr);
      CMColorChangedWin(m);
      return;
    case CM_FONTCHANGED:
      TControl::Dispatch(MessagePtr);
      CMFontChangedWin(m);
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(this, CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_BIDIMODECHANGED:
      NotifyControls(this, CM_PARENTBIDIMODECHANGED);
      Invalidate();
      return;
    case CM_BORDERCHANGED:
      // An existing window works with stored styles, which are recalculated here before anything
      // reads the insets. Without a window the insets come from CreateParams each time, so
      // aligning is enough.
      if (FHandle) {
        TCreateParams p;
        CreateParams(p);
        FStyle = p.Style;
        FExStyle = p.ExStyle;
        // The children's own positions have not changed, but their widgets are offset by the
        // insets and must be moved.
        for (TControl* c : FControls) UpdateChildWidgetGeometry(c);
        Realign();
        Invalidate();
      } else {
        Realign();
      }
      return;
    case CM_CANCELMODE:
      CMCancelModeWin(MessageAs<TCMCancelMode>(m));
      return;
    case CM_DOUBLEBUFFEREDCHANGED:
      NotifyControls(this, CM_PARENTDOUBLEBUFFEREDCHANGED);
      return;
    case CM_PARENTDOUBLEBUFFEREDCHANGED:
      if (FParentDoubleBuffered && FParent) FDoubleBuffered = FParent->DoubleBuffered();
      return;
    case CM_CURSORCHANGED:
      // Nothing to update: the cursor is looked up on each WM_SETCURSOR.
      return;
    case CM_ENABLEDCHANGED:
      TControl::Dispatch(MessagePtr);
      // The form moves the focus off this control before the widget is disabled; otherwise Qt
      // would choose the next focus by itself.
      if (!Enabled() && FParent) {
        if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, false);
      }
      if (FHandle && !ComponentState().Contains(csDesigning)) FHandle->setEnabled(Enabled());
      return;
    default:
      break;
  }
  TControl::Dispatch(MessagePtr);
}

void TWinControl::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  if (FHandle) {
    // If the message stems from the Qt event being handled, for this window and with the same
    // number, the default action is to give the widget that event. A handler that does not call
    // its default thus keeps the event from the native widget.
    if (TNativeEvent* ctx = CurrentNative(); ctx && ctx->Wnd == FHandle && ctx->Msg == m.Msg) {
      if (m.Msg == WM_CHAR || m.Msg == WM_SYSCHAR) {
        // Characters are only recorded, since a handler may have replaced the one that was typed.
        ctx->Char = Word(m.WParam);
        ctx->Requested = true;
      } else if (!ctx->Delivered) {
        DeliverNative(*ctx);
      }
      return;
    }
  }
  switch (m.Msg) {
    case WM_GETDLGCODE: {
      m.Result = 0;
      QWidget* w = FHandle;
      // Native editors, lists and combo boxes ask for arrows and characters. CNKeyDown and CNChar
      // then leave those to the widget and do not offer them to the form.
      if (w && !FCustomWidget &&
          (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w)))
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    }
    case WM_NCHITTEST: {
      const TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
      m.Result = GetClientRect().Contains(p) ? HTCLIENT : HTBORDER;
      return;
    }
    case WM_SETCURSOR:
      if (FCustomWidget && FHandle) {
        // Without a cursor of its own a Qt widget shows that of its parent, which is the default
        // for WM_SETCURSOR.
        FHandle->unsetCursor();
        m.Result = 1;
      }
      return;
    default:
      break;
  }
  TControl::DefaultHandler(MessagePtr);
}

void TWinControl::WMSetFocus(TWMSetFocus& Message) { DefaultHandler(&Message); }
void TWinControl::WMKillFocus(TWMKillFocus& Message) { DefaultHandler(&Message); }

// The Do... methods answer true when the key was used up. The default, and with it the native
// widget, sees only keys that nobody swallowed, and it sees them after the user's handlers.
void TWinControl::WMKeyDown(TWMKey& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(&Message);
}
void TWinControl::WMSysKeyDown(TWMKey& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(&Message);
}
void TWinControl::WMKeyUp(TWMKey& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(&Message);
}
void TWinControl::WMSysKeyUp(TWMKey& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(&Message);
}
void TWinControl::WMChar(TWMKey& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(&Message);
}
void TWinControl::WMSysChar(TWMKey& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(&Message);
}

void TWinControl::WMGetDlgCode(TWMGetDlgCode& Message) { DefaultHandler(&Message); }
void TWinControl::WMNCHitTest(TWMNCHitTest& Message) { DefaultHandler(&Message); }

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
  if (Message.CursorWnd() == FHandle && Message.HitTest() == HTCLIENT) {
    // A cursor set for the whole screen wins, then that of the graphic child under the mouse, then
    // the control's own. If all are crDefault, the default handler decides.
    TCursor cursor = Screen ? Screen->Cursor() : crDefault;
    if (cursor == crDefault) {
      TPoint p;
      GetCursorPos(&p);
      p = ScreenToClient(p);
      if (TControl* c = ControlAtPos(p, false)) cursor = c->Cursor();
      if (cursor == crDefault) cursor = FCursor;
    }
    if (cursor != crDefault) {
      ::SetCursor(Screen ? Screen->Cursors(cursor) : LoadCursor(0, IDC_ARROW));
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(&Message);
}

bool TWinControl::DoKeyDown(TWMKey& Message) {
  TCustomForm* form = GetParentForm(this, false);
  // Forms with KeyPreview see the key before the control, the outer form before the inner one. The
  // test against this stops a form that has the focus itself from calling its own DoKeyDown again.
  if (form && form != this) {
    TCustomForm* formParent = GetParentForm(form);
    if (formParent && formParent != form && formParent->KeyPreview() && formParent->DoKeyDown(Message)) return true;
    if (form->KeyPreview() && form->DoKeyDown(Message)) return true;
  }
  if (!FControlStyle.Contains(csNoStdEvents)) {
    // Handlers get the key by reference. A changed key is written back for the default handler,
    // and 0 means the key has been dealt with.
    Word key = Message.CharCode();
    KeyDown(key, KeyDataToShiftState(Message.KeyData()));
    Message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
  TCustomForm* form = GetParentForm(this, false);
  if (form && form != this) {
    TCustomForm* formParent = GetParentForm(form);
    if (formParent && formParent != form && formParent->KeyPreview() && formParent->DoKeyPress(Message)) return true;
    if (form->KeyPreview() && form->DoKeyPress(Message)) return true;
  }
  if (!FControlStyle.Contains(csNoStdEvents)) {
    // The same steps as for DoKeyDown, with a character instead of a key code; a null character
    // swallows it.
    Char ch(char16_t(Message.CharCode()));
    KeyPress(ch);
    Message.SetCharCode(ch.unicode());
    if (ch.isNull()) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  TCustomForm* form = GetParentForm(this, false);
  if (form && form != this) {
    TCustomForm* formParent = GetParentForm(form);
    if (formParent && formParent != form && formParent->KeyPreview() && formParent->DoKeyUp(Message)) return true;
    if (form->KeyPreview() && form->DoKeyUp(Message)) return true;
  }
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word key = Message.CharCode();
    KeyUp(key, KeyDataToShiftState(Message.KeyData()));
    Message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyPress(Char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

bool TWinControl::IsMenuKey(TWMKey& Message) {
  if (!ComponentState().Contains(csDesigning)) {
    // Shortcuts are looked for from the inside out: popup menus of this control and its ancestors,
    // then the form, then the application. While designing only the application is asked, so the
    // edited form's menus do not react.
    for (TControl* c = this; c; c = c->Parent()) {
      TPopupMenu* pm = c->GetPopupMenu();
      if (pm && pm->IsShortCut(Message)) return true;
    }
    if (TCustomForm* form = GetParentForm(this); form && form->IsShortCut(Message)) return true;
  }
  if (Application && Application->IsShortCut(Message)) return true;
  return false;
}

void TWinControl::CNKeyDown(TWMKey& Message) {
  // A result of 1 means the key is used up, and the early returns below rely on it. Only a key
  // that nobody took reaches the last line, where 0 lets it go on as an ordinary key.
  Message.Result = 1;
  if (IsMenuKey(Message)) return;
  if (!ComponentState().Contains(csDesigning)) {
    // CMChildKey passes this up the parent chain, so a container can take keys meant for its
    // children.
    if (Perform(CM_CHILDKEY, Message.CharCode(), LPARAM(this)) != 0) return;
    // The dialog code a control must answer with to keep this key for itself. For keys that mean
    // nothing to a dialog it stays 0 and the form is not asked.
    Integer mask = 0;
    switch (Message.CharCode()) {
      case VK_TAB:
        mask = DLGC_WANTTAB;
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        mask = DLGC_WANTARROWS;
        break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL:
        mask = DLGC_WANTALLKEYS;
        break;
      default:
        break;
    }
    // The form gets the key only if the control wants it in neither way. The left arrow in a
    // native line edit is kept, because its code has DLGC_WANTARROWS; in a plain control the code
    // is 0 and CM_DIALOGKEY is sent.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.CharCode(), Message.KeyData()) == 0 &&
        (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
      TCustomForm* form = GetParentForm(this);
      if (form && form->Perform(CM_DIALOGKEY, Message.CharCode(), Message.KeyData()) != 0) return;
    }
  }
  Message.Result = 0;
}

void TWinControl::CNSysKeyDown(TWMKey& Message) {
  Message.Result = 1;
  if (IsMenuKey(Message)) return;
  if (!ComponentState().Contains(csDesigning)) {
    // Keys pressed with Alt are offered to shortcuts and parents, but there is no dialog key step
    // as in CNKeyDown.
    if (Perform(CM_CHILDKEY, Message.CharCode(), LPARAM(this)) != 0) return;
  }
  Message.Result = 0;
}

// Releasing a key is never taken away from the control.
void TWinControl::CNKeyUp(TWMKey& Message) { Message.Result = 0; }

void TWinControl::CNChar(TWMKey& Message) {
  if (!ComponentState().Contains(csDesigning)) {
    Message.Result = 1;
    // A control that wants characters, such as a native edit, keeps them; for others the form may
    // treat the character as an accelerator.
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
      TCustomForm* form = GetParentForm(this);
      if (form && form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.KeyData()) != 0) return;
    }
    Message.Result = 0;
  }
}

void TWinControl::CNSysChar(TWMKey& Message) {
  Message.Result = 0;
  if (!ComponentState().Contains(csDesigning)) {
    // Alt+letter: an accelerator of a control, else the menu bar's.
    TCustomForm* form = GetParentForm(this);
    // Unlike CNChar this does not ask for the dialog code, so Alt with a letter works as an
    // accelerator even while an edit has the focus.
    if (form && form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.KeyData()) != 0) Message.Result = 1;
  }
}

void TWinControl::CMEnter(TCMEnter&) { DoEnter(); }
void TWinControl::CMExit(TCMExit&) { DoExit(); }

void TWinControl::CMChildKey(TCMChildKey& Message) {
  // Repeats from parent to parent until one overrides it or the chain ends; the result is left as
  // it was if nobody answers.
  if (FParent) FParent->WindowProc(Message);
}

void TWinControl::CMDialogKey(TCMDialogKey& Message) {
  // Offers the key to the children in list order, each passing it on to its own children, and
  // stops at the first that sets a result. The copy is needed because handling a key can add or
  // remove controls.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    c->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::CMDialogChar(TCMDialogChar& Message) {
  for (TControl* c : std::vector<TControl*>(FControls)) {
    c->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::CMFocusChanged(TCMFocusChanged& Message) {
  // All children are told; there is no early end as with dialog keys.
  for (TControl* c : std::vector<TControl*>(FControls)) c->WindowProc(Message);
}

void TWinControl::CMCtl3DChanged(TMessage&) {
  // Children that follow the parent take the new value before this control recalculates its own
  // border.
  NotifyControls(this, CM_PARENTCTL3DCHANGED);
  if (FHandle) Perform(CM_BORDERCHANGED, 0, 0);
}

void TWinControl::CMColorChangedWin(TMessage&) {
  // The brush is updated before the children hear of the change, so one that paints at once finds
  // the new colour here.
  FBrush->SetColor(FColor);
  NotifyControls(this, CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChangedWin(TMessage&) { NotifyControls(this, CM_PARENTFONTCHANGED); }

void TWinControl::CMCancelModeWin(TCMCancelMode& Message) { DefaultHandler(&Message); }
