// The HTML filter's writing of web printables: each control's element and the script functions it adds
// to the page. Designer texts reach the page escaped for their place; names are component names.
#include "framework/controls/Dialogs.h"
#include "framework/rtl/Math.h"
#include "report/web/QRWebFilt.h"
#include "report/web/VUZazArizeriz.h"

namespace {

// Turns a whole number into plain decimal digits with no separators, so the result can be joined
// into CSS lengths, script numbers and generated variable names alike. The unit, such as px or pt,
// is added by the caller.
String Num(Int64 V) { return QString::number(V); }
// Builds a complete script string literal: the text goes through JSString and gets its surrounding
// quotes here, so callers must not add quotes of their own. Texts that become values in a script
// go through Q, while component names that form function or variable names are joined bare.
String Q(const String& S) { return QStringLiteral("\"") + JSString(S) + QStringLiteral("\""); }
// Writes the control's class name into a data-cont attribute, with a blank on both sides so it can
// stand between other attributes. The splitter scripts compare this value with "TQRReportFrame"
// and "TQRWebButton" to decide what to resize, so its text must stay the exact class name.
String DataCont(TControl* C) { return QStringLiteral(" data-cont=\"") + C->ClassName() + QStringLiteral("\" "); }

// Maps an alignment to its CSS word. Right and centre are tested by name; whatever else comes in
// falls through to "left".
String AlignWord(TAlignment A) {
  return A == taRightJustify ? QStringLiteral("right") : A == taCenter ? QStringLiteral("center") : QStringLiteral("left");
}

// Tells whoever runs the export about a control that is not set up completely. The dialog appears
// while the document is being written; nothing of it enters the page.
void Message(const String& Text) { ShowMessage(Text); }

// The rounded-corner rule of a control (the radius raised to at least 5).
void RoundedRule(TQRGHTMLDocumentFilter* F, const String& Name, Integer& Radius, bool Shadow) {
  // Radius is a reference to the control's own property, so the raised value is stored back in the
  // control: a CornerRadius of 3 becomes 5 and stays 5 after the export.
  if (Radius < 5) Radius = 5;
  // The rule is addressed by element id and is left open after the last radius number. The two
  // branches below each supply the missing "px;" and the closing brace, so text added here must
  // keep that number at the end.
  String Rule = QStringLiteral("#") + Name + QStringLiteral("{border: 8px solid #666;\t-webkit-border-radius: ") +
                Num(Radius) + QStringLiteral("px; -moz-border-radius: ") + Num(Radius) +
                QStringLiteral("px;border-radius: ") + Num(Radius);
  if (Shadow)
    Rule += QStringLiteral(
        "px;-webkit-box-shadow: 2px 2px 4px #888;-moz-box-shadow: 2px 2px 4px #888;\tbox-shadow: 2px 2px 4px #888;}");
  else
    Rule += QStringLiteral("px;}");
  F->AddStyle(Rule);
}

// Carries the filter and the once-per-control decision through the helpers, so that they need not
// test it themselves. A control may be printed many times: its element is written on each print,
// while its functions and load statements are added when Scripts is true. Without this a repeated
// control would define its functions again and register its listeners twice.
struct TScriptWriter {
  TQRGHTMLDocumentFilter* F;
  bool Scripts;  // this control's scripts are not yet in the document
  void S(const String& Line) {
    if (Scripts) F->AddScript(Line);
  }
  // Load statements go to their own list, apart from the function definitions. Many of them look
  // an element up by id and use the result at once, so that element must exist by the time they
  // run.
  void Load(const String& Line) {
    if (Scripts) F->AddLoadStatement(Line);
  }
  // Unlike S and Load this ignores Scripts, because each printed copy of a control needs its own
  // element.
  void Line(const String& L) { F->WriteLine(L); }
};

// Produces the load statement that attaches the handler written by MouseMoveFunction. The two must
// be emitted for the same name: with the function absent, the statement would refer to an
// undefined name and stop with an error when it runs.
String MouseMoveLoad(const String& N) {
  return QStringLiteral("   document.getElementById(") + Q(N) + QStringLiteral(").addEventListener(\"mousemove\", ") + N +
         QStringLiteral("mousemove);");
}
// The handler does nothing but stop the event from bubbling up to the document. Main menus and
// drop lists register a document-wide mousemove listener that closes them, so without this handler
// they would close as soon as the mouse moved over their own entries.
String MouseMoveFunction(const String& N) {
  return QStringLiteral("function ") + N + QStringLiteral("mousemove(e){ e=e || window.event; e.stopPropagation();}");
}

// "Page n" navigation of the first/prev/next/last buttons and the page selector.
void PagesOrReturn(TScriptWriter& W, const String& PageLabel) {
  // Gives getDivContents a chance to find the pages before the count is tested a second time. If
  // it is still 0 the click ends with a status text. These lines are part of a function body, so
  // the caller must already have opened the function; code that follows may rely on at least one
  // page when it indexes plist.
  W.S(QStringLiteral("  if(Target_num_pages==0){getDivContents();}"));
  W.S(QStringLiteral("  if(Target_num_pages==0){setStatus(") + Q(PageLabel) +
      QStringLiteral(", \"No pages loaded\");return 0;}"));
}

// ---- buttons ----------------------------------------------------------------------------------------------------

void HoverFunctions(TScriptWriter& W, TQRWebButton* B, const String& Hint) {
  const String N = B->Name();
  // The idle and flash colours become page variables named after the button. The BC one is also
  // read by the reset function that TabsScript writes, so it is needed even for a button whose own
  // hover functions do not use it.
  W.S(QStringLiteral("var ") + N + QStringLiteral("BC=") + Q(ColorToHTML(B->Color())) + QStringLiteral(";"));
  W.S(QStringLiteral("var ") + N + QStringLiteral("FC=") + Q(ColorToHTML(B->FlashColor())) + QStringLiteral(";"));
  const String El = QStringLiteral("  document.getElementById(") + Q(N) + QStringLiteral(")");
  // Two passes write the pair of functions: 1 gives MouseEnter, 0 gives MouseLeave. Both are
  // written even when their bodies stay empty, because the element's attributes call them by name.
  for (int Enter = 1; Enter >= 0; --Enter) {
    W.S(QStringLiteral("function ") + N + (Enter ? QStringLiteral("MouseEnter(){") : QStringLiteral("MouseLeave(){")));
    // A real HTML button keeps the look the browser gives it, so its colours and images are left
    // alone; the status text and the hint below still apply to it.
    if (!B->UseHTMLButton) {
      // Each state chooses for itself between image and colour. A button with an over image but no
      // up image shows the image on entering and sets its background colour on leaving.
      const String Url = Enter ? B->URLOverImage : B->URLUpImage;
      if (!Url.isEmpty())
        W.S(El + QStringLiteral(".style.background=") + Q(QStringLiteral("url(") + Url + QStringLiteral(")")) +
            QStringLiteral(";"));
      else
        W.S(El + QStringLiteral(".style.backgroundColor=") + N + (Enter ? QStringLiteral("FC;") : QStringLiteral("BC;")));
    }
    // On leaving, the message is an empty text, which clears the label that was filled on
    // entering. With a blank label name no status call is written.
    if (!B->WebStatusLabel().trimmed().isEmpty())
      W.S(QStringLiteral("  setStatus(") + Q(B->WebStatusLabel()) + QStringLiteral(",") +
          Q(Enter ? B->WebStatusMessage : String()) + QStringLiteral(");"));
    if (!Hint.trimmed().isEmpty())
      W.S(Enter ? QStringLiteral(" showHint(") + Q(N) + QStringLiteral(",") + Q(Hint) + QStringLiteral(");")
                : QStringLiteral(" hideHint();"));
    W.S(QStringLiteral("}"));
  }
}

// Writes the hover functions first and then the Click function that suits the button's action.
// ParentMenu is empty for an ordinary button; a menu option passes the name of its menu, so that
// choosing the option also closes the menu. Where a required setting is blank, a message is shown
// and the Click function is left out.
void ButtonScript(TScriptWriter& W, TQRWebButton* B, const String& ParentMenu) {
  const String N = B->Name();
  HoverFunctions(W, B, B->Hint());
  // For an option of a menu named Menu1 this holds "   Menu1CloseParent();", a function that
  // MenuScript writes. Tail puts it at the end of the click body, after the action itself.
  const String Close = ParentMenu.isEmpty() ? String() : QStringLiteral("   ") + ParentMenu + QStringLiteral("CloseParent();");
  const String PageLabel = B->WebPageLabel();
  // Head and Tail must be used as a pair: Head opens the Click function and Tail adds the menu
  // closing line, if there is one, and the final brace. A case that writes only one of them leaves
  // the braces of the whole script unbalanced.
  auto Head = [&] { W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){")); };
  auto Tail = [&] {
    if (!Close.isEmpty()) W.S(Close);
    W.S(QStringLiteral("}"));
  };
  switch (B->ButtonAction) {
    case null:
      return;
    case scripted:
      // The designer's lines are copied unchanged and without Head or Tail. They must therefore
      // contain the complete function, named as the element's onclick attribute expects: the
      // button's name followed by Click.
      for (Integer i = 0; i < B->ClickScript()->Count(); ++i) W.S(B->ClickScript()->Strings(i));
      return;
    case testEcho:
      Head();
      // The echo is added with insertAdjacentText, so it arrives as text and not as mark-up,
      // followed by a line break element. Earlier echoes stay, and a missing display control is
      // passed over.
      W.S(QStringLiteral("  var d=document.getElementById(") + Q(B->DisplayControl()) + QStringLiteral(");"));
      W.S(QStringLiteral("  if(d){d.insertAdjacentText(\"beforeend\", ") + Q(N + QStringLiteral(" was clicked")) +
          QStringLiteral(");d.appendChild(document.createElement(\"br\"));}"));
      Tail();
      return;
    case get_:
      // Both checks come before Head, so a button without an address or a target leaves no
      // half-written function behind. Its hover functions are already in the script by then.
      if (B->RequestURL.trimmed().isEmpty()) {
        Message(N + QStringLiteral(" has no RequestURL. No code generated."));
        return;
      }
      if (B->DisplayControl().trimmed().isEmpty()) {
        Message(N + QStringLiteral(" has no DisplayControl. No code generated."));
        return;
      }
      Head();
      // The page's shared state is set before the request starts, because the navigation functions
      // work from these variables and not from the button that caused the load.
      W.S(QStringLiteral("  Target_Control=") + Q(B->DisplayControl()) + QStringLiteral(";"));
      W.S(QStringLiteral("  ReportCont=") + Q(B->DisplayControl()) + QStringLiteral(";"));
      // Setting the page count to 0 makes the next navigation click call getDivContents again,
      // since PagesOrReturn tests for 0. Without this the buttons would go on using the page list
      // of the previous content.
      W.S(QStringLiteral("  CurrentPage=1;Target_num_pages=0;CurrentZoom=1.0;"));
      W.S(QStringLiteral("  window.CurrentRequestURL=") + Q(B->RequestURL) + QStringLiteral(";"));
      if (!PageLabel.trimmed().isEmpty())
        W.S(QStringLiteral("  setStatus(") + Q(PageLabel) + QStringLiteral(", \"Page 1\");"));
      // The request object has to be prepared before SetRequestContent is called, so these two
      // calls must keep their order.
      W.S(QStringLiteral("  initHTTPRequest();"));
      W.S(QStringLiteral("  SetRequestContent(") + Q(B->RequestURL) + QStringLiteral(", ") + Q(B->DisplayControl()) +
          QStringLiteral(");"));
      Tail();
      return;
    case post: {
      if (B->RequestURL.trimmed().isEmpty()) {
        Message(N + QStringLiteral(" has no RequestURL. No code generated."));
        return;
      }
      TStringList Inputs;
      // The input names are stored as one text and split into a list here. An empty list is
      // refused below, which also means that the generated loop always has at least one name to
      // work with.
      SplitNames(B->WebInputName(), &Inputs);
      if (Inputs.Count() == 0) {
        Message(N + QStringLiteral(" has no inputs. No code generated."));
        return;
      }
      // The reply arrives after the click function has ended, so it is handled in a function of
      // its own. It acts when the request is complete (state 4) with HTTP status 200, and finds
      // its target through ReportCont, which the click sets before posting.
      W.S(QStringLiteral("function ") + N + QStringLiteral("PostCallback(){"));
      W.S(QStringLiteral("  if(xmlhttp.readyState==4&&xmlhttp.status==200){var e=document.getElementById(ReportCont);"
                         "if(e){e.innerHTML=xmlhttp.responseText;}}"));
      W.S(QStringLiteral("}"));
      Head();
      W.S(QStringLiteral("    var sendstr=\"\";"));
      // One group of three lines is written per input, with the variables v0, v1 and so on. For
      // inputs a and b holding "1" and "x y", sendstr grows to "a=1&" and then to "a=1&b=x%20y&";
      // the encoding keeps a "&" or "=" inside a value from being read as a separator.
      for (Integer i = 0; i < Inputs.Count(); ++i) {
        const String V = QStringLiteral("v") + Num(i);
        W.S(QStringLiteral("    var ") + V + QStringLiteral("= getInputValue(") + Q(Inputs.Strings(i)) + QStringLiteral(");"));
        W.S(QStringLiteral("    ") + V + QStringLiteral("=encodeURIComponent(") + V + QStringLiteral(");"));
        W.S(QStringLiteral("    sendstr = sendstr+") + Q(Inputs.Strings(i)) + QStringLiteral("+\"=\"+") + V +
            QStringLiteral("+\"&\";"));
      }
      // Every pair ends in "&", so the last character is surplus: "a=1&b=x%20y&" becomes
      // "a=1&b=x%20y". At least one input is known to exist here, so there is a separator to cut
      // off.
      W.S(QStringLiteral("    sendstr=sendstr.substring(0, sendstr.length-1);"));
      W.S(QStringLiteral("    ReportCont=") + Q(B->DisplayControl()) + QStringLiteral(";"));
      W.S(QStringLiteral("    var d=document.getElementById(ReportCont);if(d){d.scrollTop=0;}"));
      W.S(QStringLiteral("    setStatus(\"pagelabel\", \"Page 1\");"));
      // Resets the page state as a get request does, so that the page count is worked out again
      // for the new content. The remembered request address is emptied, as the content now comes
      // from a post.
      W.S(QStringLiteral("    Target_Control=") + Q(B->DisplayControl()) +
          QStringLiteral(";CurrentPage=1;Target_num_pages=0;window.CurrentRequestURL=\"\";"));
      W.S(QStringLiteral("    makePost(") + Q(B->RequestURL) + QStringLiteral(", sendstr, ") + N +
          QStringLiteral("PostCallback);"));
      Tail();
      return;
    }
    case inWindow:
      W.S(QStringLiteral("    function ") + N + QStringLiteral("Click(){"));
      // The address is also passed as the window's name, so a second click loads into the window
      // already opened for it and does not open another. The sizes are joined into one feature
      // text, for example "left=10,scrollbars=yes, top=20, width=600, height=400".
      W.S(QStringLiteral("  window.open(") + Q(B->RequestURL) + QStringLiteral(", ") + Q(B->RequestURL) +
          QStringLiteral(", \"left=") + Num(B->ReportWindowLeft) + QStringLiteral(",scrollbars=yes, top=") +
          Num(B->ReportWindowTop) + QStringLiteral(", width=") + Num(B->ReportWindowWidth) +
          QStringLiteral(", height=") + Num(B->ReportWindowHeight) + QStringLiteral("\");"));
      W.S(QStringLiteral("}"));
      return;
    case first:
    case prev:
    case next:
    case last:
      Head();
      // The four navigation actions share this check, then set CurrentPage in their own way, and
      // finally scroll and report together. Each branch must leave CurrentPage between 1 and the
      // page count, because it is used as an index below.
      PagesOrReturn(W, PageLabel);
      if (B->ButtonAction == first) {
        W.S(QStringLiteral("  CurrentPage=1;"));
      } else if (B->ButtonAction == prev) {
        // Going back from page 1 gives 0, which is put back to 1, so the click shows the first
        // page again.
        W.S(QStringLiteral("  CurrentPage=CurrentPage-1;if(CurrentPage<1){CurrentPage=1;}"));
      } else if (B->ButtonAction == next) {
        // On the last page the function returns before it changes anything: on page 3 of 3 the
        // test is 4 > 3. On page 2 it is 3 > 3, which is false, and the page moves on.
        W.S(QStringLiteral("  if(CurrentPage+1>Target_num_pages){return 0;}"));
        W.S(QStringLiteral("  CurrentPage=CurrentPage+1;"));
      } else {
        W.S(QStringLiteral("  CurrentPage=Target_num_pages;"));
      }
      // Pages are counted from 1 but the array from 0, so page 1 is plist[0].
      W.S(QStringLiteral("  plist[CurrentPage-1].scrollIntoView();"));
      W.S(QStringLiteral("  setStatus(") + Q(PageLabel) + QStringLiteral(", \"Page \"+CurrentPage") +
          (B->ButtonAction == last ? QStringLiteral("+\" (last)\"") : String()) + QStringLiteral(");"));
      Tail();
      return;
    case zoom: {
      const String In = B->WebInputName().trimmed();
      Head();
      // The input holds a percentage, so 150 becomes 1.5. Text that is no number, zero and
      // negative values end the click before any element has been touched.
      W.S(QStringLiteral("  var oldcscale=parseFloat(getInputValue(") + Q(In) + QStringLiteral("))/100;"));
      W.S(QStringLiteral("  if(isNaN(oldcscale)||oldcscale<=0){return 0;}"));
      // Elements already carry the current zoom, so they need the change relative to it. Going
      // from 150 to 75 percent gives 0.75 / 1.5 = 0.5; applying 0.75 itself would multiply the two
      // zooms. CurrentZoom must therefore match the state of the elements at all times.
      W.S(QStringLiteral("  var cscale=oldcscale/CurrentZoom;"));
      // The relative factor is put into zoomInput for a moment, because the scale helpers below
      // are given that id and not a number. After the loop the same field gets the full percentage
      // back, so in the example above it holds 50 while scaling and 75 afterwards.
      W.S(QStringLiteral("  setInputValue(\"zoomInput\", Math.round(cscale*100));"));
      W.S(QStringLiteral("  var d=document.getElementById(") + Q(B->DisplayControl()) + QStringLiteral(");"));
      // The script looks at direct children of the display control and skips tags other than these
      // three. The names are in capitals because tagName is reported that way for HTML elements.
      // The block opened here is closed by the line that scales the font size.
      W.S(QStringLiteral("  if(d){var k=d.childNodes;for(var i=0;i<k.length;i++){var t=k[i].tagName;"
                         "if(t==\"DIV\"||t==\"A\"||t==\"P\"){var s=k[i].style;"));
      // One line is written per property. The single arg call replaces both occurrences of %1, so
      // the property that is read is also the one that is written.
      for (const char* P : {"left", "top", "height", "width"})
        W.S(QStringLiteral("    s.%1=scaleV(numericStyleVal(s.%1), \"zoomInput\");").arg(QLatin1String(P)));
      // Font size is optional, since not every element sets one. The braces at the end close this
      // test, the tag test, the loop and the test for the display control, in that order.
      W.S(QStringLiteral("    if(s.fontSize){s.fontSize=scaleF(numericStyleVal(s.fontSize), \"zoomInput\");}}}}"));
      W.S(QStringLiteral("  CurrentZoom=oldcscale;"));
      W.S(QStringLiteral("  setInputValue(\"zoomInput\", Math.round(oldcscale*100));"));
      Tail();
      return;
    }
  }
}

// ---- menus ------------------------------------------------------------------------------------------------------

void MenuScript(TScriptWriter& W, TQRWebMenu* M) {
  const String N = M->Name();
  // Three lists drive the menu: its options in display order, those of them that are menus
  // themselves, and the submenus of its parent. With no parent menu found, the cast gives null and
  // Siblings stays empty.
  TStringList Options, Subs, Siblings;
  SplitNames(M->Options(), &Options);
  SplitNames(M->SubMenus(), &Subs);
  if (auto* Parent = dynamic_cast<TQRWebMenu*>(FindWebControl(M->ParentReport(), QStringLiteral("TQRWebMenu"),
                                                              M->ParentMenu())))
    SplitNames(Parent->SubMenus(), &Siblings);
  const bool Sub = M->MenuMode == subMenu;
  // The Closed flag makes Click a toggle: Click sets it to false once the options are shown, and
  // Close sets it back to true. The variables carry the menu's name, so several menus can stand on
  // one page.
  W.S(QStringLiteral("var ") + N + QStringLiteral("Closed = true;"));
  W.S(QStringLiteral("var ") + N + QStringLiteral("Expanded = 0;"));
  W.S(QStringLiteral("var ") + N + QStringLiteral("Subs = [];"));
  W.S(QStringLiteral("var ") + N + QStringLiteral("Submnus = [];"));
  W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){"));
  W.S(QStringLiteral("  if(!") + N + QStringLiteral("Closed){") + N + QStringLiteral("Close();return 0;}"));
  W.S(QStringLiteral("  var m=document.getElementById(") + Q(N) + QStringLiteral(");"));
  W.S(QStringLiteral("  var mt=numericStyleVal(m.style.top), mh=numericStyleVal(m.style.height), "
                     "ml=numericStyleVal(m.style.left), mw=numericStyleVal(m.style.width);"));
  // A main menu drops its options one pixel below itself, while a submenu starts level with its
  // own top and opens to the right. For a main menu at top 10 with height 20 the first option is
  // placed at 31.
  W.S(Sub ? QStringLiteral("  var y=mt;") : QStringLiteral("  var y=mt+mh+1;"));
  // Opening a submenu first closes the other submenus of the same parent, so that two of them do
  // not lie over one another. The menu's own name is skipped.
  if (Sub)
    for (Integer i = 0; i < Siblings.Count(); ++i)
      if (Siblings.Strings(i) != N) W.S(QStringLiteral("  ") + Siblings.Strings(i) + QStringLiteral("Close();"));
  for (Integer i = 0; i < Options.Count(); ++i) {
    const String O = Options.Strings(i);
    W.S(QStringLiteral("  var o=document.getElementById(") + Q(O) + QStringLiteral(");"));
    // Options are stacked by their real heights plus the border width: after an option at 31 with
    // height 20 and a border of 1, the next goes to 52. An option that is not in the page is
    // skipped and takes no room. The block opened here stays open until the closing brace written
    // at the end of this pass.
    W.S(QStringLiteral("  if(o){o.style.top=y+\"px\";y=y+numericStyleVal(o.style.height)+") + Num(M->BorderPixelWidth) +
        QStringLiteral(";"));
    W.S(Sub ? QStringLiteral("    o.style.left=(ml+mw+") + Num(M->BorderPixelWidth) + QStringLiteral(")+\"px\";")
            : QStringLiteral("    o.style.left=ml+\"px\";"));
    W.S(QStringLiteral("    o.style.visibility=\"visible\";") + N + QStringLiteral("Subs.push(o);"));
    if (Subs.IndexOf(O) >= 0) W.S(QStringLiteral("    ") + N + QStringLiteral("Submnus.push(o);"));
    W.S(QStringLiteral("  }"));
  }
  W.S(QStringLiteral("  ") + N + QStringLiteral("Closed = false;"));
  W.S(QStringLiteral("  return 1;"));
  W.S(QStringLiteral("}"));
  HoverFunctions(W, M, M->Hint());
  W.S(QStringLiteral("function ") + N + QStringLiteral("Close(){"));
  // Close is unrolled into one statement per option at export time, and the index keeps the
  // variable names apart. An option that is itself a submenu gets its own Close called as well, so
  // closing a menu closes whatever is open below it.
  for (Integer i = 0; i < Options.Count(); ++i) {
    const String O = Options.Strings(i);
    W.S(QStringLiteral("  var o") + Num(i) + QStringLiteral("=document.getElementById(") + Q(O) +
        QStringLiteral(");if(o") + Num(i) + QStringLiteral("){o") + Num(i) + QStringLiteral(".style.visibility=\"hidden\";}"));
    if (Subs.IndexOf(O) >= 0) W.S(QStringLiteral("  ") + O + QStringLiteral("Close();"));
  }
  W.S(QStringLiteral("  ") + N + QStringLiteral("Closed = true;"));
  W.S(QStringLiteral("}"));
  // Called after an option has done its work. A submenu hands the call to its parent until a menu
  // without that link is reached, and that one runs Close, which works its way down again. One
  // click deep in the tree thus folds up the whole menu.
  W.S(QStringLiteral("function ") + N + QStringLiteral("CloseParent(){"));
  W.S(Sub && !M->ParentMenu().isEmpty() ? QStringLiteral("   ") + M->ParentMenu() + QStringLiteral("CloseParent();")
                                        : QStringLiteral("   ") + N + QStringLiteral("Close();"));
  W.S(QStringLiteral("}"));
}

// ---- label family element -------------------------------------------------------------------------------------

void LabelFamily(TQRGHTMLDocumentFilter* F, TScriptWriter& W, TQRWebLabel* L, Integer X, Integer Y) {
  const String N = L->Name();
  const Integer Wd = L->Width(), H = L->Height();
  TFont* Font = L->Font();
  const String Background = L->Transparent() ? QStringLiteral("transparent") : ColorToHTML(L->Color());
  // CSS has no direct vertical alignment for such a box, so the line height does the work. Centred
  // text gets a line as tall as the box. Bottom text gets a taller one: with font size 9 and
  // height 20 it is 6 + 20 = 26 pixels, which pushes the text downwards.
  String LineHeight = QStringLiteral("normal");
  if (L->VerticalAlignment() == tlCenter) LineHeight = Num(H) + QStringLiteral("px");
  else if (L->VerticalAlignment() == tlBottom) LineHeight = Num(Round(Font->Size() * 2.0 / 3) + H) + QStringLiteral("px");
  const String Weight = Font->Style().Contains(fsBold) ? QStringLiteral("Bold") : QStringLiteral("normal");
  const String Italic = Font->Style().Contains(fsItalic) ? QStringLiteral("font-style:italic;") : String();
  // Only a caption marked as HTML is mark-up; every other caption is text.
  const String Caption = L->CaptionIsHtml ? L->Caption() : HTMLEscape(L->Caption()).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
  // The style rule is tied to the control's id, so it is added once, together with the scripts,
  // and not for each printed copy.
  if (L->RoundedCorners && W.Scripts) RoundedRule(F, N, L->CornerRadius, L->UseShadow);
  // Stays null for controls that are not buttons. Menus and menu options are buttons too, so
  // Button is set for them as well; the tests further down rely on that.
  auto* Button = dynamic_cast<TQRWebButton*>(L);
  String Events;
  if (Button || dynamic_cast<TQRWebDropList*>(L))
    Events = QStringLiteral(" onclick=\"") + N + QStringLiteral("Click()\" onmouseenter=\"") + N +
             QStringLiteral("MouseEnter()\" onmouseleave=\"") + N + QStringLiteral("MouseLeave()\" ");
  else if (dynamic_cast<TQRDropDown*>(L))
    Events = QStringLiteral(" onclick=\"") + N + QStringLiteral("Click()\" ");
  // Menu options and submenus start hidden whatever their Visible property says, because the Click
  // function of the menu makes them visible and places them.
  const bool Hidden = !L->Visible() || dynamic_cast<TQRWebMenuOption*>(L) ||
                      (dynamic_cast<TQRWebMenu*>(L) && static_cast<TQRWebMenu*>(L)->MenuMode == subMenu);
  const String Vis = Hidden ? QStringLiteral("hidden") : QStringLiteral("visible");
  const String Esc = HTMLEscape(N);
  // The style is shared by the control's own element and by the items of a drop list, which differ
  // in position, width and visibility but keep the font, the colours and the height. Items pass
  // false for Image.
  auto DivStyle = [&](const String& VisPart, Integer Top, Integer Left, Integer Width, bool Image) {
    String S = QStringLiteral("overflow:hidden;visibility:") + VisPart + QStringLiteral(";cursor:") + L->CursorWord() +
               QStringLiteral(";position:absolute;top:") + Num(Top) + QStringLiteral("px;left:") + Num(Left) +
               QStringLiteral("px;width:") + Num(Width) + QStringLiteral("px;height:") + Num(H) +
               QStringLiteral("px;text-align:") + AlignWord(L->Alignment()) + QStringLiteral(";line-height:") +
               LineHeight + QStringLiteral(";font-family:") + HTMLEscape(Font->Name()) + QStringLiteral(";font-size:") +
               Num(Font->Size()) + QStringLiteral("pt;font-weight:") + Weight + QStringLiteral(";") + Italic +
               QStringLiteral("color:") + ColorToHTML(Font->Color()) + QStringLiteral(";background-color:") + Background +
               QStringLiteral(";") + L->BorderText();
    // The image has to follow the background colour in the style text: the background shorthand
    // resets the colour, and the later declaration wins.
    if (Image && Button && !Button->URLUpImage.isEmpty())
      S += QStringLiteral("background:url(") + HTMLEscape(Button->URLUpImage) + QStringLiteral(");");
    return S;
  };
  // A real button element gets its position, size and cursor but no font or colours from the
  // control, so it looks the way the browser draws buttons.
  if (Button && Button->UseHTMLButton) {
    W.Line(QStringLiteral("<BUTTON ID=\"") + Esc + QStringLiteral("\" class=\"qrcontrol\"") + Events + DataCont(L) +
           QStringLiteral(" style=\"visibility:") + Vis + QStringLiteral(";cursor:") + L->CursorWord() +
           QStringLiteral(";position:absolute;left:") + Num(X) + QStringLiteral("px;top:") + Num(Y) +
           QStringLiteral("px;width:") + Num(Wd) + QStringLiteral("px;height:") + Num(H) + QStringLiteral("px\">") +
           Caption + QStringLiteral("</BUTTON>"));
  } else {
    // The font, colour and border settings all travel in the style attribute, so the element needs
    // no rule in the style sheet except for rounded corners.
    W.Line(QStringLiteral("<DIV ID=\"") + Esc + QStringLiteral("\" ") + DataCont(L) + Events +
           QStringLiteral(" class=\"qrcontrol\" style=\"") + DivStyle(Vis, Y, X, Wd, true) + QStringLiteral("\">") +
           Caption + QStringLiteral("</DIV>"));
  }
  // The order of these tests matters. A menu and a menu option also pass as plain buttons, so they
  // have to be recognised before the general button branch; otherwise they would get an ordinary
  // click function and no menu behaviour.
  if (auto* M = dynamic_cast<TQRWebMenu*>(L)) {
    // Any mouse movement that reaches the document closes the main menu. Movement over the menu or
    // its options is held back by their own mousemove handlers. Submenus need no listener here,
    // since the main menu's Close closes those listed among its options.
    if (M->MenuMode == mainMenu)
      W.Load(QStringLiteral("   document.addEventListener(\"mousemove\", ") + N + QStringLiteral("Close);"));
    W.Load(MouseMoveLoad(N));
    W.S(MouseMoveFunction(N));
    MenuScript(W, M);
  } else if (auto* O = dynamic_cast<TQRWebMenuOption*>(L)) {
    // Handing over the parent menu's name is what makes the option's click end by closing the
    // menu.
    ButtonScript(W, O, O->ParentMenu());
    W.Load(MouseMoveLoad(N));
    W.S(MouseMoveFunction(N));
  } else if (Button) {
    ButtonScript(W, Button, String());
  } else if (auto* D = dynamic_cast<TQRWebData*>(L)) {
    // The order of both name arrays is fixed by the script's Date object, which counts weekdays
    // from 0 for Sunday and months from 0 for January.
    W.S(QStringLiteral("var daynames=[\"Sunday\",\"Monday\",\"Tuesday\",\"Wednesday\",\"Thursday\",\"Friday\","
                       "\"Saturday\"];"));
    W.S(QStringLiteral("var monthnames=[\"January\",\"February\",\"March\",\"April\",\"May\",\"June\",\"July\","
                       "\"August\",\"September\",\"October\",\"November\",\"December\"];"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("setData(){"));
    W.S(QStringLiteral("     var currentdate = new Date();"));
    // Minutes and seconds are padded: "9:07".
    W.S(QStringLiteral("     function p2(v){return (v<10?\"0\":\"\")+v;}"));
    // These are pieces of script text, not values: the date is taken in the browser each time the
    // function runs. The month needs the added 1 because getMonth starts at 0.
    const String Day = QStringLiteral("currentdate.getDate()"), Month = QStringLiteral("(currentdate.getMonth()+1)"),
                 Year = QStringLiteral("currentdate.getFullYear()");
    const String Long = QStringLiteral("daynames[currentdate.getDay()]+\" \"+") + Day +
                        QStringLiteral("+\" \"+monthnames[currentdate.getMonth()]+\" \"+") + Year;
    const String HM = QStringLiteral("currentdate.getHours()+\":\"+p2(currentdate.getMinutes())");
    String Expr;
    // Picks the script expression for the chosen format. A data type without a case would leave
    // Expr empty and give "var datetime=;", a syntax error in the page, so a new type needs its
    // own case here.
    switch (D->DataType) {
      case wShortDate: Expr = Day + QStringLiteral("+\"/\"+") + Month + QStringLiteral("+\"/\"+") + Year; break;
      case wLongDate: Expr = Long; break;
      case wFullDateTime: Expr = Long + QStringLiteral("+\" \"+") + HM; break;
      case wTimehhmm: Expr = HM; break;
      case wTimehhmmss: Expr = HM + QStringLiteral("+\":\"+p2(currentdate.getSeconds())"); break;
      case wDay: Expr = QStringLiteral("daynames[currentdate.getDay()]"); break;
      case wMonth: Expr = QStringLiteral("monthnames[currentdate.getMonth()]"); break;
      case wLocale: Expr = QStringLiteral("currentdate.toLocaleString()"); break;
    }
    W.S(QStringLiteral("     var datetime=") + Expr + QStringLiteral(";"));
    W.S(QStringLiteral("    setText(") + Q(N) + QStringLiteral(", datetime);"));
    W.S(QStringLiteral("}"));
    // Fills the text once as the page loads, so that it does not have to wait for the first
    // interval to pass.
    W.Load(N + QStringLiteral("setData();"));
    // The interval is set in seconds and setInterval expects milliseconds, so 5 becomes 5000. With
    // 0 or less the text is set once and stays as it is.
    if (D->UpdateInterval > 0)
      W.Load(QStringLiteral("setInterval(") + N + QStringLiteral("setData,") + Num(D->UpdateInterval * 1000) +
             QStringLiteral(");"));
  } else if (auto* DL = dynamic_cast<TQRWebDropList*>(L)) {
    TStrings* Items = DL->Items();
    // This is a warning and not a refusal: the empty list is still written, and its functions then
    // have no items to show or hide.
    if (Items->Count() == 0) Message(QStringLiteral("Warning : ") + N + QStringLiteral(" has no items."));
    // The listener passes its event object to Reset as the argument. Since that is not the text
    // "visible", Reset treats it as a request to hide the items.
    W.Load(QStringLiteral("   document.addEventListener(\"mousemove\", ") + N + QStringLiteral("Reset);"));
    W.Load(MouseMoveLoad(N));
    for (Integer i = 0; i < Items->Count(); ++i) {
      // Item ids are built from the control's name, the letter i and the index, such as List1i0.
      // The scripts below put the same id together again from the index they receive, so both
      // places must agree.
      const String I = N + QStringLiteral("i") + Num(i);
      // Items are stacked directly below the control, each as tall as the control itself: with Y
      // 100 and H 20 they start at 121, 141 and so on. They are one pixel narrower on either side,
      // and hidden until the list is clicked.
      W.Line(QStringLiteral("<DIV ID=\"") + HTMLEscape(I) + QStringLiteral("\"  onclick=\"") + N +
             QStringLiteral("ItemClick(") + Num(i) + QStringLiteral(")\"   onmouseenter=\"") + N +
             QStringLiteral("ItemMouseEnter(") + Num(i) + QStringLiteral(")\" onmouseleave=\"") + N +
             QStringLiteral("ItemMouseLeave(") + Num(i) + QStringLiteral(")\"  class=\"qrcontrol\" style=\"") +
             DivStyle(QStringLiteral("hidden"), Y + H + 1 + Integer(i) * H, X + 1, Wd - 2, false) + QStringLiteral("\">") +
             HTMLEscape(Items->Strings(i)) + QStringLiteral("</DIV>"));
      // Each item holds back its own mouse movement. Without this, moving from the control onto an
      // item would reach the document and hide the list before a choice could be made.
      W.Load(MouseMoveLoad(I));
      W.S(MouseMoveFunction(I));
    }
    W.S(MouseMoveFunction(N));
    W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){") + N + QStringLiteral("Reset(\"visible\");}"));
    // The two functions are empty but must exist, because the element's onmouseenter and
    // onmouseleave attributes call them.
    W.S(QStringLiteral("function ") + N + QStringLiteral("MouseEnter(){}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("MouseLeave(){}"));
    W.S(QStringLiteral("var seltxt=\"\";"));
    // Copies the chosen item's text into the control and hides the list again. The cross tab also
    // calls this function from a load statement, with index 0, to preselect the first item, so its
    // name and its argument are relied on elsewhere.
    W.S(QStringLiteral("function ") + N + QStringLiteral("ItemClick(inum){"));
    W.S(QStringLiteral("  seltxt=getText(") + Q(N) + QStringLiteral("+\"i\"+inum);"));
    W.S(QStringLiteral("  setText(") + Q(N) + QStringLiteral(", seltxt);"));
    W.S(QStringLiteral("  ") + N + QStringLiteral("Reset(\"hidden\");"));
    W.S(QStringLiteral("}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("Reset(vval){"));
    // Turns whatever is not exactly "visible" into "hidden", which lets the function serve both as
    // a direct call and as a mouse listener.
    W.S(QStringLiteral("  if(vval!==\"visible\"){vval=\"hidden\";}"));
    for (Integer i = 0; i < Items->Count(); ++i)
      W.S(QStringLiteral("  document.getElementById(") + Q(N + QStringLiteral("i") + Num(i)) +
          QStringLiteral(").style.visibility=vval;"));
    W.S(QStringLiteral("}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("ItemMouseEnter(n){document.getElementById(") + Q(N) +
        QStringLiteral("+\"i\"+n).style.backgroundColor=") + Q(ColorToHTML(DL->ContentFlashColor)) + QStringLiteral(";}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("ItemMouseLeave(n){document.getElementById(") + Q(N) +
        QStringLiteral("+\"i\"+n).style.backgroundColor=") + Q(ColorToHTML(DL->Color())) + QStringLiteral(";}"));
  } else if (auto* DD = dynamic_cast<TQRDropDown*>(L)) {
    // Content from a file needs a frame that can load an address; other content goes into a plain
    // DIV. The same word is used for the opening and the closing tag.
    const bool FromFile = DD->DropDownLoadMethod == lm_fromFile;
    const String Kind = FromFile ? QStringLiteral("IFRAME") : QStringLiteral("DIV");
    // The panel is a second element whose id is the control's name followed by Cont. It sits one
    // pixel below the control and starts hidden, and the click function tells open from closed by
    // that visibility.
    W.Line(QStringLiteral("<") + Kind + QStringLiteral(" ID=\"") + Esc + QStringLiteral("Cont\" class=\"qrcontrol\" ") +
           DataCont(L) + QStringLiteral(" style=\"overflow:") +
           (DD->DropScrolled ? QStringLiteral("auto") : QStringLiteral("hidden")) +
           QStringLiteral(";visibility:hidden;cursor:") + L->CursorWord() + QStringLiteral(";position:absolute;top:") +
           Num(Y + H + 1) + QStringLiteral("px;left:") + Num(X) + QStringLiteral("px;width:") + Num(Wd) +
           QStringLiteral("px;height:") + Num(DD->DropHeight) + QStringLiteral("px;text-align:") +
           AlignWord(L->Alignment()) + QStringLiteral(";font-family:") + HTMLEscape(Font->Name()) +
           QStringLiteral(";font-size:") + Num(Font->Size()) + QStringLiteral("pt;font-weight:") + Weight +
           QStringLiteral(";") + Italic + QStringLiteral("color:") + ColorToHTML(Font->Color()) +
           QStringLiteral(";background-color:#FFFFFF;") + L->BorderText() + QStringLiteral("\"></") + Kind +
           QStringLiteral(">"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){"));
    W.S(QStringLiteral("  var h=document.getElementById(") + Q(N) + QStringLiteral(");"));
    W.S(QStringLiteral("  var p=document.getElementById(") + Q(N + QStringLiteral("Cont")) + QStringLiteral(");"));
    W.S(QStringLiteral("  var sign=1;"));
    if (FromFile) W.S(QStringLiteral("  p.src=") + Q(DD->URLDropdownContent) + QStringLiteral(";"));
    // Visibility decides the direction: opening sets sign to 1 and closing sets it to -1, and the
    // control's own mark-up changes to match. The sign is used below to shift the rest of the
    // page.
    W.S(QStringLiteral("  if(p.style.visibility==\"hidden\"){p.style.visibility=\"visible\";h.innerHTML=") +
        Q(DD->HTMLOpen) + QStringLiteral(";sign=1;}"));
    W.S(QStringLiteral("  else{p.style.visibility=\"hidden\";h.innerHTML=") + Q(DD->HTMLClosed) +
        QStringLiteral(";sign=-1;}"));
    // What starts at or below the control's lower edge makes room for the panel. With the edge at
    // 70 and a DropHeight of 100, an element at 80 moves to 180 on opening; on closing, 180 is
    // still past 70, so it returns to 80.
    W.S(QStringLiteral("  var bottom=numericStyleVal(h.style.top)+numericStyleVal(h.style.height);"));
    W.S(QStringLiteral("  var all=document.getElementsByClassName(\"qrcontrol\");"));
    // The panel carries the qrcontrol class too and lies below the edge, so it has to be left out;
    // otherwise it would move away from its own control.
    W.S(QStringLiteral("  for(var i=0;i<all.length;i++){if(all[i]===p){continue;}"));
    W.S(QStringLiteral("    var t=numericStyleVal(all[i].style.top);"));
    W.S(QStringLiteral("    if(t>=bottom){all[i].style.top=(t+sign*") + Num(DD->DropHeight) + QStringLiteral(")+\"px\";}}"));
    W.S(QStringLiteral("}"));
    if (FromFile)
      W.Load(QStringLiteral("    document.getElementById(") + Q(N) + QStringLiteral(").innerHTML=") + Q(DD->HTMLClosed) +
             QStringLiteral(";"));
  }
}

// ---- navigation controls ----------------------------------------------------------------------------------------

void FrameElement(TQRGHTMLDocumentFilter* F, TScriptWriter& W, TQRReportFrame* R, Integer X, Integer Y) {
  const String N = R->Name();
  TFont* Font = R->Font();
  const String FontStyle = QStringLiteral("font-family:") + HTMLEscape(Font->Name()) + QStringLiteral(";font-size:") +
                           Num(Font->Size()) + QStringLiteral("pt;font-weight:") +
                           (Font->Style().Contains(fsBold) ? QStringLiteral("Bold") : QStringLiteral("normal")) +
                           QStringLiteral(";") +
                           (Font->Style().Contains(fsItalic) ? QStringLiteral("font-style:italic;") : String()) +
                           QStringLiteral("color:") + ColorToHTML(Font->Color()) + QStringLiteral(";");
  // The words are picked by the numeric value of WebBorderWidth, so their order must follow that
  // enumeration. They serve when no pixel width of at least 1 is set.
  static const char* const Widths[] = {"thin", "medium", "thick"};
  const String BW = R->BorderPixelWidth >= 1 ? Num(R->BorderPixelWidth) + QStringLiteral("px")
                                             : QString::fromLatin1(Widths[R->WebBorderWidth]);
  if (R->RoundedCorners && W.Scripts) RoundedRule(F, N, R->CornerRadius, R->UseShadow);
  // A sub form is a document of its own and gets an IFRAME; the other frame modes are a DIV that
  // scripts can fill directly.
  const String Kind = R->FrameMode == subForm ? QStringLiteral("IFRAME") : QStringLiteral("DIV");
  W.Line(QStringLiteral("<") + Kind + QStringLiteral(" ID=\"") + HTMLEscape(N) + QStringLiteral("\"") + DataCont(R) +
         QStringLiteral(" class=\"qrcontrol\" style=\"") + FontStyle + QStringLiteral("visibility:") +
         (R->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden")) + QStringLiteral(";border-style:") +
         R->BorderStyleWord() + QStringLiteral(";border-color:") + ColorToHTML(R->BorderColor) +
         QStringLiteral(";overflow:auto;cursor:") + R->CursorWord() + QStringLiteral(";position:absolute;left:") + Num(X) +
         QStringLiteral("px;top:") + Num(Y) + QStringLiteral("px;width:") + Num(R->Width()) + QStringLiteral("px;height:") +
         Num(R->Height()) + QStringLiteral("px;border-width:") + BW + QStringLiteral(";\"> </") + Kind + QStringLiteral(">"));
  // The element is already written at this point, so a frame without AutoLoad stays empty until
  // something else, such as a button's request, fills it.
  if (!R->AutoLoad) return;
  if (R->RequestURL.trimmed().isEmpty()) {
    Message(N + QStringLiteral(" is AutoLoad but has no RequestURL. No code generated."));
    return;
  }
  W.S(QStringLiteral("function ") + N + QStringLiteral("LoadContent()"));
  W.S(QStringLiteral("{"));
  // The request variable is declared inside the function, so each frame has its own. Several
  // frames can load at the same time without one overwriting the request of another.
  W.S(QStringLiteral("   var xmlhttp;"));
  W.S(QStringLiteral("   CurrentPage = 1;"));
  W.S(QStringLiteral("   if(window.XMLHttpRequest){xmlhttp=new XMLHttpRequest();}else{xmlhttp=new "
                     "ActiveXObject(\"Microsoft.XMLHTTP\");}"));
  // The request is asynchronous, so the content is filled in here once it is complete with status
  // 200. Other outcomes leave the frame as it was.
  W.S(QStringLiteral("   xmlhttp.onreadystatechange=function(){if(xmlhttp.readyState==4&&xmlhttp.status==200){"
                     "document.getElementById(") + Q(N) + QStringLiteral(").innerHTML=xmlhttp.responseText;}};"));
  W.S(QStringLiteral("   xmlhttp.open(\"GET\", ") + Q(R->RequestURL) + QStringLiteral(");"));
  W.S(QStringLiteral("   xmlhttp.setRequestHeader('Content-Type', 'utf8');"));
  W.S(QStringLiteral("   xmlhttp.send();"));
  W.S(QStringLiteral("}"));
  W.Load(N + QStringLiteral("LoadContent();"));
}

// Writes the functions behind a search: the click of the search button, the step to the next hit
// and a reset. The finder has no element of its own; its functions take the names of the buttons
// it points to, which is how those buttons come to run them. The hit list and the current position
// are page-wide variables.
void FinderScript(TScriptWriter& W, TQRWebFinder* Fd) {
  const String Lbl = Fd->SearchLabel();
  W.S(QStringLiteral("var searchHits=[];"));
  W.S(QStringLiteral("var currentHit=0;"));
  W.S(QStringLiteral("var currSearchText=\"\";"));
  W.S(QStringLiteral("function resetSearch(){searchHits=[];currSearchText=\"\";setStatus(") + Q(Lbl) +
      QStringLiteral(", \"\");}"));
  W.S(QStringLiteral("function gotoNextHit(){"));
  W.S(QStringLiteral("  if(searchHits.length==0){return 0;}"));
  // Steps forward and wraps round: with 3 hits, position 2 becomes (2 + 1) % 3 = 0. The status
  // adds 1 to the position, so it then reads "hit 1 of 3".
  W.S(QStringLiteral("  currentHit=(currentHit+1)%searchHits.length;"));
  W.S(QStringLiteral("  searchHits[currentHit].scrollIntoView();"));
  W.S(QStringLiteral("  setStatus(") + Q(Lbl) +
      QStringLiteral(", \"hit \"+(currentHit+1)+\" of \"+searchHits.length);"));
  W.S(QStringLiteral("  return 1;"));
  W.S(QStringLiteral("}"));
  W.S(QStringLiteral("function ") + Fd->SearchButton() + QStringLiteral("Click(){"));
  // The highlighter is handed the searchHits array itself and is expected to fill it, so it must
  // go on pointing at the same array as the page variable.
  W.S(QStringLiteral("  var hl=new Hilitor(") + Q(Fd->TargetFrame()) + QStringLiteral(", \"EM\", searchHits);"));
  W.S(QStringLiteral("  hl.setMatchType(\"open\");"));
  if (!Fd->SearchWordCheck().trimmed().isEmpty()) {
    W.S(QStringLiteral("  var wc=document.getElementById(") + Q(Fd->SearchWordCheck()) + QStringLiteral(");"));
    // The two kinds of check box keep their state in different places. A real HTML box has the
    // checked property, while the image and text styles record it in the data-checked attribute,
    // which their click function switches over.
    W.S(Fd->CheckBoxStyle == cbHtml
            ? QStringLiteral("  if(wc&&wc.checked){hl.setMatchType(\"def\");}")
            : QStringLiteral("  if(wc&&wc.getAttribute(\"data-checked\")==\"checked\"){hl.setMatchType(\"def\");}"));
  }
  W.S(QStringLiteral("  var targ=getInputValue(") + Q(Fd->SearchInput()) + QStringLiteral(");"));
  W.S(QStringLiteral("  if(!targ){setStatus(") + Q(Lbl) + QStringLiteral(", ") + Q(Fd->NoTextErrorMsg) +
      QStringLiteral(");return 0;}"));
  // Without a separate Next button the search button does both jobs: pressing it again with the
  // same text moves to the next hit, and changed text starts a new search.
  if (Fd->NextButton().trimmed().isEmpty())
    W.S(QStringLiteral("  if(targ==currSearchText&&searchHits.length>0){gotoNextHit();return 1;}"));
  W.S(QStringLiteral("  currSearchText=targ;"));
  // The array is emptied by its length and not replaced, because the highlighter made above holds
  // a reference to it. A fresh array here would stay empty while the hits went into the old one.
  W.S(QStringLiteral("  searchHits.length=0;currentHit=0;"));
  W.S(QStringLiteral("  hl.apply(targ);"));
  W.S(QStringLiteral("  setStatus(") + Q(Lbl) + QStringLiteral(", \" found \"+searchHits.length);"));
  W.S(QStringLiteral("  if(searchHits.length>0){searchHits[0].scrollIntoView();}"));
  W.S(QStringLiteral("  return 1;"));
  W.S(QStringLiteral("}"));
  // With a Next button its hover and click functions are written here under that button's name,
  // and the search button then starts from the beginning on each press.
  if (!Fd->NextButton().trimmed().isEmpty()) {
    const String NB = Fd->NextButton();
    W.S(QStringLiteral("function ") + NB + QStringLiteral("MouseEnter(){setStatus(") + Q(Lbl) +
        QStringLiteral(", \"Move to search text\");}"));
    W.S(QStringLiteral("function ") + NB + QStringLiteral("MouseLeave(){setStatus(") + Q(Lbl) + QStringLiteral(", \"\");}"));
    W.S(QStringLiteral("function ") + NB + QStringLiteral("Click(){gotoNextHit();}"));
  }
}

// Writes the click function that builds the index and, once per index frame, the function that
// answers a click inside that frame. Several index controls may share one frame, each with its own
// button.
void IndexScript(TQRGHTMLDocumentFilter* F, TScriptWriter& W, TQRWebIndex* I) {
  const String IF = I->IndexFrame();
  W.S(QStringLiteral("function ") + I->IndexButton() + QStringLiteral("Click(){makeIndex(") + Q(I->ContentFrame()) +
      QStringLiteral(", ") + Q(IF) + QStringLiteral(", ") + Q(I->IndexControl) + QStringLiteral(", false);}"));
  const String Load = QStringLiteral("document.getElementById(") + Q(IF) + QStringLiteral(").addEventListener(\"click\", ") +
                      IF + QStringLiteral("Click);");
  // The exact text of the load statement serves as the mark that this frame has been dealt with.
  // If it is already listed, another index control has written the click function and the
  // listener, and a second copy would only repeat them. Changing how Load is built changes that
  // mark too.
  if (F->LoadStatements()->IndexOf(Load) < 0) {
    W.Load(Load);
    W.S(QStringLiteral("var ") + IF + QStringLiteral("Marked=null;"));
    W.S(QStringLiteral("function ") + IF + QStringLiteral("Click(e){"));
    W.S(QStringLiteral("  var p=document.getElementById(") + Q(IF) + QStringLiteral(");"));
    W.S(QStringLiteral("  indexElems=p.getElementsByTagName(\"div\");"));
    W.S(QStringLiteral("  if(indexElems.length==0){return 0;}"));
    // Turns the mouse position into a position within the scrolled content: with the pointer at
    // 300, the frame's top at 100 and 50 pixels scrolled away, y is 250.
    W.S(QStringLiteral("  var y=e.clientY-p.getBoundingClientRect().top+p.scrollTop;"));
    W.S(QStringLiteral("  var hit=getHits(p, y);"));
    // The entry's text leads to its position: a leading non-breaking space is removed, the rest is
    // looked up in indNames, and the same index is then used in indYs. The two arrays must
    // therefore stay in step.
    W.S(QStringLiteral("  var txt=getContText(hit).replace(/^\\u00a0/, \"\");"));
    W.S(QStringLiteral("  var k=indNames.indexOf(txt);"));
    W.S(QStringLiteral("  var c=document.getElementById(") + Q(I->ContentFrame()) + QStringLiteral(");"));
    // The content stops 25 pixels above the entry, so a stored position of 500 scrolls to 475. A
    // text that is not found gives -1 and leaves the content where it is.
    W.S(QStringLiteral("  if(k>=0&&c){c.scrollTop=numericStyleVal(indYs[k])-25;}"));
    // The old mark is removed before the new one is set. In the opposite order, a second click on
    // the same entry would clear the mark it had just made.
    W.S(QStringLiteral("  if(") + IF + QStringLiteral("Marked){") + IF +
        QStringLiteral("Marked.style.backgroundColor=\"transparent\";}"));
    W.S(QStringLiteral("  hit.style.backgroundColor=\"#F0C0C0\";") + IF + QStringLiteral("Marked=hit;"));
    W.S(QStringLiteral("  return 1;"));
    W.S(QStringLiteral("}"));
  }
  W.S(QStringLiteral("   "));
}

// The page number from an input, corrected into 1 .. Target_num_pages.
void PageFromInput(TScriptWriter& W, const String& InputExpr) {
  // InputExpr is script text and not a bare control name. The page selector passes a quoted id,
  // while the shared extractor function passes its own parameter name, pinput, without quotes.
  W.S(QStringLiteral("  CurrentPage=parseInt(getInputValue(") + InputExpr + QStringLiteral("));"));
  // Corrections are written back into the input, so the user sees the page that is really used:
  // "abc", 0 or -2 become 1. With 12 pages, an entry of 40 becomes 12 in the next step. The count
  // must be at least 1 here, which both callers check first.
  W.S(QStringLiteral("  if(isNaN(CurrentPage)||CurrentPage<1){CurrentPage=1;setInputValue(") + InputExpr +
      QStringLiteral(", \"1\");}"));
  W.S(QStringLiteral("  if(CurrentPage>Target_num_pages){CurrentPage=Target_num_pages;setInputValue(") + InputExpr +
      QStringLiteral(", String(Target_num_pages));}"));
}

// Writes one extractPage function shared by the extractors of a document, and for each extractor a
// short click function that calls it with that control's ids. The function copies the elements of
// one page from the source frame to the target frame and leaves the source as it is.
void ExtractorScript(TQRGHTMLDocumentFilter* F, TScriptWriter& W, TQRWebPageExtractor* E) {
  if (!F->ExtractPageWritten) {
    F->ExtractPageWritten = true;
    F->AddScript(QStringLiteral("function extractPage(plabel, pinput, srcframe, targframe){"));
    // The shared function has a writer of its own with Scripts set to true, because the flag on
    // the filter decides about it and not the state of the control that happens to come first.
    TScriptWriter Shared{F, true};
    // The page list must describe the source frame, so that frame is made the target control
    // before the pages are counted.
    Shared.S(QStringLiteral("  if(Target_num_pages==0){Target_Control=srcframe;getDivContents();}"));
    Shared.S(QStringLiteral("  if(Target_num_pages==0){setStatus(plabel, \"No pages loaded\");return 0;}"));
    PageFromInput(Shared, QStringLiteral("pinput"));
    Shared.S(QStringLiteral("  var src=document.getElementById(srcframe), targ=document.getElementById(targframe);"));
    Shared.S(QStringLiteral("  if(!src||!targ){return false;}"));
    // A page is the range from its own marker to the next one. CurrentPage counts from 1, so
    // plist[CurrentPage-1] is the page's own marker and plist[CurrentPage] is the following one.
    Shared.S(QStringLiteral("  var pagetop=numericStyleVal(plist[CurrentPage-1].style.top);"));
    // The last page reaches to the end of the content.
    Shared.S(QStringLiteral("  var pagebot=CurrentPage<plist.length?numericStyleVal(plist[CurrentPage].style.top):Infinity;"));
    // The previously extracted page is cleared first; otherwise the new copies would lie on top of
    // the old ones.
    Shared.S(QStringLiteral("  while(targ.firstChild){targ.removeChild(targ.firstChild);}"));
    Shared.S(QStringLiteral("  var divs=src.getElementsByTagName(\"div\");"));
    Shared.S(QStringLiteral("  for(var i=0;i<divs.length;i++){var t=numericStyleVal(divs[i].style.top);"));
    // Copies are moved up by the page's start: an element at 1100 on a page that begins at 1000 is
    // placed at 100. An element exactly at the next page's start belongs to that page.
    Shared.S(QStringLiteral("    if(t>=pagetop&&t<pagebot){var c=divs[i].cloneNode(true);c.style.top=(t-pagetop)+\"px\";"
                            "targ.appendChild(c);}}"));
    Shared.S(QStringLiteral("  setStatus(plabel, \"Page \"+CurrentPage);"));
    Shared.S(QStringLiteral("  return true;"));
    Shared.S(QStringLiteral("}"));
  }
  W.S(QStringLiteral("function ") + E->SelectButton() + QStringLiteral("Click(){"));
  W.S(QStringLiteral("   extractPage(") + Q(E->PageLabel()) + QStringLiteral(", ") + Q(E->PageInput()) +
      QStringLiteral(", ") + Q(E->ContentFrame()) + QStringLiteral(", ") + Q(E->DisplayFrame()) + QStringLiteral(");"));
  W.S(QStringLiteral("}"));
}

// Gives the page button a click function that scrolls to the page typed into the input. The page
// check has to come before the input is read, since correcting the number needs a known page
// count.
void PageSelectScript(TScriptWriter& W, TQRWebPageSelect* S) {
  W.S(QStringLiteral("function ") + S->PageButton() + QStringLiteral("Click(){"));
  PagesOrReturn(W, S->WebPageLabel());
  PageFromInput(W, Q(S->PageInput()));
  W.S(QStringLiteral("  plist[CurrentPage-1].scrollIntoView();"));
  W.S(QStringLiteral("  setStatus(") + Q(S->WebPageLabel()) + QStringLiteral(", \"Page \"+CurrentPage);"));
  W.S(QStringLiteral("  return 1;"));
  W.S(QStringLiteral("}"));
}

// Turns a group of buttons into tabs. Each tab gets a TClick function that resets the group, runs
// the button's own click and then marks the tab as selected. The buttons write their own elements
// and hover functions, so this code relies on the names used there.
void TabsScript(TScriptWriter& W, TQRWebTabs* T) {
  TStringList Tabs;
  SplitNames(T->TabButtons(), &Tabs);
  if (Tabs.Count() == 0) return;
  std::vector<TQRWebButton*> Buttons;
  // Images are used when every tab button was found and has both an up and an over image; one
  // exception puts the whole group into colour mode. This also guards the lookups further down,
  // because a button that was not found is stored as null and is followed in image mode alone.
  bool ImageMode = true;
  for (Integer i = 0; i < Tabs.Count(); ++i) {
    auto* B = dynamic_cast<TQRWebButton*>(FindWebControl(T->ParentReport(), QStringLiteral("TQRWebButton"), Tabs.Strings(i)));
    Buttons.push_back(B);
    if (ImageMode && (!B || B->URLUpImage.isEmpty() || B->URLOverImage.isEmpty())) ImageMode = false;
  }
  const String N = T->Name();
  const String FontColour = Q(ColorToHTML(T->Font()->Color()));
  W.S(QStringLiteral("var tb;"));
  // Returns the tabs to their idle look and gives them back their hover functions, which the
  // selected tab had lost. In colour mode the idle colour comes from the BC variable written with
  // the button.
  W.S(QStringLiteral("function ") + N + QStringLiteral("ResetTabs(){"));
  for (Integer i = 0; i < Tabs.Count(); ++i) {
    const String Tab = Tabs.Strings(i);
    W.S(QStringLiteral("  tb=document.getElementById(") + Q(Tab) + QStringLiteral(");"));
    W.S(QStringLiteral("  if(tb){tb.onmouseenter=") + Tab + QStringLiteral("MouseEnter;tb.onmouseleave=") + Tab +
        QStringLiteral("MouseLeave;"));
    W.S(ImageMode ? QStringLiteral("    tb.style.background=") + Q(QStringLiteral("url( ") + Buttons[size_t(i)]->URLUpImage + QStringLiteral(")")) + QStringLiteral(";")
                  : QStringLiteral("    tb.style.backgroundColor=") + Tab + QStringLiteral("BC;"));
    W.S(QStringLiteral("    tb.style.color=") + FontColour + QStringLiteral(";}"));
  }
  W.S(QStringLiteral("}"));
  // An empty handler for the selected tab. While it is in place, moving the mouse over that tab
  // cannot replace the selected look with the hover or idle colour.
  W.S(QStringLiteral("function DoNil(){};"));
  for (Integer i = 0; i < Tabs.Count(); ++i) {
    const String Tab = Tabs.Strings(i);
    // Setting the onclick property replaces the handler from the element's own attribute, so a
    // click first reaches TClick, which then calls the original function itself.
    W.Load(QStringLiteral("document.getElementById(") + Q(Tab) + QStringLiteral(").onclick=") + Tab +
           QStringLiteral("TClick;"));
    W.S(QStringLiteral("function ") + Tab + QStringLiteral("TClick(){"));
    W.S(QStringLiteral("  ") + N + QStringLiteral("ResetTabs();"));
    // The test is needed because a button without an action has no Click function. Such a tab
    // still becomes selected.
    W.S(QStringLiteral("  if(typeof ") + Tab + QStringLiteral("Click===\"function\"){") + Tab + QStringLiteral("Click();}"));
    W.S(QStringLiteral("  tb=document.getElementById(") + Q(Tab) + QStringLiteral(");"));
    W.S(ImageMode ? QStringLiteral("  tb.style.background=") + Q(QStringLiteral("url( ") + Buttons[size_t(i)]->URLOverImage + QStringLiteral(")")) + QStringLiteral(";")
                  : QStringLiteral("  tb.style.backgroundColor=") + Q(T->SelectedColor()) + QStringLiteral(";"));
    W.S(QStringLiteral("  tb.style.color=") + Q(T->SelectedFontColor()) + QStringLiteral(";"));
    W.S(QStringLiteral("  tb.onmouseenter=DoNil;tb.onmouseleave=DoNil;"));
    W.S(QStringLiteral("}"));
  }
  // An index outside the list, such as -1, means that no tab is selected at the start. The
  // statement runs the full tab click, so the first tab's own action is carried out as well.
  if (T->InitialTab >= 0 && T->InitialTab < Tabs.Count())
    W.Load(QStringLiteral("   ") + Tabs.Strings(T->InitialTab) + QStringLiteral("TClick();"));
}

// ---- splitters --------------------------------------------------------------------------------------------------

struct TLimits {
  // The range within which a splitter may be dragged, in pixels along its own axis. Before and
  // After name the panes that grow or shrink as it moves.
  Integer Low = 0, High = 0;
  QStringList Before, After;  // panes above / left, below / right
};

// Works out how far a splitter can go by looking at its neighbours in the same band. Frames just
// before it raise the lower limit and frames just after it lower the upper one, so that each keeps
// its minimum size. The names found on the way tell the drag script what to resize.
TLimits SplitterLimits(TQRWebSplitter* S) {
  TLimits L;
  // Becomes null when the parent is not a container; the loop is then skipped and no neighbours
  // are found.
  auto* Band = dynamic_cast<TWinControl*>(S->Parent());
  const bool UD = S->Direction == UpDown;
  // Along the splitter's axis (up-down: tops and heights; left-right: lefts and widths) and across it.
  auto At = [UD](const TControl* C) { return UD ? C->Top() : C->Left(); };
  auto Len = [UD](const TControl* C) { return UD ? C->Height() : C->Width(); };
  auto AtAcross = [UD](const TControl* C) { return UD ? C->Left() : C->Top(); };
  auto LenAcross = [UD](const TControl* C) { return UD ? C->Width() : C->Height(); };
  L.High = Band ? Len(Band) - At(Band) : 0;
  for (Integer i = 0; Band && i < Band->ControlCount(); ++i) {
    TControl* P = Band->Controls(i);
    if (P == S || (P->ClassName() != QStringLiteral("TQRReportFrame") && P->ClassName() != QStringLiteral("TQRWebSplitter")))
      continue;
    // Frames the splitter spans, within 14 pixels before or after it, each keeping its minimum size.
    if (!(AtAcross(P) > AtAcross(S) && AtAcross(P) + LenAcross(P) < AtAcross(S) + LenAcross(S))) continue;
    auto* Frame = dynamic_cast<TQRReportFrame*>(P);
    const Integer Minimum = Frame ? (UD ? Frame->MinimumHeight : Frame->MinimumWidth) : 0;
    // A frame without a minimum size, and a splitter as neighbour, counts with 20 pixels up-down
    // and 15 left-right.
    const Integer D = Minimum > 0 ? Minimum : (UD ? 20 : 15);
    // With a splitter at 200 and 8 high, a frame from 50 to 195 has a gap of 5 before it, and with
    // the default of 20 it raises Low to 70. A frame starting at 210 with height 150 has a gap of
    // 2 after it and lowers High to 340.
    const Integer GapBefore = At(S) - (At(P) + Len(P)), GapAfter = At(P) - (At(S) + Len(S));
    if (GapBefore >= 1 && GapBefore <= 14) {
      L.Low = std::max(L.Low, At(P) + D);
      L.Before << P->Name();
    }
    if (GapAfter >= 1 && GapAfter <= 14) {
      L.High = std::min(L.High, At(P) + Len(P) - D);
      L.After << P->Name();
    }
  }
  // The designer's limits can narrow the range but not widen it past what the neighbours allow. A
  // PositionMax of 0 counts as not set.
  if (S->PositionMin > L.Low) L.Low = S->PositionMin;
  if (S->PositionMax > 0 && S->PositionMax < L.High) L.High = S->PositionMax;
  // The lower limit is at least 100, measured in the layout, before the page offset is added by
  // the caller.
  if (L.Low < 100) L.Low = 100;
  return L;
}

// Builds a script array of quoted names, such as ["a","b"]. An empty list gives [], so the loops
// in the drag script simply do not run.
String JSArray(const QStringList& Names) {
  QStringList Q2;
  for (const String& N : Names) Q2 << Q(N);
  return QStringLiteral("[") + Q2.join(QLatin1Char(',')) + QStringLiteral("]");
}

// Writes the splitter bar and the script for its mode. A marker is just the bar; a drag splitter
// resizes its neighbours with the mouse; the remaining modes fold away what lies above or to the
// left on one click and restore it on the next.
void SplitterScripts(TQRGHTMLDocumentFilter* F, TScriptWriter& W, TQRWebSplitter* S, Integer X, Integer Y) {
  const String N = S->Name();
  // Splitters that should start closed are collected by name on the filter, once each, because the
  // closing concerns the finished page and not this single element.
  if (S->InitialState == isClosed && W.Scripts) F->SplittersToClose()->Add(N);
  const String Bar = ColorToHTML(S->Brush()->Color());
  const String TextStyle = QStringLiteral("text-align:") + AlignWord(S->Alignment()) + QStringLiteral(";font-family:") +
                           HTMLEscape(S->Font()->Name()) + QStringLiteral(";font-size:") + Num(S->Font()->Size()) +
                           QStringLiteral("pt;color:") + ColorToHTML(S->Font()->Color()) + QStringLiteral(";font-weight:") +
                           (S->Font()->Style().Contains(fsBold) ? QStringLiteral("bold") : QStringLiteral("normal")) +
                           QStringLiteral(";");
  const String Vis = S->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden");
  const String Box = QStringLiteral(";overflow:hidden;cursor:") + S->CursorWord() +
                     QStringLiteral(";position:absolute;left:") + Num(X) + QStringLiteral("px;top:") + Num(Y) +
                     QStringLiteral("px;width:") + Num(S->Width()) + QStringLiteral("px;height:") + Num(S->Height()) +
                     QStringLiteral("px;background-color:") + Bar + QStringLiteral(";") + S->BorderText() + TextStyle;
  const String Text = HTMLEscape(S->SplitterText);
  // A marker ends here, without event attributes and without functions, since nothing on it reacts
  // to the mouse.
  if (S->ActionMode == marker) {
    W.Line(QStringLiteral("<DIV ID=\"") + HTMLEscape(N) + QStringLiteral("\" class=\"qrcontrol\" style=\"visibility:") +
           Vis + Box + QStringLiteral("\">") + Text + QStringLiteral("</DIV>"));
    return;
  }
  W.Line(QStringLiteral("<DIV ID=\"") + HTMLEscape(N) + QStringLiteral("\" class=\"qrcontrol\" onclick=\"") + N +
         QStringLiteral("Click()\" onmouseenter=\"") + N + QStringLiteral("MouseEnter()\" onmouseleave=\"") + N +
         QStringLiteral("MouseLeave()\" ") + DataCont(S) + QStringLiteral(" style=\"visibility:") + Vis + Box +
         QStringLiteral("\">") + Text + QStringLiteral("</DIV>"));
  const String El = QStringLiteral("document.getElementById(") + Q(N) + QStringLiteral(")");
  for (int Enter = 1; Enter >= 0; --Enter) {
    W.S(QStringLiteral("function ") + N + (Enter ? QStringLiteral("MouseEnter(){") : QStringLiteral("MouseLeave(){")));
    if (!S->WebStatusLabel.trimmed().isEmpty())
      W.S(QStringLiteral("  setStatus(") + Q(S->WebStatusLabel) + QStringLiteral(", ") +
          Q(Enter ? S->WebStatusMessage : QStringLiteral(" ")) + QStringLiteral(");"));
    W.S(QStringLiteral("  ") + El + QStringLiteral(".style.backgroundColor=") +
        Q(Enter ? ColorToHTML(S->FlashColor) : Bar) + QStringLiteral(";"));
    W.S(QStringLiteral("}"));
  }
  const bool UD = S->Direction == UpDown;
  if (S->ActionMode == drag) {
    TLimits L = SplitterLimits(S);
    // The limits come from the layout; the page places the band at an offset.
    const Integer Shift = UD ? Y - S->Top() : X - S->Left();
    L.Low += Shift;
    L.High += Shift;
    const String Pos = UD ? QStringLiteral("top") : QStringLiteral("left");
    const String Size = UD ? QStringLiteral("height") : QStringLiteral("width");
    W.S(QStringLiteral("var ") + N + QStringLiteral("selected=false, ") + N + QStringLiteral("BC=\"\", ") + N +
        QStringLiteral("last=0, ") + N + QStringLiteral("moff=0, ") + N + QStringLiteral("mdone=false;"));
    W.S(QStringLiteral("var ") + N + QStringLiteral("Before=") + JSArray(L.Before) + QStringLiteral(", ") + N +
        QStringLiteral("After=") + JSArray(L.After) + QStringLiteral(";"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("pauseEvent(e){if(e.stopPropagation){e.stopPropagation();}"
                                                         "if(e.preventDefault){e.preventDefault();}return false;}"));
    // Remembers where the bar was gripped: moff is the distance from the bar's edge to the
    // pointer, so the bar does not jump under the mouse. The border colour is saved before it
    // turns red, for the mouseup function to restore.
    W.S(QStringLiteral("function ") + N + QStringLiteral("mousedown(e){var s=") + El + QStringLiteral(";") + N +
        QStringLiteral("BC=s.style.borderColor;s.style.borderColor=\"red\";") + N + QStringLiteral("selected=true;") + N +
        QStringLiteral("last=numericStyleVal(s.style.") + Pos + QStringLiteral(");") + N + QStringLiteral("moff=e.") +
        (UD ? QStringLiteral("clientY") : QStringLiteral("clientX")) + QStringLiteral("-") + N + QStringLiteral("last;}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("docmousemove(e){"));
    W.S(QStringLiteral("  if(!") + N + QStringLiteral("selected){return true;}"));
    W.S(QStringLiteral("  var p=(e.") + (UD ? QStringLiteral("pageY") : QStringLiteral("pageX")) + QStringLiteral("!==undefined?e.") +
        (UD ? QStringLiteral("pageY") : QStringLiteral("pageX")) + QStringLiteral(":window.event.") +
        (UD ? QStringLiteral("clientY") : QStringLiteral("clientX")) + QStringLiteral(")-") + N + QStringLiteral("moff;"));
    // Reaching a limit ends the drag and leaves the bar 2 pixels inside the range. Placed on the
    // limit itself, the next drag would meet the same test at once and stop again.
    W.S(QStringLiteral("  if(p<=") + Num(L.Low) + QStringLiteral("){p=") + Num(L.Low + 2) + QStringLiteral(";") + N +
        QStringLiteral("selected=false;}"));
    W.S(QStringLiteral("  if(p>=") + Num(L.High) + QStringLiteral("){p=") + Num(L.High - 2) + QStringLiteral(";") + N +
        QStringLiteral("selected=false;}"));
    // The change since the last event is what the panes need, so last must be updated on each
    // move. From 300 to 320, d is 20: panes before the bar grow by 20, and those after it shrink
    // by 20.
    W.S(QStringLiteral("  var d=p-") + N + QStringLiteral("last;") + N + QStringLiteral("last=p;"));
    W.S(QStringLiteral("  ") + El + QStringLiteral(".style.") + Pos + QStringLiteral("=p+\"px\";"));
    W.S(QStringLiteral("  for(var i=0;i<") + N + QStringLiteral("Before.length;i++){var b=document.getElementById(") + N +
        QStringLiteral("Before[i]);if(b){b.style.") + Size + QStringLiteral("=(numericStyleVal(b.style.") + Size +
        QStringLiteral(")+d)+\"px\";}}"));
    // Panes after the bar shrink and also move by the same amount, which keeps their far edge in
    // place.
    W.S(QStringLiteral("  for(var j=0;j<") + N + QStringLiteral("After.length;j++){var a=document.getElementById(") + N +
        QStringLiteral("After[j]);if(a){a.style.") + Size + QStringLiteral("=(numericStyleVal(a.style.") + Size +
        QStringLiteral(")-d)+\"px\";a.style.") + Pos + QStringLiteral("=(numericStyleVal(a.style.") + Pos +
        QStringLiteral(")+d)+\"px\";}}"));
    W.S(QStringLiteral("  return ") + N + QStringLiteral("pauseEvent(e);"));
    W.S(QStringLiteral("}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("mouseup(e){") + N + QStringLiteral("selected=false;") + El +
        QStringLiteral(".style.borderColor=") + N +
        QStringLiteral("BC;if(window.getSelection){window.getSelection().removeAllRanges();}}"));
    // A drag splitter does nothing on a click, but its element names this function in onclick, so
    // it has to exist.
    W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){}"));
    // The movement is followed on the document and not on the bar, so the drag goes on when the
    // pointer runs ahead of it. The selected flag makes the function do nothing at other times.
    W.Load(QStringLiteral("   document.addEventListener(\"mousemove\", ") + N + QStringLiteral("docmousemove);"));
    W.Load(QStringLiteral("   ") + El + QStringLiteral(".addEventListener(\"mouseup\", ") + N + QStringLiteral("mouseup);"));
    W.Load(QStringLiteral("   ") + El + QStringLiteral(".addEventListener(\"mousedown\", ") + N +
           QStringLiteral("mousedown);"));
    return;
  }
  if (UD) {
    // Closing records what it changes so that opening can undo it: Hidden lists the elements it
    // hid, Moved those it shifted, and Heights the old heights in the same order as Moved.
    W.S(QStringLiteral("var ") + N + QStringLiteral("Up=0, ") + N + QStringLiteral("_otop=0, ") + N +
        QStringLiteral("Hidden=[], ") + N + QStringLiteral("Moved=[], ") + N + QStringLiteral("Heights=[];"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){"));
    W.S(QStringLiteral("  if(") + N + QStringLiteral("Up==1){") + N + QStringLiteral("Reset();return 0;}"));
    W.S(QStringLiteral("  var s=") + El + QStringLiteral(", st=numericStyleVal(s.style.top), boundary=0;"));
    // The area to fold away normally reaches up to the top of the page. In this mode it ends at
    // the lower edge of the named splitter, so whatever lies above that one stays.
    if (S->ActionMode == toSplitter)
      W.S(QStringLiteral("  var ts=document.getElementById(") + Q(S->TopSplitterName) +
          QStringLiteral(");if(ts){boundary=numericStyleVal(ts.style.top)+numericStyleVal(ts.style.height);}"));
    W.S(QStringLiteral("  ") + N + QStringLiteral("_otop=st-boundary;"));
    W.S(QStringLiteral("  var all=document.body.children;"));
    W.S(QStringLiteral("  for(var i=0;i<all.length;i++){var e=all[i];if(!e.classList.contains(\"qrcontrol\")){continue;}"));
    W.S(QStringLiteral("    var t=numericStyleVal(e.style.top);"));
    // Elements that were already hidden are not recorded; otherwise reopening would show things
    // that were hidden before, such as menu options.
    W.S(QStringLiteral("    if(t>boundary&&t<st){if(e.style.visibility!=\"hidden\"){e.style.visibility=\"hidden\";") + N +
        QStringLiteral("Hidden.push(e);}}"));
    // The bar and what follows move up and close the gap. With the bar at 300 and the boundary at
    // 100, the bar goes to 102 and an element at 320 goes to 122. The old height must be stored
    // before the next line changes it.
    W.S(QStringLiteral("    else if(t>=st){e.style.top=(t-st+boundary+2)+\"px\";") + N + QStringLiteral("Moved.push(e);") + N +
        QStringLiteral("Heights.push(e.style.height);"));
    // Frames grow by the distance they moved, 198 in this example, so their lower edge stays where
    // it was.
    W.S(QStringLiteral("      if(e.getAttribute(\"data-cont\")==\"TQRReportFrame\"){e.style.height=(numericStyleVal(e.style."
                       "height)+st-boundary-2)+\"px\";}}"));
    W.S(QStringLiteral("  }"));
    W.S(QStringLiteral("  ") + N + QStringLiteral("Up=1;setText(") + Q(N) + QStringLiteral(", ") + Q(S->TextClosed) +
        QStringLiteral(");"));
    W.S(QStringLiteral("  return 1;"));
    W.S(QStringLiteral("}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("Reset(){"));
    // Adds back what closing took away: _otop is 200 in the example, so 122 + 200 - 2 = 320. Both
    // places must use the same 2 pixels, or the elements would creep a little with each click.
    W.S(QStringLiteral("  for(var i=0;i<") + N + QStringLiteral("Moved.length;i++){var e=") + N +
        QStringLiteral("Moved[i];e.style.top=(numericStyleVal(e.style.top)+") + N + QStringLiteral("_otop-2)+\"px\";"));
    W.S(QStringLiteral("    if(e.getAttribute(\"data-cont\")==\"TQRReportFrame\"){e.style.height=") + N +
        QStringLiteral("Heights[i];}}"));
    W.S(QStringLiteral("  for(var j=0;j<") + N + QStringLiteral("Hidden.length;j++){") + N +
        QStringLiteral("Hidden[j].style.visibility=\"visible\";}"));
    // The lists must be emptied for the next round, because a later reset would otherwise shift
    // and show the elements of earlier rounds again.
    W.S(QStringLiteral("  ") + N + QStringLiteral("Moved=[];") + N + QStringLiteral("Hidden=[];") + N +
        QStringLiteral("Heights=[];") + N + QStringLiteral("Up=0;setText(") + Q(N) + QStringLiteral(", ") +
        Q(S->SplitterText) + QStringLiteral(");"));
    W.S(QStringLiteral("}"));
  } else {
    W.S(QStringLiteral("var ") + N + QStringLiteral("Closed=0, ") + N + QStringLiteral("_oleft=0, ") + N +
        QStringLiteral("Hidden=[], ") + N + QStringLiteral("Moved=[];"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){"));
    W.S(QStringLiteral("  if(") + N + QStringLiteral("Closed==1){") + N + QStringLiteral("Reset();return 0;}"));
    W.S(QStringLiteral("  var s=") + El + QStringLiteral(", sl=numericStyleVal(s.style.left), st=numericStyleVal(s.style."
                                                         "top), sb=st+numericStyleVal(s.style.height);"));
    // The bar itself moves to 2 when closed, so its old position has to be kept for the way back.
    W.S(QStringLiteral("  ") + N + QStringLiteral("_oleft=sl;"));
    W.S(QStringLiteral("  var all=document.body.children;"));
    W.S(QStringLiteral("  for(var i=0;i<all.length;i++){var e=all[i];if(!e.classList.contains(\"qrcontrol\")){continue;}"));
    W.S(QStringLiteral("    var l=numericStyleVal(e.style.left), t=numericStyleVal(e.style.top);"));
    // Folds away elements to the left of the bar that start within its height, and records those
    // that were visible.
    W.S(QStringLiteral("    if(l>=0&&l<sl&&t>=st&&t<=sb){if(e.style.visibility!=\"hidden\"){e.style.visibility=\"hidden\";") +
        N + QStringLiteral("Hidden.push(e);}}"));
    // Visible elements at or right of the bar move left and become wider by the same amount: with
    // the bar at 200, an element at 210 with width 300 goes to 12 with width 498. The bar and
    // plain buttons are moved without being stretched.
    W.S(QStringLiteral("    else if(l>=sl&&t>=st&&e.style.visibility!=\"hidden\"){e.style.left=(l-sl+2)+\"px\";"));
    W.S(QStringLiteral("      if(e!==s&&e.getAttribute(\"data-cont\")!=\"TQRWebButton\"){e.style.width=(numericStyleVal("
                       "e.style.width)+sl-2)+\"px\";}") + N + QStringLiteral("Moved.push(e);}"));
    W.S(QStringLiteral("  }"));
    W.S(QStringLiteral("  ") + N + QStringLiteral("Closed=1;"));
    W.S(QStringLiteral("  return 1;"));
    W.S(QStringLiteral("}"));
    W.S(QStringLiteral("function ") + N + QStringLiteral("Reset(){"));
    W.S(QStringLiteral("  var s=") + El + QStringLiteral(";"));
    // Reverses the move with the stored position: 12 + 200 - 2 = 210 and 498 - 200 + 2 = 300. The
    // exceptions for the bar and the buttons must match those used when closing, or widths would
    // be reduced that had not been enlarged.
    W.S(QStringLiteral("  for(var i=0;i<") + N + QStringLiteral("Moved.length;i++){var e=") + N +
        QStringLiteral("Moved[i];e.style.left=(numericStyleVal(e.style.left)+") + N + QStringLiteral("_oleft-2)+\"px\";"));
    W.S(QStringLiteral("    if(e!==s&&e.getAttribute(\"data-cont\")!=\"TQRWebButton\"){e.style.width=(numericStyleVal("
                       "e.style.width)-") + N + QStringLiteral("_oleft+2)+\"px\";}}"));
    W.S(QStringLiteral("  for(var j=0;j<") + N + QStringLiteral("Hidden.length;j++){") + N +
        QStringLiteral("Hidden[j].style.visibility=\"visible\";}"));
    W.S(QStringLiteral("  ") + N + QStringLiteral("Moved=[];") + N + QStringLiteral("Hidden=[];") + N + QStringLiteral("Closed=0;"));
    W.S(QStringLiteral("}"));
  }
}

// ---- cross tab --------------------------------------------------------------------------------------------------

void CrossTab(TQRGHTMLDocumentFilter* F, TScriptWriter& W, TQRWebCrossTab* X) {
  const String N = X->Name();
  // The settings are checked before anything is written, so an incomplete cross tab leaves no
  // trace in the page beyond the message shown at export.
  if (X->ContentFrame().trimmed().isEmpty() || X->DisplayFrame().trimmed().isEmpty()) {
    Message(N + QStringLiteral(" has frames and/or input not specified. No code written."));
    return;
  }
  if (X->RowField.trimmed().isEmpty() || X->ColumnField.trimmed().isEmpty()) {
    Message(N + QStringLiteral(" has unset row and/or column fields . No code written."));
    return;
  }
  if (X->UseDataVarInput && X->DataFieldInput().trimmed().isEmpty()) {
    Message(N + QStringLiteral(" uses data variable input which is not set . No code written."));
    return;
  }
  if (!X->UseDataVarInput && X->DataVariable.trimmed().isEmpty()) {
    Message(N + QStringLiteral(" uses data variable which is not set . No code written."));
    return;
  }
  // Picks the first entry of the input when the page loads, so the field name has a value from the
  // start. It calls the ItemClick function of a drop list, so DataFieldInput has to name such a
  // control.
  if (X->UseDataVarInput) W.Load(QStringLiteral("   ") + X->DataFieldInput() + QStringLiteral("ItemClick(0);"));
  // The shared variables, functions and styles go in once per document. The button functions
  // written further down set the variables for their own cross tab and then call the shared code.
  if (!F->XtabWritten) {
    F->XtabWritten = true;
    const String Border = ColorToHTML(X->BorderColor);
    for (const char* L : {"var xtabRownames=[];", "var xtabRowfield=\"\";", "var xtabColnames=[];",
                          "var xtabColfield=\"\";", "var xtabnumrows=0;", "var xtabnumcols=0;",
                          "var xtabDatafield=\"\";", "var xtabData=[];", "var maxcolw=0;", "var xtabfontsize=10;",
                          "var xtabTitle =\"(xtabTitle is unset)\";"})
      F->AddScript(QString::fromLatin1(L));
    // Numbers keep their decimals and sign; text that is no number counts 0.
    F->AddScript(QStringLiteral("function numval(ns){var s=String(ns).replace(/[\\s\\u00a0]/g, \"\");"));
    // A comma without a dot is read as a decimal sign, and otherwise commas are dropped as
    // separators: "3,5" gives 3.5 and "1,234.50" gives 1234.5.
    F->AddScript(QStringLiteral("  if(s.indexOf(\",\")>=0&&s.indexOf(\".\")<0){s=s.replace(\",\", \".\");}"
                                "else{s=s.replace(/,/g, \"\");}"));
    F->AddScript(QStringLiteral("  var v=parseFloat(s.replace(/[^0-9.\\-]/g, \"\"));return isNaN(v)?0:v;}"));
    F->AddScript(QStringLiteral("function maxColWidth(){maxcolw = 70;return maxcolw;}"));
    // Cells are filled through textContent, so report data that contains mark-up characters is
    // shown as text and cannot change the table.
    F->AddScript(QStringLiteral("function xtabCell(tag, text, attrs){var c=document.createElement(tag);"
                                "c.textContent=text;for(var k in attrs){c.setAttribute(k, attrs[k]);}return c;}"));
    F->AddScript(QStringLiteral("function doXtab(){"));
    // Works in two passes over the content's DIVs, matching by id in a loop because the same id
    // occurs once per record. The first pass collects distinct row and column names in order of
    // appearance. The second counts row, column and data fields; when the three counts are equal a
    // record is complete and its value is added to its cell, so two records for the same pair with
    // 5 and 7 give 12. Row totals are summed before column totals, so the bottom right cell
    // becomes the grand total.
    const char* const Body = R"JS(  var cont=document.getElementById("contframe");
  var disp=document.getElementById("dispframe");
  if(!cont||!disp){return 0;}
  var divs=cont.getElementsByTagName("div");
  if(xtabDatafield.indexOf("Select")>=0&&xtabUseInput){disp.textContent="";disp.appendChild(xtabCell("p", "Please select a variable to analyse", {}));return 0;}
  xtabRownames=[];xtabColnames=[];
  for(var i=0;i<divs.length;i++){
    if(!divs[i].id){continue;}
    var t=divs[i].textContent.trim();
    if(divs[i].id==xtabRowfield&&xtabRownames.indexOf(t)<0){xtabRownames.push(t);}
    if(divs[i].id==xtabColfield&&xtabColnames.indexOf(t)<0){xtabColnames.push(t);}
  }
  if(xtabDoRowTotals){xtabColnames.push("Total");}
  if(xtabDoColumnTotals){xtabRownames.push("Total");}
  xtabnumrows=xtabRownames.length;xtabnumcols=xtabColnames.length;
  xtabData=[];
  for(var r=0;r<xtabnumrows;r++){var row=[];for(var c=0;c<xtabnumcols;c++){row.push(0);}xtabData.push(row);}
  var nr=0,nc=0,nd=0,rt="",ct="",dt="",seen=false;
  for(var j=0;j<divs.length;j++){
    var id=divs[j].id;if(!id){continue;}
    if(id==xtabRowfield){nr++;rt=divs[j].textContent.trim();seen=true;}
    else if(id==xtabColfield){nc++;ct=divs[j].textContent.trim();seen=true;}
    else if(id==xtabDatafield){nd++;dt=divs[j].textContent.trim();seen=true;}
    else{continue;}
    if(seen&&nr==nc&&nc==nd){
      var ri=xtabRownames.indexOf(rt),ci=xtabColnames.indexOf(ct);
      if(ri<0||ci<0||ri>=xtabnumrows||ci>=xtabnumcols){disp.textContent="bad index";return 0;}
      xtabData[ri][ci]+=numval(dt);seen=false;
    }
  }
  if(xtabDoRowTotals){for(var r2=0;r2<xtabnumrows;r2++){for(var c2=0;c2<xtabnumcols-1;c2++){xtabData[r2][xtabnumcols-1]+=xtabData[r2][c2];}}}
  if(xtabDoColumnTotals){for(var c3=0;c3<xtabnumcols;c3++){for(var r3=0;r3<xtabnumrows-1;r3++){xtabData[xtabnumrows-1][c3]+=xtabData[r3][c3];}}}
  var tab=document.createElement("table");
  tab.id=xtabTableName;tab.setAttribute("border", "1");
  tab.style.position="absolute";tab.style.left=xtabOffsetX+"px";tab.style.top=xtabOffsetY+"px";
  var tr=document.createElement("tr");tr.appendChild(xtabCell("th", xtabTitle, {"colspan": String(xtabnumcols+1)}));tab.appendChild(tr);
  tr=document.createElement("tr");tr.appendChild(xtabCell("th", "", {}));
  for(var c4=0;c4<xtabnumcols;c4++){tr.appendChild(xtabCell("th", xtabColnames[c4], {}));}
  tab.appendChild(tr);
  for(var r4=0;r4<xtabnumrows;r4++){
    tr=document.createElement("tr");tr.appendChild(xtabCell("th", xtabRownames[r4], {}));
    for(var c5=0;c5<xtabnumcols;c5++){tr.appendChild(xtabCell("td", String(Math.round(xtabData[r4][c5]*10000)/10000), {"width": "70", "style": "text-align:right;"}));}
    tab.appendChild(tr);
  }
  disp.textContent="";disp.appendChild(tab);
  return 1;
})JS";
    // Hands the function over line by line, as the other script code is added.
    for (const String& L : QString::fromUtf8(Body).split(QLatin1Char('\n'))) F->AddScript(L);
    F->AddScript(QStringLiteral("var xtabUseInput=false, xtabDoRowTotals=false, xtabDoColumnTotals=false;"));
    F->AddScript(QStringLiteral("var xtabTableName=") + Q(X->DisplayTablename) + QStringLiteral(", xtabOffsetX=") +
                 Num(X->TableOffsetX) + QStringLiteral(", xtabOffsetY=") + Num(X->TableOffsetY) + QStringLiteral(";"));
    // These rules address table, td and th by tag and not by id, so they apply to such elements
    // anywhere in the page.
    F->AddStyle(QStringLiteral(" table { border: ") + Num(X->BorderWidth) + QStringLiteral("px solid ") + Border +
                QStringLiteral("; border-collapse:collapse; font-size:") + Num(X->FontSize) + QStringLiteral("pt;}"));
    F->AddStyle(QStringLiteral(" td {text-align:right;  border: ") + Num(X->BorderWidth) + QStringLiteral("px solid ") +
                Border + QStringLiteral("; padding: ") + Num(X->Padding) + QStringLiteral("px; }"));
    F->AddStyle(QStringLiteral(" th { height: ") + Num(X->RowHeight) + QStringLiteral("px; color:") +
                ColorToHTML(X->HeadingColor) + QStringLiteral("; background-color:") +
                ColorToHTML(X->HeadingBackground) + QStringLiteral("; border: ") + Num(X->BorderWidth) +
                QStringLiteral("px solid ") + Border + QStringLiteral("; padding: ") + Num(X->Padding) +
                QStringLiteral("px; }"));
    F->AddStyle(QStringLiteral(" "));
  }
  W.S(QStringLiteral("function ") + X->XTabButton() + QStringLiteral("Click()"));
  W.S(QStringLiteral("{"));
  W.S(QStringLiteral("  xtabRowfield=") + Q(X->RowField) + QStringLiteral(";"));
  W.S(QStringLiteral("  xtabColfield=") + Q(X->ColumnField) + QStringLiteral(";"));
  // With an input the field name is read at the moment of the click, so a changed choice takes
  // effect on the next press. Otherwise the name is fixed when the document is written.
  if (X->UseDataVarInput)
    W.S(QStringLiteral("  xtabDatafield=getText(") + Q(X->DataFieldInput()) + QStringLiteral(");"));
  else
    W.S(QStringLiteral("  xtabDatafield=") + Q(X->DataVariable) + QStringLiteral(";"));
  // The flags must be set before doXtab is called, since it adds the Total row and column, and
  // asks for a variable, according to them. Setting them on each click keeps several cross tabs
  // from using one another's options.
  W.S(QStringLiteral("  xtabUseInput=") + (X->UseDataVarInput ? QStringLiteral("true") : QStringLiteral("false")) +
      QStringLiteral(";xtabDoRowTotals=") + (X->DoRowTotals ? QStringLiteral("true") : QStringLiteral("false")) +
      QStringLiteral(";xtabDoColumnTotals=") + (X->DoColumnTotals ? QStringLiteral("true") : QStringLiteral("false")) +
      QStringLiteral(";"));
  W.S(QStringLiteral("  xtabTitle=") + Q(X->XTabTitle) + QStringLiteral(";"));
  W.S(QStringLiteral("  doXtab();"));
  W.S(QStringLiteral("}"));
  W.S(String());
}

}  // namespace

// Looks through the controls of the report's first child and raises flags for the kinds of support
// code they call for. The flags are set to true here and not cleared. A report without controls,
// or a first child that is not a container, leaves them unchanged.
void TQRGHTMLDocumentFilter::ScanWebControls() {
  if (!parentreport || parentreport->ControlCount() == 0) return;
  auto* Band = dynamic_cast<TWinControl*>(parentreport->Controls(0));
  for (Integer i = 0; Band && i < Band->ControlCount(); ++i) {
    TControl* C = Band->Controls(i);
    // The exact class name is compared, which is what makes the static casts below valid.
    const String Cls = C->ClassName();
    if (Cls == QStringLiteral("TQRWebButton")) {
      auto* B = static_cast<TQRWebButton*>(C);
      if (B->ButtonAction == post) PostCode = true;
      if (B->ButtonAction == get_) GetCode = true;
    } else if (Cls == QStringLiteral("TQRReportFrame") && static_cast<TQRReportFrame*>(C)->AutoLoad) {
      GetCode = true;
    } else if (Cls == QStringLiteral("TQRWebFinder")) {
      SearchCode = true;
    } else if (Cls == QStringLiteral("TQRWebIndex")) {
      IndexCode = true;
    }
  }
}

// Entry point for one printed control: it works out the position, decides whether scripts are due,
// and passes the control to the code for its type. Labels, buttons, menus and drop lists share the
// first branch. Finders, indexes, page selectors, tabs and cross tabs write scripts without an
// element of their own. A control of another type adds nothing in these branches.
void TQRGHTMLDocumentFilter::AcceptControl(TControl* GControl, Extended Xp, Extended Yp) {
  if (!GControl) return;
  // The horizontal position is cut off and the vertical one rounded, and the page's offset is then
  // added, so the pages lie below one another in one long document. With an offset of 1000, the
  // point 10.7, 20.6 becomes 10, 1021.
  const Integer X = Integer(Trunc(Xp));
  const Integer Y = Integer(Round(Yp)) + PageOffset();
  TScriptWriter W{this, FirstScriptsOf(GControl->Name())};
  const String N = GControl->Name();
  const String Esc = HTMLEscape(N);
  if (auto* L = dynamic_cast<TQRWebLabel*>(GControl)) {
    LabelFamily(this, W, L, X, Y);
  } else if (auto* In = dynamic_cast<TQRWebInput*>(GControl)) {
    W.Line(QStringLiteral("<INPUT ID=\"") + Esc + QStringLiteral("\" class=\"qrcontrol\" value=\"") +
           HTMLEscape(In->InitialValue) + QStringLiteral("\" ") + DataCont(In) + QStringLiteral(" style=\"cursor:") +
           In->CursorWord() + QStringLiteral(";position:absolute;left:") + Num(X) + QStringLiteral("px;top:") + Num(Y) +
           QStringLiteral("px;width:") + Num(In->Width()) + QStringLiteral("px;height:") + Num(In->Height()) +
           QStringLiteral("px\"/>"));
  } else if (auto* CB = dynamic_cast<TQRWebCheckBox*>(GControl)) {
    const Integer Wd = CB->Width(), H = CB->Height();
    const String BoxStyle = QStringLiteral("background-color:") + ColorToHTML(CB->Brush()->Color()) + QStringLiteral(";") +
                            CB->BorderText();
    const String FontStyle = QStringLiteral("font-family:") + HTMLEscape(CB->Font()->Name()) + QStringLiteral("; font-size:") +
                             Num(CB->Font()->Size()) + QStringLiteral("pt;") + FontStyleCSS(CB->Font());
    const Integer L = X + CB->LeftMargin, T = Y + CB->TopMargin;
    const String Vis = CB->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden");
    // The real check box stands at the right end, in a square as wide as the control is high, and
    // the text takes the rest. With X 10, width 120 and height 20 the box starts at 110 and the
    // text is 100 wide.
    if (CB->CheckBoxStyle == cbHtml) {
      W.Line(QStringLiteral("<INPUT ID=\"") + Esc + QStringLiteral("\" type=\"checkbox\" ") +
             (CB->Checked() ? QStringLiteral("checked ") : String()) + DataCont(CB) + QStringLiteral(" class=\"qrcontrol\" ") +
             QStringLiteral(" style=\"visibility:") + Vis + QStringLiteral(";cursor:") + CB->CursorWord() +
             QStringLiteral(";position:absolute;left:") + Num(X + Wd - H) + QStringLiteral("px;top:") + Num(Y) +
             QStringLiteral("px;\"/>"));
      W.Line(QStringLiteral("<DIV ID=\"") + Esc + QStringLiteral("Text\" class=\"qrcontrol\" style=\"cursor:") +
             CB->CursorWord() + QStringLiteral(";position:absolute;left:") + Num(L) + QStringLiteral("px;top:") + Num(T) +
             QStringLiteral("px; width:") + Num(Wd - H) + QStringLiteral("px;height:") + Num(H) + QStringLiteral("px;") +
             FontStyle + BoxStyle + QStringLiteral("\">") + HTMLEscape(CB->UncheckedText) + QStringLiteral("</div>"));
    } else {
      // The other styles are a DIV that acts as a check box. Its state lives in the data-checked
      // attribute, which the click function switches and the finder script reads.
      const bool Image = CB->CheckBoxStyle == cbImage;
      String Div = QStringLiteral("<DIV ID=\"") + Esc + QStringLiteral("\" onclick=\"") + N +
                   QStringLiteral("Click()\"  class=\"qrcontrol\" data-checked=\"") +
                   (CB->Checked() ? QStringLiteral("checked") : QStringLiteral("unchecked")) +
                   QStringLiteral("\" style=\"cursor:") + CB->CursorWord() + QStringLiteral(";position:absolute;left:") +
                   Num(L) + QStringLiteral("px;top:") + Num(T) + QStringLiteral("px; width:") + Num(Wd) +
                   QStringLiteral("px;height:") + Num(H) + QStringLiteral("px;");
      // The colour in BoxStyle has to follow the image, because the background shorthand would
      // reset a colour set before it.
      if (Image)
        Div += QStringLiteral("background:url(") +
               HTMLEscape(CB->Checked() ? CB->URLCheckedImage : CB->URLUnCheckedImage) + QStringLiteral(");") + BoxStyle +
               QStringLiteral("\"></div>");
      else
        Div += FontStyle + BoxStyle + QStringLiteral("\">") +
               HTMLEscape(CB->Checked() ? CB->CheckedText : CB->UncheckedText) + QStringLiteral("</div>");
      W.Line(Div);
      // Toggles on the attribute's current value: the picture or text changes first and then the
      // attribute, so the two stay in step.
      W.S(QStringLiteral("function ") + N + QStringLiteral("Click(){"));
      W.S(QStringLiteral("  var e=document.getElementById(") + Q(N) + QStringLiteral(");"));
      W.S(QStringLiteral("  if(e.getAttribute(\"data-checked\")==\"checked\"){"));
      W.S(Image ? QStringLiteral("    e.style.background=") + Q(QStringLiteral("url(") + CB->URLUnCheckedImage + QStringLiteral(")")) + QStringLiteral(";")
                : QStringLiteral("    setText(") + Q(N) + QStringLiteral(", ") + Q(CB->UncheckedText) + QStringLiteral(");"));
      W.S(QStringLiteral("    e.setAttribute(\"data-checked\", \"unchecked\");"));
      W.S(QStringLiteral("  }else{"));
      W.S(Image ? QStringLiteral("    e.style.background=") + Q(QStringLiteral("url(") + CB->URLCheckedImage + QStringLiteral(")")) + QStringLiteral(";")
                : QStringLiteral("    setText(") + Q(N) + QStringLiteral(", ") + Q(CB->CheckedText) + QStringLiteral(");"));
      W.S(QStringLiteral("    e.setAttribute(\"data-checked\", \"checked\");"));
      W.S(QStringLiteral("  }"));
      W.S(QStringLiteral("}"));
    }
  } else if (auto* Cv = dynamic_cast<TQRWebCanvas*>(GControl)) {
    TStringList* Code = Cv->RenderCode();
    // Without render code a small drawing with a notice is used. It is added to the control's own
    // list, so the list is no longer empty when the same control is printed again.
    if (Code->Count() == 0) {
      Code->Add(QStringLiteral("function ") + N + QStringLiteral("Draw(){"));
      Code->Add(QStringLiteral(" var me=document.getElementById(") + Q(N) + QStringLiteral(");"));
      Code->Add(QStringLiteral(" if(me){var ctx=me.getContext(\"2d\");ctx.fillStyle=\"#C00000\";ctx.fillText(\"This "
                               "control needs code\", 15,15);}"));
      Code->Add(QStringLiteral("}"));
    }
    // Only handlers the render code defines are named.
    const String All = Code->Text();
    String Events;
    // The word gives both names: "Mouseenter" becomes the attribute onmouseenter and the function
    // name ending in Mouseenter. The search is for the exact text "function " followed by that
    // name and a bracket, so code that defines a handler in another form is not connected.
    for (const char* E : {"Click", "Mouseenter", "Mouseleave"}) {
      const String Fn = N + QString::fromLatin1(E);
      if (All.contains(QStringLiteral("function ") + Fn + QStringLiteral("(")))
        Events += QStringLiteral(" on") + QString::fromLatin1(E).toLower() + QStringLiteral("=\"") + Fn +
                  QStringLiteral("()\"");
    }
    W.Line(QStringLiteral("<canvas ID=\"") + Esc + QStringLiteral("\" width=\"") + Num(Cv->Width()) +
           QStringLiteral("\" height=\"") + Num(Cv->Height()) + QStringLiteral("\" ") + Events +
           QStringLiteral(" class=\"qrcontrol\" style=\"cursor:") + Cv->CursorWord() +
           QStringLiteral(";position:absolute;left:") + Num(X) + QStringLiteral("px;top:") + Num(Y) + QStringLiteral("px;") +
           Cv->BorderText() + QStringLiteral("\"></canvas>"));
    // The render code is copied as it stands. It has to define a function named after the control
    // followed by Draw, because the load statement below calls it.
    for (Integer i = 0; i < Code->Count(); ++i) W.S(Code->Strings(i));
    W.Load(N + QStringLiteral("Draw();"));
  } else if (auto* Fr = dynamic_cast<TQRReportFrame*>(GControl)) {
    FrameElement(this, W, Fr, X, Y);
  } else if (auto* Fd = dynamic_cast<TQRWebFinder*>(GControl)) {
    // Raised here as well, so a finder that is printed asks for the search code even if it was not
    // among the controls ScanWebControls looked at.
    SearchCode = true;
    FinderScript(W, Fd);
  } else if (auto* Ix = dynamic_cast<TQRWebIndex*>(GControl)) {
    if (Ix->IndexFrame().trimmed().isEmpty() || Ix->ContentFrame().trimmed().isEmpty() ||
        Ix->IndexControl.trimmed().isEmpty()) {
      Message(N + QStringLiteral(" is missing frame or button mames. No code generated."));
      return;
    }
    IndexCode = true;
    IndexScript(this, W, Ix);
  } else if (auto* Ex = dynamic_cast<TQRWebPageExtractor*>(GControl)) {
    if (Ex->ContentFrame().trimmed().isEmpty() || Ex->DisplayFrame().trimmed().isEmpty() ||
        Ex->PageInput().trimmed().isEmpty()) {
      Message(N + QStringLiteral(" has frames or input not specified. No code written."));
      return;
    }
    // The complete content is hidden on loading, since the user is meant to see the single page
    // that is copied to the display frame. It stays in the document as the source for the copies.
    W.Load(QStringLiteral("   document.getElementById(") + Q(Ex->ContentFrame()) +
           QStringLiteral(").style.visibility=\"hidden\";"));
    ExtractorScript(this, W, Ex);
  } else if (auto* Ps = dynamic_cast<TQRWebPageSelect*>(GControl)) {
    PageSelectScript(W, Ps);
  } else if (auto* Tb = dynamic_cast<TQRWebTabs*>(GControl)) {
    TabsScript(W, Tb);
  } else if (auto* Sp = dynamic_cast<TQRWebSplitter*>(GControl)) {
    SplitterScripts(this, W, Sp, X, Y);
  } else if (auto* Xt = dynamic_cast<TQRWebCrossTab*>(GControl)) {
    CrossTab(this, W, Xt);
  }
}
