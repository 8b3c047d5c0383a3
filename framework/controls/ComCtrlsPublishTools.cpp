// Published properties of the common controls (what layouts stream), with the platform's defaults: tool
// bars, the progress bar, the up-down and the date-time picker. Apart from ComCtrlsPublish.cpp so that the
// two compile in parallel.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Menus.h"

namespace {
// Property tables for tool buttons, tool bars, the progress bar, the up-down and the date-time
// picker. Each entry joins a name to a getter and setter, and often a default; streaming therefore
// passes through the same setters as ordinary code, and those test csLoading where order matters.
// This predicate keeps a colour out of the layout while the control takes it from its parent, so
// that the link to the parent is not replaced by a fixed colour.
bool IsColorStored(TControl* C) { return !C->ParentColor(); }
}  // namespace

PUBLISHED_BEGIN(TToolButton)
PUBLISH_PROPERTY(Action, &TToolButton::Action, &TToolButton::SetAction);
// Matters for grouped buttons: it lets the one that is down be released, leaving none down.
PUBLISH_PROPERTY(AllowAllUp, &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(Down, &TToolButton::Down, &TToolButton::SetDown).Default(false);
PUBLISH_PROPERTY(DropdownMenu, &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
PUBLISH_PROPERTY(Grouped, &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
// -1 stands for no image.
PUBLISH_PROPERTY(ImageIndex, &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
PUBLISH_PROPERTY(Indeterminate, &TToolButton::Indeterminate, &TToolButton::SetIndeterminate).Default(false);
PUBLISH_PROPERTY(Marked, &TToolButton::Marked, &TToolButton::SetMarked).Default(false);
PUBLISH_PROPERTY(Style, &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
PUBLISH_PROPERTY(Wrap, &TToolButton::Wrap, &TToolButton::SetWrap).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TToolBar)
PUBLISH_PROPERTY(Align, &TControl::Align, &TControl::SetAlign).Default(alTop);
// The default button size is 22 high by 23 wide; other sizes are written out.
PUBLISH_PROPERTY(ButtonHeight, &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
PUBLISH_PROPERTY(ButtonWidth, &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
// Type names the colour type explicitly, and a colour is stored only when ParentColor is off.
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clBtnFace);
PUBLISH_PROPERTY(DisabledImages, &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
// A set-valued default: only the top edge is drawn unless the layout says otherwise.
PUBLISH_PROPERTY(EdgeBorders, &TToolBar::EdgeBorders, &TToolBar::SetEdgeBorders).Default(TEdgeBorders{ebTop});
PUBLISH_PROPERTY(Flat, &TToolBar::Flat, &TToolBar::SetFlat).Default(true);
PUBLISH_PROPERTY(Images, &TToolBar::Images, &TToolBar::SetImages);
PUBLISH_PROPERTY(Indent, &TToolBar::Indent, &TToolBar::SetIndent).Default(0);
PUBLISH_PROPERTY(List, &TToolBar::List, &TToolBar::SetList).Default(false);
PUBLISH_PROPERTY(ShowCaptions, &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
PUBLISH_PROPERTY(Transparent, &TToolBar::Transparent, &TToolBar::SetTransparent).Default(false);
PUBLISH_PROPERTY(Wrapable, &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TProgressBar)
PUBLISH_PROPERTY(Max, &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
// The limits come before Position in this table, yet SetPosition does not rely on that: while
// loading it stores the value unclamped.
PUBLISH_PROPERTY(Min, &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
PUBLISH_PROPERTY(Orientation, &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal);
PUBLISH_PROPERTY(Position, &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
PUBLISH_PROPERTY(Smooth, &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false);
// The distance StepIt moves the bar; StepBy takes its own distance instead.
PUBLISH_PROPERTY(Step, &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomUpDown)
PUBLISH_PROPERTY(AlignButton, &TCustomUpDown::AlignButton, &TCustomUpDown::SetAlignButton).Default(udRight);
// Read by the key hook at each key press, so switching it takes effect without hooking again.
PUBLISH_PROPERTY(ArrowKeys, &TCustomUpDown::ArrowKeys, &TCustomUpDown::SetArrowKeys).Default(true);
// A reference to another control; placing the buttons beside it and writing its text wait until
// Loaded.
PUBLISH_PROPERTY(Associate, &TCustomUpDown::Associate, &TCustomUpDown::SetAssociate);
PUBLISH_PROPERTY(Increment, &TCustomUpDown::Increment, &TCustomUpDown::SetIncrement).Default(1);
// The cast gives the default the same type as the property, which is SmallInt and not Integer.
PUBLISH_PROPERTY(Max, &TCustomUpDown::Max, &TCustomUpDown::SetMax).Default(SmallInt(100));
PUBLISH_PROPERTY(Min, &TCustomUpDown::Min, &TCustomUpDown::SetMin).Default(SmallInt(0));
PUBLISH_PROPERTY(Orientation, &TCustomUpDown::Orientation, &TCustomUpDown::SetOrientation).Default(udVertical);
// The getter may first take over a number typed into the associate, except while loading.
PUBLISH_PROPERTY(Position, &TCustomUpDown::Position, &TCustomUpDown::SetPosition).Default(SmallInt(0));
PUBLISH_PROPERTY(Thousands, &TCustomUpDown::Thousands, &TCustomUpDown::SetThousands).Default(true);
PUBLISH_PROPERTY(Wrap, &TCustomUpDown::Wrap, &TCustomUpDown::SetWrap).Default(false);
PUBLISH_EVENT(OnChanging);
PUBLISH_EVENT(OnClick);
PUBLISHED_END

PUBLISHED_BEGIN(TDateTimePicker)
PUBLISH_PROPERTY(CalAlignment, &TDateTimePicker::CalAlignment, &TDateTimePicker::SetCalAlignment).Default(dtaLeft);
// Has a visible effect only with ShowCheckbox on, when an unchecked value is greyed.
PUBLISH_PROPERTY(Checked, &TDateTimePicker::Checked, &TDateTimePicker::SetChecked).Default(true);
// The default matches the clWindow set in the picker's constructor, which also turns ParentColor
// off.
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clWindow);
// Date and Time are the whole and fractional parts of one stored value; each setter keeps the
// other part, so either may be loaded first.
PUBLISH_PROPERTY(Date, &TDateTimePicker::Date, &TDateTimePicker::SetDate);
PUBLISH_PROPERTY(Time, &TDateTimePicker::Time, &TDateTimePicker::SetTime);
PUBLISH_PROPERTY(DateFormat, &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat).Default(dfShort);
PUBLISH_PROPERTY(DateMode, &TDateTimePicker::DateMode, &TDateTimePicker::SetDateMode).Default(dmComboBox);
// When not empty, this overrides both Kind and DateFormat in what is displayed.
PUBLISH_PROPERTY(Format, &TDateTimePicker::Format, &TDateTimePicker::SetFormat);
PUBLISH_PROPERTY(Kind, &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate);
// 0 means no limit, so the property is stored only when a limit exists; the same holds for
// MinDate.
PUBLISH_PROPERTY(MaxDate, &TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate)
    .Stored([](TDateTimePicker* P) { return double(P->MaxDate()) != 0; });
PUBLISH_PROPERTY(MinDate, &TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate)
    .Stored([](TDateTimePicker* P) { return double(P->MinDate()) != 0; });
PUBLISH_PROPERTY(ShowCheckbox, &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox).Default(false);
// The constructor sets FTabStop to true; the two have to stay equal.
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_EVENT(OnChange);
PUBLISH_EVENT(OnCloseUp);
PUBLISH_EVENT(OnDropDown);
PUBLISHED_END
