// The popup-menu internals: messages to the popup list's window while a menu is open, the menu window's
// replaceable procedure in front of Qt's own handling of clicks and keys, and the thread's CBT hooks.
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <map>
#include <vector>

#include "framework/controls/MenuHooks.h"

namespace {

std::map<QMenu*, TMenuWndProc>& Procs() {
  static std::map<QMenu*, TMenuWndProc> P;
  return P;
}

std::map<TPopupList*, HWND>& ListWindows() {
  static std::map<TPopupList*, HWND> W;
  return W;
}

// Commands of the items of the open menus, by their Qt actions.
std::map<QAction*, Integer>& Commands() {
  static std::map<QAction*, Integer> C;
  return C;
}

struct THook {
  Integer Id;
  THookProc Proc;
};
std::vector<std::unique_ptr<THook>>& Hooks() {
  static std::vector<std::unique_ptr<THook>> H;
  return H;
}

// Set by the default procedure: the message went all the way down, so the menu may act on it.
bool GDefaultReached = false;

LRESULT DefaultMenuWindowProc(HWND, UINT, WPARAM, LPARAM) {
  GDefaultReached = true;
  return 0;
}

QMenu* MenuOf(HWND Wnd) { return qobject_cast<QMenu*>(static_cast<QObject*>(static_cast<QWidget*>(Wnd))); }

// True when the menu may act on the message (no procedure kept it for itself).
bool PassThrough(QMenu* Menu, UINT Msg, WPARAM WParam, LPARAM LParam) {
  GDefaultReached = false;
  SendMenuWindowMessage(static_cast<QWidget*>(Menu), Msg, WParam, LParam);
  return GDefaultReached;
}

class TMenuInputFilter : public QObject {
 public:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    auto* Menu = qobject_cast<QMenu*>(Watched);
    if (!Menu || !Procs().count(Menu)) return false;
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* M = static_cast<QMouseEvent*>(Event);
        if (M->button() != Qt::LeftButton) return false;
        QAction* A = Menu->actionAt(M->position().toPoint());
        if (!A || A->isSeparator() || A->menu()) return false;
        const UINT Msg = Event->type() == QEvent::MouseButtonDblClick ? MN_DBLCLK : MN_BUTTONDOWN;
        if (PassThrough(Menu, Msg, WPARAM(Menu->actions().indexOf(A)), 0)) return false;
        FEatRelease = Menu;  // the item ran and the menu stays: its release must not choose it again
        return true;
      }
      case QEvent::MouseButtonRelease:
        if (FEatRelease == Menu) {
          FEatRelease = nullptr;
          return true;
        }
        return false;
      case QEvent::KeyPress: {
        auto* K = static_cast<QKeyEvent*>(Event);
        if (K->key() != Qt::Key_Return && K->key() != Qt::Key_Enter) return false;
        return !PassThrough(Menu, WM_KEYDOWN, VK_RETURN, 0);
      }
      default:
        return false;
    }
  }

 private:
  QPointer<QMenu> FEatRelease;
};

TMenuInputFilter* InputFilter() {
  static TMenuInputFilter* F = new TMenuInputFilter;
  return F;
}

void CollectCommands(TMenuItem* Item) {
  for (Integer I = 0; I < Item->Count(); ++I) {
    TMenuItem* C = Item->Items(I);
    Commands()[C->Action()] = C->Command();
    CollectCommands(C);
  }
}

void CallHooks(Integer Code, WPARAM WParam, LPARAM LParam) {
  if (Hooks().empty()) return;
  CallNextHookEx(nullptr, Code, WParam, LParam);
}
}  // namespace

TMenuWndProc SetMenuWindowProc(HWND MenuWnd, TMenuWndProc Proc) {
  QMenu* Menu = MenuOf(MenuWnd);
  if (!Menu) return nullptr;
  auto& Slot = Procs()[Menu];
  TMenuWndProc Old = Slot ? Slot : TMenuWndProc(DefaultMenuWindowProc);
  Slot = Proc ? std::move(Proc) : TMenuWndProc(DefaultMenuWindowProc);
  return Old;
}

LRESULT CallMenuWindowProc(const TMenuWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return Proc ? Proc(Wnd, Msg, WParam, LParam) : DefaultMenuWindowProc(Wnd, Msg, WParam, LParam);
}

LRESULT SendMenuWindowMessage(HWND MenuWnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  QMenu* Menu = MenuOf(MenuWnd);
  if (!Menu) return 0;
  auto It = Procs().find(Menu);
  // A copy: the procedure may replace itself (WM_DESTROY puts the old one back).
  TMenuWndProc Proc = It != Procs().end() ? It->second : TMenuWndProc();
  return CallMenuWindowProc(Proc, MenuWnd, Msg, WParam, LParam);
}

Integer GetMenuItemID(HMENU Menu, Integer Pos) {
  auto* M = static_cast<QMenu*>(Menu);
  if (!M || Pos < 0 || Pos >= M->actions().size()) return -1;
  QAction* A = M->actions().at(Pos);
  if (A->isSeparator()) return -1;
  auto It = Commands().find(A);
  return It == Commands().end() ? -1 : It->second;
}

Integer GetMenuItemCount(HMENU Menu) {
  auto* M = static_cast<QMenu*>(Menu);
  return M ? Integer(M->actions().size()) : 0;
}

void InvalidateMenuWindow(HWND MenuWnd) {
  if (QMenu* M = MenuOf(MenuWnd)) M->update();
}

void SetPopupListWindow(TPopupList* List, HWND Wnd) {
  if (Wnd)
    ListWindows()[List] = Wnd;
  else
    ListWindows().erase(List);
}

HWND PopupListWindow(TPopupList* List) {
  auto It = ListWindows().find(List);
  return It == ListWindows().end() ? nullptr : It->second;
}

HHOOK SetWindowsHookEx(Integer IdHook, THookProc Proc) {
  if (IdHook != WH_CBT || !Proc) return nullptr;
  Hooks().push_back(std::make_unique<THook>(THook{IdHook, std::move(Proc)}));
  return Hooks().back().get();
}

BOOL UnhookWindowsHookEx(HHOOK Hook) {
  auto& H = Hooks();
  auto It = std::find_if(H.begin(), H.end(), [Hook](const auto& P) { return P.get() == Hook; });
  if (It == H.end()) return 0;
  H.erase(It);
  return 1;
}

LRESULT CallNextHookEx(HHOOK Hook, Integer Code, WPARAM WParam, LPARAM LParam) {
  // The hooks run newest first; the next one after Hook is the one installed before it.
  auto& H = Hooks();
  auto It = Hook ? std::find_if(H.begin(), H.end(), [Hook](const auto& P) { return P.get() == Hook; }) : H.end();
  if (It == H.begin()) return 0;
  THook* Next = std::prev(It)->get();
  return Next->Proc(Code, WParam, LParam);
}

void menus_detail::MenuOpened(QMenu* Menu) {
  Commands().clear();
  if (PopupList)
    for (Integer I = 0; I < PopupList->Count(); ++I)
      if (auto* PM = static_cast<TPopupMenu*>(PopupList->Items(I))) CollectCommands(PM->Items());
  if (!Procs().count(Menu)) {
    Procs()[Menu] = DefaultMenuWindowProc;
    Menu->installEventFilter(InputFilter());
    QObject::connect(Menu, &QMenu::hovered, Menu, [Menu](QAction* A) {
      HWND W = PopupListWindow(PopupList);
      if (!W) return;
      const Integer Cmd = GetMenuItemID(Menu, Integer(Menu->actions().indexOf(A)));
      SendMessage(W, WM_MENUSELECT, MAKEWPARAM(Word(Cmd < 0 ? 0 : Cmd), 0), LPARAM(static_cast<HMENU>(Menu)));
    });
  }
  if (HWND W = PopupListWindow(PopupList)) {
    SendMessage(W, WM_INITMENUPOPUP, WPARAM(static_cast<HMENU>(Menu)), 0);
    SendMessage(W, WM_ENTERIDLE, MSGF_MENU, LPARAM(static_cast<QWidget*>(Menu)));
  }
}

void menus_detail::MenuClosed(QMenu* Menu) {
  // The platform destroys a popup menu's window when the menu closes.
  CallHooks(HCBT_DESTROYWND, WPARAM(static_cast<QWidget*>(Menu)), 0);
  Procs()[Menu] = DefaultMenuWindowProc;
}
