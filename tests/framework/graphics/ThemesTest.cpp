// Visual styles: the program's style names, switching with its error display and notification, and the
// colours a style answers.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Themes.h"

namespace {
// Leaves the system style active after each test.
struct StyleGuard {
  // Runs on every way out of a test, a failed ASSERT included, since that returns from the test's
  // body. The false keeps the error display out of it.
  ~StyleGuard() { TStyleManager::TrySetStyle(QStringLiteral("Windows"), false); }
};

// Brightness from 0 to 255. TColor keeps red in the lowest byte, then green, then blue; the
// weights 77, 150 and 29 add up to 256, which the shift divides away. White gives 255, pure red
// 19635 >> 8 = 76. System colours must be resolved first, as their own values hold no channels.
int Luma(TColor C) {
  C = ColorToRGB(C);
  return ((C & 0xFF) * 77 + ((C >> 8) & 0xFF) * 150 + ((C >> 16) & 0xFF) * 29) >> 8;
}
}  // namespace

TEST(Styles, TheProgramsStyles) {
  const QStringList names = TStyleManager::StyleNames();
  // An ASSERT, because first() below must not be called on an empty list.
  ASSERT_EQ(names.size(), 39);
  EXPECT_EQ(names.first(), QStringLiteral("Windows"));
  // A set drops duplicates, so an equal size proves that no name occurs twice.
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 39);
  EXPECT_TRUE(names.contains(QStringLiteral("Onyx Blue")));
  // Every style the program carries is there, by its resource name.
  const char* resources[] = {"AMAKRITS",
                             "AMETHYSTKAMRI",
                             "AQUAGRAPHITE",
                             "AQUALIGHTSLATE",
                             "AURIC",
                             "CARBON",
                             "CHARCOALDARKSLATE",
                             "COBALTXEMEDIA",
                             "CYANDUSK",
                             "CYANNIGHT",
                             "EMERALDLIGHTSLATE",
                             "GLOSSY",
                             "GLOW",
                             "GOLDENGRAPHITE",
                             "ICEBERGCLASSICO",
                             "LAVENDERCLASSICO",
                             "LIGHT",
                             "LUNA",
                             "METROPOLISUIBLACK",
                             "METROPOLISUIBLUE",
                             "METROPOLISUIDARK",
                             "METROPOLISUIGREEN",
                             "OBSIDIAN",
                             "ONYXBLUE",
                             "RUBYGRAPHITE",
                             "SAPPHIREKAMRI",
                             "SILVER",
                             "SKY",
                             "SLATECLASSICO",
                             "SMOKEYQUARTZKAMRI",
                             "TABLETDARK",
                             "TABLETLIGHT",
                             "TURQUOISEGRAY",
                             "WINDOWS",
                             "WINDOWSBLUE",
                             "WINDOWSDARK",
                             "WINDOWSGREEN",
                             "WINDOWSPURPLE",
                             "WINDOWSSLATEGRAY"};
  QStringList carried;
  // Collected in the order of the style names but searched with contains, so the order does not
  // matter. The table has 39 different entries for 39 styles, so finding them all also means that
  // no two styles share a resource.
  for (const QString& n : names) carried << TStyleManager::Style(n)->ResourceName();
  for (const char* r : resources) EXPECT_TRUE(carried.contains(QString::fromLatin1(r))) << r;
  // Each style is readable: text stands out from its background, selected text from the selection.
  StyleGuard guard;
  // The colours are resolved through the active style, so each one has to be activated before it
  // is measured.
  for (const QString& n : names) {
    ASSERT_TRUE(TStyleManager::TrySetStyle(n, false));
    // The absolute difference accepts dark text on a light ground and the reverse. Selected text
    // below is held to a lower limit, 60 in place of 100.
    EXPECT_GE(std::abs(Luma(clWindowText) - Luma(clWindow)), 100) << n.toStdString();
    EXPECT_GE(std::abs(Luma(clBtnText) - Luma(clBtnFace)), 100) << n.toStdString();
    EXPECT_GE(std::abs(Luma(clHighlightText) - Luma(clHighlight)), 60) << n.toStdString();
    // The shadow needs no set contrast, but with the colour of the face itself a bevel would have
    // no visible dark side.
    EXPECT_NE(ColorToRGB(clBtnShadow), ColorToRGB(clBtnFace)) << n.toStdString();
  }
}

TEST(Styles, SwitchingReportsErrorsAndNotifies) {
  StyleGuard guard;
  QStringList errors;
  // The handler holds a reference to the local list, so it has to be taken off before the test
  // returns.
  TStyleManager::OnErrorDisplay = [&](const String& m) { errors << m; };
  int notified = 0;
  // The returned id is the only handle for removing the handler later.
  const Integer id = TStyleManager::AddStyleChangedHandler([&] { ++notified; });

  // Names are matched without regard to case, and the active name then comes back in the style's
  // own spelling.
  EXPECT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("onyx blue")));
  EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Onyx Blue"));
  EXPECT_TRUE(TStyleManager::IsCustomStyleActive());
  EXPECT_EQ(notified, 1);

  // A failed switch returns false, shows one message, keeps the style that was active and notifies
  // nobody: the counter is still 1 further down.
  EXPECT_FALSE(TStyleManager::TrySetStyle(QStringLiteral("No Such Style")));
  EXPECT_EQ(errors, QStringList{QStringLiteral("Стиль «No Such Style» не найден")});
  EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Onyx Blue"));
  // With false as the second argument the failure is told by the result alone, so the list of
  // messages does not grow.
  EXPECT_FALSE(TStyleManager::TrySetStyle(QStringLiteral("No Such Style"), false));
  EXPECT_EQ(errors.size(), 1);
  // SetStyle reports a failure by an exception where TrySetStyle returns false.
  EXPECT_THROW(TStyleManager::SetStyle(QStringLiteral("")), ECustomStyleException);
  EXPECT_EQ(notified, 1);

  TStyleManager::RemoveStyleChangedHandler(id);
  // A real change of style, yet the count stays at 1 because the handler has been removed.
  EXPECT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Windows")));
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
  EXPECT_EQ(notified, 1);
  TStyleManager::OnErrorDisplay = nullptr;
  EXPECT_FALSE(TStyleManager::TrySetStyle(QStringLiteral("Nope")));  // shown nowhere, nothing breaks
}

TEST(Styles, SystemAndElementColoursFollowTheActiveStyle) {
  StyleGuard guard;
  ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Windows")));
  EXPECT_EQ(ColorToRGB(clBtnFace), TColor(0xF0F0F0));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  // The system style leaves system colours to be resolved and defines no element colours.
  EXPECT_EQ(StyleServices()->GetSystemColor(clBtnFace), clBtnFace);
  TColor c = clNone;
  // Taken once and used under both styles: the details name an element and are not tied to the
  // style that was active when they were made.
  const auto cell = TCustomStyleServices::GetElementDetails(tgCellNormal);
  EXPECT_FALSE(StyleServices()->GetElementColor(cell, ecFillColor, c));

  ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Metropolis UI Dark")));
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_NE(face, TColor(0xF0F0F0));
  // A custom style answers with the resolved colour, while the system style above handed clBtnFace
  // back as it was.
  EXPECT_EQ(StyleServices()->GetSystemColor(clBtnFace), face);
  // The Win32 call follows the style too, so code that asks the system for its colours matches the
  // rest.
  EXPECT_EQ(TColor(GetSysColor(COLOR_BTNFACE)), face);
  // A colour that is not a system colour passes through unchanged.
  EXPECT_EQ(StyleServices()->GetSystemColor(clRed), clRed);
  // An ASSERT, since c would still hold clNone if the call failed.
  ASSERT_TRUE(StyleServices()->GetElementColor(cell, ecFillColor, c));
  EXPECT_EQ(c, ColorToRGB(clWindow));
  ASSERT_TRUE(StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tgClassicFixedCellNormal),
                                               ecTextColor, c));
  EXPECT_EQ(c, ColorToRGB(clBtnText));
  // The edge colours are the style's three-dimensional colours, the shadow included.
  for (TElementColor e : {ecEdgeLightColor, ecEdgeHighlightColor, ecEdgeShadowColor, ecEdgeDkShadowColor, ecShadowColor}) {
    // Reset for each colour, so a value left by the previous one cannot pass the check below.
    c = clNone;
    EXPECT_TRUE(StyleServices()->GetElementColor(cell, e, c)) << int(e);
    EXPECT_NE(c, clNone) << int(e);
  }
  // A focused box's border takes the highlight colour; an unfocused one does not.
  {
    TBitmap b;
    b.SetSize(40, 20);
    const TColor hi = ColorToRGB(clHighlight);
    // Both borders go on to one bitmap, the unfocused one first, so no highlight colour can be
    // left over from the focused pass.
    for (bool focused : {false, true}) {
      ASSERT_TRUE(StyleServices()->DrawElement(
          b.Canvas()->Handle(), TCustomStyleServices::GetElementDetails(focused ? tcBorderFocused : tcBorderNormal),
          TRect(0, 0, 40, 20)));
      // Compares two truths: the middle of the top edge must have the highlight colour when
      // focused and must not have it otherwise.
      EXPECT_EQ(b.Canvas()->Pixels(20, 0) == hi, focused) << focused;
    }
  }
  // The size box of a scroll bar shows its grip inside the box.
  {
    TBitmap b;
    b.SetSize(40, 40);
    // A loud ground that shows any pixel painted outside the box.
    b.Canvas()->Brush()->SetColor(clFuchsia);
    b.Canvas()->FillRect(TRect(0, 0, 40, 40));
    ASSERT_TRUE(StyleServices()->DrawElement(b.Canvas()->Handle(),
                                             TCustomStyleServices::GetElementDetails(tsSizeBoxRightAlign),
                                             TRect(10, 10, 30, 30)));
    const QImage img = b.Image().convertToFormat(QImage::Format_RGB32);
    // This point near the top edge of the box stands for its plain fill; pixels inside that differ
    // from it are counted as grip.
    const QRgb fill = img.pixel(20, 12);
    int grip = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // The right and bottom edges are exclusive, so the box covers 10 to 29 both ways.
        const bool in = x >= 10 && x < 30 && y >= 10 && y < 30;
        if (in && img.pixel(x, y) != fill) ++grip;
        // The mask drops the alpha byte. Fuchsia has equal red and blue, so it reads the same in
        // QRgb and in TColor although their byte orders differ.
        if (!in && (img.pixel(x, y) & 0xFFFFFF) != 0xFF00FF) ++outside;
      }
    EXPECT_GT(grip, 4);
    EXPECT_EQ(outside, 0);
  }
  // The application's palette follows, so plain Qt widgets match.
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  // The palette's window colour goes with clBtnFace, the face of a form, and not with clWindow.
  EXPECT_EQ(QColorToColor(window), face);
}
