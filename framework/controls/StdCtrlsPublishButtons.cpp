// Published properties of the standard controls (what layouts stream), with the platform's defaults:
// buttons, check boxes, radio buttons, group boxes and scroll bars. Apart from StdCtrlsPublish.cpp so that
// the two compile in parallel.
#include "framework/controls/StdCtrls.h"

// The properties common to button-like controls. TButton's table does not repeat TabStop and has
// no default of its own for it; TRadioButton's table publishes TabStop again because its default
// differs.
PUBLISHED_BEGIN(TButtonControl)
PUBLISH_PROPERTY(Action, &TButtonControl::Action, &TButtonControl::SetAction);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_PROPERTY(WordWrap, &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TButton)
PUBLISH_PROPERTY(Cancel, &TButton::Cancel, &TButton::SetCancel).Default(false);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(Default, &TButton::Default, &TButton::SetDefault).Default(false);
// The explicit type information takes the place of the plain type of the accessors, so the value
// is treated as a modal result and not just as a number.
PUBLISH_PROPERTY(ModalResult, &TButton::ModalResult, &TButton::SetModalResult)
    .Type(TModalResultTypeInfo())
    .Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomCheckBox)
PUBLISH_PROPERTY(Alignment, &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Default(taRightJustify);
PUBLISH_PROPERTY(AllowGrayed, &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
// Checked and State are both published and their defaults agree: false goes with cbUnchecked. A
// change to one default needs the matching change to the other.
PUBLISH_PROPERTY(Checked, &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(false);
PUBLISH_PROPERTY(State, &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
PUBLISHED_END

PUBLISHED_BEGIN(TRadioButton)
PUBLISH_PROPERTY(Alignment, &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(Checked, &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
// False here, against true in the TButtonControl table: a radio button that is a tab stop differs
// from its default and has to say so.
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomGroupBox)
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(ParentBackground, &TWinControl::ParentBackground, &TWinControl::SetParentBackground).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TScrollBar)
PUBLISH_PROPERTY(Kind, &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
PUBLISH_PROPERTY(LargeChange, &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
// The defaults belong together: a range from 0 to 100 with Position 0 at its lower end. A changed
// Min or Max default must still enclose the default Position.
PUBLISH_PROPERTY(Max, &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
PUBLISH_PROPERTY(Min, &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
PUBLISH_PROPERTY(PageSize, &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
PUBLISH_PROPERTY(Position, &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
PUBLISH_PROPERTY(SmallChange, &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_EVENT(OnChange);
PUBLISH_EVENT(OnScroll);
PUBLISHED_END
