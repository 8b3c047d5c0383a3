// Published properties of the common controls (what layouts stream), with the platform's defaults: tabs,
// pages and the status bar (tool bars and the rest: ComCtrlsPublishTools.cpp).
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Menus.h"

namespace {
// Tables that tie property names to getters, setters and defaults for tab controls, page controls,
// tab sheets, status panels and status bars. A Stored clause decides whether a property belongs in
// the layout at all, and this predicate answers it for the tab list and tab index: yes for a plain
// tab control, no for a page control, whose tabs stand for its pages.
bool IsTabsStored(TCustomTabControl* C) { return !dynamic_cast<TPageControl*>(C); }
}  // namespace

// Published on the base class, so the predicate above is needed to tell page controls apart.
PUBLISHED_BEGIN(TCustomTabControl)
PUBLISH_PROPERTY(HotTrack, &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack).Default(false);
PUBLISH_PROPERTY(Images, &TCustomTabControl::Images, &TCustomTabControl::SetImages);
PUBLISH_PROPERTY(MultiLine, &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine).Default(false);
PUBLISH_PROPERTY(Style, &TCustomTabControl::Style, &TCustomTabControl::SetStyle).Default(tsTabs);
PUBLISH_PROPERTY(TabHeight, &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight).Default(0);
// -1 stands for no selected tab.
PUBLISH_PROPERTY(TabIndex, &TCustomTabControl::TabIndex, &TCustomTabControl::SetTabIndex)
    .Default(-1)
    .Stored(&IsTabsStored);
PUBLISH_PROPERTY(TabPosition, &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition).Default(tpTop);
// Has no default value, only the predicate, so for page controls the list is left out altogether.
PUBLISH_PROPERTY(Tabs, &TCustomTabControl::Tabs, &TCustomTabControl::SetTabs).Stored(&IsTabsStored);
// Getter and setter come from TWinControl; the entry is repeated here to give this class its own
// default.
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_PROPERTY(TabWidth, &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth).Default(0);
PUBLISH_EVENT(OnChange);
PUBLISH_EVENT(OnChanging);
PUBLISHED_END

PUBLISHED_BEGIN(TPageControl)
PUBLISH_PROPERTY(ActivePage, &TPageControl::ActivePage, &TPageControl::SetActivePage);
PUBLISHED_END

PUBLISHED_BEGIN(TTabSheet)
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(Highlighted, &TTabSheet::Highlighted, &TTabSheet::SetHighlighted).Default(false);
// -1 means the page has no image.
PUBLISH_PROPERTY(ImageIndex, &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
// Not stored: the property can be read and set, but a page's place is not written as a value of
// its own.
PUBLISH_PROPERTY(PageIndex, &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
PUBLISH_PROPERTY(TabVisible, &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
// The page control shows and hides its pages; a page's visibility is not the layout's.
PUBLISH_PROPERTY(Visible, &TControl::Visible, &TControl::SetVisible).Stored(false);
PUBLISH_EVENT(OnShow);
PUBLISH_EVENT(OnHide);
PUBLISHED_END

PUBLISHED_BEGIN(TStatusPanel)
PUBLISH_PROPERTY(Alignment, &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
PUBLISH_PROPERTY(Bevel, &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
PUBLISH_PROPERTY(Style, &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
PUBLISH_PROPERTY(Text, &TStatusPanel::Text, &TStatusPanel::SetText);
// NoDefault means there is no value at which the width could be left out.
PUBLISH_PROPERTY(Width, &TStatusPanel::Width, &TStatusPanel::SetWidth).NoDefault();
PUBLISHED_END

PUBLISHED_BEGIN(TCustomStatusBar)
PUBLISH_PROPERTY(Align, &TControl::Align, &TControl::SetAlign).Default(alBottom);
// Off by default, so hints reach the bar only when a layout asks for it.
PUBLISH_PROPERTY(AutoHint, &TCustomStatusBar::AutoHint, &TCustomStatusBar::SetAutoHint).Default(false);
PUBLISH_PROPERTY(Panels, &TCustomStatusBar::Panels, &TCustomStatusBar::SetPanels);
PUBLISH_PROPERTY(SimplePanel, &TCustomStatusBar::SimplePanel, &TCustomStatusBar::SetSimplePanel).Default(false);
PUBLISH_PROPERTY(SimpleText, &TCustomStatusBar::SimpleText, &TCustomStatusBar::SetSimpleText);
// True here, so a layout has to mention the grip only to remove it.
PUBLISH_PROPERTY(SizeGrip, &TCustomStatusBar::SizeGrip, &TCustomStatusBar::SetSizeGrip).Default(true);
PUBLISH_PROPERTY(UseSystemFont, &TCustomStatusBar::UseSystemFont, &TCustomStatusBar::SetUseSystemFont)
    .Default(true);
PUBLISH_EVENT(OnDrawPanel);
PUBLISH_EVENT(OnHint);
PUBLISHED_END
