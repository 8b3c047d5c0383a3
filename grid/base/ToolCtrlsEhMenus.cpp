// Popup menus whose items may run without closing the menu: the library's popup list hears the open
// menus' messages, subclasses each menu's window while it lives and clicks the stay-open items itself.
#include "framework/controls/MenuHooks.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/ToolCtrlsEh.h"

// Popup swaps the global list for the one PopupListEh makes, so the menu's messages arrive at that
// list's window. WM_INITMENUPOPUP brings a menu handle and the next WM_ENTERIDLE its window;
// together they create and subclass a TPopupMenuWinEh. That entry turns button presses and Return
// into ClickStayOpenItem calls and swallows the message when one succeeds. A CBT hook ends the
// entry's life by sending WM_DESTROY, on which it restores the window procedure and leaves the
// list.
IMPLEMENT_CLASS(TMenuItemEh, TMenuItem)
IMPLEMENT_CLASS(TPopupMenuEh, TPopupMenu)
IMPLEMENT_CLASS(TPopupMenuWinEh, TObject)
IMPLEMENT_CLASS(TPopupListEh, TPopupList)

namespace toolctrls_detail {
// The library popup list, made on first use and freed by the unit's shutdown.
TPopupListEh* GPopupListEh = nullptr;
void FreePopupListEh() {
  delete GPopupListEh;
  // The null tells menus destroyed after shutdown that there is no list to leave.
  GPopupListEh = nullptr;
}
}  // namespace toolctrls_detail

TPopupListEh* PopupListEh() {
  if (!toolctrls_detail::GPopupListEh) {
    toolctrls_detail::GPopupListEh = new TPopupListEh;
    // Its window is the application's: it goes with the application object when the unit was never shut down.
    AddExitProc(&toolctrls_detail::FreePopupListEh);
  }
  return toolctrls_detail::GPopupListEh;
}

// ---- TPopupMenuEh -----------------------------------------------------------------------------------------

TPopupMenuEh::TPopupMenuEh(TComponent* AOwner) : TPopupMenu(AOwner) { PopupListEh()->Add(this); }

TPopupMenuEh::~TPopupMenuEh() {
  // Tests the pointer directly, because calling PopupListEh() here would build a new list for a
  // dying menu.
  if (toolctrls_detail::GPopupListEh) toolctrls_detail::GPopupListEh->Remove(this);
}

void TPopupMenuEh::Popup(Integer X, Integer Y) {
  // The library list's window hears this menu's messages while it is open.
  TPopupList* Saved = PopupList;
  PopupList = PopupListEh();
  // The guard puts the previous list back even when Popup throws.
  auto Restore = ScopeGuard([Saved] { PopupList = Saved; });
  TPopupMenu::Popup(X, Y);
}

// ---- TPopupListEh -----------------------------------------------------------------------------------------

TPopupListEh::TPopupListEh() {
  FWindow = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  SetPopupListWindow(this, FWindow);
  FHook = SetWindowsHookEx(WH_CBT, [this](Integer Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
    // The next hook's answer is returned unchanged, so this hook itself does not veto a window
    // operation.
    const LRESULT Result = CallNextHookEx(FHook, Code, WParam, LParam);
    if (Code == HCBT_DESTROYWND) {
      const HWND Wnd = reinterpret_cast<HWND>(WParam);
      for (Integer I = 0; I < MenuWinCount(); ++I)
        if (MenuWin(I)->PopupWindowHandle() == Wnd) {
          // The window still exists at this point, so the entry can unhook itself from it.
          // Handling the message removes the entry from the list being walked, hence the break.
          SendMenuWindowMessage(Wnd, WM_DESTROY, 0, 0);
          break;
        }
    }
    return Result;
  });
}

TPopupListEh::~TPopupListEh() {
  // The hook goes first, since its callback walks the entries cleared below.
  UnhookWindowsHookEx(FHook);
  SetPopupListWindow(this, nullptr);
  if (FWindow) DeallocateHWnd(FWindow);
  FPopupMenuWins.Clear();
}

TPopupMenuWinEh* TPopupListEh::FindMenuWin(HMENU Menu) const {
  for (Integer I = 0; I < MenuWinCount(); ++I)
    if (MenuWin(I)->MenuHandle() == Menu) return MenuWin(I);
  return nullptr;
}

void TPopupListEh::RemoveMenuWin(TPopupMenuWinEh* Win) { FPopupMenuWins.Remove(Win); }

// Looks the command up in each registered menu and clicks the first match that is a TMenuItemEh
// set to stay open. False tells the caller to pass the message to the menu's own procedure, which
// handles ordinary items.
bool TPopupListEh::ClickStayOpenItem(Integer Command) {
  // GetMenuItemID gives -1 for a submenu or a missing item, and neither can be clicked here.
  if (Command < 0) return false;
  for (Integer I = 0; I < Count(); ++I) {
    auto* Menu = static_cast<TPopupMenu*>(Items(I));
    auto* Item = dynamic_cast<TMenuItemEh*>(Menu->FindItem(Command, fkCommand));
    if (Item && !Item->CloseMenuOnClick()) {
      Item->Click();
      return true;
    }
  }
  return false;
}

void TPopupListEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_INITMENUPOPUP: {
      const auto Menu = reinterpret_cast<HMENU>(Message.WParam);
      if (!FindMenuWin(Menu)) {
        // No window handle comes with this message, so the menu handle waits for WM_ENTERIDLE.
        FAddingMenuHandle = Menu;
        FGetPopupWindowHandle = true;
      }
      break;
    }
    case WM_MENUSELECT:
      if (TPopupMenuWinEh* W = FindMenuWin(reinterpret_cast<HMENU>(Message.LParam)))
        W->SetSelectedItemID(LoWord(Message.WParam));
      break;
    case WM_ENTERIDLE:
      if (FGetPopupWindowHandle) {
        // Cleared at once, so later idle messages of the same menu do no work.
        FGetPopupWindowHandle = false;
        if (!FindMenuWin(FAddingMenuHandle)) {
          auto* W = new TPopupMenuWinEh(this, FAddingMenuHandle);
          FPopupMenuWins.Add(W);
          W->Subclass(reinterpret_cast<HWND>(Message.LParam));
        }
      }
      break;
    default:
      break;
  }
  TPopupList::WndProc(Message);
}

// ---- TPopupMenuWinEh --------------------------------------------------------------------------------------

void TPopupMenuWinEh::Subclass(HWND Wnd) {
  FPopupWindowHandle = Wnd;
  FOrgPopupWindowProc = SetMenuWindowProc(
      Wnd, [this](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) { return WindowProc(W, Msg, WParam, LParam); });
}

LRESULT TPopupMenuWinEh::WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_DESTROY: {
      // Copied to a local so that the call below does not depend on the entry's field.
      auto Org = FOrgPopupWindowProc;
      SetMenuWindowProc(Wnd, Org);
      const LRESULT R = CallMenuWindowProc(Org, Wnd, Msg, WParam, LParam);
      FList->RemoveMenuWin(this);  // frees this entry: nothing of it is used below
      return R;
    }
    case WM_KEYDOWN:
      // A key message names no item, so the one last reported by WM_MENUSELECT is used.
      if (WParam == VK_RETURN && FList->ClickStayOpenItem(Integer(FSelectedItemID))) {
        // Returning 0 keeps the menu from seeing the key and closing; the repaint shows any state
        // the click changed.
        InvalidateMenuWindow(Wnd);
        return 0;
      }
      break;
    case MN_BUTTONDOWN:
    case MN_DBLCLK:
      // WParam holds the item's position, which must be turned into a command id for the lookup.
      if (FList->ClickStayOpenItem(GetMenuItemID(FMenuHandle, Integer(WParam)))) {
        InvalidateMenuWindow(Wnd);
        return 0;
      }
      break;
    default:
      break;
  }
  return CallMenuWindowProc(FOrgPopupWindowProc, Wnd, Msg, WParam, LParam);
}
