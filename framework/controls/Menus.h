// Menus: main menus (a menu bar on the form), popup menus and their items, short cuts.
//
// An item's Caption may hold an accelerator ("&Файл") and "-" makes a separator. Items of a layout are
// owned by the form and nested under their menu ("object N2: TMenuItem ... object N19: TMenuItem").
// Choosing an item calls its Click (OnClick); short cuts are found by the form's key handling
// (TCustomForm::IsShortCut) and by the controls' popup menus, as the platform does.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Controls.h"

class QAction;
class QMenu;

DECLARE_EXCEPTION(EMenuError, Exception)
class TMenu;
class TCustomImageList;

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
ENUM_TYPEINFO(TMenuBreak, mbNone, mbBreak, mbBarBreak)
enum TMenuItemAutoFlag { maAutomatic, maManual, maParent };
ENUM_TYPEINFO(TMenuItemAutoFlag, maAutomatic, maManual, maParent)
using TMenuAutoFlag = TMenuItemAutoFlag;
enum TFindItemKind { fkCommand, fkHandle, fkShortCut };
enum TPopupAlignment { paLeft, paRight, paCenter };
ENUM_TYPEINFO(TPopupAlignment, paLeft, paRight, paCenter)
enum TTrackButton { tbRightButton, tbLeftButton };
ENUM_TYPEINFO(TTrackButton, tbRightButton, tbLeftButton)

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scCommand = 0x1000;
constexpr TShortCut scNone = 0;
inline constexpr QChar cHotkeyPrefix = u'&';
extern const String cLineCaption;

using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;

class TMenuItem : public TComponent {
  DECLARE_CLASS(TMenuItem, TComponent)
  PUBLISHED_ACCESS(TMenuItem);

 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  // ---- sub-items ----
  Integer Count() const { return Integer(FItems.size()); }
  TMenuItem* Items(Integer Index) const;
  TMenuItem* operator[](Integer Index) const { return Items(Index); }
  void Add(TMenuItem* Item);
  void Add(std::initializer_list<TMenuItem*> AItems);
  void Insert(Integer Index, TMenuItem* Item);
  // Removes and frees the item at Index.
  void Delete(Integer Index);
  void Remove(TMenuItem* Item);
  void Clear();
  Integer IndexOf(TMenuItem* Item) const;
  // The sub-item with this caption (accelerators ignored); nullptr when none.
  TMenuItem* Find(const String& ACaption) const;
  TMenuItem* Parent() const { return FParent; }
  Integer MenuIndex() const;
  void SetMenuIndex(Integer Value);
  TMenu* GetParentMenu() const;
  // A number unique among the items of the run (the platform's menu command).
  Word Command() const { return FCommand; }
  HMENU Handle() const;
  bool IsLine() const { return FCaption == cLineCaption; }
  // Runs OnClick (and toggles Checked when AutoCheck).
  virtual void Click();
  void InitiateAction() {}

  // ---- properties ----
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  Byte GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value) { FBreak = Value; }
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;

  // ---- streaming ----
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

  // The Qt action of the item (created on demand) and the Qt menu of its sub-items.
  QAction* Action();
  QMenu* SubMenu();
  // Rebuilds the Qt menu of the sub-items (after changes).
  void RebuildSubMenu();

 protected:
  virtual void MenuChanged(bool Rebuild);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TMenu;
  void UpdateAction();
  void TurnSiblingsOff();
  void DetachFromParent();

  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item of a menu
  std::vector<TMenuItem*> FItems;
  String FCaption;
  String FHint;
  TShortCut FShortCut = 0;
  Integer FImageIndex = -1;
  THelpContext FHelpContext = 0;
  TMenuBreak FBreak = mbNone;
  Byte FGroupIndex = 0;
  Word FCommand = 0;
  bool FChecked = false;
  bool FRadioItem = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDefault = false;
  bool FAutoCheck = false;
  QAction* FAction = nullptr;
  QMenu* FSubMenu = nullptr;
};

class TMenu : public TComponent {
  DECLARE_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item whose sub-items are the menu's items.
  TMenuItem* Items() const { return FItems; }
  // Searches the items by command number, menu handle (HMENU) or short cut.
  TMenuItem* FindItem(NativeInt Value, TFindItemKind Kind) const;
  // Clicks the item whose short cut the key message makes; true when one did.
  bool IsShortCut(TWMKey& Message);
  bool DispatchCommand(Word ACommand);
  HMENU Handle() const;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value) { FImages = Value; }
  bool AutoHotkeys() const { return FAutoHotkeys; }
  void SetAutoHotkeys(bool Value) { FAutoHotkeys = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  TNotifyEvent OnChange;

  // The menu's items changed (captions, visibility ...): menu bars and open menus follow.
  virtual void MenuChanged(TMenuItem* Source, bool Rebuild);

 protected:
  TMenuItem* FItems;
  TCustomImageList* FImages = nullptr;
  bool FAutoHotkeys = false;
  TBiDiMode FBiDiMode = bdLeftToRight;
};

class TMainMenu : public TMenu {
  DECLARE_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool Value) { FAutoMerge = Value; }
  void Merge(TMainMenu* Menu) { (void)Menu; }
  void Unmerge(TMainMenu* Menu) { (void)Menu; }
  // The form whose menu bar shows this menu (nullptr when none).
  TCustomForm* Form() const { return FForm; }
  void MenuChanged(TMenuItem* Source, bool Rebuild) override;

 private:
  friend class TCustomForm;
  TCustomForm* FForm = nullptr;
  bool FAutoMerge = false;
};

class TPopupMenu : public TMenu {
  DECLARE_CLASS(TPopupMenu, TMenu)
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Shows the menu at a screen position and returns when it closes; a chosen item's Click has run by then.
  virtual void Popup(Integer X, Integer Y);
  // Closes the menu if it is open.
  void CloseMenu();
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  TPoint PopupPoint() const { return FPopupPoint; }
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TTrackButton TrackButton() const { return FTrackButton; }
  void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
  bool IsOpen() const { return FOpen; }
  // The item chosen while the menu is open runs once the menu has closed.
  void SetPendingClick(TMenuItem* Item) { FPendingClick = Item; }
  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;

 protected:
  virtual void DoPopup(TObject* Sender);
  virtual void DoClose();

 private:
  TComponent* FPopupComponent = nullptr;
  TPoint FPopupPoint;
  TPopupAlignment FAlignment = paLeft;
  TTrackButton FTrackButton = tbRightButton;
  bool FAutoPopup = true;
  bool FOpen = false;
  QMenu* FOpenMenu = nullptr;
  TMenuItem* FPendingClick = nullptr;
};

// The popup menus of the program, with a hidden window that receives their command messages.
class TPopupList : public TList {
  DECLARE_CLASS(TPopupList, TList)
 public:
  TPopupList();
  ~TPopupList() override;
  HWND Window() const { return FWindow; }
  virtual void WndProc(TMessage& Message);

 private:
  HWND FWindow = nullptr;
};
extern TPopupList* PopupList;

// ---- short cuts and captions -----------------------------------------------------------------------------
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+Ctrl+F5", "Del"; TextToShortCut reads them back (0 for unknown text).
String ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const String& Text);
// The caption without "&" accelerators ("&&" stays one "&").
String StripHotkey(const String& Text);
// The accelerator character of a caption ("" when none).
String GetHotkey(const String& Text);
bool AnsiSameCaption(const String& Text1, const String& Text2);

TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   THelpContext HelpContext, const String& AName);
TMenuItem* NewLine();
TMenuItem* NewSubMenu(const String& ACaption, THelpContext HelpContext, const String& AName,
                      std::initializer_list<TMenuItem*> Items, bool AEnabled = true);
TPopupMenu* NewPopupMenu(TComponent* Owner, const String& AName, TPopupAlignment Alignment, bool AutoPopup,
                         std::initializer_list<TMenuItem*> Items);
TMainMenu* NewMenu(TComponent* Owner, const String& AName, std::initializer_list<TMenuItem*> Items);
