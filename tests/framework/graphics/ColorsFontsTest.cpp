// Colour names and values, fonts (face mapping, size and height, metrics), pens and brushes.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <functional>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/TypInfo.h"

TEST(Colors, NamesValuesAndConversions) {
  struct Case {
    const char* Text;
    TColor Value;
    const char* Written;  // what ColorToString gives back
  };
  const Case cases[] = {
      {"clBtnFace", clBtnFace, "clBtnFace"},
      {"clbtnface", clBtnFace, "clBtnFace"},
      {"clRed", 0x0000FF, "clRed"},
      {"clLtGray", clSilver, "clSilver"},
      {"$00FF8080", 0x00FF8080, "$00FF8080"},
      {"$FF00000F", clBtnFace, "clBtnFace"},
      {"12345", 12345, "$00003039"},
      {"-16777201", clBtnFace, "clBtnFace"},
      {"clNone", clNone, "clNone"},
      {"clDefault", clDefault, "clDefault"},
      {"clWebLightSlateGray", TColor(RGB(0x77, 0x88, 0x99)), "$00998877"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(StringToColor(QString::fromLatin1(k.Text)), k.Value) << k.Text;
    EXPECT_EQ(ColorToString(k.Value), QString::fromLatin1(k.Written)) << k.Text;
  }
  for (const char* bad : {"", "clNoSuchColour", "$GG", "12x"}) {
    try {
      StringToColor(QString::fromLatin1(bad));
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(bad)));
    }
  }
  // Every listed name reads back to a colour that writes as the same name.
  int names = 0;
  GetColorValues([&](const String& n) {
    ++names;
    EXPECT_EQ(ColorToString(StringToColor(n)), n);
  });
  EXPECT_EQ(names, 52);
  // Layout streaming writes colours by name through the registered integer type.
  String ident;
  ASSERT_TRUE(FindIntToIdent(TColorTypeInfo()));
  EXPECT_TRUE(FindIntToIdent(TColorTypeInfo())(clWindowText, ident));
  EXPECT_EQ(ident, QStringLiteral("clWindowText"));
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(Fonts, FaceMappingSizeAndMetrics) {
  struct Case {
    const char* Face;
    const char* Family;
  };
  const Case cases[] = {
      {"Arial", "Liberation Sans"},
      {"Tahoma", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Segoe UI", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Some Unknown Face", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(MapFontFamily(QString::fromLatin1(k.Face)), QString::fromLatin1(k.Family)) << k.Face;
    TFont f;
    f.SetName(QString::fromLatin1(k.Face));
    EXPECT_EQ(QFontInfo(f.QtFont()).family(), QString::fromLatin1(k.Family)) << k.Face;
  }
  TFont f;
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), -11);
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -13);
  EXPECT_EQ(f.QtFont().pixelSize(), 13);
  // Points are kept between resolutions: a printer font of the same size is larger in pixels.
  TFont printer;
  printer.SetPixelsPerInch(600);
  printer.Assign(&f);
  EXPECT_EQ(printer.Size(), 10);
  EXPECT_EQ(printer.Height(), -83);
  EXPECT_EQ(printer.QtFont().pixelSize(), 83);  // measured at its own resolution, not with the screen font's engine
  // A positive height is the cell height, which the metrics report back.
  TFont cell;
  cell.SetHeight(20);
  const TTextMetric& tm = cell.Engine()->Metric;
  EXPECT_NEAR(tm.tmHeight, 20, 1);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  TFont bold;
  bold.SetStyle(TFontStyles{fsBold, fsItalic});
  EXPECT_EQ(bold.Engine()->Metric.tmWeight, FW_BOLD);
  EXPECT_EQ(bold.Engine()->Metric.tmItalic, 1);
  EXPECT_TRUE(bold.QtFont().bold());
}

TEST(Fonts, ChangeNotificationAndEqualFontsShareTheirMeasurement) {
  TFont a, b;
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  a.SetName(QStringLiteral("Arial"));
  a.SetName(QStringLiteral("Arial"));
  a.SetColor(clRed);
  a.SetColor(clRed);
  a.SetStyle(TFontStyles{fsUnderline});
  EXPECT_EQ(changes, 3);
  b.Assign(&a);
  EXPECT_TRUE(b.IsEqual(&a));
  EXPECT_EQ(a.Engine(), b.Engine());
  b.SetHeight(-20);
  EXPECT_NE(a.Engine(), b.Engine());
  // The published properties a layout streams.
  for (const char* name : {"Charset", "Color", "Height", "Name", "Pitch", "Style", "Size"})
    EXPECT_TRUE(IsPublishedProp(TFont::StaticClass(), QString::fromLatin1(name))) << name;
  SetEnumProp(&b, QStringLiteral("Pitch"), QStringLiteral("fpFixed"));
  EXPECT_EQ(b.Pitch(), fpFixed);
  EXPECT_EQ(GetSetProp(&a, QStringLiteral("Style"), true), QStringLiteral("[fsUnderline]"));
}

// Fonts that differ from each other in one attribute, measured in turn (fresh objects, as a report makes them):
// each is measured with its own family, size and style, never with the engine of a font just before it.
TEST(Fonts, FontsMeasuredInTurnEachGetTheirOwnEngine) {
  struct Case {
    const char* What;
    std::function<void(TFont&)> Set;
    const char* Family;
    int Pixels;  // 0: a cell height, checked through the metrics
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false, NoAntialias = false, Fixed = false;
  };
  const Case cases[] = {
      {"plain", [](TFont& f) { f.SetName(QStringLiteral("Arial")); }, "Liberation Sans", 11},
      {"face", [](TFont& f) { f.SetName(QStringLiteral("Times New Roman")); }, "Liberation Serif", 11},
      {"height", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetHeight(-20); }, "Liberation Sans", 20},
      {"cell height", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetHeight(20); }, "Liberation Sans", 0},
      {"no height, screen", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetHeight(0); }, "Liberation Sans",
       11},
      {"no height, printer",
       [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetPixelsPerInch(600), f.SetHeight(0); },
       "Liberation Sans", 67},
      {"bold", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetStyle(TFontStyles{fsBold}); },
       "Liberation Sans", 11, true},
      {"italic", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetStyle(TFontStyles{fsItalic}); },
       "Liberation Sans", 11, false, true},
      {"underline", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetStyle(TFontStyles{fsUnderline}); },
       "Liberation Sans", 11, false, false, true},
      {"strike-out", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetStyle(TFontStyles{fsStrikeOut}); },
       "Liberation Sans", 11, false, false, false, true},
      {"not antialiased", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetQuality(fqNonAntialiased); },
       "Liberation Sans", 11, false, false, false, false, true},
      {"fixed pitch", [](TFont& f) { f.SetName(QStringLiteral("Arial")), f.SetPitch(fpFixed); }, "Liberation Sans",
       11, false, false, false, false, false, true},
  };
  const int n = int(std::size(cases));
  // Forwards, backwards, and each case against every other.
  std::vector<int> order;
  for (int i = 0; i < n; ++i) order.push_back(i);
  for (int i = n - 1; i >= 0; --i) order.push_back(i);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) order.insert(order.end(), {i, j});
  for (int i : order) {
    const Case& k = cases[i];
    TFont f;
    k.Set(f);
    const QFont q = f.Engine()->Font;
    EXPECT_EQ(QFontInfo(q).family(), QString::fromLatin1(k.Family)) << k.What;
    if (k.Pixels)
      EXPECT_EQ(q.pixelSize(), k.Pixels) << k.What;
    else
      EXPECT_NEAR(f.Engine()->Metric.tmHeight, 20, 1) << k.What;
    EXPECT_EQ(q.bold(), k.Bold) << k.What;
    EXPECT_EQ(q.italic(), k.Italic) << k.What;
    EXPECT_EQ(q.underline(), k.Underline) << k.What;
    EXPECT_EQ(q.strikeOut(), k.StrikeOut) << k.What;
    EXPECT_EQ(q.styleStrategy() == QFont::NoAntialias, k.NoAntialias) << k.What;
    EXPECT_EQ(q.styleHint() == QFont::Monospace, k.Fixed) << k.What;
  }
}

TEST(PensAndBrushes, PlatformDefaultsAndRules) {
  TPen pen;
  EXPECT_EQ(pen.Color(), clBlack);
  EXPECT_EQ(pen.Width(), 1);
  EXPECT_EQ(pen.Style(), psSolid);
  EXPECT_EQ(pen.Mode(), pmCopy);
  TBrush brush;
  EXPECT_EQ(brush.Color(), clWhite);
  brush.SetStyle(bsClear);
  brush.SetColor(clRed);  // a colour makes a clear brush solid again
  EXPECT_EQ(brush.Style(), bsSolid);
  // The canvas's context follows its objects: font colour -> text colour, brush -> background.
  TCanvas c;
  c.Font()->SetColor(clRed);
  c.Brush()->SetColor(clBlue);
  c.Brush()->SetStyle(bsClear);
  EXPECT_EQ(GetTextColor(&c), COLORREF(clRed));
  EXPECT_EQ(GetBkColor(&c), COLORREF(clBlue));
  EXPECT_EQ(GetBkMode(&c), TRANSPARENT);
  c.Pen()->SetMode(pmNotXor);
  EXPECT_EQ(GetROP2(&c), R2_NOTXORPEN);
}
