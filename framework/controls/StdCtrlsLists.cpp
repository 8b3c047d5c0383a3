// Combo boxes and list boxes on native Qt lists, with the platform's item indexes, events and owner drawing.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/rtl/ScopeGuard.h"

// Keeps two copies of a control's item list in step: the string list that code works on and the
// rows of a native Qt list or combo box. Edits to the strings go through a sink of callbacks,
// which first correct the item index and then call SyncItems to patch or rebuild the rows. User
// actions come back through Qt signals, which update the index and text before the control's
// events run. FSyncing is raised while code changes the widget, so that the signal handlers ignore
// those changes. A control works without a window too: its fields hold the state, and CreateWnd
// applies it.
IMPLEMENT_CLASS(TControlItems, TStringList)
IMPLEMENT_CLASS(TCustomComboBox, TWinControl)
IMPLEMENT_CLASS(TComboBox, TCustomComboBox)
IMPLEMENT_CLASS(TCustomListBox, TWinControl)
IMPLEMENT_CLASS(TListBox, TCustomListBox)

using namespace stdctrls_detail;

// ---- TControlItems --------------------------------------------------------------------------------------------
void TControlItems::Refresh() {
  // Inside an update block the change is just noted in FDirty, and SetUpdateState reports it once
  // at the end. Ten inserts in one block thus cause a single rebuild of the native list.
  if (UpdateCount() > 0) {
    FDirty = true;
    return;
  }
  FDirty = false;
  if (FSink && FSink->Reset) FSink->Reset();
}

void TControlItems::InsertItem(Integer Index, const String& S, TObject* AObject) {
  TStringList::InsertItem(Index, S, AObject);
  // FDirty counts here as well as the update count: once a change has gone unreported the native
  // rows no longer match, and a single-row change by index could hit the wrong row. Only a full
  // Reset brings them back in step.
  if (UpdateCount() > 0 || FDirty) {
    FDirty = true;
    return;
  }
  if (FSink && FSink->Inserted) FSink->Inserted(Index);
}

void TControlItems::Delete(Integer Index) {
  TStringList::Delete(Index);
  if (UpdateCount() > 0 || FDirty) {
    FDirty = true;
    return;
  }
  if (FSink && FSink->Deleted) FSink->Deleted(Index);
}

void TControlItems::Put(Integer Index, const String& S) {
  TStringList::Put(Index, S);
  if (UpdateCount() > 0 || FDirty) {
    FDirty = true;
    return;
  }
  if (FSink && FSink->Changed) FSink->Changed(Index);
}

// Like Exchange, Move and both sorts, this is reported as a Reset, because no single-row callback
// describes it.
void TControlItems::Clear() {
  TStringList::Clear();
  Refresh();
}

void TControlItems::Exchange(Integer Index1, Integer Index2) {
  TStringList::Exchange(Index1, Index2);
  Refresh();
}

void TControlItems::Move(Integer CurIndex, Integer NewIndex) {
  TStringList::Move(CurIndex, NewIndex);
  Refresh();
}

void TControlItems::Sort() {
  TStringList::Sort();
  Refresh();
}

void TControlItems::CustomSort(const TStringListSortCompare& Compare) {
  TStringList::CustomSort(Compare);
  Refresh();
}

void TControlItems::SetUpdateState(bool Updating) {
  TStringList::SetUpdateState(Updating);
  // Without a pending change the end of an update block leaves the native list, its selection and
  // its scroll position alone.
  if (!Updating && FDirty) Refresh();
}

// ---- the combo box's window -----------------------------------------------------------------------------------
namespace stdctrls_detail {
// Passes the popup's opening and closing to the control and paints the closed box of owner-drawn
// styles. FOwner is set to null when the control lets go of the widget, so each use tests it
// first.
class TComboWidget : public QComboBox {
 public:
  explicit TComboWidget(TCustomComboBox* Owner) : FOwner(Owner) {}
  void showPopup() override {
    // The handler runs before the list is shown, so items it adds on demand are already there when
    // the popup opens.
    if (FOwner) FOwner->DropDown();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    // Read before the base call, since the list is no longer visible afterwards. A hidePopup on a
    // list that is already closed thus reports no close-up.
    const bool shown = view() && view()->isVisible();
    QComboBox::hidePopup();
    // The list closes before it reports the entry chosen in it; the close-up is reported once the choice has
    // been taken, so that its handler sees the new entry (as a lookup box's key).
    if (FOwner && shown)
      QMetaObject::invokeMethod(
          this, [this] {
            // FOwner is tested again because the control may have let go of the widget between
            // queueing and running. If the widget itself is gone, Qt drops the call.
            if (FOwner) FOwner->CloseUp();
          },
          Qt::QueuedConnection);
  }
  TCustomComboBox* FOwner;

 protected:
  void paintEvent(QPaintEvent* E) override {
    if (!FOwner || !FOwner->IsOwnerDraw() || isEditable()) {
      QComboBox::paintEvent(E);
      return;
    }
    // Owner-drawn combo boxes draw the chosen item in the edit area themselves.
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // With no item chosen just the frame and the button are drawn; DrawItem is never called from
    // here with a negative index.
    if (FOwner->ItemIndex() < 0) return;
    TOwnerDrawState st{odComboBoxEdit};
    if (hasFocus()) st << odSelected << odFocused;
    if (!isEnabled()) st << odDisabled;
    // TRect takes its right and bottom edges from left + width and top + height, because
    // QRect::right() is one less: left 3 and width 100 give Right 103, where right() would say
    // 102.
    const TRect rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    // FocusRect is false, so no focus rectangle is added here; the state still tells a handler
    // about the focus through odFocused.
    DrawOwnerDrawItem(FOwner->Canvas(), &p, FOwner->Font(), FOwner->Color(), rect, st, false,
                      [&] { FOwner->DrawItem(FOwner->ItemIndex(), rect, st); });
  }
};

// Draw must use the same Canvas, which is bound to Painter just for the length of this call.
void DrawOwnerDrawItem(TCanvas* Canvas, QPainter* Painter, TFont* Font, TColor Color, const TRect& Rect,
                       TOwnerDrawState State, bool FocusRect, const std::function<void()>& Draw) {
  Canvas->AttachPainter(Painter);
  auto Cleanup = ScopeGuard([&] { Canvas->DetachPainter(); });
  Canvas->Font()->Assign(Font);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color);
  // Set after the font has been assigned, because Assign would overwrite the highlight text colour
  // with the control's own.
  if (State.Contains(odSelected)) Canvas->Font()->SetColor(clHighlightText);
  Draw();
  if (FocusRect && State.Contains(odFocused)) Canvas->DrawFocusRect(Rect);
}
}  // namespace stdctrls_detail

// ---- TCustomComboBox ------------------------------------------------------------------------------------------
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 145, 25);
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  FItems = std::make_unique<TControlItems>();
  FSink = std::make_unique<TItemsSink>();
  // An item inserted at or before the chosen one pushes it down: with index 2, an insert at 2
  // makes it 3, and an insert at 3 leaves it. The index is corrected before SyncItems, which sets
  // the widget's current row from it. While a layout is loading, the index already refers to the
  // finished list and stays as it is.
  FSink->Inserted = [this](Integer I) {
    if (I <= FItemIndex && !ComponentState().Contains(csLoading)) ++FItemIndex;
    SyncItems(I, 1, false);
  };
  // Deleting an item before the chosen one moves the index up (4 becomes 3 when item 1 goes), and
  // deleting the chosen one leaves none. Styles without an edit lose their text with the item; an
  // edit keeps what it shows.
  FSink->Deleted = [this](Integer I) {
    if (ComponentState().Contains(csLoading)) {
    } else if (I == FItemIndex) {
      FItemIndex = -1;
      if (FStyle == csDropDownList || IsOwnerDraw()) FText.clear();
    } else if (I < FItemIndex) {
      --FItemIndex;
    }
    SyncItems(I, -1, false);
  };
  // New text for the chosen item becomes the control's text as well, so that SyncItems writes it
  // to the edit.
  FSink->Changed = [this](Integer I) {
    if (I == FItemIndex) FText = FItems->Strings(I);
    SyncItems(I, 0, false);
  };
  FSink->Reset = [this] {
    // Clearing the list clears the selection and the text, as the platform's combo box does (a layout
    // being read keeps what it set).
    if (!ComponentState().Contains(csLoading)) {
      FItemIndex = -1;
      FText.clear();
    }
    SyncItems(0, 0, true);
  };
  FItems->SetSink(FSink.get());
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FItemHeight = FontTextHeight(Font()) + 3;
}

TCustomComboBox::~TCustomComboBox() {
  Destroying();
  // The widget can outlive the control, and its paint, popup and activation code goes through
  // FOwner. The sink is detached next, because its callbacks capture this control.
  if (auto* w = dynamic_cast<TComboWidget*>(FCombo)) w->FOwner = nullptr;
  FItems->SetSink(nullptr);
  FCombo = nullptr;
}

QComboBox* TCustomComboBox::Combo() const { return static_cast<QComboBox*>(FCombo); }

TStrings* TCustomComboBox::Items() const { return FItems.get(); }

void TCustomComboBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

QWidget* TCustomComboBox::CreateWidget(const TCreateParams&) {
  auto* c = new TComboWidget(this);
  FCombo = c;
  // Qt would otherwise add typed text as a new row on Enter, and the rows would no longer
  // correspond to FItems by index.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // A window being destroyed (its owner let go of it) hands focus on while it hides, and QComboBox may then report
  // an activation: that is no choice of the user's, and the control's handlers may be gone.
  QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [this, c](int I) {
    if (!c->FOwner || FSyncing) return;
    UserSelected(I);
  });
  return c;
}

// The state goes first, as it decides whether there is a line edit for SyncItems to write the text
// into.
void TCustomComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  ApplyComboState();
  SyncItems(0, 0, true);
}

void TCustomComboBox::DestroyWnd() {
  // Cut before the base class destroys the window, so that an activation or a queued close-up
  // during its teardown finds no owner.
  if (auto* w = dynamic_cast<TComboWidget*>(FCombo)) w->FOwner = nullptr;
  FCombo = nullptr;
  TWinControl::DestroyWnd();
}

// Pushes the control's properties to the widget. It may run any number of times, as most setters
// call it after storing their value, and it does nothing before the window exists.
void TCustomComboBox::ApplyComboState() {
  QComboBox* c = Combo();
  if (!c) return;
  // A counter and not a flag, so that nested updates work: an inner one ending does not let
  // signals through while an outer one is still running.
  ++FSyncing;
  const bool editable = FStyle == csDropDown || FStyle == csSimple;
  if (c->isEditable() != editable) c->setEditable(editable);
  if (editable && c->lineEdit()) {
    QLineEdit* e = c->lineEdit();
    e->setPlaceholderText(FTextHint);
    e->setMaxLength(FMaxLength > 0 ? FMaxLength : 0x7FFFFFE);
    // Each later property change comes through here again. Without removing the earlier
    // connection, one keystroke would run the handler, and so Change, several times.
    QObject::disconnect(e, &QLineEdit::textEdited, nullptr, nullptr);
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& T) {
      if (FSyncing) return;
      String t = ApplyCharCase(T, FCharCase);
      if (t != T && Combo() && Combo()->lineEdit()) {
        ++FSyncing;
        // setText moves the caret to the end, so its position is saved and put back; otherwise
        // typing in the middle of a word would jump to the end.
        const int pos = Combo()->lineEdit()->cursorPosition();
        Combo()->lineEdit()->setText(t);
        Combo()->lineEdit()->setCursorPosition(pos);
        --FSyncing;
      }
      FText = t;
      // Typed text chooses the first item equal to it without regard to case, or none: with items
      // Red and Blue, "blue" gives index 1 and "blu" gives -1. The text itself stays as typed.
      FItemIndex = -1;
      for (Integer i = 0; i < FItems->Count(); ++i)
        if (FItems->Strings(i).compare(t, Qt::CaseInsensitive) == 0) {
          FItemIndex = i;
          break;
        }
      Change();
    });
  }
  if (c->completer()) c->completer()->setCompletionMode(FAutoComplete ? QCompleter::InlineCompletion : QCompleter::PopupCompletion);
  c->setMaxVisibleItems(std::max(1, FDropDownCount));
  // The delegate is installed once and kept while the style stays owner-drawn. Its functions read
  // FStyle and FItemHeight when called, so a switch between the fixed and variable styles needs no
  // new one.
  auto* d = dynamic_cast<TOwnerDrawDelegate*>(c->itemDelegate());
  if (IsOwnerDraw()) {
    if (!d) {
      d = new TOwnerDrawDelegate(c);
      d->Draw = [this](Integer Index, const TRect& R, TOwnerDrawState State, QPainter* P) {
        DrawOwnerDrawItem(FCanvas.get(), P, Font(), Color(), R, State, true, [&] { DrawItem(Index, R, State); });
      };
      d->Height = [this](Integer Index) {
        Integer h = FItemHeight;
        // The handler gets FItemHeight as the starting value, so an item it does not measure keeps
        // the common height.
        if (FStyle == csOwnerDrawVariable) MeasureItem(Index, h);
        return h;
      };
      c->setItemDelegate(d);
    }
  } else if (d) {
    c->setItemDelegate(new QStyledItemDelegate(c));
  }
  --FSyncing;
}

// Brings the widget in line with FItems, which must already hold the change. Count 1 inserts row
// From, -1 removes it and 0 rewrites its text; Full ignores both and rebuilds all rows.
void TCustomComboBox::SyncItems(Integer From, Integer Count, bool Full) {
  QComboBox* c = Combo();
  if (c) {
    ++FSyncing;
    if (Full) {
      c->clear();
      QStringList all;
      all.reserve(FItems->Count());
      for (Integer i = 0; i < FItems->Count(); ++i) all << FItems->Strings(i);
      c->addItems(all);
    } else if (Count > 0) {
      c->insertItem(From, FItems->Strings(From));
    } else if (Count < 0) {
      c->removeItem(From);
    } else {
      c->setItemText(From, FItems->Strings(From));
    }
    // Inserting, removing and clearing rows can make Qt choose another current row, so the
    // control's own index is put back each time.
    c->setCurrentIndex(FItemIndex);
    // Comes after setCurrentIndex, which replaces the edit's text with that of the row. This
    // restores text that matches no item.
    if (c->isEditable() && c->lineEdit() && c->lineEdit()->text() != FText) c->lineEdit()->setText(FText);
    --FSyncing;
    c->update();
  }
}

void TCustomComboBox::ShowText(const String& Value) {
  QComboBox* c = Combo();
  // Equal text is not written again, as setText would move the caret and drop the selection and
  // the undo history.
  if (!c || !c->isEditable() || !c->lineEdit() || c->lineEdit()->text() == Value) return;
  ++FSyncing;
  c->lineEdit()->setText(Value);
  --FSyncing;
}

// Unlike typed text, text set by code on an editable style must match an item exactly, case
// included, to choose it.
void TCustomComboBox::SetTextValue(const String& Value) {
  if (FStyle == csDropDownList || IsOwnerDraw()) {
    // A list without an edit shows only its items: the text picks the item.
    Integer found = -1;
    for (Integer i = 0; i < FItems->Count(); ++i)
      if (FItems->Strings(i).compare(Value, Qt::CaseInsensitive) == 0) {
        found = i;
        break;
      }
    // Unknown text leaves the present choice alone, and empty text clears it. With items One and
    // Two, "two" chooses index 1 and "Three" changes nothing.
    if (found >= 0 || Value.isEmpty()) SetItemIndex(found);
    return;
  }
  const String v = ApplyCharCase(Value, FCharCase);
  TWinControl::SetTextValue(v);
  FItemIndex = -1;
  for (Integer i = 0; i < FItems->Count(); ++i)
    if (FItems->Strings(i) == v) {
      FItemIndex = i;
      break;
    }
  if (QComboBox* c = Combo()) {
    ++FSyncing;
    c->setCurrentIndex(FItemIndex);
    --FSyncing;
  }
  // Last, because changing the current row has just rewritten the edit.
  ShowText(v);
}

void TCustomComboBox::Loaded() {
  TWinControl::Loaded();
  // The index read from the layout was stored unchecked; now that the items exist, SetItemIndex
  // checks its range and takes the text from the item.
  if (FItemIndex >= 0) SetItemIndex(FItemIndex);
  else ShowText(FText);
}

// Chooses an item from code without raising Click, Select or Change. Any value outside the list
// counts as -1, which also empties the text.
void TCustomComboBox::SetItemIndex(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    // The items come later in a layout.
    FItemIndex = Value;
    return;
  }
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  FText = Value >= 0 ? FItems->Strings(Value) : String();
  if (QComboBox* c = Combo()) {
    ++FSyncing;
    c->setCurrentIndex(Value);
    --FSyncing;
    ShowText(FText);
    c->update();
  }
}

// The common path for a choice in the native list and for a key step. Index and text are stored
// before the events, so handlers read the new choice. The widget's row is set only when it
// differs, as after a key step.
void TCustomComboBox::UserSelected(Integer Index) {
  if (Index < 0 || Index >= FItems->Count()) return;
  FItemIndex = Index;
  FText = FItems->Strings(Index);
  ShowText(FText);
  if (QComboBox* c = Combo(); c && c->currentIndex() != Index) {
    ++FSyncing;
    c->setCurrentIndex(Index);
    --FSyncing;
  }
  Click();
  Select();
}

// Moves the choice by Delta, stopping at the ends, and raises events only if the index really
// changes.
void TCustomComboBox::StepItem(Integer Delta) {
  const Integer n = FItems->Count();
  if (n == 0) return;
  Integer i = FItemIndex;
  // The two extreme values stand for the first and last item. They are taken out before the
  // addition below, where they could overflow.
  if (Delta == INT32_MIN) i = 0;
  else if (Delta == INT32_MAX) i = n - 1;
  else i = std::clamp(i < 0 && Delta > 0 ? Delta - 1 : i + Delta, 0, n - 1);
  if (i != FItemIndex) UserSelected(i);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // This style can show only an item's text, so free text with no matching item goes.
  if (Value == csDropDownList && FItemIndex < 0) FText.clear();
  ApplyComboState();
  SyncItems(0, 0, true);
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  FItems->SetSorted(Value);
  // Sorting can move every item, so the rows are rebuilt whole.
  SyncItems(0, 0, true);
}

void TCustomComboBox::SetDropDownCount(Integer Value) {
  FDropDownCount = Value;
  ApplyComboState();
}

void TCustomComboBox::SetItemHeight(Integer Value) {
  if (Value <= 0) return;
  FItemHeight = Value;
  // A visible or cached layout keeps the old heights, so the view is made to lay its items out
  // again.
  if (QComboBox* c = Combo()) c->view()->doItemsLayout();
}

void TCustomComboBox::SetMaxLength(Integer Value) {
  FMaxLength = std::max(0, Value);
  ApplyComboState();
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
  FCharCase = Value;
  // Styles without an edit are left out: their text must stay that of an item.
  if (FStyle == csDropDown || FStyle == csSimple) SetText(ApplyCharCase(FText, Value));
}

void TCustomComboBox::SetTextHint(const String& Value) {
  FTextHint = Value;
  ApplyComboState();
}

bool TCustomComboBox::DroppedDown() const {
  QComboBox* c = Combo();
  return c && c->view() && c->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  // The popup belongs to the window, so the window is created first if need be.
  HandleNeeded();
  if (QComboBox* c = Combo()) {
    // Goes through the widget's overrides, so code raises DropDown and CloseUp as the user does.
    // CloseUp is queued and therefore runs after this call has returned.
    if (Value) c->showPopup();
    else c->hidePopup();
  }
}

Integer TCustomComboBox::SelStart() {
  QComboBox* c = Combo();
  if (!c || !c->lineEdit()) return 0;
  QLineEdit* e = c->lineEdit();
  // With no selection this is the caret's position, so SetSelLength can extend from it.
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TCustomComboBox::SetSelStart(Integer Value) {
  if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->setCursorPosition(Value);
}

Integer TCustomComboBox::SelLength() {
  QComboBox* c = Combo();
  return c && c->lineEdit() ? Integer(c->lineEdit()->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelLength(Integer Value) {
  // The selection starts at the current SelStart, so set the start first and the length second;
  // setting the start afterwards drops the selection.
  if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->setSelection(SelStart(), Value);
}

String TCustomComboBox::SelText() {
  QComboBox* c = Combo();
  return c && c->lineEdit() ? c->lineEdit()->selectedText() : String();
}

void TCustomComboBox::SelectAll() {
  if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->selectAll();
}

void TCustomComboBox::AddItem(const String& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TCustomComboBox::Clear() {
  FItems->Clear();
  // Inside an update block, or while loading, the items' reset does not empty the text at once, so
  // it is done here.
  SetText(String());
}

void TCustomComboBox::FontChanged() {
  TWinControl::FontChanged();
  // A font change replaces a height set earlier: a text height of 13 gives 16. While loading, the
  // height read from the layout must survive the font that is read with it.
  if (!ComponentState().Contains(csLoading)) FItemHeight = FontTextHeight(Font()) + 3;
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // With an OnSelect handler a choice raises that alone; OnChange is then left for typed text.
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

// Runs inside DrawOwnerDrawItem, which has bound the canvas and prepared its brush and font. A
// handler replaces the default drawing completely, background included.
void TCustomComboBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count()) {
    // The background is already filled; a clear brush keeps TextOut from painting a second one
    // behind the text.
    FCanvas->Brush()->SetStyle(bsClear);
    FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
  }
}

void TCustomComboBox::MeasureItem(Integer Index, Integer& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::WMChar(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  // Codes below 32 are control keys such as Backspace and Enter and pass unchanged. The message
  // itself is altered, so the default handling gets the converted character.
  if (FCharCase != ecNormal && Message.CharCode() >= 32)
    Message.SetCharCode(ApplyCharCase(QString(QChar(Message.CharCode())), FCharCase).at(0).unicode());
  DefaultHandler(&Message);
}

void TCustomComboBox::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  // Qt handles a real key press itself; stepping here too would move the choice twice.
  if (IsNativeMessage(this, Message)) {
    DefaultHandler(&Message);
    return;
  }
  // A key sent by code: the list moves as the window's own handling would move it.
  switch (Message.CharCode()) {
    case VK_UP:
    case VK_LEFT:
      StepItem(-1);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      StepItem(1);
      break;
    case VK_PRIOR:
      // A page is one less than the rows shown, so that one row stays in sight: 8 rows give a step
      // of 7. The minimum of 1 keeps the key working for a one-row list.
      StepItem(-std::max(1, FDropDownCount - 1));
      break;
    case VK_NEXT:
      StepItem(std::max(1, FDropDownCount - 1));
      break;
    case VK_HOME:
      StepItem(INT32_MIN);
      break;
    case VK_END:
      StepItem(INT32_MAX);
      break;
    default:
      break;
  }
}

void TCustomComboBox::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  // Only messages sent by code are answered here. For a real key the widget does its own clipboard
  // work, and pasting here as well would insert the text twice.
  if (!IsNativeMessage(this, m)) {
    switch (m.Msg) {
      case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
      case WM_PASTE:
        if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->paste();
        return;
      case WM_COPY:
        if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->copy();
        return;
      case WM_CUT:
        if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->cut();
        return;
      default:
        break;
    }
  }
  TWinControl::DefaultHandler(MessagePtr);
}

// ---- TCustomListBox -------------------------------------------------------------------------------------------
TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 121, 97);
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  FItems = std::make_unique<TControlItems>();
  FSink = std::make_unique<TItemsSink>();
  FSink->Inserted = [this](Integer I) {
    if (I <= FItemIndex && !ComponentState().Contains(csLoading)) ++FItemIndex;
    // FSelected has one flag per item and may be shorter than the list, so the position is limited
    // to its end: an insert at 5 with 3 flags adds the flag at 3.
    FSelected.insert(FSelected.begin() + std::min<size_t>(size_t(I), FSelected.size()), false);
    SyncItems(I, 1, false);
  };
  FSink->Deleted = [this](Integer I) {
    if (ComponentState().Contains(csLoading)) {
    } else if (I == FItemIndex) {
      FItemIndex = -1;
    } else if (I < FItemIndex) {
      --FItemIndex;
    }
    if (size_t(I) < FSelected.size()) FSelected.erase(FSelected.begin() + I);
    SyncItems(I, -1, false);
  };
  FSink->Changed = [this](Integer I) { SyncItems(I, 0, false); };
  FSink->Reset = [this] {
    if (!ComponentState().Contains(csLoading)) FItemIndex = -1;
    // The flags belong to positions, which mean nothing after a reset, so all start unselected at
    // the new count.
    FSelected.assign(size_t(FItems->Count()), false);
    SyncItems(0, 0, true);
  };
  FItems->SetSink(FSink.get());
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FItemHeight = FontTextHeight(Font()) + 3;
}

TCustomListBox::~TCustomListBox() {
  Destroying();
  FItems->SetSink(nullptr);
  FList = nullptr;
}

TStrings* TCustomListBox::Items() const { return FItems.get(); }
void TCustomListBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

QWidget* TCustomListBox::CreateWidget(const TCreateParams&) {
  auto* l = new QListWidget;
  FList = l;
  l->setUniformItemSizes(false);
  QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int Row) {
    if (FSyncing) return;
    // A single-selection list's index is its selected item: the focus rectangle that the view puts on the
    // first item when it gets the focus selects nothing.
    if (!FMultiSelect && Row >= 0 && !(FList->item(Row) && FList->item(Row)->isSelected())) return;
    FItemIndex = Row;
  });
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] {
    // Selections made by code are ignored here, so only the user's raise Click.
    if (FSyncing) return;
    WidgetSelectionChanged();
  });
  return l;
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  // The selection mode must be set before SyncItems restores the flags: in single-selection mode,
  // selecting a second row would unselect the first. Scrolling comes last, as it needs the rows.
  ApplyListState();
  SyncItems(0, 0, true);
  if (FTopIndex > 0) SetTopIndex(FTopIndex);
}

void TCustomListBox::DestroyWnd() {
  if (FList) {
    // Scroll position and selection live in the widget while it exists, so they are saved before
    // FList is cleared; CreateWnd puts them back in the next window.
    FTopIndex = TopIndex();
    FSelected.assign(size_t(FItems->Count()), false);
    for (Integer i = 0; i < FList->count() && i < FItems->Count(); ++i) FSelected[size_t(i)] = FList->item(i)->isSelected();
  }
  FList = nullptr;
  TWinControl::DestroyWnd();
}

void TCustomListBox::ApplyListState() {
  if (!FList) return;
  ++FSyncing;
  FList->setSelectionMode(FMultiSelect ? (FExtendedSelect ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::MultiSelection)
                                       : QAbstractItemView::SingleSelection);
  FList->setFrameShape(FBorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
  if (FColumns > 0) {
    FList->setFlow(QListView::TopToBottom);
    FList->setWrapping(true);
    // Items fill a column downwards and then start the next. A viewport 120 wide with 3 columns
    // gives cells 40 wide; the minimum of 1 guards against a viewport narrower than the column
    // count.
    FList->setGridSize(QSize(std::max(1, FList->viewport()->width() / FColumns), FItemHeight));
  } else {
    FList->setFlow(QListView::TopToBottom);
    FList->setWrapping(false);
    FList->setGridSize(QSize());
  }
  auto* d = dynamic_cast<TOwnerDrawDelegate*>(FList->itemDelegate());
  if (!d) {
    d = new TOwnerDrawDelegate(FList);
    FList->setItemDelegate(d);
  }
  // Set for every style, since plain lists take their row height from FItemHeight too; Draw is
  // given only to owner-drawn ones.
  d->Height = [this](Integer Index) {
    Integer h = FItemHeight;
    if (FStyle == lbOwnerDrawVariable) MeasureItem(Index, h);
    return h;
  };
  if (IsOwnerDraw()) {
    d->Draw = [this](Integer Index, const TRect& R, TOwnerDrawState State, QPainter* P) {
      DrawOwnerDrawItem(FCanvas.get(), P, Font(), Color(), R, State, true, [&] { DrawItem(Index, R, State); });
    };
  } else {
    d->Draw = nullptr;
  }
  --FSyncing;
}

void TCustomListBox::SyncItems(Integer From, Integer Count, bool Full) {
  if (!FList) return;
  ++FSyncing;
  if (Full) {
    FList->clear();
    QStringList all;
    all.reserve(FItems->Count());
    for (Integer i = 0; i < FItems->Count(); ++i) all << FItems->Strings(i);
    FList->addItems(all);
    // Flags and rows can differ in number, so the loop stops at the shorter of the two.
    for (Integer i = 0; i < FList->count() && size_t(i) < FSelected.size(); ++i)
      if (FSelected[size_t(i)]) FList->item(i)->setSelected(true);
  } else if (Count > 0) {
    FList->insertItem(From, FItems->Strings(From));
  } else if (Count < 0) {
    // takeItem hands the row over to the caller, so it is deleted here.
    delete FList->takeItem(From);
  } else if (QListWidgetItem* it = FList->item(From)) {
    it->setText(FItems->Strings(From));
  }
  if (FItemIndex >= 0 && FItemIndex < FList->count()) {
    // In a multiple-selection list the current row and the selection are separate, so NoUpdate
    // keeps the selected rows. In a single-selection list the index is the selection, so the row
    // is selected as well.
    FList->setCurrentRow(FItemIndex, FMultiSelect ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  } else {
    FList->setCurrentRow(-1, FMultiSelect ? QItemSelectionModel::NoUpdate : QItemSelectionModel::Clear);
  }
  --FSyncing;
}

void TCustomListBox::WidgetSelectionChanged() {
  if (!FList) return;
  if (FMultiSelect) {
    FItemIndex = FList->currentRow();
  } else {
    const QList<QListWidgetItem*> Selected = FList->selectedItems();
    // The selected row is used and not the current one, because focus alone can make a row current
    // without selecting it.
    FItemIndex = Selected.isEmpty() ? -1 : FList->row(Selected.first());
  }
  Click();
}

void TCustomListBox::Loaded() {
  TWinControl::Loaded();
  if (FItemIndex >= 0) SetItemIndex(FItemIndex);
}

void TCustomListBox::SetItemIndex(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    FItemIndex = Value;
    return;
  }
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  // Keeps the flags in step with the index, so that Selected gives the right answer while there is
  // no window.
  if (!FMultiSelect) {
    FSelected.assign(size_t(FItems->Count()), false);
    if (Value >= 0) FSelected[size_t(Value)] = true;
  }
  if (FList) {
    ++FSyncing;
    if (Value >= 0) {
      FList->setCurrentRow(Value, FMultiSelect ? QItemSelectionModel::Current : QItemSelectionModel::ClearAndSelect);
      FList->scrollToItem(FList->item(Value));
    } else {
      FList->setCurrentRow(-1, FMultiSelect ? QItemSelectionModel::NoUpdate : QItemSelectionModel::Clear);
      if (!FMultiSelect) FList->clearSelection();
    }
    --FSyncing;
  }
}

// The widget is asked while it exists, as the user's selections reach FSelected only when the
// window is destroyed. Without a window the flags answer, and a missing flag counts as unselected.
bool TCustomListBox::Selected(Integer Index) const {
  if (Index < 0 || Index >= FItems->Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  if (FList) {
    QListWidgetItem* it = FList->item(Index);
    return it && it->isSelected();
  }
  return size_t(Index) < FSelected.size() && FSelected[size_t(Index)];
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (Index < 0 || Index >= FItems->Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  if (!FMultiSelect) {
    // A single-selection list selects by its item index.
    if (Value) SetItemIndex(Index);
    else if (FItemIndex == Index) SetItemIndex(-1);
    return;
  }
  if (FSelected.size() < size_t(FItems->Count())) FSelected.resize(size_t(FItems->Count()), false);
  FSelected[size_t(Index)] = Value;
  if (FList) {
    // Selecting from code raises no Click and leaves FItemIndex as it was.
    ++FSyncing;
    if (QListWidgetItem* it = FList->item(Index)) it->setSelected(Value);
    --FSyncing;
  }
}

Integer TCustomListBox::SelCount() const {
  // A single-selection list gives -1 whether or not an item is chosen, so callers must not take
  // the result as a plain count.
  if (!FMultiSelect) return -1;
  Integer n = 0;
  for (Integer i = 0; i < FItems->Count(); ++i)
    if (Selected(i)) ++n;
  return n;
}

void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  for (Integer i = 0; i < FItems->Count(); ++i) SetSelected(i, true);
}

void TCustomListBox::ClearSelection() {
  if (!FMultiSelect) {
    SetItemIndex(-1);
    return;
  }
  for (Integer i = 0; i < FItems->Count(); ++i) SetSelected(i, false);
}

void TCustomListBox::DeleteSelected() {
  if (FMultiSelect) {
    // Runs from the end, because each deletion moves the later items up: with 1 and 3 selected,
    // deleting 1 first would turn 3 into 2 and the loop would miss it.
    for (Integer i = FItems->Count() - 1; i >= 0; --i)
      if (Selected(i)) FItems->Delete(i);
  } else if (FItemIndex >= 0) {
    FItems->Delete(FItemIndex);
  }
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  ApplyListState();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  ApplyListState();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  FItems->SetSorted(Value);
  // Sorting moves items away from their positions, so flags kept by position would select the
  // wrong ones.
  FSelected.assign(size_t(FItems->Count()), false);
  SyncItems(0, 0, true);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  ApplyListState();
  if (FList) FList->doItemsLayout();
}

void TCustomListBox::SetItemHeight(Integer Value) {
  if (Value <= 0) return;
  FItemHeight = Value;
  if (FList) FList->doItemsLayout();
}

void TCustomListBox::SetColumns(Integer Value) {
  FColumns = std::max(0, Value);
  ApplyListState();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
  ApplyListState();
}

Integer TCustomListBox::TopIndex() {
  if (!FList) return FTopIndex;
  // Probes a point just inside the top left corner of the viewport; an empty list has no item
  // there and gives 0.
  const QModelIndex i = FList->indexAt(QPoint(2, 2));
  return i.isValid() ? i.row() : 0;
}

void TCustomListBox::SetTopIndex(Integer Value) {
  // Remembered even without a window, so that CreateWnd can scroll there later. A negative value
  // is stored as 0 and does not scroll.
  FTopIndex = std::max(0, Value);
  if (!FList || Value < 0 || Value >= FList->count()) return;
  FList->scrollToItem(FList->item(Value), QAbstractItemView::PositionAtTop);
}

// The viewport's origin in the control's client coordinates. Qt measures from the widget's corner
// and the control from inside its border, so the border is taken off: a viewport at 3 with a
// border of 2 gives 1.
TPoint TCustomListBox::ViewportOffset() const {
  if (!FList) return TPoint();
  const QPoint o = FList->viewport()->mapTo(FList, QPoint(0, 0));
  const TRect ins = GetNonClientInsets();
  return TPoint(o.x() - ins.Left, o.y() - ins.Top);
}

Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  HandleNeeded();
  if (!FList) return -1;
  const TPoint o = ViewportOffset();
  const QPoint p(Pos.X - o.X, Pos.Y - o.Y);
  const QModelIndex i = FList->indexAt(p);
  if (i.isValid()) return i.row();
  // Past the items, a caller that wants an existing one gets -1, as does a point outside the
  // client area.
  if (Existing || !ClientRect().Contains(Pos)) return -1;
  // Below the last item: the count (where a new item would go).
  if (FList->count() == 0) return 0;
  const QRect last = FList->visualItemRect(FList->item(FList->count() - 1));
  // With three rows of 16 the last one ends at 47, so y 50 gives 3. A point beside the rows but
  // not below them gives -1.
  return p.y() > last.bottom() ? FList->count() : -1;
}

TRect TCustomListBox::ItemRect(Integer Index) {
  HandleNeeded();
  if (!FList || Index < 0 || Index >= FList->count()) {
    // Past the last item: the rectangle an item there would take.
    if (FList && Index == FList->count()) {
      Integer top = 0;
      // QRect::bottom() is the last pixel inside the row, hence the + 1: after three rows of 16 it
      // is 47, and the next item would take 48 to 64.
      if (Index > 0) top = FList->visualItemRect(FList->item(Index - 1)).bottom() + 1;
      const TPoint o = ViewportOffset();
      return TRect(o.X, o.Y + top, o.X + FList->viewport()->width(), o.Y + top + FItemHeight);
    }
    return TRect();
  }
  const QRect r = FList->visualItemRect(FList->item(Index));
  const TPoint o = ViewportOffset();
  return TRect(r.left() + o.X, r.top() + o.Y, r.left() + r.width() + o.X, r.top() + r.height() + o.Y);
}

void TCustomListBox::AddItem(const String& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::FontChanged() {
  TWinControl::FontChanged();
  // Owner-drawn styles keep the height set for them; only the standard style follows the font.
  if (!ComponentState().Contains(csLoading) && FStyle == lbStandard) FItemHeight = FontTextHeight(Font()) + 3;
}

void TCustomListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count()) {
    FCanvas->Brush()->SetStyle(bsClear);
    FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
  }
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  // Real keys go to the base class, because the widget receives them by itself. A control being
  // destroyed does not pass keys on to its list either.
  if (!IsNativeMessage(this, m) && FList && (m.Msg == WM_KEYDOWN) && !ComponentState().Contains(csDestroying)) {
    // A key sent by code moves the list as the window's own handling would.
    SendKeyToWidget(FList, Word(m.WParam), KeyboardStateToShiftState());
    return;
  }
  TWinControl::DefaultHandler(MessagePtr);
}
