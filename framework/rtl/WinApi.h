// The small Win32-level vocabulary shared by the whole framework outside graphics and windowing:
// word/byte packing, MulDiv, tick counts, colour packing, the message record and the message, key,
// scroll and dialog-code constants with their platform values (they travel in messages and layouts).
#pragma once

#include "framework/rtl/System.h"

using DWORD = Cardinal;
using UINT = Cardinal;
using BOOL = Integer;
using LONG = Integer;
using COLORREF = Cardinal;

// ---- packing ---------------------------------------------------------------------------------------
constexpr Word MakeWord(Byte Lo, Byte Hi) { return Word(Lo | (Word(Hi) << 8)); }
// Both halves are widened to Cardinal before the shift, so a Hi with its top bit set is not
// shifted into the sign of an int. MakeLong(0xFFFF, 0xFFFF) is -1.
constexpr LongInt MakeLong(Word Lo, Word Hi) { return LongInt(Cardinal(Lo) | (Cardinal(Hi) << 16)); }
// Wide arguments so that a (possibly negative) WParam/LParam can be passed as it is.
constexpr Word LoWord(UInt64 Value) { return Word(Value & 0xFFFF); }
// Takes bits 16 to 31 and drops what lies above them, so a negative LParam that was sign-extended
// to 64 bits gives the same word as its 32-bit form.
constexpr Word HiWord(UInt64 Value) { return Word((Value >> 16) & 0xFFFF); }
// LoByte and HiByte undo MakeWord: 0x1234 gives 0x34 and 0x12.
constexpr Byte LoByte(Word Value) { return Byte(Value & 0xFF); }
constexpr Byte HiByte(Word Value) { return Byte(Value >> 8); }
// The step through Cardinal stops sign extension: with Hi = 0x8000 the result is 0x80000000, with
// no ones above bit 31 however wide WPARAM is.
constexpr WPARAM MAKEWPARAM(Word Lo, Word Hi) { return WPARAM(Cardinal(MakeLong(Lo, Hi))); }
// Here the sign of MakeLong is kept, so MAKELPARAM(0xFFFF, 0xFFFF) is -1. LoWord and HiWord still
// give back both halves, because they look at the low 32 bits alone.
constexpr LPARAM MAKELPARAM(Word Lo, Word Hi) { return LPARAM(MakeLong(Lo, Hi)); }
constexpr LRESULT MAKELRESULT(Word Lo, Word Hi) { return LRESULT(MakeLong(Lo, Hi)); }
// Mouse coordinates in an LParam are signed 16-bit values (negative left of or above the window).
constexpr Integer GET_X_LPARAM(LPARAM L) { return SmallInt(LoWord(UInt64(L))); }
// The cast to SmallInt restores the sign that HiWord loses: a high word of 0xFFF6 is -10, not
// 65526.
constexpr Integer GET_Y_LPARAM(LPARAM L) { return SmallInt(HiWord(UInt64(L))); }
// The delta is signed, so one notch in the negative direction travels as 0xFF88 and comes out as
// -120 (see WHEEL_DELTA).
constexpr SmallInt GET_WHEEL_DELTA_WPARAM(WPARAM W) { return SmallInt(HiWord(W)); }
// The low word of the same WParam holds the MK_ flags. Split the two halves before testing either,
// since the delta fills the high word.
constexpr Word GET_KEYSTATE_WPARAM(WPARAM W) { return LoWord(W); }

// A wait that never times out.
constexpr Cardinal INFINITE = 0xFFFFFFFF;

// ---- arithmetic and time ---------------------------------------------------------------------------
// Number * Numerator / Denominator with a 64-bit intermediate, rounded half away from zero;
// -1 when Denominator is 0 or the result does not fit in 32 bits.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator);
// Milliseconds since an arbitrary fixed moment (the system's start); the 32-bit form wraps after ~49.7 days.
DWORD GetTickCount();
// GetTickCount is the low 32 bits of this count. Compare two of its readings by unsigned
// subtraction, which stays right across one wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
UInt64 GetTickCount64();
// A number that identifies the calling thread, unique among running threads.
DWORD GetCurrentThreadId();

// ---- colours ($00BBGGRR) ---------------------------------------------------------------------------
constexpr COLORREF RGB(Byte R, Byte G, Byte B) { return COLORREF(R) | (COLORREF(G) << 8) | (COLORREF(B) << 16); }
// Red is the lowest byte, the reverse of the usual RRGGBB notation: RGB(0x12, 0x34, 0x56) is
// 0x00563412, and this returns 0x12 from it.
constexpr Byte GetRValue(COLORREF C) { return Byte(C & 0xFF); }
constexpr Byte GetGValue(COLORREF C) { return Byte((C >> 8) & 0xFF); }
// The mask drops bits 24 to 31, which RGB leaves at zero, so a colour value that carries something
// there still gives its plain blue part.
constexpr Byte GetBValue(COLORREF C) { return Byte((C >> 16) & 0xFF); }

// ---- the message record ----------------------------------------------------------------------------
struct TMessage {
  Cardinal Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  // Starts at 0 unless the constructor is given another value, so a record that no handler writes
  // to reads back as 0.
  LRESULT Result = 0;

  constexpr TMessage() = default;
  // Not explicit, and the later arguments have defaults, so a bare message number converts to a
  // TMessage wherever one is expected.
  constexpr TMessage(Cardinal AMsg, WPARAM AWParam = 0, LPARAM ALParam = 0, LRESULT AResult = 0)
      : Msg(AMsg), WParam(AWParam), LParam(ALParam), Result(AResult) {}
  // The halves are worked out from the whole field at each call and cannot be assigned. To change
  // one, pack both halves again and store the whole field.
  constexpr Word WParamLo() const { return LoWord(WParam); }
  constexpr Word WParamHi() const { return HiWord(WParam); }
  // The halves are unsigned. For mouse coordinates use GET_X_LPARAM and GET_Y_LPARAM instead: an x
  // of -10 would read as 65526 here.
  constexpr Word LParamLo() const { return LoWord(UInt64(LParam)); }
  constexpr Word LParamHi() const { return HiWord(UInt64(LParam)); }
  constexpr Word ResultLo() const { return LoWord(UInt64(Result)); }
  constexpr Word ResultHi() const { return HiWord(UInt64(Result)); }
};
using PMessage = TMessage*;

// ---- window messages -------------------------------------------------------------------------------
constexpr Cardinal WM_NULL = 0x0000;
constexpr Cardinal WM_CREATE = 0x0001;
constexpr Cardinal WM_DESTROY = 0x0002;
constexpr Cardinal WM_MOVE = 0x0003;
constexpr Cardinal WM_SIZE = 0x0005;
constexpr Cardinal WM_ACTIVATE = 0x0006;
constexpr Cardinal WM_SETFOCUS = 0x0007;
constexpr Cardinal WM_KILLFOCUS = 0x0008;
constexpr Cardinal WM_ENABLE = 0x000A;
constexpr Cardinal WM_SETREDRAW = 0x000B;
constexpr Cardinal WM_SETTEXT = 0x000C;
constexpr Cardinal WM_GETTEXT = 0x000D;
constexpr Cardinal WM_GETTEXTLENGTH = 0x000E;
constexpr Cardinal WM_PAINT = 0x000F;
constexpr Cardinal WM_CLOSE = 0x0010;
constexpr Cardinal WM_QUERYENDSESSION = 0x0011;
constexpr Cardinal WM_QUIT = 0x0012;
constexpr Cardinal WM_ERASEBKGND = 0x0014;
constexpr Cardinal WM_SYSCOLORCHANGE = 0x0015;
constexpr Cardinal WM_ENDSESSION = 0x0016;
constexpr Cardinal WM_SHOWWINDOW = 0x0018;
constexpr Cardinal WM_WININICHANGE = 0x001A;
// The same number under a second name, so a switch cannot have a case for both.
constexpr Cardinal WM_SETTINGCHANGE = WM_WININICHANGE;
constexpr Cardinal WM_ACTIVATEAPP = 0x001C;
constexpr Cardinal WM_FONTCHANGE = 0x001D;
constexpr Cardinal WM_TIMECHANGE = 0x001E;
constexpr Cardinal WM_CANCELMODE = 0x001F;
constexpr Cardinal WM_SETCURSOR = 0x0020;
constexpr Cardinal WM_MOUSEACTIVATE = 0x0021;
constexpr Cardinal WM_CHILDACTIVATE = 0x0022;
constexpr Cardinal WM_GETMINMAXINFO = 0x0024;
constexpr Cardinal WM_NEXTDLGCTL = 0x0028;
constexpr Cardinal WM_DRAWITEM = 0x002B;
constexpr Cardinal WM_MEASUREITEM = 0x002C;
constexpr Cardinal WM_SETFONT = 0x0030;
constexpr Cardinal WM_GETFONT = 0x0031;
constexpr Cardinal WM_GETOBJECT = 0x003D;
constexpr Cardinal WM_WINDOWPOSCHANGING = 0x0046;
constexpr Cardinal WM_WINDOWPOSCHANGED = 0x0047;
constexpr Cardinal WM_COPYDATA = 0x004A;
constexpr Cardinal WM_NOTIFY = 0x004E;
constexpr Cardinal WM_INPUTLANGCHANGE = 0x0051;
constexpr Cardinal WM_HELP = 0x0053;
constexpr Cardinal WM_CONTEXTMENU = 0x007B;
constexpr Cardinal WM_STYLECHANGING = 0x007C;
constexpr Cardinal WM_STYLECHANGED = 0x007D;
constexpr Cardinal WM_DISPLAYCHANGE = 0x007E;
constexpr Cardinal WM_GETICON = 0x007F;
constexpr Cardinal WM_SETICON = 0x0080;
constexpr Cardinal WM_NCCREATE = 0x0081;
constexpr Cardinal WM_NCDESTROY = 0x0082;
constexpr Cardinal WM_NCCALCSIZE = 0x0083;
constexpr Cardinal WM_NCHITTEST = 0x0084;
constexpr Cardinal WM_NCPAINT = 0x0085;
constexpr Cardinal WM_NCACTIVATE = 0x0086;
constexpr Cardinal WM_GETDLGCODE = 0x0087;
constexpr Cardinal WM_NCMOUSEMOVE = 0x00A0;
// The non-client mouse messages run parallel to the client ones, 0x160 lower: 0x0201 - 0x160 =
// 0x00A1 for the left button down, and likewise up to WM_NCRBUTTONUP.
constexpr Cardinal WM_NCLBUTTONDOWN = 0x00A1;
constexpr Cardinal WM_NCLBUTTONUP = 0x00A2;
constexpr Cardinal WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr Cardinal WM_NCRBUTTONDOWN = 0x00A4;
constexpr Cardinal WM_NCRBUTTONUP = 0x00A5;
// Lower bound for a range test on keyboard messages, not a message of its own. It equals
// WM_KEYDOWN, so the two cannot both be cases of one switch.
constexpr Cardinal WM_KEYFIRST = 0x0100;
constexpr Cardinal WM_KEYDOWN = 0x0100;
constexpr Cardinal WM_KEYUP = 0x0101;
constexpr Cardinal WM_CHAR = 0x0102;
constexpr Cardinal WM_DEADCHAR = 0x0103;
constexpr Cardinal WM_SYSKEYDOWN = 0x0104;
constexpr Cardinal WM_SYSKEYUP = 0x0105;
constexpr Cardinal WM_SYSCHAR = 0x0106;
constexpr Cardinal WM_SYSDEADCHAR = 0x0107;
constexpr Cardinal WM_UNICHAR = 0x0109;
// The upper bound is inclusive and equals WM_UNICHAR. The WM_IME_ messages from 0x010D on lie
// outside the range and need their own test.
constexpr Cardinal WM_KEYLAST = 0x0109;
constexpr Cardinal WM_IME_STARTCOMPOSITION = 0x010D;
constexpr Cardinal WM_IME_ENDCOMPOSITION = 0x010E;
constexpr Cardinal WM_IME_COMPOSITION = 0x010F;
constexpr Cardinal WM_INITDIALOG = 0x0110;
constexpr Cardinal WM_COMMAND = 0x0111;
constexpr Cardinal WM_SYSCOMMAND = 0x0112;
constexpr Cardinal WM_TIMER = 0x0113;
constexpr Cardinal WM_HSCROLL = 0x0114;
constexpr Cardinal WM_VSCROLL = 0x0115;
constexpr Cardinal WM_INITMENU = 0x0116;
constexpr Cardinal WM_INITMENUPOPUP = 0x0117;
constexpr Cardinal WM_MENUSELECT = 0x011F;
constexpr Cardinal WM_MENUCHAR = 0x0120;
constexpr Cardinal WM_ENTERIDLE = 0x0121;
constexpr Cardinal WM_CTLCOLORMSGBOX = 0x0132;
constexpr Cardinal WM_CTLCOLOREDIT = 0x0133;
constexpr Cardinal WM_CTLCOLORLISTBOX = 0x0134;
constexpr Cardinal WM_CTLCOLORBTN = 0x0135;
constexpr Cardinal WM_CTLCOLORDLG = 0x0136;
constexpr Cardinal WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr Cardinal WM_CTLCOLORSTATIC = 0x0138;
// Lower bound for a range test on client-area mouse messages, equal to WM_MOUSEMOVE. The
// non-client messages, WM_MOUSEHOVER and WM_MOUSELEAVE are not within the range.
constexpr Cardinal WM_MOUSEFIRST = 0x0200;
constexpr Cardinal WM_MOUSEMOVE = 0x0200;
// Each button has down, up and double click in a row. Left, right and middle are 3 apart (0x0201,
// 0x0204, 0x0207), but WM_MOUSEWHEEL takes 0x020A, so the X buttons start at 0x020B and break the
// step.
constexpr Cardinal WM_LBUTTONDOWN = 0x0201;
constexpr Cardinal WM_LBUTTONUP = 0x0202;
constexpr Cardinal WM_LBUTTONDBLCLK = 0x0203;
constexpr Cardinal WM_RBUTTONDOWN = 0x0204;
constexpr Cardinal WM_RBUTTONUP = 0x0205;
constexpr Cardinal WM_RBUTTONDBLCLK = 0x0206;
constexpr Cardinal WM_MBUTTONDOWN = 0x0207;
constexpr Cardinal WM_MBUTTONUP = 0x0208;
constexpr Cardinal WM_MBUTTONDBLCLK = 0x0209;
constexpr Cardinal WM_MOUSEWHEEL = 0x020A;
constexpr Cardinal WM_XBUTTONDOWN = 0x020B;
constexpr Cardinal WM_XBUTTONUP = 0x020C;
constexpr Cardinal WM_XBUTTONDBLCLK = 0x020D;
constexpr Cardinal WM_MOUSEHWHEEL = 0x020E;
// Inclusive, and equal to WM_MOUSEHWHEEL, so a test against the range takes in both wheels as well
// as the buttons.
constexpr Cardinal WM_MOUSELAST = 0x020E;
constexpr Cardinal WM_PARENTNOTIFY = 0x0210;
constexpr Cardinal WM_ENTERMENULOOP = 0x0211;
constexpr Cardinal WM_EXITMENULOOP = 0x0212;
constexpr Cardinal WM_SIZING = 0x0214;
constexpr Cardinal WM_CAPTURECHANGED = 0x0215;
constexpr Cardinal WM_MOVING = 0x0216;
constexpr Cardinal WM_ENTERSIZEMOVE = 0x0231;
constexpr Cardinal WM_EXITSIZEMOVE = 0x0232;
constexpr Cardinal WM_DROPFILES = 0x0233;
constexpr Cardinal WM_MOUSEHOVER = 0x02A1;
constexpr Cardinal WM_NCMOUSELEAVE = 0x02A2;
constexpr Cardinal WM_MOUSELEAVE = 0x02A3;
constexpr Cardinal WM_DPICHANGED = 0x02E0;
constexpr Cardinal WM_CUT = 0x0300;
constexpr Cardinal WM_COPY = 0x0301;
constexpr Cardinal WM_PASTE = 0x0302;
constexpr Cardinal WM_CLEAR = 0x0303;
constexpr Cardinal WM_UNDO = 0x0304;
constexpr Cardinal WM_PRINT = 0x0317;
constexpr Cardinal WM_PRINTCLIENT = 0x0318;
constexpr Cardinal WM_THEMECHANGED = 0x031A;
// Numbers from here up to 0x7FFF are private to a window class: the same number may mean different
// things to two windows, so do not broadcast them.
constexpr Cardinal WM_USER = 0x0400;
// The CM_ and CN_ blocks below lie above this base. A message numbered WM_APP + n runs into
// CM_BASE at n = 0x3000, so keep such offsets smaller.
constexpr Cardinal WM_APP = 0x8000;

// ---- the component framework's own messages ---------------------------------------------------------
constexpr Cardinal CM_BASE = 0xB000;
constexpr Cardinal CM_ACTIVATE = CM_BASE + 0;
constexpr Cardinal CM_DEACTIVATE = CM_BASE + 1;
constexpr Cardinal CM_GOTFOCUS = CM_BASE + 2;
constexpr Cardinal CM_LOSTFOCUS = CM_BASE + 3;
constexpr Cardinal CM_CANCELMODE = CM_BASE + 4;
constexpr Cardinal CM_DIALOGKEY = CM_BASE + 5;
constexpr Cardinal CM_DIALOGCHAR = CM_BASE + 6;
constexpr Cardinal CM_FOCUSCHANGED = CM_BASE + 7;
constexpr Cardinal CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr Cardinal CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr Cardinal CM_HITTEST = CM_BASE + 10;
constexpr Cardinal CM_VISIBLECHANGED = CM_BASE + 11;
constexpr Cardinal CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr Cardinal CM_COLORCHANGED = CM_BASE + 13;
constexpr Cardinal CM_FONTCHANGED = CM_BASE + 14;
constexpr Cardinal CM_CURSORCHANGED = CM_BASE + 15;
constexpr Cardinal CM_CTL3DCHANGED = CM_BASE + 16;
constexpr Cardinal CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr Cardinal CM_TEXTCHANGED = CM_BASE + 18;
constexpr Cardinal CM_MOUSEENTER = CM_BASE + 19;
constexpr Cardinal CM_MOUSELEAVE = CM_BASE + 20;
constexpr Cardinal CM_MENUCHANGED = CM_BASE + 21;
constexpr Cardinal CM_APPKEYDOWN = CM_BASE + 22;
constexpr Cardinal CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr Cardinal CM_BUTTONPRESSED = CM_BASE + 24;
constexpr Cardinal CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr Cardinal CM_ENTER = CM_BASE + 26;
constexpr Cardinal CM_EXIT = CM_BASE + 27;
constexpr Cardinal CM_DESIGNHITTEST = CM_BASE + 28;
constexpr Cardinal CM_ICONCHANGED = CM_BASE + 29;
constexpr Cardinal CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr Cardinal CM_INVOKEHELP = CM_BASE + 31;
constexpr Cardinal CM_WINDOWHOOK = CM_BASE + 32;
constexpr Cardinal CM_RELEASE = CM_BASE + 33;
constexpr Cardinal CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr Cardinal CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
// This and the other CM_ messages named after a WM_ one have numbers of their own: this is CM_BASE
// + 36 = 0xB024, not CM_BASE + WM_SYSCOLORCHANGE. Only the CN_ block below is derived by adding
// the original number.
constexpr Cardinal CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr Cardinal CM_WININICHANGE = CM_BASE + 37;
constexpr Cardinal CM_FONTCHANGE = CM_BASE + 38;
constexpr Cardinal CM_TIMECHANGE = CM_BASE + 39;
constexpr Cardinal CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr Cardinal CM_UIACTIVATE = CM_BASE + 41;
constexpr Cardinal CM_UIDEACTIVATE = CM_BASE + 42;
constexpr Cardinal CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr Cardinal CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr Cardinal CM_GETDATALINK = CM_BASE + 45;
constexpr Cardinal CM_CHILDKEY = CM_BASE + 46;
constexpr Cardinal CM_DRAG = CM_BASE + 47;
constexpr Cardinal CM_HINTSHOW = CM_BASE + 48;
constexpr Cardinal CM_DIALOGHANDLE = CM_BASE + 49;
constexpr Cardinal CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr Cardinal CM_RECREATEWND = CM_BASE + 51;
constexpr Cardinal CM_INVALIDATE = CM_BASE + 52;
constexpr Cardinal CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr Cardinal CM_CONTROLCHANGE = CM_BASE + 54;
constexpr Cardinal CM_CHANGED = CM_BASE + 55;
constexpr Cardinal CM_DOCKCLIENT = CM_BASE + 56;
constexpr Cardinal CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr Cardinal CM_FLOAT = CM_BASE + 58;
constexpr Cardinal CM_BORDERCHANGED = CM_BASE + 59;
constexpr Cardinal CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr Cardinal CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr Cardinal CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr Cardinal CM_ACTIONUPDATE = CM_BASE + 63;
constexpr Cardinal CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr Cardinal CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr Cardinal CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr Cardinal CM_MOUSEWHEEL = CM_BASE + 67;
constexpr Cardinal CM_ISSHORTCUT = CM_BASE + 68;
// Offset 69 is skipped, so a message's number cannot be had by counting lines from CM_BASE. This
// one is 0xB046.
constexpr Cardinal CM_INVALIDATEDOCKHOST = CM_BASE + 70;
constexpr Cardinal CM_SETACTIVECONTROL = CM_BASE + 71;
constexpr Cardinal CM_POPUPHWNDDESTROY = CM_BASE + 72;
constexpr Cardinal CM_CREATEPOPUP = CM_BASE + 73;
constexpr Cardinal CM_DESTROYHANDLE = CM_BASE + 74;
constexpr Cardinal CM_MOUSEACTIVATE = CM_BASE + 75;
constexpr Cardinal CM_CONTROLLISTCHANGING = CM_BASE + 76;
constexpr Cardinal CM_BUFFEREDPRINTCLIENT = CM_BASE + 77;
constexpr Cardinal CM_UNTHEMECONTROL = CM_BASE + 78;
constexpr Cardinal CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 79;
constexpr Cardinal CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 80;
constexpr Cardinal CM_STYLECHANGED = CM_BASE + 81;
// Shares its number with CM_STYLECHANGED: a handler for one receives the other too and cannot tell
// them apart.
constexpr Cardinal CM_THEMECHANGED = CM_STYLECHANGED;
constexpr Cardinal CM_GESTURE = CM_BASE + 82;
constexpr Cardinal CM_CUSTOMGESTURESCHANGED = CM_BASE + 83;
constexpr Cardinal CM_GESTUREMANAGERCHANGED = CM_BASE + 84;
constexpr Cardinal CM_STANDARDGESTURESCHANGED = CM_BASE + 85;
constexpr Cardinal CM_INPUTLANGCHANGE = CM_BASE + 86;
constexpr Cardinal CM_TABLETOPTIONSCHANGED = CM_BASE + 87;
constexpr Cardinal CM_PARENTTABLETOPTIONSCHANGED = CM_BASE + 88;
// The highest offset in use: 0xB000 + 89 = 0xB059. New messages must stay below CN_BASE (0xBC00),
// where the reflected ones begin.
constexpr Cardinal CM_CUSTOMSTYLECHANGED = CM_BASE + 89;

// Notifications reflected back to the control that caused them: CN_BASE + the original message.
constexpr Cardinal CN_BASE = 0xBC00;
// Written as a literal because this header has no WM_ constant for the original message. The rule
// is the same, and gives 0xBC2F.
constexpr Cardinal CN_CHARTOITEM = CN_BASE + 0x002F;
// 0xBC00 + 0x0111 = 0xBD11. Subtracting CN_BASE gives the original message back.
constexpr Cardinal CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr Cardinal CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr Cardinal CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr Cardinal CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr Cardinal CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr Cardinal CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr Cardinal CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr Cardinal CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr Cardinal CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr Cardinal CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr Cardinal CN_CHAR = CN_BASE + WM_CHAR;
constexpr Cardinal CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr Cardinal CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// ---- message parameters ----------------------------------------------------------------------------
// WM_ACTIVATE
constexpr Word WA_INACTIVE = 0;
// Both active values are nonzero, so comparing with WA_INACTIVE is enough when the way of
// activation does not matter. Compare the low word of WParam only, as the high word carries the
// minimized state.
constexpr Word WA_ACTIVE = 1;
constexpr Word WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE results
constexpr Integer MA_ACTIVATE = 1;
// The ANDEAT forms also discard the mouse message that caused the activation, so the control under
// the pointer does not see that click.
constexpr Integer MA_ACTIVATEANDEAT = 2;
constexpr Integer MA_NOACTIVATE = 3;
constexpr Integer MA_NOACTIVATEANDEAT = 4;
// WM_SIZE
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// WM_MOUSEWHEEL: one notch
constexpr Integer WHEEL_DELTA = 120;
// Key flags in the high word of a key message's LParam.
constexpr Word KF_EXTENDED = 0x0100;
// These fit LParamHi. In the whole LParam the same flags sit 16 bits higher: KF_EXTENDED is
// 0x01000000 there.
constexpr Word KF_DLGMODE = 0x0800;
constexpr Word KF_MENUMODE = 0x1000;
constexpr Word KF_ALTDOWN = 0x2000;
constexpr Word KF_REPEAT = 0x4000;
// The top bit of the 32-bit value, so the LParam of a key release may be negative. LParamHi
// returns an unsigned Word, and testing that with & avoids the sign.
constexpr Word KF_UP = 0x8000;
// WM_NCHITTEST results
constexpr Integer HTERROR = -2;
// Two of the codes are negative, so keep a hit code in a signed type. Read back from a message
// half with LoWord, this one is 65535 and matches only after a cast to SmallInt.
constexpr Integer HTTRANSPARENT = -1;
constexpr Integer HTNOWHERE = 0;
constexpr Integer HTCLIENT = 1;
constexpr Integer HTCAPTION = 2;
constexpr Integer HTSYSMENU = 3;
constexpr Integer HTGROWBOX = 4;
constexpr Integer HTSIZE = HTGROWBOX;
constexpr Integer HTMENU = 5;
constexpr Integer HTHSCROLL = 6;
constexpr Integer HTVSCROLL = 7;
constexpr Integer HTMINBUTTON = 8;
constexpr Integer HTMAXBUTTON = 9;
// From here to HTBOTTOMRIGHT the codes 10 to 17 are the eight sizing edges and corners without a
// gap, so one range test finds them. HTBORDER, at 18, is a border that does not size.
constexpr Integer HTLEFT = 10;
constexpr Integer HTRIGHT = 11;
constexpr Integer HTTOP = 12;
constexpr Integer HTTOPLEFT = 13;
constexpr Integer HTTOPRIGHT = 14;
constexpr Integer HTBOTTOM = 15;
constexpr Integer HTBOTTOMLEFT = 16;
constexpr Integer HTBOTTOMRIGHT = 17;
constexpr Integer HTBORDER = 18;
// The value 19 is skipped, so this code does not follow on from HTBORDER.
constexpr Integer HTCLOSE = 20;
constexpr Integer HTHELP = 21;
// WM_SYSCOMMAND
constexpr WPARAM SC_SIZE = 0xF000;
// The system uses the low four bits of the command for itself, so mask the WParam with 0xFFF0
// before comparing: 0xF012 becomes 0xF010, which is SC_MOVE.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;

// ---- mouse key flags (WParam of mouse messages) -----------------------------------------------------
constexpr Word MK_LBUTTON = 0x0001;
// Single bits that arrive combined, so test with & and not with ==: the left button with Shift
// held is 0x0005.
constexpr Word MK_RBUTTON = 0x0002;
constexpr Word MK_SHIFT = 0x0004;
constexpr Word MK_CONTROL = 0x0008;
constexpr Word MK_MBUTTON = 0x0010;
constexpr Word MK_XBUTTON1 = 0x0020;
constexpr Word MK_XBUTTON2 = 0x0040;

// ---- scroll-bar codes (low word of WM_HSCROLL/WM_VSCROLL WParam) and bar identifiers -------------
constexpr Word SB_LINEUP = 0;
// The vertical and horizontal names share their numbers. The code alone does not tell the
// direction; the message it came with (WM_VSCROLL or WM_HSCROLL) does.
constexpr Word SB_LINELEFT = 0;
constexpr Word SB_LINEDOWN = 1;
constexpr Word SB_LINERIGHT = 1;
constexpr Word SB_PAGEUP = 2;
constexpr Word SB_PAGELEFT = 2;
constexpr Word SB_PAGEDOWN = 3;
constexpr Word SB_PAGERIGHT = 3;
constexpr Word SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, where SB_THUMBPOSITION comes when it is let go. The
// position beside either code is a 16-bit high word, so a position above 65535 does not fit in it.
constexpr Word SB_THUMBTRACK = 5;
constexpr Word SB_TOP = 6;
constexpr Word SB_LEFT = 6;
constexpr Word SB_BOTTOM = 7;
constexpr Word SB_RIGHT = 7;
constexpr Word SB_ENDSCROLL = 8;
// From here on the values name a bar, not an action, and overlap with the codes above: SB_VERT and
// SB_LINEDOWN are both 1. The compiler will not catch one used for the other.
constexpr Integer SB_HORZ = 0;
constexpr Integer SB_VERT = 1;
constexpr Integer SB_CTL = 2;
// Means the horizontal and the vertical bar. It is a number of its own and not a union of flags:
// SB_VERT | SB_CTL would also give 3.
constexpr Integer SB_BOTH = 3;

// ---- WM_GETDLGCODE results --------------------------------------------------------------------------
constexpr Integer DLGC_WANTARROWS = 0x0001;
// The results are flags to be joined with |: a control that wants the arrows and the characters
// answers 0x0001 | 0x0080 = 0x0081.
constexpr Integer DLGC_WANTTAB = 0x0002;
constexpr Integer DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer with one always holds the other.
constexpr Integer DLGC_WANTMESSAGE = 0x0004;
constexpr Integer DLGC_HASSETSEL = 0x0008;
constexpr Integer DLGC_DEFPUSHBUTTON = 0x0010;
constexpr Integer DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr Integer DLGC_RADIOBUTTON = 0x0040;
constexpr Integer DLGC_WANTCHARS = 0x0080;
constexpr Integer DLGC_STATIC = 0x0100;
constexpr Integer DLGC_BUTTON = 0x2000;

// ---- virtual key codes ------------------------------------------------------------------------------
// Letters and digits are their upper-case character codes ('A' = 0x41, '0' = 0x30).
constexpr Word VK_LBUTTON = 0x01;
// Key codes are plain numbers, not flags like the MK_ values: VK_CANCEL is 3 but has nothing to do
// with left and right together, and the middle button is 0x04 here but MK_MBUTTON is 0x0010.
constexpr Word VK_RBUTTON = 0x02;
constexpr Word VK_CANCEL = 0x03;
constexpr Word VK_MBUTTON = 0x04;
constexpr Word VK_XBUTTON1 = 0x05;
constexpr Word VK_XBUTTON2 = 0x06;
constexpr Word VK_BACK = 0x08;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_CLEAR = 0x0C;
constexpr Word VK_RETURN = 0x0D;
constexpr Word VK_SHIFT = 0x10;
constexpr Word VK_CONTROL = 0x11;
// The Alt key.
constexpr Word VK_MENU = 0x12;
constexpr Word VK_PAUSE = 0x13;
constexpr Word VK_CAPITAL = 0x14;
constexpr Word VK_ESCAPE = 0x1B;
constexpr Word VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down. From here to VK_DOWN (0x21 to 0x28) the navigation keys have no
// gap.
constexpr Word VK_PRIOR = 0x21;
constexpr Word VK_NEXT = 0x22;
constexpr Word VK_END = 0x23;
constexpr Word VK_HOME = 0x24;
// Key codes and characters overlap: 0x25 is also '%', 0x27 the apostrophe, and VK_DELETE (0x2E)
// the full stop. Compare VK_ values with key-down and key-up messages, not with the character of a
// WM_CHAR.
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_SELECT = 0x29;
constexpr Word VK_PRINT = 0x2A;
constexpr Word VK_EXECUTE = 0x2B;
constexpr Word VK_SNAPSHOT = 0x2C;
constexpr Word VK_INSERT = 0x2D;
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_HELP = 0x2F;
constexpr Word VK_LWIN = 0x5B;
constexpr Word VK_RWIN = 0x5C;
constexpr Word VK_APPS = 0x5D;
constexpr Word VK_SLEEP = 0x5F;
// The digit is the code less VK_NUMPAD0: 0x67 - 0x60 = 7. The top-row digits have other codes ('7'
// is 0x37), so a handler for digits must accept both ranges.
constexpr Word VK_NUMPAD0 = 0x60;
constexpr Word VK_NUMPAD1 = 0x61;
constexpr Word VK_NUMPAD2 = 0x62;
constexpr Word VK_NUMPAD3 = 0x63;
constexpr Word VK_NUMPAD4 = 0x64;
constexpr Word VK_NUMPAD5 = 0x65;
constexpr Word VK_NUMPAD6 = 0x66;
constexpr Word VK_NUMPAD7 = 0x67;
constexpr Word VK_NUMPAD8 = 0x68;
constexpr Word VK_NUMPAD9 = 0x69;
constexpr Word VK_MULTIPLY = 0x6A;
constexpr Word VK_ADD = 0x6B;
constexpr Word VK_SEPARATOR = 0x6C;
constexpr Word VK_SUBTRACT = 0x6D;
constexpr Word VK_DECIMAL = 0x6E;
constexpr Word VK_DIVIDE = 0x6F;
// F1 to F24 are consecutive, so Fn is VK_F1 + n - 1: F12 is 0x70 + 11 = 0x7B. A lower-case letter
// is not a key code: 'p' is 0x70 and would mean F1.
constexpr Word VK_F1 = 0x70;
constexpr Word VK_F2 = 0x71;
constexpr Word VK_F3 = 0x72;
constexpr Word VK_F4 = 0x73;
constexpr Word VK_F5 = 0x74;
constexpr Word VK_F6 = 0x75;
constexpr Word VK_F7 = 0x76;
constexpr Word VK_F8 = 0x77;
constexpr Word VK_F9 = 0x78;
constexpr Word VK_F10 = 0x79;
constexpr Word VK_F11 = 0x7A;
constexpr Word VK_F12 = 0x7B;
constexpr Word VK_F13 = 0x7C;
constexpr Word VK_F14 = 0x7D;
constexpr Word VK_F15 = 0x7E;
constexpr Word VK_F16 = 0x7F;
constexpr Word VK_F17 = 0x80;
constexpr Word VK_F18 = 0x81;
constexpr Word VK_F19 = 0x82;
constexpr Word VK_F20 = 0x83;
constexpr Word VK_F21 = 0x84;
constexpr Word VK_F22 = 0x85;
constexpr Word VK_F23 = 0x86;
constexpr Word VK_F24 = 0x87;
constexpr Word VK_NUMLOCK = 0x90;
constexpr Word VK_SCROLL = 0x91;
// The left and right forms differ from VK_SHIFT, VK_CONTROL and VK_MENU, so a comparison with the
// general code does not match them.
constexpr Word VK_LSHIFT = 0xA0;
constexpr Word VK_RSHIFT = 0xA1;
constexpr Word VK_LCONTROL = 0xA2;
constexpr Word VK_RCONTROL = 0xA3;
constexpr Word VK_LMENU = 0xA4;
constexpr Word VK_RMENU = 0xA5;
// Which character the numbered OEM keys give depends on the keyboard layout, so use the character
// message where the text matters.
constexpr Word VK_OEM_1 = 0xBA;
constexpr Word VK_OEM_PLUS = 0xBB;
// A key code, not the character: ',' is 0x2C, which as a key code is VK_SNAPSHOT.
constexpr Word VK_OEM_COMMA = 0xBC;
constexpr Word VK_OEM_MINUS = 0xBD;
constexpr Word VK_OEM_PERIOD = 0xBE;
constexpr Word VK_OEM_2 = 0xBF;
constexpr Word VK_OEM_3 = 0xC0;
constexpr Word VK_OEM_4 = 0xDB;
constexpr Word VK_OEM_5 = 0xDC;
constexpr Word VK_OEM_6 = 0xDD;
constexpr Word VK_OEM_7 = 0xDE;
constexpr Word VK_OEM_8 = 0xDF;
constexpr Word VK_OEM_102 = 0xE2;
constexpr Word VK_PROCESSKEY = 0xE5;

// ---- message boxes ----------------------------------------------------------------------------------
constexpr Integer MB_OK = 0x00000000;
// The button sets are numbers in the lowest four bits, so use just one: MB_OKCANCEL |
// MB_ABORTRETRYIGNORE would be 3, which is MB_YESNOCANCEL.
constexpr Integer MB_OKCANCEL = 0x00000001;
constexpr Integer MB_ABORTRETRYIGNORE = 0x00000002;
constexpr Integer MB_YESNOCANCEL = 0x00000003;
constexpr Integer MB_YESNO = 0x00000004;
constexpr Integer MB_RETRYCANCEL = 0x00000005;
constexpr Integer MB_CANCELTRYCONTINUE = 0x00000006;
constexpr Integer MB_ICONHAND = 0x00000010;
constexpr Integer MB_ICONERROR = MB_ICONHAND;
constexpr Integer MB_ICONSTOP = MB_ICONHAND;
// The icons are numbers too, in bits 4 to 7: joined with MB_ICONHAND this would be 0x30, the
// exclamation icon.
constexpr Integer MB_ICONQUESTION = 0x00000020;
constexpr Integer MB_ICONEXCLAMATION = 0x00000030;
constexpr Integer MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr Integer MB_ICONASTERISK = 0x00000040;
constexpr Integer MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr Integer MB_DEFBUTTON1 = 0x00000000;
// Shifted right by 8, the masked value is the zero-based index of the default button: 0x0100 gives
// 1, the second one.
constexpr Integer MB_DEFBUTTON2 = 0x00000100;
constexpr Integer MB_DEFBUTTON3 = 0x00000200;
constexpr Integer MB_DEFBUTTON4 = 0x00000300;
constexpr Integer MB_APPLMODAL = 0x00000000;
constexpr Integer MB_SYSTEMMODAL = 0x00001000;
constexpr Integer MB_TASKMODAL = 0x00002000;
constexpr Integer MB_HELP = 0x00004000;
constexpr Integer MB_SETFOREGROUND = 0x00010000;
constexpr Integer MB_TOPMOST = 0x00040000;
constexpr Integer MB_RIGHT = 0x00080000;
constexpr Integer MB_RTLREADING = 0x00100000;
// The masks take a combined value apart: MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 is 0x0134,
// which gives 0x4, 0x30 and 0x100 for type, icon and default button. Compare the masked part with
// ==.
constexpr Integer MB_TYPEMASK = 0x0000000F;
constexpr Integer MB_ICONMASK = 0x000000F0;
constexpr Integer MB_DEFMASK = 0x00000F00;
constexpr Integer MB_MODEMASK = 0x00003000;

// The answers start at 1, so 0 is none of them. They are numbered apart from the MB_ sets: IDOK is
// 1 while MB_OK is 0.
constexpr Integer IDOK = 1;
constexpr Integer IDCANCEL = 2;
constexpr Integer IDABORT = 3;
constexpr Integer IDRETRY = 4;
constexpr Integer IDIGNORE = 5;
constexpr Integer IDYES = 6;
constexpr Integer IDNO = 7;
constexpr Integer IDCLOSE = 8;
constexpr Integer IDHELP = 9;
// Distinct from IDRETRY (4): a caller that offers both MB_RETRYCANCEL and MB_CANCELTRYCONTINUE
// must handle each answer.
constexpr Integer IDTRYAGAIN = 10;
constexpr Integer IDCONTINUE = 11;
