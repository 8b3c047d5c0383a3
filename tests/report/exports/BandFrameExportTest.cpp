// One report exported to PDF, the page document and HTML beside its preview: a framed band with a frame
// line, a page header with a bottom rule, a label of characters outside the system's code page and a picture
// stretched into its box. Each file is read back by an independent tool (qpdf, pdftotext, pdftoppm, xmllint,
// chromium) and its picture compared with the preview's; the PNGs stay in the temporary folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "report/core/QRLabels.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/web/QRWebFilt.h"
#include "report/pagedoc/QRXMLSFilt.h"
#include "report/pagedoc/ZUZDocument.h"
#include "tests/common/PagePicture.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {

using TestTools::ColourBox;
using TestTools::RunTool;

const QString Marks = QStringLiteral("Ø3 ½ ±0,1 «»");
const QString Item = QStringLiteral("Электроды Ø3 мм");

QString TempDir() {
  const QString D = QDir::tempPath() + QStringLiteral("/kez-frames-%1").arg(QCoreApplication::applicationPid());
  QDir(D).removeRecursively();
  QDir().mkpath(D);
  return D;
}

QByteArray ReadAll(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

struct TFramedReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R;
  TQRBand* Header;
  TQRBand* Title;

  TFramedReport() {
    TComponent* O = Owner.get();
    R = new TVadidOro(O);
    R->SetName(QStringLiteral("FramedReport"));
    R->SetShowProgress(false);
    Header = R->CreateBand(rbPageHeader);
    Header->SetName(QStringLiteral("HeaderBand"));
    Header->Size()->SetUnits(MM);
    Header->Size()->SetHeight(15);
    Header->Frame()->SetColor(clBlue);
    Header->Frame()->SetWidth(2);
    Header->Frame()->SetSide(1, true);
    PutPrintable<TQRLabel>(O, Header, MM, 5, 3, 80, 7, QStringLiteral("HeaderText"))
        ->SetCaption(QStringLiteral("Расход электродов"));
    Title = R->CreateBand(rbTitle);
    Title->SetName(QStringLiteral("TitleBand"));
    Title->Size()->SetUnits(MM);
    Title->Size()->SetHeight(50);
    Title->Frame()->SetColor(clRed);
    Title->Frame()->SetWidth(2);
    for (Integer Side = 0; Side < 4; ++Side) Title->Frame()->SetSide(Side, true);
    auto* Line = PutPrintable<TQRFrameline>(O, Title, MM, 120, 0, 2, 10, QStringLiteral("Divider"));
    Line->Frame()->SetColor(clRed);
    Line->Frame()->SetWidth(2);
    auto* Label = PutPrintable<TQRLabel>(O, Title, MM, 5, 5, 100, 8, QStringLiteral("MarksLabel"));
    Label->SetCaption(Marks);
    Label->Font()->SetName(QStringLiteral("Arial"));
    Label->Font()->SetSize(14);
    PutPrintable<TQRLabel>(O, Title, MM, 5, 16, 100, 8, QStringLiteral("ItemLabel"))->SetCaption(Item);
    SetLimeFuchsiaPicture(PutPrintable<TQRImage>(O, Title, Pixels, 20, 110, 68, 34, QStringLiteral("Logo")));
  }
};

// The sides of Box drawn in Colour in Image (top, bottom, left, right): a side counts when most of its pixels
// within two pixels of the box's edge have the colour.
QString SidesOf(const QImage& Image, const QRect& Box, QRgb Colour) {
  auto Near = [&](int X, int Y) {
    const QRgb P = Image.pixel(std::clamp(X, 0, Image.width() - 1), std::clamp(Y, 0, Image.height() - 1));
    return std::abs(qRed(P) - qRed(Colour)) < 60 && std::abs(qGreen(P) - qGreen(Colour)) < 60 &&
           std::abs(qBlue(P) - qBlue(Colour)) < 60;
  };
  auto Line = [&](bool Horizontal, int At) {
    const int From = Horizontal ? Box.left() : Box.top(), To = Horizontal ? Box.right() : Box.bottom();
    int Hit = 0;
    for (int I = From; I <= To; ++I) {
      bool Any = false;
      for (int D = -2; D <= 2 && !Any; ++D) Any = Horizontal ? Near(I, At + D) : Near(At + D, I);
      Hit += Any;
    }
    return Hit * 10 >= (To - From + 1) * 9;
  };
  QString S;
  if (Line(true, Box.top())) S += u'T';
  if (Line(true, Box.bottom())) S += u'B';
  if (Line(false, Box.left())) S += u'L';
  if (Line(false, Box.right())) S += u'R';
  return S;
}

void ExpectNear(const QRect& Got, const QRect& Want, const char* What) {
  EXPECT_LE(std::abs(Got.left() - Want.left()), 3) << What;
  EXPECT_LE(std::abs(Got.top() - Want.top()), 3) << What;
  EXPECT_LE(std::abs(Got.right() - Want.right()), 3) << What;
  EXPECT_LE(std::abs(Got.bottom() - Want.bottom()), 3) << What;
}

// The column inside Box (away from its sides) with the most red pixels, and how many it has.
std::pair<int, int> RedColumn(const QImage& Image, const QRect& Box) {
  std::pair<int, int> Best{-1, 0};
  for (int X = Box.left() + 6; X <= Box.right() - 6; ++X) {
    int N = 0;
    for (int Y = Box.top(); Y <= Box.bottom(); ++Y) N += ColourBox(Image.copy(X, Y, 1, 1), qRgb(255, 0, 0)).isValid();
    if (N > Best.second) Best = {X, N};
  }
  return Best;
}

// The title band's red frame and the frame line inside it, as Picture shows them beside the preview.
void ExpectFrameAsPreview(const QImage& Picture, const QImage& Preview, const char* What) {
  const QRect Want = ColourBox(Preview, qRgb(255, 0, 0)), Got = ColourBox(Picture, qRgb(255, 0, 0));
  ASSERT_FALSE(Want.isEmpty());
  ASSERT_FALSE(Got.isEmpty()) << What << ": no red frame";
  ExpectNear(Got, Want, What);
  EXPECT_EQ(SidesOf(Picture, Got, qRgb(255, 0, 0)), QStringLiteral("TBLR")) << What;
  const auto [WantX, WantN] = RedColumn(Preview, Want);
  const auto [GotX, GotN] = RedColumn(Picture, Got);
  EXPECT_LE(std::abs(GotX - WantX), 3) << What << ": the frame line";
  EXPECT_GE(GotN * 10, Got.height() * 9) << What << ": the frame line";
}

// The picture's lime and fuchsia halves together.
QRect PictureBox(const QImage& I) { return ColourBox(I, qRgb(0, 255, 0)) | ColourBox(I, qRgb(255, 0, 255)); }

TEST(BandFrameExport, FramesTextAndPictureInPdfPageDocumentAndHtml) {
  const QString Dir = TempDir();
  TFramedReport T;
  T.R->Prepare();
  std::unique_ptr<TMetafile> Page(T.R->QRPrinter()->GetPage(1));
  ASSERT_TRUE(Page);
  const QImage Preview = SavePagePng(Page.get(), Dir + QStringLiteral("/preview.png"));
  ASSERT_FALSE(ColourBox(Preview, qRgb(0, 0, 255)).isEmpty()) << "the header's rule shows in the preview";

  // PDF, in each font handling: the frame as stroked paths, every character given back exactly.
  const std::pair<TFontHandling, const char*> Modes[] = {
      {fhNoEmbedding, "plain"}, {fhAutoEmbed, "embedded"}, {fhSubstitute, "standard"}};
  for (const auto& [Handling, Name] : Modes) {
    const QString Pdf = Dir + QStringLiteral("/%1.pdf").arg(QLatin1String(Name));
    {
      TQRPDFDocumentFilter F(Pdf);
      F.SetFontHandling(Handling);
      T.R->ExportToFilter(&F);
    }
    const QByteArray Doc = ReadAll(Pdf);
    // A rectangle stroked in red round the band, a red line for the frame line, a blue rule under the header.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("1\\.00 0\\.00 0\\.00 RG\\r\\n\\d+ \\d+ \\d+ \\d+ re s"))
                    .match(QString::fromLatin1(Doc))
                    .hasMatch())
        << Name;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("1\\.00 0\\.00 0\\.00 RG\\r\\n(\\d+) \\d+ m \\1 \\d+ l s"))
                    .match(QString::fromLatin1(Doc))
                    .hasMatch())
        << Name;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("0\\.00 0\\.00 1\\.00 RG\\r\\n\\d+ (\\d+) m \\d+ \\1 l s"))
                    .match(QString::fromLatin1(Doc))
                    .hasMatch())
        << Name;
    int Exit = -1;
    const QString Check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf}, &Exit);
    EXPECT_EQ(Exit, 0) << Name << ": " << Check.toStdString();
    const QStringList Lines =
        RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(Lines.contains(Marks)) << Name << ": " << Lines.join(u'|').toStdString();
    EXPECT_TRUE(Lines.contains(Item)) << Name << ": " << Lines.join(u'|').toStdString();
    EXPECT_TRUE(Lines.contains(QStringLiteral("Расход электродов"))) << Name;
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), Pdf,
             Dir + QStringLiteral("/%1").arg(QLatin1String(Name))});
    const QImage Shown(Dir + QStringLiteral("/%1.png").arg(QLatin1String(Name)));
    ASSERT_FALSE(Shown.isNull()) << Name;
    ExpectFrameAsPreview(Shown, Preview, Name);
    ExpectNear(PictureBox(Shown), PictureBox(Preview), Name);
  }

  // The page document: the frame's lines are graphic items; drawn again, they lie where the preview has them.
  {
    const QString Zuz = Dir + QStringLiteral("/r.zuz");
    {
      TQRXDocumentFilter F(Zuz);
      T.R->ExportToFilter(&F);
    }
    const QString Xml = QString::fromUtf8(ReadAll(Zuz));
    int Exit = -1;
    RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Zuz}, &Exit);
    EXPECT_EQ(Exit, 0);
    auto Items = [&](const QString& Sp, const QString& Colour) {
      return Xml.count(QRegularExpression(QStringLiteral("<Item Type=\"Graphic\" [^>]* SP=\"%1\" [^>]* Color=\"%2\" "
                                                         "[^>]*FT=\"Out\"")
                                              .arg(Sp, Colour)));
    };
    EXPECT_EQ(Items(QStringLiteral("0"), QStringLiteral("#FF0000")), 1) << "the band's four sides";
    EXPECT_EQ(Items(QStringLiteral("3"), QStringLiteral("#FF0000")), 1) << "the frame line";
    EXPECT_EQ(Items(QStringLiteral("2"), QStringLiteral("#0000FF")), 1) << "the header's rule";
    TQRXDocument D(nullptr);
    D.LoadFromFile(Zuz);
    ASSERT_TRUE(D.DocumentLoaded());
    TBitmap Bmp;
    D.RenderPageToBM(&Bmp, 0);
    const QImage Shown = Bmp.ToImage().convertToFormat(QImage::Format_RGB32);
    Shown.save(Dir + QStringLiteral("/zuz.png"));
    ExpectFrameAsPreview(Shown, Preview, "page document");
  }

  // HTML: the frame's sides as bordering elements; in chromium the frame lies where the preview has it and the
  // picture fills its 68 x 34 box.
  {
    const QString Htm = Dir + QStringLiteral("/r.htm");
    {
      TQRGHTMLDocumentFilter F(Htm);
      T.R->ExportToFilter(&F);
    }
    const QString Html = QString::fromLatin1(ReadAll(Htm));
    EXPECT_EQ(Html.count(QStringLiteral("background-color: #ff0000")), 3) << "left, right and the frame line";
    EXPECT_EQ(Html.count(QStringLiteral("color=\"#ff0000\"")), 2) << "top and bottom";
    EXPECT_EQ(Html.count(QStringLiteral("color=\"#0000ff\"")), 1) << "the header's rule";
    const QString Steps = Dir + QStringLiteral("/steps.json");
    QFile S(Steps);
    ASSERT_TRUE(S.open(QIODevice::WriteOnly));
    S.write(QJsonDocument(QJsonArray{QJsonObject{
                              {QStringLiteral("name"), QStringLiteral("logo")},
                              {QStringLiteral("js"), QStringLiteral("new Promise(function(r){var i=document."
                                                                    "querySelector('#Logo img');function m(){var b=i."
                                                                    "getBoundingClientRect();r(b.width+'x'+b.height+"
                                                                    "'/'+i.naturalWidth);}if(i.complete)m();else i."
                                                                    "onload=m;})")}}})
                .toJson());
    S.close();
    const QString Shot = Dir + QStringLiteral("/html.png");
    qputenv("KEZ_WEB_SCREENSHOT", Shot.toLocal8Bit());
    const QString Out = RunTool(QStringLiteral("node"), {TestEnv::DataDir() + QStringLiteral("/report/web_driver.js"),
                                                         Dir, QStringLiteral("r.htm"), Steps});
    qunsetenv("KEZ_WEB_SCREENSHOT");
    const QJsonObject O = QJsonDocument::fromJson(Out.trimmed().section(u'\n', -1).toUtf8()).object();
    EXPECT_EQ(O.value(QStringLiteral("results")).toObject().value(QStringLiteral("logo")).toString(),
              QStringLiteral("68x34/120"))
        << Out.toStdString();
    const QImage Shown(Shot);
    ASSERT_FALSE(Shown.isNull()) << Out.toStdString();
    ExpectFrameAsPreview(Shown, Preview, "html");
    EXPECT_EQ(PictureBox(Preview).size(), QSize(68, 34));
    ExpectNear(PictureBox(Shown), PictureBox(Preview), "html picture");
  }
}

}  // namespace
