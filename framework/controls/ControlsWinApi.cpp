// Window functions over window handles: geometry, visibility, focus, capture, invalidation and scrolling.
#include <QApplication>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <QWidget>
#include <map>

#include "framework/controls/Controls.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"

using namespace controls_detail;

namespace {
QWidget* W(HWND Wnd) { return FindWindowData(Wnd) ? static_cast<QWidget*>(Wnd) : nullptr; }

// The window's client origin inside its widget (edges, bevels, menu bar).
QPoint ClientOffset(HWND Wnd) {
  // The result is what must be added to a client coordinate to get a widget coordinate.
  // InvalidateRect and ScrollWindowEx add it, GetUpdateRect subtracts it. A handle without a
  // control gives (0, 0).
  if (TWinControl* c = FindControl(Wnd)) {
    const TPoint origin = c->ClientOrigin();
    const QPoint widgetOrigin = static_cast<QWidget*>(Wnd)->mapToGlobal(QPoint(0, 0));
    // Prefer what the control computes; the widget may not be placed yet.
    if (c->Widget() && c->Widget()->isWindow()) return QPoint(origin.X, origin.Y) - widgetOrigin;
    // Works from the stored position instead of the widget's. With the parent's client origin at
    // (100, 200), Left 10 and Top 20, the control starts at (110, 220); if its own client origin
    // is (112, 222), the offset is (2, 2).
    TPoint o(c->Left(), c->Top());
    if (c->Parent()) o = c->Parent()->ClientOrigin() + o;
    return QPoint(origin.X - o.X, origin.Y - o.Y);
  }
  return QPoint();
}

// The widget on which SetCapture called grabMouse. It is kept apart from the capture widget
// because capture can be set without a grab. QPointer turns null when the widget is destroyed, so
// releaseMouse cannot hit a dead one.
QPointer<QWidget> GGrabbed;
// The widget whose updates LockWindowUpdate has switched off; at most one is remembered at a time.
QPointer<QWidget> GLocked;

bool IsBlockedByModal(QWidget* Window) {
  const auto& modal = ModalWindows();
  if (modal.empty()) return false;
  // Only the last entry of the modal list decides; earlier ones are blocked by it like other
  // windows unless they pass the tests below.
  QWidget* top = modal.back();
  if (!top) return false;
  if (Window == top || top->isAncestorOf(Window)) return false;
  if (Window->windowFlags() & Qt::WindowDoesNotAcceptFocus) return false;
  return true;
}

// A window that shows without taking the activation (a drop-down list) serves the window being worked in. While a
// modal window is open it goes with that window: the toolkit holds the pointer back from every window outside the
// modal one, so a list dropped down in a dialog would take no click.
void KeepWithModalWindow(QWidget* Window) {
  if (!Window->isWindow() || !IsModalWindowOpen()) return;
  QWidget* top = ModalWindows().back();
  if (!top || top == Window || !top->windowHandle()) return;
  // windowHandle() stays null until the native window exists, and winId() forces its creation.
  // Without this a list shown for the first time could not be given a transient parent.
  if (!Window->windowHandle()) Window->winId();
  if (QWindow* w = Window->windowHandle(); w && w->transientParent() != top->windowHandle())
    w->setTransientParent(top->windowHandle());
}
}  // namespace

HWND WindowFromPoint(const TPoint& Point) {
  QWidget* w = QApplication::widgetAt(ToQPoint(Point));
  if (!w) return nullptr;
  // The widget under the point may be an inner part of a control, so it is mapped to the one used
  // as handle; failing that, the top-level window is returned.
  if (QWidget* h = HandleWidgetOf(w)) return h;
  return w->window();
}

HWND GetFocus() {
  QWidget* f = QApplication::focusWidget();
  if (!f) return nullptr;
  if (QWidget* h = HandleWidgetOf(f)) return h;
  return f;
}

HWND SetFocus(HWND Wnd) {
  // Read before anything changes, because the caller gets the previously focused window back, even
  // when the handle is invalid and focus stays put.
  HWND old = GetFocus();
  QWidget* w = static_cast<QWidget*>(Wnd);
  if (!w || !IsValidWindow(Wnd)) return old;
  QWidget* win = w->window();
  // Qt gives a widget in an inactive window the real focus only once that window becomes active,
  // so the top-level window is activated first. Windows flagged as not accepting focus are left
  // inactive.
  if (win->isVisible() && !(win->windowFlags() & Qt::WindowDoesNotAcceptFocus) && !win->isActiveWindow())
    QApplication::setActiveWindow(win);
  w->setFocus(Qt::OtherFocusReason);
  return old;
}

HWND GetActiveWindow() {
  QWidget* a = QApplication::activeWindow();
  return a;
}

HWND SetActiveWindow(HWND Wnd) {
  HWND old = GetActiveWindow();
  if (QWidget* w = W(Wnd)) {
    QWidget* win = w->window();
    if (win->isVisible() && !(win->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
      QApplication::setActiveWindow(win);
      win->activateWindow();
    }
  }
  return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND Wnd) { return SetActiveWindow(Wnd) != nullptr || W(Wnd) ? 1 : 0; }

HWND GetCapture() { return CaptureWidget(); }

HWND SetCapture(HWND Wnd) {
  QWidget* old = CaptureWidget();
  QWidget* w = W(Wnd);
  // Capturing the same widget again is a no-op: the grab stays as it is and no WM_CAPTURECHANGED
  // is sent.
  if (old == w) return old;
  if (GGrabbed) {
    GGrabbed->releaseMouse();
    GGrabbed = nullptr;
  }
  // The new capture is recorded before the old holder is told, so a handler that calls GetCapture
  // already sees the new state. The message carries the new holder in its LPARAM.
  SetCaptureWidget(w);
  if (old && FindWindowData(old)) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(w));
  // While a button is held Qt already sends the mouse to the pressed widget; grab only otherwise.
  if (w && w->isVisible() && CurrentButtons() == Qt::NoButton) {
    w->grabMouse();
    GGrabbed = w;
  }
  return old;
}

BOOL ReleaseCapture() {
  // Fetched before the capture is cleared, since the former holder must still be notified
  // afterwards. With no holder there is no message, and the call still returns 1.
  QWidget* old = CaptureWidget();
  if (GGrabbed) {
    GGrabbed->releaseMouse();
    GGrabbed = nullptr;
  }
  SetCaptureWidget(nullptr);
  if (old && FindWindowData(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

BOOL IsWindow(HWND Wnd) { return IsValidWindow(Wnd) ? 1 : 0; }

BOOL IsWindowVisible(HWND Wnd) {
  QWidget* w = W(Wnd);
  return w && w->isVisible() ? 1 : 0;
}

BOOL IsWindowEnabled(HWND Wnd) {
  QWidget* w = W(Wnd);
  // In Qt isEnabled() is also false when an ancestor is disabled, so a control in a disabled panel
  // reports 0 here.
  if (!w || !w->isEnabled()) return 0;
  return IsBlockedByModal(w->window()) ? 0 : 1;
}

BOOL EnableWindow(HWND Wnd, BOOL Enable) {
  QWidget* w = W(Wnd);
  if (!w) return 0;
  // The return value reports the state before the call: 1 if the window was disabled, not whether
  // the call succeeded.
  const bool wasDisabled = !w->isEnabled();
  w->setEnabled(Enable != 0);
  // Sent after the widget has changed, so a handler sees the new state; it goes out even when the
  // state was already the requested one.
  SendMessage(Wnd, WM_ENABLE, WPARAM(Enable != 0), 0);
  return wasDisabled ? 1 : 0;
}

BOOL ShowWindow(HWND Wnd, Integer CmdShow) {
  QWidget* w = W(Wnd);
  if (!w) return 0;
  // Callers get the earlier visibility, so 0 means either hidden before or an unknown handle.
  const bool was = w->isVisible();
  switch (CmdShow) {
    case SW_HIDE:
      w->hide();
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE: {
      const bool old = w->testAttribute(Qt::WA_ShowWithoutActivating);
      // Must precede show(), so that the window already belongs to the modal one when it appears.
      KeepWithModalWindow(w);
      w->setAttribute(Qt::WA_ShowWithoutActivating, true);
      w->show();
      // The attribute is only borrowed for this one show(); leaving it set would keep later
      // ordinary shows from activating the window.
      w->setAttribute(Qt::WA_ShowWithoutActivating, old);
      break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      w->showMinimized();
      break;
    case SW_MAXIMIZE:
      w->showMaximized();
      break;
    case SW_RESTORE:
      w->showNormal();
      break;
    default:
      w->show();
      break;
  }
  return was ? 1 : 0;
}

BOOL IsIconic(HWND Wnd) {
  QWidget* w = W(Wnd);
  return w && w->isMinimized() ? 1 : 0;
}

BOOL IsZoomed(HWND Wnd) {
  QWidget* w = W(Wnd);
  return w && w->isMaximized() ? 1 : 0;
}

BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, Integer X, Integer Y, Integer CX, Integer CY, UINT Flags) {
  QWidget* w = W(Wnd);
  if (!w) return 0;
  TWinControl* c = FindControl(Wnd);
  if (!(Flags & SWP_NOMOVE) || !(Flags & SWP_NOSIZE)) {
    // A control is moved through SetBounds in one call, with the half excluded by a flag filled
    // from its current values. SWP_NOSIZE with X 30 and Y 40 on a 200 by 100 control gives
    // SetBounds(30, 40, 200, 100).
    if (c) {
      const Integer l = (Flags & SWP_NOMOVE) ? c->Left() : X;
      const Integer t = (Flags & SWP_NOMOVE) ? c->Top() : Y;
      const Integer cw = (Flags & SWP_NOSIZE) ? c->Width() : CX;
      const Integer ch = (Flags & SWP_NOSIZE) ? c->Height() : CY;
      c->SetBounds(l, t, cw, ch);
    } else {
      if (!(Flags & SWP_NOMOVE)) w->move(X, Y);
      if (!(Flags & SWP_NOSIZE)) w->resize(CX, CY);
    }
  }
  if (!(Flags & SWP_NOZORDER)) {
    // The topmost and not-topmost values are treated like HWND_TOP, as a single raise. Another
    // known window as InsertAfter places this one directly beneath it.
    if (InsertAfter == HWND_BOTTOM)
      w->lower();
    else if (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST)
      RaiseWindow(w);
    else if (QWidget* after = W(InsertAfter))
      w->stackUnder(after);
  }
  // Showing comes after geometry and stacking, so the window appears in its final place. If both
  // show and hide are requested, hide runs last and wins.
  if (Flags & SWP_SHOWWINDOW) ShowWindow(Wnd, (Flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (Flags & SWP_HIDEWINDOW) w->hide();
  return 1;
}

BOOL MoveWindow(HWND Wnd, Integer X, Integer Y, Integer Width, Integer Height, BOOL) {
  // SWP_NOZORDER makes the null InsertAfter irrelevant. The repaint argument is ignored.
  return SetWindowPos(Wnd, nullptr, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND Wnd) {
  QWidget* w = W(Wnd);
  if (!w) return 0;
  RaiseWindow(w);
  if (w->isWindow() && w->isVisible()) w->activateWindow();
  return 1;
}

BOOL GetWindowRect(HWND Wnd, TRect* Rect) {
  if (!Rect) return 0;
  // A null handle means the whole desktop: the area spanning all screens, or an empty rectangle
  // when there is no screen.
  if (!Wnd) {
    const QRect g = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry() : QRect();
    *Rect = ToTRect(g);
    return 1;
  }
  QWidget* w = W(Wnd);
  if (!w) return 0;
  // A control's stored bounds are used rather than the widget's geometry. A child is offset by its
  // parent's client origin; a parentless control inside a foreign widget takes its position from
  // its own widget, since its Left and Top are not screen coordinates.
  if (TWinControl* c = FindControl(Wnd)) {
    TPoint o(c->Left(), c->Top());
    if (c->Parent())
      o = c->Parent()->ClientOrigin() + o;
    else if (!w->isWindow())
      o = ToTPoint(w->mapToGlobal(QPoint(0, 0)));
    *Rect = Bounds(o.X, o.Y, c->Width(), c->Height());
    return 1;
  }
  *Rect = ToTRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
  return 1;
}

BOOL GetClientRect(HWND Wnd, TRect* Rect) {
  if (!Rect) return 0;
  QWidget* w = W(Wnd);
  if (!w) return 0;
  if (TWinControl* c = FindControl(Wnd))
    *Rect = c->ClientRect();
  else
    *Rect = TRect(0, 0, w->width(), w->height());
  return 1;
}

BOOL ClientToScreen(HWND Wnd, TPoint* Point) {
  if (!Point) return 0;
  if (TWinControl* c = FindControl(Wnd)) {
    *Point = c->ClientToScreen(*Point);
    return 1;
  }
  QWidget* w = W(Wnd);
  if (!w) return 0;
  *Point = ToTPoint(w->mapToGlobal(ToQPoint(*Point)));
  return 1;
}

BOOL ScreenToClient(HWND Wnd, TPoint* Point) {
  if (!Point) return 0;
  if (TWinControl* c = FindControl(Wnd)) {
    *Point = c->ScreenToClient(*Point);
    return 1;
  }
  QWidget* w = W(Wnd);
  if (!w) return 0;
  *Point = ToTPoint(w->mapFromGlobal(ToQPoint(*Point)));
  return 1;
}

Integer MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count) {
  // A null handle stands for the screen, whose origin stays (0, 0).
  TPoint origin(0, 0), target(0, 0);
  if (From) ClientToScreen(From, &origin);
  if (To) ClientToScreen(To, &target);
  // With From's client origin at (100, 50) and To's at (30, 20), the shift is (70, 30), so point
  // (5, 5) becomes (75, 35). The shift is also returned, dx in the low word and dy in the high
  // word, even when Points is null.
  const Integer dx = origin.X - target.X, dy = origin.Y - target.Y;
  for (UINT i = 0; Points && i < Count; ++i) Points[i].Offset(dx, dy);
  return MakeLong(Word(dx), Word(dy));
}

HWND GetParent(HWND Wnd) {
  if (TWinControl* c = FindControl(Wnd)) {
    // A control's logical parent wins; one without it may still be hosted in a bare window handle.
    if (c->Parent()) return c->Parent()->Widget();
    return c->ParentWindow();
  }
  QWidget* w = W(Wnd);
  if (!w || w->isWindow()) return nullptr;
  return HandleWidgetOf(w->parentWidget());
}

BOOL IsChild(HWND Parent, HWND Wnd) {
  // The walk starts at the parent, so a window is not its own child; indirect descendants count
  // too.
  for (HWND p = GetParent(Wnd); p; p = GetParent(p))
    if (p == Parent) return 1;
  return 0;
}

// Null is the desktop's handle here, which GetWindowRect and GetDC accept as the screen.
HWND GetDesktopWindow() { return nullptr; }

HWND GetTopLevelWindow(HWND Wnd) {
  QWidget* w = W(Wnd);
  return w ? w->window() : nullptr;
}

LONG GetWindowLong(HWND Wnd, Integer Index) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  switch (Index) {
    case GWL_STYLE: {
      LONG s = d->Control ? LONG(d->Control->WindowStyle()) : 0;
      // Visibility and enabled state are read live from the widget, so whatever the control's
      // stored style says about these two bits is discarded first.
      s &= ~LONG(WS_VISIBLE | WS_DISABLED);
      if (d->Widget->isVisible()) s |= LONG(WS_VISIBLE);
      if (!d->Widget->isEnabled()) s |= LONG(WS_DISABLED);
      return s;
    }
    case GWL_EXSTYLE:
      return d->Control ? LONG(d->Control->WindowExStyle()) : 0;
    case GWL_ID:
      return d->Id;
    case GWL_USERDATA:
      return d->UserData;
    default:
      return 0;
  }
}

LONG SetWindowLong(HWND Wnd, Integer Index, LONG NewLong) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  // Taken before the switch overwrites it. An unsupported index changes nothing and yields 0.
  const LONG old = GetWindowLong(Wnd, Index);
  switch (Index) {
    case GWL_STYLE:
      if (TWinControl* c = d->Control) {
        // The visible and disabled bits are stripped, so a style change neither shows nor disables
        // the window; ShowWindow and EnableWindow do that. The extended style is passed back
        // unchanged because both are set together.
        c->SetWindowStyle(DWORD(NewLong) & ~(WS_VISIBLE | WS_DISABLED), c->WindowExStyle());
        c->Invalidate();
      }
      break;
    case GWL_EXSTYLE:
      if (TWinControl* c = d->Control) {
        c->SetWindowStyle(c->WindowStyle(), DWORD(NewLong));
        c->Invalidate();
      }
      break;
    case GWL_ID:
      d->Id = NewLong;
      break;
    case GWL_USERDATA:
      d->UserData = NewLong;
      break;
    default:
      break;
  }
  return old;
}

Integer GetWindowText(HWND Wnd, String& Text) {
  if (TWinControl* c = FindControl(Wnd))
    Text = c->Text();
  else if (QWidget* w = W(Wnd))
    Text = w->windowTitle();
  else
    Text.clear();
  return Integer(Text.size());
}

BOOL SetWindowText(HWND Wnd, const String& Text) {
  if (TWinControl* c = FindControl(Wnd)) {
    c->SetText(Text);
    return 1;
  }
  if (QWidget* w = W(Wnd)) {
    w->setWindowTitle(Text);
    return 1;
  }
  return 0;
}

// ---- invalidation ------------------------------------------------------------------------------------------------
BOOL InvalidateRect(HWND Wnd, const TRect* Rect, BOOL) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  QWidget* w = d->Widget;
  // A given rectangle is in client coordinates and is shifted into the widget's; null covers the
  // whole widget, edges included.
  QRect r = Rect ? ToQRect(*Rect).translated(ClientOffset(Wnd)) : w->rect();
  r = r.intersected(w->rect());
  if (r.isEmpty()) return 1;
  // Pending areas are kept in widget coordinates alongside Qt's own update, because UpdateWindow
  // and GetUpdateRect work from this region.
  d->PendingUpdate += r;
  w->update(r);
  return 1;
}

BOOL ValidateRect(HWND Wnd, const TRect* Rect) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  // Only the pending region shrinks; no call is made to the widget.
  if (!Rect)
    d->PendingUpdate = QRegion();
  else
    d->PendingUpdate -= ToQRect(*Rect).translated(ClientOffset(Wnd));
  return 1;
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
  if (!Rgn) return InvalidateRect(Wnd, nullptr, Erase);
  TRect box;
  // The region is widened to its bounding box, so an L-shaped region invalidates its empty corner
  // as well.
  GetRgnBox(Rgn, &box);
  return InvalidateRect(Wnd, &box, Erase);
}

Integer SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) {
    // The region belongs to this function once passed in, and is deleted on failure as well as
    // success. Callers must not use or delete it afterwards.
    DeleteObject(Rgn);
    return 0;
  }
  if (Rgn)
    d->Widget->setMask(*RegionShape(Rgn));
  else
    d->Widget->clearMask();
  DeleteObject(Rgn);
  if (Redraw) d->Widget->update();
  return 1;
}

Integer GetWindowRgn(HWND Wnd, HRGN Rgn) {
  TWindowData* d = FindWindowData(Wnd);
  // A window without a mask has no region to report, and the caller's region is left untouched.
  if (!d || !Rgn || d->Widget->mask().isEmpty()) return RGN_ERROR;
  const QRegion mask = d->Widget->mask();
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  for (const QRect& r : mask) {
    // QRect's right() and bottom() are inclusive while the region's edges are exclusive: a
    // rectangle at left 0 with width 10 has right() 9, and the added 1 gives 10.
    HRGN part = CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    CombineRgn(copy, copy, part, RGN_OR);
    DeleteObject(part);
  }
  CombineRgn(Rgn, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return mask.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

BOOL UpdateWindow(HWND Wnd) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  // Nothing is repainted while this window is already painting, as Qt does not allow recursive
  // repaints; the pending region is kept for later.
  if (!d->PendingUpdate.isEmpty() && d->Widget->isVisible() && !CurrentPaint(Wnd)) {
    const QRegion r = d->PendingUpdate;
    // Cleared before the synchronous repaint, so areas invalidated during painting are collected
    // for the next round instead of being wiped afterwards.
    d->PendingUpdate = QRegion();
    d->Widget->repaint(r);
  }
  return 1;
}

BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, UINT Flags) {
  if (Flags & RDW_INVALIDATE) {
    if (UpdateRgn)
      InvalidateRgn(Wnd, UpdateRgn, Flags & RDW_ERASE);
    else
      InvalidateRect(Wnd, Update, Flags & RDW_ERASE);
    // The recursion keeps RDW_ALLCHILDREN and so reaches deeper levels, skipping controls without
    // a handle. The immediate-update flags are removed, leaving children to their scheduled paint.
    if (Flags & RDW_ALLCHILDREN)
      if (TWinControl* c = FindControl(Wnd))
        for (Integer i = 0; i < c->ControlCount(); ++i)
          if (auto* w = dynamic_cast<TWinControl*>(c->Controls(i)); w && w->HandleAllocated())
            RedrawWindow(w->Handle(), nullptr, nullptr, Flags & ~UINT(RDW_UPDATENOW | RDW_ERASENOW));
  }
  if (Flags & RDW_VALIDATE) ValidateRect(Wnd, Update);
  // Runs last so that it paints what the invalidation and validation above have left pending.
  if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(Wnd);
  return 1;
}

BOOL GetUpdateRect(HWND Wnd, TRect* Rect, BOOL) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  const QRect b = d->PendingUpdate.boundingRect().translated(-ClientOffset(Wnd));
  if (Rect) *Rect = b.isEmpty() ? TRect() : ToTRect(b);
  return b.isEmpty() ? 0 : 1;
}

BOOL LockWindowUpdate(HWND Wnd) {
  // An earlier lock is lifted first, so locking another window never leaves two frozen. A null or
  // unknown handle therefore just unlocks.
  if (GLocked) {
    GLocked->setUpdatesEnabled(true);
    GLocked = nullptr;
  }
  if (QWidget* w = W(Wnd)) {
    w->setUpdatesEnabled(false);
    GLocked = w;
  }
  return 1;
}

BOOL ScrollWindow(HWND Wnd, Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip) {
  return ScrollWindowEx(Wnd, DX, DY, Scroll, Clip, nullptr, nullptr, SW_INVALIDATE) != 0 ? 1 : 0;
}

Integer ScrollWindowEx(HWND Wnd, Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip, HRGN Update,
                       TRect* UpdateRect, UINT Flags) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  QWidget* w = d->Widget;
  const QPoint off = ClientOffset(Wnd);
  TRect client;
  GetClientRect(Wnd, &client);
  QRect area = Scroll ? ToQRect(*Scroll) : ToQRect(client);
  if (Clip) area = area.intersected(ToQRect(*Clip));
  area = area.intersected(ToQRect(client));
  // Nothing to move: either the scroll, clip and client rectangles share no area, or both
  // distances are zero.
  if (area.isEmpty() || (DX == 0 && DY == 0)) {
    if (UpdateRect) *UpdateRect = TRect();
    return NULLREGION;
  }
  // The uncovered strips, in client coordinates.
  QRegion exposed(area);
  // Scrolling a 100 by 50 area by DY -10 leaves rows 0 to 39 covered by moved pixels, so the
  // bottom 10 rows are exposed. A distance larger than the area exposes all of it.
  exposed -= area.translated(DX, DY).intersected(area);
  if (Flags & SW_SCROLLCHILDREN) {
    if (TWinControl* c = FindControl(Wnd)) {
      for (Integer i = 0; i < c->ControlCount(); ++i) {
        TControl* ch = c->Controls(i);
        // Tested against the position before the move; a child that only touches the area is still
        // moved as a whole.
        if (area.intersects(ToQRect(ch->BoundsRect())))
          ch->SetBounds(ch->Left() + DX, ch->Top() + DY, ch->Width(), ch->Height());
      }
    }
  }
  // Qt's scroll with a rectangle moves pixels but not child widgets, which is why the children are
  // repositioned above. A hidden widget has no pixels worth moving, so the area is just marked for
  // painting.
  if (w->isVisible())
    w->scroll(DX, DY, area.translated(off));
  else
    w->update(area.translated(off));
  d->PendingUpdate += exposed.translated(off);
  if (Update) {
    // The caller's region receives the bounding box of the strips. A diagonal scroll exposes an L,
    // whose box is the whole area, while the return value still says COMPLEXREGION.
    HRGN r = CreateRectRgnIndirect(ToTRect(exposed.boundingRect()));
    CombineRgn(Update, r, nullptr, RGN_COPY);
    DeleteObject(r);
  }
  if (UpdateRect) *UpdateRect = ToTRect(exposed.boundingRect());
  return exposed.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

// ---- device contexts ---------------------------------------------------------------------------------------------
namespace {
// Owns one canvas per window handle. GetDC hands out raw pointers into it, which stay valid until
// ReleaseDC erases the entry.
std::map<HWND, std::unique_ptr<TControlCanvas>>& WindowCanvases() {
  static std::map<HWND, std::unique_ptr<TControlCanvas>> m;
  return m;
}
}  // namespace

HDC GetDC(HWND Wnd) {
  if (!Wnd) return GetScreenCanvas();
  // During painting the running paint's context is used, so drawing joins that paint instead of
  // going through a separate canvas.
  if (CurrentPaint(Wnd)) return BeginPaint(Wnd, nullptr);
  TWinControl* c = FindControl(Wnd);
  if (!c) return GetScreenCanvas();
  auto& slot = WindowCanvases()[Wnd];
  // Created on first request and then reused, so repeated calls for one window return the same
  // object.
  if (!slot) {
    slot = std::make_unique<TControlCanvas>();
    slot->SetControl(c);
  }
  return slot.get();
}

HDC GetWindowDC(HWND Wnd) { return GetDC(Wnd); }

Integer ReleaseDC(HWND Wnd, HDC) {
  // The canvas stays cached while its window exists; releasing only drops it once the handle has
  // no window data left.
  if (Wnd && !FindWindowData(Wnd)) WindowCanvases().erase(Wnd);
  return 1;
}
