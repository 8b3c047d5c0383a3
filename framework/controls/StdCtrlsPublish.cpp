// Published properties of the standard controls (what layouts stream), with the platform's defaults: labels,
// edits, memos, combo and list boxes (buttons and the rest: StdCtrlsPublishButtons.cpp).
#include "framework/controls/StdCtrls.h"

namespace {
// Shared stored test for the Color properties below. It answers false while the control follows
// its parent's colour, so a colour that was only inherited does not count as the control's own.
bool IsColorStored(TControl* C) { return !C->ParentColor(); }

// The constant exists for its initialiser: the lambda runs while the program's static objects are
// being built, and this file never reads the value. The order against static objects in other
// source files is not fixed, so their initialisers must not count on these classes being
// registered already.
const bool StdCtrlsPublishRegistered = [] {
  // The list names the concrete classes, while the tables in this file belong to their TCustom
  // bases: TLabel is registered here, its properties stand under TCustomLabel. It also covers the
  // button, group box and scroll bar classes whose tables are in StdCtrlsPublishButtons.cpp, so a
  // new table in either file registers nothing by itself.
  RegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TComboBox::StaticClass(),
                   TListBox::StaticClass(), TButton::StaticClass(), TCheckBox::StaticClass(),
                   TRadioButton::StaticClass(), TGroupBox::StaticClass(), TScrollBar::StaticClass()});
  return true;
}();
}  // namespace

// A Default only declares a value; it does not set it on the control. It has to agree with what a
// newly built label holds, because a value equal to its default need not be streamed and would
// then come back as whatever the constructor sets.
PUBLISHED_BEGIN(TCustomLabel)
PUBLISH_PROPERTY(Alignment, &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
// Read through the general TControl getter but written through the label's SetAutoSize, so a
// streamed value takes the same path as a call on the label itself. TCustomEdit pairs its
// accessors the same way.
PUBLISH_PROPERTY(AutoSize, &TControl::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
// Caption has no declared default, so there is no constant here that an empty or unchanged caption
// is compared with.
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(EllipsisPosition, &TCustomLabel::EllipsisPosition, &TCustomLabel::SetEllipsisPosition)
    .Default(epNone);
PUBLISH_PROPERTY(FocusControl, &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
PUBLISH_PROPERTY(Layout, &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
PUBLISH_PROPERTY(ShowAccelChar, &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
PUBLISH_PROPERTY(Transparent, &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
// The default is false here but true for TCustomMemo below; the WordWrap lines cannot be copied
// from one table to the other unchanged.
PUBLISH_PROPERTY(WordWrap, &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomEdit)
PUBLISH_PROPERTY(Alignment, &TCustomEdit::Alignment, &TCustomEdit::SetAlignment).Default(taLeftJustify);
PUBLISH_PROPERTY(AutoSelect, &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
PUBLISH_PROPERTY(AutoSize, &TControl::AutoSize, &TCustomEdit::SetAutoSize).Default(true);
PUBLISH_PROPERTY(BorderStyle, &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
PUBLISH_PROPERTY(CharCase, &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
// The explicit type information replaces what would follow from the accessors' own type, so the
// value is handled as a colour. Two conditions meet here: with ParentColor true the stored test
// fails whatever the colour is; with ParentColor false the test passes and the colour is still
// measured against clWindow.
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clWindow);
PUBLISH_PROPERTY(HideSelection, &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true);
PUBLISH_PROPERTY(MaxLength, &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
PUBLISH_PROPERTY(NumbersOnly, &TCustomEdit::NumbersOnly, &TCustomEdit::SetNumbersOnly).Default(false);
PUBLISH_PROPERTY(OEMConvert, &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Default(false);
// A default-constructed QChar is the null character U+0000. Every real character, a blank
// included, therefore differs from the default.
PUBLISH_PROPERTY(PasswordChar, &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(QChar());
PUBLISH_PROPERTY(ReadOnly, &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
// Text goes through TControl's accessors, as Caption does for a label, and likewise has no
// declared default.
PUBLISH_PROPERTY(Text, &TControl::Text, &TControl::SetText);
PUBLISH_PROPERTY(TextHint, &TCustomEdit::TextHint, &TCustomEdit::SetTextHint);
PUBLISH_EVENT(OnChange);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomMemo)
PUBLISH_PROPERTY(Alignment, &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
PUBLISH_PROPERTY(BorderStyle, &TCustomMemo::BorderStyle, &TCustomMemo::SetBorderStyle).Default(bsSingle);
// Same pairing as for the edit: IsColorStored decides first whether the memo has a colour of its
// own.
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clWindow);
PUBLISH_PROPERTY(HideSelection, &TCustomMemo::HideSelection, &TCustomMemo::SetHideSelection).Default(true);
// The lines are published as a whole through one getter and one setter, with neither a default nor
// a stored test to leave them out.
PUBLISH_PROPERTY(Lines, &TCustomMemo::Lines, &TCustomMemo::SetLines);
PUBLISH_PROPERTY(MaxLength, &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength).Default(0);
PUBLISH_PROPERTY(ReadOnly, &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly).Default(false);
PUBLISH_PROPERTY(ScrollBars, &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_PROPERTY(WantReturns, &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
PUBLISH_PROPERTY(WantTabs, &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
PUBLISH_PROPERTY(WordWrap, &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
PUBLISH_EVENT(OnChange);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomComboBox)
PUBLISH_PROPERTY(AutoComplete, &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete).Default(true);
PUBLISH_PROPERTY(AutoDropDown, &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown).Default(false);
PUBLISH_PROPERTY(CharCase, &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clWindow);
PUBLISH_PROPERTY(DropDownCount, &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
// The test is asked of each combo box instead of comparing with a fixed number. With the default
// style csDropDown it answers false, so the height is left out; with csOwnerDrawFixed or
// csOwnerDrawVariable it answers true. An owner-drawn style added later has to be named here too.
PUBLISH_PROPERTY(ItemHeight, &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
    .Stored([](TCustomComboBox* C) { return C->Style() == csOwnerDrawFixed || C->Style() == csOwnerDrawVariable; });
// Indexes start at 0, so -1 stands for no chosen item. A combo box with its first item chosen
// holds 0, which differs from the default.
PUBLISH_PROPERTY(ItemIndex, &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
PUBLISH_PROPERTY(MaxLength, &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
PUBLISH_PROPERTY(Sorted, &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
// The ItemHeight test above reads this property, so changing the default style can also change
// whether the height is stored for an otherwise untouched combo box.
PUBLISH_PROPERTY(Style, &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_PROPERTY(Text, &TControl::Text, &TControl::SetText);
PUBLISH_PROPERTY(TextHint, &TCustomComboBox::TextHint, &TCustomComboBox::SetTextHint);
PUBLISH_PROPERTY(Items, &TCustomComboBox::Items, &TCustomComboBox::SetItems);
PUBLISH_EVENT(OnChange);
PUBLISH_EVENT(OnCloseUp);
PUBLISH_EVENT(OnDrawItem);
PUBLISH_EVENT(OnDropDown);
PUBLISH_EVENT(OnMeasureItem);
PUBLISH_EVENT(OnSelect);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomListBox)
PUBLISH_PROPERTY(BorderStyle, &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clWindow);
PUBLISH_PROPERTY(Columns, &TCustomListBox::Columns, &TCustomListBox::SetColumns).Default(0);
PUBLISH_PROPERTY(ExtendedSelect, &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(true);
PUBLISH_PROPERTY(IntegralHeight, &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
    .Default(false);
// This test works the other way round from the combo box's: it names the two styles that leave the
// height out, lbStandard and lbVirtual. Any other style stores it, including one added to the
// enumeration later.
PUBLISH_PROPERTY(ItemHeight, &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
    .Stored([](TCustomListBox* L) { return L->Style() != lbStandard && L->Style() != lbVirtual; });
// As with the combo box, -1 means no item, which keeps it apart from 0, the first one.
PUBLISH_PROPERTY(ItemIndex, &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Default(-1);
PUBLISH_PROPERTY(MultiSelect, &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
PUBLISH_PROPERTY(Sorted, &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
PUBLISH_PROPERTY(Style, &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_PROPERTY(Items, &TCustomListBox::Items, &TCustomListBox::SetItems);
PUBLISH_EVENT(OnDrawItem);
PUBLISH_EVENT(OnMeasureItem);
PUBLISHED_END
