// Window-level services of the framework: the typed message records that message handlers receive, the
// posted-message queue (PostMessage / SendMessage / PeekMessage / GetMessage), timers, keyboard and mouse
// state, window functions over window handles, system metrics, carets, cursors and monitors.
//
// Window handles (HWND) are the QWidget* of a TWinControl's window, of a window made by AllocateHWnd, of
// the application's hidden window (Application->Handle) or of a message box. Messages posted to a window
// wait in one queue of the main thread and are dispatched through Qt's event loop, in the order they were
// posted; PostMessage may be called from any thread. A message whose window is gone by the time it is
// dispatched is dropped, as the platform does.
//
// Typed message records: every record is a TMessage with accessors for its packed fields, so a handler
// receives `TWMKey& Message` and reads `Message.CharCode()`, writes `Message.SetCharCode(0)` or
// `Message.Result = 1`, and hands the same object on (`inherited::Dispatch(&Message)`).
#pragma once

#include <functional>

#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/System.h"
#include "framework/rtl/Types.h"
#include "framework/rtl/WinApi.h"

class QWidget;
class TControl;
class TWinControl;
struct THintInfo;
struct TDragRec;

using UINT_PTR = std::uintptr_t;
using HMENU = void*;
using HMONITOR = void*;
using HINSTANCE = THandle;
using ATOM = Word;
using SHORT = SmallInt;

// Reflected messages WinApi.h does not list.
constexpr Cardinal CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;

// ---- message filters and queue status --------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// ---- window styles, class styles ---------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_GLOBALCLASS = 0x4000;
constexpr UINT CS_DROPSHADOW = 0x00020000;

// GetWindowLong / SetWindowLong
constexpr Integer GWL_WNDPROC = -4;
constexpr Integer GWL_HINSTANCE = -6;
constexpr Integer GWL_HWNDPARENT = -8;
constexpr Integer GWL_ID = -12;
constexpr Integer GWL_STYLE = -16;
constexpr Integer GWL_EXSTYLE = -20;
constexpr Integer GWL_USERDATA = -21;

// ShowWindow
constexpr Integer SW_HIDE = 0;
constexpr Integer SW_SHOWNORMAL = 1;
constexpr Integer SW_NORMAL = 1;
constexpr Integer SW_SHOWMINIMIZED = 2;
constexpr Integer SW_SHOWMAXIMIZED = 3;
constexpr Integer SW_MAXIMIZE = 3;
constexpr Integer SW_SHOWNOACTIVATE = 4;
constexpr Integer SW_SHOW = 5;
constexpr Integer SW_MINIMIZE = 6;
constexpr Integer SW_SHOWMINNOACTIVE = 7;
constexpr Integer SW_SHOWNA = 8;
constexpr Integer SW_RESTORE = 9;
constexpr Integer SW_SHOWDEFAULT = 10;

// SetWindowPos
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// RedrawWindow / ScrollWindowEx
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// ---- system metrics ------------------------------------------------------------------------------------
constexpr Integer SM_CXSCREEN = 0;
constexpr Integer SM_CYSCREEN = 1;
constexpr Integer SM_CXVSCROLL = 2;
constexpr Integer SM_CYHSCROLL = 3;
constexpr Integer SM_CYCAPTION = 4;
constexpr Integer SM_CXBORDER = 5;
constexpr Integer SM_CYBORDER = 6;
constexpr Integer SM_CXDLGFRAME = 7;
constexpr Integer SM_CYDLGFRAME = 8;
constexpr Integer SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr Integer SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr Integer SM_CYVTHUMB = 9;
constexpr Integer SM_CXHTHUMB = 10;
constexpr Integer SM_CXICON = 11;
constexpr Integer SM_CYICON = 12;
constexpr Integer SM_CXCURSOR = 13;
constexpr Integer SM_CYCURSOR = 14;
constexpr Integer SM_CYMENU = 15;
constexpr Integer SM_CXFULLSCREEN = 16;
constexpr Integer SM_CYFULLSCREEN = 17;
constexpr Integer SM_CYVSCROLL = 20;
constexpr Integer SM_CXHSCROLL = 21;
constexpr Integer SM_SWAPBUTTON = 23;
constexpr Integer SM_CXMIN = 28;
constexpr Integer SM_CYMIN = 29;
constexpr Integer SM_CXSIZE = 30;
constexpr Integer SM_CYSIZE = 31;
constexpr Integer SM_CXFRAME = 32;
constexpr Integer SM_CYFRAME = 33;
constexpr Integer SM_CXSIZEFRAME = SM_CXFRAME;
constexpr Integer SM_CYSIZEFRAME = SM_CYFRAME;
constexpr Integer SM_CXDOUBLECLK = 36;
constexpr Integer SM_CYDOUBLECLK = 37;
constexpr Integer SM_CXEDGE = 45;
constexpr Integer SM_CYEDGE = 46;
constexpr Integer SM_CXSMICON = 49;
constexpr Integer SM_CYSMICON = 50;
constexpr Integer SM_CYSMCAPTION = 51;
constexpr Integer SM_CXSMSIZE = 52;
constexpr Integer SM_CYSMSIZE = 53;
constexpr Integer SM_CXMENUSIZE = 54;
constexpr Integer SM_CYMENUSIZE = 55;
constexpr Integer SM_CXDRAG = 68;
constexpr Integer SM_CYDRAG = 69;
constexpr Integer SM_CXMENUCHECK = 71;
constexpr Integer SM_CYMENUCHECK = 72;
constexpr Integer SM_MOUSEWHEELPRESENT = 75;
constexpr Integer SM_XVIRTUALSCREEN = 76;
constexpr Integer SM_YVIRTUALSCREEN = 77;
constexpr Integer SM_CXVIRTUALSCREEN = 78;
constexpr Integer SM_CYVIRTUALSCREEN = 79;
constexpr Integer SM_CMONITORS = 80;
constexpr Integer SM_CXPADDEDBORDER = 92;

// SystemParametersInfo
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
constexpr UINT SPI_GETMENUSHOWDELAY = 0x006A;
constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;

// Monitors
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  TRect rcMonitor;
  TRect rcWork;
  DWORD dwFlags = 0;
};
using TMonitorInfo = MONITORINFO;

// MessageBeep
constexpr UINT MB_ICONBEEP = 0xFFFFFFFF;

// ---- edit-control messages and notifications (answered by the edit controls) -------------------------
constexpr Cardinal EM_GETSEL = 0x00B0;
constexpr Cardinal EM_SETSEL = 0x00B1;
constexpr Cardinal EM_GETRECT = 0x00B2;
constexpr Cardinal EM_SETRECT = 0x00B3;
constexpr Cardinal EM_SCROLL = 0x00B5;
constexpr Cardinal EM_LINESCROLL = 0x00B6;
constexpr Cardinal EM_SCROLLCARET = 0x00B7;
constexpr Cardinal EM_GETMODIFY = 0x00B8;
constexpr Cardinal EM_SETMODIFY = 0x00B9;
constexpr Cardinal EM_GETLINECOUNT = 0x00BA;
constexpr Cardinal EM_LINEINDEX = 0x00BB;
constexpr Cardinal EM_LINELENGTH = 0x00C1;
constexpr Cardinal EM_REPLACESEL = 0x00C2;
constexpr Cardinal EM_GETLINE = 0x00C4;
constexpr Cardinal EM_LIMITTEXT = 0x00C5;
constexpr Cardinal EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr Cardinal EM_CANUNDO = 0x00C6;
constexpr Cardinal EM_UNDO = 0x00C7;
constexpr Cardinal EM_LINEFROMCHAR = 0x00C9;
constexpr Cardinal EM_SETPASSWORDCHAR = 0x00CC;
constexpr Cardinal EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr Cardinal EM_SETREADONLY = 0x00CF;
constexpr Cardinal EM_GETLIMITTEXT = 0x00D5;
constexpr Cardinal EM_POSFROMCHAR = 0x00D6;
constexpr Cardinal EM_CHARFROMPOS = 0x00D7;
constexpr Word EN_SETFOCUS = 0x0100;
constexpr Word EN_KILLFOCUS = 0x0200;
constexpr Word EN_CHANGE = 0x0300;
constexpr Word EN_UPDATE = 0x0400;
constexpr Word EN_MAXTEXT = 0x0501;
constexpr Word BN_CLICKED = 0;

// ---- cursors -----------------------------------------------------------------------------------------
// A cursor handle: a Qt cursor (a standard shape or a picture with its hot spot).
struct TCursorHandle;
using HCURSOR = TCursorHandle*;
using HICON = void*;
// Standard cursor identifiers for LoadCursor(0, IDC_...).
constexpr Integer IDC_ARROW = 32512;
constexpr Integer IDC_IBEAM = 32513;
constexpr Integer IDC_WAIT = 32514;
constexpr Integer IDC_CROSS = 32515;
constexpr Integer IDC_UPARROW = 32516;
constexpr Integer IDC_SIZENWSE = 32642;
constexpr Integer IDC_SIZENESW = 32643;
constexpr Integer IDC_SIZEWE = 32644;
constexpr Integer IDC_SIZENS = 32645;
constexpr Integer IDC_SIZEALL = 32646;
constexpr Integer IDC_NO = 32648;
constexpr Integer IDC_HAND = 32649;
constexpr Integer IDC_APPSTARTING = 32650;
constexpr Integer IDC_HELP = 32651;

// ---- the queue's message --------------------------------------------------------------------------------
struct TMsg {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  TPoint pt;
};
using MSG = TMsg;

// A message procedure of a window made by AllocateHWnd, and the form of WindowProc.
using TWndMethod = std::function<void(TMessage& Message)>;
using TIMERPROC = void (*)(HWND Wnd, UINT Msg, UINT_PTR IDEvent, DWORD Time);

// ---- typed message records ------------------------------------------------------------------------------
// Records add accessors only (no data), so a TMessage& is viewed as any of them.
template <class R>
inline R& MessageAs(TMessage& Message) {
  static_assert(sizeof(R) == sizeof(TMessage), "message records carry no data of their own");
  return static_cast<R&>(Message);
}

struct TWMNoParams : TMessage {};
using TWMCancelMode = TWMNoParams;
using TWMClose = TWMNoParams;
using TWMDestroy = TWMNoParams;
using TWMQueryEndSession = TWMNoParams;
using TCMEnter = TWMNoParams;
using TCMExit = TWMNoParams;
using TCMActivate = TWMNoParams;
using TCMDeactivate = TWMNoParams;

// WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR, CN_KEYDOWN, CM_DIALOGKEY, CM_WANTSPECIALKEY ...
struct TWMKey : TMessage {
  Word CharCode() const { return LoWord(WParam); }
  void SetCharCode(Word Value) { WParam = Value; }
  LongInt KeyData() const { return LongInt(LParam); }
  void SetKeyData(LongInt Value) { LParam = Value; }
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMSysChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysKeyUp = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

// Mouse button and move messages: client coordinates, signed 16 bits each.
struct TWMMouse : TMessage {
  Word Keys() const { return LoWord(WParam); }
  void SetKeys(Word Value) { WParam = Value; }
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
  TSmallPoint Pos() const { return TSmallPoint{XPos(), YPos()}; }
  void SetPos(const TSmallPoint& P) { LParam = MAKELPARAM(Word(P.x), Word(P.y)); }
  void SetPos(Integer X, Integer Y) { LParam = MAKELPARAM(Word(X), Word(Y)); }
};
using TWMMouseMove = TWMMouse;
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMRButtonDblClk = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMButtonUp = TWMMouse;
using TWMMButtonDblClk = TWMMouse;
using TCMDesignHitTest = TWMMouse;
using TWMNCMouseMove = TWMMouse;  // screen coordinates, WParam = hit-test code

// WM_MOUSEWHEEL: screen coordinates.
struct TWMMouseWheel : TMessage {
  Word Keys() const { return LoWord(WParam); }
  SmallInt WheelDelta() const { return SmallInt(HiWord(WParam)); }
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
  TSmallPoint Pos() const { return TSmallPoint{XPos(), YPos()}; }
};

// CM_MOUSEWHEEL: the shift state in the low word of WParam (bits of TShiftState), screen position.
struct TCMMouseWheel : TMessage {
  TShiftState ShiftState() const { return TShiftState::FromInt(LoWord(WParam)); }
  SmallInt WheelDelta() const { return SmallInt(HiWord(WParam)); }
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
  TSmallPoint Pos() const { return TSmallPoint{XPos(), YPos()}; }
};

// WM_NCHITTEST: screen coordinates; Result = HT* code.
struct TWMNCHitTest : TMessage {
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
  TSmallPoint Pos() const { return TSmallPoint{XPos(), YPos()}; }
};

// WM_SETCURSOR: Result 1 = the cursor was set.
struct TWMSetCursor : TMessage {
  HWND CursorWnd() const { return reinterpret_cast<HWND>(WParam); }
  SmallInt HitTest() const { return SmallInt(LoWord(UInt64(LParam))); }
  Word MouseMsg() const { return HiWord(UInt64(LParam)); }
};

struct TWMSize : TMessage {
  WPARAM SizeType() const { return WParam; }
  Word Width() const { return LoWord(UInt64(LParam)); }
  Word Height() const { return HiWord(UInt64(LParam)); }
};

struct TWMMove : TMessage {
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
};

// WM_SETFOCUS: the window that lost the focus; WM_KILLFOCUS: the window that gets it (either may be 0).
struct TWMSetFocus : TMessage {
  HWND FocusedWnd() const { return reinterpret_cast<HWND>(WParam); }
};
using TWMKillFocus = TWMSetFocus;

// WM_HSCROLL / WM_VSCROLL / CN_HSCROLL / CN_VSCROLL.
struct TWMScroll : TMessage {
  SmallInt ScrollCode() const { return SmallInt(LoWord(WParam)); }
  SmallInt Pos() const { return SmallInt(HiWord(WParam)); }
  HWND ScrollBar() const { return reinterpret_cast<HWND>(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMTimer : TMessage {
  UINT_PTR TimerID() const { return WParam; }
  TIMERPROC TimerProc() const { return reinterpret_cast<TIMERPROC>(LParam); }
};

// WM_PAINT: DC is 0 for a paint of the window itself, or the canvas to paint into (printing, buffering).
struct TWMPaint : TMessage {
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};
struct TWMEraseBkgnd : TMessage {
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};
using TWMPrintClient = TWMEraseBkgnd;
struct TWMNCPaint : TMessage {
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};

struct TWMGetDlgCode : TMessage {
  TMsg* MsgPtr() const { return reinterpret_cast<TMsg*>(LParam); }
};

// WM_CONTEXTMENU: screen position, (-1, -1) when raised from the keyboard.
struct TWMContextMenu : TMessage {
  HWND hWnd() const { return reinterpret_cast<HWND>(WParam); }
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
  TSmallPoint Pos() const { return TSmallPoint{XPos(), YPos()}; }
};

// WM_ACTIVATE: Active is WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE; ActiveWindow the other window.
struct TWMActivate : TMessage {
  Word Active() const { return LoWord(WParam); }
  bool Minimized() const { return HiWord(WParam) != 0; }
  HWND ActiveWindow() const { return reinterpret_cast<HWND>(LParam); }
};
struct TWMActivateApp : TMessage {
  bool Active() const { return WParam != 0; }
};
struct TWMNCActivate : TMessage {
  bool Active() const { return WParam != 0; }
};

// WM_MOUSEACTIVATE: Result MA_ACTIVATE / MA_NOACTIVATE ...
struct TWMMouseActivate : TMessage {
  HWND TopLevel() const { return reinterpret_cast<HWND>(WParam); }
  SmallInt HitTestCode() const { return SmallInt(LoWord(UInt64(LParam))); }
  Word MouseMsg() const { return HiWord(UInt64(LParam)); }
};

struct TWMCommand : TMessage {
  Word ItemID() const { return LoWord(WParam); }
  Word NotifyCode() const { return HiWord(WParam); }
  HWND Ctl() const { return reinterpret_cast<HWND>(LParam); }
};

struct TWMSysCommand : TMessage {
  WPARAM CmdType() const { return WParam & 0xFFF0; }
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
};

struct TWindowPos {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  Integer x = 0;
  Integer y = 0;
  Integer cx = 0;
  Integer cy = 0;
  UINT flags = 0;
};
using WINDOWPOS = TWindowPos;
struct TWMWindowPosMsg : TMessage {
  TWindowPos* WindowPos() const { return reinterpret_cast<TWindowPos*>(LParam); }
};
using TWMWindowPosChanged = TWMWindowPosMsg;
using TWMWindowPosChanging = TWMWindowPosMsg;

struct TWMShowWindow : TMessage {
  bool Show() const { return WParam != 0; }
  LPARAM Status() const { return LParam; }
};
struct TWMEnable : TMessage {
  bool Enabled() const { return WParam != 0; }
};

// WM_SETTEXT: LParam points to the new text (String). WM_GETTEXT: LParam points to a String that receives
// the text, Result = its length. WM_GETTEXTLENGTH: Result = the length.
struct TWMSetText : TMessage {
  const String* Text() const { return reinterpret_cast<const String*>(LParam); }
};
struct TWMGetText : TMessage {
  Integer TextMax() const { return Integer(WParam); }
  String* Text() const { return reinterpret_cast<String*>(LParam); }
};
using TWMGetTextLength = TWMNoParams;

// WM_CAPTURECHANGED: the window that takes the capture (0 when released).
struct TWMCaptureChanged : TMessage {
  HWND NewCapture() const { return reinterpret_cast<HWND>(LParam); }
};

// ---- the framework's component messages ----
struct TCMFocusChanged : TMessage {
  TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LParam); }
};
struct TCMCancelMode : TMessage {
  TControl* Sender() const { return reinterpret_cast<TControl*>(LParam); }
};
struct TCMChildKey : TMessage {
  Word CharCode() const { return LoWord(WParam); }
  void SetCharCode(Word Value) { WParam = Value; }
  TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LParam); }
};
struct TCMHintShow : TMessage {
  THintInfo* HintInfo() const { return reinterpret_cast<THintInfo*>(LParam); }
};
// CM_HINTSHOWPAUSE: WasActive = a hint was showing; *Pause receives the delay in milliseconds.
struct TCMHintShowPause : TMessage {
  bool WasActive() const { return WParam != 0; }
  Integer* Pause() const { return reinterpret_cast<Integer*>(LParam); }
};
struct TCMDrag : TMessage {
  Integer DragMessage() const { return Integer(WParam); }
  TDragRec* DragRec() const { return reinterpret_cast<TDragRec*>(LParam); }
};
// CM_CONTROLCHANGE / CM_CONTROLLISTCHANGE: the control inserted into or removed from the window.
struct TCMControlChange : TMessage {
  TControl* Control() const { return reinterpret_cast<TControl*>(WParam); }
  bool Inserting() const { return LParam != 0; }
};
using TCMControlListChange = TCMControlChange;
// CM_HITTEST: client coordinates; Result non-zero when the point hits the control.
struct TCMHitTest : TMessage {
  SmallInt XPos() const { return SmallInt(LoWord(UInt64(LParam))); }
  SmallInt YPos() const { return SmallInt(HiWord(UInt64(LParam))); }
};
// CM_MOUSEENTER / CM_MOUSELEAVE: LParam 0 for the control the mouse entered or left itself; its parents
// receive the message with LParam = that control.
struct TCMMouseEnterLeave : TMessage {
  TControl* Control() const { return reinterpret_cast<TControl*>(LParam); }
};

// Message handler map in a class body (handlers take the typed record; anything else goes to the base):
//   BEGIN_MESSAGE_MAP
//     MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
//     MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
//   END_MESSAGE_MAP(TCustomControl)
// "inherited" inside a handler is `inherited::Dispatch(&Message)`.
#define BEGIN_MESSAGE_MAP                                   \
 public:                                                    \
  void Dispatch(void* KezMessage) override {                \
    TMessage& KezMsg = *static_cast<TMessage*>(KezMessage); \
    switch (KezMsg.Msg) {
#define MESSAGE_HANDLER(MsgId, RecordType, Method) \
  case (MsgId):                                    \
    this->Method(MessageAs<RecordType>(KezMsg));   \
    return;
#define END_MESSAGE_MAP(Base)   \
  default:                      \
    break;                      \
    }                           \
    Base::Dispatch(KezMessage); \
    }

// ---- the queue --------------------------------------------------------------------------------------------
// Any thread. FALSE (and nothing posted) for a window that does not exist.
BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// A message for the main thread itself (no window): Application->OnMessage sees it.
BOOL PostThreadMessage(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam);
// On the main thread the window's procedure runs at once; from another thread the call waits until the
// main thread has dispatched the message. 0 for a window that does not exist.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The first waiting message for Wnd (0: any window, also thread messages) whose number lies in
// FilterMin..FilterMax (both 0: any); removed with PM_REMOVE. WM_QUIT is reported when a quit is pending.
// A look for mouse-button messages by number (a range within WM_LBUTTONDOWN..WM_MBUTTONDBLCLK) also sees the
// clicks the window system has delivered and nobody has handled yet; PM_REMOVE takes such a click away.
BOOL PeekMessage(TMsg* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg);
// Waits (running Qt's event loop) for a matching message and removes it; FALSE when it is WM_QUIT.
BOOL GetMessage(TMsg* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax);
BOOL TranslateMessage(const TMsg* Msg);
LRESULT DispatchMessage(const TMsg* Msg);
// Asks the message loops to end: Application->Run, modal loops and message boxes return.
void PostQuitMessage(Integer ExitCode);
// The time (GetTickCount clock) and screen position of the message being handled.
LONG GetMessageTime();
DWORD GetMessagePos();
// QS_* bits of what waits: posted messages, and input the window system has delivered to Qt but the
// message loop has not handled yet (the input filter keeps it back while asking).
DWORD GetQueueStatus(UINT Flags);
BOOL GetInputState();
// Whether keyboard or mouse-button input waits to be handled (the platform's "is input pending").
bool IsInputPending();
// Waits up to Timeout milliseconds for any event (INFINITE: without limit).
DWORD MsgWaitForInputIdle(DWORD Timeout);
// A message number unique for the run, from 0xC000 on; the same name gives the same number.
UINT RegisterWindowMessage(const String& Name);

// A hidden window whose messages go to Method (SendMessage/PostMessage/SetTimer work with it).
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// WM_TIMER every Elapse milliseconds to Wnd (or to Proc). IDEvent 0 with Wnd 0 makes a new id.
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC Proc = nullptr);
BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent);

// ---- keyboard and mouse state -----------------------------------------------------------------------------
// High bit (negative result) when the key or mouse button is down, taken from the input seen so far.
SHORT GetKeyState(Integer VirtKey);
SHORT GetAsyncKeyState(Integer VirtKey);
BOOL GetKeyboardState(Byte* KeyState);  // 256 bytes
TShiftState KeyboardStateToShiftState(const Byte* KeyboardState);
TShiftState KeyboardStateToShiftState();
TShiftState KeyDataToShiftState(LongInt KeyData);
// The MK_* flags of the current keyboard and mouse state.
Word MouseKeysState();
BOOL GetCursorPos(TPoint* Point);
BOOL SetCursorPos(Integer X, Integer Y);
UINT GetDoubleClickTime();

// ---- windows ---------------------------------------------------------------------------------------------
HWND WindowFromPoint(const TPoint& Point);
HWND GetFocus();
HWND SetFocus(HWND Wnd);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND Wnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND Wnd);
HWND GetCapture();
HWND SetCapture(HWND Wnd);
BOOL ReleaseCapture();
BOOL IsWindow(HWND Wnd);
BOOL IsWindowVisible(HWND Wnd);
BOOL IsWindowEnabled(HWND Wnd);
BOOL EnableWindow(HWND Wnd, BOOL Enable);
BOOL ShowWindow(HWND Wnd, Integer CmdShow);
BOOL IsIconic(HWND Wnd);
BOOL IsZoomed(HWND Wnd);
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, Integer X, Integer Y, Integer CX, Integer CY, UINT Flags);
BOOL MoveWindow(HWND Wnd, Integer X, Integer Y, Integer Width, Integer Height, BOOL Repaint);
BOOL BringWindowToTop(HWND Wnd);
// Window rectangle in screen coordinates; client rectangle with (0, 0) at the client origin.
BOOL GetWindowRect(HWND Wnd, TRect* Rect);
BOOL GetClientRect(HWND Wnd, TRect* Rect);
BOOL ClientToScreen(HWND Wnd, TPoint* Point);
BOOL ScreenToClient(HWND Wnd, TPoint* Point);
Integer MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count);
HWND GetParent(HWND Wnd);
BOOL IsChild(HWND Parent, HWND Wnd);
HWND GetDesktopWindow();
HWND GetTopLevelWindow(HWND Wnd);
LONG GetWindowLong(HWND Wnd, Integer Index);
LONG SetWindowLong(HWND Wnd, Integer Index, LONG NewLong);
Integer GetWindowText(HWND Wnd, String& Text);
BOOL SetWindowText(HWND Wnd, const String& Text);
// Painting: invalidation is in client coordinates (nullptr: the whole client area).
BOOL InvalidateRect(HWND Wnd, const TRect* Rect, BOOL Erase);
BOOL ValidateRect(HWND Wnd, const TRect* Rect);
BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
BOOL UpdateWindow(HWND Wnd);
BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, UINT Flags);
BOOL GetUpdateRect(HWND Wnd, TRect* Rect, BOOL Erase);
BOOL LockWindowUpdate(HWND Wnd);
// The window's visible shape (nullptr: the whole window); the window takes the region over.
Integer SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw);
// Copies the window's shape into Rgn: SIMPLEREGION/COMPLEXREGION, or ERROR when the window has none.
Integer GetWindowRgn(HWND Wnd, HRGN Rgn);
// Moves the window's pixels by (DX, DY) inside Scroll (clipped to Clip) and invalidates the uncovered part;
// with SW_SCROLLCHILDREN child windows move along.
BOOL ScrollWindow(HWND Wnd, Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip);
Integer ScrollWindowEx(HWND Wnd, Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip, HRGN Update,
                       TRect* UpdateRect, UINT Flags);
// Paint structure of BeginPaint: the canvas of the paint in progress and the area to paint.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  TRect rcPaint;
};
using TPaintStruct = PAINTSTRUCT;
// Valid only while the window handles its paint (WM_PAINT); returns nullptr otherwise.
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
// A canvas for the window (measuring; drawing outside a paint is not shown). GetDC(0): the screen canvas.
HDC GetDC(HWND Wnd);
HDC GetWindowDC(HWND Wnd);
Integer ReleaseDC(HWND Wnd, HDC DC);

// ---- system ------------------------------------------------------------------------------------------------
Integer GetSystemMetrics(Integer Index);
BOOL SystemParametersInfo(UINT Action, UINT Param, void* PvParam, UINT WinIni);
BOOL MessageBeep(UINT Type);
BOOL Beep(DWORD Freq, DWORD Duration);
// How many beeps MessageBeep and Beep have sounded since the program started (a test hears a refused key by it).
unsigned BeepsSounded();
// A message box; answers IDOK, IDYES ... (see Dialogs.h; the test driver can answer it).
Integer MessageBox(HWND Wnd, const String& Text, const String& Caption, UINT Type);
// The same with a longer text that the user can unfold under the message (for example the server's own words).
Integer MessageBoxWithDetails(HWND Wnd, const String& Text, const String& Caption, UINT Type, const String& Details);

// Monitors: screens of the platform; the work area excludes task bars.
HMONITOR MonitorFromPoint(const TPoint& Point, DWORD Flags);
HMONITOR MonitorFromRect(const TRect* Rect, DWORD Flags);
HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags);
BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info);

// ---- carets (one per thread, as the platform) -----------------------------------------------------------------
BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, Integer Width, Integer Height);
BOOL DestroyCaret();
BOOL SetCaretPos(Integer X, Integer Y);
// The caret's position in client coordinates of its window; for a native edit its text cursor.
BOOL GetCaretPos(TPoint* Point);
BOOL ShowCaret(HWND Wnd);
BOOL HideCaret(HWND Wnd);

// ---- cursors ---------------------------------------------------------------------------------------------------
// IDC_* from the system (Instance 0), or a cursor picture (.cur, .png, .bmp) of the embedded resources by
// name. nullptr when there is none.
HCURSOR LoadCursor(THandle Instance, Integer CursorId);
HCURSOR LoadCursor(THandle Instance, const String& Name);
// Sets the shape shown now (until the next WM_SETCURSOR); returns the previous one.
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR Cursor);
