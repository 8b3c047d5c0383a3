// TControl: placement, appearance, text, mouse messages and the small classes of the unit.
#include "framework/controls/Controls.h"

#include <QApplication>
#include <QWidget>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/CustomHints.h"
#include "framework/controls/Touch.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/rtl/ScopeGuard.h"

using namespace controls_detail;

// Implements the base behaviour of visual controls: placement, anchoring, appearance, text, mouse
// input and the painting of controls that share their parent's window. Many setters store a value
// and then call Perform, which runs WindowProc, WndProc and Dispatch in turn until a handler
// answers; DefaultHandler deals with the text messages. Changes of place or size meet in
// SetBounds, which applies the constraints, records the anchor basis and asks the parent to
// realign. Direct setters clear the flags that tie a font, colour, hint or reading direction to
// the parent, so code that copies from the parent must set the flag again afterwards. Several
// steps are held back while a layout loads, and Loaded catches up on them.
bool NewStyleControls = true;

IMPLEMENT_CLASS(TSizeConstraints, TPersistent)
IMPLEMENT_CLASS(TMargins, TPersistent)
IMPLEMENT_CLASS(TPadding, TMargins)
IMPLEMENT_CLASS(TControl, TComponent)
IMPLEMENT_CLASS(TControlCanvas, TCanvas)
IMPLEMENT_CLASS(TCustomControl, TWinControl)
IMPLEMENT_CLASS(TGraphicControl, TControl)
IMPLEMENT_CLASS(TMouse, TObject)

// ---- cursors as identifiers ----------------------------------------------------------------------------------
namespace {
struct TCursorName {
  TCursor Value;
  const char* Name;
};
// Searched from the top in both directions. A cursor number that is missing here is still usable:
// it is written as digits by CursorToString and read back as digits by StringToCursor.
const TCursorName CursorNames[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},     {crSize, "crSize"},
};
}  // namespace

// Returns false and leaves Ident as it was when the number has no name, so callers must test the
// result before they use the string.
bool CursorToIdent(Integer Cursor, String& Ident) {
  for (const auto& c : CursorNames)
    if (c.Value == Cursor) {
      Ident = QString::fromLatin1(c.Name);
      return true;
    }
  return false;
}

// Ignores case, so "CRDRAG" finds crDrag. Cursor keeps its old value when nothing matches.
bool IdentToCursor(const String& Ident, Integer& Cursor) {
  for (const auto& c : CursorNames)
    if (Ident.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
      Cursor = c.Value;
      return true;
    }
  return false;
}

String CursorToString(TCursor Cursor) {
  String s;
  if (CursorToIdent(Cursor, s)) return s;
  return QString::number(Cursor);
}

// Tries the name first and a decimal number second. Blanks are trimmed for the number alone: " 5 "
// gives 5, whereas a name has to match without surrounding blanks. Text that is neither raises
// EConvertError.
TCursor StringToCursor(const String& S) {
  Integer c = 0;
  if (IdentToCursor(S, c)) return TCursor(c);
  bool ok = false;
  const int v = S.trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
  return TCursor(v);
}

PTypeInfo TCursorTypeInfo() {
  // The lambda runs once, on the first call, so the two converters are registered a single time
  // however often the type info is asked for.
  static const PTypeInfo ti = [] {
    PTypeInfo t = IntegerTypeInfo("TCursor");
    RegisterIntegerConsts(t, IdentToCursor, CursorToIdent);
    return t;
  }();
  return ti;
}

// The part before the first bar: "Save|Saves the file" gives "Save". Without a bar the whole hint
// serves as both the short and the long form.
String GetShortHint(const String& Hint) {
  const int i = Hint.indexOf(u'|');
  return i < 0 ? Hint : Hint.left(i);
}

// Cuts at the first bar and keeps later ones: "A|B|C" gives "B|C". A hint that ends in its first
// bar gives an empty long hint.
String GetLongHint(const String& Hint) {
  const int i = Hint.indexOf(u'|');
  return i < 0 ? Hint : Hint.mid(i + 1);
}

// ---- TSizeConstraints / TMargins ---------------------------------------------------------------------------
TSizeConstraints::TSizeConstraints(TControl* Control) : FControl(Control) {}

void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    // The fields are copied directly and not through the setters, which would adjust one limit to
    // the other halfway through and report a change for each value. Change then reports once for
    // all four, even if nothing differs.
    FMaxHeight = s->FMaxHeight;
    FMaxWidth = s->FMaxWidth;
    FMinHeight = s->FMinHeight;
    FMinWidth = s->FMinWidth;
    Change();
    return;
  }
  TPersistent::Assign(Source);
}

void TSizeConstraints::SetMaxHeight(TConstraintSize Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  // Zero means no limit, so it leaves the minimum alone. Otherwise the newest value wins and drags
  // its partner along: with a minimum of 50, setting the maximum to 30 also lowers the minimum to
  // 30.
  if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
  Change();
}
void TSizeConstraints::SetMaxWidth(TConstraintSize Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
  Change();
}
void TSizeConstraints::SetMinHeight(TConstraintSize Value) {
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  // The mirror case: with a maximum of 100, setting the minimum to 150 raises the maximum to 150.
  // A maximum of 0 stays 0, since it already means unlimited.
  if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
  Change();
}
void TSizeConstraints::SetMinWidth(TConstraintSize Value) {
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
  Change();
}
void TSizeConstraints::Change() {
  if (OnChange) OnChange(this);
}
TPersistent* TSizeConstraints::GetOwner() const { return FControl; }

TMargins::TMargins(TControl* Control) : FControl(Control) {}

// Writes the fields without calling Change, so a reset to the defaults is not reported to
// OnChange.
void TMargins::InitDefaults() { FLeft = FTop = FRight = FBottom = DefaultValue(); }

void TMargins::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TMargins*>(Source)) {
    SetBounds(s->FLeft, s->FTop, s->FRight, s->FBottom);
    return;
  }
  TPersistent::Assign(Source);
}

// The single-edge setters and Assign all come through here, so replacing four edges fires OnChange
// once, and setting equal values fires nothing and causes no realignment.
void TMargins::SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
  if (ALeft == FLeft && ATop == FTop && ARight == FRight && ABottom == FBottom) return;
  FLeft = ALeft;
  FTop = ATop;
  FRight = ARight;
  FBottom = ABottom;
  Change();
}
void TMargins::SetLeft(Integer Value) { SetBounds(Value, FTop, FRight, FBottom); }
void TMargins::SetTop(Integer Value) { SetBounds(FLeft, Value, FRight, FBottom); }
void TMargins::SetRight(Integer Value) { SetBounds(FLeft, FTop, Value, FBottom); }
void TMargins::SetBottom(Integer Value) { SetBounds(FLeft, FTop, FRight, Value); }
void TMargins::Change() {
  if (OnChange) OnChange(this);
}
TPersistent* TMargins::GetOwner() const { return FControl; }

TPadding::TPadding(TControl* Control) : TMargins(Control) { InitDefaults(); }

// ---- TControl ---------------------------------------------------------------------------------------------------
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // WindowProc is the replaceable entry point for messages. Code can save it, install its own
  // function and call the saved one to see messages before WndProc does; the lambda calls through
  // this object, so an override of WndProc in a descendant is reached.
  WindowProc = [this](TMessage& Message) { WndProc(Message); };
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csGestures};
  FFont = std::make_unique<TFont>();
  FFont->SetOwner(this);
  // Attached after the font is built, so its construction is not taken for a change made by the
  // user, which would clear FParentFont through FontObjChanged.
  FFont->OnChange = [this](TObject* Sender) { FontObjChanged(Sender); };
  FConstraints = std::make_unique<TSizeConstraints>(this);
  FConstraints->OnChange = [this](TObject* Sender) { ConstraintsObjChanged(Sender); };
  FMargins = std::make_unique<TMargins>(this);
  FMargins->OnChange = [this](TObject* Sender) { MarginsObjChanged(Sender); };
}

TControl::~TControl() {
  // Comes first so that code reached from the steps below can see that the control is going away.
  Destroying();
  // From here to the custom hint, each call makes a holder of a plain pointer to this control drop
  // it. A holder left out would keep a dangling pointer after the destructor ends.
  if (TBridge* b = TBridge::Instance()) b->ForgetControl(this);
  if (Application) Application->ForgetControl(this);
  DragForgetControl(this);
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  ForgetControlTouch(this);
  ForgetControlCustomHint(this);
  if (FParent) FParent->RemoveControl(this);
  // The font is a member and is destroyed after this body. Its handler captures this, so it is
  // detached before the control is taken apart.
  if (FFont) FFont->OnChange = nullptr;
}

// Passing null just takes the control out of its parent. Both cycle checks run before the old
// parent is left, so a refused call changes nothing.
void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // Nor one of its own children: the parent chain would never end.
  for (TControl* p = AParent; p; p = p->Parent())
    if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    // The anchor basis is measured against the parent's client size, so it must be taken again
    // once the new parent is in place.
    UpdateAnchorRules();
  }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// A parent that is not a windowed control is ignored without an error, and the current parent
// stays.
void TControl::SetParentComponent(TComponent* Value) {
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent && FParent->HasDesignSize() && !(FAnchors == TAnchors{akLeft, akTop}) && FAlign == alNone) {
    // Anchored in the layout against the parent's design size: follow the parent's size now.
    FAnchorOrigin = TPoint(FLeft, FTop);
    // The basis is the position and size from the layout, paired with the parent's design size
    // instead of its present one. With a design width of 400, a parent now 500 wide and a control
    // 100 wide anchored left and right, the call below widens it to 200.
    FAnchorSize = TSize(FWidth, FHeight);
    FOriginalParentSize = FParent->DesignSize();
    FAnchorsValid = true;
    const TRect pc = FParent->ClientRect();
    const TSize now(pc.Width(), pc.Height());
    if (!(now == FOriginalParentSize)) UpdateBoundsFromAnchors(now, now);
  } else {
    UpdateAnchorRules();
  }
  // The setters of the parent-linked properties hold these messages back while the component is
  // being read. They are sent now with a zero WParam, which makes the font and colour handlers
  // take their values from the parent.
  if (FParent) {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
  }
}

void TControl::SetName(const String& NewName) {
  // A control whose text is still its name follows a new name (not while a layout sets it).
  const bool changeText = FControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                          Name() == GetText() &&
                          (!Owner() || !dynamic_cast<TControl*>(Owner()) ||
                           !Owner()->ComponentState().Contains(csLoading));
  // The comparison with the text has to be made before this call, because afterwards Name()
  // returns the new name and would no longer match the old text.
  TComponent::SetName(NewName);
  if (changeText) SetText(NewName);
}

// ---- placement ----
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Takes width and height by reference and may alter them, so the comparison below sees the size
  // after constraints and automatic sizing. A veto leaves the control exactly as it was.
  if (!CheckNewSize(AWidth, AHeight)) return;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // Must precede the assignments: the area to repaint is read from the current bounds, and the
  // place being left would otherwise keep its old picture. The second Invalidate covers the new
  // place.
  InvalidateControl(Visible(), false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // Makes the new bounds the basis for later anchoring. It does nothing when the move comes from
  // UpdateBoundsFromAnchors, which relies on the old basis being kept.
  UpdateAnchorRules();
  Invalidate();
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  RequestAlign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

TRect TControl::GetClientRect() const { return TRect(0, 0, FWidth, FHeight); }

// Keeps the difference between outer and client size. If a control is 100 wide with a client width
// of 96, asking for a client width of 200 gives 200 + 4 = 204.
void TControl::SetClientSizeInternal(Integer AWidth, Integer AHeight) {
  const TRect c = GetClientRect();
  SetBounds(FLeft, FTop, FWidth - c.Width() + AWidth, FHeight - c.Height() + AHeight);
}

void TControl::SetClientWidth(Integer Value) { SetClientSizeInternal(Value, ClientHeight()); }
void TControl::SetClientHeight(Integer Value) { SetClientSizeInternal(ClientWidth(), Value); }
void TControl::SetClientSize(const TPoint& Value) { SetClientSizeInternal(Value.X, Value.Y); }

// Adds up the offsets by asking each parent in turn for its own origin. A control without a parent
// takes its own left and top as the origin.
TPoint TControl::ClientOrigin() const {
  TPoint p(FLeft, FTop);
  if (FParent) p += FParent->ClientOrigin();
  return p;
}

TPoint TControl::ClientToScreen(const TPoint& Point) const { return Point + ClientOrigin(); }
TPoint TControl::ScreenToClient(const TPoint& Point) const { return Point - ClientOrigin(); }
TRect TControl::ClientToScreen(const TRect& Rect) const {
  return TRect(ClientToScreen(Rect.TopLeft()), ClientToScreen(Rect.BottomRight()));
}
TRect TControl::ScreenToClient(const TRect& Rect) const {
  return TRect(ScreenToClient(Rect.TopLeft()), ScreenToClient(Rect.BottomRight()));
}

// Adds each control's offset on the way up. Point (2, 3) in a control at (10, 20) on a panel at
// (5, 5) becomes (17, 28) in the panel's parent. A null AParent means the direct parent; if the
// chain ends before AParent is met, the call raises an error.
TPoint TControl::ClientToParent(const TPoint& Point, TWinControl* AParent) const {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
  TPoint p = Point;
  const TControl* c = this;
  while (c) {
    if (c->FParent == nullptr) throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
    p.Offset(c->FLeft, c->FTop);
    if (c->FParent == AParent) return p;
    c = c->FParent;
  }
  return p;
}

// Maps the control's origin upwards and subtracts it, so it raises the same errors as
// ClientToParent when AParent is not among the ancestors.
TPoint TControl::ParentToClient(const TPoint& Point, TWinControl* AParent) const {
  const TPoint o = ClientToParent(TPoint(0, 0), AParent);
  return Point - o;
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign != Value) {
    const TAlign old = FAlign;
    FAlign = Value;
    // Each alignment brings its own anchors from the table, so anchors set earlier are replaced
    // and must be set again after a change of alignment.
    FAnchors = AnchorAlign[Value];
    if (!ComponentState().Contains(csLoading) && Value != alCustom && old != alCustom) {
      const bool oldVert = old == alTop || old == alBottom;
      const bool newHorz = Value == alLeft || Value == alRight;
      // The two flags are equal exactly when the control turns between a horizontal and a vertical
      // edge. Going from alTop to alLeft, a bar 300 wide and 40 high becomes 40 wide and 300 high,
      // so its thickness survives. From alTop to alBottom, or alLeft to alRight, they differ and
      // the size is kept.
      if (oldVert == newHorz && old != alNone && old != alClient && Value != alNone && Value != alClient)
        SetBounds(FLeft, FTop, FHeight, FWidth);
      else
        AdjustSize();
    }
  }
  RequestAlign();
}

void TControl::SetAnchors(const TAnchors& Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // While anchoring itself moves the control, the basis must stay. Recording each intermediate
  // size would let rounding build up and lose the original size once a control had been squeezed
  // to zero.
  if (FUpdatingBounds > 0 || ComponentState().Contains(csLoading)) return;
  FAnchorOrigin = TPoint(FLeft, FTop);
  FAnchorSize = TSize(FWidth, FHeight);
  // Left and top alone mean that the control stays where it is when the parent grows, so no basis
  // is needed.
  if (FAnchors == TAnchors{akLeft, akTop} || !FParent) {
    FAnchorsValid = false;
    return;
  }
  const TRect pc = FParent->ClientRect();
  FOriginalParentSize = TSize(pc.Width(), pc.Height());
  // A parent with no size yet gives no usable basis: its whole later size would count as growth
  // and stretch the control by that much.
  FAnchorsValid = FOriginalParentSize.cx > 0 || FOriginalParentSize.cy > 0;
}

// Works from the recorded basis and not from the current bounds, so repeated resizes give the same
// result as a single one and returning to the old parent size restores the old bounds.
void TControl::UpdateBoundsFromAnchors(const TSize&, const TSize& NewParentSize) {
  if (!FAnchorsValid) return;
  Integer l = FLeft, t = FTop, w = FWidth, h = FHeight;
  const Integer dx = NewParentSize.cx - FOriginalParentSize.cx;
  const Integer dy = NewParentSize.cy - FOriginalParentSize.cy;
  if (FAnchors.Contains(akRight)) {
    if (FAnchors.Contains(akLeft)) {
      // Both edges are held, so the width takes the whole difference. If the parent grows from 400
      // to 500, a width of 100 becomes 200.
      w = FAnchorSize.cx + dx;
      l = FAnchorOrigin.X;
    } else {
      l = FAnchorOrigin.X + dx;
    }
  } else if (!FAnchors.Contains(akLeft) && FOriginalParentSize.cx > 0) {
    // With neither edge held, the centre keeps its relative place. At left 50 and width 20 in a
    // parent 200 wide the centre is 60; at 400 wide it moves to 120 and the left edge to 110. The
    // width test avoids a division by zero.
    l = MulDiv(FAnchorOrigin.X + FAnchorSize.cx / 2, NewParentSize.cx, FOriginalParentSize.cx) - w / 2;
  }
  if (FAnchors.Contains(akBottom)) {
    if (FAnchors.Contains(akTop)) {
      h = FAnchorSize.cy + dy;
      t = FAnchorOrigin.Y;
    } else {
      t = FAnchorOrigin.Y + dy;
    }
  } else if (!FAnchors.Contains(akTop) && FOriginalParentSize.cy > 0) {
    t = MulDiv(FAnchorOrigin.Y + FAnchorSize.cy / 2, NewParentSize.cy, FOriginalParentSize.cy) - h / 2;
  }
  // Makes UpdateAnchorRules skip its work inside SetBounds. The guard lowers the counter again
  // even if a resize handler throws.
  ++FUpdatingBounds;
  auto Cleanup = ScopeGuard([&] { --FUpdatingBounds; });
  SetBounds(l, t, std::max(w, 0), std::max(h, 0));
}

void TControl::SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
void TControl::SetMargins(TMargins* Value) { FMargins->Assign(Value); }

void TControl::SetAlignWithMargins(bool Value) {
  if (AlignWithMargins() == Value) return;
  if (Value)
    FControlStyle << csAlignWithMargins;
  else
    FControlStyle >> csAlignWithMargins;
  RequestAlign();
}

void TControl::ConstraintsObjChanged(TObject*) { ConstraintsChanged(); }
void TControl::ConstraintsChanged() { AdjustSize(); }
// Margins count in the layout just for controls that align with them, so for others a change needs
// no realignment.
void TControl::MarginsObjChanged(TObject*) {
  if (AlignWithMargins()) RequestAlign();
}

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

// Passing the present bounds is not idle: SetBounds runs CheckNewSize before it compares, so new
// constraints or automatic sizing take effect here.
void TControl::AdjustSize() {
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::DoAutoSize() {
  Integer w = FWidth, h = FHeight;
  if (FAutoSize && CanAutoSize(w, h)) SetBounds(FLeft, FTop, w, h);
}

// A handler may change the proposed size as well as refuse it. Constraints are applied afterwards,
// so its values can still be limited.
bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
  bool result = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, result);
  return result;
}

bool TControl::CanAutoSize(Integer&, Integer&) { return false; }

void TControl::ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight) {
  if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::DoConstrainedResize(Integer& NewWidth, Integer& NewHeight) {
  Integer minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
  Integer maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
  // The four limits are local copies. A handler can tighten or lift them for this one resize
  // without touching the stored constraints, and a limit of 0 is not applied.
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && NewWidth > maxW)
    NewWidth = maxW;
  else if (minW > 0 && NewWidth < minW)
    NewWidth = minW;
  if (maxH > 0 && NewHeight > maxH)
    NewHeight = maxH;
  else if (minH > 0 && NewHeight < minH)
    NewHeight = minH;
}

// The order is veto, constraints, automatic size, constraints again, because the size found from
// the content has to obey the limits too. The caller's values are written at the end, so a refusal
// leaves them untouched; negative sizes become 0.
bool TControl::CheckNewSize(Integer& NewWidth, Integer& NewHeight) {
  Integer w = NewWidth, h = NewHeight;
  if (!CanResize(w, h)) return false;
  DoConstrainedResize(w, h);
  if (FAutoSize && !ComponentState().Contains(csLoading)) {
    Integer w2 = w, h2 = h;
    if (CanAutoSize(w2, h2)) {
      DoConstrainedResize(w2, h2);
      w = w2;
      h = h2;
    }
  }
  NewWidth = std::max(w, 0);
  NewHeight = std::max(h, 0);
  return true;
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

// The parent's list runs from back to front, so the last entry is the topmost. A control that has
// a window must be restacked there as well, or the list and the screen would disagree.
void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (TopMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    if (w->HandleAllocated()) {
      if (TopMost)
        RaiseWindow(w->Widget());
      else
        w->Widget()->lower();
    }
  }
  InvalidateControl(Visible(), false);
  FParent->Realign();
}

// ---- visibility and state ----
void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // Runs while the old value still stands, so an exception raised here leaves the visibility
  // unchanged.
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, WPARAM(Value), 0);
  RequestAlign();
}

void TControl::Show() {
  if (FParent) FParent->ShowControl(this);
  if (!ComponentState().Contains(csDesigning) || ControlStyle().Contains(csNoDesignVisible)) SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// True if the control and all its ancestors have their visible flag set. It does not look at
// whether a window exists or is covered.
bool TControl::IsVisible() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::DoSetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// ---- appearance ----
void TControl::SetFont(TFont* Value) { FFont->Assign(Value); }

void TControl::FontObjChanged(TObject*) {
  // A change made directly to the font ends the tie to the parent's font. CMParentFontChanged also
  // passes through here, which is why it sets the flag again after copying.
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (FColor != Value) {
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
  } else {
    // Assigning the colour the control already has still counts as an explicit choice, so later
    // changes of the parent's colour no longer reach it.
    FParentColor = false;
  }
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::FontChanged() { Invalidate(); }
void TControl::ParentFontChanged() {}
void TControl::ParentColorChanged() {}

String TControl::GetText() const {
  String s;
  // LParam carries a pointer to a String and not to a character buffer. Asking by message lets a
  // descendant or a replaced WindowProc supply the text instead of FText.
  const_cast<TControl*>(this)->Perform(WM_GETTEXT, WPARAM(0x7FFFFFFF), LPARAM(&s));
  return s;
}

void TControl::SetText(const String& Value) {
  if (GetText() != Value) SetTextBuf(Value);
}

void TControl::SetTextValue(const String& Value) { FText = Value; }

Integer TControl::GetTextLen() const { return Integer(const_cast<TControl*>(this)->Perform(WM_GETTEXTLENGTH, 0, 0)); }

// BufSize counts a terminating zero, as in the platform call: "Hello" with a size of 5 gives
// "Hell" and returns 4. A size of zero or less clears the buffer.
Integer TControl::GetTextBuf(String& Buffer, Integer BufSize) const {
  String s = GetText();
  if (BufSize <= 0) {
    Buffer.clear();
    return 0;
  }
  Buffer = s.left(BufSize - 1);
  return Integer(Buffer.size());
}

void TControl::SetTextBuf(const String& Buffer) {
  // The message passes a pointer, so a copy is kept alive until both calls are done. The text is
  // stored by the first message, and CM_TEXTCHANGED then finds it in place.
  String s = Buffer;
  Perform(WM_SETTEXT, 0, LPARAM(&s));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  // SetBiDiMode clears the flag that was just set when the mode differs, hence the second
  // assignment. Without it the control would follow the parent once and then stop.
  if (FParent && FParentBiDiMode) SetBiDiMode(FParent->BiDiMode()), FParentBiDiMode = true;
}

bool TControl::IsRightToLeft() const { return FBiDiMode != bdLeftToRight; }
bool TControl::UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
bool TControl::UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
bool TControl::UseRightToLeftScrollBar() const {
  return FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign;
}

// Mirrors the alignment: right becomes left, left becomes right and centred text stays centred.
// Left alignment has no bit of its own, so it is recognised by the absence of the other two.
Integer TControl::DrawTextBiDiModeFlags(Integer Flags) const {
  Integer result = Flags;
  if (UseRightToLeftAlignment()) {
    if ((Flags & DT_RIGHT) == DT_RIGHT)
      result &= ~Integer(DT_RIGHT);
    else if ((Flags & DT_CENTER) == 0)
      result |= DT_RIGHT;
  }
  result |= DrawTextBiDiModeFlagsReadingOnly();
  return result;
}

Integer TControl::DrawTextBiDiModeFlagsReadingOnly() const {
  return UseRightToLeftReading() ? Integer(DT_RTLREADING) : 0;
}

void TControl::SetShowHint(bool Value) {
  if (FShowHint != Value) {
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
  } else {
    FParentShowHint = false;
  }
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  // Asks to be told when the menu is destroyed; Notification then clears the pointer. The request
  // to the previous menu is withdrawn first so that it no longer reports to this control.
  if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// ---- messages ----
LRESULT TControl::Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  // The message lives on the stack and is handled before Perform returns, so pointers in its
  // parameters need to stay valid just for the length of the call.
  TMessage m(Msg, WParam, LParam);
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

// Filters messages before Dispatch. Escape during a drag cancels it and is consumed, while other
// keys go on as usual.
void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST && Dragging()) {
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE) {
      CancelDrag();
      return;
    }
  }
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
          // Turns a double click into a plain press for controls that do not want double clicks.
          // The distance is the same for all three buttons: right double click 0x0206 minus 2
          // gives right button down 0x0204.
          Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
          break;
        default:
          break;
      }
    }
    switch (Message.Msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // With automatic dragging the press starts the drag and goes no further, so the handlers
        // that capture the mouse and fire OnMouseDown are not reached.
        if (FDragMode == dmAutomatic && FDragKind == dkDrag) {
          BeginDrag(false);
          return;
        }
        FControlState << csLButtonDown;
        break;
      case WM_LBUTTONUP:
        FControlState >> csLButtonDown;
        break;
      default:
        break;
    }
  }
  Dispatch(&Message);
}

void TControl::Dispatch(void* MessagePtr) {
  // The handlers get the same record seen as a more specific type, so a Result they store is what
  // Perform returns to the sender.
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      WMLButtonDown(MessageAs<TWMMouse>(m));
      return;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(MessageAs<TWMMouse>(m));
      return;
    case WM_LBUTTONUP:
      WMLButtonUp(MessageAs<TWMMouse>(m));
      return;
    case WM_RBUTTONDOWN:
      WMRButtonDown(MessageAs<TWMMouse>(m));
      return;
    case WM_RBUTTONDBLCLK:
      WMRButtonDblClk(MessageAs<TWMMouse>(m));
      return;
    case WM_RBUTTONUP:
      WMRButtonUp(MessageAs<TWMMouse>(m));
      return;
    case WM_MBUTTONDOWN:
      WMMButtonDown(MessageAs<TWMMouse>(m));
      return;
    case WM_MBUTTONDBLCLK:
      WMMButtonDblClk(MessageAs<TWMMouse>(m));
      return;
    case WM_MBUTTONUP:
      WMMButtonUp(MessageAs<TWMMouse>(m));
      return;
    case WM_MOUSEMOVE:
      WMMouseMove(MessageAs<TWMMouse>(m));
      return;
    case WM_MOUSEWHEEL:
      WMMouseWheel(MessageAs<TWMMouseWheel>(m));
      return;
    case WM_CONTEXTMENU:
      WMContextMenu(MessageAs<TWMContextMenu>(m));
      return;
    case WM_CANCELMODE:
      WMCancelMode(MessageAs<TWMCancelMode>(m));
      return;
    case WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(MessageAs<TWMWindowPosChanged>(m));
      return;
    case CM_VISIBLECHANGED:
      CMVisibleChanged(m);
      return;
    case CM_ENABLEDCHANGED:
      CMEnabledChanged(m);
      return;
    case CM_FONTCHANGED:
      CMFontChanged(m);
      return;
    case CM_COLORCHANGED:
      CMColorChanged(m);
      return;
    case CM_PARENTFONTCHANGED:
      CMParentFontChanged(m);
      return;
    case CM_PARENTCOLORCHANGED:
      CMParentColorChanged(m);
      return;
    case CM_PARENTSHOWHINTCHANGED:
      CMParentShowHintChanged(m);
      return;
    case CM_PARENTBIDIMODECHANGED:
      if (FParentBiDiMode && FParent) {
        SetBiDiMode(FParent->BiDiMode());
        FParentBiDiMode = true;
      }
      return;
    case CM_HITTEST:
      CMHitTest(MessageAs<TCMHitTest>(m));
      return;
    case CM_MOUSEENTER:
      CMMouseEnter(m);
      return;
    case CM_MOUSELEAVE:
      CMMouseLeave(m);
      return;
    case CM_MOUSEWHEEL:
      CMMouseWheel(MessageAs<TCMMouseWheel>(m));
      return;
    case CM_HINTSHOW:
      CMHintShow(MessageAs<TCMHintShow>(m));
      return;
    case CM_DRAG:
      CMDrag(MessageAs<TCMDrag>(m));
      return;
    default:
      break;
  }
  TComponent::Dispatch(MessagePtr);
}

void TControl::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  switch (m.Msg) {
    case WM_GETTEXT: {
      if (auto* out = reinterpret_cast<String*>(m.LParam)) {
        // The limit is capped before the cast, because a larger WParam would not fit a signed
        // Integer. Result is the number of characters delivered and not the full length.
        const Integer max = Integer(std::min<WPARAM>(m.WParam, 0x7FFFFFFF));
        *out = max >= 0 && FText.size() > max ? FText.left(max) : FText;
        m.Result = LRESULT(out->size());
      }
      break;
    }
    case WM_GETTEXTLENGTH:
      m.Result = LRESULT(FText.size());
      break;
    case WM_SETTEXT:
      if (auto* in = reinterpret_cast<const String*>(m.LParam)) SetTextValue(*in);
      m.Result = 1;
      break;
    case WM_CONTEXTMENU:
      // An unanswered context menu goes to the parent, as a child window's default handling does.
      if (FParent && m.Result == 0) m.Result = FParent->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
      break;
    default:
      break;
  }
}

// ---- painting ----
void TControl::Invalidate() { InvalidateControl(Visible(), FControlStyle.Contains(csOpaque)); }

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  (void)IsOpaque;
  // A control without its own window is drawn on the parent's, so the rectangle is given in the
  // parent's coordinates. Without a parent window there is nothing to repaint yet.
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  const TRect r = BoundsRect();
  InvalidateRect(FParent->Handle(), &r, 1);
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// ---- mouse ----
bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::SendCancelMode(TControl* Sender) {
  if (TCustomForm* f = GetParentForm(this)) f->SendCancelMode(Sender);
}

void TControl::DoMouseDownMsg(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TPoint p(Message.XPos(), Message.YPos());
  // Mouse messages carry 16-bit coordinates, which cannot reach every point of a control larger
  // than this. The position is then read from the real cursor and converted.
  if (FWidth > 32768 || FHeight > 32768) {
    TPoint c;
    GetCursorPos(&c);
    p = ScreenToClient(c);
  }
  MouseDown(Button, KeysToShiftState(Message.Keys()) + Shift, p.X, p.Y);
}

void TControl::DoMouseUpMsg(TWMMouse& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TPoint p(Message.XPos(), Message.YPos());
  if (FWidth > 32768 || FHeight > 32768) {
    TPoint c;
    GetCursorPos(&c);
    p = ScreenToClient(c);
  }
  MouseUp(Button, KeysToShiftState(Message.Keys()), p.X, p.Y);
}

void TControl::WMLButtonDown(TWMMouse& Message) {
  SendCancelMode(this);
  DefaultHandler(&Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // Remembers that the press began here. WMLButtonUp turns it into a click if the release also
  // falls inside the client area.
  if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
  DoMouseDownMsg(Message, mbLeft, TShiftState());
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
  SendCancelMode(this);
  DefaultHandler(&Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // The double click fires on the second press. csClicked is not set here, so the release that
  // follows does not produce another click.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDownMsg(Message, mbLeft, TShiftState{ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& Message) {
  DefaultHandler(&Message);
  // The capture is given up before Click runs, so a handler that opens another window does not
  // leave the mouse tied to this control. OnMouseUp comes after the click.
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState >> csClicked;
    if (GetClientRect().Contains(TPoint(Message.XPos(), Message.YPos()))) Click();
  }
  DoMouseUpMsg(Message, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& Message) {
  SendCancelMode(this);
  DefaultHandler(&Message);
  DoMouseDownMsg(Message, mbRight, TShiftState());
}

void TControl::WMRButtonDblClk(TWMMouse& Message) {
  SendCancelMode(this);
  DefaultHandler(&Message);
  DoMouseDownMsg(Message, mbRight, TShiftState{ssDouble});
}

void TControl::WMRButtonUp(TWMMouse& Message) {
  DefaultHandler(&Message);
  DoMouseUpMsg(Message, mbRight);
}

void TControl::WMMButtonDown(TWMMouse& Message) {
  SendCancelMode(this);
  DefaultHandler(&Message);
  DoMouseDownMsg(Message, mbMiddle, TShiftState());
}

void TControl::WMMButtonDblClk(TWMMouse& Message) {
  SendCancelMode(this);
  DefaultHandler(&Message);
  DoMouseDownMsg(Message, mbMiddle, TShiftState{ssDouble});
}

void TControl::WMMButtonUp(TWMMouse& Message) {
  DefaultHandler(&Message);
  DoMouseUpMsg(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& Message) {
  DefaultHandler(&Message);
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMMouseWheel(TWMMouseWheel& Message) {
  TShiftState s = KeysToShiftState(Message.Keys());
  // The mouse message has no flag for Alt, so it is read from the keyboard. The whole shift state
  // then travels in the low word of CM_MOUSEWHEEL, with the wheel movement in the high word.
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  const WPARAM w = MAKEWPARAM(Word(s.ToInt()), Word(Message.WheelDelta()));
  Message.Result = Perform(CM_MOUSEWHEEL, w, Message.LParam);
  if (Message.Result == 0) DefaultHandler(&Message);
}

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
  Message.Result = 0;
  if (DoMouseWheel(Message.ShiftState(), Message.WheelDelta(), SmallPointToPoint(Message.Pos()))) {
    Message.Result = 1;
  } else if (FParent) {
    // An unhandled wheel climbs the parent chain until some control handles it, which lets a
    // scrolling container react while the mouse is over a child.
    Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
  }
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  bool result = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, result);
  if (!result) {
    // Whole notches only; a finer wheel collects its steps.
    static thread_local Integer Accumulator = 0;
    static thread_local TControl* AccumulatorOwner = nullptr;
    // The remainder is shared by the controls of a thread, so it is dropped when another control
    // gets the wheel; half a notch made over one must not complete over the next.
    if (AccumulatorOwner != this) {
      Accumulator = 0;
      AccumulatorOwner = this;
    }
    // A notch is 120. Three steps of 50 add up to 50, 100 and 150; the third fires one upward
    // notch and leaves 30 for later. A single step of -240 fires two downward notches.
    Accumulator += WheelDelta;
    while (std::abs(Accumulator) >= WHEEL_DELTA) {
      const bool down = Accumulator < 0;
      Accumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
      result = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    }
  }
  return result;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  bool result = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, result);
  return result;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  bool result = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, result);
  return result;
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
  if (Message.Result != 0) return;
  TPoint pt(Message.XPos(), Message.YPos());
  // The position (-1, -1) marks a menu called from the keyboard. It is passed on unconverted so
  // that handlers can recognise it, and the menu then opens at the control's upper left corner.
  const bool invalid = pt.X == -1 && pt.Y == -1;
  const TPoint local = invalid ? TPoint(-1, -1) : ScreenToClient(pt);
  bool handled = false;
  DoContextPopup(local, handled);
  Message.Result = handled ? 1 : 0;
  // A handler that reports the event as handled suppresses the control's own menu and also keeps
  // the request from reaching the parent.
  if (handled) return;
  TPopupMenu* menu = GetPopupMenu();
  if (menu && menu->AutoPopup()) {
    SendCancelMode(nullptr);
    menu->SetPopupComponent(this);
    if (invalid) pt = ClientToScreen(TPoint(0, 0));
    menu->Popup(pt.X, pt.Y);
    Message.Result = 1;
  }
  if (Message.Result == 0) DefaultHandler(&Message);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMCancelMode(TWMCancelMode& Message) {
  DefaultHandler(&Message);
  if (MouseCapture()) {
    SetMouseCapture(false);
    // Plays the missing release so that the pressed state ends. Its point lies outside the client
    // area, so csClicked is cleared without firing a click, although OnMouseUp still runs.
    if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, LPARAM(MAKELPARAM(Word(-1), Word(-1))));
  } else {
    FControlState >> csLButtonDown;
  }
}

void TControl::WMWindowPosChanged(TWMWindowPosChanged& Message) { DefaultHandler(&Message); }

// Passes true for visibility whatever the flag now says. When a control is hidden, its flag is
// already false and the area it leaves would otherwise not be repainted.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); }
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { FontChanged(); }
void TControl::CMColorChanged(TMessage&) {
  ColorChanged();
  Invalidate();
}

void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  // A sender may put the font itself in LParam and mark this with a non-zero WParam; with zero the
  // parent's font is read.
  if (Message.WParam != 0)
    SetFont(reinterpret_cast<TFont*>(Message.LParam));
  else if (FParent)
    SetFont(FParent->Font());
  // Copying the font cleared the flag through FontObjChanged, so it is restored here. Left
  // cleared, the control would ignore the next change of the parent's font.
  FParentFont = true;
  ParentFontChanged();
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  if (Message.WParam != 0)
    SetColor(TColor(Message.LParam));
  else if (FParent)
    SetColor(FParent->Color());
  FParentColor = true;
  ParentColorChanged();
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (FParentShowHint && FParent) {
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
  }
}

void TControl::CMHitTest(TCMHitTest& Message) { Message.Result = HTCLIENT; }

// Any non-zero answer counts as a hit. A descendant can answer 0 to CM_HITTEST for points where it
// is transparent.
bool TControl::ControlHitTest(Integer X, Integer Y) {
  return Perform(CM_HITTEST, 0, LPARAM(MAKELPARAM(Word(X), Word(Y)))) != 0;
}

void TControl::CMMouseEnter(TMessage& Message) {
  // The parent is told first. A zero LParam means that the mouse entered this very control;
  // otherwise it names the descendant where the message began, so ancestors pass it on without
  // firing their own OnMouseEnter.
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : LPARAM(this));
  if (Message.LParam == 0) {
    FMouseInClient = true;
    if (OnMouseEnter) OnMouseEnter(this);
  }
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : LPARAM(this));
  if (Message.LParam == 0) {
    FMouseInClient = false;
    if (OnMouseLeave) OnMouseLeave(this);
  }
}

void TControl::CMHintShow(TCMHintShow& Message) { Message.Result = 0; }

// ---- default virtual behaviour ----
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}
void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }

TCustomForm* TControl::GetParentFormOf() const { return GetParentForm(const_cast<TControl*>(this)); }

// ---- TControlCanvas / TCustomControl / TGraphicControl ------------------------------------------------------
void TControlCanvas::CreateHandle() {
  // Outside a paint the canvas measures; what is drawn is not shown (the window paints in WM_PAINT).
  Integer w = 1, h = 1;
  if (FControl) {
    // At least one pixel each way, because an image without a size cannot be painted on and the
    // canvas could not even measure text.
    w = std::max(1, FControl->Width());
    h = std::max(1, FControl->Height());
  }
  // The image is kept as long as the size stays the same, so repeated measuring does not allocate
  // a new one each time.
  if (FScratch.width() != w || FScratch.height() != h) {
    FScratch = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    FScratch.fill(Qt::white);
  }
  SetDevice(&FScratch);
}

// Recomputes the reading-order flag from the control and leaves the other text flags alone. The
// paint routines call it each time, so a changed BiDiMode shows at the next paint.
void TControlCanvas::UpdateTextFlags() {
  if (!FControl) return;
  Integer flags = TextFlags() & ~Integer(ETO_RTLREADING);
  if (FControl->UseRightToLeftReading()) flags |= ETO_RTLREADING;
  SetTextFlags(flags);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FCanvas->Font()->Assign(Font());
}

TCustomControl::~TCustomControl() {
  Destroying();
  // The window is destroyed while FCanvas still exists. Left to the base destructor, this would
  // happen after the canvas had been freed, and a late paint would use it.
  DestroyHandle();
}

void TCustomControl::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomControl::PaintWindow(HDC DC) {
  FCanvas->Lock();
  // Set up before the canvas is bound, so the device context is released and the lock opened even
  // if OnPaint throws. Unbinding comes before unlocking, which keeps others off the canvas while
  // it still points at this context.
  auto Cleanup = ScopeGuard([&] {
    UnbindCanvas(FCanvas.get(), DC);
    FCanvas->Unlock();
  });
  BindCanvas(FCanvas.get(), DC);
  FCanvas->UpdateTextFlags();
  Paint();
}

void TCustomControl::FontChanged() {
  // The canvas has a font of its own, so it is brought up to date before the base class asks for a
  // repaint.
  FCanvas->Font()->Assign(Font());
  TWinControl::FontChanged();
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FCanvas->Font()->Assign(Font());
}

TGraphicControl::~TGraphicControl() { Destroying(); }

void TGraphicControl::Paint() {}

void TGraphicControl::FontChanged() {
  FCanvas->Font()->Assign(Font());
  TControl::FontChanged();
}

void TGraphicControl::Dispatch(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  if (m.Msg == WM_PAINT) {
    WMPaint(MessageAs<TWMPaint>(m));
    return;
  }
  TControl::Dispatch(MessagePtr);
}

void TGraphicControl::WMPaint(TWMPaint& Message) {
  // The device context comes from the sender, since this control has no window to get one from.
  // Once destruction has begun nothing is painted, because the descendant's part may already be
  // gone.
  if (!Message.DC() || ComponentState().Contains(csDestroying)) return;
  PaintTo(Message.DC());
}

void TGraphicControl::PaintTo(HDC DC) {
  FCanvas->Lock();
  auto Cleanup = ScopeGuard([&] {
    UnbindCanvas(FCanvas.get(), DC);
    FCanvas->Unlock();
  });
  BindCanvas(FCanvas.get(), DC);
  FCanvas->UpdateTextFlags();
  Paint();
}

// ---- TMouse -------------------------------------------------------------------------------------------------
TPoint TMouse::CursorPos() const {
  TPoint p;
  GetCursorPos(&p);
  return p;
}
void TMouse::SetCursorPos(const TPoint& Value) { ::SetCursorPos(Value.X, Value.Y); }
HWND TMouse::Capture() const { return GetCapture(); }
void TMouse::SetCapture(HWND Value) {
  if (Value)
    ::SetCapture(Value);
  else
    ReleaseCapture();
}
TControl* TMouse::Control() const { return TBridge::Instance() ? TBridge::Instance()->MouseControl() : nullptr; }

TMouse* Mouse() {
  static TMouse m;
  return &m;
}

// ---- free routines --------------------------------------------------------------------------------------------
TShiftState KeysToShiftState(Word Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s << ssShift;
  if (Keys & MK_CONTROL) s << ssCtrl;
  if (Keys & MK_LBUTTON) s << ssLeft;
  if (Keys & MK_RBUTTON) s << ssRight;
  if (Keys & MK_MBUTTON) s << ssMiddle;
  // Alt is missing from the key flags of a mouse message. A negative key state means that the key
  // is down at the moment of the call.
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

TShiftState KeyboardStateToShiftStateNow() { return KeyboardStateToShiftState(); }

bool IsAccel(Word VK, const String& Str) {
  const int n = Str.size();
  for (int i = 0; i < n - 1; ++i) {
    if (Str[i] != u'&') continue;
    // A doubled ampersand stands for a literal one, and both characters are skipped. In "Save &&
    // E&xit" the accelerator is therefore X; an ampersand at the very end marks nothing.
    if (Str[i + 1] == u'&') {
      ++i;
      continue;
    }
    const QChar c = Str[i + 1];
    // The virtual key of a Latin letter or digit equals its upper-case character code. The first
    // single ampersand decides the result, and later ones are not looked at.
    if (c.toUpper().unicode() == VK) return true;
    // The key of a Cyrillic accelerator is its Latin virtual key.
    return QtKeyToVK(0, Qt::NoModifier, QString(c)) == VK;
  }
  return false;
}

void NotifyControls(TWinControl* Control, Cardinal Msg) {
  if (!Control) return;
  for (Integer i = 0; i < Control->ControlCount(); ++i) {
    TControl* c = Control->Controls(i);
    c->Perform(Msg, 0, 0);
  }
}

// Lets the parent draw its background into the control's context. For a control at (30, 10) the
// origin moves by (-30, -10), so the parent's pixel (30, 10) lands on the control's (0, 0). Saving
// and restoring the context undoes the shift.
void PerformEraseBackground(TControl* Control, HDC DC) {
  if (!Control || !Control->Parent() || !DC) return;
  SaveDC(DC);
  TPoint org;
  GetViewportOrgEx(DC, &org);
  SetViewportOrgEx(DC, org.X - Control->Left(), org.Y - Control->Top(), nullptr);
  Control->Parent()->Perform(WM_ERASEBKGND, WPARAM(DC), LPARAM(DC));
  RestoreDC(DC, -1);
}

[[noreturn]] void RaiseNoParentWindow(const String& Name) {
  throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name));
}

// Starts with the control itself, so a form finds itself. With TopForm the search goes on to the
// outermost form; without it the nearest one is returned. The result is null when the chain holds
// no form.
TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
  TCustomForm* result = nullptr;
  for (TControl* c = Control; c; c = c->Parent()) {
    if (auto* f = dynamic_cast<TCustomForm*>(c)) {
      result = f;
      if (!TopForm) return f;
    }
  }
  return result;
}

// For callers that cannot work without a form: it raises an error naming the control where
// GetParentForm would return null.
TCustomForm* ValidParentForm(TControl* Control, bool TopForm) {
  TCustomForm* f = GetParentForm(Control, TopForm);
  if (!f) RaiseNoParentWindow(Control ? Control->Name() : String());
  return f;
}
