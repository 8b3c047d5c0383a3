// Menus on Qt's menus and actions: items, main menus on the form's menu bar, popup menus, short cuts.
#include "framework/controls/Menus.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFont>
#include <QMenu>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/controls/MenuHooks.h"
#include "framework/rtl/EarlyConstant.h"

// Defined here once (framework/rtl/EarlyConstant.h).
KEZ_EARLY_CONSTANT const String cLineCaption = QStringLiteral("-");

using namespace controls_detail;

// Turns a tree of menu items into Qt menus and actions and brings a user's choice back to the
// item's Click. Each TMenu holds a hidden root item; QMenu and QAction objects are built on first
// demand from that root downward, and later property changes travel through the item's MenuChanged
// to its action, its parent and the owning menu. Popup menus run their own event loop and delay
// the chosen item's Click until they have closed. Short cuts are numbers that IsShortCut matches
// against the items, and the text routines below convert them and strip accelerators from
// captions.
IMPLEMENT_CLASS(TMenuItem, TComponent)
IMPLEMENT_CLASS(TMenu, TComponent)
IMPLEMENT_CLASS(TMainMenu, TMenu)
IMPLEMENT_CLASS(TPopupMenu, TMenu)
IMPLEMENT_CLASS(TPopupList, TList)

TPopupList* PopupList = new TPopupList;

namespace {
// Numbers start at 1 and skip 0 when the 16-bit counter wraps, so after 65535 comes 1 and numbers
// repeat only from then on.
Word NextCommand() {
  static Word next = 0;
  if (++next == 0) next = 1;
  return next;
}
}  // namespace

// ---- TMenuItem ------------------------------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {}

// Each deleted sub-item takes itself out of FItems through DetachFromParent, which is what ends
// the loop. Destroying must come first: it marks this item as going away, so the sub-items do not
// ask it to rebuild its menu each time one leaves.
TMenuItem::~TMenuItem() {
  Destroying();
  while (!FItems.empty()) delete FItems.back();
  DetachFromParent();
  delete FSubMenu;
  delete FAction;
}

// Unlinks the item without freeing it. FParent is cleared before the parent refreshes, and a
// parent that is itself being destroyed is not refreshed at all.
void TMenuItem::DetachFromParent() {
  if (!FParent) return;
  TMenuItem* p = FParent;
  auto it = std::find(p->FItems.begin(), p->FItems.end(), this);
  if (it != p->FItems.end()) p->FItems.erase(it);
  FParent = nullptr;
  if (!p->ComponentState().Contains(csDestroying)) p->MenuChanged(true);
}

TMenuItem* TMenuItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Integer(FItems.size())) throw EMenuError(QStringLiteral("Menu index out of range"));
  return FItems[size_t(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Add(std::initializer_list<TMenuItem*> AItems) {
  for (TMenuItem* i : AItems) Add(i);
}

// Index may equal Count, which appends. An item can have only one parent, so it has to be removed
// from the old one first; a null Item is ignored. From here on the parent frees the item in its
// destructor, Clear or Delete.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError(QStringLiteral("Menu inserted twice"));
  if (Index < 0 || Index > Count()) throw EMenuError(QStringLiteral("Menu index out of range"));
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  MenuChanged(true);
}

// Items raises EMenuError for a bad index before anything is freed; the item's destructor then
// removes it from FItems.
void TMenuItem::Delete(Integer Index) {
  TMenuItem* item = Items(Index);
  delete item;
}

void TMenuItem::Remove(TMenuItem* Item) {
  if (!Item || Item->FParent != this) throw EMenuError(QStringLiteral("Sub-menu is not in menu"));
  Item->DetachFromParent();
}

// Unlike in the destructor, this item stays alive, so every deletion also refreshes its Qt menu
// and notifies the owning menu.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

Integer TMenuItem::IndexOf(TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

// Looks at the direct sub-items only, not at deeper levels, and returns the first match.
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  for (TMenuItem* i : FItems)
    if (AnsiSameCaption(i->Caption(), ACaption)) return i;
  return nullptr;
}

Integer TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

// The item is taken out before the index is clamped, so Value counts positions in the list without
// it. With A, B, C, moving A to 5 leaves B, C, clamps 5 to 2 and gives B, C, A.
void TMenuItem::SetMenuIndex(Integer Value) {
  if (!FParent) return;
  TMenuItem* p = FParent;
  auto& v = p->FItems;
  v.erase(std::find(v.begin(), v.end(), this));
  Value = std::clamp<Integer>(Value, 0, Integer(v.size()));
  v.insert(v.begin() + Value, this);
  p->MenuChanged(true);
}

// Only the root item has FMenu set, so the walk goes to the top of the tree. The result is null
// for items not yet placed under a menu.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->FParent) i = i->FParent;
  return i->FMenu;
}

// The handle is the QMenu itself. Asking for it creates the Qt menu if there is none yet, hence
// the const_cast.
HMENU TMenuItem::Handle() const { return const_cast<TMenuItem*>(this)->SubMenu(); }

// The check mark is toggled first, so the OnClick handler already sees the new state.
void TMenuItem::Click() {
  if (FAutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

void TMenuItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  MenuChanged(true);
}

// Radio items form a group when they share a parent and a GroupIndex. FChecked is written
// directly, and MenuChanged(false) then brings the sibling's action up to date.
void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  for (TMenuItem* i : FParent->FItems)
    if (i != this && i->FRadioItem && i->FGroupIndex == FGroupIndex && i->FChecked) {
      i->FChecked = false;
      i->MenuChanged(false);
    }
}

// Checking a radio item clears the others of its group; unchecking one leaves the group with none
// checked.
void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  if (Value && FRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool Value) {
  if (FRadioItem == Value) return;
  FRadioItem = Value;
  if (FChecked && Value) TurnSiblingsOff();
  MenuChanged(false);
}

// A checked radio item that moves into another group wins there: if an item of group 2 is checked
// and this one changes from 1 to 2, the other loses its check.
void TMenuItem::SetGroupIndex(Byte Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  MenuChanged(true);
}

// At most one sibling keeps the default mark, so setting it here first clears it from the others.
void TMenuItem::SetDefault(bool Value) {
  if (FDefault == Value) return;
  if (Value && FParent)
    for (TMenuItem* i : FParent->FItems)
      if (i != this && i->FDefault) {
        i->FDefault = false;
        i->MenuChanged(false);
      }
  FDefault = Value;
  MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  FShortCut = Value;
  MenuChanged(false);
}

void TMenuItem::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  MenuChanged(false);
}

QAction* TMenuItem::Action() {
  if (!FAction) {
    FAction = new QAction;
    // While a popup menu is open the click is only recorded and the menu closed; Popup runs it
    // after its loop. Items of other menus are clicked at once.
    QObject::connect(FAction, &QAction::triggered, [this] {
      if (auto* pm = dynamic_cast<TPopupMenu*>(GetParentMenu()); pm && pm->IsOpen()) {
        pm->SetPendingClick(this);
        pm->CloseMenu();
        return;
      }
      // Exceptions from the handler must not pass through Qt's signal code, so they end here and
      // go to the application.
      try {
        Click();
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
    });
    // FAction has to be assigned before this call, because UpdateAction does nothing without an
    // action.
    UpdateAction();
  }
  return FAction;
}

// Building the menu asks each sub-item for its Action, and UpdateAction there asks for that item's
// SubMenu if it has sub-items. One call on the root therefore builds the whole tree.
QMenu* TMenuItem::SubMenu() {
  if (!FSubMenu) {
    FSubMenu = new QMenu;
    MarkForeign(FSubMenu);
    RebuildSubMenu();
  }
  return FSubMenu;
}

void TMenuItem::RebuildSubMenu() {
  if (!FSubMenu) return;
  // clear deletes only actions the menu owns. The items' actions have no Qt parent, so they
  // survive and are added again in the order of FItems.
  FSubMenu->clear();
  for (TMenuItem* i : FItems) FSubMenu->addAction(i->Action());
}

void TMenuItem::UpdateAction() {
  if (!FAction) return;
  FAction->setSeparator(IsLine());
  // A line is drawn as a line only: some styles would print a separator's text as a section title.
  String text = IsLine() ? String() : FCaption;
  // Qt draws the part after the tab in the short cut column. It is text only: no QAction short cut
  // is set, and the keys are matched by TMenu::IsShortCut.
  if (FShortCut) text += u'\t' + ShortCutToText(FShortCut);
  FAction->setText(text);
  FAction->setCheckable(FChecked || FRadioItem || FAutoCheck);
  FAction->setChecked(FChecked);
  FAction->setEnabled(FEnabled);
  FAction->setVisible(FVisible);
  FAction->setStatusTip(GetLongHint(FHint));
  QFont f = FAction->font();
  f.setBold(FDefault);
  FAction->setFont(f);
  // An item that gets its first sub-item becomes a submenu here, and one that loses its last goes
  // back to a plain item. That is why MenuChanged also calls this for the parent.
  if (!FItems.empty()) {
    FAction->setMenu(SubMenu());
  } else if (FAction->menu()) {
    FAction->setMenu(nullptr);
  }
}

// Rebuild is true when the set of items, their captions or their visibility changed, false for
// changes the action alone can show.
void TMenuItem::MenuChanged(bool Rebuild) {
  UpdateAction();
  if (Rebuild) RebuildSubMenu();
  if (FParent) {
    if (Rebuild) FParent->RebuildSubMenu();
    FParent->UpdateAction();
  }
  if (TMenu* m = GetParentMenu()) {
    // The menu is told to rebuild only if the change concerns the root or one of its direct items,
    // the level a menu bar shows. Adding an item to a top-level "File" passes true; renaming an
    // item inside "File" passes false.
    if (!m->ComponentState().Contains(csDestroying))
      m->MenuChanged(this, Rebuild && (FMenu || (FParent && FParent->FMenu)));
  }
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  // Works on a copy of the list, so Proc may add, move or remove items during the walk.
  for (TMenuItem* i : std::vector<TMenuItem*>(FItems)) Proc(i);
}

// The root item is an internal detail: items directly below it report the menu as their parent,
// and SetParentComponent accepts a menu in the same way.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// The old parent is left first because Insert refuses an item that still has one. A Value that is
// neither a menu nor an item leaves this item without a parent.
void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (auto* m = dynamic_cast<TMenu*>(Value))
    m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(Value))
    i->Add(this);
}

void TMenuItem::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* i = dynamic_cast<TMenuItem*>(Child); i && i->FParent == this) i->SetMenuIndex(Order);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
}

// ---- TMenu ------------------------------------------------------------------------------------------------------
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  FItems = new TMenuItem(nullptr);
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  Destroying();
  delete FItems;
}

namespace {
// Searches depth first: an item is tested before its sub-items, and those before its next sibling.
// The starting item itself is not tested.
TMenuItem* FindIn(TMenuItem* Item, NativeInt Value, TFindItemKind Kind) {
  for (Integer i = 0; i < Item->Count(); ++i) {
    TMenuItem* c = Item->Items(i);
    switch (Kind) {
      case fkCommand:
        if (c->Command() == Value) return c;
        break;
      case fkHandle:
        // The count is checked first so that a search does not create Qt menus for items without
        // sub-items.
        if (c->Count() > 0 && NativeInt(c->Handle()) == Value) return c;
        break;
      case fkShortCut:
        // 0 means no short cut, so it must not match the many items that have none.
        if (c->ShortCut() == Value && Value != 0) return c;
        break;
    }
    if (TMenuItem* r = FindIn(c, Value, Kind)) return r;
  }
  return nullptr;
}

// An item can be used only if each item above it, up to the root, is enabled too.
bool EnabledChain(TMenuItem* Item) {
  for (TMenuItem* i = Item; i; i = i->Parent())
    if (!i->Enabled()) return false;
  return true;
}
}  // namespace

TMenuItem* TMenu::FindItem(NativeInt Value, TFindItemKind Kind) const { return FindIn(FItems, Value, Kind); }

HMENU TMenu::Handle() const { return FItems->Handle(); }

// Builds the same number an item stores: the key code in the low byte plus the modifier bits.
// Ctrl+S gives 0x53 | 0x4000 = 0x4053. Shift and Ctrl come from the key state, where a negative
// value means pressed; Alt comes from the message's own Alt bit. A disabled match returns false
// and is not clicked.
bool TMenu::IsShortCut(TWMKey& Message) {
  TShortCut sc = TShortCut(Message.CharCode() & 0xFF);
  if (GetKeyState(VK_SHIFT) < 0) sc |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) sc |= scCtrl;
  if (Message.KeyData() & (LongInt(KF_ALTDOWN) << 16)) sc |= scAlt;
  TMenuItem* item = FindItem(sc, fkShortCut);
  if (!item || !EnabledChain(item)) return false;
  item->Click();
  return true;
}

bool TMenu::DispatchCommand(Word ACommand) {
  TMenuItem* item = FindItem(ACommand, fkCommand);
  if (!item || item == FItems) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

void TMenu::SetChildOrder(TComponent* Child, Integer Order) { FItems->SetChildOrder(Child, Order); }

void TMenu::MenuChanged(TMenuItem*, bool) {
  if (OnChange) OnChange(this);
}

void TMainMenu::MenuChanged(TMenuItem* Source, bool Rebuild) {
  TMenu::MenuChanged(Source, Rebuild);
  // A form rebuilds its menu bar only for changes at the bar's level; other changes reach the user
  // through the actions.
  if (FForm && Rebuild) FForm->Perform(CM_MENUCHANGED, 0, 0);
}

// ---- TPopupMenu -------------------------------------------------------------------------------------------------
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
  if (PopupList) PopupList->Add(this);
}

TPopupMenu::~TPopupMenu() {
  Destroying();
  CloseMenu();
  if (PopupList) PopupList->Remove(this);
}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::DoClose() {
  if (OnClose) OnClose(this);
}

void TPopupMenu::CloseMenu() {
  if (FOpenMenu) FOpenMenu->hide();
}

// Returns only after the menu has closed. A call while it is already open does nothing.
void TPopupMenu::Popup(Integer X, Integer Y) {
  if (FOpen) return;
  FPopupPoint = TPoint(X, Y);
  // OnPopup runs before the items are looked at, so a handler may still add, hide or show them. If
  // no item is visible afterwards, nothing opens and OnClose is not called.
  DoPopup(this);
  QMenu* menu = FItems->SubMenu();
  bool any = false;
  for (Integer i = 0; i < FItems->Count(); ++i) any = any || FItems->Items(i)->Visible();
  if (!any) return;
  menu->adjustSize();
  QPoint at(X, Y);
  // X is the left edge, the right edge or the middle of the menu. With X = 300 and a width of 120
  // the menu starts at 300, 180 or 240.
  if (FAlignment == paRight)
    at.rx() -= menu->sizeHint().width();
  else if (FAlignment == paCenter)
    at.rx() -= menu->sizeHint().width() / 2;
  // Set before the menu shows, because the action handler uses IsOpen to decide whether to
  // postpone a click.
  FOpen = true;
  FOpenMenu = menu;
  // Becomes null if the Qt menu is deleted while events are processed, which ends the loop without
  // touching it.
  QPointer<QMenu> guard(menu);
  menu->popup(at);
  PushModalWindow(menu);
  menus_detail::MenuOpened(menu);
  if (Application) Application->NotifyModal(menu);
  while (guard && guard->isVisible()) {
    // Without this check the program could not end while a popup menu is open.
    if (Application && (Application->Terminated() || QuitPending())) {
      guard->hide();
      break;
    }
    if (auto* d = QAbstractEventDispatcher::instance()) d->processEvents(QEventLoop::WaitForMoreEvents);
  }
  menus_detail::MenuClosed(menu);
  PopModalWindow(menu);
  // The open state and the pending item are cleared before OnClose and the click run, so either
  // handler can open this menu again. The pending item is null when the menu was closed without a
  // choice.
  FOpen = false;
  FOpenMenu = nullptr;
  TMenuItem* chosen = FPendingClick;
  FPendingClick = nullptr;
  DoClose();
  if (chosen) {
    try {
      chosen->Click();
    } catch (...) {
      if (Application) Application->HandleException(chosen);
    }
  }
}

// ---- TPopupList -----------------------------------------------------------------------------------------------------
TPopupList::TPopupList() { FWindow = nullptr; }

TPopupList::~TPopupList() {
  if (FWindow) DeallocateHWnd(FWindow);
}

// A command is offered to each popup menu in turn until one has an item with that number.
void TPopupList::WndProc(TMessage& Message) {
  if (Message.Msg == WM_COMMAND) {
    for (Integer i = 0; i < Count(); ++i)
      if (static_cast<TPopupMenu*>(Items(i))->DispatchCommand(LoWord(Message.WParam))) return;
  }
}

// ---- short cuts ---------------------------------------------------------------------------------------------------
namespace {
struct TKeyName {
  Word Key;
  const char* Name;
};
const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},      {VK_TAB, "Tab"},     {VK_ESCAPE, "Esc"},     {VK_RETURN, "Enter"},    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"},     {VK_NEXT, "PgDn"},   {VK_END, "End"},        {VK_HOME, "Home"},       {VK_LEFT, "Left"},
    {VK_UP, "Up"},          {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},      {VK_INSERT, "Ins"},      {VK_DELETE, "Del"},
    {VK_MULTIPLY, "Num *"}, {VK_ADD, "Num +"},   {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num Del"}, {VK_DIVIDE, "Num /"},
    {VK_OEM_PLUS, "="},     {VK_OEM_MINUS, "-"}, {VK_OEM_COMMA, ","},    {VK_OEM_PERIOD, "."},    {VK_OEM_1, ";"},
    {VK_OEM_2, "/"},        {VK_OEM_3, "`"},     {VK_OEM_4, "["},        {VK_OEM_5, "\\"},        {VK_OEM_6, "]"},
    {VK_OEM_7, "'"},
};

// The codes of letters and digits equal their characters. F keys and the number pad are counted
// from their first key, so VK_F1 + 4 gives "F5". An empty result means the key has no name.
String KeyText(Word Key) {
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return QString(QChar(char16_t(Key)));
  if (Key >= VK_F1 && Key <= VK_F24) return QStringLiteral("F%1").arg(Key - VK_F1 + 1);
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return QStringLiteral("Num %1").arg(Key - VK_NUMPAD0);
  for (const auto& k : KeyNames)
    if (k.Key == Key) return QString::fromLatin1(k.Name);
  return String();
}
}  // namespace

TShortCut ShortCut(Word Key, TShiftState Shift) {
  // The high byte is reserved for the modifier bits, so a key code above 255 gives no short cut.
  if (Key & 0xFF00) return 0;
  TShortCut r = Key;
  if (Shift.Contains(ssShift)) r |= scShift;
  if (Shift.Contains(ssCtrl)) r |= scCtrl;
  if (Shift.Contains(ssAlt)) r |= scAlt;
  return r;
}

void ShortCutToKey(TShortCut SC, Word& Key, TShiftState& Shift) {
  Key = SC & ~(scShift | scCtrl | scAlt);
  Shift = TShiftState();
  if (SC & scShift) Shift << ssShift;
  if (SC & scCtrl) Shift << ssCtrl;
  if (SC & scAlt) Shift << ssAlt;
}

// Modifiers appear in the fixed order Shift, Ctrl, Alt: 0x6053 becomes "Shift+Ctrl+S". A key
// without a name gives an empty text even if modifiers are set.
String ShortCutToText(TShortCut SC) {
  const String name = KeyText(Word(SC & 0xFF));
  if (name.isEmpty()) return String();
  String r;
  if (SC & scShift) r += QStringLiteral("Shift+");
  if (SC & scCtrl) r += QStringLiteral("Ctrl+");
  if (SC & scAlt) r += QStringLiteral("Alt+");
  return r + name;
}

TShortCut TextToShortCut(const String& Text) {
  String s = Text;
  TShortCut mods = 0;
  // Prefixes are accepted in any order and letter case. "ctrl+shift+F5" collects 0x6000, leaves
  // "F5" (0x74) and returns 0x6074.
  for (;;) {
    if (s.startsWith(QStringLiteral("Shift+"), Qt::CaseInsensitive)) {
      mods |= scShift;
      s = s.mid(6);
    } else if (s.startsWith(QStringLiteral("Ctrl+"), Qt::CaseInsensitive)) {
      mods |= scCtrl;
      s = s.mid(5);
    } else if (s.startsWith(QStringLiteral("Alt+"), Qt::CaseInsensitive)) {
      mods |= scAlt;
      s = s.mid(4);
    } else {
      break;
    }
  }
  if (s.isEmpty()) return 0;
  // Tries each key code against KeyText, so a name added to KeyNames can be read back without a
  // change here. 8 is VK_BACK, the lowest code with a name.
  for (Word k = 8; k < 256; ++k) {
    const String n = KeyText(k);
    if (!n.isEmpty() && n.compare(s, Qt::CaseInsensitive) == 0) return TShortCut(k | mods);
  }
  return 0;
}

// "Save && E&xit" becomes "Save & Exit". A single "&" at the end is dropped as well.
String StripHotkey(const String& Text) {
  String r;
  r.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'&') {
      if (i + 1 < Text.size() && Text[i + 1] == u'&') {
        r += u'&';
        ++i;
      }
      continue;
    }
    r += Text[i];
  }
  return r;
}

String GetHotkey(const String& Text) {
  // Stops one short of the end, since a last "&" has no character to mark. A doubled "&&" is
  // skipped as a pair: "A && &B" gives "B".
  for (qsizetype i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] != u'&') continue;
    if (Text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return String(Text[i + 1]);
  }
  return String();
}

bool AnsiSameCaption(const String& Text1, const String& Text2) {
  return StripHotkey(Text1).compare(StripHotkey(Text2), Qt::CaseInsensitive) == 0;
}

// The item has no owner. Until it is added to a parent item, which then frees it, it belongs to
// the caller.
TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   THelpContext HelpContext, const String& AName) {
  auto* i = new TMenuItem(nullptr);
  i->SetName(AName);
  i->SetCaption(ACaption);
  i->SetShortCut(AShortCut);
  i->SetChecked(AChecked);
  i->SetEnabled(AEnabled);
  i->OnClick = std::move(AOnClick);
  i->SetHelpContext(HelpContext);
  return i;
}

TMenuItem* NewLine() {
  auto* i = new TMenuItem(nullptr);
  i->SetCaption(cLineCaption);
  return i;
}

TMenuItem* NewSubMenu(const String& ACaption, THelpContext HelpContext, const String& AName,
                      std::initializer_list<TMenuItem*> Items, bool AEnabled) {
  auto* i = new TMenuItem(nullptr);
  i->SetName(AName);
  i->SetCaption(ACaption);
  i->SetHelpContext(HelpContext);
  i->SetEnabled(AEnabled);
  i->Add(Items);
  return i;
}

// The items hang under the menu's root and are freed with the menu, while the menu itself belongs
// to Owner.
TPopupMenu* NewPopupMenu(TComponent* Owner, const String& AName, TPopupAlignment Alignment, bool AutoPopup,
                         std::initializer_list<TMenuItem*> Items) {
  auto* m = new TPopupMenu(Owner);
  m->SetName(AName);
  m->SetAlignment(Alignment);
  m->SetAutoPopup(AutoPopup);
  m->Items()->Add(Items);
  return m;
}

TMainMenu* NewMenu(TComponent* Owner, const String& AName, std::initializer_list<TMenuItem*> Items) {
  auto* m = new TMainMenu(Owner);
  m->SetName(AName);
  m->Items()->Add(Items);
  return m;
}
