// Drag and drop in the framework's style: drag objects, CM_DRAG to the target under the mouse, drag cursors.
#include <QGuiApplication>
#include <memory>

#include "framework/controls/Controls.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/ScopeGuard.h"

using namespace controls_detail;

// Runs drag and drop as one operation at a time, with its state in GDrag, which is null when
// nothing is dragged. BeginDrag sets it up through DragInit, mouse positions then go to DragTo,
// which sends CM_DRAG to the control under the mouse, and DragDone ends it with a drop or a leave
// before calling the drag object's Finished. Handlers called on the way may end the drag, so GDrag
// is tested again after many of these calls.
IMPLEMENT_CLASS(TDragObject, TObject)
IMPLEMENT_CLASS(TBaseDragControlObject, TDragObject)
IMPLEMENT_CLASS(TDragControlObject, TBaseDragControlObject)

namespace {
// The control pointers are bare, so DragForgetControl has to clear them when a control goes away.
struct TDragStateData {
  TControl* Source = nullptr;
  TDragObject* Object = nullptr;
  // True only for the object DragInit made itself. It decides who frees the object and also what
  // CMDrag names as the source.
  bool OwnsObject = false;
  bool Started = false;
  bool Accepted = false;
  TControl* Target = nullptr;
  TPoint StartPos;
  Integer Threshold = 5;
  TCursor SavedCursor = crDefault;
  // Stops a second DragDone when a drop or leave handler ends the drag itself.
  bool Finishing = false;
};
std::unique_ptr<TDragStateData> GDrag;

// The record is a local, so targets may use it only during the call. A nonzero result means that
// the target accepts.
LRESULT SendDragMessage(TControl* Target, TDragMessage Msg, const TPoint& Pos) {
  if (!Target || !GDrag) return 0;
  TDragRec rec;
  rec.Pos = Pos;
  rec.Source = GDrag->Object;
  rec.Target = Target;
  TMessage m(CM_DRAG, WPARAM(Msg), LPARAM(&rec));
  TBridge::MainWndProc(Target, m);
  return m.Result;
}

void ShowDragCursor(TCursor Cursor) {
  if (!Screen) return;
  Screen->SetCursor(Cursor == crDefault ? crArrow : Cursor);
}

void DragTo(const TPoint& Pos) {
  if (!GDrag) return;
  if (!GDrag->Started) {
    // Either axis alone can start the drag. With a threshold of 5 from (100, 100), (104, 104) is
    // still a click and (105, 100) starts it; until then no target hears anything.
    if (std::abs(Pos.X - GDrag->StartPos.X) < GDrag->Threshold &&
        std::abs(Pos.Y - GDrag->StartPos.Y) < GDrag->Threshold)
      return;
    GDrag->Started = true;
  }
  GDrag->Object->SetDragPos(Pos);
  TControl* target = FindDragTarget(Pos, false);
  if (target != GDrag->Target) {
    // The old target hears of the leave before the new one hears of the enter, and its handler may
    // end the drag.
    if (GDrag->Target) SendDragMessage(GDrag->Target, dmDragLeave, Pos);
    if (!GDrag) return;
    GDrag->Target = target;
    GDrag->Accepted = target && SendDragMessage(target, dmDragEnter, Pos) != 0;
  } else if (target) {
    GDrag->Accepted = SendDragMessage(target, dmDragMove, Pos) != 0;
  }
  if (!GDrag) return;
  const TPoint local = target ? target->ScreenToClient(Pos) : Pos;
  ShowDragCursor(GDrag->Object->GetDragCursor(GDrag->Accepted, local.X, local.Y));
}

void DragDone(bool Drop) {
  if (!GDrag || GDrag->Finishing) return;
  GDrag->Finishing = true;
  if (Screen) Screen->SetCursor(GDrag->SavedCursor);
  const TPoint pos = GDrag->Object->DragPos();
  TControl* target = GDrag->Target;
  // A drop needs all four conditions. A button released before the threshold was crossed has no
  // target, so no message goes out and Finished reports a refusal.
  const bool accepted = Drop && GDrag->Started && GDrag->Accepted && target;
  if (target && !accepted) SendDragMessage(target, dmDragLeave, pos);
  if (GDrag && target && accepted) SendDragMessage(target, dmDragDrop, pos);
  if (!GDrag) return;
  // Taken out of GDrag before Finished runs, so the end handlers see no drag in progress and may
  // begin a new one.
  std::unique_ptr<TDragStateData> state = std::move(GDrag);
  // Reads the target from the state again, because the drop handler may have destroyed it and
  // DragForgetControl cleared it.
  const TPoint local = accepted && state->Target ? state->Target->ScreenToClient(pos) : TPoint();
  TDragObject* obj = state->Object;
  const bool freeIt = state->OwnsObject || obj->AutoFree();
  // Frees the object after Finished, also when that throws.
  auto Cleanup = ScopeGuard([&] {
    if (freeIt) delete obj;
  });
  obj->Finished(accepted ? state->Target : nullptr, local.X, local.Y, accepted);
}
}  // namespace

namespace controls_detail {
bool DragActive() { return GDrag != nullptr; }

// Called from within Qt's event filter, so exceptions end here and are not passed on.
void DragMouseMove(const TPoint& ScreenPos) {
  try {
    DragTo(ScreenPos);
  } catch (...) {
    if (Application) Application->HandleException(Application);
  }
}

void DragMouseUp(const TPoint& ScreenPos) {
  try {
    // Brings the target up to date with the release point, which may differ from the last move.
    DragTo(ScreenPos);
    DragDone(true);
  } catch (...) {
    if (Application) Application->HandleException(Application);
  }
}

void DragCancel() {
  try {
    DragDone(false);
  } catch (...) {
    if (Application) Application->HandleException(Application);
  }
}

void DragInit(TControl* Control, bool Immediate, Integer Threshold, const TPoint& StartPos) {
  if (GDrag) DragDone(false);
  TDragObject* obj = nullptr;
  // Runs before the new GDrag exists, so Dragging is still false in the handler. It may supply its
  // own drag object; otherwise one is made below.
  Control->DoStartDrag(obj);
  bool owns = false;
  if (!obj) {
    obj = new TDragControlObject(Control);
    owns = true;
  }
  GDrag = std::make_unique<TDragStateData>();
  GDrag->Source = Control;
  GDrag->Object = obj;
  GDrag->OwnsObject = owns;
  GDrag->StartPos = StartPos;
  // A negative threshold asks for the mouse's general setting.
  GDrag->Threshold = Threshold < 0 ? Mouse()->DragThreshold() : Threshold;
  GDrag->SavedCursor = Screen ? Screen->Cursor() : crDefault;
  obj->SetDragPos(StartPos);
  if (Immediate) {
    GDrag->Started = true;
    GDrag->Threshold = 0;
    // An immediate drag looks for its target at once, without waiting for a mouse move.
    DragTo(StartPos);
  }
}

// A lost target is just forgotten, and the drag goes on. A lost source ends it without Finished,
// so no end handler is called for the dying control; the object is freed by the same rule as in
// DragDone.
void DragForgetControl(TControl* Control) {
  if (!GDrag) return;
  if (GDrag->Target == Control) GDrag->Target = nullptr;
  if (GDrag->Source == Control) {
    if (GDrag->OwnsObject || GDrag->Object->AutoFree()) delete GDrag->Object;
    if (Screen) Screen->SetCursor(GDrag->SavedCursor);
    GDrag.reset();
  }
}
}  // namespace controls_detail

// ---- drag objects ---------------------------------------------------------------------------------------------------
TDragObject::~TDragObject() = default;

TCursor TDragObject::GetDragCursor(bool Accepted, Integer, Integer) { return Accepted ? crDrag : crNoDrop; }

String TDragObject::GetName() { return ClassName(); }

// A refused drag passes null as the target, which is how OnEndDrag handlers can tell it from a
// drop.
void TDragObject::Finished(TObject* Target, Integer X, Integer Y, bool Accepted) {
  FDropped = Accepted;
  EndDrag(Accepted ? Target : nullptr, X, Y);
}

void TDragObject::EndDrag(TObject*, Integer, Integer) {}

void TBaseDragControlObject::EndDrag(TObject* Target, Integer X, Integer Y) {
  if (FControl) FControl->DoEndDrag(Target, X, Y);
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer X, Integer Y) {
  // The control's own cursor shows only over a target that accepts; elsewhere the base class gives
  // crNoDrop.
  if (Accepted && Control()) return Control()->DragCursor();
  return TDragObject::GetDragCursor(Accepted, X, Y);
}

// ---- TControl's part
// ---------------------------------------------------------------------------------------------------
void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  if (dynamic_cast<TCustomForm*>(this) && FDragKind != dkDock) throw EInvalidOperation("Cannot drag a form");
  if (GDrag) return;
  if (FControlState.Contains(csLButtonDown)) {
    // The press that started the drag ends here for the control.
    FControlState >> csLButtonDown;
    FControlState >> csClicked;
    if (MouseCapture()) SetMouseCapture(false);
  }
  TPoint p;
  GetCursorPos(&p);
  DragInit(this, Immediate, Threshold, p);
}

void TControl::EndDrag(bool Drop) {
  // Only the source can end the drag this way; for other controls the call does nothing.
  if (Dragging()) DragDone(Drop);
}

bool TControl::Dragging() const { return GDrag && GDrag->Source == this; }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Having a handler means yes unless it sets Accept to false, and without a handler the control
  // refuses.
  Accept = bool(OnDragOver);
  if (Accept) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::CMDrag(TCMDrag& Message) {
  Message.Result = 0;
  TDragRec* rec = Message.DragRec();
  if (!rec) return;
  auto* target = static_cast<TControl*>(rec->Target);
  if (!target) return;
  // The source of the events is the dragged control for a control drag the framework made itself, else the
  // drag object (one that OnStartDrag made carries what the targets need).
  TObject* source = rec->Source;
  if (auto* co = dynamic_cast<TBaseDragControlObject*>(rec->Source))
    if (GDrag && GDrag->OwnsObject) source = co->Control();
  const TPoint lp = target->ScreenToClient(rec->Pos);
  switch (Message.DragMessage()) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      bool accept = false;
      // The cast relies on the first three drag messages having the same values as the TDragState
      // members.
      target->DragOver(source, lp.X, lp.Y, TDragState(Message.DragMessage()), accept);
      Message.Result = accept ? 1 : 0;
      break;
    }
    case dmDragDrop:
      target->DragDrop(source, lp.X, lp.Y);
      break;
    default:
      break;
  }
}

TDragObject* DragObject() { return GDrag ? GDrag->Object : nullptr; }

// Prefers the control inside the window at that point and falls back to the window itself. Null
// means that no framework window is there.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  TWinControl* w = FindControlAtPos(Pos);
  if (!w) return nullptr;
  if (TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled)) return c;
  return w;
}

// Works whoever the source is. Unlike DragCancel, it lets exceptions through to the caller.
void CancelDrag() {
  if (GDrag) DragDone(false);
}
