// Image lists (adding strips and masks, drawing styles, the layout stream) and the clipboard (text,
// pictures, registered formats, Open/Close batching).
#include <gtest/gtest.h>

#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "tests/framework/graphics/GraphicsTestUtil.h"

using namespace graphics_test;

namespace {
// A strip of N 16x16 images: a coloured square on a lime background each.
std::unique_ptr<TBitmap> Strip(int N) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(16 * N, 16);
  b->Canvas()->Brush()->SetColor(clLime);
  b->Canvas()->FillRect(TRect(0, 0, 16 * N, 16));
  const TColor colors[] = {clRed, clBlue, clYellow, clPurple};
  for (int i = 0; i < N; ++i) {
    b->Canvas()->Brush()->SetColor(colors[i % 4]);
    b->Canvas()->FillRect(TRect(16 * i + 4, 4, 16 * i + 12, 12));
  }
  return b;
}
}  // namespace

TEST(ImageList, AddsStripsAndDrawsWithTransparency) {
  TImageList list(nullptr);
  EXPECT_EQ(list.Width(), 16);
  auto strip = Strip(3);
  EXPECT_EQ(list.AddMasked(strip.get(), clLime), 0);
  EXPECT_EQ(list.Count(), 3);
  // A separate mask: white marks the transparent pixels.
  TBitmap mask;
  mask.SetSize(16, 16);
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(TRect(0, 0, 16, 16));
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(TRect(0, 0, 8, 16));
  auto one = Strip(1);
  EXPECT_EQ(list.Add(one.get(), &mask), 3);

  auto dst = WhiteBitmap(40, 20);
  list.Draw(dst->Canvas(), 2, 2, 1);
  EXPECT_EQ(InkBounds(dst->Image()), TRect(6, 6, 14, 14));  // the lime background left out
  EXPECT_EQ(PixelAt(dst.get(), 8, 8), qRgb(0, 0, 255));
  auto half = WhiteBitmap(20, 20);
  list.Draw(half->Canvas(), 0, 0, 3);
  EXPECT_EQ(InkBounds(half->Image()), TRect(0, 0, 8, 16));  // left half opaque by the mask
  // Selected and focused images are blended with the highlight; an index out of range draws nothing.
  auto sel = WhiteBitmap(20, 20);
  list.Draw(sel->Canvas(), 0, 0, 0, dsSelected, itImage);
  EXPECT_NE(PixelAt(sel.get(), 8, 8), qRgb(255, 0, 0));
  // Every opaque pixel takes the blend, the picture's edges as well as its inside.
  for (TDrawingStyle Style : {dsSelected, dsFocus}) {
    auto edge = WhiteBitmap(20, 20);
    list.Draw(edge->Canvas(), 0, 0, 3, Style, itImage);
    const QRgb Lime = qRgb(0, 255, 0);
    for (int y : {0, 8, 15}) {
      EXPECT_NE(PixelAt(edge.get(), 1, y), Lime) << int(Style);
      EXPECT_EQ(PixelAt(edge.get(), 0, y), PixelAt(edge.get(), 1, y)) << int(Style) << " row " << y;
      if (y != 8) EXPECT_EQ(PixelAt(edge.get(), 7, y), PixelAt(edge.get(), 1, y)) << int(Style) << " row " << y;
    }
  }
  auto none = WhiteBitmap(20, 20);
  list.Draw(none->Canvas(), 0, 0, 99);
  EXPECT_EQ(InkBounds(none->Image()), TRect());

  TBitmap got;
  EXPECT_TRUE(list.GetBitmap(2, &got));
  EXPECT_EQ(got.Width(), 16);
  EXPECT_EQ(got.Canvas()->Pixels(8, 8), clYellow);
  EXPECT_EQ(got.Canvas()->Pixels(0, 0), clWhite);
  EXPECT_FALSE(list.GetBitmap(4, &got));
  EXPECT_THROW(list.Delete(4), EInvalidOperation);
  list.Move(0, 2);
  EXPECT_EQ(QColorToColor(list.GetImage(2).pixelColor(8, 8)), clRed);
  // Changing the size empties the list.
  list.SetWidth(24);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, LayoutStreamRoundTrip) {
  TImageList list(nullptr);
  list.SetBkColor(clNone);
  auto strip = Strip(5);
  list.AddMasked(strip.get(), clLime);
  TMemoryStream m;
  list.WriteData(&m);
  TImageList back(nullptr);
  m.SetPosition(0);
  back.ReadData(&m);
  ASSERT_EQ(back.Count(), 5);
  EXPECT_EQ(m.Position(), m.Size());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.GetImage(i), list.GetImage(i)) << i;
  TBytesStream bad(QByteArray("XX not an image list at all......"));
  EXPECT_THROW(back.ReadData(&bad), EInvalidGraphic);
}

TEST(Clipboard, TextPicturesAndRegisteredFormats) {
  TClipboard* cb = Clipboard();
  cb->SetAsText(QStringLiteral("Накладная №5"));
  EXPECT_TRUE(cb->HasFormat(CF_TEXT));
  EXPECT_TRUE(cb->HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(cb->AsText(), QStringLiteral("Накладная №5"));
  const QByteArray utf16 = cb->GetBuffer(CF_UNICODETEXT);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData())), QStringLiteral("Накладная №5"));

  // Named formats: one id per name, without regard to case.
  const UINT fmt = RegisterClipboardFormat(QStringLiteral("VCLDBIF"));
  EXPECT_GE(fmt, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("vcldbif")), fmt);
  EXPECT_EQ(GetClipboardFormatName(fmt), QStringLiteral("VCLDBIF"));
  const UINT csv = RegisterClipboardFormat(QStringLiteral("CSV"));

  // Between Open and Close several formats make one content; a write outside replaces everything.
  const QByteArray binary("\x01\x02\x00\x03", 4);
  cb->Open();
  cb->SetAsText(QStringLiteral("a\tb"));
  cb->SetBuffer(Word(fmt), binary);
  cb->SetBuffer(Word(csv), QByteArray("a;b"));
  cb->Close();
  EXPECT_EQ(cb->GetBuffer(Word(fmt)), binary);
  EXPECT_EQ(cb->GetBuffer(Word(csv)), QByteArray("a;b"));
  EXPECT_EQ(cb->AsText(), QStringLiteral("a\tb"));
  EXPECT_EQ(cb->FormatCount(), 4);
  cb->SetAsText(QStringLiteral("only text"));
  EXPECT_FALSE(cb->HasFormat(Word(fmt)));
  EXPECT_THROW(cb->SetBuffer(Word(0xBEEF), binary), EInvalidOperation);

  // Pictures go in and come out.
  auto strip = Strip(2);
  cb->Assign(strip.get());
  EXPECT_TRUE(cb->HasFormat(CF_BITMAP));
  TPicture pic;
  pic.Assign(cb);
  ASSERT_EQ(pic.Width(), 32);
  EXPECT_EQ(pic.Bitmap()->Canvas()->Pixels(20, 8), clBlue);
  const QByteArray dib = cb->GetBuffer(CF_DIB);
  EXPECT_EQ(int(uchar(dib[0])), 40);  // a DIB starts with its info header
  cb->Clear();
  EXPECT_FALSE(cb->HasFormat(CF_BITMAP));
  TBitmap b;
  EXPECT_THROW(b.Assign(cb), EInvalidGraphic);
}
