// Axis bars: the overridable settings and their defaults, field binding, the bar type, titles and edit
// buttons, the bars collection with its streaming, and the grid-level default values.
#include <cmath>
#include <unordered_map>

#include "framework/graphics/ChangeLinks.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/ColumnFooterDefValuesEh.h"
#include "grid/axisgrid/DBAxisGridsEh.h"

// Keeps the bars of a grid with their titles, edit buttons and drop-down settings. Most settings
// have two states: an own value, flagged in the bar's FAssignedValues, or a default worked out at
// each read from the grid, the bound field or the grid's default-values object; the title keeps
// its flags in the same set. A field name becomes a field through BindField and SetField, or later
// through GetField when it is first asked for. Setters that affect the look end in Changed, which
// tells the collection and repaints the grid. Part of the drop-down settings live in a lookup grid
// inside a pop-up box, made on first need from a class that must have been registered before.
IMPLEMENT_CLASS(TAxisBarEh, TCollectionItem)
IMPLEMENT_CLASS(TBaseColumnEh, TAxisBarEh)
IMPLEMENT_CLASS(TGridAxisBarsEh, TCollection)
IMPLEMENT_CLASS(TBaseColumnsEh, TGridAxisBarsEh)
IMPLEMENT_CLASS(TAxisBarTitleEh, TPersistent)
IMPLEMENT_CLASS(TAxisBarEditButtonEh, TEditButtonEh)
IMPLEMENT_CLASS(TAxisBarVisibleEditButtonEh, TAxisBarEditButtonEh)
IMPLEMENT_CLASS(TAxisBarMainEditButtonEh, TAxisBarEditButtonEh)
IMPLEMENT_CLASS(TAxisBarEditButtonsEh, TEditButtonsEh)
IMPLEMENT_CLASS(TAxisBarDefValuesEh, TPersistent)
IMPLEMENT_CLASS(TCustomColumnDefValuesEh, TAxisBarDefValuesEh)
IMPLEMENT_CLASS(TAxisBarCaptionDefValuesEh, TPersistent)
IMPLEMENT_CLASS(TColumnFooterDefValuesEh, TPersistent)
IMPLEMENT_CLASS(TColumnDropDownBoxEh, TPersistent)

namespace {
// The root of a bars stream: the collection under the property name AxisBars.
class TColumnsWrapper : public TComponent {
  DECLARE_CLASS(TColumnsWrapper, TComponent)
  PUBLISHED_ACCESS(TColumnsWrapper);

 public:
  // The collection is only pointed to, so a wrapper on the stack can go away without touching the
  // bars it was given.
  explicit TColumnsWrapper(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  TGridAxisBarsEh* AxisBars() const { return FAxisBars; }
  void SetAxisBars(TGridAxisBarsEh* Value) { FAxisBars = Value; }

 private:
  TGridAxisBarsEh* FAxisBars = nullptr;
};
IMPLEMENT_CLASS(TColumnsWrapper, TComponent)

// Reading a wrapper fills the collection it already holds.
void SetWrapperBars(TColumnsWrapper* W, TGridAxisBarsEh* V) {
  // A reader may hand back the very pointer the getter gave it, with the items already read into
  // it; that case is left alone, since assigning a collection to itself would be pointless at
  // best.
  if (W->AxisBars() && V && W->AxisBars() != V) W->AxisBars()->Assign(V);
}

// Besides the memo and clob types this accepts ftString and ftWideString, so a plain text field
// gets word wrap by default as well.
bool TextBlobType(TFieldType T) {
  return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftWideString || T == ftOraClob || T == ftWideMemo;
}
}  // namespace

PUBLISHED_BEGIN(TColumnsWrapper)
  PUBLISH_PROPERTY(AxisBars, &TColumnsWrapper::AxisBars, &SetWrapperBars);
PUBLISHED_END

// ---- TAxisBarEh -----------------------------------------------------------------------------------------------
namespace {
// Each bar's change link with its image list: a change of the list repaints the grid.
std::unordered_map<const TAxisBarEh*, std::unique_ptr<TChangeLink>>& ImageChangeLinks() {
  static auto* M = new std::unordered_map<const TAxisBarEh*, std::unique_ptr<TChangeLink>>;  // never freed
  return *M;
}
}  // namespace

// The order matters here. FGrid comes first because DefaultFont() reads it, and FFont gets its
// OnChange only after the default font is copied in; otherwise the copy would run FontChanged and
// mark the font as the bar's own. A bar made outside a TGridAxisBarsEh keeps its FGrid as it was
// declared and lives on the fallbacks for a missing grid.
TAxisBarEh::TAxisBarEh(TCollection* Collection) : TCollectionItem(Collection) {
  (void)Collection;
  if (auto* Bars = dynamic_cast<TGridAxisBarsEh*>(this->Collection())) FGrid = Bars->Grid();
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FFont = std::make_unique<TFont>();
  FFont->Assign(DefaultFont());
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
  FDropDownSpecRow = std::make_unique<TSpecRowEh>(this);
  FDropDownSpecRow->OnChanged = [this](TObject* S) { DropDownSpecRowChanged(S); };
  FDropDownBox = std::make_unique<TColumnDropDownBoxEh>(this);
  FMRUList = std::make_unique<TMRUListEh>(this);
}

TAxisBarEh::~TAxisBarEh() {
  // The link's handler holds this bar's pointer, so the entry must not outlive the bar. A leftover
  // entry would also be found by a later bar that happens to get the same address.
  ImageChangeLinks().erase(this);
  FCheckModifyColCellParamsEh.reset();
  FDynProps.reset();
  FDropDownSpecRow.reset();
  FTitle.reset();
  FFont.reset();
  FPickList.reset();
  FKeyList.reset();
  FEditButton.reset();
  FEditButtons.reset();
  FCellButtons.reset();
  // The data list box's grid reaches back to the drop-down box settings: it goes first.
  delete FDataListBox;
  // The box is made without an owner in DataListBox(), so the bar alone frees it.
  FDataListBox = nullptr;
  FDropDownBox.reset();
  FMRUList.reset();
  FLookupParams.reset();
  FSystemPopupMenu.reset();
}

// The title, buttons and lookup settings are made on the first read, even from const code. Code
// that must not create them just by looking, such as RestoreDefaults with FEditButton, tests the
// member and not the accessor.
TAxisBarTitleEh* TAxisBarEh::Title() const {
  if (!FTitle) FTitle.reset(const_cast<TAxisBarEh*>(this)->CreateTitle());
  return FTitle.get();
}

// OnChanged is hooked up only after the button is complete, so that what happens during its making
// sends no change notice through the bar.
TAxisBarMainEditButtonEh* TAxisBarEh::EditButton() const {
  if (!FEditButton) {
    auto* Self = const_cast<TAxisBarEh*>(this);
    FEditButton.reset(Self->CreateMainEditButton());
    FEditButton->OnChanged = [Self](TObject*) { Self->Changed(false); };
  }
  return FEditButton.get();
}

// The extra buttons use a class of their own that starts out visible, while the main button works
// out its visibility from the bar.
TAxisBarEditButtonsEh* TAxisBarEh::CreateEditButtons() {
  return new TAxisBarEditButtonsEh(this, TAxisBarVisibleEditButtonEh::StaticClass());
}

TCellButtonsEh* TAxisBarEh::CreateCellButtons() { return new TCellButtonsEh(this, TCellButtonEh::StaticClass()); }

TAxisBarEditButtonEh* TAxisBarEh::CreateEditButton() { return new TAxisBarEditButtonEh(nullptr, this); }

TAxisBarEditButtonsEh* TAxisBarEh::EditButtons() const {
  if (!FEditButtons) {
    auto* Self = const_cast<TAxisBarEh*>(this);
    FEditButtons.reset(Self->CreateEditButtons());
    FEditButtons->OnChanged = [Self](TObject*, TCollectionItem*) { Self->Changed(false); };
  }
  return FEditButtons.get();
}

TCellButtonsEh* TAxisBarEh::CellButtons() const {
  if (!FCellButtons) {
    auto* Self = const_cast<TAxisBarEh*>(this);
    FCellButtons.reset(Self->CreateCellButtons());
    FCellButtons->OnChanged = [Self](TObject*, TCollectionItem*) { Self->Changed(false); };
  }
  return FCellButtons.get();
}

TDBLookupDataEh* TAxisBarEh::LookupParams() const {
  if (!FLookupParams) FLookupParams.reset(const_cast<TAxisBarEh*>(this)->CreateLookupParams());
  return FLookupParams.get();
}

// One parameter object is made per bar and then reused by each call. With a grid, the grid chooses
// its class, so a descendant grid can carry more data in it.
TAxisColCellParamsEh* TAxisBarEh::CheckModifyParams() {
  if (!FCheckModifyColCellParamsEh)
    FCheckModifyColCellParamsEh.reset(FGrid ? FGrid->CreateColCellParams() : new TAxisColCellParamsEh);
  return FCheckModifyColCellParamsEh.get();
}

// A bar is a collection item and not a component, so it cannot receive the notice that a component
// is being freed. The grid is registered in its place; null and a bar without a grid are passed
// over.
void TAxisBarEh::AddFreeNotification(TComponent* AComponent) {
  if (AComponent && FGrid) AComponent->FreeNotification(FGrid);
}

bool TAxisBarEh::DataLinkActive() const { return FGrid && FGrid->DataLink()->Active(); }

bool TAxisBarEh::IsMemoField(TField* F) const {
  return F && (F->DataType() == ftMemo || F->DataType() == ftOraClob || F->DataType() == ftWideMemo);
}

// ---- defaults ----
TColor TAxisBarEh::DefaultColor() const { return FGrid ? FGrid->Color() : clWindow; }
// Without a grid the bar's own font is returned. Callers compare the result with FFont to see that
// there is nothing to copy, which also keeps a font from being assigned to itself.
TFont* TAxisBarEh::DefaultFont() const { return FGrid ? FGrid->Font() : FFont.get(); }
TAlignment TAxisBarEh::DefaultAlignment() const {
  TField* F = Field();
  return F ? F->Alignment() : taLeftJustify;
}
// Either side is enough: a read-only grid makes the bar read-only by default even over a writable
// field, and the reverse. An own value set on the bar is not combined with these two.
bool TAxisBarEh::DefaultReadOnly() const {
  TField* F = Field();
  return (FGrid && FGrid->ReadOnly()) || (F && F->ReadOnly());
}
// Without a grid the default is the stored member itself, so SetImeMode then takes any value that
// differs from the present one as the bar's own, and IsImeModeStored finds no difference. The IME
// name works the same way.
TImeMode TAxisBarEh::DefaultImeMode() const { return FGrid ? FGrid->ImeMode() : FImeMode; }
TImeName TAxisBarEh::DefaultImeName() const { return FGrid ? FGrid->ImeName() : FImeName; }
bool TAxisBarEh::DefaultWordWrap() const {
  TField* F = Field();
  return FGrid && F && TextBlobType(F->DataType());
}
bool TAxisBarEh::DefaultCheckboxes() const {
  TField* F = Field();
  return F && F->DataType() == ftBoolean;
}
// This default rests on GetBarType(), so GetBarType() must never ask TextEditing(): the two would
// call each other without end.
bool TAxisBarEh::DefaultTextEditing() const {
  const TAxisBarEhType T = GetBarType();
  return T != ctKeyImageList && T != ctCheckboxes && T != ctGraphicData;
}
String TAxisBarEh::DefaultLookupDisplayFields() const { return LookupParams()->LookupDisplayFieldName(); }

// For each name this makes a getter and a stored test. The getter returns the own value once the
// flag is set, else the grid's default, else false. The stored test also wants the own value to
// differ from the current grid default: an own true over a grid default of true is not written,
// but it stays the bar's own and counts as stored as soon as the grid default turns false.
#define DEF_BOOL(Name, Member, GridDefault)                                                          \
  bool TAxisBarEh::Name() const {                                                                    \
    if (FAssignedValues.Contains(Member)) return F##Name;                                            \
    return FGrid ? FGrid->AxisBarDefValues()->GridDefault() : false;                                 \
  }                                                                                                  \
  bool TAxisBarEh::Is##Name##Stored() const {                                                        \
    return FAssignedValues.Contains(Member) && F##Name != (FGrid ? FGrid->AxisBarDefValues()->GridDefault() : false); \
  }
DEF_BOOL(AlwaysShowEditButton, cvAlwaysShowEditButton, AlwaysShowEditButton)
DEF_BOOL(EndEllipsis, cvEndEllipsis, EndEllipsis)
DEF_BOOL(AutoDropDown, cvAutoDropDown, AutoDropDown)
DEF_BOOL(DblClickNextVal, cvDblClickNextVal, DblClickNextVal)
DEF_BOOL(ToolTips, cvToolTips, ToolTips)
DEF_BOOL(DropDownSizing, cvDropDownSizing, DropDownSizing)
DEF_BOOL(DropDownShowTitles, cvDropDownShowTitles, DropDownShowTitles)
DEF_BOOL(HighlightRequired, cvHighlightRequired, HighlightRequired)
#undef DEF_BOOL

TTextLayout TAxisBarEh::Layout() const {
  // The flag decides, not the value: an own layout equal to the grid's default stays fixed when
  // the grid's default changes later.
  if (FAssignedValues.Contains(cvLayout)) return FLayout;
  return FGrid ? FGrid->AxisBarDefValues()->Layout() : tlTop;
}
bool TAxisBarEh::IsLayoutStored() const {
  return FAssignedValues.Contains(cvLayout) && FLayout != (FGrid ? FGrid->AxisBarDefValues()->Layout() : tlTop);
}
TBiDiMode TAxisBarEh::BiDiMode() const {
  if (FAssignedValues.Contains(cvBiDiMode)) return FBiDiMode;
  return FGrid ? FGrid->BiDiMode() : FBiDiMode;
}
bool TAxisBarEh::TextEditing() const {
  return FAssignedValues.Contains(cvTextEditing) ? FTextEditing : DefaultTextEditing();
}
// A flagged value that equals the default is not stored, and the default is worked out anew here,
// so the answer can change with the bar type alone. An own true over a text bar is not stored; the
// same true over a check-box bar, whose default is false, is.
bool TAxisBarEh::IsTextEditingStored() const {
  return FAssignedValues.Contains(cvTextEditing) && FTextEditing != DefaultTextEditing();
}
String TAxisBarEh::LookupDisplayFields() const {
  return FAssignedValues.Contains(cvLookupDisplayFields) ? FLookupDisplayFields : DefaultLookupDisplayFields();
}
bool TAxisBarEh::IsLookupDisplayFieldsStored() const {
  return FAssignedValues.Contains(cvLookupDisplayFields) && FLookupDisplayFields != DefaultLookupDisplayFields();
}
bool TAxisBarEh::IsColorStored() const { return FAssignedValues.Contains(cvColor) && FColor != DefaultColor(); }
bool TAxisBarEh::IsReadOnlyStored() const {
  return FAssignedValues.Contains(cvReadOnly) && FReadonly != DefaultReadOnly();
}
bool TAxisBarEh::IsImeModeStored() const { return FAssignedValues.Contains(cvImeMode) && FImeMode != DefaultImeMode(); }
bool TAxisBarEh::IsImeNameStored() const { return FAssignedValues.Contains(cvImeName) && FImeName != DefaultImeName(); }
// A value outside the list is refused by default only for lookup and key lists, and only while no
// OnNotInList handler is set. Attaching a handler therefore loosens the default without any other
// setting being touched.
bool TAxisBarEh::DefaultLimitTextToListValues() const {
  const TAxisBarEhType T = GetBarType();
  return (T == ctLookupField || T == ctKeyPickList) && !OnNotInList;
}
// This setting has a flag of its own outside FAssignedValues, so RestoreDefaults, which clears
// that set, leaves it as it is.
bool TAxisBarEh::LimitTextToListValues() const {
  return FLimitTextToListValuesStored ? FLimitTextToListValues : DefaultLimitTextToListValues();
}

// ---- setters ----
// Kind A: an equal own value changes nothing; otherwise the value becomes the bar's own.
#define SET_A(Name, Type, Member, Field)                      \
  void TAxisBarEh::Set##Name(Type Value) {                    \
    if (FAssignedValues.Contains(Member) && Field == Value) return; \
    Field = Value;                                            \
    FAssignedValues << Member;                                \
    Changed(false);                                           \
  }
// Kind N: as A, without a change notification.
#define SET_N(Name, Type, Member, Field)                      \
  void TAxisBarEh::Set##Name(Type Value) {                    \
    if (FAssignedValues.Contains(Member) && Field == Value) return; \
    Field = Value;                                            \
    FAssignedValues << Member;                                \
  }
// The first seven settings notify through Changed(false); the five after them only record the
// value, so the grid is not repainted for them. In both kinds a first assignment equal to the
// default still sets the flag and cuts the bar loose from later changes of the default.
SET_A(Color, TColor, cvColor, FColor)
SET_A(Checkboxes, bool, cvCheckboxes, FCheckboxes)
SET_A(AlwaysShowEditButton, bool, cvAlwaysShowEditButton, FAlwaysShowEditButton)
SET_A(EndEllipsis, bool, cvEndEllipsis, FEndEllipsis)
SET_A(Layout, TTextLayout, cvLayout, FLayout)
SET_A(HighlightRequired, bool, cvHighlightRequired, FHighlightRequired)
SET_A(BiDiMode, TBiDiMode, cvBiDiMode, FBiDiMode)
SET_N(AutoDropDown, bool, cvAutoDropDown, FAutoDropDown)
SET_N(DblClickNextVal, bool, cvDblClickNextVal, FDblClickNextVal)
SET_N(ToolTips, bool, cvToolTips, FToolTips)
SET_N(DropDownSizing, bool, cvDropDownSizing, FDropDownSizing)
SET_N(DropDownShowTitles, bool, cvDropDownShowTitles, FDropDownShowTitles)
#undef SET_A
#undef SET_N

void TAxisBarEh::SetAlignment(TAlignment Value) {
  // An automatic bar on an active data link keeps no alignment of its own: the value goes to the
  // field, and the bar sees it again through DefaultAlignment(). Everything else that reads this
  // field's alignment sees the change too.
  if (IsNotStored() && DataLinkActive() && Field()) {
    Field()->SetAlignment(Value);
    return;
  }
  if (FAssignedValues.Contains(cvAlignment) && FAlignment == Value) return;
  FAlignment = Value;
  FAssignedValues << cvAlignment;
  Changed(false);
}

void TAxisBarEh::SetAlignmentStored(bool Value) {
  // Turning the flag on freezes the alignment in force at this moment, so nothing moves on screen,
  // but later changes of the field's alignment no longer come through. Turning it off drops back
  // to the field's alignment at once.
  if (Value && !FAssignedValues.Contains(cvAlignment)) {
    FAssignedValues << cvAlignment;
    FAlignment = DefaultAlignment();
    Changed(false);
  } else if (!Value && FAssignedValues.Contains(cvAlignment)) {
    FAssignedValues >> cvAlignment;
    Changed(false);
  }
}

void TAxisBarEh::SetReadOnly(bool Value) {
  // As with the alignment, an automatic bar passes the value on to its field, and
  // DefaultReadOnly() brings it back.
  if (IsNotStored() && DataLinkActive() && Field()) {
    Field()->SetReadOnly(Value);
    return;
  }
  if (FAssignedValues.Contains(cvReadOnly) && FReadonly == Value) return;
  FReadonly = Value;
  FAssignedValues << cvReadOnly;
  Changed(false);
}

void TAxisBarEh::SetImeMode(TImeMode Value) {
  // A value equal to the default does not turn an unflagged setting into an own one, so the bar
  // goes on following the grid. Once the flag is set, each value is taken, the default one
  // included.
  if (FAssignedValues.Contains(cvImeMode) || Value != DefaultImeMode()) {
    FImeMode = Value;
    FAssignedValues << cvImeMode;
  }
  Changed(false);
}

void TAxisBarEh::SetImeName(const TImeName& Value) {
  if (FAssignedValues.Contains(cvImeName) || Value != DefaultImeName()) {
    FImeName = Value;
    FAssignedValues << cvImeName;
  }
  Changed(false);
}

void TAxisBarEh::SetWordWrap(bool Value) {
  // The value in force until now has to be read before the flag goes in, because the flag switches
  // the getter to FWordWrap. The value always becomes the bar's own, but a notice goes out only
  // when the visible result differs: an own true over a default of true repaints nothing.
  const bool Old = WordWrap();
  FAssignedValues << cvWordWrap;
  FWordWrap = Value;
  if (Old != Value) Changed(false);
}

void TAxisBarEh::SetLookupDisplayFields(const String& Value) {
  // Only a list of names that differs from the lookup's own display field is kept as the bar's,
  // unless the flag is already set; otherwise the bar goes on following the lookup settings.
  if (FAssignedValues.Contains(cvLookupDisplayFields) || Value != DefaultLookupDisplayFields()) {
    FLookupDisplayFields = Value;
    FAssignedValues << cvLookupDisplayFields;
  }
  Changed(false);
}

void TAxisBarEh::SetTextEditing(bool Value) {
  if (FAssignedValues.Contains(cvTextEditing) || Value != DefaultTextEditing()) {
    FTextEditing = Value;
    FAssignedValues << cvTextEditing;
  }
  Changed(false);
}

void TAxisBarEh::SetLimitTextToListValues(bool Value) {
  if (FLimitTextToListValuesStored && FLimitTextToListValues == Value) return;
  FLimitTextToListValuesStored = true;
  FLimitTextToListValues = Value;
}

// Turning the flag on copies the current default into the member, so the behaviour stays the same
// until a value is set. When the flag is turned off the member is not read any more, and
// LimitTextToListValues() works the default out anew.
void TAxisBarEh::SetLimitTextToListValuesStored(bool Value) {
  if (Value == FLimitTextToListValuesStored) return;
  FLimitTextToListValuesStored = Value;
  FLimitTextToListValues = DefaultLimitTextToListValues();
}

// While the font is not the bar's own, each call copies the grid's font again, so a change of the
// grid's font shows up without a notice. The returned object is live: changing it runs
// FontChanged, which makes the font the bar's own.
TFont* TAxisBarEh::Font() {
  if (!FAssignedValues.Contains(cvFont) && DefaultFont() != FFont.get()) CopyDefaultFontMuted();
  return FFont.get();
}

void TAxisBarEh::SetFont(TFont* Value) {
  // With FFontMuted set, the assignment does not run FontChanged, so exactly one change notice
  // goes out, the one below. The inner block ends the muting before that notice, and the guard
  // ends it even if the assignment throws.
  FFontMuted = true;
  {
    auto Unmute = ScopeGuard([&] { FFontMuted = false; });
    FFont->Assign(Value);
  }
  FAssignedValues << cvFont;
  Changed(false);
}

// Copying a default must not look like a change by the user. Without the muting FontChanged would
// set cvFont, and the bar would stop following the grid's font after the first read.
void TAxisBarEh::CopyDefaultFontMuted() {
  TFont* Def = DefaultFont();
  if (Def == FFont.get()) return;
  FFontMuted = true;
  auto Unmute = ScopeGuard([&] { FFontMuted = false; });
  FFont->Assign(Def);
}

void TAxisBarEh::RefreshDefaultFont() {
  if (!FAssignedValues.Contains(cvFont)) CopyDefaultFontMuted();
}

void TAxisBarEh::FontChanged(TObject*) {
  if (FFontMuted) return;
  FAssignedValues << cvFont;
  // For a bar without a grid, the title's default font is the bar's own font, so a title without a
  // font of its own has to copy it again.
  if (!FAssignedValues.Contains(cvTitleFont)) Title()->RefreshDefaultFont();
  Changed(false);
}

void TAxisBarEh::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  Changed(false);
}
void TAxisBarEh::SetEditMask(const String& Value) {
  if (FEditMask == Value) return;
  FEditMask = Value;
  Changed(false);
}
void TAxisBarEh::SetDropDownWidth(Integer Value) {
  if (FDropDownWidth == Value) return;
  FDropDownWidth = Value;
  Changed(false);
}
void TAxisBarEh::SetShowImageAndText(bool Value) {
  if (FShowImageAndText == Value) return;
  FShowImageAndText = Value;
  Changed(false);
}
void TAxisBarEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Showing or hiding a bar passes true, since it concerns the whole collection and not just this
  // bar; the settings above it pass false.
  Changed(true);
}

// The name is stored before the binding, so a name the data set does not know yet is kept and
// GetField can try it again later. Setting the same name again does nothing, not even a new search
// for the field.
void TAxisBarEh::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  BindField();
}

TStrings* TAxisBarEh::PickList() {
  if (!FPickList) FPickList = std::make_unique<TStringList>();
  return FPickList.get();
}

void TAxisBarEh::SetPickList(TStrings* Value) {
  // Null drops the list altogether, after which the next PickList() call makes an empty one.
  if (!Value) {
    FPickList.reset();
    return;
  }
  PickList()->Assign(Value);
}

TStrings* TAxisBarEh::KeyList() {
  if (!FKeyList) {
    FKeyList = std::make_unique<TStringList>();
    // Keys are data values, so "a" and "A" have to count as two keys.
    FKeyList->SetCaseSensitive(true);
  }
  return FKeyList.get();
}

void TAxisBarEh::SetKeyList(TStrings* Value) {
  if (!Value)
    FKeyList.reset();
  else
    KeyList()->Assign(Value);
  if (FGrid) FGrid->Invalidate();
}

void TAxisBarEh::SetNotInKeyListIndex(Integer Value) {
  if (FNotInKeyListIndex == Value) return;
  FNotInKeyListIndex = Value;
  if (FGrid) FGrid->Invalidate();
}

// Each bar has one link, made here on the first call and used again for later lists. It has to
// leave the old list before it joins the new one, or changes of a list no longer shown would go on
// repainting the grid. Null only detaches. The grid gets the free notification in the bar's place.
void TAxisBarEh::SetImageList(TCustomImageList* Value) {
  auto& Link = ImageChangeLinks()[this];
  if (!Link) {
    Link = std::make_unique<TChangeLink>();
    Link->OnChange = [this](TObject*) {
      if (FGrid) FGrid->Invalidate();
    };
  }
  if (FImageList) UnRegisterImageListChanges(FImageList, Link.get());
  FImageList = Value;
  if (Value) RegisterImageListChanges(Value, Link.get());
  if (Value && FGrid) Value->FreeNotification(FGrid);
  if (FGrid) FGrid->Invalidate();
}

void TAxisBarEh::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  FPopupMenu = Value;
  if (Value && FGrid) Value->FreeNotification(FGrid);
}

TCellButtonStyleEh TAxisBarEh::ButtonStyle() const { return EditButton()->AxisBarButtonStyle(); }
void TAxisBarEh::SetButtonStyle(TCellButtonStyleEh Value) { EditButton()->SetAxisBarButtonStyle(Value); }
// The handlers belong to the main edit button, and the bar hands out a reference to them.
// Assigning through it changes the button directly, and asking for it makes the button if there is
// none yet.
TButtonClickEventEh& TAxisBarEh::OnEditButtonClick() {
  return const_cast<TButtonClickEventEh&>(EditButton()->OnClick());
}
TButtonDownEventEh& TAxisBarEh::OnEditButtonDown() { return const_cast<TButtonDownEventEh&>(EditButton()->OnDown()); }

// ---- binding ----
TField* TAxisBarEh::GetField() const {
  if (FField) return FField;
  if (FFieldName.isEmpty() || !FGrid) return nullptr;
  TDataSet* DS = FGrid->DataLink()->DataSet();
  if (!DS || (!DS->Active() && DS->DefaultFields())) return nullptr;
  TField* F = DS->FindField(FFieldName);
  if (F != FField) {
    // The field is stored before the lookup state is refreshed, so a call that comes back here
    // from the refresh returns at the first line. The name takes over the field's own spelling.
    FField = F;
    if (F) {
      const_cast<TAxisBarEh*>(this)->FFieldName = F->FieldName();
      LookupParams()->UpdateLookupState();
    }
  }
  return FField;
}

// Connects or disconnects the field. A stored bar that loses its field keeps the name, so it can
// find the field again. An automatic bar follows its field alone: its name is cleared when the
// field goes, and its settings return to their defaults whenever the field changes.
void TAxisBarEh::SetField(TField* Value) {
  if (FField == Value) return;
  FField = Value;
  if (Value) {
    FFieldName = Value->FieldName();
    LookupParams()->UpdateLookupState();
  } else if (FFieldName.isEmpty()) {
    LookupParams()->UpdateLookupState();
  }
  if (IsNotStored()) {
    // The name is cleared before RestoreDefaults, because the defaults worked out there, the
    // title's among them, may ask for the field again and must not find it by the old name.
    if (!Value) FFieldName.clear();
    RestoreDefaults();
  }
  Changed(false);
}

// While the grid is still loading, or without a data set, the bar is left without a field on
// purpose; GetField makes up for it on a later read. A name that finds nothing is no error and
// simply leaves the bar unbound.
void TAxisBarEh::BindField() {
  TField* F = nullptr;
  if (FGrid && FGrid->DataLink()->DataSet() && !FGrid->ComponentState().Contains(csLoading) && !FFieldName.isEmpty())
    F = FGrid->DataLink()->DataSet()->FindField(FFieldName);
  SetField(F);
}

// The third bar, bound to CustNo, is called "Column_2_CustNo". The index tells two bars on the
// same field apart, but it also means that a bar's name changes when the bar moves, so a saved
// name fits only the same order.
String TAxisBarEh::Name() const { return "Column_" + String::number(Index()) + "_" + FFieldName; }

String TAxisBarEh::GetDisplayName() const {
  return FFieldName.isEmpty() ? TCollectionItem::GetDisplayName() : FFieldName;
}

// Drops the own values of both the bar and its title, since both keep their flags in
// FAssignedValues, and then takes over the default font. Whether the font was the bar's own has to
// be noted before the flags go, because it decides if the notice covers all items. Settings
// without a flag, such as the display format, the image list or visibility, stay.
void TAxisBarEh::RestoreDefaults() {
  const bool FontAssigned = FAssignedValues.Contains(cvFont);
  Title()->RestoreDefaults();
  FAssignedValues.Clear();
  CopyDefaultFontMuted();
  FPickList.reset();
  // The main button is touched only if it exists already; EditButton() would make one just to
  // reset it.
  if (FEditButton) FEditButton->SetAxisBarButtonStyle(cbsAuto);
  Changed(FontAssigned);
  FKeyList.reset();
}

void TAxisBarEh::Changed(bool AllItems) {
  // The layout follows through the collection's Update (the data grid's); here the look may have changed.
  TCollectionItem::Changed(AllItems);
  if (FGrid) FGrid->Invalidate();
}

// The texts the grid has kept for this bar were looked up under the old lookup state, so they have
// to be dropped.
void TAxisBarEh::LookupStateChanged() {
  if (FGrid) FGrid->ResetAxisBarLookupCache(this);
}

void TAxisBarEh::DropDownSpecRowChanged(TObject*) {
  Changed(false);
  // The special row stands in for some keys: the texts kept per row may show it now, or no longer.
  if (FGrid) FGrid->ResetAxisBarLookupCache(this);
}

// Copies settings in the state they have in the source: a flagged value becomes an own value here,
// and an unflagged one is left to the default of this bar's own grid and field. Both collections
// may therefore show different results for the same unflagged setting.
void TAxisBarEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAxisBarEh*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  // All the setters below send notices; the batch joins them into one, and the guard closes it on
  // an exception too.
  if (Collection()) Collection()->BeginUpdate();
  auto End = ScopeGuard([&] {
    if (Collection()) Collection()->EndUpdate();
  });
  // The reset comes first so that settings the source does not own fall back to their defaults
  // here. The field name has to follow at once: for an automatic bar a new field runs
  // RestoreDefaults again through SetField, which would wipe values copied earlier.
  RestoreDefaults();
  SetFieldName(S->FieldName());
  if (S->FAssignedValues.Contains(cvColor)) SetColor(S->Color());
  if (S->FAssignedValues.Contains(cvFont)) SetFont(S->Font());
  if (S->FAssignedValues.Contains(cvImeMode)) SetImeMode(S->ImeMode());
  if (S->FAssignedValues.Contains(cvImeName)) SetImeName(S->ImeName());
  if (S->FAssignedValues.Contains(cvAlignment)) SetAlignment(S->Alignment());
  if (S->FAssignedValues.Contains(cvReadOnly)) SetReadOnly(S->ReadOnly());
  SetCaseInsensitiveTextSearch(S->CaseInsensitiveTextSearch());
  if (!LookupParams()->LookupInDataField()) LookupParams()->Assign(S->LookupParams());
  if (S->LimitTextToListValuesStored()) SetLimitTextToListValues(S->LimitTextToListValues());
  SetTitle(S->Title());
  SetDropDownRows(S->DropDownRows());
  SetButtonStyle(S->ButtonStyle());
  // The source's member is tested directly, since PickList() would make an empty list in the
  // source. The key list below is handled the same way.
  if (S->FPickList) SetPickList(S->FPickList.get());
  SetPopupMenu(S->PopupMenuProp());
  if (S->FAssignedValues.Contains(cvWordWrap)) SetWordWrap(S->WordWrap());
  if (S->FAssignedValues.Contains(cvEndEllipsis)) SetEndEllipsis(S->EndEllipsis());
  SetDropDownWidth(S->DropDownWidth());
  if (S->FAssignedValues.Contains(cvLookupDisplayFields)) SetLookupDisplayFields(S->LookupDisplayFields());
  if (S->FAssignedValues.Contains(cvAutoDropDown)) SetAutoDropDown(S->AutoDropDown());
  if (S->FAssignedValues.Contains(cvAlwaysShowEditButton)) SetAlwaysShowEditButton(S->AlwaysShowEditButton());
  if (S->FKeyList) SetKeyList(S->FKeyList.get());
  if (S->FAssignedValues.Contains(cvCheckboxes)) SetCheckboxes(S->Checkboxes());
  FIncrement = S->FIncrement;
  if (S->FAssignedValues.Contains(cvToolTips)) SetToolTips(S->ToolTips());
  SetTag(S->Tag());
  SetVisible(S->Visible());
  SetImageList(S->ImageList());
  SetNotInKeyListIndex(S->NotInKeyListIndex());
  if (S->FAssignedValues.Contains(cvDblClickNextVal)) SetDblClickNextVal(S->DblClickNextVal());
  if (S->FAssignedValues.Contains(cvDropDownSizing)) SetDropDownSizing(S->DropDownSizing());
  if (S->FAssignedValues.Contains(cvDropDownShowTitles)) SetDropDownShowTitles(S->DropDownShowTitles());
  if (S->FAssignedValues.Contains(cvHighlightRequired)) SetHighlightRequired(S->HighlightRequired());
  if (S->FAssignedValues.Contains(cvBiDiMode)) SetBiDiMode(S->BiDiMode());
  if (S->FAssignedValues.Contains(cvTextEditing)) SetTextEditing(S->TextEditing());
  OnNotInList = S->OnNotInList;
  OnUpdateData = S->OnUpdateData;
  EditButton()->Assign(S->EditButton());
  EditButtons()->Assign(S->EditButtons());
  CellButtons()->Assign(S->CellButtons());
  DropDownBox()->Assign(S->DropDownBox());
  MRUList()->Assign(S->MRUList());
  SetDisplayFormat(S->DisplayFormat());
  SetEditMask(S->EditMask());
  SetShowImageAndText(S->ShowImageAndText());
  if (S->FAssignedValues.Contains(cvLayout)) SetLayout(S->Layout());
}

// Moves the bar and, when the bars are kept in step with the fields, the field too. The given
// position counts in the data link's field list, so the field standing there is looked up first
// and its index in the data set is the one used.
void TAxisBarEh::SetIndex(Integer Value) {
  auto* Bars = dynamic_cast<TGridAxisBarsEh*>(Collection());
  const Integer Old = Index();
  if (Bars && Bars->MatchDefaultBarsToFields() && DataLinkActive() && Field()) {
    TField* Target = FGrid->DataLink()->GetFields(Value);
    if (Target) Field()->SetIndex(Target->Index());
  }
  // The third kind of list change, 2, stands for a move; Notify uses 0 for an added and 1 for a
  // leaving bar. It is sent before the move, while the old index still holds, and only when the
  // position is valid and really differs.
  if (Bars && Old >= 0 && Value >= 0 && Value < Bars->Count() && Old != Value) Bars->ItemListChanged(this, 2);
  TCollectionItem::SetIndex(Value);
}

// ---- type and metrics ----
TAxisBarEhType TAxisBarEh::GetBarType() const {
  // The order of the tests is the order of precedence, and the first match wins. Pick items
  // without keys give ctPickList even beside an image list. With keys, pick items and an image
  // list the result is ctKeyImageList, or ctKeyPickList once ShowImageAndText is on. Keys alone,
  // without images, give ctCommon.
  if (Checkboxes()) return ctCheckboxes;
  if (LookupParams()->LookupIsSetUp()) return ctLookupField;
  if (FDropDownBox->ListSource()) return ctDataList;
  TField* F = Field();
  if (auto* Blob = dynamic_cast<TBlobField*>(F))
    if (Blob->BlobType() == ftGraphic && F->IsBlob() && FGrid && FGrid->DrawGraphicData()) return ctGraphicData;
  if (HasPickItems() && !HasKeyItems()) return ctPickList;
  if (FImageList && !FShowImageAndText) return ctKeyImageList;
  if (HasKeyItems() && HasPickItems()) return ctKeyPickList;
  return ctCommon;
}

Integer TAxisBarEh::GetEditButtonDefaultWidth() const {
  // A width of 0 means that none was set. Then a flat grid uses the standard button width, one
  // pixel wider without themes, and other grids use the width of the system's vertical scroll bar.
  if (EditButton()->Width() != 0) return EditButton()->Width();
  if (FGrid && FGrid->Flat()) return DefaultEditButtonWidthEh() + (ThemesEnabledEh() ? 0 : 1);
  return GetSystemMetrics(SM_CXVSCROLL);
}

Integer TAxisBarEh::EditButtonWidth(TEditButtonEh* AEditButton) const {
  if (AEditButton->Width() != 0) return AEditButton->Width();
  if (FGrid && FGrid->Flat()) return DefaultEditButtonWidthEh();
  return GetSystemMetrics(SM_CXVSCROLL);
}

// Adds up the visible buttons. In a flat grid without themes each extra button takes one pixel
// more, the main one does not: a main button and two extra ones, all set to 17, give 17 + 18 + 18
// = 53.
Integer TAxisBarEh::EditButtonsWidth() const {
  Integer W = EditButton()->Visible() ? EditButtonWidth(EditButton()) : 0;
  for (Integer I = 0; I < EditButtons()->Count(); ++I) {
    TEditButtonEh* B = EditButtons()->Items(I);
    if (!B->Visible()) continue;
    W += EditButtonWidth(B);
    if (FGrid && FGrid->Flat() && !ThemesEnabledEh()) ++W;
  }
  return W;
}

// Derives a height from the button widths, at one and a half times the width, but only if at least
// one width was set. The smallest result counts, never below the grid's button height and
// otherwise capped at the default row height. Widths 20 and 24 give 30 and 36; with a grid height
// of 17 and rows of 28 the result is 28.
Integer TAxisBarEh::CalcInplaceEditorButtonHeight() {
  const Integer GridH = FGrid ? FGrid->InplaceEditorButtonHeight() : 0;
  bool AnyWidth = EditButton()->Width() != 0;
  for (Integer I = 0; I < EditButtons()->Count(); ++I) AnyWidth = AnyWidth || EditButtons()->Items(I)->Width() != 0;
  if (!AnyWidth) return GridH;
  // With the usual rounding mode nearbyint takes halves to the even number: a width of 17 gives
  // 25.5 and so 26, while 15 gives 22.5 and so 22.
  auto H = [](Integer W) { return Integer(std::nearbyint(W * 3.0 / 2.0)); };
  Integer Min = H(EditButton()->Width());
  // A button left at width 0 counts here with height 0 and pulls the minimum down to 0, so one
  // unset button among set ones brings back the grid's height.
  for (Integer I = 0; I < EditButtons()->Count(); ++I) Min = std::min(Min, H(EditButtons()->Items(I)->Width()));
  if (Min < GridH) return GridH;
  return FGrid ? std::min(Min, FGrid->DefaultRowHeight()) : Min;
}

Integer TAxisBarEh::GetInplaceEditorButtonHeight() const {
  // The bar's own height wins if above 0, then the grid's, and last a standard height worked out
  // from the scroll bar width.
  if (FInplaceEditorButtonHeight > 0) return FInplaceEditorButtonHeight;
  return FGrid && FGrid->InplaceEditorButtonHeight() > 0 ? FGrid->InplaceEditorButtonHeight()
                                                         : DefaultEditButtonHeightEh(GetSystemMetrics(SM_CXVSCROLL), false);
}

// The space the cell's own buttons take away from the editor on this side. Hidden buttons take
// none, and the right margin below counts the other placement, so the two never count the same
// button.
Integer TAxisBarEh::GetCellEditorLeftMargin() const {
  Integer W = 0;
  for (Integer I = 0; I < CellButtons()->Count(); ++I) {
    TCellButtonEh* B = CellButtons()->Items(I);
    if (B->Visible() && B->HorzPlacement() == ebhpLeftEh) W += EditButtonWidth(B);
  }
  return W;
}

Integer TAxisBarEh::GetCellEditorRightMargin() const {
  Integer W = 0;
  for (Integer I = 0; I < CellButtons()->Count(); ++I) {
    TCellButtonEh* B = CellButtons()->Items(I);
    if (B->Visible() && B->HorzPlacement() == ebhpRightEh) W += EditButtonWidth(B);
  }
  return W;
}

TEditButtonDrawBackTimeEh TAxisBarEh::GetEditButtonDrawBackTime() const {
  return FGrid ? FGrid->AxisBarDefValues()->EditButtonDrawBackTime() : edbtAlwaysEh;
}

bool TAxisBarEh::GetAlwaysShowEditButtonActual(Integer, Integer) const { return AlwaysShowEditButton(); }

// Text editing is off by default for picture cells, so they get the box unless it was turned on
// for the bar; then the buttons are left to the cell editor.
bool TAxisBarEh::NeedEditButtonsBox() const { return GetBarType() == ctGraphicData && !TextEditing(); }

// ---- the edit-buttons box (the grid's beside a picture cell, or the cell editor's) ------------------------------
void TAxisBarEh::FillEditButtonsBox(TEditButtonsBoxEh* Box, bool AFlat, Integer MaxButtonHeight) {
  Box->BeginLayout();
  auto End = ScopeGuard([&] { Box->EndLayout(); });
  // Slot 0 belongs to the main button and slot n to the extra button n - 1, hidden ones included.
  // The click and press handlers below read a control's Tag by this same numbering, so the two
  // must be changed together. The slots can be filled only after the count is set.
  Box->SetButtonsCount(EditButtons()->Count() + 1);
  Box->SetFlat(AFlat);
  Box->SetMaxButtonHeight(MaxButtonHeight);
  Box->BtnCtlList()[0].EditButton = EditButton();
  for (Integer I = 0; I < EditButtons()->Count(); ++I)
    Box->BtnCtlList()[size_t(I + 1)].EditButton = EditButtons()->Items(I);
}

// Returns false without touching the box when this bar needs none. Otherwise the handlers are
// pointed at this bar; they capture its pointer, so they hold good only while the bar lives or
// until another bar sets the box up.
bool TAxisBarEh::SetupEditButtonsBox(TEditButtonsBoxEh* Box, const TRect& Rect) {
  if (!NeedEditButtonsBox()) return false;
  Box->OnDown = [this](TObject* S, bool Top, bool& Auto, bool& Handled) { EditButtonControlDown(S, Top, Auto, Handled); };
  Box->OnClick = [this](TObject* S) { EditButtonControlClick(S); };
  Box->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) { EditButtonControlMouseMove(S, Sh, X, Y); };
  Box->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    EditButtonControlMouseUp(S, B, Sh, X, Y);
  };
  LayoutEditButtonsBox(Box, Rect);
  UpdateEditButtonsBoxState(Box);
  return true;
}

void TAxisBarEh::LayoutEditButtonsBox(TEditButtonsBoxEh* Box, const TRect& Rect) {
  FillEditButtonsBox(Box, FGrid && FGrid->Flat(), Rect.Height());
  // The width is known only after the buttons are filled in. With no width at all the box is
  // hidden; otherwise it sits at the right edge over the full height: in a cell reaching from 0 to
  // 100, a width of 34 puts its left side at 66.
  const Integer W = Box->ButtonsWidth();
  if (W <= 0) {
    Box->SetVisible(false);
    return;
  }
  Box->SetBounds(Rect.Right - W, Rect.Top, W, Rect.Height());
  Box->SetVisible(true);
}

void TAxisBarEh::UpdateEditButtonsBoxState(TEditButtonsBoxEh* Box) {
  Box->SetBorderActive(true);
  Box->UpdateEditButtonControlsState();
  // The grid supplies the default action of at most one button: the main one when it has no handlers,
  // else the first extra button without handlers.
  TEditButtonEh* Main = EditButton();
  // A hidden main button, or one with a handler, passes the default action on. With a handler on
  // the main button and on the first extra one, but none on the second and third, the second extra
  // button gets it and the third does not. Each button is written in each pass, so an earlier
  // holder loses it.
  bool Taken = Main->Visible() && !OnEditButtonClick() && !OnEditButtonDown();
  Main->SetParentDefinedDefaultAction(Taken);
  for (Integer I = 0; I < EditButtons()->Count(); ++I) {
    TEditButtonEh* B = EditButtons()->Items(I);
    const bool Gets = !Taken && !B->OnClick() && !B->OnDown();
    B->SetParentDefinedDefaultAction(Gets);
    Taken = Taken || Gets;
  }
}

void TAxisBarEh::EditButtonControlClick(TObject* Sender) {
  if (!FGrid) return;
  auto* Ctl = dynamic_cast<TControl*>(Sender);
  // A sender that is no control gets -1, which matches no button, so nothing happens below.
  const Integer Index = Ctl ? Integer(Ctl->Tag()) : -1;
  bool Handled = false;
  TEditButtonEh* B = nullptr;
  if (Index == 0) {
    // The grid's click event is raised only for these three styles set on purpose; a main button
    // with automatic visibility reads as cbsAuto and skips it. The bar's own handler runs next in
    // either case and sees what the grid's event put into Handled.
    const TCellButtonStyleEh St = ButtonStyle();
    if (St == cbsEllipsis || St == cbsDropDown || St == cbsAltDropDown) FGrid->DoEditButtonClick(Sender, Handled);
    if (OnEditButtonClick()) OnEditButtonClick()(Sender, Handled);
    B = EditButton();
  } else if (Index >= 1 && Index <= EditButtons()->Count()) {
    B = EditButtons()->Items(Index - 1);
    B->Click(Sender, Handled);
  }
  // The built-in action is the last step and runs only if no handler claimed the click. The false
  // in the call marks a click; the press handler below passes true.
  if (B && !Handled && B->DefaultAction()) {
    TRect R;
    ControlScreenRectEh(FGrid, R);
    FGrid->EditButtonDefaultAction(this, nullptr, nullptr, B, dynamic_cast<TEditButtonControlEh*>(Sender), R, false,
                                   Handled);
  }
}

void TAxisBarEh::EditButtonControlDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  Handled = false;
  auto* Ctl = dynamic_cast<TEditButtonControlEh*>(Sender);
  if (!Ctl || !FGrid) return;
  // The control sits in the box and the box in the window that shows the cell, so it is the
  // grandparent that takes the focus. Without this step a press on the button would leave the
  // focus wherever it was.
  if (TWinControl* P = Ctl->Parent(); P && P->Parent() && P->Parent()->CanFocus()) P->Parent()->SetFocus();
  const Integer Index = Integer(Ctl->Tag());
  TEditButtonEh* B = nullptr;
  if (Index == 0) {
    B = EditButton();
    if (OnEditButtonDown()) OnEditButtonDown()(Sender, TopButton, AutoRepeat, Handled);
  } else if (Index >= 1 && Index <= EditButtons()->Count()) {
    B = EditButtons()->Items(Index - 1);
    // An extra button goes through up to three stages: its own handler, then its drop-down menu,
    // then the default action. Each later stage runs only while Handled is still false, so a
    // handler can keep the menu from opening. The main button has no menu stage here.
    if (B->OnDown()) B->OnDown()(Sender, TopButton, AutoRepeat, Handled);
    if (!Handled) Handled = PopupEditButtonMenuEh(B, Ctl);
  }
  if (B && !Handled && B->DefaultAction()) {
    TRect R;
    ControlScreenRectEh(FGrid, R);
    FGrid->EditButtonDefaultAction(this, nullptr, nullptr, B, Ctl, R, true, Handled);
  }
}

// Returns false when the button has no menu, so the caller can go on to the default action. The
// menu opens at the lower edge of the control: for one of 17 by 20 at (0, 20), or at (17, 20) if
// the menu is right-aligned.
bool PopupEditButtonMenuEh(TEditButtonEh* Button, TEditButtonControlEh* Control) {
  TPopupMenu* M = Button->DropdownMenu();
  if (!M) return false;
  const TPoint P =
      Control->ClientToScreen(TPoint(M->Alignment() == paRight ? Control->Width() : 0, Control->Height()));
  M->Popup(P.X, P.Y);
  // The press that opened the menu is over: its queued twin must not press the button again.
  RemovePendingMouseDownEh(Control);
  // This message ends the press for the control itself, which would otherwise go on holding the
  // button down after the menu has closed.
  Control->Perform(WM_LBUTTONUP, 0, 0);
  return true;
}

// Text areas exist only in derived bars. Calling this on a plain bar is a programming error and is
// reported as an exception, not ignored.
void TAxisBarEh::SetTextArea(TRect&) {
  throw Exception(" TAxisBarEh.SetTextArea must be realized in the inherited class.");
}

// ---- TBaseColumnEh: the widths belong to the data grid's column ----
namespace {
// The noreturn mark lets the getters below leave out a return value. Each width call on a column
// class that does not override it ends in this exception.
[[noreturn]] void AbstractWidth() { throw EAbstractError("Abstract Error"); }
}  // namespace
bool TBaseColumnEh::GetAutoFitColWidth() const { AbstractWidth(); }
Integer TBaseColumnEh::GetWidth() const { AbstractWidth(); }
Integer TBaseColumnEh::GetMinWidth() const { AbstractWidth(); }
Integer TBaseColumnEh::GetMaxWidth() const { AbstractWidth(); }
void TBaseColumnEh::SetAutoFitColWidth(bool) { AbstractWidth(); }
void TBaseColumnEh::SetMaxWidth(Integer) { AbstractWidth(); }
void TBaseColumnEh::SetMinWidth(Integer) { AbstractWidth(); }
void TBaseColumnEh::SetWidth(Integer) { AbstractWidth(); }

// ---- TAxisBarTitleEh ------------------------------------------------------------------------------------------
TAxisBarTitleEh::TAxisBarTitleEh(TAxisBarEh* AxisBar) : FAxisBar(AxisBar) {
  FFont = std::make_unique<TFont>();
  CopyDefaultFont();
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
}

TAxisBarTitleEh::~TAxisBarTitleEh() = default;

TPersistent* TAxisBarTitleEh::GetOwner() const { return FAxisBar; }
// The title has no flag set of its own: its cvTitle values sit beside the bar's in one set.
// Clearing the bar's set therefore resets the title as well.
bool TAxisBarTitleEh::Assigned(TAxisBarEhValue V) const { return FAxisBar->FAssignedValues.Contains(V); }
void TAxisBarTitleEh::Assign(TAxisBarEhValue V) { FAxisBar->FAssignedValues << V; }

TAlignment TAxisBarTitleEh::DefaultAlignment() const {
  return FAxisBar->Grid() ? FAxisBar->Grid()->AxisBarDefValues()->Title()->Alignment() : taLeftJustify;
}
TColor TAxisBarTitleEh::DefaultColor() const {
  return FAxisBar->Grid() ? FAxisBar->Grid()->AxisBarDefValues()->Title()->Color() : clBtnFace;
}
String TAxisBarTitleEh::DefaultCaption() const {
  // Without a bound field the bar's field name serves as the caption, so a bar still shows some
  // text while its data set is closed.
  TField* F = FAxisBar->Field();
  return F ? F->DisplayName() : FAxisBar->FieldName();
}
TFont* TAxisBarTitleEh::DefaultFont() const {
  TCustomDBAxisGridEh* G = FAxisBar->Grid();
  if (!G) return FAxisBar->FFont.get();
  // A grid class without a title font answers with an exception here; such a title falls back on
  // the grid's normal font.
  try {
    return G->GetTitleFont();
  } catch (const Exception&) {
    return G->Font();
  }
}
bool TAxisBarTitleEh::DefaultTitleButton() const {
  return FAxisBar->Grid() && FAxisBar->Grid()->AxisBarDefValues()->Title()->TitleButton();
}
bool TAxisBarTitleEh::DefaultEndEllipsis() const {
  return FAxisBar->Grid() && FAxisBar->Grid()->AxisBarDefValues()->Title()->EndEllipsis();
}
bool TAxisBarTitleEh::DefaultToolTips() const {
  return FAxisBar->Grid() && FAxisBar->Grid()->AxisBarDefValues()->Title()->ToolTips();
}
TTextOrientationEh TAxisBarTitleEh::DefaultOrientation() const {
  return FAxisBar->Grid() ? FAxisBar->Grid()->AxisBarDefValues()->Title()->Orientation() : tohHorizontal;
}

TAlignment TAxisBarTitleEh::Alignment() const { return Assigned(cvTitleAlignment) ? FAlignment : DefaultAlignment(); }
TColor TAxisBarTitleEh::Color() const { return Assigned(cvTitleColor) ? FColor : DefaultColor(); }
String TAxisBarTitleEh::Caption() const { return Assigned(cvTitleCaption) ? FCaption : DefaultCaption(); }
bool TAxisBarTitleEh::EndEllipsis() const { return Assigned(cvTitleEndEllipsis) ? FEndEllipsis : DefaultEndEllipsis(); }
bool TAxisBarTitleEh::TitleButton() const { return Assigned(cvTitleButton) ? FTitleButton : DefaultTitleButton(); }
bool TAxisBarTitleEh::ToolTips() const { return Assigned(cvTitleToolTips) ? FToolTips : DefaultToolTips(); }
TTextOrientationEh TAxisBarTitleEh::Orientation() const {
  return Assigned(cvTitleOrientation) ? FOrientation : DefaultOrientation();
}

// These setters end in the bar's Changed, so a change in a title takes the same path to the
// collection and the grid as a change in the bar.
#define TITLE_SET(Name, Type, Member, Field)                 \
  void TAxisBarTitleEh::Set##Name(Type Value) {              \
    if (Assigned(Member) && Field == Value) return;          \
    Field = Value;                                           \
    Assign(Member);                                          \
    FAxisBar->Changed(false);                                \
  }
TITLE_SET(Alignment, TAlignment, cvTitleAlignment, FAlignment)
TITLE_SET(Color, TColor, cvTitleColor, FColor)
TITLE_SET(EndEllipsis, bool, cvTitleEndEllipsis, FEndEllipsis)
TITLE_SET(TitleButton, bool, cvTitleButton, FTitleButton)
TITLE_SET(Orientation, TTextOrientationEh, cvTitleOrientation, FOrientation)
#undef TITLE_SET

void TAxisBarTitleEh::SetToolTips(bool Value) {
  FToolTips = Value;
  Assign(cvTitleToolTips);
}

void TAxisBarTitleEh::SetCaption(const String& Value) {
  // An automatic bar stores no caption of its own: the text goes to the field as its display
  // label, and DefaultCaption() reads it back from the field.
  if (FAxisBar->IsNotStored() && FAxisBar->DataLinkActive() && FAxisBar->Field()) {
    FAxisBar->Field()->SetDisplayLabel(Value);
    return;
  }
  if (Assigned(cvTitleCaption) && FCaption == Value) return;
  FCaption = Value;
  Assign(cvTitleCaption);
  FAxisBar->Changed(false);
}

void TAxisBarTitleEh::SetImageIndex(TImageIndex Value) {
  FImageIndex = Value;
  TCustomDBAxisGridEh* G = FAxisBar->Grid();
  // A title image can change the space a title needs, so the layout is worked out anew, but not in
  // the middle of a batch of updates, where this is left out.
  if (G && FAxisBar->Collection() && FAxisBar->Collection()->UpdateCount() == 0) G->AxisBarLayoutChanged();
}

void TAxisBarTitleEh::SetPopupMenu(TPopupMenu* Value) {
  FPopupMenu = Value;
  if (Value && FAxisBar->Grid()) Value->FreeNotification(FAxisBar->Grid());
}

TFont* TAxisBarTitleEh::Font() {
  if (!Assigned(cvTitleFont)) {
    TFont* Def = DefaultFont();
    // The default is copied only if name, height, style or color differs, so repeated reads cost
    // no assignment. As with the bar's font, the returned object is live, and changing it makes
    // the font the title's own.
    if (Def != FFont.get() && (Def->Name() != FFont->Name() || Def->Height() != FFont->Height() ||
                               Def->Style() != FFont->Style() || Def->Color() != FFont->Color()))
      CopyDefaultFont();
  }
  return FFont.get();
}

void TAxisBarTitleEh::CopyDefaultFont() {
  TFont* Def = DefaultFont();
  if (Def == FFont.get()) return;
  FFontMuted = true;
  auto Unmute = ScopeGuard([&] { FFontMuted = false; });
  FFont->Assign(Def);
}

void TAxisBarTitleEh::FontChanged(TObject*) {
  if (FFontMuted) return;
  Assign(cvTitleFont);
  // A font of one title passes true to Changed, so that the notice covers all bars and not this
  // one alone.
  FAxisBar->Changed(true);
}

void TAxisBarTitleEh::RefreshDefaultFont() {
  if (!Assigned(cvTitleFont)) CopyDefaultFont();
}

// Takes out only the eight title flags, so the bar's own settings survive a reset of the title.
// The flags must go before RefreshDefaultFont, which does nothing while cvTitleFont is still set.
void TAxisBarTitleEh::RestoreDefaults() {
  const bool FontAssigned = Assigned(cvTitleFont);
  for (TAxisBarEhValue V : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont, cvTitleButton,
                            cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation})
    FAxisBar->FAssignedValues >> V;
  FCaption.clear();
  RefreshDefaultFont();
  if (FontAssigned) FAxisBar->Changed(true);
}

bool TAxisBarTitleEh::IsAlignmentStored() const { return Assigned(cvTitleAlignment) && FAlignment != DefaultAlignment(); }
bool TAxisBarTitleEh::IsColorStored() const { return Assigned(cvTitleColor) && FColor != DefaultColor(); }
bool TAxisBarTitleEh::IsCaptionStored() const { return Assigned(cvTitleCaption) && FCaption != DefaultCaption(); }
// Unlike its neighbours, this does not compare with the default: a title font once set is stored
// even if it looks the same as the grid's.
bool TAxisBarTitleEh::IsFontStored() const { return Assigned(cvTitleFont); }
bool TAxisBarTitleEh::IsTitleButtonStored() const {
  return Assigned(cvTitleButton) && FTitleButton != DefaultTitleButton();
}
bool TAxisBarTitleEh::IsEndEllipsisStored() const {
  return Assigned(cvTitleEndEllipsis) && FEndEllipsis != DefaultEndEllipsis();
}
bool TAxisBarTitleEh::IsToolTipsStored() const { return Assigned(cvTitleToolTips) && FToolTips != DefaultToolTips(); }
bool TAxisBarTitleEh::IsOrientationStored() const {
  return Assigned(cvTitleOrientation) && FOrientation != DefaultOrientation();
}

// Own values are copied, but values this title already owns and the source does not are left
// standing. TAxisBarEh::Assign gets a true copy because it runs RestoreDefaults first. Hint, menu
// and image index have no flag and are copied each time.
void TAxisBarTitleEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAxisBarTitleEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  if (S->Assigned(cvTitleAlignment)) SetAlignment(S->Alignment());
  if (S->Assigned(cvTitleColor)) SetColor(S->Color());
  if (S->Assigned(cvTitleCaption)) SetCaption(S->Caption());
  if (S->Assigned(cvTitleFont)) SetFont(S->Font());
  SetHint(S->Hint());
  if (S->Assigned(cvTitleOrientation)) SetOrientation(S->Orientation());
  SetPopupMenu(S->PopupMenu());
  SetImageIndex(S->ImageIndex());
  if (S->Assigned(cvTitleButton)) SetTitleButton(S->TitleButton());
  if (S->Assigned(cvTitleEndEllipsis)) SetEndEllipsis(S->EndEllipsis());
  if (S->Assigned(cvTitleToolTips)) SetToolTips(S->ToolTips());
}

// ---- edit buttons ---------------------------------------------------------------------------------------------
TAxisBarEditButtonEh::TAxisBarEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection) {
  // A button in a collection finds its bar as the collection's owner. Under an owner that is no
  // bar, or without a collection, the button works without one.
  if (this->Collection()) FAxisBar = dynamic_cast<TAxisBarEh*>(this->Collection()->Owner());
}

TAxisBarEditButtonEh::TAxisBarEditButtonEh(TWinControl* AEditControl, TAxisBarEh* AAxisBar)
    : TEditButtonEh(AEditControl), FAxisBar(AAxisBar) {}

TDropDownFormCallParamsEh* TAxisBarEditButtonEh::CreateDropDownFormParams() {
  return new TAxisBarDropDownFormCallParamsEh(this);
}

TAxisBarVisibleEditButtonEh::TAxisBarVisibleEditButtonEh(TCollection* Collection) : TAxisBarEditButtonEh(Collection) {
  // An extra button is there because someone added it, so it shows at once; the main button asks
  // DefaultVisible() instead.
  TEditButtonEh::SetVisible(true);
}

TAxisBarMainEditButtonEh::TAxisBarMainEditButtonEh(TAxisBarEh* AAxisBar)
    : TAxisBarEditButtonEh(static_cast<TWinControl*>(nullptr), AAxisBar) {
  // The drop-down form asks the bar at the moment it checks, so a read-only state that changes
  // after the button was made still counts.
  if (DropDownFormParams())
    DropDownFormParams()->OnCheckDataIsReadOnly = [this](bool& ReadOnly) {
      if (FAxisBar) FAxisBar->GetEditorReadOnly(ReadOnly);
    };
}

bool TAxisBarMainEditButtonEh::DefaultVisible() const {
  if (!FAxisBar) return false;
  // Any one reason is enough to show the button. An active lookup or a data list shows it even on
  // a read-only bar, while pick lists and date fields show it only if the value can be edited. A
  // drop-down form, given as an object or by class name, is the last reason tried.
  if (FAxisBar->LookupParams()->LookupActive()) return true;
  const TAxisBarEhType T = FAxisBar->GetBarType();
  if ((T == ctPickList || T == ctKeyPickList) && !FAxisBar->ReadOnly()) return true;
  if (T == ctDataList) return true;
  TField* F = FAxisBar->Field();
  if (F && (F->DataType() == ftDate || F->DataType() == ftDateTime || F->DataType() == ftTimeStamp) &&
      !FAxisBar->ReadOnly())
    return true;
  TDropDownFormCallParamsEh* P = DropDownFormParams();
  return P && (P->DropDownForm() || !P->DropDownFormClassName().isEmpty());
}

bool TAxisBarMainEditButtonEh::GetVisible() const { return FVisibleStored ? FMainVisible : DefaultVisible(); }

// The first call fixes the visibility even if the value equals the default; from then on the bar
// type and the field no longer decide.
void TAxisBarMainEditButtonEh::SetVisible(bool Value) {
  if (FVisibleStored && FMainVisible == Value) return;
  FVisibleStored = true;
  FMainVisible = Value;
  DoChanged();
}

void TAxisBarMainEditButtonEh::SetVisibleStored(bool Value) {
  if (Value == FVisibleStored) return;
  FVisibleStored = Value;
  // Turning the flag on takes over the visibility in force, so the button does not jump. With the
  // flag off the member is not read and GetVisible() works the default out each time.
  FMainVisible = DefaultVisible();
}

TEditButtonDrawBackTimeEh TAxisBarMainEditButtonEh::DefaultDrawBackTime() {
  return FAxisBar ? FAxisBar->GetEditButtonDrawBackTime() : edbtAlwaysEh;
}

// The style is not stored but read off the button's state, and the order of tests matters: unset
// visibility reads as cbsAuto whatever the button's style, and a hidden button as cbsNone before
// its style is looked at.
TCellButtonStyleEh TAxisBarMainEditButtonEh::AxisBarButtonStyle() const {
  if (!FVisibleStored) return cbsAuto;
  if (!GetVisible()) return cbsNone;
  switch (Style()) {
    case ebsDropDownEh:
      return cbsDropDown;
    case ebsEllipsisEh:
      return cbsEllipsis;
    case ebsUpDownEh:
      return cbsUpDown;
    case ebsAltDropDownEh:
      return cbsAltDropDown;
    case ebsAltUpDownEh:
      return cbsAltUpDown;
    default:
      return cbsAuto;
  }
}

// The reverse of the method above. cbsEllipsis sets the button visible with ebsEllipsisEh and so
// reads back as cbsEllipsis; cbsNone fixes it hidden and reads back as cbsNone. cbsAuto only gives
// up the fixed visibility and keeps the button's style.
void TAxisBarMainEditButtonEh::SetAxisBarButtonStyle(TCellButtonStyleEh Value) {
  if (Value == AxisBarButtonStyle()) return;
  switch (Value) {
    case cbsAuto:
      SetVisibleStored(false);
      break;
    case cbsNone:
      SetVisible(false);
      SetStyle(ebsDropDownEh);
      break;
    case cbsEllipsis:
      SetVisible(true);
      SetStyle(ebsEllipsisEh);
      break;
    case cbsUpDown:
      SetVisible(true);
      SetStyle(ebsUpDownEh);
      break;
    case cbsDropDown:
      SetVisible(true);
      SetStyle(ebsDropDownEh);
      break;
    case cbsAltUpDown:
      SetVisible(true);
      SetStyle(ebsAltUpDownEh);
      break;
    case cbsAltDropDown:
      SetVisible(true);
      SetStyle(ebsAltDropDownEh);
      break;
  }
}

TAxisBarEditButtonsEh::TAxisBarEditButtonsEh(TAxisBarEh* AOwner, TClass ItemClass) : TEditButtonsEh(AOwner, ItemClass) {}

// ---- the collection -------------------------------------------------------------------------------------------
TGridAxisBarsEh::TGridAxisBarsEh(TCustomDBAxisGridEh* AGrid, TClass ColumnClass)
    : TCollection(ColumnClass), FGrid(AGrid) {}

// An automatic bar writes some settings through to its field and returns to its defaults when the
// field changes; the cleared FStored is what sets it apart.
TAxisBarEh* TGridAxisBarsEh::AddAutomaticBar() {
  TAxisBarEh* Bar = Add();
  Bar->FStored = false;
  return Bar;
}

TDBGridBarsState TGridAxisBarsEh::State() const {
  // The first bar speaks for all of them, so stored and automatic bars must not be mixed. An empty
  // collection counts as csDefault.
  return Count() > 0 && Items(0)->Stored() ? csCustomized : csDefault;
}

void TGridAxisBarsEh::SetState(TDBGridBarsState Value) {
  if (Value == State()) return;
  if (Value == csCustomized)
    RebuildBars();
  else
    Clear();
}

// Adds one stored bar for each field the grid names, without checking whether a bar for that field
// is already there. Without a data set there is nothing to add, but the old bars still go if that
// was asked for.
void TGridAxisBarsEh::AddAllBars(bool DeleteExisting) {
  TDataSet* DS = FGrid && FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
  if (!DS) {
    if (DeleteExisting) Clear();
    return;
  }
  FGrid->BeginLayout();
  auto End = ScopeGuard([&] { FGrid->EndLayout(); });
  if (DeleteExisting) Clear();
  // The list only borrows the fields, which belong to the data set, so it must not free them when
  // it goes.
  TObjectList List(false);
  FGrid->FillFieldListForBars(&List);
  for (Integer I = 0; I < List.Count(); ++I) Add()->SetFieldName(static_cast<TField*>(List.Items(I))->FieldName());
}

void TGridAxisBarsEh::RestoreDefaults() {
  BeginUpdate();
  auto End = ScopeGuard([&] { EndUpdate(); });
  for (Integer I = 0; I < Count(); ++I) Items(I)->RestoreDefaults();
}

TAxisBarEh* TGridAxisBarsEh::FindBarByName(const String& ColumnName) const {
  // Compares the full name made of position and field name, so a bar that has moved is no longer
  // found under its earlier name.
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Name() == ColumnName) return Items(I);
  return nullptr;
}

void TGridAxisBarsEh::GetBarNames(TStrings* List) const {
  for (Integer I = 0; I < Count(); ++I) List->Add(Items(I)->Name());
}

// Compares pointers only and never looks into AxisBar, so it can answer even for a bar that may
// have been freed already.
bool TGridAxisBarsEh::CheckItemInList(TObject* AxisBar) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I) == AxisBar) return true;
  return false;
}

void TGridAxisBarsEh::Assign(TPersistent* Source) {
  // The grid's layout is held back until all bars are copied, and the guard releases it on an
  // exception too.
  if (FGrid) FGrid->BeginLayout();
  auto End = ScopeGuard([&] {
    if (FGrid) FGrid->EndLayout();
  });
  TCollection::Assign(Source);
}

void TGridAxisBarsEh::SaveToStream(TStream* S) {
  // The stream functions take a component, and a collection is none, so a short-lived wrapper
  // carries it as its one published property.
  TColumnsWrapper Wrapper(nullptr);
  Wrapper.SetAxisBars(this);
  S->WriteComponent(&Wrapper);
}

void TGridAxisBarsEh::LoadFromStream(TStream* S) {
  // Reads into a separate collection first. If the stream turns out bad, the exception leaves
  // before Assign, and the present bars stay as they were. The grid makes the collection so that
  // the bars read have the class this grid uses.
  std::unique_ptr<TGridAxisBarsEh> Read(FGrid ? FGrid->CreateAxisBars() : new TGridAxisBarsEh(nullptr, ItemClass()));
  TColumnsWrapper Wrapper(nullptr);
  Wrapper.SetAxisBars(Read.get());
  S->ReadComponent(&Wrapper);
  Assign(Read.get());
}

void TGridAxisBarsEh::SaveToFile(const String& Filename) {
  TFileStream S(Filename, fmCreate);
  SaveToStream(&S);
}

void TGridAxisBarsEh::LoadFromFile(const String& Filename) {
  TFileStream S(Filename, fmOpenRead);
  LoadFromStream(&S);
}

void TGridAxisBarsEh::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  // The grid hears of a leaving bar first, while the bar is still whole, so it can let go of its
  // own references to it before the general list notice goes out.
  if (FGrid && Action == cnExtracting) FGrid->AxisBarsNotify(Item);
  if (Action == cnAdded) {
    ItemListChanged(Item, 0);
    // A new bar joins the list only once it is made: the layout is brought up to date from here.
    if (FGrid && UpdateCount() == 0) FGrid->AxisBarLayoutChanged();
  } else if (Action == cnExtracting) {
    ItemListChanged(Item, 1);
  }
}

TPersistent* TGridAxisBarsEh::GetOwner() const {
  // A grid that sits inside another object can name that object as owner, and the path of names
  // then starts from there.
  if (FGrid && FGrid->AxisBarOwner()) return FGrid->AxisBarOwner();
  return FGrid;
}

void TGridAxisBarsEh::ActiveChanged() {
  // Whether a lookup can work depends on the data set being open, so each bar has to check again
  // when that changes.
  for (Integer I = 0; I < Count(); ++I) Items(I)->LookupParams()->UpdateLookupState();
}

// ---- default values -------------------------------------------------------------------------------------------
namespace {
// A side table that ties footer defaults to a default-values object by its address.
std::unordered_map<const TAxisBarDefValuesEh*, std::unique_ptr<TColumnFooterDefValuesEh>>& FooterDefaults() {
  // Never freed: grids may go away after static objects at the program's end.
  static auto* M = new std::unordered_map<const TAxisBarDefValuesEh*, std::unique_ptr<TColumnFooterDefValuesEh>>;
  return *M;
}
}  // namespace

// Makes the footer defaults on first request, so a mere question creates them; code that only
// wants to know whether they exist asks the table. The returned object stays in place when the
// table grows, since the table holds only a pointer to it. Null gives null.
TColumnFooterDefValuesEh* ColumnFooterDefValuesEh(TAxisBarDefValuesEh* Defaults) {
  if (!Defaults) return nullptr;
  auto& F = FooterDefaults()[Defaults];
  if (!F) F = std::make_unique<TColumnFooterDefValuesEh>();
  return F.get();
}

void SetColumnFooterDefValuesEh(TAxisBarDefValuesEh* Defaults, TColumnFooterDefValuesEh* Value) {
  if (TColumnFooterDefValuesEh* F = ColumnFooterDefValuesEh(Defaults)) F->Assign(Value);
}

TAxisBarDefValuesEh::TAxisBarDefValuesEh(TCustomDBAxisGridEh* AGrid) : FGrid(AGrid) {}
// Without this, a later object at the same address would start with the footer defaults of this
// one.
TAxisBarDefValuesEh::~TAxisBarDefValuesEh() { FooterDefaults().erase(this); }

// Made on demand through a virtual-style factory call, so it cannot happen in the constructor,
// where a derived class would not be ready yet.
TAxisBarCaptionDefValuesEh* TAxisBarDefValuesEh::Title() {
  if (!FTitle) FTitle.reset(CreateTitleDefValues());
  return FTitle.get();
}

TPersistent* TAxisBarDefValuesEh::GetOwner() const { return FGrid; }

void TAxisBarDefValuesEh::Repaint() {
  if (FGrid) FGrid->Invalidate();
}

// These defaults are read by bars at each use and not copied into them, so a repaint is enough for
// each bar without an own value to show the new one.
#define DEFV_SET(Name, Type, Field)                     \
  void TAxisBarDefValuesEh::Set##Name(Type Value) {     \
    if (Field == Value) return;                         \
    Field = Value;                                      \
    Repaint();                                          \
  }
DEFV_SET(AlwaysShowEditButton, bool, FAlwaysShowEditButton)
DEFV_SET(EditButtonDrawBackTime, TEditButtonDrawBackTimeEh, FEditButtonDrawBackTime)
DEFV_SET(EndEllipsis, bool, FEndEllipsis)
DEFV_SET(HighlightRequired, bool, FHighlightRequired)
DEFV_SET(Layout, TTextLayout, FLayout)
#undef DEFV_SET

void TAxisBarDefValuesEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAxisBarDefValuesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  Title()->Assign(S->Title());
  // If neither side has footer defaults, none are made. If only this side has them, the call for
  // the source makes a fresh set there, and assigning it resets this side to the initial values.
  if (FooterDefaults().count(S) || FooterDefaults().count(this))
    ColumnFooterDefValuesEh(this)->Assign(ColumnFooterDefValuesEh(S));
  SetAlwaysShowEditButton(S->AlwaysShowEditButton());
  SetEndEllipsis(S->EndEllipsis());
  FAutoDropDown = S->FAutoDropDown;
  FDblClickNextVal = S->FDblClickNextVal;
  FToolTips = S->FToolTips;
  FDropDownSizing = S->FDropDownSizing;
  FDropDownShowTitles = S->FDropDownShowTitles;
}

TPersistent* TAxisBarCaptionDefValuesEh::GetOwner() const { return FOwner; }
TCustomDBAxisGridEh* TAxisBarCaptionDefValuesEh::Grid() const { return FOwner ? FOwner->Grid() : nullptr; }

// An own alignment wins; otherwise the grid is asked at each read, so this default has a default
// of its own. A title without an own alignment thus passes through two stages before it reaches
// the grid's answer.
TAlignment TAxisBarCaptionDefValuesEh::Alignment() const {
  if (FAssignedValues.Contains(cvdpTitleAlignmentEh)) return FAlignment;
  return Grid() ? Grid()->GetDefaultTitleAlignment() : taLeftJustify;
}

void TAxisBarCaptionDefValuesEh::SetAlignment(TAlignment Value) {
  if (FAssignedValues.Contains(cvdpTitleAlignmentEh) && FAlignment == Value) return;
  FAlignment = Value;
  FAssignedValues << cvdpTitleAlignmentEh;
  // A new alignment goes through the layout, while a new color below needs only a repaint.
  if (Grid()) Grid()->AxisBarLayoutChanged();
}

TColor TAxisBarCaptionDefValuesEh::Color() const {
  if (FAssignedValues.Contains(cvdpTitleColorEh)) return FColor;
  return Grid() ? Grid()->GetFixedColor() : clBtnFace;
}

void TAxisBarCaptionDefValuesEh::SetColor(TColor Value) {
  if (FAssignedValues.Contains(cvdpTitleColorEh) && FColor == Value) return;
  FColor = Value;
  FAssignedValues << cvdpTitleColorEh;
  if (Grid()) Grid()->Invalidate();
}

void TAxisBarCaptionDefValuesEh::SetEndEllipsis(bool Value) {
  if (FEndEllipsis == Value) return;
  FEndEllipsis = Value;
  if (Grid()) Grid()->Invalidate();
}

void TAxisBarCaptionDefValuesEh::SetOrientation(TTextOrientationEh Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  if (Grid()) Grid()->AxisBarLayoutChanged();
}

bool TAxisBarCaptionDefValuesEh::IsAlignmentStored() const {
  return FAssignedValues.Contains(cvdpTitleAlignmentEh) &&
         FAlignment != (Grid() ? Grid()->GetDefaultTitleAlignment() : taLeftJustify);
}

bool TAxisBarCaptionDefValuesEh::IsColorStored() const {
  return FAssignedValues.Contains(cvdpTitleColorEh) && FColor != (Grid() ? Grid()->GetFixedColor() : clBtnFace);
}

void TAxisBarCaptionDefValuesEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAxisBarCaptionDefValuesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  if (FAssignedValues.Contains(cvdpTitleAlignmentEh)) SetAlignment(S->Alignment());
  if (FAssignedValues.Contains(cvdpTitleColorEh)) SetColor(S->Color());
  SetEndEllipsis(S->EndEllipsis());
  FTitleButton = S->FTitleButton;
  FToolTips = S->FToolTips;
  SetOrientation(S->Orientation());
}

// The tool tips setting is the one value these footer defaults copy.
void TColumnFooterDefValuesEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TColumnFooterDefValuesEh*>(Source))
    FToolTips = S->FToolTips;
  else
    TPersistent::Assign(Source);
}

// ---- drop-down box --------------------------------------------------------------------------------------------
TColumnDropDownBoxEh::TColumnDropDownBoxEh(TPersistent* AOwner) : FOwner(AOwner) {
  FSpecRow = std::make_unique<TSpecRowEh>(this);
}

TColumnDropDownBoxEh::~TColumnDropDownBoxEh() = default;

void TColumnDropDownBoxEh::SetListSource(TDataSource* Value) {
  if (FListSource == Value) return;
  FListSource = Value;
  // The owner passes the notice on to a component that can receive it. For a bar this is its grid,
  // and a null source is passed over there.
  if (auto* O = dynamic_cast<ILookupGridOwner*>(FOwner)) O->AddFreeNotification(Value);
}

void TColumnDropDownBoxEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnDropDownBoxEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FAlign = S->FAlign;
  FAutoDrop = S->FAutoDrop;
  FAutoFitColWidths = S->FAutoFitColWidths;
  FRows = S->FRows;
  FWidth = S->FWidth;
  FSizable = S->FSizable;
  FShowTitles = S->FShowTitles;
  FUseMultiTitle = S->FUseMultiTitle;
  SetListSource(S->ListSource());
  // The columns and their defaults live in the owners' lookup grids, so from here on the copy may
  // have to make the grid, and with it the pop-up box, on either side.
  if (TCustomColumnDefValuesEh* D = S->ColumnDefValues()) SetColumnDefValues(D);
  // Only customized columns are copied. If the source has none, this side's columns are cleared,
  // so that its lookup grid goes back to automatic ones as well.
  if (S->ColumnsStored())
    SetColumns(S->Columns());
  else if (TBaseColumnsEh* C = Columns())
    C->Clear();
  if (S->Columns()) SetOptions(S->Options());
}

String TColumnDropDownBoxEh::GetNamePath() const {
  if (FOwner) {
    const String P = FOwner->GetNamePath();
    if (!P.isEmpty()) return P + ".DropDownBox";
  }
  return "DropDownBox";
}

String TColumnDropDownBoxEh::GetLikeWildcardForSeveralCharacters() {
  // No data set of this program brings a filter language of its own; the framework's filters take "*".
  return "*";
}

String TColumnDropDownBoxEh::GetActualListField() {
  // The first of several names counts: " Name ;City" gives "Name". An empty setting gives an empty
  // string.
  const QStringList Names = FListFieldNames.split(';');
  return Names.isEmpty() ? String() : Names.first().trimmed();
}

// ---- the drop-down box settings' windows onto the owner's lookup grid ------------------------------------------

namespace {
// This helper makes the lookup grid if need be, and the next one only looks for it. Setters and
// the getters that must hand out an object use this one; stored tests and plain value getters use
// the other, so that asking for a value or saving a form does not build a pop-up box for each bar.
// Both give null for an owner that is no lookup grid owner.
ILookupGridSettingsEh* OwnersLookupGrid(TPersistent* Owner) {
  auto* O = dynamic_cast<ILookupGridOwner*>(Owner);
  return O ? dynamic_cast<ILookupGridSettingsEh*>(O->GetLookupGrid()) : nullptr;
}

ILookupGridSettingsEh* OwnersExistingLookupGrid(TPersistent* Owner) {
  auto* O = dynamic_cast<ILookupGridOwner*>(Owner);
  return O ? dynamic_cast<ILookupGridSettingsEh*>(O->ExistingLookupGrid()) : nullptr;
}
}  // namespace

TBaseColumnsEh* TColumnDropDownBoxEh::Columns() const {
  ILookupGridSettingsEh* G = OwnersLookupGrid(FOwner);
  return G ? G->LookupColumns() : nullptr;
}

void TColumnDropDownBoxEh::SetColumns(TBaseColumnsEh* Value) {
  if (TBaseColumnsEh* C = Columns()) C->Assign(Value);
}

// Without a lookup grid nobody can have set up columns, so the answer is false and no grid is
// made. The test must not go through Columns(), which would make one.
bool TColumnDropDownBoxEh::ColumnsStored() const {
  ILookupGridSettingsEh* G = OwnersExistingLookupGrid(FOwner);
  return G && G->LookupColumns()->State() == csCustomized;
}

bool TColumnDropDownBoxEh::ColumnDefValuesStored() const { return OwnersExistingLookupGrid(FOwner) != nullptr; }

TCustomColumnDefValuesEh* TColumnDropDownBoxEh::ColumnDefValues() const {
  ILookupGridSettingsEh* G = OwnersLookupGrid(FOwner);
  return G ? G->LookupColumnDefValues() : nullptr;
}

void TColumnDropDownBoxEh::SetColumnDefValues(TCustomColumnDefValuesEh* Value) {
  if (TCustomColumnDefValuesEh* D = ColumnDefValues()) D->Assign(Value);
}

TDBLookupGridEhOptions TColumnDropDownBoxEh::Options() const {
  ILookupGridSettingsEh* G = OwnersExistingLookupGrid(FOwner);
  // The value for a missing grid has to match the default given in the published list below; if
  // they differed, an untouched bar would seem to have options worth storing.
  return G ? G->LookupOptions() : TDBLookupGridEhOptions{dlgColLinesEh};
}

void TColumnDropDownBoxEh::SetOptions(const TDBLookupGridEhOptions& Value) {
  if (ILookupGridSettingsEh* G = OwnersLookupGrid(FOwner)) G->SetLookupOptions(Value);
}

bool TColumnDropDownBoxEh::SortLocal() const {
  ILookupGridSettingsEh* G = OwnersExistingLookupGrid(FOwner);
  return G && G->LookupSortLocal();
}

void TColumnDropDownBoxEh::SetSortLocal(bool Value) {
  if (ILookupGridSettingsEh* G = OwnersLookupGrid(FOwner)) G->SetLookupSortLocal(Value);
}

void TColumnDropDownBoxEh::ApplyRowHeight(Integer Value) {
  // The value goes to the lookup grid, which is made if need be, and is kept here as well, so it
  // can be read back without asking the grid.
  if (ILookupGridSettingsEh* G = OwnersLookupGrid(FOwner)) G->SetLookupRowHeight(Value);
  FRowHeight = Value;
}

void TColumnDropDownBoxEh::ApplyRowLines(Integer Value) {
  if (ILookupGridSettingsEh* G = OwnersLookupGrid(FOwner)) G->SetLookupRowLines(Value);
  FRowLines = Value;
}

// ---- published properties -------------------------------------------------------------------------------------
namespace {
// The title is always offered for storing; its own properties each decide through their stored
// tests whether anything is written.
bool IsTitleStored(TAxisBarEh*) { return true; }
}  // namespace

PUBLISHED_BEGIN(TAxisBarTitleEh)
  PUBLISH_PROPERTY(Alignment, &TAxisBarTitleEh::Alignment, &TAxisBarTitleEh::SetAlignment)
      .Stored(&TAxisBarTitleEh::IsAlignmentStored);
  PUBLISH_PROPERTY(Caption, &TAxisBarTitleEh::Caption, &TAxisBarTitleEh::SetCaption)
      .Stored(&TAxisBarTitleEh::IsCaptionStored);
  PUBLISH_PROPERTY(Color, &TAxisBarTitleEh::Color, &TAxisBarTitleEh::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TAxisBarTitleEh::IsColorStored);
  PUBLISH_PROPERTY(EndEllipsis, &TAxisBarTitleEh::EndEllipsis, &TAxisBarTitleEh::SetEndEllipsis)
      .Stored(&TAxisBarTitleEh::IsEndEllipsisStored);
  PUBLISH_PROPERTY(Font, &TAxisBarTitleEh::Font, &TAxisBarTitleEh::SetFont).Stored(&TAxisBarTitleEh::IsFontStored);
  PUBLISH_PROPERTY(Hint, &TAxisBarTitleEh::Hint, &TAxisBarTitleEh::SetHint);
  // A value equal to the declared default is not written, and a loaded title then keeps what it
  // started with. The default given here must therefore match the member's initial value; the same
  // holds for each Default below.
  PUBLISH_PROPERTY(ImageIndex, &TAxisBarTitleEh::ImageIndex, &TAxisBarTitleEh::SetImageIndex).Default(-1);
  PUBLISH_PROPERTY(TitleButton, &TAxisBarTitleEh::TitleButton, &TAxisBarTitleEh::SetTitleButton)
      .Stored(&TAxisBarTitleEh::IsTitleButtonStored);
  PUBLISH_PROPERTY(ToolTips, &TAxisBarTitleEh::ToolTips, &TAxisBarTitleEh::SetToolTips)
      .Stored(&TAxisBarTitleEh::IsToolTipsStored);
PUBLISHED_END

PUBLISHED_BEGIN(TColumnDropDownBoxEh)
  PUBLISH_PROPERTY(ColumnDefValues, &TColumnDropDownBoxEh::ColumnDefValues, &TColumnDropDownBoxEh::SetColumnDefValues)
      .Stored(&TColumnDropDownBoxEh::ColumnDefValuesStored);
  PUBLISH_PROPERTY(Columns, &TColumnDropDownBoxEh::Columns, &TColumnDropDownBoxEh::SetColumns)
      .Stored(&TColumnDropDownBoxEh::ColumnsStored);
  PUBLISH_PROPERTY(Options, &TColumnDropDownBoxEh::Options, &TColumnDropDownBoxEh::SetOptions)
      .Default(TDBLookupGridEhOptions{dlgColLinesEh});
  PUBLISH_PROPERTY(SortLocal, &TColumnDropDownBoxEh::SortLocal, &TColumnDropDownBoxEh::SetSortLocal).Default(false);
  PUBLISH_PROPERTY(AutoFitColWidths, &TColumnDropDownBoxEh::AutoFitColWidths, &TColumnDropDownBoxEh::SetAutoFitColWidths)
      .Default(true);
  PUBLISH_PROPERTY(ListFieldNames, &TColumnDropDownBoxEh::ListFieldNames, &TColumnDropDownBoxEh::SetListFieldNames)
      ;
  PUBLISH_PROPERTY(ListSource, &TColumnDropDownBoxEh::ListSource, &TColumnDropDownBoxEh::SetListSource);
  PUBLISH_PROPERTY(ListSourceAutoFilter, &TColumnDropDownBoxEh::ListSourceAutoFilter,
                   &TColumnDropDownBoxEh::SetListSourceAutoFilter)
      .Default(false);
  PUBLISH_PROPERTY(ListSourceAutoFilterType, &TColumnDropDownBoxEh::ListSourceAutoFilterType,
                   &TColumnDropDownBoxEh::SetListSourceAutoFilterType)
      .Default(lsftBeginsWithEh);
  PUBLISH_PROPERTY(UseMultiTitle, &TColumnDropDownBoxEh::UseMultiTitle, &TColumnDropDownBoxEh::SetUseMultiTitle)
      .Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TAxisBarEh)
  PUBLISH_PROPERTY(Alignment, &TAxisBarEh::Alignment, &TAxisBarEh::SetAlignment).Stored(&TAxisBarEh::IsAlignmentStored);
  PUBLISH_PROPERTY(AlwaysShowEditButton, &TAxisBarEh::AlwaysShowEditButton, &TAxisBarEh::SetAlwaysShowEditButton)
      .Stored(&TAxisBarEh::IsAlwaysShowEditButtonStored);
  PUBLISH_PROPERTY(AutoDropDown, &TAxisBarEh::AutoDropDown, &TAxisBarEh::SetAutoDropDown)
      .Stored(&TAxisBarEh::IsAutoDropDownStored);
  PUBLISH_PROPERTY(ButtonStyle, &TAxisBarEh::ButtonStyle, &TAxisBarEh::SetButtonStyle).Default(cbsAuto);
  PUBLISH_PROPERTY(CaseInsensitiveTextSearch, &TAxisBarEh::CaseInsensitiveTextSearch,
                   &TAxisBarEh::SetCaseInsensitiveTextSearch)
      .Default(true);
  PUBLISH_PROPERTY(CellDataIsLink, &TAxisBarEh::CellDataIsLink, &TAxisBarEh::SetCellDataIsLink).Default(false);
  PUBLISH_PROPERTY(CellButtons, &TAxisBarEh::CellButtons, &TAxisBarEh::SetCellButtons);
  PUBLISH_PROPERTY(Checkboxes, &TAxisBarEh::Checkboxes, &TAxisBarEh::SetCheckboxes)
      .Stored(&TAxisBarEh::IsCheckboxesStored);
  PUBLISH_PROPERTY(Color, &TAxisBarEh::Color, &TAxisBarEh::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TAxisBarEh::IsColorStored);
  PUBLISH_PROPERTY(DblClickNextVal, &TAxisBarEh::DblClickNextVal, &TAxisBarEh::SetDblClickNextVal)
      .Stored(&TAxisBarEh::IsDblClickNextValStored);
  PUBLISH_PROPERTY(DisplayFormat, &TAxisBarEh::DisplayFormat, &TAxisBarEh::SetDisplayFormat);
  PUBLISH_PROPERTY(DropDownBox, &TAxisBarEh::DropDownBox, &TAxisBarEh::SetDropDownBox);
  PUBLISH_PROPERTY(DropDownRows, &TAxisBarEh::DropDownRows, &TAxisBarEh::SetDropDownRows).Default(Cardinal(7));
  PUBLISH_PROPERTY(DropDownShowTitles, &TAxisBarEh::DropDownShowTitles, &TAxisBarEh::SetDropDownShowTitles)
      .Stored(&TAxisBarEh::IsDropDownShowTitlesStored);
  PUBLISH_PROPERTY(DropDownSizing, &TAxisBarEh::DropDownSizing, &TAxisBarEh::SetDropDownSizing)
      .Stored(&TAxisBarEh::IsDropDownSizingStored);
  PUBLISH_PROPERTY(DropDownWidth, &TAxisBarEh::DropDownWidth, &TAxisBarEh::SetDropDownWidth).Default(0);
  PUBLISH_PROPERTY(EditMask, &TAxisBarEh::EditMask, &TAxisBarEh::SetEditMask);
  PUBLISH_PROPERTY(EndEllipsis, &TAxisBarEh::EndEllipsis, &TAxisBarEh::SetEndEllipsis)
      .Stored(&TAxisBarEh::IsEndEllipsisStored);
  PUBLISH_PROPERTY(FieldName, &TAxisBarEh::FieldName, &TAxisBarEh::SetFieldName);
  PUBLISH_PROPERTY(Font, &TAxisBarEh::Font, &TAxisBarEh::SetFont).Stored(&TAxisBarEh::IsFontStored);
  PUBLISH_PROPERTY(HighlightRequired, &TAxisBarEh::HighlightRequired, &TAxisBarEh::SetHighlightRequired)
      .Stored(&TAxisBarEh::IsHighlightRequiredStored);
  PUBLISH_PROPERTY(Increment, &TAxisBarEh::Increment, &TAxisBarEh::SetIncrement)
      .Stored(&TAxisBarEh::IsIncrementStored);
  // An empty list is not stored, so a list that was only made by a read of KeyList() leaves no
  // trace. The pick list below does the same.
  PUBLISH_PROPERTY(KeyList, &TAxisBarEh::KeyList, &TAxisBarEh::SetKeyList).Stored([](TAxisBarEh* B) {
    return B->HasKeyItems();
  });
  PUBLISH_PROPERTY(Layout, &TAxisBarEh::Layout, &TAxisBarEh::SetLayout).Stored(&TAxisBarEh::IsLayoutStored);
  PUBLISH_PROPERTY(LookupDisplayFields, &TAxisBarEh::LookupDisplayFields, &TAxisBarEh::SetLookupDisplayFields)
      .Stored(&TAxisBarEh::IsLookupDisplayFieldsStored);
  PUBLISH_PROPERTY(LookupParams, &TAxisBarEh::LookupParams, &TAxisBarEh::SetLookupParams);
  PUBLISH_PROPERTY(NotInKeyListIndex, &TAxisBarEh::NotInKeyListIndex, &TAxisBarEh::SetNotInKeyListIndex).Default(-1);
  PUBLISH_PROPERTY(PickList, &TAxisBarEh::PickList, &TAxisBarEh::SetPickList).Stored([](TAxisBarEh* B) {
    return B->HasPickItems();
  });
  PUBLISH_PROPERTY(ReadOnly, &TAxisBarEh::ReadOnly, &TAxisBarEh::SetReadOnly).Stored(&TAxisBarEh::IsReadOnlyStored);
  PUBLISH_PROPERTY(ShowImageAndText, &TAxisBarEh::ShowImageAndText, &TAxisBarEh::SetShowImageAndText).Default(false);
  PUBLISH_PROPERTY(Tag, &TAxisBarEh::Tag, &TAxisBarEh::SetTag).Default(0);
  PUBLISH_PROPERTY(TextEditing, &TAxisBarEh::TextEditing, &TAxisBarEh::SetTextEditing)
      .Stored(&TAxisBarEh::IsTextEditingStored);
  PUBLISH_PROPERTY(Title, &TAxisBarEh::Title, &TAxisBarEh::SetTitle).Stored(&IsTitleStored);
  PUBLISH_PROPERTY(ToolTips, &TAxisBarEh::ToolTips, &TAxisBarEh::SetToolTips).Stored(&TAxisBarEh::IsToolTipsStored);
  PUBLISH_PROPERTY(Visible, &TAxisBarEh::Visible, &TAxisBarEh::SetVisible).Default(true);
  PUBLISH_PROPERTY(WordWrap, &TAxisBarEh::WordWrap, &TAxisBarEh::SetWordWrap).Stored(&TAxisBarEh::IsWordWrapStored);
PUBLISHED_END

// ==== the axis bar's data list box ==============================================================================

namespace {
// Kept inside a function so that a registration run from another file's static objects finds it
// ready, whatever order they are made in.
TClass& DataListBoxClass() {
  static TClass C = nullptr;
  return C;
}
}  // namespace

void RegisterAxisBarDataListBoxClass(TClass BoxClass) {
  // All three conditions are checked once, here, because DataListBox() later casts the new object
  // without a check. A second registration replaces the first, but boxes that are already made
  // stay as they are.
  if (!BoxClass || !BoxClass->InheritsFrom(TCustomPopupDataGridBoxEh::StaticClass()) || !BoxClass->CanCreate())
    throw Exception("The axis bar's data list box class must be a pop-up data grid box that can be made");
  DataListBoxClass() = BoxClass;
}

IMPLEMENT_CLASS(TCustomPopupDataGridBoxEh, TPopupInactiveFormEh)

TCustomPopupDataGridBoxEh* TAxisBarEh::DataListBox() {
  // The box is made once per bar, on first need, and fails with an exception while no class is
  // registered. It gets the bar's drop-down settings as its owner link, which is why the
  // destructor frees the box before those settings. The member is set last, so it never points to
  // a box that is only half set up.
  if (!FDataListBox) {
    TClass C = DataListBoxClass();
    if (!C) throw Exception("Выпадающий список данных недоступен");
    auto* B = static_cast<TCustomPopupDataGridBoxEh*>(C->CreateInstance(nullptr));
    B->SetName("DropDownBox");
    B->SetVisible(false);
    B->SetAxisBarOwner(FDropDownBox.get());
    FDataListBox = B;
  }
  return FDataListBox;
}

// This call makes the box if there is none, while the next one returns null in that case. The two
// helper functions for the drop-down settings rest on this difference.
TCustomGridEh* TAxisBarEh::GetLookupGrid() { return DataListBox()->InnerDataGrid(); }

TCustomGridEh* TAxisBarEh::ExistingLookupGrid() { return FDataListBox ? FDataListBox->InnerDataGrid() : nullptr; }
