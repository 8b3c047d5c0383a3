// The platform's popup-menu internals that libraries hook into: while a popup menu is open, the window
// of the popup list in force receives WM_INITMENUPOPUP (WParam: the menu's handle), WM_ENTERIDLE
// (LParam: the menu's window) and WM_MENUSELECT (low word of WParam: the item's command, LParam: the
// menu's handle); the menu's window has a replaceable window procedure that sees the item clicks
// (MN_BUTTONDOWN, MN_DBLCLK with WParam the item's position) and the keys before the menu acts on them;
// thread hooks of the kind WH_CBT hear HCBT_DESTROYWND when a menu's window goes.
#pragma once

#include <functional>

#include "framework/controls/Menus.h"
#include "framework/controls/Messages.h"

constexpr UINT MN_BUTTONDOWN = 0x01ED;
constexpr UINT MN_DBLCLK = 0x01F1;
constexpr WPARAM MSGF_MENU = 2;
constexpr Integer WH_CBT = 5;
constexpr Integer HCBT_DESTROYWND = 4;

// A menu window's procedure. The default procedure lets the menu act; a procedure that returns without
// calling the previous one keeps the menu from acting (the item is not chosen, the menu stays open).
using TMenuWndProc = std::function<LRESULT(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)>;
// Replaces the procedure of an open menu's window and returns the previous one.
TMenuWndProc SetMenuWindowProc(HWND MenuWnd, TMenuWndProc Proc);
LRESULT CallMenuWindowProc(const TMenuWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Sends a message through the menu window's procedure chain.
LRESULT SendMenuWindowMessage(HWND MenuWnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The command of the item at Pos of the menu (-1 for none or a separator).
Integer GetMenuItemID(HMENU Menu, Integer Pos);
// The number of items of the menu.
Integer GetMenuItemCount(HMENU Menu);
// Repaints the menu's window.
void InvalidateMenuWindow(HWND MenuWnd);

// The window that receives a popup list's menu messages (a list without one receives none).
void SetPopupListWindow(TPopupList* List, HWND Wnd);
HWND PopupListWindow(TPopupList* List);

using HHOOK = void*;
using THookProc = std::function<LRESULT(Integer Code, WPARAM WParam, LPARAM LParam)>;
// Hooks for the calling thread; only WH_CBT is known. The newest hook is called first.
HHOOK SetWindowsHookEx(Integer IdHook, THookProc Proc);
BOOL UnhookWindowsHookEx(HHOOK Hook);
// Calls the hooks installed before Hook (all of them, newest first, for a null Hook).
LRESULT CallNextHookEx(HHOOK Hook, Integer Code, WPARAM WParam, LPARAM LParam);

namespace menus_detail {
// Called by the popup menu around its modal loop.
void MenuOpened(QMenu* Menu);
void MenuClosed(QMenu* Menu);
}  // namespace menus_detail
