// Controls: the visual component classes of the framework and their window mechanics.
//
// How a control is built
// ----------------------
// TControl        a visual component with bounds in its parent's client area, a font, a colour, a text,
//                 visibility, mouse handling and message dispatch. It has no window of its own.
// TGraphicControl a windowless control (labels, bevels, speed buttons). Its parent paints it (Paint on
//                 Canvas, clipped to the control and with (0, 0) at its top-left corner) after painting
//                 itself, and routes the mouse messages that fall on it to it (a control that captured
//                 the mouse keeps receiving them until the button is released).
// TWinControl     a control with a window: a QWidget, its window handle (Handle(), an HWND that is the
//                 QWidget*). The window is created when the control first shows (its parent showing) or
//                 when Handle() is asked for: HandleNeeded -> CreateHandle -> CreateWnd -> CreateParams
//                 -> CreateWindowHandle -> CreateWidget. Child windows sit in the parent's client area.
// TCustomControl  a TWinControl that paints itself: override Paint() and draw on Canvas.
//
// Two kinds of windowed controls:
//  * custom-drawn: derive from TCustomControl; the window is the framework's own plain widget and the
//    control draws everything in Paint() (and, if it wants, in WM_ERASEBKGND / WM_NCPAINT handlers).
//  * native: derive from TWinControl (or TCustomControl) and override
//        QWidget* CreateWidget(const TCreateParams& Params) override { return new QLineEdit; }
//    The framework parents, places, shows, enables the widget and gives it the control's font. The
//    control keeps its state (text, items ...) in its own fields and gives it to a new widget in CreateWnd
//    (a window can be recreated: RecreateWnd). Native widgets see input only through the framework: a
//    key goes CN_KEYDOWN (menu short cuts, CM_CHILDKEY, dialog keys Tab/Enter/Esc/arrows unless
//    WM_GETDLGCODE wants them) -> WM_KEYDOWN (the form's KeyPreview, KeyDown/OnKeyDown; Key = 0 swallows
//    it) -> CN_CHAR/WM_CHAR (KeyPress/OnKeyPress; Key = 0 swallows, another character is typed instead)
//    -> the widget, when the message reaches DefaultHandler. Mouse messages, WM_PAINT, WM_CONTEXTMENU
//    and the focus messages reach the widget the same way (DefaultHandler); a handler that does not call
//    the inherited handling keeps the event from the widget. Text: answer WM_GETTEXT/WM_SETTEXT (or keep
//    the text in FText through the default handling, show it in the widget on CM_TEXTCHANGED and take
//    the widget's edits back with SetTextValue). No CN_COMMAND is generated: connect the widget's Qt
//    signals in CreateWidget. WM_GETDLGCODE answers DLGC_WANTARROWS | DLGC_WANTCHARS for Qt's editing
//    widgets (line and text edits, spin boxes, combo boxes, item views) unless the control answers itself.
//    Qt keeps clicks inside the window: a click a native widget ignores does not reach the parent control.
//
// Focus: a native widget takes the focus on a click as Qt's widgets do; a custom-drawn control that wants
// it calls SetFocus in MouseDown (as the platform's custom controls do). Tab, Shift+Tab and the arrow keys
// move between controls through the form (CM_DIALOGKEY, SelectNext), never through Qt's focus chain.
// Default and cancel buttons answer CM_DIALOGKEY for Enter and Esc (and set the form's ModalResult in
// Click); accelerators ("&Файл") answer CM_DIALOGCHAR.
//
// How messages reach a control
// ----------------------------
// Qt's events on a window (and on the native widget's own child widgets) become messages (WM_*, CM_*,
// records in Messages.h) sent to the control's WindowProc, a std::function that can be replaced to
// subclass a control, which by default calls the virtual WndProc(TMessage&). TControl::WndProc and
// TWinControl::WndProc do the framework's routing (focus, mouse capture, graphic children) and call
// Dispatch(&Message), which goes through the message maps (BEGIN_MESSAGE_MAP in Messages.h) of the class
// and its ancestors; unhandled messages end in DefaultHandler. Perform(Msg, WParam, LParam) sends a
// message straight to WindowProc. Exceptions that escape a handler of a Qt event are shown through
// Application->HandleException; Perform lets them through to its caller.
//
// How a descendant hooks in
// -------------------------
//  * virtual methods: Paint (TCustomControl/TGraphicControl), MouseDown/MouseMove/MouseUp, Click,
//    DblClick, DoMouseWheel/DoMouseWheelDown/DoMouseWheelUp, KeyDown/KeyPress/KeyUp (TWinControl; Key is
//    mutable), DoEnter/DoExit, Resize, CreateParams, CreateWnd, DestroyWnd, AlignControls,
//    AdjustClientRect, CanResize, CanAutoSize, SetBounds, Loaded, Notification ...
//  * message handlers: BEGIN_MESSAGE_MAP / MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus) /
//    END_MESSAGE_MAP(TBase), calling inherited::Dispatch(&Message) for the inherited handling;
//  * WndProc(TMessage&) for everything at once (call inherited::WndProc for the rest);
//  * events: OnClick, OnMouseDown ... std::function members named as the platform names them.
//
// Coordinates: Left/Top are in the parent's client coordinates; a control's client area starts at its
// client origin, inside BorderWidth, bevels, WS_BORDER / WS_EX_CLIENTEDGE edges and (forms) the menu bar.
// Forms have Width/Height of the whole window including the frame the window manager draws; the QWidget of
// a form is its client area (plus the menu bar).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Messages.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Sets.h"
#include "framework/rtl/System.h"
#include "framework/rtl/TypInfo.h"
#include "framework/rtl/Types.h"
#include "framework/rtl/WinApi.h"

class QWidget;
class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TDragObject;
class TDragImageList;
class THintWindow;
class TControlCanvas;

namespace controls_detail {
struct TWindowData;
class TBridge;
}  // namespace controls_detail

// ---- types ---------------------------------------------------------------------------------------------
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
ENUM_TYPEINFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
using TAlignSet = TSet<TAlign, 8>;

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
ENUM_TYPEINFO(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind, 8>;
inline const TAnchors AnchorAlign[] = {
    {akLeft, akTop},                     // alNone
    {akLeft, akTop, akRight},            // alTop
    {akLeft, akRight, akBottom},         // alBottom
    {akLeft, akTop, akBottom},           // alLeft
    {akRight, akTop, akBottom},          // alRight
    {akLeft, akTop, akRight, akBottom},  // alClient
    {akLeft, akTop}                      // alCustom
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
ENUM_TYPEINFO(TMouseButton, mbLeft, mbRight, mbMiddle)

// Cursors: indexes into Screen->Cursors.
using TCursor = SmallInt;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
// "crHandPoint" <-> crHandPoint for layouts and settings.
bool CursorToIdent(Integer Cursor, String& Ident);
bool IdentToCursor(const String& Ident, Integer& Cursor);
String CursorToString(TCursor Cursor);
TCursor StringToCursor(const String& S);
PTypeInfo TCursorTypeInfo();

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents,
  csNeedsBorderPaint,
  csParentBackground,
  csPannable,
  csAlignWithMargins,
  csGestures,
  csPaintBlackOpaqueOnGlass,
  csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleItem, 32>;

enum TControlStateItem {
  csLButtonDown,
  csClicked,
  csPalette,
  csReadingState,
  csAlignmentNeeded,
  csFocusing,
  csCreating,
  csPaintCopy,
  csCustomPaint,
  csDestroyingHandle,
  csDocking,
  csDesignerHide,
  csPanning,
  csRecreating,
  csAligning,
  csGlassPaint,
  csPrintClient
};
using TControlState = TSet<TControlStateItem, 32>;

enum TDragMode { dmManual, dmAutomatic };
ENUM_TYPEINFO(TDragMode, dmManual, dmAutomatic)
enum TDragKind { dkDrag, dkDock };
ENUM_TYPEINFO(TDragKind, dkDrag, dkDock)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };

// Border of controls and forms (controls use bsNone and bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
ENUM_TYPEINFO(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
ENUM_TYPEINFO(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
ENUM_TYPEINFO(TBevelEdge, beLeft, beTop, beRight, beBottom)
using TBevelEdges = TSet<TBevelEdge, 8>;
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
ENUM_TYPEINFO(TBevelKind, bkNone, bkTile, bkSoft, bkFlat)
using TBevelWidth = Integer;
using TBorderWidth = Integer;

enum TTabOrderDir { tdForward, tdBackward };

// ---- events ----------------------------------------------------------------------------------------
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, Char& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, const TPoint& MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
using TContextPopupEvent = std::function<void(TObject* Sender, const TPoint& MousePos, bool& Handled)>;
using TCanResizeEvent = std::function<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize)>;
using TConstrainedResizeEvent =
    std::function<void(TObject* Sender, Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight)>;

// ---- creation parameters ---------------------------------------------------------------------------
struct TWndClass {
  UINT style = 0;
  THandle hCursor = 0;
};
// Read and changed by CreateParams overrides; the window is made from them.
struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  Integer X = 0;
  Integer Y = 0;
  Integer Width = 0;
  Integer Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  TWndClass WindowClass;
  String WinClassName;
};

// ---- size constraints, margins -----------------------------------------------------------------------
using TConstraintSize = Integer;
class TSizeConstraints : public TPersistent {
  DECLARE_CLASS(TSizeConstraints, TPersistent)
 public:
  explicit TSizeConstraints(TControl* Control = nullptr);
  void Assign(TPersistent* Source) override;
  TConstraintSize MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(TConstraintSize Value);
  TConstraintSize MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(TConstraintSize Value);
  TConstraintSize MinHeight() const { return FMinHeight; }
  void SetMinHeight(TConstraintSize Value);
  TConstraintSize MinWidth() const { return FMinWidth; }
  void SetMinWidth(TConstraintSize Value);
  TControl* Control() const { return FControl; }
  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  TPersistent* GetOwner() const override;

 private:
  TControl* FControl;
  TConstraintSize FMaxHeight = 0;
  TConstraintSize FMaxWidth = 0;
  TConstraintSize FMinHeight = 0;
  TConstraintSize FMinWidth = 0;
};

// Space around a control aligned with margins (Margins, default 3) or inside a container (Padding, 0).
class TMargins : public TPersistent {
  DECLARE_CLASS(TMargins, TPersistent)
 public:
  explicit TMargins(TControl* Control = nullptr);
  void Assign(TPersistent* Source) override;
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value);
  Integer Top() const { return FTop; }
  void SetTop(Integer Value);
  Integer Right() const { return FRight; }
  void SetRight(Integer Value);
  Integer Bottom() const { return FBottom; }
  void SetBottom(Integer Value);
  void SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
  TControl* Control() const { return FControl; }
  TNotifyEvent OnChange;

 protected:
  virtual Integer DefaultValue() const { return 3; }
  virtual void Change();
  TPersistent* GetOwner() const override;
  void InitDefaults();

 private:
  TControl* FControl;
  Integer FLeft = 3;
  Integer FTop = 3;
  Integer FRight = 3;
  Integer FBottom = 3;
};

class TPadding : public TMargins {
  DECLARE_CLASS(TPadding, TMargins)
 public:
  explicit TPadding(TControl* Control = nullptr);

 protected:
  Integer DefaultValue() const override { return 0; }
};

// ---- hints -----------------------------------------------------------------------------------------
using THintWindowClass = TClass;  // a THintWindow descendant

// What CM_HINTSHOW hands to a control; it may change any field (Result non-zero cancels the hint).
struct THintInfo {
  TControl* HintControl = nullptr;
  THintWindowClass HintWindowClass = nullptr;
  TPoint HintPos;  // screen position of the hint window
  Integer HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;  // client coordinates of HintControl: the hint stays while the mouse is inside
  TPoint CursorPos;  // client coordinates of the mouse
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  String HintStr;
  void* HintData = nullptr;
};
using PHintInfo = THintInfo*;

// The first part of a hint "short|long" and the second (the whole hint when there is no "|").
String GetShortHint(const String& Hint);
String GetLongHint(const String& Hint);

// ---- TControl --------------------------------------------------------------------------------------
class TControl : public TComponent {
  DECLARE_CLASS(TControl, TComponent)
  PUBLISHED_ACCESS(TControl);

 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // ---- placement ----
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect BoundsRect() const { return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  void SetBoundsRect(const TRect& Rect) { SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()); }
  // The client area with (0, 0) at the client origin.
  TRect ClientRect() const { return GetClientRect(); }
  Integer ClientWidth() const { return ClientRect().Width(); }
  void SetClientWidth(Integer Value);
  Integer ClientHeight() const { return ClientRect().Height(); }
  void SetClientHeight(Integer Value);
  void SetClientSize(const TPoint& Value);
  // Screen position of the client origin.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& Point) const;
  TPoint ScreenToClient(const TPoint& Point) const;
  TRect ClientToScreen(const TRect& Rect) const;
  TRect ScreenToClient(const TRect& Rect) const;
  TPoint ClientToParent(const TPoint& Point, TWinControl* AParent = nullptr) const;
  TPoint ParentToClient(const TPoint& Point, TWinControl* AParent = nullptr) const;

  TAlign Align() const { return FAlign; }
  virtual void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  virtual void SetAnchors(const TAnchors& Value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }
  void SetConstraints(TSizeConstraints* Value);
  TMargins* Margins() const { return FMargins.get(); }
  void SetMargins(TMargins* Value);
  bool AlignWithMargins() const { return FControlStyle.Contains(csAlignWithMargins); }
  void SetAlignWithMargins(bool Value);
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  void BringToFront();
  void SendToBack();
  void SetZOrder(bool TopMost);

  // ---- visibility, state ----
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show();
  void Hide();
  // Visible and every parent up to the form visible.
  bool IsVisible() const;
  bool Enabled() const { return GetEnabled(); }
  void SetEnabled(bool Value) { DoSetEnabled(Value); }
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(const TControlStyle& Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(const TControlState& Value) { FControlState = Value; }

  // ---- appearance ----
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  String Caption() const { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }
  String Text() const { return GetText(); }
  void SetText(const String& Value);
  Integer GetTextLen() const;
  Integer GetTextBuf(String& Buffer, Integer BufSize) const;
  void SetTextBuf(const String& Buffer);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool Value);
  bool IsRightToLeft() const;
  bool UseRightToLeftAlignment() const;
  bool UseRightToLeftReading() const;
  bool UseRightToLeftScrollBar() const;
  Integer DrawTextBiDiModeFlags(Integer Flags) const;
  Integer DrawTextBiDiModeFlagsReadingOnly() const;

  // ---- hints, help, popup menu ----
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  const String& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const String& Value) { FHelpKeyword = Value; }
  THelpType HelpType() const { return FHelpType; }
  void SetHelpType(THelpType Value) { FHelpType = Value; }

  // ---- drag and drop ----
  TDragMode DragMode() const { return FDragMode; }
  virtual void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind Value) { FDragKind = Value; }
  // Starts dragging at once, or after the mouse moved Threshold pixels (-1: Mouse->DragThreshold).
  void BeginDrag(bool Immediate, Integer Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;

  // ---- messages ----
  TWndMethod WindowProc;
  LRESULT Perform(Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  template <class T>
  LRESULT Perform(Cardinal Msg, WPARAM WParam, T* LParam) {
    return Perform(Msg, WParam, reinterpret_cast<LPARAM>(LParam));
  }
  virtual void WndProc(TMessage& Message);
  void DefaultHandler(void* Message) override;
  void Dispatch(void* Message) override;

  // ---- painting ----
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }

  // ---- mouse ----
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);
  // Whether the mouse is over the control (between CM_MOUSEENTER and CM_MOUSELEAVE).
  bool MouseInClient() const { return FMouseInClient; }

  // ---- streaming and components ----
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override;
  void Loaded() override;
  void SetName(const String& NewName) override;
  // Reads the layouts' ExplicitLeft/Top/Width/Height and IsControl (not kept).
  void DefineProperties(TFiler* Filer) override;
  // Re-applies the anchors from the current bounds and parent size.
  void UpdateAnchorRules();
  // The control's text as the platform's GetText (through WM_GETTEXT).
  virtual String GetText() const;

  // ---- events ----
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TConstrainedResizeEvent OnConstrainedResize;
  TContextPopupEvent OnContextPopup;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

  // The framework calls these on a control (public so that the forms, the drag manager and descendants of
  // other classes can reach them).
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos);
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
  virtual void DoContextPopup(const TPoint& MousePos, bool& Handled);
  virtual TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  virtual void Resize();
  virtual void Changed();
  virtual bool GetEnabled() const { return FEnabled; }
  virtual void DoSetEnabled(bool Value);
  // A hit test for a point in client coordinates (CM_HITTEST); True by default.
  bool ControlHitTest(Integer X, Integer Y);
  // Asks the parent to re-align when the control is aligned or anchored.
  virtual void RequestAlign();

 protected:
  virtual void SetTextValue(const String& Value);
  virtual TRect GetClientRect() const;
  virtual void SetClientSizeInternal(Integer AWidth, Integer AHeight);
  virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
  virtual bool CanAutoSize(Integer& NewWidth, Integer& NewHeight);
  virtual void ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight);
  virtual void DoConstrainedResize(Integer& NewWidth, Integer& NewHeight);
  bool CheckNewSize(Integer& NewWidth, Integer& NewHeight);
  virtual void AdjustSize();
  void DoAutoSize();
  virtual void ConstraintsChanged();
  virtual void VisibleChanging() {}
  virtual void FontChanged();
  virtual void ColorChanged() {}
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  // Invalidates the control's area in its parent (graphic controls) or its window.
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  TCustomForm* GetParentFormOf() const;
  void SendCancelMode(TControl* Sender);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Mouse messages to MouseDown/MouseUp/Click: the platform's TControl handlers.
  void DoMouseDownMsg(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUpMsg(TWMMouse& Message, TMouseButton Button);

  // ---- message handlers of TControl ----
  void WMLButtonDown(TWMMouse& Message);
  void WMLButtonDblClk(TWMMouse& Message);
  void WMLButtonUp(TWMMouse& Message);
  void WMRButtonDown(TWMMouse& Message);
  void WMRButtonDblClk(TWMMouse& Message);
  void WMRButtonUp(TWMMouse& Message);
  void WMMButtonDown(TWMMouse& Message);
  void WMMButtonDblClk(TWMMouse& Message);
  void WMMButtonUp(TWMMouse& Message);
  void WMMouseMove(TWMMouse& Message);
  void WMMouseWheel(TWMMouseWheel& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void WMCancelMode(TWMCancelMode& Message);
  void WMWindowPosChanged(TWMWindowPosChanged& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMHitTest(TCMHitTest& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMMouseWheel(TCMMouseWheel& Message);
  void CMHintShow(TCMHintShow& Message);
  void CMDrag(TCMDrag& Message);
  void CMTextChanged(TMessage& Message) { (void)Message; }

  TWinControl* FParent = nullptr;
  Integer FLeft = 0;
  Integer FTop = 0;
  Integer FWidth = 0;
  Integer FHeight = 0;
  TControlStyle FControlStyle;
  TControlState FControlState;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentFont = true;
  bool FParentColor = true;
  bool FParentShowHint = true;
  bool FShowHint = false;
  bool FAutoSize = false;
  bool FParentBiDiMode = true;
  bool FMouseInClient = false;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TColor FColor = clWindow;
  TCursor FCursor = crDefault;
  String FText;
  String FHint;
  String FHelpKeyword;
  THelpType FHelpType = htContext;
  THelpContext FHelpContext = 0;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TDragMode FDragMode = dmManual;
  TDragKind FDragKind = dkDrag;
  TCursor FDragCursor = crDrag;
  TPopupMenu* FPopupMenu = nullptr;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TSizeConstraints> FConstraints;
  std::unique_ptr<TMargins> FMargins;

 private:
  friend class TWinControl;
  friend class controls_detail::TBridge;
  friend struct controls_detail::TWindowData;
  friend class TDragObject;
  void FontObjChanged(TObject* Sender);
  void ConstraintsObjChanged(TObject* Sender);
  void MarginsObjChanged(TObject* Sender);
  void UpdateBoundsFromAnchors(const TSize& OldParentSize, const TSize& NewParentSize);

  // Anchor bookkeeping: the bounds and the parent's client size they were taken against.
  TPoint FAnchorOrigin;
  TSize FAnchorSize;
  TSize FOriginalParentSize;
  bool FAnchorsValid = false;
  Integer FUpdatingBounds = 0;
};
using TControlClass = TClass;

// ---- TWinControl ----------------------------------------------------------------------------------------
class TWinControl : public TControl {
  DECLARE_CLASS(TWinControl, TControl)
  PUBLISHED_ACCESS(TWinControl);

 public:
  explicit TWinControl(TComponent* AOwner);
  // A control placed in a window that belongs to no framework control (ParentWindow).
  static TWinControl* CreateParented(TClass AClass, HWND ParentWindow);
  ~TWinControl() override;

  // ---- the window ----
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  // The window's QWidget (nullptr while there is none).
  QWidget* Widget() const { return FHandle; }
  // The widget children are placed on (the window itself unless a descendant says otherwise).
  virtual QWidget* ClientWidget() const { return FHandle; }
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value);
  void DestroyHandle();
  void RecreateWnd();
  void UpdateControlState();
  bool Showing() const { return FShowing; }
  // Window styles of the last CreateParams (WS_*, WS_EX_*, CS_*).
  DWORD WindowStyle() const { return FStyle; }
  DWORD WindowExStyle() const { return FExStyle; }
  UINT WindowClassStyle() const { return FClassStyle; }
  void SetWindowStyle(DWORD Style, DWORD ExStyle);

  // ---- children ----
  Integer ControlCount() const { return Integer(FControls.size()); }
  TControl* Controls(Integer Index) const;
  Integer WinControlCount() const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The child under a client point (topmost first); disabled ones with AllowDisabled, windowed ones with
  // AllowWinControls, grandchildren with AllLevels.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false,
                         bool AllLevels = false) const;
  TControl* FindChildControl(const String& ControlName) const;
  void GetTabOrderList(std::vector<TWinControl*>& List);
  void GetTabControlList(std::vector<TWinControl*>& List);
  void PaintTo(TCanvas* Canvas, Integer X, Integer Y);

  // ---- focus and tab order ----
  Integer TabOrder() const;
  void SetTabOrder(Integer Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  virtual bool CanFocus();
  virtual bool Focused() const;
  virtual void SetFocus();
  // Whether this control or a child window has the focus.
  bool ContainsFocus() const;
  void SelectFirst();
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);

  // ---- alignment ----
  void DisableAlign();
  void EnableAlign();
  bool AlignDisabled() const { return FAlignLevel > 0; }
  void Realign();
  void ScrollBy(Integer DeltaX, Integer DeltaY);

  // ---- appearance ----
  TBrush* Brush() const { return FBrush.get(); }
  TBorderWidth BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(TBorderWidth Value);
  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(const TBevelEdges& Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind Value);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth Value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value);
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value);
  bool ParentDoubleBuffered() const { return FParentDoubleBuffered; }
  void SetParentDoubleBuffered(bool Value);
  bool ParentBackground() const { return FControlStyle.Contains(csParentBackground); }
  void SetParentBackground(bool Value);
  TPadding* Padding() const { return FPadding.get(); }
  void SetPadding(TPadding* Value);
  bool UseDockManager() const { return false; }

  // ---- painting ----
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void PaintHandler(TWMPaint& Message);
  void PaintControls(HDC DC, TControl* First);

  // ---- events ----
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TPoint ClientOrigin() const override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(void* Message) override;
  void Dispatch(void* Message) override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;
  void DoSetEnabled(bool Value) override;
  void SetColor(TColor Value) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // "DesignSize": the client size the layout's anchored children were placed against.
  void DefineProperties(TFiler* Filer) override;
  void ReadState(TReader* Reader) override;
  bool HasDesignSize() const { return FHasDesignSize; }
  TSize DesignSize() const { return FDesignSize; }

  // Keyboard entry points (public for the forms and the key pipeline).
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(Char& Key);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void DoEnter();
  virtual void DoExit();
  bool DoKeyDown(TWMKey& Message);
  bool DoKeyPress(TWMKey& Message);
  bool DoKeyUp(TWMKey& Message);
  // Menu short cuts of the control's popup menu and of its form.
  bool IsMenuKey(TWMKey& Message);
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect);
  // Called when the window's client size changed (after the children were re-aligned).
  void NotifyClientSizeChanged();

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateHandle();
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  // The QWidget of the window; the default is the framework's plain custom-drawn widget.
  virtual QWidget* CreateWidget(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  // Paints the window's own content into DC (TCustomControl: Paint); the default lets a native widget
  // paint itself.
  virtual void PaintWindow(HDC DC);
  // Non-client insets inside the window (edges, bevels, border width, menu bar) left, top, right, bottom.
  virtual TRect GetNonClientInsets() const;
  // Draws the non-client area (edges and bevels) of a custom-drawn window.
  virtual void PaintNonClient(TCanvas* Canvas);
  TRect GetClientRect() const override;
  void SetClientSizeInternal(Integer AWidth, Integer AHeight) override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  void AdjustSize() override;
  void FontChanged() override;
  void ColorChanged() override;
  void ConstraintsChanged() override;
  virtual void ShowControl(TControl* AControl);
  virtual void UpdateShowing();
  virtual bool CustomAlignInsertBefore(TControl* C1, TControl* C2);
  virtual void CustomAlignPosition(TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                                   Integer& NewHeight, TRect& AlignRect);
  virtual void ControlsAligned() {}
  // A descendant that keeps its window's size (a form whose window manager resizes it) reports the real
  // client size here; the default uses the control's bounds.
  virtual void UpdateBounds();
  // Whether painting goes through Paint (custom-drawn) or the native widget.
  bool IsCustomPainted() const;
  void ApplyWidgetState();
  void CreateSubClass(TCreateParams& Params, const String& ControlClassName);

  // ---- message handlers of TWinControl ----
  void WMPaint(TWMPaint& Message);
  void WMEraseBkgnd(TWMEraseBkgnd& Message);
  void WMNCPaint(TWMNCPaint& Message);
  void WMSize(TWMSize& Message);
  void WMMove(TWMMove& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);
  void WMKeyDown(TWMKey& Message);
  void WMSysKeyDown(TWMKey& Message);
  void WMKeyUp(TWMKey& Message);
  void WMSysKeyUp(TWMKey& Message);
  void WMChar(TWMKey& Message);
  void WMSysChar(TWMKey& Message);
  void WMGetDlgCode(TWMGetDlgCode& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMNCHitTest(TWMNCHitTest& Message);
  void CNKeyDown(TWMKey& Message);
  void CNKeyUp(TWMKey& Message);
  void CNChar(TWMKey& Message);
  void CNSysKeyDown(TWMKey& Message);
  void CNSysChar(TWMKey& Message);
  void CMEnter(TCMEnter& Message);
  void CMExit(TCMExit& Message);
  void CMShowingChanged(TMessage& Message);
  void CMVisibleChangedWin(TMessage& Message);
  void CMChildKey(TCMChildKey& Message);
  void CMDialogKey(TCMDialogKey& Message);
  void CMDialogChar(TCMDialogChar& Message);
  void CMFocusChanged(TCMFocusChanged& Message);
  void CMCtl3DChanged(TMessage& Message);
  void CMRecreateWnd(TMessage& Message);
  void CMInvalidate(TMessage& Message);
  void CMColorChangedWin(TMessage& Message);
  void CMFontChangedWin(TMessage& Message);
  void CMCancelModeWin(TCMCancelMode& Message);

  bool IsControlMouseMsg(TWMMouse& Message);
  void AlignControl(TControl* AControl);

  QWidget* FHandle = nullptr;
  HWND FParentWindow = nullptr;
  std::vector<TControl*> FControls;    // all children in z-order, bottom first
  std::vector<TWinControl*> FTabList;  // windowed children in tab order
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPadding> FPadding;
  TBorderWidth FBorderWidth = 0;
  TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
  TBevelCut FBevelInner = bvRaised;
  TBevelCut FBevelOuter = bvLowered;
  TBevelKind FBevelKind = bkNone;
  TBevelWidth FBevelWidth = 1;
  Integer FAlignLevel = 0;
  Integer FTabOrderPending = -1;
  bool FShowing = false;
  bool FTabStop = false;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  bool FDoubleBuffered = false;
  bool FParentDoubleBuffered = true;
  bool FCustomWidget = true;  // the window is the framework's own widget
  bool FHasDesignSize = false;
  TSize FDesignSize;
  DWORD FStyle = 0;  // window styles of the last CreateParams
  DWORD FExStyle = 0;
  UINT FClassStyle = 0;

 private:
  friend class TControl;
  friend class controls_detail::TBridge;
  friend struct controls_detail::TWindowData;
  friend class TCustomForm;
  void Insert(TControl* AControl);
  void Remove(TControl* AControl);
  void DoAlign(TAlign AAlign, TControl* AControl, TRect& Rect);
  void UpdateChildWidgetGeometry(TControl* Child);
  void SetWidgetGeometry();
  void FixupTabList();
  TControl* FindControlWithCapture() const;
  bool FAlignPending = false;
};

// ---- TCustomControl / TGraphicControl ----------------------------------------------------------------
// Canvas of a control: drawing in Paint reaches the window; outside a paint it measures (drawings there
// are not shown).
class TControlCanvas : public TCanvas {
  DECLARE_CLASS(TControlCanvas, TCanvas)
 public:
  TControlCanvas() = default;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value) { FControl = Value; }
  void UpdateTextFlags();

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl = nullptr;
  QImage FScratch;
};

class TCustomControl : public TWinControl {
  DECLARE_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return FCanvas.get(); }
  virtual void Paint();
  TNotifyEvent OnPaint;

 protected:
  void PaintWindow(HDC DC) override;
  void FontChanged() override;

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

class TGraphicControl : public TControl {
  DECLARE_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return FCanvas.get(); }
  virtual void Paint();
  // Paints the control into DC (its parent's canvas, set up for the control) ; called by the parent.
  void PaintTo(HDC DC);
  void Dispatch(void* Message) override;

 protected:
  void FontChanged() override;
  void WMPaint(TWMPaint& Message);

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

// ---- hints -------------------------------------------------------------------------------------------------
// The hint window: a tool window that never takes the focus, painted with Application->HintColor.
class THintWindow : public TCustomControl {
  DECLARE_CLASS(THintWindow, TCustomControl)
 public:
  explicit THintWindow(TComponent* AOwner);
  // Shows Hint at Rect (screen coordinates).
  virtual void ActivateHint(const TRect& Rect, const String& AHint);
  virtual void ActivateHintData(const TRect& Rect, const String& AHint, void* AData);
  // The size needed for Hint, at most MaxWidth wide, with (0, 0) at the top-left.
  virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData);
  virtual bool IsHintMsg(TMsg& Msg);
  void ReleaseHandle();
  void Paint() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void NCPaint(TCanvas* Canvas);
  void PaintNonClient(TCanvas* Canvas) override;
  TRect GetNonClientInsets() const override;
};

// ---- drag and drop --------------------------------------------------------------------------------------
struct TDragRec {
  TPoint Pos;
  TDragObject* Source = nullptr;
  void* Target = nullptr;  // the control under the mouse
  bool Docking = false;
};

class TDragObject : public TObject {
  DECLARE_CLASS(TDragObject, TObject)
 public:
  TDragObject() = default;
  ~TDragObject() override;
  // The cursor for a target that accepts (crDrag) or refuses (crNoDrop) the drop.
  virtual TCursor GetDragCursor(bool Accepted, Integer X, Integer Y);
  virtual String GetName();
  virtual void Finished(TObject* Target, Integer X, Integer Y, bool Accepted);
  virtual void EndDrag(TObject* Target, Integer X, Integer Y);
  virtual HWND GetDragImageHandle() { return nullptr; }
  TPoint DragPos() const { return FDragPos; }
  void SetDragPos(const TPoint& Value) { FDragPos = Value; }
  HWND DragTargetHandle() const { return FDragHandle; }
  void* DragTarget() const { return FDragTarget; }
  bool Dropped() const { return FDropped; }
  bool Cancelling() const { return FCancelling; }
  bool AlwaysShowDragImages() const { return FAlwaysShowDragImages; }
  void SetAlwaysShowDragImages(bool Value) { FAlwaysShowDragImages = Value; }
  // Freed by the framework when the drag ends (objects that OnStartDrag created with AutoFree).
  bool AutoFree() const { return FAutoFree; }
  void SetAutoFree(bool Value) { FAutoFree = Value; }

 private:
  friend class controls_detail::TBridge;
  TPoint FDragPos;
  HWND FDragHandle = nullptr;
  void* FDragTarget = nullptr;
  bool FDropped = false;
  bool FCancelling = false;
  bool FAlwaysShowDragImages = false;
  bool FAutoFree = false;
};
using TDragObjectEx = TDragObject;

class TBaseDragControlObject : public TDragObject {
  DECLARE_CLASS(TBaseDragControlObject, TDragObject)
 public:
  explicit TBaseDragControlObject(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value) { FControl = Value; }
  void EndDrag(TObject* Target, Integer X, Integer Y) override;

 private:
  TControl* FControl;
};

class TDragControlObject : public TBaseDragControlObject {
  DECLARE_CLASS(TDragControlObject, TBaseDragControlObject)
 public:
  explicit TDragControlObject(TControl* AControl) : TBaseDragControlObject(AControl) {}
  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
};
using TDragControlObjectEx = TDragControlObject;

// The drag in progress (nullptr when none) and the control the mouse drags over.
TDragObject* DragObject();
// The control under a screen point that takes drops (windowed or graphic); Handle receives its window.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// Cancels a drag in progress (as Esc does).
void CancelDrag();

// ---- mouse --------------------------------------------------------------------------------------------------
class TMouse : public TObject {
  DECLARE_CLASS(TMouse, TObject)
 public:
  TPoint CursorPos() const;
  void SetCursorPos(const TPoint& Value);
  HWND Capture() const;
  void SetCapture(HWND Value);
  bool DragImmediate() const { return FDragImmediate; }
  void SetDragImmediate(bool Value) { FDragImmediate = Value; }
  Integer DragThreshold() const { return FDragThreshold; }
  void SetDragThreshold(Integer Value) { FDragThreshold = Value; }
  bool MousePresent() const { return true; }
  bool WheelPresent() const { return true; }
  Integer WheelScrollLines() const { return 3; }
  // The control under the mouse (graphic controls included), as CM_MOUSEENTER reported it.
  TControl* Control() const;

 private:
  bool FDragImmediate = true;
  Integer FDragThreshold = 5;
};
TMouse* Mouse();

// ---- free routines ------------------------------------------------------------------------------------------
// The control whose window is Handle (nullptr for other windows).
TWinControl* FindControl(HWND Handle);
// The control whose window (or one of its child widgets) is Widget.
TWinControl* FindControlOfWidget(QWidget* Widget);
// The framework control under a screen point (the deepest windowed control).
TWinControl* FindControlAtPos(const TPoint& Pos);
// The control that has the mouse captured (graphic controls included) and the capture's setter.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The top-level form of a control (TopForm: the outermost; else the first form up the parent chain).
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
// As GetParentForm; EInvalidOperation "Control '%s' has no parent window" when there is none.
TCustomForm* ValidParentForm(TControl* Control, bool TopForm = true);
// Mouse-message key flags to a shift state and back.
TShiftState KeysToShiftState(Word Keys);
TShiftState KeyboardStateToShiftStateNow();
// Whether a character is the accelerator of a caption ("&Файл" and 'Ф').
bool IsAccel(Word VK, const String& Str);
// Sends Msg to every control of Control's window tree (Control included unless it is a form's root).
void NotifyControls(TWinControl* Control, Cardinal Msg);
// Whether the framework's new-style controls are on (always true here).
extern bool NewStyleControls;
// Applies the framework's paint of an HWND now (the same as UpdateWindow).
void PerformEraseBackground(TControl* Control, HDC DC);
// "Control '%s' has no parent window"
[[noreturn]] void RaiseNoParentWindow(const String& Name);
