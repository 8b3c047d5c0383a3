// Published properties of the windowing classes (what layouts stream) and their extra layout data; forms,
// menus, timers and dialogs in FormsPublish.cpp.
#include "framework/controls/Controls.h"
#include "framework/controls/CustomHints.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Touch.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"

// Lists, class by class, the properties and events that layouts stream, each with its getter,
// setter and the rule that decides whether a value needs storing. Fixed defaults serve plain
// values, while values that can come from the parent use the Is...Stored predicates. The
// DefineProperties methods add layout entries that have no published property, and
// TWinControl::ReadState holds alignment back while children are being read.
PUBLISHED_BEGIN(TSizeConstraints)
  PUBLISH_PROPERTY(MaxHeight, &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  PUBLISH_PROPERTY(MaxWidth, &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  PUBLISH_PROPERTY(MinHeight, &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  PUBLISH_PROPERTY(MinWidth, &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TMargins)
  PUBLISH_PROPERTY(Left, &TMargins::Left, &TMargins::SetLeft).Default(3);
  // The margins start at 3, unlike the padding below, which starts at 0. DoAlign in
  // ControlsWin.cpp uses them only for controls with AlignWithMargins set.
  PUBLISH_PROPERTY(Top, &TMargins::Top, &TMargins::SetTop).Default(3);
  PUBLISH_PROPERTY(Right, &TMargins::Right, &TMargins::SetRight).Default(3);
  PUBLISH_PROPERTY(Bottom, &TMargins::Bottom, &TMargins::SetBottom).Default(3);
PUBLISHED_END

PUBLISHED_BEGIN(TPadding)
  PUBLISH_PROPERTY(Left, &TPadding::Left, &TPadding::SetLeft).Default(0);
  PUBLISH_PROPERTY(Top, &TPadding::Top, &TPadding::SetTop).Default(0);
  PUBLISH_PROPERTY(Right, &TPadding::Right, &TPadding::SetRight).Default(0);
  PUBLISH_PROPERTY(Bottom, &TPadding::Bottom, &TPadding::SetBottom).Default(0);
PUBLISHED_END

namespace {
// The predicates tie a value to its Parent... flag: while the flag is on, the value comes from the
// parent and is not stored. Storing it would freeze the inherited value, because setters such as
// SetCtl3D switch the flag off.
bool IsFontStored(TControl* C) { return !C->ParentFont(); }
bool IsColorStored(TControl* C) { return !C->ParentColor(); }
bool IsShowHintStored(TControl* C) { return !C->ParentShowHint(); }
bool IsBiDiModeStored(TControl* C) { return !C->ParentBiDiMode(); }
bool IsCtl3DStored(TWinControl* C) { return !C->ParentCtl3D(); }
bool IsDoubleBufferedStored(TWinControl* C) { return !C->ParentDoubleBuffered(); }
// A tab order is a position in the parent's tab list, so it means nothing for a control without a
// parent.
bool IsTabOrderStored(TWinControl* C) { return C->Parent() != nullptr; }
}  // namespace

// The properties common to all controls; descendants publish Caption/Text and the like themselves.
PUBLISHED_BEGIN(TControl)
  PUBLISH_PROPERTY(Left, &TControl::Left, &TControl::SetLeft).NoDefault();
  PUBLISH_PROPERTY(Top, &TControl::Top, &TControl::SetTop).NoDefault();
  PUBLISH_PROPERTY(Width, &TControl::Width, &TControl::SetWidth).NoDefault();
  PUBLISH_PROPERTY(Height, &TControl::Height, &TControl::SetHeight).NoDefault();
  PUBLISH_PROPERTY(Align, &TControl::Align, &TControl::SetAlign).Default(alNone);
  PUBLISH_PROPERTY(AlignWithMargins, &TControl::AlignWithMargins, &TControl::SetAlignWithMargins).Default(false);
  // Left and top are also the anchors that TWinControl::DefineProperties treats as plain; any
  // other set makes the parent's design size matter.
  PUBLISH_PROPERTY(Anchors, &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
  PUBLISH_PROPERTY(BiDiMode, &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&IsBiDiModeStored);
  // Color is a plain number to the compiler, so its type information is given by hand; Cursor and
  // DragCursor do the same.
  PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored);
  PUBLISH_PROPERTY(Constraints, &TControl::Constraints, &TControl::SetConstraints);
  PUBLISH_PROPERTY(Cursor, &TControl::Cursor, &TControl::SetCursor).Type(TCursorTypeInfo()).Default(crDefault);
  // CustomHint, ParentCustomHint and Touch are reached through free functions instead of members
  // of TControl.
  PUBLISH_PROPERTY(CustomHint, &ControlCustomHint, &SetControlCustomHint);
  PUBLISH_PROPERTY(DragCursor, &TControl::DragCursor, &TControl::SetDragCursor).Type(TCursorTypeInfo()).Default(crDrag);
  PUBLISH_PROPERTY(DragKind, &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
  PUBLISH_PROPERTY(DragMode, &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  PUBLISH_PROPERTY(Enabled, &TControl::Enabled, &TControl::SetEnabled).Default(true);
  PUBLISH_PROPERTY(Font, &TControl::Font, &TControl::SetFont).Stored(&IsFontStored);
  PUBLISH_PROPERTY(HelpType, &TControl::HelpType, &TControl::SetHelpType).Default(htContext);
  PUBLISH_PROPERTY(HelpKeyword, &TControl::HelpKeyword, &TControl::SetHelpKeyword);
  PUBLISH_PROPERTY(HelpContext, &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
  PUBLISH_PROPERTY(Hint, &TControl::Hint, &TControl::SetHint);
  PUBLISH_PROPERTY(Margins, &TControl::Margins, &TControl::SetMargins);
  PUBLISH_PROPERTY(ParentBiDiMode, &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
  PUBLISH_PROPERTY(ParentColor, &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  PUBLISH_PROPERTY(ParentCustomHint, &ControlParentCustomHint, &SetControlParentCustomHint).Default(true);
  PUBLISH_PROPERTY(ParentFont, &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  PUBLISH_PROPERTY(ParentShowHint, &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  PUBLISH_PROPERTY(PopupMenu, &TControl::PopupMenu, &TControl::SetPopupMenu);
  PUBLISH_PROPERTY(ShowHint, &TControl::ShowHint, &TControl::SetShowHint).Stored(&IsShowHintStored);
  PUBLISH_PROPERTY(Touch, &ControlTouch, &SetControlTouch);
  PUBLISH_PROPERTY(Visible, &TControl::Visible, &TControl::SetVisible).Default(true);
  PUBLISH_EVENT(OnClick);
  PUBLISH_EVENT(OnDblClick);
  PUBLISH_EVENT(OnMouseDown);
  PUBLISH_EVENT(OnMouseMove);
  PUBLISH_EVENT(OnMouseUp);
  PUBLISH_EVENT(OnMouseEnter);
  PUBLISH_EVENT(OnMouseLeave);
  PUBLISH_EVENT(OnMouseWheel);
  PUBLISH_EVENT(OnMouseWheelDown);
  PUBLISH_EVENT(OnMouseWheelUp);
  PUBLISH_EVENT(OnResize);
  PUBLISH_EVENT(OnCanResize);
  PUBLISH_EVENT(OnConstrainedResize);
  PUBLISH_EVENT(OnContextPopup);
  PUBLISH_EVENT(OnDragOver);
  PUBLISH_EVENT(OnDragDrop);
  PUBLISH_EVENT(OnStartDrag);
  PUBLISH_EVENT(OnEndDrag);
PUBLISHED_END

PUBLISHED_BEGIN(TWinControl)
  PUBLISH_PROPERTY(BevelEdges, &TWinControl::BevelEdges, &TWinControl::SetBevelEdges)
      .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
  PUBLISH_PROPERTY(BevelInner, &TWinControl::BevelInner, &TWinControl::SetBevelInner).Default(bvRaised);
  PUBLISH_PROPERTY(BevelOuter, &TWinControl::BevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered);
  PUBLISH_PROPERTY(BevelKind, &TWinControl::BevelKind, &TWinControl::SetBevelKind).Default(bkNone);
  PUBLISH_PROPERTY(BevelWidth, &TWinControl::BevelWidth, &TWinControl::SetBevelWidth).Default(1);
  PUBLISH_PROPERTY(BorderWidth, &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
  PUBLISH_PROPERTY(Ctl3D, &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&IsCtl3DStored);
  PUBLISH_PROPERTY(DoubleBuffered, &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered)
      .Stored(&IsDoubleBufferedStored);
  PUBLISH_PROPERTY(Padding, &TWinControl::Padding, &TWinControl::SetPadding);
  PUBLISH_PROPERTY(ParentBackground, &TWinControl::ParentBackground, &TWinControl::SetParentBackground).NoDefault();
  PUBLISH_PROPERTY(ParentCtl3D, &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
  PUBLISH_PROPERTY(ParentDoubleBuffered, &TWinControl::ParentDoubleBuffered, &TWinControl::SetParentDoubleBuffered)
      .Default(true);
  // While a layout loads, SetTabOrder only remembers the number; FixupTabList sorts the siblings
  // once they are all there.
  PUBLISH_PROPERTY(TabOrder, &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(&IsTabOrderStored).NoDefault();
  PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  PUBLISH_EVENT(OnEnter);
  PUBLISH_EVENT(OnExit);
  PUBLISH_EVENT(OnKeyDown);
  PUBLISH_EVENT(OnKeyPress);
  PUBLISH_EVENT(OnKeyUp);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomControl)
  PUBLISH_EVENT(OnPaint);
PUBLISHED_END

PUBLISHED_BEGIN(TControlScrollBar)
  PUBLISH_PROPERTY(Increment, &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
  PUBLISH_PROPERTY(Margin, &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
  PUBLISH_PROPERTY(Position, &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
  PUBLISH_PROPERTY(Range, &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
  PUBLISH_PROPERTY(Tracking, &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false);
  PUBLISH_PROPERTY(Visible, &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TScrollingWinControl)
  PUBLISH_PROPERTY(AutoScroll, &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(true);
  PUBLISH_PROPERTY(HorzScrollBar, &TScrollingWinControl::HorzScrollBar, &TScrollingWinControl::SetHorzScrollBar);
  PUBLISH_PROPERTY(VertScrollBar, &TScrollingWinControl::VertScrollBar, &TScrollingWinControl::SetVertScrollBar);
PUBLISHED_END

// ---- layout data ------------------------------------------------------------------------------------------------
void TControl::DefineProperties(TFiler* Filer) {
  // The inherited entries are defined first, and TWinControl does the same with this method, so
  // each level only adds its own.
  TComponent::DefineProperties(Filer);
  // Bounds before a resize by alignment or anchors; kept by designers, not needed at run time.
  auto skipInt = [](TReader* R) { R->ReadInteger(); };
  // The value has to be read although it is dropped, or the reader would stand before it when it
  // looks for the next property. With no writer and a false flag these entries are never written
  // back.
  for (const char* name : {"ExplicitLeft", "ExplicitTop", "ExplicitWidth", "ExplicitHeight"})
    Filer->DefineProperty(QString::fromLatin1(name), skipInt, nullptr, false);
  Filer->DefineProperty(
      QStringLiteral("IsControl"), [](TReader* R) { R->ReadBoolean(); }, nullptr, false);
}

void TWinControl::DefineProperties(TFiler* Filer) {
  TControl::DefineProperties(Filer);
  // True when at least one unaligned child has anchors other than left and top. A child anchored
  // left, top and right makes DesignSize worth writing; children that are all aligned, or anchored
  // only left and top, do not.
  bool anchored = false;
  for (TControl* c : FControls)
    anchored = anchored || (c->Align() == alNone && !(c->Anchors() == TAnchors{akLeft, akTop}));
  Filer->DefineProperty(
      QStringLiteral("DesignSize"),
      [this](TReader* R) {
        // Reads the list in the order the writer below produces it: begin, width, height, end.
        // FHasDesignSize is what tells a size that was read from a control that never had one.
        R->ReadListBegin();
        const Integer w = R->ReadInteger();
        const Integer h = R->ReadInteger();
        R->ReadListEnd();
        FDesignSize = TSize(w, h);
        FHasDesignSize = true;
      },
      [this](TWriter* W) {
        // The client size is written, not the outer size, because anchors are worked out against
        // the client area.
        const TRect c = ClientRect();
        W->WriteListBegin();
        W->WriteInteger(c.Width());
        W->WriteInteger(c.Height());
        W->WriteListEnd();
      },
      anchored);
}

// Each child read from the layout would otherwise start its own alignment pass against siblings
// that are not there yet. The guard lowers the level again even when reading throws, so alignment
// cannot stay switched off; EnableAlign then runs one pass if one was asked for, or leaves it to
// Loaded while csLoading is set.
void TWinControl::ReadState(TReader* Reader) {
  DisableAlign();
  auto Cleanup = ScopeGuard([&] { EnableAlign(); });
  TControl::ReadState(Reader);
}
