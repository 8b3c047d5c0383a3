// The HTML filter's helpers and its output without JavaScript: escaping checked by node (what a script
// string reads back), web colours, the page head and texts of a plain export, web printables absent from
// paper and other documents, and the page links of multi-page mode.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>

#include "framework/controls/Forms.h"
#include "report/core/QRLabels.h"
#include "report/core/QRSearch.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/web/QRWebFilt.h"
#include "report/web/VUZazArizeriz.h"
#include "report/core/VadidOro.h"
#include "tests/common/LayoutText.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestTools.h"
#include "tests/support/TestDriver.h"

namespace {

using TestTools::RunTool;

QString Temp(const QString& Name) {
  const QString D = QDir::tempPath() + QStringLiteral("/kez-htmlfilter-%1/").arg(QCoreApplication::applicationPid());
  QDir().mkpath(D);
  return D + Name;
}

QString Read(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
}

struct TSmall {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = new TVadidOro(Owner.get());
  TQRBand* Band = nullptr;
  TSmall(int Bands = 1) {
    R->SetShowProgress(false);
    R->Page()->SetUnits(Native);
    for (int i = 0; i < Bands; ++i) {
      Band = R->CreateBand(i == 0 ? rbTitle : rbSummary);
      Band->Size()->SetUnits(Native);
      Band->Size()->SetHeight(2600);
      Band->SetForceNewPage(i > 0);
    }
  }
  template <class T>
  T* Put(const char* Name, int Top) {
    return PutPrintable<T>(Owner.get(), Band, Native, 0, Top, 500, 60, QString::fromLatin1(Name));
  }
};

}  // namespace

TEST(HtmlHelpers, EscapingAndColours) {
  EXPECT_EQ(HTMLEscape(QStringLiteral("a&b<c>'d\"e£ f")), QStringLiteral("a&amp;b&lt;c&gt;&apos;d&quot;e&pound; f"));
  EXPECT_EQ(ColorToHTML(TColor(0x0000FF)), QStringLiteral("#ff0000"));
  EXPECT_EQ(ColorToHTML(TColor(0xF0CAA6)), QStringLiteral("#a6caf0"));
  EXPECT_EQ(FileBaseName(QStringLiteral("a.b.htm")), QStringLiteral("a"));
  EXPECT_EQ(FileBaseName(QStringLiteral("report")), QStringLiteral("report"));
  struct {
    const char* Text;
    bool Valid;
  } Colours[] = {{"#a0B1c2", true}, {"#FFFFFF", true}, {"a0b1c2f", false}, {"#a0b1c", false}, {"#a0b1cg", false},
                 {"#a0b1c20", false}};
  for (const auto& C : Colours) EXPECT_EQ(IsWebColor(QString::fromLatin1(C.Text)), C.Valid) << C.Text;
  EXPECT_EQ(WebColorToColor(QStringLiteral("#102030")), TColor(0x302010));

  // What a script string reads back is the text itself, and it never closes the script block.
  const QStringList Texts = {QStringLiteral("</script><script>x=1</script>"), QStringLiteral("a\"b'c\\d"),
                             QStringLiteral("строка\nвторая\r\u2028"), QStringLiteral("<!-- & -->")};
  QString Js;
  for (const QString& T : Texts) {
    const QString S = JSString(T);
    EXPECT_FALSE(S.contains(QStringLiteral("</"))) << T.toStdString();
    Js += QStringLiteral("process.stdout.write(JSON.stringify(\"") + S + QStringLiteral("\")+\"\\n\");\n");
  }
  QFile F(Temp(QStringLiteral("strings.js")));
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Js.toUtf8());
  F.close();
  const QStringList Out = RunTool(QStringLiteral("node"), {F.fileName()}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(Out.size(), Texts.size());
  for (int i = 0; i < Texts.size(); ++i)
    EXPECT_EQ(QJsonDocument::fromJson(("[" + Out[i] + "]").toUtf8()).array().at(0).toString(), Texts[i]) << i;
}

// Web colours: the setters take a valid colour in either case and ignore others; rounded corners raise the
// radius to 5; a canvas without code gets the placeholder, which stays in its RenderCode.
TEST(WebPrintables, SettersAndExportEffects) {
  TSmall T;
  auto* L = T.Put<TQRWebLabel>("lbl", 0);
  L->SetQRWebColor(QStringLiteral("#aAbBcC"));
  EXPECT_EQ(L->Color(), TColor(0xCCBBAA));
  for (const char* Bad : {"aabbcc", "#aabbc", "#aabbcx"}) {
    L->SetQRWebColor(QString::fromLatin1(Bad));
    EXPECT_EQ(L->QRWebColor(), QStringLiteral("#aAbBcC")) << Bad;
  }
  L->RoundedCorners = true;
  L->CornerRadius = 3;
  auto* Canvas = T.Put<TQRWebCanvas>("cnv", 100);
  auto* Button = T.Put<TQRWebButton>("btn", 200);
  Button->SetDisplayControl(QStringLiteral("nosuchframe"));
  EXPECT_EQ(Button->DisplayControl(), QString());
  const QString Htm = Temp(QStringLiteral("setters.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportWebForm(&F);
  }
  EXPECT_EQ(L->CornerRadius, 5);
  EXPECT_EQ(Canvas->RenderCode()->Count(), 4);
  const QString Html = Read(Htm);
  EXPECT_TRUE(Html.contains(QStringLiteral("#lbl{")));
  EXPECT_TRUE(Html.contains(QStringLiteral("cnvDraw();")));
  // The canvas names no handler its code does not define.
  EXPECT_FALSE(Html.contains(QStringLiteral("cnvClick")));
}

// Without JavaScript: no style or script block, texts without class or events, the load function named in
// the body but never written; web printables are absent from paper and from other documents.
TEST(HtmlExportPlain, NoScriptsAndNothingOnPaper) {
  TSmall T;
  T.Put<TQRLabel>("caption", 0)->SetCaption(QStringLiteral("Заголовок отчёта"));
  T.Put<TQRWebButton>("webButton", 100)->SetCaption(QStringLiteral("КНОПКА"));
  TQRGHTMLDocumentFilter::SetJavascriptSwitch(false);
  const QString Htm = Temp(QStringLiteral("plain.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportToFilter(&F);
  }
  const QString Html = Read(Htm);
  EXPECT_FALSE(Html.contains(QStringLiteral("<script")));
  EXPECT_FALSE(Html.contains(QStringLiteral("<style")));
  EXPECT_FALSE(Html.contains(QStringLiteral("function formLoaded")));
  EXPECT_TRUE(Html.contains(QStringLiteral("onload=\"formLoaded()\"")));
  EXPECT_TRUE(Html.contains(QStringLiteral("<div ID=\"caption\" name=\"")));
  EXPECT_FALSE(Html.contains(QStringLiteral("elemClick")));
  EXPECT_TRUE(Html.contains(QStringLiteral("Заголовок&nbsp;отчёта")));
  // The web button is an element of the HTML page only.
  EXPECT_TRUE(Html.contains(QStringLiteral("ID=\"webButton\"")));
  const QString Pdf = Temp(QStringLiteral("plain.pdf"));
  {
    TQRPDFDocumentFilter F(Pdf);
    T.R->ExportToFilter(&F);
  }
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(QStringLiteral("Заголовок отчёта")));
  EXPECT_FALSE(Text.contains(QStringLiteral("КНОПКА")));
}

// Every printed band leaves a hidden element of its name and frame, placed on its own page of the document
// (scripts show and move bands by it).
TEST(HtmlExportPlain, BandsLeaveTheirHiddenElements) {
  TSmall T(2);
  T.Band->SetName(QStringLiteral("Itogi"));
  T.Put<TQRLabel>("total", 0)->SetCaption(QStringLiteral("Итого"));
  TQRGHTMLDocumentFilter::SetJavascriptSwitch(false);
  const QString Htm = Temp(QStringLiteral("bands.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportToFilter(&F);
  }
  const QString Html = Read(Htm);
  const QRegularExpression Div(QStringLiteral(
      "<DIV id=\"(\\w+)\" name=\"\\1\" class=\"qrband\" style=\"visibility:hidden;position:absolute;"
      "left:(\\d+)px;top:(\\d+)px;width:(\\d+)px;height:(\\d+)px;\"></div>"));
  QMap<QString, QList<int>> Seen;  // left, top, width, height
  for (auto It = Div.globalMatch(Html); It.hasNext();) {
    const auto M = It.next();
    Seen[M.captured(1)] = {M.captured(2).toInt(), M.captured(3).toInt(), M.captured(4).toInt(), M.captured(5).toInt()};
  }
  ASSERT_EQ(Seen.size(), 2) << Html.toStdString();
  ASSERT_TRUE(Seen.contains(QStringLiteral("Itogi")));
  const QList<int> Summary = Seen.take(QStringLiteral("Itogi")), Title = Seen.first();
  const int BandPx = int(std::lround(260 * 96 / 25.4)), PagePx = int(std::lround(297 * 96 / 25.4));
  EXPECT_NEAR(Title[3], BandPx, 2);
  EXPECT_NEAR(Summary[3], BandPx, 2);
  EXPECT_GT(Title[2], 0);
  EXPECT_EQ(Summary[0], Title[0]);
  EXPECT_NEAR(Summary[1] - Title[1], PagePx, 2);  // the same place on the next page
}

// A web form kept in a form's layout and read back exports the same page: the web controls' own settings
// (a button's pictures, a check box's texts, a splitter's text, data refreshed on a timer or not) are written
// and read by their names.
TEST(HtmlExportPlain, WebFormKeptInALayoutExportsTheSamePage) {
  RegisterReportClasses();
  RegisterClasses({TQRWebLabel::StaticClass(), TQRWebButton::StaticClass(), TQRWebCheckBox::StaticClass(),
                   TQRWebSplitter::StaticClass(), TQRWebData::StaticClass()});
  TForm Form(nullptr, 0);
  Form.SetName(QStringLiteral("WebForm"));
  auto* R = new TVadidOro(&Form);
  R->SetName(QStringLiteral("WebReport"));
  R->SetParent(&Form);
  R->SetShowProgress(false);
  R->Page()->SetUnits(Native);
  TQRBand* Title = R->CreateBand(rbTitle);
  Title->SetName(QStringLiteral("TitleBand"));
  Title->Size()->SetUnits(Native);
  Title->Size()->SetHeight(1000);
  auto Put = [&](auto* C, const char* Name, int Top) {
    C->SetName(QString::fromLatin1(Name));
    C->SetParent(Title);
    C->Size()->SetUnits(Native);
    C->Size()->SetTop(Top);
    C->Size()->SetWidth(500);
    C->Size()->SetHeight(60);
    return C;
  };
  Put(new TQRWebLabel(&Form), "lblStatus", 0);
  auto* Next = Put(new TQRWebButton(&Form), "btnNext", 100);
  Next->ButtonAction = next;
  Next->URLUpImage = QStringLiteral("next-up.png");
  Next->URLOverImage = QStringLiteral("next-over.png");
  auto* Box = Put(new TQRWebCheckBox(&Form), "cbText", 200);
  Box->CheckBoxStyle = cbText;
  Box->SetChecked(false);
  Box->UncheckedText = QStringLiteral("нет");
  Box->CheckedText = QStringLiteral("да");
  auto* Fold = Put(new TQRWebSplitter(&Form), "spFold", 300);
  Fold->ActionMode = click;
  Fold->SplitterText = QStringLiteral("Свернуть");
  Fold->TextClosed = QStringLiteral("Развернуть");
  Put(new TQRWebData(&Form), "wdClock", 400)->UpdateInterval = 5;
  Put(new TQRWebData(&Form), "wdDate", 500)->UpdateInterval = 0;

  TQRGHTMLDocumentFilter::SetJavascriptSwitch(true);
  const QString Htm = Temp(QStringLiteral("layout.htm"));
  auto Export = [&](TVadidOro* Report) {
    {
      TQRGHTMLDocumentFilter F(Htm);
      Report->ExportWebForm(&F);
    }
    return Read(Htm);
  };
  const QString Html = Export(R);
  for (const char* Seen : {"url(next-up.png)", "url(next-over.png)", ">нет</div>", "Свернуть", "Развернуть"})
    EXPECT_TRUE(Html.contains(QString::fromUtf8(Seen))) << Seen;
  EXPECT_EQ(Html.count(QStringLiteral("setInterval(")), 1);
  EXPECT_TRUE(Html.contains(QStringLiteral("setInterval(wdClocksetData,5000")));

  const String Layout = LayoutText(&Form);
  TForm Copy(nullptr, 0);
  ReadLayoutText(Layout, &Copy);
  auto* Read = dynamic_cast<TVadidOro*>(Copy.FindComponent(QStringLiteral("WebReport")));
  ASSERT_NE(Read, nullptr) << Layout.toStdString();
  EXPECT_EQ(Export(Read), Html) << Layout.toStdString();
}

// Shapes in the page: a filled rectangle is one box of its brush's colour and size; an unfilled one is drawn by
// its sides in its pen's colour.
TEST(HtmlExportPlain, RectanglesAsBoxes) {
  TSmall T;
  auto* Filled = T.Put<TQRShape>("filled", 100);
  Filled->SetShape(qrsRectangle);
  Filled->Size()->SetWidth(400);
  Filled->Size()->SetHeight(200);
  Filled->Brush()->SetStyle(bsSolid);
  Filled->Brush()->SetColor(TColor(0x64C800));
  auto* Outline = T.Put<TQRShape>("outline", 400);
  Outline->SetShape(qrsRectangle);
  Outline->Brush()->SetStyle(bsClear);
  Outline->Pen()->SetColor(TColor(0x0000C0));
  TQRGHTMLDocumentFilter::SetJavascriptSwitch(false);
  const QString Htm = Temp(QStringLiteral("shapes.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportToFilter(&F);
  }
  const QString Html = Read(Htm);
  const QRegularExpression Box(QStringLiteral("height:(\\d+)px;width:(\\d+)px; background-color: #00c864\""));
  const auto M = Box.match(Html);
  ASSERT_TRUE(M.hasMatch()) << Html.toStdString();
  EXPECT_NEAR(M.captured(1).toInt(), std::lround(20 * 96 / 25.4), 1);
  EXPECT_NEAR(M.captured(2).toInt(), std::lround(40 * 96 / 25.4), 1);
  EXPECT_EQ(Html.count(QStringLiteral("#00c864")), 1);
  EXPECT_GE(Html.count(QStringLiteral("#c00000")), 2);  // its sides at least
}

// A posting button's request, as a browser runs the page's script (node, with a request object that records):
// opened as a POST to the button's address and sent with the inputs' text.
TEST(HtmlExportScript, PostSendsTheInputs) {
  TSmall T;
  T.Put<TQRReportFrame>("dispframe", 0);
  T.Put<TQRWebInput>("inpQty", 100)->InitialValue = QStringLiteral("5");
  auto* Save = T.Put<TQRWebButton>("btnSave", 200);
  Save->ButtonAction = post;
  Save->RequestURL = QStringLiteral("save.php");
  Save->SetWebInputName(QStringLiteral("inpQty"));
  Save->SetDisplayControl(QStringLiteral("dispframe"));
  TQRGHTMLDocumentFilter::SetJavascriptSwitch(true);
  const QString Htm = Temp(QStringLiteral("post.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportWebForm(&F);
  }
  const QString Html = Read(Htm);
  const auto Post = QRegularExpression(QStringLiteral("function makePost\\(.*?\\n\\}"),
                                       QRegularExpression::DotMatchesEverythingOption)
                        .match(Html);
  ASSERT_TRUE(Post.hasMatch()) << Html.toStdString();
  QFile F(Temp(QStringLiteral("post.js")));
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(QStringLiteral("var calls = [];\n"
                         "function XMLHttpRequest() {}\n"
                         "['open', 'setRequestHeader', 'send'].forEach(function (m) {\n"
                         "  XMLHttpRequest.prototype[m] = function () { calls.push([m].concat([].slice.call(arguments))); };\n"
                         "});\n"
                         "var window = {XMLHttpRequest: XMLHttpRequest};\n"
                         "function setStatus() {}\n")
              .toUtf8() +
          Post.captured(0).toUtf8() +
          "\nmakePost('save.php', 'inpQty=5', function () {});\nprocess.stdout.write(JSON.stringify(calls));\n");
  F.close();
  const QString Calls = RunTool(QStringLiteral("node"), {F.fileName()});
  EXPECT_TRUE(Calls.startsWith(QStringLiteral("[[\"open\",\"POST\",\"save.php\",true]"))) << Calls.toStdString();
  EXPECT_TRUE(Calls.endsWith(QStringLiteral("[\"send\",\"inpQty=5\"]]"))) << Calls.toStdString();
}

// A web label's text stands at the top, in the middle or at the foot of its box: the line height of its element.
TEST(HtmlExportPlain, WebLabelsPlaceTheirTextByTheirVerticalAlignment) {
  TSmall T;
  struct {
    const char* Name;
    TTextLayout Layout;
  } Cases[] = {{"atTop", tlTop}, {"inMiddle", tlCenter}, {"atFoot", tlBottom}};
  int Top = 0, H = 0;
  for (const auto& C : Cases) {
    auto* L = T.Put<TQRWebLabel>(C.Name, Top += 100);
    L->SetVerticalAlignment(C.Layout);
    L->Font()->SetSize(12);
    H = L->Height();
  }
  TQRGHTMLDocumentFilter::SetJavascriptSwitch(true);
  const QString Htm = Temp(QStringLiteral("valign.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportWebForm(&F);
  }
  const QString Html = Read(Htm);
  ASSERT_GT(H, 0);
  const QString Expected[] = {QStringLiteral("normal"), QString::number(H) + QStringLiteral("px"),
                              QString::number(H + 8) + QStringLiteral("px")};
  for (int i = 0; i < 3; ++i) {
    const QString Element = QStringLiteral("<DIV ID=\"%1\".*?line-height:([^;]+);").arg(QString::fromLatin1(Cases[i].Name));
    const auto M = QRegularExpression(Element).match(Html);
    ASSERT_TRUE(M.hasMatch()) << Cases[i].Name;
    EXPECT_EQ(M.captured(1), Expected[i]) << Cases[i].Name;
  }
}

// Multi-page links: "Last page" only when the last page's number is known; page files sit next to the
// report's file even when its folder has a full stop in its name.
TEST(HtmlExportPlain, MultiPageLinks) {
  TSmall T(2);
  T.Put<TQRLabel>("text", 0)->SetCaption(QStringLiteral("x"));
  const QString Dir = Temp(QStringLiteral("with.dot"));
  QDir(Dir).removeRecursively();
  QDir().mkpath(Dir);
  for (int Final : {0, 2}) {
    {
      TQRGHTMLDocumentFilter F(Dir + QStringLiteral("/r.htm"));
      TQRGHTMLDocumentFilter::SetMultiPage(true);
      TQRGHTMLDocumentFilter::SetPageLinks(true);
      TQRGHTMLDocumentFilter::SetFirstLastLinks(true);
      TQRGHTMLDocumentFilter::SetFinalPage(Final);
      T.R->ExportToFilter(&F);
    }
    TQRGHTMLDocumentFilter::SetFirstLastLinks(false);
    const QString First = Read(Dir + QStringLiteral("/r1.html"));
    ASSERT_FALSE(First.isEmpty()) << Final;
    EXPECT_TRUE(First.contains(QStringLiteral("href=\"r2.html\">Next page"))) << Final;
    EXPECT_EQ(First.contains(QStringLiteral("href=\"r2.html\">Last page")), Final == 2) << Final;
    const QString Last = Read(Dir + QStringLiteral("/r2.html"));
    EXPECT_TRUE(Last.contains(QStringLiteral("href=\"r1.html\">Previous page"))) << Final;
    EXPECT_FALSE(Last.contains(QStringLiteral("Next page"))) << Final;
    EXPECT_FALSE(QFile::exists(Dir + QStringLiteral("/r3.html")));
  }
}

// Controls that lack what they need are told in a message box each; the export goes on and writes the rest.
TEST(WebPrintables, MessagesForIncompleteControls) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TSmall T;
  auto* Button = T.Put<TQRWebButton>("btnPost", 0);
  D.ExpectMessageBox(QStringLiteral("'nosuch' is not a WebInput or Dropdown control name"), QString(), IDOK);
  Button->SetWebInputName(QStringLiteral("nosuch"));
  EXPECT_EQ(Button->WebInputName(), QString());
  Button->ButtonAction = get_;
  T.Put<TQRWebDropList>("dlEmpty", 100);
  T.Put<TQRReportFrame>("frame", 200)->AutoLoad = true;
  T.Put<TQRWebIndex>("index", 300);
  T.Put<TQRWebPageExtractor>("extractor", 400);
  T.Put<TQRWebCrossTab>("xtab", 500);
  for (const char* Text : {"btnPost has no RequestURL. No code generated.", "Warning : dlEmpty has no items.",
                           "frame is AutoLoad but has no RequestURL. No code generated.",
                           "index is missing frame or button mames. No code generated.",
                           "extractor has frames or input not specified. No code written.",
                           "xtab has frames and/or input not specified. No code written."})
    D.ExpectMessageBox(QString::fromUtf8(Text), QString(), IDOK);
  const QString Htm = Temp(QStringLiteral("messages.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportWebForm(&F);
  }
  EXPECT_TRUE(D.AllExpectationsMet()) << D.SeenBoxes().join(QLatin1Char('\n')).toStdString();
  const QString Html = Read(Htm);
  EXPECT_TRUE(Html.contains(QStringLiteral("<DIV ID=\"dlEmpty\"")));
  EXPECT_TRUE(Html.contains(QStringLiteral("function dlEmptyReset(")));
  EXPECT_FALSE(Html.contains(QStringLiteral("function btnPostClick(")));
}
