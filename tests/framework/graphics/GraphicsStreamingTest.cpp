// Fonts, colours, pens, brushes, pictures and image lists in layouts: written and read back through the
// framework's component streaming, in the text form a layout file uses.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/TypInfo.h"
#include "tests/common/LayoutText.h"

namespace {

// Checks that graphics properties survive a trip through layout text and back. The holder owns one
// object of each kind and publishes them, so the streaming code can reach them as named
// properties. The test fills one holder, turns it into text, looks for the expected lines, then
// parses that text into a second, fresh holder and compares the two. An image list then takes the
// same path, with its pictures as binary data.
class TGraphicsHolder : public TComponent {
  DECLARE_CLASS(TGraphicsHolder, TComponent)
 public:
  explicit TGraphicsHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TFont* Font() const { return FFont.get(); }
  // The object setters copy contents with Assign instead of taking the pointer, so the caller
  // keeps ownership of V and the holder's own object stays in place.
  void SetFont(TFont* V) { FFont->Assign(V); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* V) { FPen->Assign(V); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* V) { FBrush->Assign(V); }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* V) { FPicture->Assign(V); }
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }

 private:
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
  std::unique_ptr<TPen> FPen = std::make_unique<TPen>();
  std::unique_ptr<TBrush> FBrush = std::make_unique<TBrush>();
  std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
  TColor FColor = clWindow;
};
IMPLEMENT_CLASS(TGraphicsHolder, TComponent)

PUBLISHED_BEGIN(TGraphicsHolder)
PUBLISH_PROPERTY(Font, &TGraphicsHolder::Font, &TGraphicsHolder::SetFont);
PUBLISH_PROPERTY(Pen, &TGraphicsHolder::Pen, &TGraphicsHolder::SetPen);
PUBLISH_PROPERTY(Brush, &TGraphicsHolder::Brush, &TGraphicsHolder::SetBrush);
PUBLISH_PROPERTY(Picture, &TGraphicsHolder::Picture, &TGraphicsHolder::SetPicture);
// The default given here must match the initial value of FColor: a colour left out of a layout for
// being the default is restored only by that initial value.
PUBLISH_PROPERTY(Color, &TGraphicsHolder::Color, &TGraphicsHolder::SetColor).Type(TColorTypeInfo()).Default(clWindow);
PUBLISHED_END

String ToText(TComponent* C) { return LayoutText(C); }

// Fills the existing component C rather than creating one, going from text to the binary form that
// ReadComponent takes.
void FromText(const String& Text, TComponent* C) {
  TStringStream text(Text);
  TMemoryStream bin;
  ObjectTextToBinary(&text, &bin);
  // The conversion leaves the stream positioned after what it wrote, so reading has to start again
  // from the beginning.
  bin.SetPosition(0);
  bin.ReadComponent(C);
}

}  // namespace

TEST(GraphicsStreaming, FontsColoursAndPicturesInLayouts) {
  RegisterClasses({TGraphicsHolder::StaticClass(), TImageList::StaticClass()});
  TGraphicsHolder h(nullptr);
  h.SetName(QStringLiteral("Holder"));
  h.Font()->SetName(QStringLiteral("Times New Roman"));
  h.Font()->SetHeight(-16);
  h.Font()->SetStyle(TFontStyles{fsBold, fsItalic});
  h.Font()->SetColor(clHighlight);
  h.Font()->SetCharset(RUSSIAN_CHARSET);
  h.Pen()->SetStyle(psDot);
  h.Pen()->SetMode(pmNotXor);
  h.Brush()->SetColor(clMoneyGreen);
  // A colour without a name, so the text holds it in decimal: 0x123456 is 18 * 65536 + 52 * 256 +
  // 86 = 1193046.
  h.SetColor(TColor(0x00123456));
  h.Picture()->Bitmap()->SetSize(3, 2);
  // The bottom right pixel of the 3 by 2 bitmap, so swapped rows or columns would show up after
  // reading.
  h.Picture()->Bitmap()->Canvas()->SetPixels(2, 1, clRed);

  const String text = ToText(&h);
  // Each entry is searched for as a substring, so neither indentation nor the order of properties
  // matters.
  for (const char* line : {"Font.Charset = RUSSIAN_CHARSET", "Font.Color = clHighlight", "Font.Height = -16",
                           "Font.Name = 'Times New Roman'", "Font.Style = [fsBold, fsItalic]", "Pen.Mode = pmNotXor",
                           "Pen.Style = psDot", "Brush.Color = clMoneyGreen", "Color = 1193046", "Picture.Data = {"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
  // Size and Height express the same measure, so only Height may appear in the text.
  EXPECT_FALSE(text.contains(QStringLiteral("Font.Size")));

  TGraphicsHolder back(nullptr);
  FromText(text, &back);
  EXPECT_TRUE(back.Font()->IsEqual(h.Font()));
  EXPECT_EQ(back.Pen()->Mode(), pmNotXor);
  EXPECT_EQ(back.Brush()->Color(), clMoneyGreen);
  EXPECT_EQ(back.Color(), TColor(0x00123456));
  ASSERT_TRUE(back.Picture()->Graphic());
  EXPECT_EQ(back.Picture()->Width(), 3);
  EXPECT_EQ(back.Picture()->Bitmap()->Canvas()->Pixels(2, 1), clRed);

  // An image list keeps its images in its "Bitmap" data.
  TImageList list(nullptr);
  list.SetName(QStringLiteral("Images"));
  TBitmap b;
  // Twice the list's image width of 16, so one Add yields two images: the left one blue, the right
  // one left unpainted.
  b.SetSize(32, 16);
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FillRect(TRect(0, 0, 16, 16));
  list.Add(&b, nullptr);
  const String listText = ToText(&list);
  EXPECT_TRUE(listText.contains(QStringLiteral("Bitmap = {"))) << listText.toStdString();
  TImageList listBack(nullptr);
  FromText(listText, &listBack);
  ASSERT_EQ(listBack.Count(), 2);
  EXPECT_EQ(listBack.GetImage(0), list.GetImage(0));
}
