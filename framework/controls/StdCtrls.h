// Standard controls: labels, edits, memos, combo and list boxes, buttons, check boxes, radio buttons, group
// boxes and scroll bars.
//
// Edits, memos, combo boxes, list boxes and scroll bars are native widgets (QLineEdit, QPlainTextEdit,
// QComboBox, QListWidget, QScrollBar) inside the control's window; the control keeps its state (text, items,
// item index ...) and gives it to a new window. Keys reach them through the framework's key pipeline first,
// so OnKeyDown/OnKeyPress can change or swallow them; clipboard keys become WM_CUT/WM_COPY/WM_PASTE/WM_UNDO
// messages, so descendants can take them over. Labels, buttons, check boxes, radio buttons and group boxes
// draw themselves through the active visual style.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/ActnList.h"
#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"

// The classes below hold these widgets by pointer, so forward declarations are enough. Code that
// calls a member through LineEdit(), TextEdit(), Combo() or List() needs the full Qt class.
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QListWidget;
class QScrollBar;

namespace stdctrls_detail {
// Both box classes hold a TItemsSink in a unique_ptr while the type is still incomplete here.
// Their destructors are therefore declared without a body and have to be defined where the full
// class is known; an inline or defaulted one would not compile.
class TItemsSink;
class TOwnerDrawDelegate;
class TComboWidget;
}  // namespace stdctrls_detail

// ---- types ---------------------------------------------------------------------------------------------
enum TTextLayout { tlTop, tlCenter, tlBottom };
// The enumerators are spelled out a second time, in declaration order. A value added to an enum
// has to be added to its ENUM_TYPEINFO list as well, or the two no longer agree.
ENUM_TYPEINFO(TTextLayout, tlTop, tlCenter, tlBottom)
enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
ENUM_TYPEINFO(TEllipsisPosition, epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis)
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
ENUM_TYPEINFO(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
// Scoped: the shift state already has an ssHorizontal.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
ENUM_TYPEINFO(TScrollStyle, TScrollStyle::ssNone, TScrollStyle::ssHorizontal, TScrollStyle::ssVertical,
              TScrollStyle::ssBoth)
inline constexpr TScrollStyle ssNone = TScrollStyle::ssNone;
// ssHorizontal gets no such alias because the shift state already uses the plain name; callers
// write TScrollStyle::ssHorizontal.
inline constexpr TScrollStyle ssVertical = TScrollStyle::ssVertical;
inline constexpr TScrollStyle ssBoth = TScrollStyle::ssBoth;
// IsOwnerDraw() names the last two styles explicitly, so another owner-drawn style would have to
// be added there too.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
ENUM_TYPEINFO(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
ENUM_TYPEINFO(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
ENUM_TYPEINFO(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
                           // The 13 values are numbered 0 to 12 and fit the 16 places of the set
                           // below. The two reserved values keep odComboBoxEdit at 12, so that its
                           // bit, 1 << 12 = 0x1000, equals the Win32 flag ODS_COMBOBOXEDIT;
                           // removing them would shift it.
                           odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateItem, 16>;
// The order follows the Win32 scroll codes, from SB_LINEUP = 0 to SB_ENDSCROLL = 8. Reordering the
// values would break that match.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
ENUM_TYPEINFO(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
              scEndScroll)

using TDrawItemEvent =
    std::function<void(TWinControl* Control, Integer Index, const TRect& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, Integer Index, Integer& Height)>;
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

// The platform's texts.
inline const char* const SListIndexOutOfBounds = "List index out of bounds (%d)";

// ---- TLabel ---------------------------------------------------------------------------------------------
class TCustomLabel : public TGraphicControl {
  DECLARE_CLASS(TCustomLabel, TGraphicControl)
  PUBLISHED_ACCESS(TCustomLabel);

 public:
  explicit TCustomLabel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition Value);
  // The control that gets the focus when the caption's accelerator is pressed.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  void SetAutoSize(bool Value) override;
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  // The text drawn (the caption; descendants show other texts).
  virtual String GetLabelText() const;
  // Draws the text into Rect with DrawText Flags (DT_CALCRECT measures).
  virtual void DoDrawText(TRect& Rect, UINT Flags);
  void AdjustBounds();
  UINT TextFlags() const;

  // Messages without an entry go on to the class named in END_MESSAGE_MAP. That has to be the
  // direct base class, otherwise the handlers of a class in between would be skipped.
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TCMDialogChar, CMDialogChar)
  END_MESSAGE_MAP(TGraphicControl)

 private:
  // Besides the setters, the caption and the font decide how much room the text takes, so both
  // changes are caught as messages.
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  // A label has no window and cannot take the focus, so an accelerator reaches it as CM_DIALOGCHAR
  // and not as a typed character.
  void CMDialogChar(TCMDialogChar& Message);
  // Not owned. The label keeps a bare pointer to a control that may be freed first; Notification
  // is the hook by which a component hears that another one is going away.
  TWinControl* FFocusControl = nullptr;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  TEllipsisPosition FEllipsisPosition = epNone;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
};

// Adds no state or behaviour to the custom class. Changes belong in TCustomLabel, where
// descendants that do not derive from TLabel get them too; the other short final classes in this
// header follow the same pattern.
class TLabel : public TCustomLabel {
  DECLARE_CLASS(TLabel, TCustomLabel)
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ---- TEdit ----------------------------------------------------------------------------------------------
class TCustomEdit : public TWinControl {
  DECLARE_CLASS(TCustomEdit, TWinControl)
  PUBLISHED_ACCESS(TCustomEdit);

 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const { return FHideSelection; }
  // Just stores the flag; a window that already exists is not touched by this call.
  void SetHideSelection(bool Value) { FHideSelection = Value; }
  // 0: no limit.
  Integer MaxLength() const { return FMaxLength; }
  virtual void SetMaxLength(Integer Value);
  bool Modified() const;
  void SetModified(bool Value);
  bool NumbersOnly() const { return FNumbersOnly; }
  // Text already in the edit is not checked against the new setting, since the setter does no more
  // than store it.
  void SetNumbersOnly(bool Value) { FNumbersOnly = Value; }
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value) { FOEMConvert = Value; }
  QChar PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(QChar Value);
  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool Value);
  const String& TextHint() const { return FTextHint; }
  void SetTextHint(const String& Value);
  bool CanUndo();

  // Selection, counted in characters from 0.
  Integer SelStart();
  // Start and length describe one range: in "abcdef", a start of 2 and a length of 3 select "cde".
  // A length of 0 is a plain caret position.
  virtual void SetSelStart(Integer Value);
  Integer SelLength();
  virtual void SetSelLength(Integer Value);
  String SelText();
  void SetSelText(const String& Value);
  void SelectAll();
  void ClearSelection();
  // Takes the same route as assigning an empty text, so descendants that override SetTextValue
  // need no separate handling for Clear.
  void Clear() { SetText(String()); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void ClearUndo();
  // The caret position of a client point and back (EM_CHARFROMPOS / EM_POSFROMCHAR).
  Integer CharFromPos(const TPoint& Pos);
  TPoint PosFromChar(Integer Index);

  TNotifyEvent OnChange;

  // WM_CUT, WM_COPY, WM_PASTE and WM_UNDO have no entry in this class's message map. A descendant
  // takes one over by adding an entry; one that nobody handles travels on towards this method.
  void DefaultHandler(void* Message) override;
  void SetAutoSize(bool Value) override;

 protected:
  virtual void Change();
  // CreateParams fills the parameter record by reference and CreateWidget only reads it, so
  // CreateParams has to run first. A descendant changes the window's style there, before the
  // widget exists.
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The last moment at which the selection and the modified flag can be read from the native edit.
  // Once the window is gone, FEdit must not be used any more.
  void DestroyWnd() override;
  void SetTextValue(const String& Value) override;
  void DoEnter() override;
  void FontChanged() override;
  // Both values go in as the proposed size and may come out changed. For an edit it is the height
  // that follows from the font, by way of PreferredHeight.
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  // The text typed into the window changed (the user or a message did it).
  virtual void WidgetTextChanged(const String& NewText);
  // Heights from the font: what AutoSize keeps.
  virtual Integer PreferredHeight();
  // PreferredHeight is virtual, so a descendant that needs another height overrides that method
  // and leaves this one alone.
  void AdjustHeight();
  // Null while there is no window; test the result before using it.
  QLineEdit* LineEdit() const { return FEdit; }
  // Shows FText in the window without a change notification.
  void ShowText(const String& Value);
  // Keys the edit turns into clipboard messages; true when the key was taken.
  bool HandleClipboardKey(Word Key, TShiftState Shift);
  // Room the text leaves at the window's sides (buttons or an image drawn over the edit).
  virtual TRect EditTextMargins() const { return TRect(); }
  // Hands the answer of EditTextMargins to the window. A descendant whose buttons or image change
  // has to call this again, because overriding EditTextMargins alone does not announce that its
  // answer is now a different one.
  void ApplyTextMargins();

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(WM_KEYDOWN, TWMKey, WMKeyDown)
  MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
  MESSAGE_HANDLER(CM_ENTER, TCMEnter, CMEnter)
  END_MESSAGE_MAP(TWinControl)

  void CMTextChanged(TMessage& Message);
  // A key press arrives here as a key code, before it becomes a character, which is the stage at
  // which clipboard shortcuts can be recognised and kept from being typed.
  void WMKeyDown(TWMKey& Message);
  // WM_CHAR carries the finished character, after shift state and keyboard layout have been
  // applied. Rules about characters, such as letter case or digits, cannot be decided from the key
  // code of WM_KEYDOWN.
  void WMChar(TWMKey& Message);
  void CMEnter(TCMEnter& Message);

  QLineEdit* FEdit = nullptr;
  // Above zero while the control itself writes to the widget, so that the widget's change signal
  // is not taken for typing. A counter survives nesting: two nested updates raise it to 2, and the
  // end of the inner one leaves it at 1, still blocking. Each increment needs its decrement on
  // every way out.
  Integer FSyncing = 0;
  // Selection and modified flag for the time without a window. A QLineEdit holds these itself, so
  // without the three fields a value set before the window exists, or held by a window being
  // re-created, would be lost.
  Integer FSelStartNoHandle = 0;
  Integer FSelLengthNoHandle = 0;
  bool FModifiedNoHandle = false;

 private:
  // Gives the properties stored below to the widget. Those set before the window existed are
  // present in the fields alone, so a new widget starts without them until this has run.
  void ApplyEditState();
  String FTextHint;
  TAlignment FAlignment = taLeftJustify;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  Integer FMaxLength = 0;
  // A default QChar is the null character U+0000, which stands for no password character: the text
  // is shown as it is.
  QChar FPasswordChar;
  bool FAutoSelect = true;
  bool FHideSelection = true;
  bool FNumbersOnly = false;
  bool FOEMConvert = false;
  bool FReadOnly = false;
  bool FChanging = false;
};

class TEdit : public TCustomEdit {
  DECLARE_CLASS(TEdit, TCustomEdit)
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---- TMemo ----------------------------------------------------------------------------------------------
class TCustomMemo;

// Lines of a memo: a view of its text, one string per line.
class TMemoStrings : public TStrings {
  DECLARE_CLASS(TMemoStrings, TStrings)
 public:
  explicit TMemoStrings(TCustomMemo* Memo = nullptr) : FMemo(Memo) {}
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;

 protected:
  String Get(Integer Index) const override;
  Integer GetCount() const override;
  void Put(Integer Index, const String& S) override;
  String GetTextStr() const override;
  void SetTextStr(const String& Value) override;
  // TStrings calls this when a BeginUpdate/EndUpdate bracket opens and when it closes, which lets
  // a batch of line edits be treated as one change.
  void SetUpdateState(bool Updating) override;

 private:
  // Builds the list from the memo's text and returns it by value, since this class stores no
  // strings itself. An edit works on that copy and must be handed to SetLines to have an effect:
  // deleting index 1 of "a", "b", "c" means writing back "a", "c". Long loops are better run on
  // one copy.
  QStringList Lines() const;
  void SetLines(const QStringList& Lines);
  // Back pointer, not owned; the memo owns this object through FLines. It is null for a list
  // constructed without a memo.
  TCustomMemo* FMemo;
};

class TCustomMemo : public TWinControl {
  DECLARE_CLASS(TCustomMemo, TWinControl)
  PUBLISHED_ACCESS(TCustomMemo);

 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  TStrings* Lines() const { return FLines.get(); }
  // FLines is a TMemoStrings tied to this memo, so the list passed in serves as a source of lines.
  // It is not adopted and stays the caller's to free.
  void SetLines(TStrings* Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  Integer MaxLength() const { return FMaxLength; }
  // A longer text already in the memo is not shortened by this call. QPlainTextEdit has no maximum
  // length of its own, unlike QLineEdit, so the limit cannot simply be passed on to the widget.
  void SetMaxLength(Integer Value) { FMaxLength = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value) { FHideSelection = Value; }
  // Held in a field whether or not there is a window, so unlike the flag of TCustomEdit it needs
  // no second copy for the time without one.
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  // The caret as column and line (from 0).
  TPoint CaretPos();
  // X is the column and Y the line: with the lines "ab" and "cdef", the value (3, 1) puts the
  // caret before the "f".
  void SetCaretPos(const TPoint& Value);
  // The class has no field for the selection, which belongs to the native editor and its window.
  Integer SelStart();
  void SetSelStart(Integer Value);
  Integer SelLength();
  void SetSelLength(Integer Value);
  String SelText();
  void SetSelText(const String& Value);
  void SelectAll();
  void Clear() { SetText(String()); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  TNotifyEvent OnChange;
  void DefaultHandler(void* Message) override;

 protected:
  virtual void Change();
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void SetTextValue(const String& Value) override;
  // Null while there is no window, like LineEdit() of TCustomEdit.
  QPlainTextEdit* TextEdit() const { return FEdit; }

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
  END_MESSAGE_MAP(TWinControl)

 private:
  friend class TMemoStrings;
  void CMTextChanged(TMessage& Message);
  // Decides whether Tab and Enter stay with the memo or serve the form for moving the focus and
  // pressing the default button. FWantTabs and FWantReturns hold the program's wish; by default
  // the memo wants Enter but not Tab.
  void WMGetDlgCode(TWMGetDlgCode& Message);
  void WMChar(TWMKey& Message);
  void ShowText(const String& Value);
  void ApplyMemoState();
  std::unique_ptr<TMemoStrings> FLines;
  QPlainTextEdit* FEdit = nullptr;
  TScrollStyle FScrollBars = ssNone;
  TAlignment FAlignment = taLeftJustify;
  TBorderStyle FBorderStyle = bsSingle;
  Integer FMaxLength = 0;
  Integer FSyncing = 0;
  // Belongs to the update brackets of Lines; TMemoStrings reaches it as a friend. It is kept apart
  // from FSyncing, which concerns writes from the control to the widget.
  Integer FLinesUpdating = 0;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FReadOnly = false;
  bool FHideSelection = true;
  bool FModified = false;
};

class TMemo : public TCustomMemo {
  DECLARE_CLASS(TMemo, TCustomMemo)
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---- item lists of combo and list boxes ----------------------------------------------------------------------
// A string list that tells its control about every change, so the window's list follows it.
class TControlItems : public TStringList {
  DECLARE_CLASS(TControlItems, TStringList)
 public:
  TControlItems() = default;
  // The sink is not owned. It is null until the control sets it, and changes made before then
  // reach no window.
  void SetSink(stdctrls_detail::TItemsSink* Sink) { FSink = Sink; }
  // The control learns of changes through these overrides alone. A further method that alters the
  // list has to be overridden as well, or the window would go on showing the old items.
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;
  void Sort() override;
  void CustomSort(const TStringListSortCompare& Compare) override;

 protected:
  // Gets position, text and object together, so a row can be reported at the place where it really
  // went, which in a sorted list is not the end.
  void InsertItem(Integer Index, const String& S, TObject* AObject) override;
  void Put(Integer Index, const String& S) override;
  // Changes inside a BeginUpdate/EndUpdate bracket are collected in FDirty, and the closing call
  // can answer them with a single refresh. Filling a list with 1000 items this way spares the
  // window 1000 separate updates.
  void SetUpdateState(bool Updating) override;

 private:
  void Refresh();
  stdctrls_detail::TItemsSink* FSink = nullptr;
  bool FDirty = false;
};

// ---- TComboBox ------------------------------------------------------------------------------------------
class TCustomComboBox : public TWinControl {
  DECLARE_CLASS(TCustomComboBox, TWinControl)
  PUBLISHED_ACCESS(TCustomComboBox);

 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TStrings* Items() const;
  // Copies from the given list; FItems stays the combo box's own object, because its link to the
  // sink must not be lost.
  void SetItems(TStrings* Value);
  Integer ItemIndex() const { return FItemIndex; }
  virtual void SetItemIndex(Integer Value);
  TComboBoxStyle Style() const { return FStyle; }
  virtual void SetStyle(TComboBoxStyle Value);
  bool Sorted() const { return FSorted; }
  // An item index is a position and not an identity. With sorting on, adding "a" to "b", "c" moves
  // "b" from index 0 to 1, so an index noted earlier may now mean another item.
  void SetSorted(bool Value);
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  const String& TextHint() const { return FTextHint; }
  void SetTextHint(const String& Value);
  // Not mirrored in a field, since the user can open and close the list without the program taking
  // part.
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  Integer SelStart();
  void SetSelStart(Integer Value);
  Integer SelLength();
  void SetSelLength(Integer Value);
  String SelText();
  void SelectAll();
  void AddItem(const String& Item, TObject* AObject);
  void Clear();
  // Belongs to the control and is shared by all items. Its font and colours are set up for an item
  // right before DrawItem, so do not rely on them outside that call.
  TCanvas* Canvas() const { return FCanvas.get(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  // A std::function without a handler throws std::bad_function_call when called, so test it first.
  // The same holds for OnMeasureItem.
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void DefaultHandler(void* Message) override;
  void Loaded() override;

  // Owner drawing: Rect in the drop-down list's coordinates, Canvas set up with the font and colours.
  virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
  // Height goes in with a value and comes back by reference; code that leaves it alone accepts the
  // value it was given. It matters for csOwnerDrawVariable, where items may differ in height.
  virtual void MeasureItem(Integer Index, Integer& Height);

 protected:
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void SetTextValue(const String& Value) override;
  void FontChanged() override;
  bool IsOwnerDraw() const { return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable; }
  QComboBox* Combo() const;
  // The user chose item Index (list, keys or the test driver).
  virtual void UserSelected(Integer Index);
  void StepItem(Integer Delta);

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
  MESSAGE_HANDLER(WM_KEYDOWN, TWMKey, WMKeyDown)
  END_MESSAGE_MAP(TWinControl)
  void WMChar(TWMKey& Message);
  void WMKeyDown(TWMKey& Message);

  std::unique_ptr<TControlItems> FItems;
  // -1 means that no item is chosen. The value lives here and not just in the widget, so it can be
  // set and read before there is a window.
  Integer FItemIndex = -1;

 private:
  friend class stdctrls_detail::TComboWidget;
  friend class stdctrls_detail::TOwnerDrawDelegate;
  friend class stdctrls_detail::TItemsSink;
  // The last step for a change in the list: TControlItems tells the sink, and the sink, a friend,
  // calls this to bring the native list into line. The direction is from FItems to the widget,
  // never back.
  void SyncItems(Integer From, Integer Count, bool Full);
  void ShowText(const String& Value);
  void ApplyComboState();
  // Declared after FItems and so destroyed before it. The list holds a bare pointer to the sink,
  // so it must not report a change once destruction of the members has begun.
  std::unique_ptr<stdctrls_detail::TItemsSink> FSink;
  std::unique_ptr<TControlCanvas> FCanvas;
  // Stored as a plain QWidget; Combo() gives it back as a QComboBox. Null while there is no
  // window.
  QWidget* FCombo = nullptr;
  String FTextHint;
  TComboBoxStyle FStyle = csDropDown;
  TEditCharCase FCharCase = ecNormal;
  Integer FDropDownCount = 8;
  Integer FItemHeight = 16;
  Integer FMaxLength = 0;
  // Needed because a QComboBox by default makes row 0 current by itself when the first row enters
  // an empty list, although FItemIndex may be -1. Signals that arrive while this is above zero
  // come from the control's own updates and are no choice by the user.
  Integer FSyncing = 0;
  bool FSorted = false;
  bool FAutoComplete = true;
  bool FAutoDropDown = false;
};

class TComboBox : public TCustomComboBox {
  DECLARE_CLASS(TComboBox, TCustomComboBox)
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---- TListBox -------------------------------------------------------------------------------------------
class TCustomListBox : public TWinControl {
  DECLARE_CLASS(TCustomListBox, TWinControl)
  PUBLISHED_ACCESS(TCustomListBox);

 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const;
  void SetItems(TStrings* Value);
  // The focused item (-1: none).
  Integer ItemIndex() const { return FItemIndex; }
  virtual void SetItemIndex(Integer Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value);
  // With MultiSelect on, the focused item and the selected items are separate things: ItemIndex
  // names the focused one, which need not be selected. Ask here whether an item is selected.
  bool Selected(Integer Index) const;
  void SetSelected(Integer Index, bool Value);
  Integer SelCount() const;
  void SelectAll();
  void ClearSelection();
  // Indexes noted before the call no longer hold: deleting items 1 and 3 of five moves the old
  // item 4 to index 2.
  void DeleteSelected();
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  Integer TopIndex();
  void SetTopIndex(Integer Value);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  // Stores the wish; the box is not resized by this call.
  void SetIntegralHeight(bool Value) { FIntegralHeight = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Counts the control's own list and not the widget's rows, so it works without a window. FItems
  // is used without a test, so it has to exist before anything during construction asks for the
  // count.
  Integer Count() const { return FItems->Count(); }
  // The item under a client point (-1 when none, or the count when !Existing and below the last item).
  Integer ItemAtPos(const TPoint& Pos, bool Existing);
  // The client rectangle of an item (empty when it is out of range).
  TRect ItemRect(Integer Index);
  void AddItem(const String& Item, TObject* AObject);
  void Clear();
  TCanvas* Canvas() const { return FCanvas.get(); }

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height);
  void DefaultHandler(void* Message) override;
  void Loaded() override;

 protected:
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void FontChanged() override;
  // Works by exclusion, unlike the test in the combo box: it is true for lbOwnerDrawFixed,
  // lbOwnerDrawVariable and lbVirtualOwnerDraw, and would be true for a newly added style until
  // that is excluded here.
  bool IsOwnerDraw() const { return FStyle != lbStandard && FStyle != lbVirtual; }
  QListWidget* List() const { return FList; }
  // QListWidget gives item positions relative to its viewport, which lies inside the frame, while
  // ItemAtPos and ItemRect use client coordinates. With a frame of 2 pixels, client y 10 is
  // viewport y 8: subtract the offset on the way in, add it on the way out.
  TPoint ViewportOffset() const;

  std::unique_ptr<TControlItems> FItems;

 private:
  friend class stdctrls_detail::TOwnerDrawDelegate;
  friend class stdctrls_detail::TItemsSink;
  void SyncItems(Integer From, Integer Count, bool Full);
  void ApplyListState();
  // The way back from the window: a selection made by the user reaches the control here. Changes
  // the control makes itself raise the same signal, which is what FSyncing tells apart.
  void WidgetSelectionChanged();
  std::unique_ptr<stdctrls_detail::TItemsSink> FSink;
  std::unique_ptr<TControlCanvas> FCanvas;
  std::vector<bool> FSelected;  // kept while there is no window
  QListWidget* FList = nullptr;
  TListBoxStyle FStyle = lbStandard;
  TBorderStyle FBorderStyle = bsSingle;
  Integer FItemIndex = -1;
  Integer FItemHeight = 16;
  Integer FColumns = 0;
  Integer FTopIndex = 0;
  Integer FSyncing = 0;
  bool FMultiSelect = false;
  // Has a meaning only together with FMultiSelect: it lets Shift and Ctrl extend the selection.
  // With the defaults, true here and false there, the list is a single-selection one.
  bool FExtendedSelect = true;
  bool FSorted = false;
  bool FIntegralHeight = false;
};

class TListBox : public TCustomListBox {
  DECLARE_CLASS(TListBox, TCustomListBox)
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---- buttons ----------------------------------------------------------------------------------------------
// Base of buttons, check boxes and radio buttons: the Action link and the hot/pressed state of a
// self-drawn button.
class TButtonControl : public TCustomControl {
  DECLARE_CLASS(TButtonControl, TCustomControl)
  PUBLISHED_ACCESS(TButtonControl);

 public:
  explicit TButtonControl(TComponent* AOwner);
  ~TButtonControl() override;
  TBasicAction* Action() const { return FAction.Action(); }
  void SetAction(TBasicAction* Value) { FAction.SetAction(Value); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // The click as an event, which the program can also cause. ButtonPressed stands for the user's
  // mouse or space bar and is what check boxes and radio buttons override to change their state.
  void Click() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  // A button without a check state answers false and ignores SetChecked. An action can thus treat
  // all descendants alike, with no need to ask whether one can be checked.
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool Value) { (void)Value; }
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  // Space works on release, so KeyDown and KeyUp belong together, with FSpaceDown as the link. If
  // the focus leaves in between, the release goes to another control, and DoExit is the place to
  // drop the half-finished press.
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  void DoEnter() override;
  // A click by mouse or space bar (the button's own action).
  virtual void ButtonPressed();
  // Both flags are needed so that a press can be taken back. Pressing the mouse sets both;
  // dragging off the button clears FMouseInside, and it is drawn raised while FPressed remains;
  // dragging back shows it pressed again. A release outside must not click.
  bool Pressed() const { return FPressed && FMouseInside; }
  bool Hot() const { return FHot; }
  // The caption drawn with DrawText in R (accelerators, grey when disabled).
  void DrawCaption(TCanvas* ACanvas, TRect R, UINT Flags, TColor Color = clBtnText);

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
  MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  MESSAGE_HANDLER(WM_CANCELMODE, TWMCancelMode, WMCancelMode)
  MESSAGE_HANDLER(CM_FOCUSCHANGED, TCMFocusChanged, CMFocusChanged)
  END_MESSAGE_MAP(TCustomControl)
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  // The button draws itself, so a new caption, like a change of the enabled state, becomes visible
  // only through a repaint.
  void CMTextChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  // Arrives when mouse capture is taken away, for instance by a dialog that opens. The matching
  // mouse release may never come, so a press in progress has to end here.
  void WMCancelMode(TWMCancelMode& Message);
  virtual void CMFocusChanged(TCMFocusChanged& Message);

  // Gets a pointer to a control still under construction: the base class is ready, but the members
  // below and the descendants are not. The constructor called here may keep the pointer but must
  // not use those parts.
  TControlActionSupport FAction{this};
  bool FWordWrap = false;
  // Set while an action link checks the control: no click then.
  bool FClicksDisabled = false;

 private:
  bool FPressed = false;
  bool FMouseInside = false;
  bool FSpaceDown = false;
  bool FHot = false;
};

class TButton : public TButtonControl {
  DECLARE_CLASS(TButton, TButtonControl)
  PUBLISHED_ACCESS(TButton);

 public:
  explicit TButton(TComponent* AOwner);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  // Has no effect on how the button looks, so unlike SetDefault it is a plain store; the flag
  // counts when Escape is pressed.
  void SetCancel(bool Value) { FCancel = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  // Whether Enter clicks this button now (it is the default, or the focused button).
  bool Active() const { return FActive; }
  void Click() override;
  void Paint() override;

 protected:
  void ButtonPressed() override;
  // Needs no entry in this class's message map: the entry in TButtonControl calls a virtual method
  // and so lands here.
  void CMFocusChanged(TCMFocusChanged& Message) override;
  // Draws what lies inside the button face. A descendant that shows an image or other text
  // overrides this and leaves face and border to Paint.
  virtual void PaintContent(TCanvas* ACanvas, const TRect& Content);

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_DIALOGKEY, TCMDialogKey, CMDialogKey)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TCMDialogChar, CMDialogChar)
  END_MESSAGE_MAP(TButtonControl)
  void CMDialogKey(TCMDialogKey& Message);
  void CMDialogChar(TCMDialogChar& Message);

  bool FDefault = false;
  bool FCancel = false;
  // Differs from FDefault, which is the fixed setting. While an edit has the focus, the default
  // button is the active one; when the focus moves to another button, that button becomes active
  // and Enter clicks it instead.
  bool FActive = false;
  // mrNone leaves a modal form open after the click; another value is the result with which the
  // form closes.
  TModalResult FModalResult = mrNone;
};

class TCustomCheckBox : public TButtonControl {
  DECLARE_CLASS(TCustomCheckBox, TButtonControl)
  PUBLISHED_ACCESS(TCustomCheckBox);

 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  // taRightJustify: the text right of the box (the default); taLeftJustify: left of it.
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  // A box that is grayed already stays so when this is switched off; just the flag changes.
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TCheckBoxState State() const { return FState; }
  virtual void SetState(TCheckBoxState Value);
  // A grayed box counts as not checked, so copying Checked from one box to another turns grayed
  // into unchecked. Use State where the third value matters.
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) override;
  void Paint() override;

 protected:
  bool GetChecked() const override { return Checked(); }
  // The user's way to a new state, one step of Toggle for each press. With AllowGrayed on, three
  // presses lead back to the start; without it, two.
  void ButtonPressed() override;
  // Unchecked -> checked -> grayed (when allowed) -> unchecked.
  virtual void Toggle();

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_DIALOGCHAR, TCMDialogChar, CMDialogChar)
  END_MESSAGE_MAP(TButtonControl)
  void CMDialogChar(TCMDialogChar& Message);

  TCheckBoxState FState = cbUnchecked;
  TLeftRight FAlignment = taRightJustify;
  bool FAllowGrayed = false;
};

class TCheckBox : public TCustomCheckBox {
  DECLARE_CLASS(TCheckBox, TCustomCheckBox)
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
  DECLARE_CLASS(TRadioButton, TButtonControl)
  PUBLISHED_ACCESS(TRadioButton);

 public:
  explicit TRadioButton(TComponent* AOwner);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool Checked() const { return FChecked; }
  // Checking one unchecks the other radio buttons of the same parent and fires OnClick.
  void SetChecked(bool Value) override;
  void Paint() override;

 protected:
  bool GetChecked() const override { return FChecked; }
  void ButtonPressed() override;
  // Works together with WMGetDlgCode: keys the button does not claim in that answer may be used up
  // by the form's navigation before they get here.
  void KeyDown(Word& Key, TShiftState Shift) override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_DIALOGCHAR, TCMDialogChar, CMDialogChar)
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  END_MESSAGE_MAP(TButtonControl)
  void CMDialogChar(TCMDialogChar& Message);
  void WMGetDlgCode(TWMGetDlgCode& Message);

 private:
  // The group is the parent, so two independent groups on a form need two parents, for example two
  // group boxes. This belongs to checking alone: a sibling that is being unchecked must not switch
  // others off in turn.
  void TurnSiblingsOff();
  TLeftRight FAlignment = taRightJustify;
  bool FChecked = false;
};

// ---- TGroupBox ------------------------------------------------------------------------------------------
class TCustomGroupBox : public TCustomControl {
  DECLARE_CLASS(TCustomGroupBox, TCustomControl)
  PUBLISHED_ACCESS(TCustomGroupBox);

 public:
  explicit TCustomGroupBox(TComponent* AOwner);
  void Paint() override;
  // Shrinks the area in which aligned child controls are placed, so that they stay clear of the
  // frame and the caption.
  void AdjustClientRect(TRect& Rect) override;

 protected:
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TCMDialogChar, CMDialogChar)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  END_MESSAGE_MAP(TCustomControl)
  void CMTextChanged(TMessage& Message);
  void CMDialogChar(TCMDialogChar& Message);
  // The caption's height follows the font, so a new font changes not just the drawing but also the
  // room AdjustClientRect leaves for the children.
  void CMFontChanged(TMessage& Message);
};

class TGroupBox : public TCustomGroupBox {
  DECLARE_CLASS(TGroupBox, TCustomGroupBox)
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---- TScrollBar -----------------------------------------------------------------------------------------
class TScrollBar : public TWinControl {
  DECLARE_CLASS(TScrollBar, TWinControl)
  PUBLISHED_ACCESS(TScrollBar);

 public:
  explicit TScrollBar(TComponent* AOwner);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  Integer Min() const { return FMin; }
  // Passes the other two values unchanged, so the range must be valid after each single step.
  // Going from 0..100 to 200..300, SetMin(200) first asks for 200..100 and raises the exception;
  // call SetMax(300) first, or SetParams once.
  void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
  Integer Max() const { return FMax; }
  void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value) { FSmallChange = Value; }
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value) { FLargeChange = Value; }
  // EInvalidOperation "Scroll bar property out of range" when Max < Min.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

 protected:
  virtual void Change();
  // ScrollPos is a reference, so an override or an OnScroll handler can change the target before
  // the bar takes it over as its position.
  virtual void Scroll(TScrollCode ScrollCode, Integer& ScrollPos);
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  void ApplyBar();
  // Entry point for movements of the native bar. Pos comes by value and is handed on as a variable
  // that Scroll may change.
  void DoScroll(TScrollCode Code, Integer Pos);
  QScrollBar* FBar = nullptr;
  TScrollBarKind FKind = sbHorizontal;
  Integer FMin = 0;
  Integer FMax = 100;
  Integer FPosition = 0;
  Integer FPageSize = 0;
  Integer FSmallChange = 1;
  Integer FLargeChange = 1;
  // A QScrollBar signals a changed value no matter whether the user or the program set it. Above
  // zero, the signal comes from the control's own update and must not be reported as scrolling.
  Integer FSyncing = 0;
};
