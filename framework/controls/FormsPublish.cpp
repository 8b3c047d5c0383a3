// Published properties of forms, menus, timers and the file dialogs (what layouts stream) and the form's
// extra layout data. Apart from ControlsPublish.cpp so that the two compile in parallel.
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Timers.h"
#include "framework/rtl/Filer.h"

namespace {
// Registers which properties and events of forms, menus, timers and the file dialog a layout may
// carry. Each block belongs to one class and pairs a property's getter, used when a layout is
// written, with its setter, used when one is read. Default names the value a layout need not
// mention, so it has to agree with what a newly made object holds; Stored hands that decision to a
// predicate such as the two here, and NoDefault leaves no value out. The form also adds one entry
// that has no property behind it, through DefineProperties.
bool IsFormColorStored(TCustomForm* F) { return !F->ParentColor() && F->Color() != clBtnFace; }
bool IsClientSizeStored(TCustomForm*) { return true; }
}  // namespace

PUBLISHED_BEGIN(TCustomForm)
  PUBLISH_PROPERTY(ActiveControl, &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  PUBLISH_PROPERTY(AlphaBlend, &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).Default(false);
  // The cast gives the default the property's own type, since a bare 255 would be an int.
  // GroupIndex, ShortCut and Interval below do the same.
  PUBLISH_PROPERTY(AlphaBlendValue, &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue).Default(Byte(255));
  // The set counts as the default only as a whole: a form that drops just biMaximize differs from
  // it, and its full set is written.
  PUBLISH_PROPERTY(BorderIcons, &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  PUBLISH_PROPERTY(BorderStyle, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
  // The predicate answers true for every form, so both client sizes are always written and no size
  // is treated as a default.
  PUBLISH_PROPERTY(ClientHeight, &TCustomForm::ClientHeightProp, &TCustomForm::SetClientHeightProp)
      .Stored(&IsClientSizeStored);
  PUBLISH_PROPERTY(ClientWidth, &TCustomForm::ClientWidthProp, &TCustomForm::SetClientWidthProp)
      .Stored(&IsClientSizeStored);
  // Written only for a colour of the form's own: clWindow with ParentColor off is stored, while
  // clBtnFace, or any colour with ParentColor on, is left out. The explicit type info makes the
  // value stream as a colour instead of a plain number.
  PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsFormColorStored);
  PUBLISH_PROPERTY(DefaultMonitor, &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor).Default(dmActiveForm);
  PUBLISH_PROPERTY(FormStyle, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  PUBLISH_PROPERTY(Icon, &TCustomForm::Icon, &TCustomForm::SetIcon);
  PUBLISH_PROPERTY(KeyPreview, &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  PUBLISH_PROPERTY(Menu, &TCustomForm::Menu, &TCustomForm::SetMenu);
  // There is no value a reader could assume here, so the property is written whatever it holds;
  // PixelsPerInch is treated the same way.
  PUBLISH_PROPERTY(OldCreateOrder, &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).NoDefault();
  PUBLISH_PROPERTY(PixelsPerInch, &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).NoDefault();
  PUBLISH_PROPERTY(Position, &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
  PUBLISH_PROPERTY(Scaled, &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
  // The getter is the one of TControl but the setter is the form's own, so loading a layout goes
  // through the form's way of showing itself. Unlike a menu item, a form is hidden unless its
  // layout says otherwise.
  PUBLISH_PROPERTY(Visible, &TControl::Visible, &TCustomForm::SetVisible).Default(false);
  PUBLISH_PROPERTY(WindowState, &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  PUBLISH_EVENT(OnActivate);
  PUBLISH_EVENT(OnClose);
  PUBLISH_EVENT(OnCloseQuery);
  PUBLISH_EVENT(OnCreate);
  PUBLISH_EVENT(OnDeactivate);
  PUBLISH_EVENT(OnDestroy);
  PUBLISH_EVENT(OnHide);
  PUBLISH_EVENT(OnPaint);
  PUBLISH_EVENT(OnShortCut);
  PUBLISH_EVENT(OnShow);
PUBLISHED_END

PUBLISHED_BEGIN(TMenuItem)
  PUBLISH_PROPERTY(AutoCheck, &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
  PUBLISH_PROPERTY(Break, &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone);
  PUBLISH_PROPERTY(Caption, &TMenuItem::Caption, &TMenuItem::SetCaption);
  PUBLISH_PROPERTY(Checked, &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  PUBLISH_PROPERTY(Default, &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
  PUBLISH_PROPERTY(Enabled, &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  PUBLISH_PROPERTY(GroupIndex, &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(Byte(0));
  PUBLISH_PROPERTY(HelpContext, &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
  PUBLISH_PROPERTY(Hint, &TMenuItem::Hint, &TMenuItem::SetHint);
  // Zero is a valid image position, so "no image" has to be -1.
  PUBLISH_PROPERTY(ImageIndex, &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  PUBLISH_PROPERTY(RadioItem, &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  PUBLISH_PROPERTY(ShortCut, &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(TShortCut(0));
  PUBLISH_PROPERTY(Visible, &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  PUBLISH_EVENT(OnClick);
  PUBLISH_EVENT(OnDrawItem);
  PUBLISH_EVENT(OnMeasureItem);
PUBLISHED_END

PUBLISHED_BEGIN(TMenu)
  PUBLISH_PROPERTY(AutoHotkeys, &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys).Default(false);
  PUBLISH_PROPERTY(BiDiMode, &TMenu::BiDiMode, &TMenu::SetBiDiMode).Default(bdLeftToRight);
  PUBLISH_EVENT(OnChange);
PUBLISHED_END

PUBLISHED_BEGIN(TMainMenu)
  PUBLISH_PROPERTY(AutoMerge, &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TPopupMenu)
  PUBLISH_PROPERTY(Alignment, &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  PUBLISH_PROPERTY(AutoPopup, &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  PUBLISH_PROPERTY(TrackButton, &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton).Default(tbRightButton);
  PUBLISH_EVENT(OnPopup);
  PUBLISH_EVENT(OnClose);
PUBLISHED_END

PUBLISHED_BEGIN(TTimer)
  PUBLISH_PROPERTY(Enabled, &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  PUBLISH_PROPERTY(Interval, &TTimer::Interval, &TTimer::SetInterval).Default(Cardinal(1000));
  PUBLISH_EVENT(OnTimer);
PUBLISHED_END

PUBLISHED_BEGIN(TOpenDialog)
  PUBLISH_PROPERTY(DefaultExt, &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  PUBLISH_PROPERTY(FileName, &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  PUBLISH_PROPERTY(Filter, &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  // Filters are counted from 1, so the default picks the first one.
  PUBLISH_PROPERTY(FilterIndex, &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  PUBLISH_PROPERTY(InitialDir, &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  PUBLISH_PROPERTY(Options, &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
  PUBLISH_PROPERTY(Title, &TOpenDialog::Title, &TOpenDialog::SetTitle);
  PUBLISH_EVENT(OnTypeChange);
  PUBLISH_EVENT(OnSelectionChange);
  PUBLISH_EVENT(OnCanClose);
PUBLISHED_END

void TCustomForm::DefineProperties(TFiler* Filer) {
  // The inherited entries are defined first; without this call the base class's extra data would
  // be neither written nor read.
  TScrollingWinControl::DefineProperties(Filer);
  // TextHeight has no field behind it. The reader still has to take the integer, although it drops
  // it, so that the stream stands at the next entry. The writer derives the number from the font:
  // a Height of -11 gives 11 + 2 = 13. The last argument limits writing to forms without a parent,
  // so a form embedded in another control writes no TextHeight.
  Filer->DefineProperty(
      QStringLiteral("TextHeight"), [](TReader* R) { R->ReadInteger(); },
      [this](TWriter* W) { W->WriteInteger(Integer(std::abs(Font()->Height()) + 2)); }, !FParent);
}
