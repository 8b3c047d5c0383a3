// Edit buttons: the persistent button description and its collection, per-state images, the action link,
// and the speed-button controls that show a button.
#include <algorithm>

#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/ToolCtrlsEh.h"

// Keeps the description of an edit button apart from the controls that draw one. A TEditButtonEh
// item holds look, events and an optional action, and reports changes through DoChanged, either to
// its own OnChanged handler or to its collection. An attached action writes its values into the
// item through the action link or through ActionChange. On the control side, TEditButtonControlEh
// turns mouse input into OnDown calls with a timer-driven repeat, while TCustomSpeedButtonEh
// repeats Click. Both controls choose images by state from an external set when one is assigned,
// otherwise from their own, and their painting reads the state that the mouse code leaves behind.
IMPLEMENT_CLASS(TButtonImagesEh, TPersistent)
IMPLEMENT_CLASS(TEditButtonImagesEh, TButtonImagesEh)
IMPLEMENT_CLASS(TEditButtonActionLinkEh, TActionLink)
IMPLEMENT_CLASS(TEditButtonEh, TCollectionItem)
IMPLEMENT_CLASS(TDropDownEditButtonEh, TEditButtonEh)
IMPLEMENT_CLASS(TVisibleEditButtonEh, TEditButtonEh)
IMPLEMENT_CLASS(TEditButtonsEh, TCollection)
IMPLEMENT_CLASS(TEditButtonControlEh, TSpeedButton)
IMPLEMENT_CLASS(TSpeedButtonEh, TEditButtonControlEh)
IMPLEMENT_CLASS(TCustomSpeedButtonEh, TSpeedButton)

namespace {
// The constant exists only to make the lambda run during static initialisation, so both control
// classes are registered without anyone having to call a setup function.
const bool ToolCtrlsEhEditButtonsRegistered = [] {
  RegisterClasses({TEditButtonControlEh::StaticClass(), TSpeedButtonEh::StaticClass()});
  return true;
}();

// Decides whether Enabled, Hint, ShortCut and Visible are streamed. While the button is linked,
// the action supplies these values, so a stored copy would be redundant.
bool NotActionLinked(TEditButtonEh* B) { return !B->IsActionLinked(); }
bool GlyphStored(TEditButtonEh* B) { return B->Glyph() && !B->Glyph()->Empty(); }
// The sum of 32768 for Alt and 40 for VK_DOWN. The published defaults and the constructors of the
// derived classes must use the same value: a property equal to its default is not streamed, so the
// constructor has to recreate it.
constexpr TShortCut AltDownShortCut = 32808;  // VK_DOWN with ssAlt
}  // namespace

PUBLISHED_BEGIN(TButtonImagesEh)
  P.Property("NormalImages", &TButtonImagesEh::NormalImages, &TButtonImagesEh::SetNormalImages);
  P.Property("HotImages", &TButtonImagesEh::HotImages, &TButtonImagesEh::SetHotImages);
  P.Property("PressedImages", &TButtonImagesEh::PressedImages, &TButtonImagesEh::SetPressedImages);
  P.Property("DisabledImages", &TButtonImagesEh::DisabledImages, &TButtonImagesEh::SetDisabledImages);
  // With all indexes at 0 and only NormalImages assigned, every state shows image 0 of that list,
  // because GetStateImages falls back to it.
  P.Property("NormalIndex", &TButtonImagesEh::NormalIndex, &TButtonImagesEh::SetNormalIndex).Default(0);
  P.Property("HotIndex", &TButtonImagesEh::HotIndex, &TButtonImagesEh::SetHotIndex).Default(0);
  P.Property("PressedIndex", &TButtonImagesEh::PressedIndex, &TButtonImagesEh::SetPressedIndex).Default(0);
  P.Property("DisabledIndex", &TButtonImagesEh::DisabledIndex, &TButtonImagesEh::SetDisabledIndex).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TEditButtonEh)
  P.Property("Action", &TEditButtonEh::Action, &TEditButtonEh::SetAction);
  // No fixed default is declared here. SetDefaultAction raises a flag, and that flag decides
  // whether the value is streamed.
  P.Property("DefaultAction", &TEditButtonEh::DefaultAction, &TEditButtonEh::SetDefaultAction)
      .Stored(&TEditButtonEh::DefaultActionStored);
  P.Property("DropdownMenu", &TEditButtonEh::DropdownMenu, &TEditButtonEh::SetDropdownMenu);
  P.Property("DropDownFormParams", &TEditButtonEh::DropDownFormParams, &TEditButtonEh::SetDropDownFormParams);
  P.Property("Enabled", &TEditButtonEh::Enabled, &TEditButtonEh::SetEnabled).Default(true).Stored(&NotActionLinked);
  P.Property("Glyph", &TEditButtonEh::Glyph, &TEditButtonEh::SetGlyph).Stored(&GlyphStored);
  P.Property("Hint", &TEditButtonEh::Hint, &TEditButtonEh::SetHint).Stored(&NotActionLinked);
  P.Property("Images", &TEditButtonEh::Images, &TEditButtonEh::SetImages);
  P.Property("NumGlyphs", &TEditButtonEh::NumGlyphs, &TEditButtonEh::SetNumGlyphs).Default(1);
  P.Property("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut)
      .Default(TShortCut(0))
      .Stored(&NotActionLinked);
  P.Property("Style", &TEditButtonEh::Style, &TEditButtonEh::SetStyle).Default(ebsDropDownEh);
  P.Property("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible).Default(false).Stored(&NotActionLinked);
  P.Property("Width", &TEditButtonEh::Width, &TEditButtonEh::SetWidth).Default(0);
  // The value read may be inherited from the collection's owner, so only an explicitly chosen one
  // is stored. Streaming an inherited value would pin it and cut the button off from later changes
  // of the default.
  P.Property("DrawBackTime", &TEditButtonEh::DrawBackTime, &TEditButtonEh::SetDrawBackTime)
      .Stored(&TEditButtonEh::DrawBackTimeStored);
PUBLISHED_END

PUBLISHED_BEGIN(TDropDownEditButtonEh)
  P.Property("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut)
      .Default(AltDownShortCut)
      .Stored(&NotActionLinked);
PUBLISHED_END

PUBLISHED_BEGIN(TVisibleEditButtonEh)
  P.Property("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut)
      .Default(AltDownShortCut)
      .Stored(&NotActionLinked);
  // The default must match the constructor, which makes the button visible. Under the base default
  // of false, a hidden button would count as unchanged, would not be written, and would come back
  // visible after loading.
  P.Property("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible).Default(true).Stored(&NotActionLinked);
PUBLISHED_END

TDrawButtonControlStyleEh EditButtonDrawStyleEh(TEditButtonStyleEh Style) {
  // The default branch takes ebsDropDownEh and also ebsGlyphEh, which has no drawn counterpart.
  // DefaultPaint asks for the mapping only for styles other than glyph.
  switch (Style) {
    case ebsEllipsisEh:
      return bcsEllipsisEh;
    case ebsUpDownEh:
      return bcsUpDownEh;
    case ebsPlusEh:
      return bcsPlusEh;
    case ebsMinusEh:
      return bcsMinusEh;
    case ebsAltDropDownEh:
      return bcsAltDropDownEh;
    case ebsAltUpDownEh:
      return bcsAltUpDownEh;
    default:
      return bcsDropDownEh;
  }
}

// ---- images ------------------------------------------------------------------------------------------------

void TButtonImagesEh::Assign(TPersistent* Source) {
  // Takes over references to the image lists, not copies of them, so source and target then draw
  // from the same lists. A source of another class is left to the base method.
  auto* S = dynamic_cast<TButtonImagesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetNormalImages(S->FNormalImages);
  SetHotImages(S->FHotImages);
  SetPressedImages(S->FPressedImages);
  SetDisabledImages(S->FDisabledImages);
  SetNormalIndex(S->FNormalIndex);
  SetHotIndex(S->FHotIndex);
  SetPressedIndex(S->FPressedIndex);
  SetDisabledIndex(S->FDisabledIndex);
}

// A state without its own list uses the normal one, so the result is null only when the normal
// list is missing too. The index is not adjusted to match: with only NormalImages set and HotIndex
// 3, the hot state draws image 3 of the normal list.
TCustomImageList* TButtonImagesEh::GetStateImages(TEditButtonStateEh State) const {
  TCustomImageList* L = nullptr;
  switch (State) {
    case ebstHotEh:
      L = FHotImages;
      break;
    case ebstPressedEh:
      L = FPressedImages;
      break;
    case ebstDisabledEh:
      L = FDisabledImages;
      break;
    default:
      break;
  }
  return L ? L : FNormalImages;
}

// Returns -1 for a value outside the four known states. TEditButtonControlEh::DrawImages replaces
// a negative index with the normal one.
TImageIndex TButtonImagesEh::GetStateIndex(TEditButtonStateEh State) const {
  switch (State) {
    case ebstNormalEh:
      return FNormalIndex;
    case ebstHotEh:
      return FHotIndex;
    case ebstPressedEh:
      return FPressedIndex;
    case ebstDisabledEh:
      return FDisabledIndex;
    default:
      return -1;
  }
}

// Field refers to the member being changed and is written before the notification, so a handler
// that reads the images back already sees the new list. Value goes along as the component
// concerned and is null when a list is being cleared.
void TButtonImagesEh::SetImages(TCustomImageList*& Field, TCustomImageList* Value) {
  if (Field == Value) return;
  Field = Value;
  RefComponentChanged(Value);
}

// An index alters only the look and no component reference, so it is reported through
// ImagesStateChanged and not through RefComponentChanged.
void TButtonImagesEh::SetIndex(TImageIndex& Field, TImageIndex Value) {
  if (Field == Value) return;
  Field = Value;
  ImagesStateChanged();
}

TPersistent* TEditButtonImagesEh::GetOwner() const { return FOwner; }
// A changed image index counts as a change of the button itself and takes the same route as the
// button's own setters. Without an owner the notification is dropped.
void TEditButtonImagesEh::ImagesStateChanged() {
  if (FOwner) FOwner->DoChanged();
}
void TEditButtonImagesEh::RefComponentChanged(TComponent* RefComponent) {
  if (FOwner) FOwner->DoRefComponentChanged(RefComponent);
}

// ---- action link -------------------------------------------------------------------------------------------

void TEditButtonActionLinkEh::AssignClient(TObject* AClient) { FClient = dynamic_cast<TEditButtonEh*>(AClient); }

namespace {
// The basic action type has no Enabled, Hint, ShortCut or Visible. For an action that is not a
// TCustomAction the result is null, and the linked checks below then answer false.
TCustomAction* LinkedAction(TBasicAction* A) { return dynamic_cast<TCustomAction*>(A); }
}  // namespace

// A property counts as linked only while button and action hold the same value. If the action is
// enabled but the button was disabled separately, the answer is false and the link's SetEnabled
// leaves the button alone. The hint, shortcut and visibility checks follow the same rule.
bool TEditButtonActionLinkEh::IsEnabledLinked() {
  auto* A = LinkedAction(FAction);
  return TActionLink::IsEnabledLinked() && FClient && A && FClient->Enabled() == A->Enabled();
}
bool TEditButtonActionLinkEh::IsHintLinked() {
  auto* A = LinkedAction(FAction);
  return TActionLink::IsHintLinked() && FClient && A && FClient->Hint() == A->Hint();
}
bool TEditButtonActionLinkEh::IsShortCutLinked() {
  auto* A = LinkedAction(FAction);
  return TActionLink::IsShortCutLinked() && FClient && A && FClient->ShortCut() == A->ShortCut();
}
bool TEditButtonActionLinkEh::IsVisibleLinked() {
  auto* A = LinkedAction(FAction);
  return TActionLink::IsVisibleLinked() && FClient && A && FClient->Visible() == A->Visible();
}
// The check compares the button with the action's present value, so this has to be called while
// the action still holds its old one. The same goes for the three setters below.
void TEditButtonActionLinkEh::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TEditButtonActionLinkEh::SetHint(const String& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}
void TEditButtonActionLinkEh::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked()) FClient->SetShortCut(Value);
}
void TEditButtonActionLinkEh::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}

// ---- TEditButtonEh ---------------------------------------------------------------------------------------

TEditButtonEh::TEditButtonEh(TCollection* Collection) : TCollectionItem(Collection) { Init(); }

// A button made this way belongs to no collection, so its changes get out only through OnChanged
// and OnRefComponentChanged. The edit control later serves as parent of the button control and as
// target of the action.
TEditButtonEh::TEditButtonEh(TWinControl* AEditControl) : TCollectionItem(nullptr), FEditControl(AEditControl) {
  Init();
}

// Shared by both constructors. The glyph's handler captures this, so drawing into the bitmap
// directly is reported just like a call to a setter.
void TEditButtonEh::Init() {
  FGlyph = std::make_unique<TBitmap>();
  FGlyph->SetTransparentMode(tmAuto);
  FGlyph->OnChange = [this](TObject*) { DoChanged(); };
  FImages = std::make_unique<TEditButtonImagesEh>(this);
  FDropDownFormParams = CreateDropDownFormParams();
}

TEditButtonEh::~TEditButtonEh() {
  // The glyph's handler and the link's handler both capture this. They are cut off while the item
  // is still whole, so that no late notification reaches DoChanged or DoActionChange during
  // destruction.
  FGlyph->OnChange = nullptr;
  FActionLink.reset();
  // The parameters are held by a plain pointer that this object owns, so they need an explicit
  // delete.
  delete FDropDownFormParams;
}

// The caller takes ownership of the result: Init stores it and the destructor deletes it.
TDropDownFormCallParamsEh* TEditButtonEh::CreateDropDownFormParams() { return new TDropDownFormCallParamsEh; }

// The edit control becomes owner as well as parent, so the returned control is freed along with it
// by the usual component rules.
TSpeedButton* TEditButtonEh::CreateEditButtonControl() {
  auto* C = new TEditButtonControlEh(FEditControl);
  C->SetParent(FEditControl);
  C->SetBounds(0, 0, 10, 17);
  C->SetVisible(true);
  C->SetTransparent(false);
  return C;
}

// Copies the contents into the button's own parameter object. The caller keeps ownership of Value,
// and null is ignored.
void TEditButtonEh::SetDropDownFormParams(TDropDownFormCallParamsEh* Value) {
  if (FDropDownFormParams && Value) FDropDownFormParams->Assign(Value);
}

void TEditButtonEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TEditButtonEh*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The action has to come first. Attaching it can overwrite Enabled, Hint, ShortCut and Visible,
  // and the setters that follow then put the source's own values back on top.
  SetAction(S->Action());
  SetDropdownMenu(S->FDropdownMenu);
  SetEnabled(S->FEnabled);
  SetGlyph(S->FGlyph.get());
  SetHint(S->FHint);
  SetNumGlyphs(S->FNumGlyphs);
  SetShortCut(S->FShortCut);
  SetStyle(S->FStyle);
  SetVisible(S->GetVisible());
  SetWidth(S->FWidth);
  SetOnClick(S->FOnButtonClick);
  SetOnDown(S->FOnButtonDown);
  FImages->Assign(S->FImages.get());
}

// A handler on the button replaces the collection route and is not an addition to it. Without one,
// Changed(false) names this single item as changed, which arrives in TEditButtonsEh::Update as its
// Item argument.
void TEditButtonEh::DoChanged() {
  if (OnChanged)
    OnChanged(this);
  else if (Collection())
    Changed(false);
}

// Uses the same precedence as DoChanged: the button's own handler first, then the collection's.
// With neither in place the notification is dropped.
void TEditButtonEh::DoRefComponentChanged(TComponent* RefComponent) {
  if (OnRefComponentChanged) {
    OnRefComponentChanged(this, RefComponent);
  } else if (auto* C = dynamic_cast<TEditButtonsEh*>(Collection())) {
    if (C->OnRefComponentChanged) C->OnRefComponentChanged(this, RefComponent);
  }
}

// A button in a collection takes the default from there, and the collection in turn asks its
// owner. A button outside any TEditButtonsEh falls back to edbtAlwaysEh.
TEditButtonDrawBackTimeEh TEditButtonEh::DefaultDrawBackTime() {
  if (auto* C = dynamic_cast<TEditButtonsEh*>(Collection())) return C->DefaultDrawBackTime();
  return edbtAlwaysEh;
}

// Until a value is stored, the default is looked up at each read, so a change of the owner's
// default takes effect without touching the button.
TEditButtonDrawBackTimeEh TEditButtonEh::DrawBackTime() {
  return FDrawBackTimeStored ? FDrawBackTime : DefaultDrawBackTime();
}

void TEditButtonEh::SetDrawBackTime(TEditButtonDrawBackTimeEh Value) {
  // Raised before the comparison, so that assigning the value the field already holds still pins
  // it against later changes of the default.
  FDrawBackTimeStored = true;
  if (FDrawBackTime == Value) return;
  FDrawBackTime = Value;
  DoChanged();
}

void TEditButtonEh::SetDrawBackTimeStored(bool Value) {
  if (Value == FDrawBackTimeStored) return;
  // Freezes the current default into the field before the flag makes the field count. Otherwise
  // the effective value could jump to whatever the field held before.
  if (Value) FDrawBackTime = DefaultDrawBackTime();
  FDrawBackTimeStored = Value;
  DoChanged();
}

// The flag goes up even when the value stays the same, so an explicit choice is streamed whichever
// way it falls.
void TEditButtonEh::SetDefaultAction(bool Value) {
  FDefaultAction = Value;
  FDefaultActionStored = true;
}

void TEditButtonEh::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  FDropdownMenu = Value;
  DoChanged();
}

void TEditButtonEh::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  DoChanged();
}

// Copies the picture into the button's own bitmap, so the caller keeps Value and may change or
// free it afterwards.
void TEditButtonEh::SetGlyph(TBitmap* Value) {
  // The bitmap's change notification reports the change.
  FGlyph->Assign(Value);
}

void TEditButtonEh::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  DoChanged();
}

void TEditButtonEh::SetNumGlyphs(Integer Value) {
  // A speed button glyph holds one to four pictures side by side, so 0 becomes 1 and 9 becomes 4.
  // Clamping comes before the comparison, so an out-of-range value that ends up at the current one
  // reports nothing.
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  DoChanged();
}

void TEditButtonEh::SetStyle(TEditButtonStyleEh Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  DoChanged();
}

void TEditButtonEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  DoChanged();
}

void TEditButtonEh::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  DoChanged();
}

// Handlers are not compared, so each assignment is reported as a change, even when the same
// handler is set again. SetOnDown does likewise.
void TEditButtonEh::SetOnClick(const TButtonClickEventEh& Value) {
  FOnButtonClick = Value;
  DoChanged();
}

void TEditButtonEh::SetOnDown(const TButtonDownEventEh& Value) {
  FOnButtonDown = Value;
  DoChanged();
}

void TEditButtonEh::SetAction(TBasicAction* Value) {
  if (!Value) {
    // Dropping the link leaves the values last taken from the action in place; the button does not
    // return to earlier ones.
    FActionLink.reset();
    return;
  }
  // The link is created on first use and kept when one action replaces another. Its change handler
  // is therefore installed just once, before the action is attached.
  if (!FActionLink) {
    FActionLink.reset(static_cast<TEditButtonActionLinkEh*>(new TEditButtonActionLinkEh(this)));
    FActionLink->OnChange = [this](TObject* Sender) { DoActionChange(Sender); };
  }
  FActionLink->SetAction(Value);
  // While the action is still being loaded, its values are merged only into properties that look
  // untouched. Otherwise they overwrite the button's values.
  ActionChange(Value, Value->ComponentState().Contains(csLoading));
}

void TEditButtonEh::DoActionChange(TObject* Sender) {
  // Forwards only notifications sent by the action that is linked at this moment.
  if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
}

// With CheckDefaults, a property is overwritten only if it looks unset: enabled, empty hint,
// shortcut 0, visible. A button with its own hint and no shortcut thus keeps the hint and takes
// the action's shortcut. Without CheckDefaults all four are copied. An action that is not a
// TCustomAction changes nothing.
void TEditButtonEh::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  if (!CheckDefaults || Enabled()) SetEnabled(A->Enabled());
  if (!CheckDefaults || Hint().isEmpty()) SetHint(A->Hint());
  if (!CheckDefaults || ShortCut() == 0) SetShortCut(A->ShortCut());
  if (!CheckDefaults || Visible()) SetVisible(A->Visible());
}

// Lets the linked action bring its state up to date. Any resulting change comes back to the button
// through the link.
void TEditButtonEh::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

// A click handler takes the place of the action and decides about Handled itself. Without a
// handler, Handled becomes true once the action has been executed and keeps the caller's value
// when there is no action.
void TEditButtonEh::Click(TObject* Sender, bool& Handled) {
  if (FOnButtonClick) {
    FOnButtonClick(Sender, Handled);
    return;
  }
  if (!FActionLink || !FActionLink->Action()) return;
  // The action needs a component as its target. A button in a collection may have no edit control,
  // so the collection's owner is used instead, or null if that owner is not a component.
  TComponent* Target = FEditControl;
  if (!Target && Collection()) Target = dynamic_cast<TComponent*>(Collection()->Owner());
  FActionLink->Execute(Target);
  Handled = true;
}

TDropDownEditButtonEh::TDropDownEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection) {
  SetShortCut(AltDownShortCut);
}
TDropDownEditButtonEh::TDropDownEditButtonEh(TWinControl* AEditControl) : TEditButtonEh(AEditControl) {
  SetShortCut(AltDownShortCut);
}
TVisibleEditButtonEh::TVisibleEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection) {
  // The setters run after the base constructor has attached the item and report through DoChanged,
  // so the collection can hear of this item before its construction is complete.
  SetShortCut(AltDownShortCut);
  SetVisible(true);
}
TVisibleEditButtonEh::TVisibleEditButtonEh(TWinControl* AEditControl) : TEditButtonEh(AEditControl) {
  SetShortCut(AltDownShortCut);
  SetVisible(true);
}

// ---- TEditButtonsEh --------------------------------------------------------------------------------------

TEditButtonsEh::TEditButtonsEh(TPersistent* AOwner, TClass EditButtonClass)
    : TCollection(EditButtonClass), FOwner(AOwner) {}

// The owner is free not to implement the interface. In that case, or without an owner, the
// background is drawn permanently.
TEditButtonDrawBackTimeEh TEditButtonsEh::DefaultDrawBackTime() {
  if (auto* O = dynamic_cast<IEditButtonsOwnerEh*>(FOwner)) return O->DefaultEditButtonDrawBackTime();
  return edbtAlwaysEh;
}

// Item is the button that changed, or null when the change concerns the collection as a whole,
// such as an insertion or removal.
void TEditButtonsEh::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (OnChanged) OnChanged(this, Item);
}

// ---- TEditButtonControlEh --------------------------------------------------------------------------------

TEditButtonControlEh::TEditButtonControlEh(TComponent* AOwner) : TSpeedButton(AOwner) {
  // Created up front so that GetButtonImages has a set to return before an external one is
  // assigned.
  FInternalEditButtonImages = std::make_unique<TButtonImagesEh>();
}

// The timer is owned by this control and is freed only by the base destructor. It is stopped here
// so that no tick can call into members that are already gone.
TEditButtonControlEh::~TEditButtonControlEh() { StopTimer(); }

TButtonImagesEh* TEditButtonControlEh::GetButtonImages() const {
  return FExternalEditButtonImages ? FExternalEditButtonImages : FInternalEditButtonImages.get();
}

// With themes the highlight follows the mouse. Without them it follows the flag that SetState and
// SetActive maintain.
bool TEditButtonControlEh::IsActive() const { return ThemesEnabledEh() ? FMouseInControl : FActive; }

// Disabled wins over everything else. Down() is tested as well because a button kept down by its
// group has the state bsExclusive, not bsDown.
TEditButtonStateEh TEditButtonControlEh::GetState() const {
  if (!Enabled()) return ebstDisabledEh;
  if (State() == bsDown || Down()) return ebstPressedEh;
  if (State() == bsUp) return FMouseInControl ? ebstHotEh : ebstNormalEh;
  return ebstNormalEh;
}

// Sets the whole look from outside in one step: three values but a single repaint, and none at all
// when nothing differs.
void TEditButtonControlEh::SetState(TButtonState NewState, bool IsActive, Integer ButtonNum) {
  if (State() == NewState && FActive == IsActive && FButtonNum == ButtonNum) return;
  SetButtonState(NewState);
  FActive = IsActive;
  FButtonNum = ButtonNum;
  Repaint();
}

void TEditButtonControlEh::SetStyle(TEditButtonStyleEh Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Repaint();
}

void TEditButtonControlEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  Repaint();
}

void TEditButtonControlEh::SetDrawBackTime(TEditButtonDrawBackTimeEh Value) {
  if (FDrawBackTime == Value) return;
  FDrawBackTime = Value;
  Repaint();
}

void TEditButtonControlEh::SetAlwaysDown(bool Value) {
  if (FAlwaysDown == Value) return;
  FAlwaysDown = Value;
  if (Value) {
    // The group index comes first because a speed button outside a group does not accept the down
    // state.
    SetGroupIndex(1);
    SetDown(true);
    SetAllowAllUp(false);
    // Painting shows a pressed face only for a nonzero button number, so it is set along with the
    // down state.
    FButtonNum = 1;
  } else {
    // Releasing needs this order too: a grouped button refuses to come up while AllowAllUp is
    // false, and the group may be left only after that.
    SetAllowAllUp(true);
    SetDown(false);
    SetGroupIndex(0);
    FButtonNum = 0;
  }
  Invalidate();
}

// MouseUp raises the flag around the inherited call to swallow the click of an up-down button that
// was already released by dragging.
void TEditButtonControlEh::Click() {
  if (!FNoDoClick) TSpeedButton::Click();
}

// Number 1 is the upper half, or the whole face of a plain button, and reaches the handler as
// true. AutoRepeat is passed by reference, so the handler can switch the repeat on or off; without
// a handler it keeps the caller's value.
void TEditButtonControlEh::EditButtonDown(Integer ButtonNum, bool& AutoRepeat) {
  if (!OnDown) return;
  bool Handled = false;
  OnDown(this, ButtonNum == 1, AutoRepeat, Handled);
}

// Yields 0 when the button is not down, and 1 for any press on a plain button. An up-down button
// is split with a neutral middle: at height 17 the half is 8, so Y below 8 gives 1, Y above 9
// gives 2, and rows 8 and 9 give 0.
void TEditButtonControlEh::UpdateButtonNum(Integer X, Integer Y) {
  (void)X;
  Integer N;
  if (State() != bsDown && State() != bsExclusive)
    N = 0;
  else if (UpDownStyle())
    N = Y < Height() / 2 ? 1 : (Y > Height() - Height() / 2 ? 2 : 0);
  else
    N = 1;
  if (N == FButtonNum) return;
  FButtonNum = N;
  Invalidate();
}

void TEditButtonControlEh::StopTimer() {
  if (FTimer) FTimer->SetEnabled(false);
}

void TEditButtonControlEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  bool AutoRepeat = UpDownStyle();
  // The inherited call must run first: it sets the state to bsDown, which UpdateButtonNum needs in
  // order to find the pressed half.
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  UpdateButtonNum(X, Y);
  // The first step happens at once on the press, and the timer adds the later ones. The handler's
  // last word on AutoRepeat decides whether the timer starts.
  EditButtonDown(FButtonNum, AutoRepeat);
  if (!AutoRepeat) return;
  if (!FTimer) {
    FTimer = new TTimer(this);
    FTimer->OnTimer = [this](TObject* S) { TimerEvent(S); };
  }
  // Switching the timer off and on again makes the first wait a full 400 ms, even if it was left
  // over from an earlier press with the shorter interval.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(400);
  FTimer->SetEnabled(true);
}

// The first tick comes 400 ms after the press and shortens the interval to 100 ms. Holding the
// button for one second gives about eight steps: one at the press, then one at 400 ms and at each
// further 100 ms.
void TEditButtonControlEh::TimerEvent(TObject* Sender) {
  (void)Sender;
  bool AutoRepeat = UpDownStyle();
  // A tick that finds the button up is skipped without stopping the timer, so stepping resumes if
  // the button goes down again before the mouse is released.
  if (State() != bsDown) return;
  if (FTimer->Interval() != 100) FTimer->SetInterval(100);
  EditButtonDown(FButtonNum, AutoRepeat);
  if (!AutoRepeat) StopTimer();
}

// Acts only during a captured press of an up-down button. At height 17, a press on the upper half
// lasts until Y exceeds 9 and one on the lower half until Y drops below 8, so small movements
// around the middle do not end it.
void TEditButtonControlEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  if (!MouseCapture() || !UpDownStyle() || State() != bsDown) return;
  // Leaving the pressed half releases the button: the repeat stops and no click follows.
  if ((FButtonNum == 2 && Y < Height() / 2) || (FButtonNum == 1 && Y > Height() - Height() / 2)) {
    SetButtonState(bsUp);
    StopTimer();
    Repaint();
  }
}

void TEditButtonControlEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Read before the inherited MouseUp, which changes the state. An up-down button that is no
  // longer down was released by MouseMove and must not click.
  const bool Released = UpDownStyle() && State() != bsDown;
  FNoDoClick = Released;
  // The guard stops the repeat even if a click handler throws, since otherwise the timer would
  // keep running after the release.
  auto Stop = ScopeGuard([this] { StopTimer(); });
  {
    // Clears the flag as soon as the inherited call ends, also on an exception; a flag left set
    // would block later clicks.
    auto Clicked = ScopeGuard([this] { FNoDoClick = false; });
    TSpeedButton::MouseUp(Button, Shift, X, Y);
  }
  // The state is known only now. A normal button returns to number 0, while one held down by its
  // group keeps its number.
  UpdateButtonNum(X, Y);
}

void TEditButtonControlEh::Dispatch(void* Message) {
  auto& M = *static_cast<TMessage*>(Message);
  TSpeedButton::Dispatch(Message);
  // The flag filters out repeated enter and leave messages, so a repaint happens only on a real
  // change. GetState, IsActive and DefaultPaint depend on it.
  if (M.Msg == CM_MOUSEENTER && !FMouseInControl) {
    FMouseInControl = true;
    Repaint();
  } else if (M.Msg == CM_MOUSELEAVE && FMouseInControl) {
    FMouseInControl = false;
    Repaint();
  }
}

void TEditButtonControlEh::Paint() {
  if (OnPaint)
    OnPaint(this);
  else
    DefaultPaint();
}

void TEditButtonControlEh::DrawImages(const TRect& ARect) {
  TButtonImagesEh* Img = GetButtonImages();
  const TEditButtonStateEh S = GetState();
  TCustomImageList* L = Img->GetStateImages(S);
  if (!L) return;
  Integer Index = Img->GetStateIndex(S);
  // A negative index means the state has no image of its own, so the normal one is drawn.
  if (Index < 0) Index = Img->NormalIndex();
  TRect R = ARect;
  // A pressed face moves its image one pixel right and down.
  if (FButtonNum > 0 && (State() == bsDown || State() == bsExclusive)) OffsetRect(R, 1, 1);
  DrawClippedImageEh(Canvas(), R, L, Index, Enabled());
}

void TEditButtonControlEh::DrawCaption() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  String Text = Caption();
  // Measuring works on a copy, since DT_CALCRECT shrinks the rectangle to the text and DT_CENTER
  // still needs the full width. Text 13 pixels high on a button of 17 is moved down by 2.
  TRect Calc = R;
  DrawText(C->Handle(), Text, -1, &Calc, DT_CALCRECT | DT_CENTER | DT_SINGLELINE);
  OffsetRect(R, 0, (R.Height() - Calc.Height()) / 2 - (R.Top - R.Top));
  R.Bottom = R.Top + Calc.Height();
  C->Brush()->SetStyle(bsClear);
  SetBkMode(C->Handle(), TRANSPARENT);
  // The highlight copy goes one pixel lower and further right, and the shadow-coloured text is
  // drawn over it, which gives the pressed caption an engraved look.
  if (State() == bsDown) {
    TRect H = R;
    OffsetRect(H, 1, 1);
    C->Font()->SetColor(clBtnHighlight);
    DrawText(C->Handle(), Text, -1, &H, DT_CENTER | DT_SINGLELINE);
    C->Font()->SetColor(clBtnShadow);
  } else {
    C->Font()->SetColor(Font()->Color());
  }
  DrawText(C->Handle(), Text, -1, &R, DT_CENTER | DT_SINGLELINE);
}

// Takes one of three routes: glyph style with an image list, a drawn style such as drop-down or
// plus, or glyph style without images, which relies on the speed button's own painting.
void TEditButtonControlEh::DefaultPaint() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  const bool DownOrExclusive = State() == bsDown || State() == bsExclusive;
  bool DrawBack =
      FDrawBackTime == edbtAlwaysEh || (FDrawBackTime == edbtWhenHotEh && (FMouseInControl || DownOrExclusive));
  // A button with its own glyph needs the background in any case: without it the last route below
  // draws only the caption, and the glyph would disappear.
  if (FStyle == ebsGlyphEh && Glyph() && !Glyph()->Empty()) DrawBack = true;
  // Passed on as a number and not as a flag, so that an up-down face can tell which half is
  // pressed.
  const Integer Pressed = DownOrExclusive ? FButtonNum : 0;
  const bool Themed = ThemesEnabledEh();
  TButtonImagesEh* Img = GetButtonImages();

  if (FStyle == ebsGlyphEh && Img && Img->NormalImages()) {
    if (DrawBack) {
      DrawImageButtonFaceEh(C, R, clWindow, Pressed > 0, Flat(), IsActive(), Enabled());
    } else {
      C->Brush()->SetColor(Color());
      C->FillRect(R);
    }
    DrawImages(R);
    return;
  }
  if (FStyle != ebsGlyphEh) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
    DrawButtonControlEh(C, R, clWindow, EditButtonDrawStyleEh(FStyle), Pressed, Flat(), IsActive(), Enabled(),
                        cbUnchecked, 1.0, DrawBack);
    return;
  }
  // A glyph button without images: the speed button's own glyph and caption drawing.
  const Integer Saved = SaveDC(C->Handle());
  // Keeps the inherited painting off the outermost pixel, where the flat frame is drawn at the
  // end.
  if (!Themed && Flat()) IntersectClipRect(C->Handle(), R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  const bool EmptyGlyph = !Glyph() || Glyph()->Empty();
  // Background and caption are drawn by hand when no background is wanted, or, with
  // FAdvancedPaint, for an idle, enabled, flat themed button without a glyph. The other cases go
  // to the inherited painting.
  if (!DrawBack || (Themed && Flat() && !IsActive() && Enabled() && !DownOrExclusive && EmptyGlyph && FAdvancedPaint)) {
    C->Brush()->SetColor(Parent() ? Parent()->Color() : Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
    if (DrawBack && Themed)
      StyleServices()->DrawElement(C->Handle(), TCustomStyleServices::GetElementDetails(tbPushButtonHot), R);
    DrawCaption();
  } else {
    TSpeedButton::Paint();
  }
  // The clipping must be lifted before the frame is drawn, because the frame lies on the very
  // pixels that were excluded.
  RestoreDC(C->Handle(), Saved);
  if (!Themed && Flat()) {
    TRect E = R;
    if (IsActive()) {
      DrawEdge(C->Handle(), &E, DownOrExclusive ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
      // An inactive flat button paints its frame in the parent's colour, which wipes out the edge
      // left from when it was active.
      C->Brush()->SetColor(Parent() ? Parent()->Color() : Color());
      C->FrameRect(E);
    }
  }
}

// ---- TCustomSpeedButtonEh --------------------------------------------------------------------------------

TCustomSpeedButtonEh::TCustomSpeedButtonEh(TComponent* AOwner) : TSpeedButton(AOwner) {
  FInternalEditButtonImages = std::make_unique<TButtonImagesEh>();
  SetColor(clBtnFace);
}

TCustomSpeedButtonEh::~TCustomSpeedButtonEh() {
  // The timer outlives this destructor's body as an owned component, so it is silenced before the
  // class's members go.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

TButtonImagesEh* TCustomSpeedButtonEh::GetButtonImages() const {
  return FExternalEditButtonImages ? FExternalEditButtonImages : FInternalEditButtonImages.get();
}

// There is no hot state here, so hot images and the hot index of the image set are not used by
// this control.
TEditButtonStateEh TCustomSpeedButtonEh::GetState() const {
  if (!Enabled()) return ebstDisabledEh;
  if (State() == bsDown || State() == bsExclusive) return ebstPressedEh;
  return ebstNormalEh;
}

// The press itself does not click. A short press gives just the ordinary click on release, and
// holding the button adds repeated clicks after 400 ms, then at 100 ms intervals.
void TCustomSpeedButtonEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (!FAutoRepeat || Button != mbLeft) return;
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };
  }
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetEnabled(true);
}

void TCustomSpeedButtonEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TCustomSpeedButtonEh::RepeatTimerEvent(TObject* Sender) {
  (void)Sender;
  FRepeatTimer->SetInterval(100);
  // Clicks repeat only while the button is down and still holds the mouse capture; other ticks
  // pass without effect.
  if (State() != bsDown || !MouseCapture()) return;
  try {
    Click();
  } catch (...) {
    // Without this, a click that fails would be repeated by each further tick and raise its error
    // again and again.
    FRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TCustomSpeedButtonEh::Paint() {
  if (OnPaint)
    OnPaint(this);
  else
    DefaultPaint();
}

// The order matters: PaintBackground shrinks PaintRect to the content area and sets the press
// offset, and PaintForeground places the image by both.
void TCustomSpeedButtonEh::DefaultPaint() {
  TRect PaintRect = ClientRect();
  TPoint Offset(0, 0);
  PaintBackground(PaintRect, Offset);
  PaintForeground(PaintRect, Offset);
}

void TCustomSpeedButtonEh::PaintBackground(TRect& PaintRect, TPoint& PressOffset) {
  TCanvas* C = Canvas();
  // Brings the button state in line with Enabled before anything is drawn. A button enabled again
  // returns to bsExclusive if it is the one held down in a group, otherwise to bsUp.
  if (!Enabled())
    SetButtonState(bsDisabled);
  else if (State() == bsDisabled)
    SetButtonState(Down() && GroupIndex() != 0 ? bsExclusive : bsUp);
  const bool Pressed = State() == bsDown || State() == bsExclusive;
  if (ThemesEnabledEh()) {
    TThemedButton B = tbPushButtonNormal;
    if (!Enabled())
      B = tbPushButtonDisabled;
    else if (Pressed)
      B = tbPushButtonPressed;
    else if (MouseCapture())
      B = tbPushButtonHot;
    const auto D = TCustomStyleServices::GetElementDetails(B);
    StyleServices()->DrawElement(C->Handle(), D, PaintRect);
    // The theme knows how wide its border is, so the image area is taken from it. The classic flat
    // branch uses a fixed inset of one pixel instead.
    PaintRect = StyleServices()->ContentRect(C->Handle(), D, PaintRect);
    if (Pressed && Flat()) C->Font()->SetColor(clHighlightText);
    PressOffset = Pressed ? TPoint(1, 0) : TPoint(0, 0);
    return;
  }
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  if (Flat()) {
    if (Pressed) {
      TRect E = PaintRect;
      // BF_MIDDLE also fills the interior, so it is left out for a transparent button to keep what
      // lies behind it visible.
      DrawEdge(C->Handle(), &E, BDR_SUNKENOUTER, BF_RECT | (Transparent() ? 0 : BF_MIDDLE));
    } else if (!Transparent()) {
      C->FillRect(PaintRect);
    }
    // The border pixel is set aside even when no edge is drawn, so the content area is the same
    // size whether the button is pressed or not.
    InflateRect(PaintRect, -1, -1);
  } else {
    TRect E = PaintRect;
    DrawFrameControl(C->Handle(), &E, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0));
  }
  PressOffset = Pressed ? TPoint(1, 1) : TPoint(0, 0);
}

// Without an image list for the state or the normal state, only the background remains. GetState
// is asked after PaintBackground has updated the button state.
void TCustomSpeedButtonEh::PaintForeground(const TRect& PaintRect, const TPoint& PressOffset) {
  TButtonImagesEh* Img = GetButtonImages();
  TCustomImageList* L = Img->GetStateImages(GetState());
  if (!L) return;
  TRect R = PaintRect;
  OffsetRect(R, PressOffset.X, PressOffset.Y);
  DrawClippedImageEh(Canvas(), R, L, Img->GetStateIndex(GetState()), Enabled());
}
