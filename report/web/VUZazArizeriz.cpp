/*
 * Publishes the properties of the web controls, checks the colours and control names assigned to
 * them, draws their design-time previews and hands them to the HTML filter when a report is
 * exported. Controls refer to each other by name, not by pointer, and most name setters look the
 * name up on the report's first band before storing it. A menu collects its options from that same
 * band in Prepare, so this must run before the lists are used. Printing goes through
 * PrintWebControl, which turns the position into pixels and calls the filter's AcceptControl.
 */
#include "report/web/VUZazArizeriz.h"

#include "framework/controls/Dialogs.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"
#include "report/web/QRWebFilt.h"

// The setters below spell some of these class names as strings and compare them with ClassName(),
// so a class renamed here has to be renamed in those strings as well.
IMPLEMENT_CLASS(TQRWebLabel, TQRLabel)
IMPLEMENT_CLASS(TQRWebButton, TQRWebLabel)
IMPLEMENT_CLASS(TQRWebMenu, TQRWebButton)
IMPLEMENT_CLASS(TQRWebMenuOption, TQRWebButton)
IMPLEMENT_CLASS(TQRDropDown, TQRWebLabel)
IMPLEMENT_CLASS(TQRWebDropList, TQRWebLabel)
IMPLEMENT_CLASS(TQRWebData, TQRWebLabel)
IMPLEMENT_CLASS(TQRWebInput, TQRPrintable)
IMPLEMENT_CLASS(TQRWebCheckBox, TQRPCheckBox)
IMPLEMENT_CLASS(TQRWebCanvas, TQRPrintable)
IMPLEMENT_CLASS(TQRWebImage, TQRImage)
IMPLEMENT_CLASS(TQRWebNavControl, TQRPrintable)
IMPLEMENT_CLASS(TQRReportFrame, TQRWebNavControl)
IMPLEMENT_CLASS(TQRWebFinder, TQRWebNavControl)
IMPLEMENT_CLASS(TQRWebIndex, TQRWebNavControl)
IMPLEMENT_CLASS(TQRWebPageExtractor, TQRWebNavControl)
IMPLEMENT_CLASS(TQRWebPageSelect, TQRWebNavControl)
IMPLEMENT_CLASS(TQRWebTabs, TQRWebNavControl)
IMPLEMENT_CLASS(TQRWebSplitter, TQRShape)
IMPLEMENT_CLASS(TQRWebCrossTab, TQRWebNavControl)

#define KEZ_STYLING(C)                              \
  P.Field("WebCursor", &C::WebCursor);               \
  P.Field("BorderStyle", &C::BorderStyle);           \
  P.Field("BorderColor", &C::BorderColor);           \
  P.Field("BorderWidth", &C::WebBorderWidth);           \
  P.Field("BorderPixelWidth", &C::BorderPixelWidth);

PUBLISHED_BEGIN(TQRWebLabel)
  P.Property("QRWebColor", &TQRWebLabel::QRWebColor, &TQRWebLabel::SetQRWebColor);
  P.Property("QRWebFlashColor", &TQRWebLabel::QRWebFlashColor, &TQRWebLabel::SetQRWebFlashColor);
  // A Field entry names the member directly, while a Property entry goes through its setter. A
  // value that needs a check or updates a second member, such as QRWebColor, must therefore stay a
  // Property.
  P.Field("CaptionIsHtml", &TQRWebLabel::CaptionIsHtml);
  P.Property("WebStyle", &TQRWebLabel::WebStyle, &TQRWebLabel::SetWebStyle);
  // The styling block publishes WebBorderWidth under the name "BorderWidth". That is the thin,
  // medium or thick choice, which a BorderPixelWidth of 1 or more overrides in BorderText.
  KEZ_STYLING(TQRWebLabel)
  P.Field("RoundedCorners", &TQRWebLabel::RoundedCorners);
  P.Field("UseShadow", &TQRWebLabel::UseShadow);
  P.Field("CornerRadius", &TQRWebLabel::CornerRadius);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebButton)
  P.Property("ClickScript", &TQRWebButton::ClickScript, &TQRWebButton::SetClickScript);
  P.Property("FlashColor", &TQRWebButton::FlashColor, &TQRWebButton::SetFlashColor);
  P.Field("DrawType", &TQRWebButton::DrawType);
  // The published name "Text" differs from the member name here and in the drop list, check box
  // and splitter. Stored reports would refer to the published name, so the member can be renamed
  // more freely than the string.
  P.Field("Text", &TQRWebButton::ButtonText);
  P.Field("UseHTMLButton", &TQRWebButton::UseHTMLButton);
  P.Property("DisplayControl", &TQRWebButton::DisplayControl, &TQRWebButton::SetDisplayControl);
  P.Property("WebStatusLabel", &TQRWebButton::WebStatusLabel, &TQRWebButton::SetWebStatusLabel);
  P.Property("WebPageLabel", &TQRWebButton::WebPageLabel, &TQRWebButton::SetWebPageLabel);
  P.Property("WebInputName", &TQRWebButton::WebInputName, &TQRWebButton::SetWebInputName);
  P.Field("URLUpImage", &TQRWebButton::URLUpImage);
  P.Field("URLOverImage", &TQRWebButton::URLOverImage);
  P.Field("WebStatusMessage", &TQRWebButton::WebStatusMessage);
  P.Field("ButtonAction", &TQRWebButton::ButtonAction);
  P.Field("RequestURL", &TQRWebButton::RequestURL);
  P.Field("ReportWindowLeft", &TQRWebButton::ReportWindowLeft);
  P.Field("ReportWindowTop", &TQRWebButton::ReportWindowTop);
  P.Field("ReportWindowWidth", &TQRWebButton::ReportWindowWidth);
  P.Field("ReportWindowHeight", &TQRWebButton::ReportWindowHeight);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebMenu)
  P.Field("InheritParentStyle", &TQRWebMenu::InheritParentStyle);
  P.Field("ExpansionPercent", &TQRWebMenu::ExpansionPercent);
  P.Field("DropOnRollover", &TQRWebMenu::DropOnRollover);
  P.Field("ExpandOnClick", &TQRWebMenu::ExpandOnClick);
  // The link between menus is kept on the child alone. The parent finds its entries in Prepare by
  // comparing this value with its own name.
  P.Property("ParentMenu", &TQRWebMenu::ParentMenu, &TQRWebMenu::SetParentMenu);
  P.Field("MenuMode", &TQRWebMenu::MenuMode);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebMenuOption)
  P.Field("InheritParentStyle", &TQRWebMenuOption::InheritParentStyle);
  P.Property("ParentMenu", &TQRWebMenuOption::ParentMenu, &TQRWebMenuOption::SetParentMenu);
PUBLISHED_END

PUBLISHED_BEGIN(TQRDropDown)
  P.Field("DropHeight", &TQRDropDown::DropHeight);
  P.Field("HTMLClosed", &TQRDropDown::HTMLClosed);
  P.Field("HTMLOpen", &TQRDropDown::HTMLOpen);
  P.Field("URLDropdownContent", &TQRDropDown::URLDropdownContent);
  P.Field("DropScrolled", &TQRDropDown::DropScrolled);
  P.Property("FlashColor", &TQRDropDown::FlashColor, &TQRDropDown::SetFlashColor);
  P.Field("DropDownLoadMethod", &TQRDropDown::DropDownLoadMethod);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebDropList)
  P.Property("Items", &TQRWebDropList::Items, &TQRWebDropList::SetItems);
  P.Field("Text", &TQRWebDropList::ListText);
  P.Field("ContentFlashColor", &TQRWebDropList::ContentFlashColor);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebData)
  P.Field("DataType", &TQRWebData::DataType);
  P.Field("UpdateInterval", &TQRWebData::UpdateInterval);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebInput)
  KEZ_STYLING(TQRWebInput)
  P.Field("InitialValue", &TQRWebInput::InitialValue);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebCheckBox)
  P.Field("CheckBoxStyle", &TQRWebCheckBox::CheckBoxStyle);
  P.Field("LeftMargin", &TQRWebCheckBox::LeftMargin);
  P.Field("TopMargin", &TQRWebCheckBox::TopMargin);
  // "Text" is the caption for the unchecked state and is also the one Paint shows in the designer.
  P.Field("Text", &TQRWebCheckBox::UncheckedText);
  P.Field("CheckedText", &TQRWebCheckBox::CheckedText);
  P.Field("URLCheckedImage", &TQRWebCheckBox::URLCheckedImage);
  P.Field("URLUnCheckedImage", &TQRWebCheckBox::URLUnCheckedImage);
  P.Field("DesignBMPFile", &TQRWebCheckBox::DesignBMPFile);
  KEZ_STYLING(TQRWebCheckBox)
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebCanvas)
  P.Property("RenderCode", &TQRWebCanvas::RenderCode, &TQRWebCanvas::SetRenderCode);
  KEZ_STYLING(TQRWebCanvas)
PUBLISHED_END

PUBLISHED_BEGIN(TQRReportFrame)
  P.Field("RoundedCorners", &TQRReportFrame::RoundedCorners);
  P.Field("UseShadow", &TQRReportFrame::UseShadow);
  P.Field("CornerRadius", &TQRReportFrame::CornerRadius);
  P.Field("MinimumWidth", &TQRReportFrame::MinimumWidth);
  P.Field("MinimumHeight", &TQRReportFrame::MinimumHeight);
  P.Field("RequestURL", &TQRReportFrame::RequestURL);
  P.Field("IndexKeyname", &TQRReportFrame::IndexKeyname);
  P.Property("ContentFrame", &TQRReportFrame::ContentFrame, &TQRReportFrame::SetContentFrame);
  P.Field("AutoLoad", &TQRReportFrame::AutoLoad);
  KEZ_STYLING(TQRReportFrame)
  P.Field("FrameMode", &TQRReportFrame::FrameMode);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebFinder)
  P.Field("CheckBoxStyle", &TQRWebFinder::CheckBoxStyle);
  P.Field("NoTextErrorMsg", &TQRWebFinder::NoTextErrorMsg);
  // The finder reaches its partners by control name. These setters go through a check against the
  // band, so a partner should be placed before its name is entered in the designer.
  P.Property("TargetFrame", &TQRWebFinder::TargetFrame, &TQRWebFinder::SetTargetFrame);
  P.Property("SearchButton", &TQRWebFinder::SearchButton, &TQRWebFinder::SetSearchButton);
  P.Property("NextButton", &TQRWebFinder::NextButton, &TQRWebFinder::SetNextButton);
  P.Property("SearchCaseCheck", &TQRWebFinder::SearchCaseCheck, &TQRWebFinder::SetSearchCaseCheck);
  P.Property("SearchWordCheck", &TQRWebFinder::SearchWordCheck, &TQRWebFinder::SetSearchWordCheck);
  P.Property("SearchJumpCheck", &TQRWebFinder::SearchJumpCheck, &TQRWebFinder::SetSearchJumpCheck);
  P.Property("SearchInput", &TQRWebFinder::SearchInput, &TQRWebFinder::SetSearchInput);
  P.Property("SearchLabel", &TQRWebFinder::SearchLabel, &TQRWebFinder::SetSearchLabel);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebIndex)
  P.Property("ContentFrame", &TQRWebIndex::ContentFrame, &TQRWebIndex::SetContentFrame);
  P.Property("IndexFrame", &TQRWebIndex::IndexFrame, &TQRWebIndex::SetIndexFrame);
  P.Property("IndexButton", &TQRWebIndex::IndexButton, &TQRWebIndex::SetIndexButton);
  P.Field("IndexControl", &TQRWebIndex::IndexControl);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebPageExtractor)
  P.Property("ContentFrame", &TQRWebPageExtractor::ContentFrame, &TQRWebPageExtractor::SetContentFrame);
  P.Property("DisplayFrame", &TQRWebPageExtractor::DisplayFrame, &TQRWebPageExtractor::SetDisplayFrame);
  P.Property("SelectButton", &TQRWebPageExtractor::SelectButton, &TQRWebPageExtractor::SetSelectButton);
  P.Property("PageInput", &TQRWebPageExtractor::PageInput, &TQRWebPageExtractor::SetPageInput);
  P.Property("PageLabel", &TQRWebPageExtractor::PageLabel, &TQRWebPageExtractor::SetPageLabel);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebPageSelect)
  P.Property("TargetFrame", &TQRWebPageSelect::TargetFrame, &TQRWebPageSelect::SetTargetFrame);
  P.Property("PageButton", &TQRWebPageSelect::PageButton, &TQRWebPageSelect::SetPageButton);
  P.Property("PageInput", &TQRWebPageSelect::PageInput, &TQRWebPageSelect::SetPageInput);
  P.Property("WebPageLabel", &TQRWebPageSelect::WebPageLabel, &TQRWebPageSelect::SetWebPageLabel);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebTabs)
  P.Property("SelectedColor", &TQRWebTabs::SelectedColor, &TQRWebTabs::SetSelectedColor);
  P.Property("SelectedFontColor", &TQRWebTabs::SelectedFontColor, &TQRWebTabs::SetSelectedFontColor);
  P.Field("InitialTab", &TQRWebTabs::InitialTab);
  // Holds a list of button names, separated by commas or by spaces, and is checked name by name.
  P.Property("TabButtons", &TQRWebTabs::TabButtons, &TQRWebTabs::SetTabButtons);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebSplitter)
  P.Field("PositionMax", &TQRWebSplitter::PositionMax);
  P.Field("PositionMin", &TQRWebSplitter::PositionMin);
  KEZ_STYLING(TQRWebSplitter)
  P.Field("ActionMode", &TQRWebSplitter::ActionMode);
  P.Field("TopSplitterName", &TQRWebSplitter::TopSplitterName);
  // The splitter's frame and label names are plain fields, so unlike the names on the buttons they
  // are stored without a lookup.
  P.Field("LeftFrame", &TQRWebSplitter::LeftFrame);
  P.Field("RightFrame", &TQRWebSplitter::RightFrame);
  P.Field("Text", &TQRWebSplitter::SplitterText);
  P.Field("TextClosed", &TQRWebSplitter::TextClosed);
  P.Property("QRWebColor", &TQRWebSplitter::QRWebColor, &TQRWebSplitter::SetQRWebColor);
  P.Field("FlashColor", &TQRWebSplitter::FlashColor);
  P.Field("WebStatusMessage", &TQRWebSplitter::WebStatusMessage);
  P.Field("WebStatusLabel", &TQRWebSplitter::WebStatusLabel);
  P.Field("InitialState", &TQRWebSplitter::InitialState);
  P.Field("Direction", &TQRWebSplitter::Direction);
PUBLISHED_END

PUBLISHED_BEGIN(TQRWebCrossTab)
  P.Property("DataFieldInput", &TQRWebCrossTab::DataFieldInput, &TQRWebCrossTab::SetDataFieldInput);
  P.Property("ContentFrame", &TQRWebCrossTab::ContentFrame, &TQRWebCrossTab::SetContentFrame);
  P.Property("DisplayFrame", &TQRWebCrossTab::DisplayFrame, &TQRWebCrossTab::SetDisplayFrame);
  P.Property("XTabButton", &TQRWebCrossTab::XTabButton, &TQRWebCrossTab::SetXTabButton);
  P.Field("RowField", &TQRWebCrossTab::RowField);
  P.Field("ColumnField", &TQRWebCrossTab::ColumnField);
  P.Field("DataVariable", &TQRWebCrossTab::DataVariable);
  P.Field("DisplayTablename", &TQRWebCrossTab::DisplayTablename);
  P.Field("XTabTitle", &TQRWebCrossTab::XTabTitle);
  P.Field("DoRowTotals", &TQRWebCrossTab::DoRowTotals);
  P.Field("DoColumnTotals", &TQRWebCrossTab::DoColumnTotals);
  P.Field("UseDataVarInput", &TQRWebCrossTab::UseDataVarInput);
  // The cross tab does not use the shared styling block: its BorderColor and BorderWidth are
  // members of its own, so changes to TQRWebStyling do not reach them.
  P.Field("BorderColor", &TQRWebCrossTab::BorderColor);
  P.Field("HeadingColor", &TQRWebCrossTab::HeadingColor);
  P.Field("HeadingBackground", &TQRWebCrossTab::HeadingBackground);
  P.Field("CellColor", &TQRWebCrossTab::CellColor);
  P.Field("CellBackground", &TQRWebCrossTab::CellBackground);
  P.Field("BorderWidth", &TQRWebCrossTab::BorderWidth);
  P.Field("FontSize", &TQRWebCrossTab::FontSize);
  P.Field("RowHeight", &TQRWebCrossTab::RowHeight);
  P.Field("Padding", &TQRWebCrossTab::Padding);
  P.Field("TableOffsetX", &TQRWebCrossTab::TableOffsetX);
  P.Field("TableOffsetY", &TQRWebCrossTab::TableOffsetY);
PUBLISHED_END

#undef KEZ_STYLING

// ---- shared ---------------------------------------------------------------------------------------------------

String TQRWebStyling::CursorWord() const {
  // WebCursor is used directly as the index, so the words must stay in the order of its
  // enumeration and a new cursor value needs its word at the same position. There is no range
  // check; the value must lie between 0 and 19.
  static const char* const Words[] = {"default",   "auto",      "crosshair", "e-resize",  "grab",
                                      "help",      "move",      "n-resize",  "ne-resize", "nw-resize",
                                      "pointer",   "progress",  "s-resize",  "se-resize", "sw-resize",
                                      "text",      "w-resize",  "wait",      "not-allowed", "no-drop"};
  return QString::fromLatin1(Words[WebCursor]);
}

// Indexed by BorderStyle in the same way as the cursor words: twelve entries in enumeration order,
// with "none" first.
String TQRWebStyling::BorderStyleWord() const {
  static const char* const Words[] = {"none",  "hidden", "dotted", "dashed", "solid",   "double",
                                      "groove", "ridge", "inset",  "outset", "initial", "inherit"};
  return QString::fromLatin1(Words[BorderStyle]);
}

// Builds three complete style rules, each ended by a semicolon, so that more rules can follow
// directly. A solid red border with BorderPixelWidth 3 gives
// "border-style:solid;border-color:#ff0000;border-width:3px;". With BorderPixelWidth 0 the last
// rule carries the width word instead.
String TQRWebStyling::BorderText() const {
  static const char* const Widths[] = {"thin", "medium", "thick"};
  return QStringLiteral("border-style:") + BorderStyleWord() + QStringLiteral(";border-color:") +
         ColorToHTML(BorderColor) + QStringLiteral(";border-width:") +
         (BorderPixelWidth >= 1 ? QString::number(BorderPixelWidth) + QStringLiteral("px;")
                                : QString::fromLatin1(Widths[WebBorderWidth]) + QStringLiteral(";"));
}

// Gives the designer's pen the width that BorderText describes: the pixel width when it is above
// zero, otherwise 1, 3 or 5 pixels for thin, medium and thick.
Integer TQRWebStyling::DesignPenWidth() const {
  if (BorderPixelWidth > 0) return BorderPixelWidth;
  return WebBorderWidth == b_thin ? 1 : WebBorderWidth == b_medium ? 3 : 5;
}

// Searches the direct children of the report's first control, which must be a window control such
// as a band; controls on other bands are not found. The class name has to match exactly, so a
// TQRWebButton does not count as a "TQRWebLabel" although it derives from it. Without a report, a
// band or a match the result is null.
TControl* FindWebControl(TCustomVadidOro* Report, const String& ClassName, const String& Name) {
  if (!Report || Report->ControlCount() == 0) return nullptr;
  auto* Band = dynamic_cast<TWinControl*>(Report->Controls(0));
  if (!Band) return nullptr;
  for (Integer i = 0; i < Band->ControlCount(); ++i) {
    TControl* C = Band->Controls(i);
    if (C->ClassName() == ClassName && C->Name() == Name) return C;
  }
  return nullptr;
}

// One comma anywhere makes the comma the separator for the whole text; otherwise it is the space.
// "A1 A2" and "A1,A2" both give two names, but in "A1 A2,A3" the first entry is "A1 A2".
void SplitNames(const String& Value, TStrings* Out) {
  const String V = Value.trimmed();
  SplitStringToList(V, V.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(' '), Out);
}

// Web controls have no paper output through this path: it returns unless the report is exporting,
// has a printer and uses the HTML filter. Other export filters therefore get nothing from it
// either.
void PrintWebControl(TQRPrintable* C, Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = C->ParentReport();
  if (!R || !R->Exporting() || !R->QRPrinter()) return;
  auto* F = dynamic_cast<TQRGHTMLDocumentFilter*>(R->ExportFilter());
  if (!F) return;
  // The band's offset is added in report units first, and the printer then converts the sum into
  // the pixels that AcceptControl expects.
  F->AcceptControl(C, R->QRPrinter()->XPos(C->Size()->Left() + OfsX), R->QRPrinter()->YPos(C->Size()->Top() + OfsY));
}

namespace {
bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool IsLoading(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
// Starts with the control itself and climbs through the parents. A control that has not been
// placed on a report gives null, and the name checks then refuse any name that is not blank.
TCustomVadidOro* ReportOf(TControl* C) {
  for (TControl* P = C; P; P = P->Parent())
    if (auto* R = dynamic_cast<TCustomVadidOro*>(P)) return R;
  return nullptr;
}
// A blank name is accepted, which is how a link is cleared. With CheckLoading false, names are
// also accepted while the component is loading, when the control they refer to may not have been
// created yet; with true the lookup takes place even then.
bool NameOk(TControl* Self, const String& Value, std::initializer_list<const char*> Classes, bool CheckLoading) {
  if ((!CheckLoading && IsLoading(Self)) || Value.trimmed().isEmpty()) return true;
  for (const char* Cls : Classes)
    if (FindWebControl(ReportOf(Self), QString::fromLatin1(Cls), Value)) return true;
  return false;
}
// Checks a list of names; the first missing one is told with Message and the list refused.
bool NamesOk(TControl* Self, const String& Value, std::initializer_list<const char*> Classes, const String& Message) {
  // A list being loaded is taken as it stands, since its controls may still be on their way and a
  // message for each would interrupt loading.
  if (IsLoading(Self)) return true;
  TStringList Names;
  SplitNames(Value, &Names);
  for (Integer i = 0; i < Names.Count(); ++i)
    if (!NameOk(Self, Names.Strings(i), Classes, true)) {
      // Message must start with the closing quote. The name Edit9 with the text from
      // SetWebInputName reads "'Edit9' is not a WebInput or Dropdown control name".
      ShowMessage(QStringLiteral("'") + Names.Strings(i) + Message);
      return false;
    }
  return true;
}
}  // namespace

// ---- label family -------------------------------------------------------------------------------------------

TQRWebLabel::TQRWebLabel(TComponent* AOwner)
    : TQRLabel(AOwner), FWebStyle(new TStringList()), FClickScript(new TStringList()) {
  // The box keeps the size drawn in the designer instead of following the caption, which leaves
  // room for the alignment and the border.
  SetAutoSize(false);
}

// Keeps the web text and the control's own colour in step. A value such as "#EEE" or "E0E0E0" is
// not "#" plus six digits and leaves both unchanged, without a message.
void TQRWebLabel::SetQRWebColor(const String& Value) {
  if (!IsWebColor(Value)) return;
  FQRWebColor = Value;
  SetColor(WebColorToColor(Value));
}

// The same pairing for the flash colour: the text and FFlashColor change together or not at all.
void TQRWebLabel::SetQRWebFlashColor(const String& Value) {
  if (!IsWebColor(Value)) return;
  FQRWebFlashColor = Value;
  FFlashColor = WebColorToColor(Value);
}

void TQRWebLabel::Print(Integer OfsX, Integer OfsY) { PrintWebControl(this, OfsX, OfsY); }

// A preview for the designer. At run time it draws nothing, because the visible element is written
// by the HTML filter.
void TQRWebLabel::Paint() {
  if (!Designing(this)) return;
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(ClientRect());
  Integer PW = 0;
  if (BorderStyle != b_none) {
    PW = BorderPixelWidth > 0 ? BorderPixelWidth : 1;
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(BorderColor);
    C->Pen()->SetWidth(PW);
    // The border is drawn with an empty brush, as a solid one would paint over the background
    // filled just before.
    C->Brush()->SetStyle(bsClear);
    if (RoundedCorners) {
      // RoundRect takes the width and height of the corner ellipse, not its radius, hence the
      // doubling: a radius of 8 gives 16.
      const Integer Rad = Integer(Round(CornerRadius * 2.0));
      C->RoundRect(PW, PW, Width() - PW, Height() - PW, Rad, Rad);
    } else {
      C->Rectangle(PW, PW, Width() - PW, Height() - PW);
    }
  }
  C->Font()->Assign(Font());
  C->Brush()->SetStyle(bsClear);
  const Integer TW = C->TextWidth(Caption()), TH = C->TextHeight(Caption());
  // Left and top alignment are the starting case, one pixel inside the border. For a width of 100,
  // a text of 40 and a border of 2, right alignment gives X = 58 and centring gives X = 29.
  Integer X = PW + 1, Y = PW + 1;
  if (Alignment() == taRightJustify) X = Width() - TW - PW;
  else if (Alignment() == taCenter) X = (Width() - TW - PW) / 2;
  if (VerticalAlignment() == tlBottom) Y = Height() - TH - PW;
  else if (VerticalAlignment() == tlCenter) Y = (Height() - TH - PW) / 2;
  C->TextOut(X, Y, Caption());
}

TQRWebButton::TQRWebButton(TComponent* AOwner) : TQRWebLabel(AOwner) {
  SetAlignment(taCenter);
  SetVerticalAlignment(tlCenter);
  // Set through the setters rather than the members so that the text and the colour value agree
  // from the start. Face and flash colour begin equal.
  SetQRWebColor(QStringLiteral("#E0E0E0"));
  SetQRWebFlashColor(QStringLiteral("#E0E0E0"));
}

// Makes the same decision as NameOk with loading skipped, for a single class. The const_cast is
// needed because ReportOf takes a plain pointer; the control is not changed.
bool TQRWebButton::CheckedName(const String& Value, const String& ClassName) const {
  if (IsLoading(this) || Value.trimmed().isEmpty()) return true;
  return FindWebControl(ReportOf(const_cast<TQRWebButton*>(this)), ClassName, Value) != nullptr;
}

// A name that is not a TQRReportFrame on the first band is dropped silently and the previous one
// stays.
void TQRWebButton::SetDisplayControl(const String& Value) {
  if (CheckedName(Value, QStringLiteral("TQRReportFrame"))) FDisplayControl = Value;
}
void TQRWebButton::SetWebStatusLabel(const String& Value) {
  if (CheckedName(Value, QStringLiteral("TQRWebLabel"))) FWebStatusLabel = Value;
}
void TQRWebButton::SetWebPageLabel(const String& Value) {
  if (CheckedName(Value, QStringLiteral("TQRWebLabel"))) FWebPageLabel = Value;
}
// Accepts several names, which may mix inputs and drop lists. One wrong name refuses the whole
// list, so a partly valid list is never stored.
void TQRWebButton::SetWebInputName(const String& Value) {
  if (NamesOk(this, Value, {"TQRWebInput", "TQRWebDropList"},
              QStringLiteral("' is not a WebInput or Dropdown control name")))
    FWebInputName = Value;
}

// Only a control whose class is exactly TQRWebMenu can be a parent; a refused name leaves the old
// parent in place.
void TQRWebMenu::SetParentMenu(const String& Value) {
  if (NameOk(this, Value, {"TQRWebMenu"}, true)) FParentMenu = Value;
}

void TQRWebMenuOption::SetParentMenu(const String& Value) {
  if (NameOk(this, Value, {"TQRWebMenu"}, true)) FParentMenu = Value;
}

// Rebuilds the lists of child entries from the band, in the order of the band's controls. For menu
// M1 with option O1 followed by submenu M2, FOptions becomes "O1,M2," and FSubMenus "M2,". Each
// name is followed by a comma, the last one too, so code that splits the lists has to expect an
// empty tail.
void TQRWebMenu::Prepare() {
  TQRWebButton::Prepare();
  // Without clearing, a second run of the report would add every entry again.
  FOptions.clear();
  FSubMenus.clear();
  TCustomVadidOro* R = ReportOf(this);
  if (!R || R->ControlCount() == 0) return;
  auto* Band = dynamic_cast<TWinControl*>(R->Controls(0));
  for (Integer i = 0; Band && i < Band->ControlCount(); ++i) {
    TControl* C = Band->Controls(i);
    // A submenu goes into both lists: it is an entry of this menu and also opens a menu of its
    // own. Menus and options are sibling classes, so a control matches at most one of the two
    // branches.
    if (auto* M = dynamic_cast<TQRWebMenu*>(C); M && M->ParentMenu() == Name()) {
      FOptions += M->Name() + QStringLiteral(",");
      FSubMenus += M->Name() + QStringLiteral(",");
    } else if (auto* O = dynamic_cast<TQRWebMenuOption*>(C); O && O->ParentMenu() == Name()) {
      FOptions += O->Name() + QStringLiteral(",");
    }
  }
}

// ---- input, check box, canvas ------------------------------------------------------------------------------

TQRWebInput::TQRWebInput(TComponent* AOwner) : TQRPrintable(AOwner) {
  FFrame->SetDrawTop(true);
  FFrame->SetDrawBottom(true);
  FFrame->SetDrawLeft(true);
  FFrame->SetDrawRight(true);
}

void TQRWebInput::Print(Integer OfsX, Integer OfsY) { PrintWebControl(this, OfsX, OfsY); }

void TQRWebInput::Paint() {
  if (!Designing(this)) return;
  TQRPrintable::Paint();
  TCanvas* C = Canvas();
  // An empty brush keeps the rectangle from covering what the inherited Paint has drawn.
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(BorderColor);
  C->Pen()->SetWidth(DesignPenWidth());
  C->Rectangle(0, 0, Width(), Height());
  C->TextOut(5, 5, Name());
}

void TQRWebCheckBox::Print(Integer OfsX, Integer OfsY) { PrintWebControl(this, OfsX, OfsY); }

// Unlike the other previews this one has no design-time test, so it draws whenever it is called.
void TQRWebCheckBox::Paint() {
  TCanvas* C = Canvas();
  C->SetPen(Pen());
  C->SetBrush(Brush());
  C->Font()->Assign(Font());
  const TRect R = ClientRect();
  C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  // Marks off a square at the right end for the box: on a control 100 wide and 20 high the line
  // stands at x = 80.
  if (CheckBoxStyle == cbHtml) {
    C->MoveTo(R.Right - R.Height(), R.Top);
    C->LineTo(R.Right - R.Height(), R.Bottom);
  }
  if (CheckBoxStyle != cbImage) {
    C->TextOut(R.Left + 4, R.Top + 2, UncheckedText);
    return;
  }
  // DesignBMPFile is a local picture for the preview, separate from the two image URLs. If it is
  // missing or fails to load, control falls through to the "Not found" text, so the designer still
  // shows which file was meant.
  if (FileExists(DesignBMPFile)) {
    try {
      TPicture Pic;
      Pic.LoadFromFile(DesignBMPFile);
      C->Draw(0, 0, Pic.Graphic());
      return;
    } catch (const Exception&) {
      // A picture that does not load is shown as missing.
    }
  }
  C->TextOut(R.Left + 4, R.Top + 2, QStringLiteral("Not found ") + DesignBMPFile);
}

TQRWebCanvas::TQRWebCanvas(TComponent* AOwner) : TQRPrintable(AOwner), FRenderCode(new TStringList()) {}

void TQRWebCanvas::Print(Integer OfsX, Integer OfsY) { PrintWebControl(this, OfsX, OfsY); }

void TQRWebCanvas::Paint() {
  if (!Designing(this)) return;
  TQRPrintable::Paint();
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Rectangle(0, 0, Width(), Height());
  Canvas()->TextOut(10, 10, Name());
}

// ---- navigation controls ----------------------------------------------------------------------------------

void TQRWebNavControl::Paint() {
  // The common preview of the navigation controls, an outline with the control's name.
  // TQRReportFrame replaces it to show its border settings.
  if (!Designing(this)) return;
  TQRPrintable::Paint();
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Rectangle(0, 0, Width(), Height());
  Canvas()->TextOut(10, 10, Name());
}

// Field is the calling setter's own member, changed only when the name passes. While loading the
// name is stored unchecked, so the order of the controls in a stored report does not matter.
void TQRWebNavControl::SetCheckedName(String& Field, const String& Value, std::initializer_list<const char*> Classes) {
  if (NameOk(this, Value, Classes, false)) Field = Value;
}

TQRReportFrame::TQRReportFrame(TComponent* AOwner) : TQRWebNavControl(AOwner), WebStyle(new TStringList()) {}

void TQRReportFrame::Paint() {
  if (!Designing(this)) return;
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(BorderColor);
  C->Pen()->SetWidth(DesignPenWidth());
  if (RoundedCorners) {
    // As in the label, RoundRect expects the size of the corner ellipse; here a radius of 10 gives
    // 18.
    const Integer Rad = Integer(Round(CornerRadius * 1.8));
    C->RoundRect(0, 0, Width(), Height(), Rad, Rad);
  } else {
    C->Rectangle(0, 0, Width(), Height());
  }
  C->TextOut(10, 10, Name());
}

// Tab colours are kept as web text alone, with no TColor beside them. Invalid text leaves the
// former colour in place.
void TQRWebTabs::SetSelectedColor(const String& Value) {
  if (IsWebColor(Value)) FSelectedColor = Value;
}
void TQRWebTabs::SetSelectedFontColor(const String& Value) {
  if (IsWebColor(Value)) FSelectedFontColor = Value;
}
// Each name must belong to a plain TQRWebButton; menus and menu options are refused although they
// derive from it. An accepted list is stored as typed, separators included.
void TQRWebTabs::SetTabButtons(const String& Value) {
  if (NamesOk(this, Value, {"TQRWebButton"}, QStringLiteral("' is not a TQRWebButton control name")))
    FTabButtons = Value;
}

TQRWebSplitter::TQRWebSplitter(TComponent* AOwner) : TQRShape(AOwner) {
  SetShape(qrsRectangle);
  Pen()->SetStyle(psSolid);
  Brush()->SetStyle(bsSolid);
  SetQRWebColor(QStringLiteral("#FFFFFF"));
}

// Pen and brush get the same colour, so the bar appears as one solid area without a visible
// outline.
void TQRWebSplitter::SetQRWebColor(const String& Value) {
  if (!IsWebColor(Value)) return;
  FQRWebColor = Value;
  Brush()->SetColor(WebColorToColor(Value));
  Pen()->SetColor(WebColorToColor(Value));
}

// The inherited shape, pen style and brush style can be changed from outside, so they are set
// again before each drawing to keep the bar a filled rectangle. The colours stay as they were set.
void TQRWebSplitter::Paint() {
  SetShape(qrsRectangle);
  Pen()->SetStyle(psSolid);
  Brush()->SetStyle(bsSolid);
  TQRShape::Paint();
}
