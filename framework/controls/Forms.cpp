// Forms: scrolling windows, TCustomForm (showing, closing, modal loops, focus and activation), frames.
#include "framework/controls/Forms.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <map>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/FormsAboveModal.h"
#include "framework/controls/Menus.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"

using namespace controls_detail;

namespace {
// Declared ahead of its definition because the destructor of TCustomForm calls it. Both places are
// in the unnamed namespace and so name the same function.
void EndAboveModal(const TCustomForm* Form);
}  // namespace

// Each line pairs a class with its direct base. AfterConstruction relies on this class information
// when it compares ClassType() and asks InheritsFrom().
IMPLEMENT_CLASS(TControlScrollBar, TPersistent)
IMPLEMENT_CLASS(TScrollingWinControl, TWinControl)
IMPLEMENT_CLASS(TCustomForm, TScrollingWinControl)
IMPLEMENT_CLASS(TForm, TCustomForm)
IMPLEMENT_CLASS(TCustomFrame, TScrollingWinControl)
IMPLEMENT_CLASS(TFrame, TCustomFrame)

namespace controls_detail {
// Gives the thickness of the window frame on each side, as left, top, right and bottom. The form's
// whole size arithmetic rests on it: a 320 x 240 bsSizeable form without border width, menu or
// scroll bars has a client area of 320-8-8 = 304 by 240-31-8 = 201. Results are fixed numbers, not
// asked from the window system, so they are also available before a window exists.
TRect FrameMetrics(TFormBorderStyle Style, bool HasCaption) {
  if (!HasCaption) {
    switch (Style) {
      case bsNone:
        return TRect();
      default:
        return TRect(1, 1, 1, 1);
    }
  }
  switch (Style) {
    case bsNone:
      return TRect();
    case bsDialog:
      return TRect(3, 26, 3, 3);
    case bsToolWindow:
      return TRect(3, 20, 3, 3);
    case bsSizeToolWin:
      return TRect(8, 25, 8, 8);
    case bsSingle:
    case bsSizeable:
    default:
      return TRect(8, 31, 8, 8);
  }
}
}  // namespace controls_detail

// ---- TControlScrollBar ----------------------------------------------------------------------------------------
TControlScrollBar::TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind)
    : FControl(AControl), FKind(AKind) {}

// The range is copied before the position because SetPosition clamps against it: with the old,
// smaller range a valid position would be cut off. The other fields are written directly, so that
// the bars are refreshed once at the end and not for each property. Any other source goes to the
// base class.
void TControlScrollBar::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TControlScrollBar*>(Source)) {
    FRange = s->FRange;
    FIncrement = s->FIncrement;
    FMargin = s->FMargin;
    FVisible = s->FVisible;
    FTracking = s->FTracking;
    SetPosition(s->FPosition);
    if (FControl) FControl->UpdateScrollBars();
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TControlScrollBar::GetOwner() const { return FControl; }

// Length of the visible part along this bar's axis, read from the client area each time. It
// therefore shrinks when the other bar appears. 0 without a control.
Integer TControlScrollBar::ControlSize() const {
  if (!FControl) return 0;
  const TRect r = FControl->ClientRect();
  return FKind == sbHorizontal ? r.Width() : r.Height();
}

// A bar is wanted when the content is longer than the view: a range of 500 in a client width of
// 300 shows it, a range of 300 does not. An empty client area shows none, whatever the range.
bool TControlScrollBar::IsScrollBarVisible() const { return FVisible && FRange > ControlSize() && ControlSize() > 0; }

void TControlScrollBar::SetRange(Integer Value) {
  if (Value < 0) Value = 0;
  if (FRange == Value) return;
  FRange = Value;
  if (FControl) FControl->UpdateScrollBars();
}

// Clamps to 0..range minus visible length, so range 500 in a view of 200 allows at most 300.
// Normally ScrollTo moves the children and stores the position. While FAutoRangeCount is above
// zero just the number is stored and no child moves.
void TControlScrollBar::SetPosition(Integer Value) {
  const Integer maxPos = std::max(0, FRange - ControlSize());
  Value = std::clamp(Value, 0, maxPos);
  if (Value == FPosition) return;
  if (FControl && FControl->FAutoRangeCount == 0)
    FControl->ScrollTo(FKind, Value);
  else
    FPosition = Value;
}

void TControlScrollBar::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (FControl) FControl->UpdateScrollBars();
}

// ---- TScrollingWinControl ------------------------------------------------------------------------------------
TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {
  // Both objects exist from here to the end of the control, so the other methods use them without
  // a null check. The QScrollBar widgets are separate and are made in UpdateScrollBars, once there
  // is a window.
  FHorzScrollBar = std::make_unique<TControlScrollBar>(this, sbHorizontal);
  FVertScrollBar = std::make_unique<TControlScrollBar>(this, sbVertical);
}

TScrollingWinControl::~TScrollingWinControl() {
  // The window is taken down here and not left to the base destructor: by then virtual calls no
  // longer reach the DestroyWnd of this class, and the scroll bar objects would be gone.
  Destroying();
  DestroyHandle();
}

void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (FAutoScroll == Value) return;
  FAutoScroll = Value;
  // Without automatic ranges the last computed ones would keep the bars visible, so both are reset
  // before the refresh.
  if (!Value) {
    FHorzScrollBar->FRange = 0;
    FVertScrollBar->FRange = 0;
  }
  UpdateScrollBars();
}

// Counterpart of the counter that suspends range calculation. Calls nest: the range is computed
// when the last one is released, and a surplus call at zero has no effect.
void TScrollingWinControl::EnableAutoRange() {
  if (FAutoRangeCount > 0 && --FAutoRangeCount == 0) CalcAutoRange();
}

// Sets both ranges to the far edges of the visible children that have Align alNone. Aligned
// children are left out because they follow the client area and would otherwise tie the range to
// the view's own size. Skipped during loading, when the children are not complete, and while
// ScrollTo is moving them.
void TScrollingWinControl::CalcAutoRange() {
  if (!FAutoScroll || FAutoRangeCount > 0 || ComponentState().Contains(csLoading)) return;
  Integer right = 0, bottom = 0;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    // Scrolling has shifted the children, so the position is added to get back to unscrolled
    // coordinates. A control of width 100 now at Left 30, with position 50, reaches to 180;
    // without the addition the range would shrink as the user scrolls.
    right = std::max(right, c->Left() + c->Width() + FHorzScrollBar->FPosition);
    bottom = std::max(bottom, c->Top() + c->Height() + FVertScrollBar->FPosition);
  }
  FHorzScrollBar->FRange = right;
  FVertScrollBar->FRange = bottom;
  UpdateScrollBars();
}

TRect TScrollingWinControl::GetNonClientInsets() const {
  TRect r = TWinControl::GetNonClientInsets();
  // Visible bars count as non-client area, which is how they narrow ClientRect and with it
  // ControlSize of the opposite bar.
  if (FVBar && FVBar->isVisible()) r.Right += GetSystemMetrics(SM_CXVSCROLL);
  if (FHBar && FHBar->isVisible()) r.Bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

void TScrollingWinControl::AdjustClientRect(TRect& Rect) {
  TWinControl::AdjustClientRect(Rect);
  // Aligned children are laid out in a rectangle moved by the scroll positions, so that they
  // scroll along with the rest.
  Rect.Offset(-FHorzScrollBar->ScrollPos(), -FVertScrollBar->ScrollPos());
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& ARect) {
  TWinControl::AlignControls(AControl, ARect);
  // Runs after the base class, when the children have their final places.
  CalcAutoRange();
}

void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  // Has to follow the base call: UpdateScrollBars returns at once while FHandle is null.
  UpdateScrollBars();
}

void TScrollingWinControl::DestroyWnd() {
  // The bars are Qt children of FHandle and are deleted with it. Clearing the pointers first keeps
  // code that runs during the teardown from using them, and lets UpdateScrollBars make new bars
  // for the next window.
  FHBar = nullptr;
  FVBar = nullptr;
  TWinControl::DestroyWnd();
}

// Brings the Qt bars in line with the two TControlScrollBar objects: creates them on first use,
// decides visibility, places them, sets range, page and value, and then realigns the children if a
// bar came or went. The flag stops both re-entry and the valueChanged handler, since setRange and
// setValue emit that signal for changes that are not the user's.
void TScrollingWinControl::UpdateScrollBars() {
  if (FUpdatingScrollBars || !FHandle) return;
  FUpdatingScrollBars = true;
  const bool hadH = FHBar && FHBar->isVisible(), hadV = FVBar && FVBar->isVisible();
  auto bar = [this](QWidget*& W, Qt::Orientation O, TScrollBarKind K) {
    if (!W) {
      auto* sb = new QScrollBar(O, FHandle);
      MarkForeign(sb);
      QObject::connect(sb, &QScrollBar::valueChanged, sb, [this, K](int V) {
        if (FUpdatingScrollBars) return;
        // Qt does not support exceptions passing through its signal code, so they are handed to
        // the application here.
        try {
          ScrollTo(K, V);
        } catch (...) {
          if (Application) Application->HandleException(this);
        }
      });
      W = sb;
    }
  };
  bar(FHBar, Qt::Horizontal, sbHorizontal);
  bar(FVBar, Qt::Vertical, sbVertical);
  // Two passes: one bar's appearance narrows the client area of the other.
  for (int pass = 0; pass < 2; ++pass) {
    FHBar->setVisible(FHorzScrollBar->IsScrollBarVisible());
    FVBar->setVisible(FVertScrollBar->IsScrollBarVisible());
  }
  // Insets without the scroll bars, because the bars have to be placed inside the border and not
  // inside each other's space. When both show, each is shortened by the thickness of the other,
  // leaving the corner free.
  const TRect base = TWinControl::GetNonClientInsets();
  const Integer sv = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  const QRect w = FHandle->rect();
  const bool v = FVBar->isVisible(), h = FHBar->isVisible();
  FVBar->setGeometry(w.width() - base.Right - sv, base.Top, sv, w.height() - base.Top - base.Bottom - (h ? sh : 0));
  FHBar->setGeometry(base.Left, w.height() - base.Bottom - sh, w.width() - base.Left - base.Right - (v ? sv : 0), sh);
  auto* hs = static_cast<QScrollBar*>(FHBar);
  auto* vs = static_cast<QScrollBar*>(FVBar);
  // Qt's maximum is the last position, not the content length: range 500 with a visible 200 gives
  // 0..300 and a page step of 200. The page step is at least 1.
  hs->setRange(0, std::max(0, FHorzScrollBar->FRange - FHorzScrollBar->ControlSize()));
  hs->setPageStep(std::max(1, FHorzScrollBar->ControlSize()));
  hs->setSingleStep(FHorzScrollBar->FIncrement);
  hs->setValue(FHorzScrollBar->FPosition);
  vs->setRange(0, std::max(0, FVertScrollBar->FRange - FVertScrollBar->ControlSize()));
  vs->setPageStep(std::max(1, FVertScrollBar->ControlSize()));
  vs->setSingleStep(FVertScrollBar->FIncrement);
  vs->setValue(FVertScrollBar->FPosition);
  FUpdatingScrollBars = false;
  // Children are laid out again just when a bar appeared or vanished. AlignControls leads back
  // here through CalcAutoRange when AutoScroll is on, so realigning on every call would not come
  // to an end.
  if (hadH != h || hadV != v) {
    for (Integer i = 0; i < ControlCount(); ++i)
      if (auto* c = dynamic_cast<TWinControl*>(Controls(i))) c->UpdateControlState();
    Realign();
  }
  // Positions beyond a shrunk range come back into it.
  if (FHorzScrollBar->FPosition > std::max(0, FHorzScrollBar->FRange - FHorzScrollBar->ControlSize()))
    ScrollTo(sbHorizontal, std::max(0, FHorzScrollBar->FRange - FHorzScrollBar->ControlSize()));
  if (FVertScrollBar->FPosition > std::max(0, FVertScrollBar->FRange - FVertScrollBar->ControlSize()))
    ScrollTo(sbVertical, std::max(0, FVertScrollBar->FRange - FVertScrollBar->ControlSize()));
}

// The central place for a change of position: it clamps, stores the value, moves the children,
// sets the Qt bar and sends the scroll message. The children move against the scroll direction:
// from 40 to 100 delta is -60, so they go 60 pixels up or left. Callers may pass values out of
// range; a position that stays the same does nothing.
void TScrollingWinControl::ScrollTo(TScrollBarKind Kind, Integer NewPos) {
  TControlScrollBar* b = Kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
  const Integer maxPos = std::max(0, b->FRange - b->ControlSize());
  NewPos = std::clamp(NewPos, 0, maxPos);
  const Integer delta = b->FPosition - NewPos;
  if (delta == 0) return;
  b->FPosition = NewPos;
  // Keeps CalcAutoRange from running while the children are being moved. FPosition already holds
  // the new value then, and children not moved yet would give a wrong range.
  ++FAutoRangeCount;
  if (Kind == sbHorizontal)
    ScrollBy(delta, 0);
  else
    ScrollBy(0, delta);
  --FAutoRangeCount;
  // Setting the Qt bar emits valueChanged, which would call ScrollTo again; the flag makes the
  // handler ignore it.
  FUpdatingScrollBars = true;
  if (Kind == sbHorizontal && FHBar) static_cast<QScrollBar*>(FHBar)->setValue(NewPos);
  if (Kind == sbVertical && FVBar) static_cast<QScrollBar*>(FVBar)->setValue(NewPos);
  FUpdatingScrollBars = false;
  // Lets message handlers see the scroll. WMHScroll and WMVScroll pass SB_THUMBPOSITION over on
  // their part, so the message doesn't start another scroll.
  Perform(Kind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Word(NewPos)), 0);
}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (!AControl || !ContainsControl(AControl)) return;
  TRect r = AControl->BoundsRect();
  // The control may sit several parents deep; adding each parent's offset turns its bounds into
  // coordinates of this window.
  for (TControl* p = AControl->Parent(); p && p != this; p = p->Parent()) r.Offset(p->Left(), p->Top());
  const TRect c = ClientRect();
  // Scrolls by the least amount that shows the control. If it is wider than the view, its left
  // edge wins: with bounds 50..400 in a view of 300 the right edge lacks 100, but min(100, 50)
  // scrolls by 50 and puts the left edge at 0. The vertical case below works alike.
  if (r.Left < 0)
    ScrollTo(sbHorizontal, FHorzScrollBar->FPosition + r.Left);
  else if (r.Right > c.Width())
    ScrollTo(sbHorizontal, FHorzScrollBar->FPosition + std::min(r.Right - c.Width(), r.Left));
  if (r.Top < 0)
    ScrollTo(sbVertical, FVertScrollBar->FPosition + r.Top);
  else if (r.Bottom > c.Height())
    ScrollTo(sbVertical, FVertScrollBar->FPosition + std::min(r.Bottom - c.Height(), r.Top));
}

// Called by SetFocusedControl for each scrolling parent of the newly focused control, so that
// tabbing brings it into view. Without AutoScroll nothing moves.
void TScrollingWinControl::AutoScrollInView(TControl* AControl) {
  if (AControl && FAutoScroll && !AControl->ComponentState().Contains(csLoading)) ScrollInView(AControl);
}

// Turns a scroll code into a target position and leaves the limits to ScrollTo. That is why
// SB_BOTTOM can pass the whole range and a line up at position 0 does no harm.
void TScrollingWinControl::HandleScroll(TScrollBarKind Kind, Integer Code, Integer Pos) {
  TControlScrollBar* b = Kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
  // A page is nine tenths of the view, 180 of 200 pixels, so a strip of the old content stays
  // visible. At least 1, so that a tiny view still moves.
  const Integer page = std::max(1, b->ControlSize() * 9 / 10);
  switch (Code) {
    case SB_LINEUP:
      ScrollTo(Kind, b->FPosition - b->FIncrement);
      break;
    case SB_LINEDOWN:
      ScrollTo(Kind, b->FPosition + b->FIncrement);
      break;
    case SB_PAGEUP:
      ScrollTo(Kind, b->FPosition - page);
      break;
    case SB_PAGEDOWN:
      ScrollTo(Kind, b->FPosition + page);
      break;
    case SB_THUMBTRACK:
      if (b->FTracking) ScrollTo(Kind, Pos);
      break;
    case SB_TOP:
      ScrollTo(Kind, 0);
      break;
    case SB_BOTTOM:
      ScrollTo(Kind, b->FRange);
      break;
    default:
      break;
  }
}

void TScrollingWinControl::WMHScroll(TWMScroll& Message) {
  // A message that names a scroll bar control belongs to that control and not to this window's own
  // bars. SB_THUMBPOSITION is the one ScrollTo sends itself after moving, so acting on it would be
  // circular.
  if (Message.ScrollBar() == nullptr && Message.ScrollCode() != SB_THUMBPOSITION)
    HandleScroll(sbHorizontal, Message.ScrollCode(), Message.Pos());
  DefaultHandler(&Message);
}

void TScrollingWinControl::WMVScroll(TWMScroll& Message) {
  if (Message.ScrollBar() == nullptr && Message.ScrollCode() != SB_THUMBPOSITION)
    HandleScroll(sbVertical, Message.ScrollCode(), Message.Pos());
  DefaultHandler(&Message);
}

void TScrollingWinControl::Dispatch(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  switch (m.Msg) {
    case WM_HSCROLL:
      WMHScroll(MessageAs<TWMScroll>(m));
      return;
    case WM_VSCROLL:
      WMVScroll(MessageAs<TWMScroll>(m));
      return;
    case WM_SIZE:
      // The base class handles the new size first; the bars are then computed from the client area
      // that results.
      TWinControl::Dispatch(MessagePtr);
      UpdateScrollBars();
      return;
    default:
      break;
  }
  TWinControl::Dispatch(MessagePtr);
}

// ---- TCustomForm ---------------------------------------------------------------------------------------------------
TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) { InitializeNewForm(); }

// The Integer parameter has no use beyond selecting this overload, which makes a form without
// reading a layout resource. FWithLayout has to be cleared before AfterConstruction, where it is
// tested.
TCustomForm::TCustomForm(TComponent* AOwner, Integer) : TScrollingWinControl(AOwner) {
  FWithLayout = false;
  InitializeNewForm();
}

// Shared by both constructors. The fields are set directly and not through setters, as there is no
// window yet that would have to follow. The form starts hidden, with its own colour and font
// instead of the parent's. It registers with Screen last, once its canvas and icon exist.
void TCustomForm::InitializeNewForm() {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FLeft = 0;
  FTop = 0;
  FWidth = 320;
  FHeight = 240;
  FVisible = false;
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  FParentColor = false;
  FParentFont = false;
  FIcon = std::make_unique<TIcon>();
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FCanvas->Font()->Assign(Font());
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  Destroying();
  // OnDestroy is fired just for a form whose AfterConstruction was entered. An exception from the
  // handler is reported here, since letting it leave a destructor would end the program.
  if (FConstructed) {
    try {
      DoDestroy();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
  // The menu is not owned through this pointer and may outlive the form, so its link back and the
  // free notification are both removed.
  if (FMenu) {
    FMenu->FForm = nullptr;
    FMenu->RemoveFreeNotification(this);
    FMenu = nullptr;
  }
  // The windows go first: their focus changes must not find the form again.
  DestroyHandle();
  EndAboveModal(this);
  if (Screen) Screen->RemoveForm(this);
  // FMainForm is cleared so that Application doesn't keep a pointer to a deleted form.
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
}

// C++ has no call after the outermost constructor, so showing a form makes up for it:
// SetVisible(true) and ShowModal come through here before anything else. Repeated calls do
// nothing.
void TCustomForm::EnsureConstructed() {
  if (!FConstructed) AfterConstruction();
}

void TCustomForm::AfterConstruction() {
  if (FConstructed) return;
  // Set before the layout is read and OnCreate runs, because both can lead back here through
  // EnsureConstructed.
  FConstructed = true;
  // Done ahead of the layout and OnCreate, so it has already taken effect when their handlers run.
  ClaimCreateFormReference(this);
  // TForm and TCustomForm themselves have no layout; just descendants read one, and a missing
  // resource is an error. While fsCreating is set, SetVisible merely notes the wish in fsVisible.
  // The guard removes fsCreating before DoCreate, which then carries the wish out.
  if (FWithLayout && ClassType() != TForm::StaticClass() && ClassType() != TCustomForm::StaticClass()) {
    FFormState << fsCreating;
    auto Cleanup = ScopeGuard([&] { FFormState >> fsCreating; });
    const TClass root = InheritsFrom(TForm::StaticClass()) ? TForm::StaticClass() : TCustomForm::StaticClass();
    if (!InitInheritedComponent(this, root))
      throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ClassName()));
  }
  DoCreate();
}

void TCustomForm::ReadState(TReader* Reader) {
  // Alignment is held back until all children are read, and the guard turns it on again even if
  // reading fails.
  DisableAlign();
  auto Cleanup = ScopeGuard([&] { EnableAlign(); });
  TWinControl::ReadState(Reader);
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // The client size is applied once more because properties read after it, such as the border
  // style or the menu, can change the frame around it. -1 means that the layout did not give that
  // dimension; the present value is kept for it.
  if (FClientWidthPending >= 0 || FClientHeightPending >= 0) {
    SetClientSizeInternal(FClientWidthPending >= 0 ? FClientWidthPending : ClientWidth(),
                          FClientHeightPending >= 0 ? FClientHeightPending : ClientHeight());
    FClientWidthPending = FClientHeightPending = -1;
  }
  if (FActiveControl && !FActiveControl->CanFocus()) {
    // The layout's ActiveControl becomes effective when the form shows.
  }
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  // Components without a parent, such as menus or timers, belong to no control and are reported by
  // the form as the root. Without this they would be missing from what is enumerated.
  if (Root == this)
    for (TComponent* c : ComponentList())
      if (!c->HasParent()) Proc(c);
}

void TCustomForm::SetChildOrder(TComponent* Child, Integer Order) {
  if (dynamic_cast<TControl*>(Child)) {
    TWinControl::SetChildOrder(Child, Order);
    return;
  }
  // Non-visual components: their position among the owned components that have no parent.
  Integer j = 0;
  // Order counts just the components without a parent, while SetComponentIndex expects an index
  // among all owned ones. The loop finds the component now at that place and takes over its index.
  // An Order past the end changes nothing.
  for (TComponent* c : std::vector<TComponent*>(ComponentList())) {
    if (c->HasParent()) continue;
    if (j == Order) {
      Child->SetComponentIndex(c->ComponentIndex());
      return;
    }
    ++j;
  }
}

// Drops every pointer the form holds to a component being removed. SetMenu, SetActiveControl and
// SetFocusedControl ask for this notification when they store one.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FMenu) {
    FMenu = nullptr;
    UpdateMenuBar();
  }
  if (AComponent == FActiveControl) FActiveControl = nullptr;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
  if (AComponent == FLastActiveControl) FLastActiveControl = nullptr;
}

// A failing OnCreate is reported but doesn't stop construction. Visibility is applied afterwards,
// so OnCreate runs before the window is first shown by a Visible setting in the layout.
void TCustomForm::DoCreate() {
  try {
    if (OnCreate) OnCreate(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
  if (FFormState.Contains(fsVisible)) SetVisible(true);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
  FCanvas->Lock();
  // The guard unbinds the canvas even if OnPaint throws, and does so before unlocking, so no one
  // else gets the canvas while it is still tied to this DC.
  auto Cleanup = ScopeGuard([&] {
    UnbindCanvas(FCanvas.get(), DC);
    FCanvas->Unlock();
  });
  BindCanvas(FCanvas.get(), DC);
  Paint();
}

void TCustomForm::FontChanged() {
  FCanvas->Font()->Assign(Font());
  TScrollingWinControl::FontChanged();
  // The menu bar doesn't follow the form's font: it uses the one Screen keeps for menus and falls
  // back to the form's if there is no Screen.
  if (FMenuBar) FMenuBar->setFont(Screen ? Screen->MenuFont()->QtFont() : Font()->QtFont());
}

void TCustomForm::ColorChanged() { TScrollingWinControl::ColorChanged(); }

// Hook for descendants: CreateParams calls it last and takes over whatever it leaves in the three
// styles. Here it changes nothing.
void TCustomForm::GetBorderStyles(DWORD& Style, DWORD& ExStyle, DWORD& ClassStyle) {
  (void)Style;
  (void)ExStyle;
  (void)ClassStyle;
}

// A descendant returning true takes the message away from WndProc, which then does no further
// handling.
bool TCustomForm::DoHandleStyleMessage(TMessage&) { return false; }

void TCustomForm::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  // A form without a parent is a top-level window, so the child styles the base class has set are
  // taken off. An embedded form keeps them.
  if (!FParent && !FParentWindow) {
    Params.WndParent = nullptr;
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  Params.WindowClass.style = CS_DBLCLKS;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  switch (FBorderStyle) {
    case bsNone:
      if (!FParent && !FParentWindow) Params.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow:
      Params.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
    if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
  }
  if (FBorderStyle != bsNone && FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  if (FBorderStyle == bsDialog && FBorderIcons.Contains(biHelp)) Params.ExStyle |= WS_EX_CONTEXTHELP;
  if (!FParent && !FParentWindow) {
    // Asks the form itself how it would answer a click in its client area. One that replies with a
    // no-activate code gets WS_EX_NOACTIVATE from the start, so that showing it doesn't take the
    // activation from another window.
    const LRESULT a = Perform(WM_MOUSEACTIVATE, 0, LPARAM(MAKELPARAM(Word(HTCLIENT), Word(WM_LBUTTONDOWN))));
    if (a == MA_NOACTIVATE || a == MA_NOACTIVATEANDEAT) Params.ExStyle |= WS_EX_NOACTIVATE;
  }
  DWORD cs = Params.WindowClass.style;
  // Runs after all the rules above, so a descendant has the last word. The class style goes
  // through a local because the parameter is a DWORD reference.
  GetBorderStyles(Params.Style, Params.ExStyle, cs);
  Params.WindowClass.style = cs;
}

QWidget* TCustomForm::CreateWidget(const TCreateParams& Params) { return TScrollingWinControl::CreateWidget(Params); }

// Applies to the new window what was set while there was none: opacity, menu bar, title and icon.
// It runs again for each recreated window, so such state has to be kept in fields. An empty form
// icon falls back to the application's.
void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  ApplyWindowFlags();
  UpdateMenuBar();
  FHandle->setWindowTitle(FText);
  if (FIcon && !FIcon->Empty())
    FHandle->setWindowIcon(QIcon(QPixmap::fromImage(FIcon->ToImage())));
  else if (Application && Application->Icon() && !Application->Icon()->Empty())
    FHandle->setWindowIcon(QIcon(QPixmap::fromImage(Application->Icon()->ToImage())));
  ConstraintsChanged();
}

void TCustomForm::ApplyWindowFlags() {
  if (!FHandle) return;
  if (FAlphaBlend) FHandle->setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TCustomForm::DestroyWnd() {
  // The bar is a child of the window and goes with it; UpdateMenuBar makes another for the next
  // window.
  FMenuBar = nullptr;
  TScrollingWinControl::DestroyWnd();
}

// With a window the answer is in its extended style, as fixed by CreateParams. Before that the
// form is asked with the same probe message that CreateParams sends, so both agree. An embedded
// form without a handle reports false.
bool TCustomForm::NoActivate() const {
  if (FHandle) return (FExStyle & WS_EX_NOACTIVATE) != 0;
  if (FParent || FParentWindow) return false;
  const LRESULT a = const_cast<TCustomForm*>(this)->Perform(WM_MOUSEACTIVATE, 0,
                                                            LPARAM(MAKELPARAM(Word(HTCLIENT), Word(WM_LBUTTONDOWN))));
  return a == MA_NOACTIVATE || a == MA_NOACTIVATEANDEAT;
}

TRect TCustomForm::FrameInsets() const {
  // An embedded form has no window frame around it.
  if (FParent || FParentWindow) return TRect();
  return FrameMetrics(FBorderStyle, FBorderStyle != bsNone);
}

// Space inside the frame that is not client area: border width, menu bar and scroll bars. If a
// menu with items is set but the bar has not been made yet, the system's menu height stands in for
// it, so that sizes computed early leave room for it.
TRect TCustomForm::GetNonClientInsets() const {
  if (FParent || FParentWindow) return TScrollingWinControl::GetNonClientInsets();
  TRect r;
  r.Left = r.Top = r.Right = r.Bottom = FBorderWidth;
  if (FMenuBar)
    r.Top += FMenuBar->sizeHint().height();
  else if (FMenu && FMenu->Items()->Count() > 0)
    r.Top += GetSystemMetrics(SM_CYMENU);
  // Scroll bars shown at the edges of the client area.
  const TRect sb = TScrollingWinControl::GetNonClientInsets();
  // The scrolling base class returns its ordinary insets plus the scroll bars. Subtracting the
  // ordinary ones leaves just the bars, which are added to the form's own values.
  const TRect base = TWinControl::GetNonClientInsets();
  r.Right += sb.Right - base.Right;
  r.Bottom += sb.Bottom - base.Bottom;
  return r;
}

TRect TCustomForm::GetClientRect() const {
  if (FParent || FParentWindow) return TScrollingWinControl::GetClientRect();
  const TRect f = FrameInsets();
  const TRect ins = GetNonClientInsets();
  // Derived from the stored outer size and not from the widget, so it also works without a window.
  // Negative results become 0 when the frame is larger than the form.
  return TRect(0, 0, std::max(0, FWidth - f.Left - f.Right - ins.Left - ins.Right),
               std::max(0, FHeight - f.Top - f.Bottom - ins.Top - ins.Bottom));
}

void TCustomForm::SetClientSizeInternal(Integer AWidth, Integer AHeight) {
  if (FParent || FParentWindow) {
    TScrollingWinControl::SetClientSizeInternal(AWidth, AHeight);
    return;
  }
  const TRect f = FrameInsets();
  const TRect ins = GetNonClientInsets();
  // The reverse of GetClientRect: insets are added back, so a client area of 304 x 201 in a
  // bsSizeable frame without other insets gives 320 x 240.
  SetBounds(FLeft, FTop, AWidth + f.Left + f.Right + ins.Left + ins.Right,
            AHeight + f.Top + f.Bottom + ins.Top + ins.Bottom);
}

void TCustomForm::SetClientWidthProp(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    FClientWidthPending = Value;
    // Also now, so that children read after it see the final client area.
  }
  SetClientWidth(Value);
}

void TCustomForm::SetClientHeightProp(Integer Value) {
  // Remembered for Loaded, which sets it again when the frame and the menu are known, and applied
  // now as well.
  if (ComponentState().Contains(csLoading)) FClientHeightPending = Value;
  SetClientHeight(Value);
}

TPoint TCustomForm::ClientOrigin() const {
  if (FParent || FParentWindow) return TScrollingWinControl::ClientOrigin();
  const TRect f = FrameInsets();
  const TRect ins = GetNonClientInsets();
  // The form's position is that of the outer frame, so frame and insets are added to reach the
  // first client pixel.
  return TPoint(FLeft + f.Left + ins.Left, FTop + f.Top + ins.Top);
}

void TCustomForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Takes over a size or position changed by the window system. Qt's geometry() leaves out the
// window frame while the form's bounds include it, hence the insets. Fields are written directly:
// SetBounds would push the same change back to the window.
void TCustomForm::UpdateBounds() {
  if (!FHandle || !FHandle->isWindow() || FParent) return;
  const QRect g = FHandle->geometry();
  const TRect f = FrameInsets();
  FLeft = g.x() - f.Left;
  FTop = g.y() - f.Top;
  FWidth = g.width() + f.Left + f.Right;
  FHeight = g.height() + f.Top + f.Bottom;
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  // Places the menu bar here because this runs on every realignment, and so its width follows the
  // window's.
  if (FMenuBar) {
    FMenuBar->setGeometry(FBorderWidth, FBorderWidth, FHandle->width() - 2 * FBorderWidth,
                          FMenuBar->sizeHint().height());
  }
  TScrollingWinControl::AlignControls(AControl, Rect);
}

// ---- properties ----
void TCustomForm::SetVisible(bool Value) {
  // During layout reading the form must not appear half built; the wish is noted in fsVisible and
  // DoCreate acts on it.
  if (FFormState.Contains(fsCreating)) {
    if (Value)
      FFormState << fsVisible;
    else
      FFormState >> fsVisible;
    return;
  }
  if (Value) EnsureConstructed();
  // The noted wish is used up, so it can't show the form again later.
  FFormState >> fsVisible;
  TScrollingWinControl::SetVisible(Value);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  // Read before FBorderStyle changes, since the client size depends on it. Going from bsSizeable
  // to bsDialog keeps 304 x 201 and makes the outer size 304+6 = 310 by 201+29 = 230.
  const TRect client = ClientRect();
  FBorderStyle = Value;
  if (!ComponentState().Contains(csLoading)) {
    RecreateWnd();
    // The window keeps its client size (the frame changed around it).
    SetClientSizeInternal(client.Width(), client.Height());
  }
}

void TCustomForm::SetBorderIcons(const TBorderIcons& Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

TRect TCustomForm::NormalBounds() const {
  if (FWindowState != wsNormal && HandleAllocated() && Widget()) {
    const QRect G = Widget()->normalGeometry();
    // Qt may have no valid normal geometry for the window; the current bounds are used then.
    if (G.isValid()) return TRect(G.x(), G.y(), G.x() + G.width(), G.y() + G.height());
  }
  return TRect(Left(), Top(), Left() + Width(), Top() + Height());
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  // Without a visible window just the field changes; CMShowingChangedForm reads it when the form
  // is shown.
  if (FHandle && FShowing) {
    switch (Value) {
      case wsMinimized:
        FHandle->showMinimized();
        break;
      case wsMaximized:
        FHandle->showMaximized();
        break;
      default:
        FHandle->showNormal();
        break;
    }
  }
}

void TCustomForm::SetIcon(TIcon* Value) {
  FIcon->Assign(Value);
  Perform(CM_ICONCHANGED, 0, 0);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  // A menu has one FForm link, so it can serve one form at a time. The check comes before any
  // change, leaving the old menu in place when it throws.
  if (Value && Value->FForm && Value->FForm != this)
    throw EInvalidOperation(QStringLiteral("Menu '%1' is already being used by another form").arg(Value->Name()));
  if (FMenu) {
    FMenu->FForm = nullptr;
    FMenu->RemoveFreeNotification(this);
  }
  FMenu = Value;
  if (Value) {
    Value->FForm = this;
    Value->FreeNotification(this);
  }
  UpdateMenuBar();
}

// Rebuilds the bar from the menu's top-level items. A form that has no window of its own gets no
// bar and is just realigned. Called for a new menu, a changed one and each new window.
void TCustomForm::UpdateMenuBar() {
  if (!FHandle || !FHandle->isWindow()) {
    Realign();
    return;
  }
  const bool want = FMenu && FMenu->Items()->Count() > 0;
  if (!want) {
    if (FMenuBar) {
      FMenuBar->hide();
      // Deleted later and not at once, as the change may come from an action of this very bar
      // whose signal is still being handled.
      FMenuBar->deleteLater();
      FMenuBar = nullptr;
      for (Integer i = 0; i < ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Controls(i))) w->SetWidgetGeometry();
      Realign();
    }
    return;
  }
  // Taken before the bar is made or refilled, since its height is part of the insets from which
  // the client size is computed.
  const TSize client(ClientWidth(), ClientHeight());
  auto* bar = static_cast<QMenuBar*>(FMenuBar);
  if (!bar) {
    bar = new QMenuBar(FHandle);
    bar->setNativeMenuBar(false);
    MarkForeign(bar);
    FMenuBar = bar;
  }
  bar->clear();
  TMenuItem* root = FMenu->Items();
  for (Integer i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    bar->addAction(item->Action());
  }
  bar->setFont(Screen ? Screen->MenuFont()->QtFont() : Font()->QtFont());
  bar->show();
  bar->setGeometry(FBorderWidth, FBorderWidth, FHandle->width() - 2 * FBorderWidth, bar->sizeHint().height());
  // The window keeps its client area: the menu bar takes room from the frame.
  if (!ComponentState().Contains(csLoading)) SetClientSizeInternal(client.cx, client.cy);
  // Children keep their client coordinates, but the client area now starts lower in the window, so
  // their widgets have to be moved.
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Controls(i))) w->SetWidgetGeometry();
  Realign();
}

TMonitor* TCustomForm::Monitor() const {
  if (!Screen) return nullptr;
  return Screen->MonitorFromRect(BoundsRect());
}

// ---- showing and closing ----
void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
  // Raising is left out for a form that must not be activated.
  if (FHandle && FShowing && !NoActivate()) {
    RaiseWindow(FHandle);
    SetActiveWindow(FHandle);
  }
}

// ---- showing above a modal window ----
namespace {
// Window is the one shown above the modal one, Previous the one active before it. Both are
// QPointers because either widget can be deleted while the entry exists; they then read as null.
struct TAboveModal {
  QPointer<QWidget> Window;
  QPointer<QWidget> Previous;
};
// The map is made on first use and so does not depend on the order in which globals are
// initialised. The form pointer is just a key; the destructor removes its entry through
// EndAboveModal.
std::map<const TCustomForm*, TAboveModal>& AboveModalForms() {
  static std::map<const TCustomForm*, TAboveModal> forms;
  return forms;
}

// Ends ShowAboveModal's modality of Form (hidden or being freed); the window that was active before it gets the
// activation back.
void EndAboveModal(const TCustomForm* Form) {
  auto& forms = AboveModalForms();
  const auto it = forms.find(Form);
  if (it == forms.end()) return;
  // Copied and erased before the windows are touched: activation changes can lead back here, and a
  // second call must find nothing to do.
  const TAboveModal m = it->second;
  forms.erase(it);
  // True for a hidden or already deleted window. Activation goes back just in that case, and just
  // to a window that is still visible.
  const bool gone = !m.Window || !m.Window->isVisible();
  if (m.Window) {
    PopModalWindow(m.Window);
    if (gone) m.Window->setWindowModality(Qt::NonModal);
  }
  if (gone && m.Previous && m.Previous->isVisible()) SetActiveWindow(m.Previous);
}
}  // namespace

void ShowAboveModal(TCustomForm* Form, bool Always) {
  // Three cases need no modality: the form is registered already, it is visible, or no modal
  // window is open and the caller didn't ask for it regardless.
  if (AboveModalForms().count(Form) || Form->Visible() || (!Always && !IsModalWindowOpen())) {
    Form->Show();
    return;
  }
  Form->HandleNeeded();
  QWidget* window = Form->Widget();
  // The active window is noted before the form shows, as afterwards it would be the form itself.
  AboveModalForms()[Form] = TAboveModal{window, QApplication::activeWindow()};
  // Set before the window shows: the platform takes a window's modality when it appears.
  window->setWindowModality(Qt::ApplicationModal);
  PushModalWindow(window);
  Form->Show();
}

void TCustomForm::Hide() { SetVisible(false); }

bool TCustomForm::CloseQuery() {
  bool result = true;
  if (OnCloseQuery) OnCloseQuery(this, result);
  return result;
}

// A modal form is not closed here: mrCancel makes the loop in ShowModal call CloseModal, which
// asks CloseQuery and fires OnClose. Otherwise the question comes first, then OnClose may change
// the default action, and the action is carried out. Closing the main form ends the application,
// whatever the action is, except caNone.
void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // An MDI child can't simply be hidden by default: it is minimized if it has that button and
  // stays as it is if not.
  TCloseAction action = FFormStyle == fsMDIChild ? (FBorderIcons.Contains(biMinimize) ? caMinimize : caNone) : caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    // A form shown above a modal window gives the input back at once, not only once it is freed.
    if (AboveModalForms().count(this)) Hide();
    Release();
  }
}

// Posted and not deleted at once, so the event handler that asked for it can finish while the form
// still exists.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

// Nothing may touch the form after this; Dispatch returns straight away.
void TCustomForm::CMRelease(TMessage&) { delete this; }

// Decides whether the modal loop ends. If CloseQuery refuses, OnClose answers caNone or either
// throws, the result is set back to mrNone and ShowModal goes on waiting. For example, mrOk from a
// button survives just when none of this happens.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone)
      FModalResult = mrNone;
    else if (action == caFree)
      Release();
  } catch (...) {
    FModalResult = mrNone;
    if (Application) Application->HandleException(this);
  }
}

// Shows the form and runs a message loop until FModalResult is no longer mrNone and CloseModal
// leaves it so. The checks come before anything is changed, so a refused call has nothing to undo.
Integer TCustomForm::ShowModal() {
  EnsureConstructed();
  CancelDrag();
  if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // Ends a mouse capture held by another window, which would otherwise go on receiving the mouse
  // although it is about to be blocked.
  if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  Application->ModalStarted();
  FFormState << fsModal;
  QPointer<QWidget> previous = QApplication::activeWindow();
  TCustomForm* savedFocused = Screen ? Screen->FocusedForm() : nullptr;
  if (Screen) Screen->SetFocusedForm(this);
  const TCursor savedCursor = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crDefault);
  QPointer<QWidget> window;
  // Undoes everything ShowModal has changed outside the form. It also runs if creating or showing
  // the window fails, which is why window may still be null.
  auto finish = [&] {
    if (window) {
      PopModalWindow(window);
      window->setWindowModality(Qt::NonModal);
    }
    if (Screen) {
      Screen->SetCursor(savedCursor);
      Screen->SetFocusedForm(savedFocused);
    }
    FFormState >> fsModal;
    if (previous && previous->isVisible()) SetActiveWindow(previous);
    Application->ModalFinished();
  };
  {
    auto Finished = ScopeGuard([&] { finish(); });
    HandleNeeded();
    window = FHandle;
    FHandle->setWindowModality(Qt::ApplicationModal);
    PushModalWindow(FHandle);
    Show();
    // Guards run in reverse order: the form is hidden first, then finish removes the modality and
    // reactivates the previous window if it is still visible.
    auto Hidden = ScopeGuard([&] { Hide(); });
    Perform(CM_ACTIVATE, 0, 0);
    // Cleared after showing, so a result set earlier, for instance in OnShow, doesn't end the loop
    // at once.
    FModalResult = mrNone;
    Application->NotifyModal(FHandle);
    do {
      Application->HandleMessage();
      // When the application is ending the loop stops without asking CloseQuery, so a form can't
      // hold up the shutdown.
      if (Application->Terminated())
        FModalResult = mrCancel;
      else if (FModalResult != mrNone)
        CloseModal();
    } while (FModalResult == mrNone);
    Perform(CM_DEACTIVATE, 0, 0);
  }
  return FModalResult;
}

// ---- focus ------------------------------------------------------------------------------------------------
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  // The control has to be inside this form and not the form itself. During loading it may still be
  // unable to take the focus, because nothing is visible yet.
  if (Control && !(Control != this && GetParentForm(Control) == this &&
                   (ComponentState().Contains(csLoading) || Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = Control;
  if (Control) Control->FreeNotification(this);
  if (!ComponentState().Contains(csLoading)) {
    // The focus moves now if the form is active; otherwise the field is kept and WMActivate uses
    // it later.
    if (FActive) {
      TWinControl* target = FActiveControl ? FActiveControl : this;
      ::SetFocus(target->Handle());
    }
    if (Screen && Screen->FFocusedForm == this) Screen->UpdateActiveControl(FActiveControl);
  }
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // Remembered first: an active form has had its focus moved by SetActiveControl, while an
  // inactive one still has to be activated.
  const bool wasActive = FActive;
  SetActiveControl(Control);
  if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  if (!FActive) {
    if (!(Visible() && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TWinControl* target = FActiveControl ? FActiveControl : this;
    if (FHandle && !NoActivate()) SetActiveWindow(FHandle);
    ::SetFocus(target->Handle());
  }
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // The focus path must not point into a branch that is being removed, so it moves up to the
  // parent that stays.
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (Control->ContainsControl(FActiveControl)) {
    if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
    FActiveControl = nullptr;
    if (FActive && FHandle && !ComponentState().Contains(csDestroying)) ::SetFocus(FHandle);
  }
}

// Called when Control gets the focus. Updates the form's and Screen's records, switches the active
// form if needed and sends the exit and enter messages. Returns false if a handler moved the focus
// elsewhere, because the rest of the sequence would then describe a change that is out of date.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (ComponentState().Contains(csDestroying) || Control->ComponentState().Contains(csDestroying)) return false;
  if (Control != this) {
    if (FActiveControl != Control) {
      if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
      FActiveControl = Control;
      if (Control) Control->FreeNotification(this);
    }
  } else if (FActiveControl) {
    FActiveControl->RemoveFreeNotification(this);
    FActiveControl = nullptr;
  }
  if (Screen) {
    Screen->FActiveControl = Control;
    Screen->SetActiveForm(this);
    Screen->MoveToFront(this);
  }
  // A handler that focuses the same control again would start the sequence a second time inside
  // the first.
  if (Control->ControlState().Contains(csFocusing)) return false;
  Control->SetControlState(Control->ControlState() + csFocusing);
  auto sendFocusMessage = [&](TWinControl* Target, Cardinal Msg) {
    // The result tells whether the focus is where it was before the message; if not, the loops
    // below stop.
    const HWND before = GetFocus();
    TMessage m(Msg, 0, 0);
    TBridge::MainWndProc(Target, m);
    return GetFocus() == before;
  };
  bool ok = true;
  {
    auto Cleanup = ScopeGuard([&] { Control->SetControlState(Control->ControlState() - csFocusing); });
    if (Screen && Screen->FFocusedForm != this) {
      if (TCustomForm* old = Screen->FFocusedForm) {
        // Cleared before the old form hears of it, so its handlers don't find it recorded as the
        // focused form any more.
        Screen->FFocusedForm = nullptr;
        ok = sendFocusMessage(old, CM_DEACTIVATE);
      }
      if (ok) {
        Screen->FFocusedForm = this;
        ok = sendFocusMessage(this, CM_ACTIVATE);
      }
    }
    if (ok) {
      if (!FFocusedControl) FFocusedControl = this;
      if (FFocusedControl != Control) {
        // Leaves controls from the inside out until one contains the target, then enters from the
        // outside in. Moving from A in panel P to B in panel Q exits A and P, then enters Q and B.
        // FFocusedControl is updated before each message, so a nested focus change starts from the
        // right place.
        while (ok && FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
          TWinControl* leaving = FFocusedControl;
          FFocusedControl = FFocusedControl->Parent();
          ok = sendFocusMessage(leaving, CM_EXIT);
        }
        while (ok && FFocusedControl != Control) {
          TWinControl* t = Control;
          while (t->Parent() != FFocusedControl) t = t->Parent();
          FFocusedControl = t;
          ok = sendFocusMessage(t, CM_ENTER);
        }
        if (ok) {
          for (TWinControl* p = Control->Parent(); p; p = p->Parent())
            if (auto* s = dynamic_cast<TScrollingWinControl*>(p)) s->AutoScrollInView(Control);
          Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
        }
      }
    }
  }
  if (Screen) Screen->UpdateActiveControl(Control);
  if (ok) FLastActiveControl = Control;
  return ok;
}

bool TCustomForm::IsShortCut(TWMKey& Message) {
  bool result = false;
  if (OnShortCut) OnShortCut(Message, result);
  // The form's handler comes first; the menu is asked just if it didn't take the key.
  if (!result && FMenu) result = FMenu->IsShortCut(Message);
  return result;
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

// ---- messages ---------------------------------------------------------------------------------------------------
void TCustomForm::WndProc(TMessage& Message) {
  if (DoHandleStyleMessage(Message)) return;
  switch (Message.Msg) {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      break;
    default:
      break;
  }
  TScrollingWinControl::WndProc(Message);
}

void TCustomForm::Dispatch(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  switch (m.Msg) {
    case WM_CLOSE:
      WMClose(MessageAs<TWMClose>(m));
      return;
    case WM_ACTIVATE:
      WMActivate(MessageAs<TWMActivate>(m));
      return;
    case WM_SYSCOMMAND:
      WMSysCommand(MessageAs<TWMSysCommand>(m));
      return;
    case WM_MOUSEACTIVATE:
      WMMouseActivate(MessageAs<TWMMouseActivate>(m));
      return;
    case CM_ACTIVATE:
      CMActivate(MessageAs<TCMActivate>(m));
      return;
    case CM_DEACTIVATE:
      CMDeactivate(MessageAs<TCMDeactivate>(m));
      return;
    case CM_DIALOGKEY:
      CMDialogKeyForm(MessageAs<TCMDialogKey>(m));
      return;
    case CM_DIALOGCHAR:
      // Controls get the accelerator first; the menu bar is tried when none of them took it and
      // Alt is down.
      TScrollingWinControl::Dispatch(MessagePtr);
      if (m.Result == 0 && FMenuBar && GetKeyState(VK_MENU) < 0) {
        // Alt+letter with no control taking it: the menu bar's item of that accelerator.
        auto* bar = static_cast<QMenuBar*>(FMenuBar);
        for (QAction* a : bar->actions())
          if (a->isEnabled() && a->isVisible() && IsAccel(Word(m.WParam), a->text())) {
            bar->setActiveAction(a);
            m.Result = 1;
            break;
          }
      }
      return;
    case CM_SHOWINGCHANGED:
      CMShowingChangedForm(m);
      return;
    case CM_RELEASE:
      CMRelease(m);
      return;
    case CM_MENUCHANGED:
      CMMenuChanged(m);
      return;
    case CM_ICONCHANGED:
      CMIconChanged(m);
      return;
    case CM_TEXTCHANGED:
      if (FHandle) FHandle->setWindowTitle(FText);
      return;
    case CM_BORDERCHANGED:
      // The border is part of the insets of a top-level form, so its children have to be laid out
      // again. An embedded form leaves this to the base class.
      if (!FParent && !FParentWindow) {
        Realign();
        Invalidate();
        return;
      }
      break;
    default:
      break;
  }
  TScrollingWinControl::Dispatch(MessagePtr);
}

void TCustomForm::WMClose(TWMClose&) { Close(); }

void TCustomForm::WMActivate(TWMActivate& Message) {
  const bool active = Message.Active() != WA_INACTIVE;
  FActive = active;
  if (active) {
    // A form activated without an active control takes the first one in tab order that accepts the
    // focus. The notification clears the pointer if that control is freed.
    if (!FActiveControl && !ComponentState().Contains(csDesigning)) {
      if (TWinControl* c = FindNextControl(nullptr, true, true, false)) {
        FActiveControl = c;
        c->FreeNotification(this);
      }
    }
    TWinControl* target = FActiveControl ? FActiveControl : this;
    if (target->HandleAllocated() || target == this) ::SetFocus(target->Handle());
  }
  DefaultHandler(&Message);
}

void TCustomForm::WMSysCommand(TWMSysCommand& Message) {
  switch (Message.CmdType()) {
    case SC_CLOSE:
      Close();
      return;
    case SC_MINIMIZE:
      SetWindowState(wsMinimized);
      return;
    case SC_MAXIMIZE:
      SetWindowState(wsMaximized);
      return;
    case SC_RESTORE:
      SetWindowState(wsNormal);
      return;
    default:
      DefaultHandler(&Message);
  }
}

void TCustomForm::WMMouseActivate(TWMMouseActivate& Message) {
  DefaultHandler(&Message);
  // A reply of 0 means that no one decided; activating is the default. The probes in CreateParams
  // and NoActivate go through here too, so an ordinary form counts as one that may be activated.
  if (Message.Result == 0) Message.Result = MA_ACTIVATE;
}

void TCustomForm::CMActivate(TCMActivate&) {
  // The window system may report a window active after the form was hidden (a focus change delivered late): the
  // form's OnActivate is for a window the user sees, not for one closed a moment ago.
  if (!ComponentState().Contains(csReading) && Visible()) Activate();
}

void TCustomForm::CMDeactivate(TCMDeactivate&) {
  if (!ComponentState().Contains(csReading)) Deactivate();
}

void TCustomForm::CMDialogKeyForm(TCMDialogKey& Message) {
  // Keys pressed with Alt are left to the base class. Tab walks the tab stops of the whole form,
  // backwards with Shift; with Ctrl it isn't used for that. Arrow keys move among the siblings of
  // the active control and also reach those without a tab stop, such as the other radio buttons of
  // a group.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.CharCode()) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(FActiveControl,
                                               Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN, false);
          Message.Result = 1;
        }
        return;
      default:
        break;
    }
  }
  TScrollingWinControl::Dispatch(&Message);
}

// Places the form according to FPosition when it is shown. A 320 x 240 form on a 1920 x 1080 area
// at 0,0 goes to 800,420. Positions it doesn't know return without a change.
void TCustomForm::SetWindowToMonitor() {
  if (!Screen) return;
  TRect area;
  switch (FPosition) {
    case poScreenCenter: {
      TMonitor* m = nullptr;
      switch (FDefaultMonitor) {
        case dmMainForm:
          if (Application && Application->MainForm() && Application->MainForm() != this)
            m = Application->MainForm()->Monitor();
          break;
        case dmActiveForm:
          if (Screen->ActiveCustomForm() && Screen->ActiveCustomForm() != this)
            m = Screen->ActiveCustomForm()->Monitor();
          break;
        default:
          break;
      }
      if (!m) m = Screen->PrimaryMonitor();
      area = m ? m->BoundsRect() : Screen->DesktopRect();
      break;
    }
    case poDesktopCenter:
      area = Screen->DesktopRect();
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* center = nullptr;
      if (FPosition == poOwnerFormCenter) center = dynamic_cast<TCustomForm*>(Owner());
      if (!center && Application) center = Application->MainForm();
      // A missing or hidden form, or this one itself, is no use as a reference, so the primary
      // monitor takes its place.
      if (center == this || !center || !center->Visible()) {
        TMonitor* m = Screen->PrimaryMonitor();
        area = m ? m->BoundsRect() : Screen->DesktopRect();
      } else {
        area = center->BoundsRect();
      }
      break;
    }
    default:
      return;
  }
  const Integer x = area.Left + (area.Width() - FWidth) / 2;
  const Integer y = area.Top + (area.Height() - FHeight) / 2;
  SetBounds(std::max(x, 0), std::max(y, 0), FWidth, FHeight);
  // Placed once: later shows leave the form where the user has moved it.
  FPosition = poDesigned;
}

void TCustomForm::CMShowingChangedForm(TMessage&) {
  // OnShow and OnHide run inside this method; changing Visible there would start it again halfway
  // through, so it is refused.
  if (FFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  FFormState << fsShowing;
  try {
    if (FShowing) {
      try {
        // OnShow comes before placing and showing the window, so size changes made by the handler
        // count for the centring and the user doesn't see them happen.
        DoShow();
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
      if (!FParent && !FParentWindow) SetWindowToMonitor();
      if (FHandle) {
        if (NoActivate()) {
          ShowWindow(FHandle, SW_SHOWNA);
        } else {
          switch (FWindowState) {
            case wsMaximized:
              FHandle->showMaximized();
              break;
            case wsMinimized:
              FHandle->showMinimized();
              break;
            default:
              FHandle->show();
              break;
          }
          if (!FParent && !FParentWindow) {
            RaiseWindow(FHandle);
            SetActiveWindow(FHandle);
          }
        }
      }
    } else {
      try {
        DoHide();
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
      if (FHandle) {
        // Asked before hiding, as a hidden window is no longer the active one.
        const bool wasActive = FHandle->isActiveWindow();
        FHandle->hide();
        if (wasActive) {
          FActive = false;
          // The activation goes back to the window under this one, as the platform does.
          if (Screen)
            for (Integer i = 0; i < Screen->CustomFormCount(); ++i) {
              TCustomForm* f = Screen->CustomForms(i);
              if (f != this && f->HandleAllocated() && f->Widget()->isVisible() && !f->NoActivate()) {
                SetActiveWindow(f->Widget());
                break;
              }
            }
        }
      }
      // Has to follow hide(): it returns the activation just when it finds the window no longer
      // visible.
      EndAboveModal(this);
    }
  } catch (...) {
    // Cleared on failure too; otherwise every later show or hide would be refused.
    FFormState >> fsShowing;
    throw;
  }
  FFormState >> fsShowing;
}

void TCustomForm::CMMenuChanged(TMessage&) { UpdateMenuBar(); }

void TCustomForm::CMIconChanged(TMessage&) {
  if (FHandle && FIcon && !FIcon->Empty()) FHandle->setWindowIcon(QIcon(QPixmap::fromImage(FIcon->ToImage())));
}

// ---- TCustomFrame -------------------------------------------------------------------------------------------------
TCustomFrame::TCustomFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 320;
  FHeight = 240;
  FTabStop = true;
  FParentColor = true;
}

void TCustomFrame::AfterConstruction() {
  if (!FLayoutRead && ClassType() != TFrame::StaticClass() && ClassType() != TCustomFrame::StaticClass()) {
    // Set before reading, so the layout is read once even if this is called again. TFrame and
    // TCustomFrame themselves have none.
    FLayoutRead = true;
    if (!InitInheritedComponent(this, TFrame::StaticClass()))
      throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ClassName()));
  }
}

void TCustomFrame::ReadState(TReader* Reader) {
  // As for forms, the children are aligned once after reading, not after each one.
  DisableAlign();
  auto Cleanup = ScopeGuard([&] { EnableAlign(); });
  TScrollingWinControl::ReadState(Reader);
}

void TCustomFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TScrollingWinControl::GetChildren(Proc, Root);
  // The frame reports its components without a parent just when it is the root; inside a form it
  // is not.
  if (Root == this)
    for (TComponent* c : ComponentList())
      if (!c->HasParent()) Proc(c);
}

void TCustomFrame::SetParent(TWinControl* AParent) { TScrollingWinControl::SetParent(AParent); }

bool IsModalWindowOpen() { return !ModalWindows().empty(); }

// Lists the forms behind the open modal windows, in the order of ModalWindows(). Windows that
// belong to no TCustomForm are left out, so the result can be empty although IsModalWindowOpen()
// is true.
std::vector<TCustomForm*> ModalForms() {
  std::vector<TCustomForm*> result;
  for (const auto& w : ModalWindows())
    if (auto* f = dynamic_cast<TCustomForm*>(FindControl(w.data()))) result.push_back(f);
  return result;
}
