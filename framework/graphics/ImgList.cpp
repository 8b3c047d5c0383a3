// Image lists over 32-bit images with alpha; the layout stream is the platform's image-list format.
#include "framework/graphics/ImgList.h"

#include <QPainter>

#include <algorithm>
#include <unordered_map>

#include "framework/graphics/ChangeLinks.h"
#include "framework/graphics/GraphicsInternal.h"
#include "framework/rtl/Filer.h"

// Keeps a list of equally sized 32-bit images, fills it from bitmaps, icons or other lists, paints
// its entries and streams them. Bitmaps pass through one slicing step that turns mask or key
// colour into alpha, so later code looks at alpha alone. Edits end in Change, which either waits
// for the outermost EndUpdate or notifies the registered links and then OnChange. A table shared
// by all lists maps each list to its links, and both destructors clear their side of it. Streaming
// packs the images into a strip four to a row and unpacks them again.
IMPLEMENT_CLASS(TCustomImageList, TComponent)
IMPLEMENT_CLASS(TImageList, TCustomImageList)
IMPLEMENT_CLASS(TChangeLink, TObject)

namespace {
// Tells ReadData that a second bitmap, the mask, follows the image strip in the stream.
constexpr quint16 ILC_MASK = 0x0001;
constexpr quint16 ILC_COLOR32 = 0x0020;

// Moves each colour channel the fraction Amount of the way towards With and keeps alpha. With red
// 100, a target of 200 and Amount 0.25, the result is 100 + 100 * 0.25 = 125. ARGB32 is not
// premultiplied, so the channels can be mixed without regard to alpha.
QImage Blended(const QImage& Src, const QColor& With, double Amount) {
  QImage img = Src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      // Wholly transparent pixels stay untouched, so the tint never shows outside the image's
      // shape.
      if (!qAlpha(c)) continue;
      line[x] =
          qRgba(int(qRed(c) + (With.red() - qRed(c)) * Amount), int(qGreen(c) + (With.green() - qGreen(c)) * Amount),
                int(qBlue(c) + (With.blue() - qBlue(c)) * Amount), qAlpha(c));
    }
  }
  return img;
}

// Disabled look: grey, lightened towards the face colour.
QImage Disabled(const QImage& Src) {
  QImage img = Src.convertToFormat(QImage::Format_ARGB32);
  const QColor face = ColorToQColor(clBtnFace);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      const int g = qGray(c);
      // Averages grey with the face colour and keeps two thirds of the alpha. Grey 100 against a
      // face channel of 240 gives 170, and alpha 255 becomes 170. Alpha 0 stays 0, so transparent
      // areas remain so.
      line[x] = qRgba((g + face.red()) / 2, (g + face.green()) / 2, (g + face.blue()) / 2, qAlpha(c) * 2 / 3);
    }
  }
  return img;
}

// Writes the low byte first whatever the machine's byte order, as ReadData expects: 28 becomes the
// bytes 1C 00.
void Put16(QByteArray& B, quint16 V) {
  B.append(char(V & 0xFF));
  B.append(char(V >> 8));
}
void Put32(QByteArray& B, quint32 V) {
  for (int i = 0; i < 4; ++i) B.append(char((V >> (8 * i)) & 0xFF));
}
}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// Sizes below 1 are raised to 1, because SliceImages divides by FWidth.
TCustomImageList::TCustomImageList(Integer AWidth, Integer AHeight) : TComponent(nullptr) {
  FWidth = std::max(1, AWidth);
  FHeight = std::max(1, AHeight);
}

// Clears FSender in links that outlive the list; otherwise their destructors would later use a
// dangling pointer.
TCustomImageList::~TCustomImageList() { ImageListDestroyed(this); }

// Inside an update block the change is only remembered, and EndUpdate calls here again. Otherwise
// the links hear of it before the list's own OnChange.
void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  ImageListChanged(this);
  if (OnChange) OnChange(this);
}

// ---- change links -------------------------------------------------------------------------------------------
namespace {
// Never freed: lists and links may go away after static objects at the program's end.
std::unordered_map<const TCustomImageList*, std::vector<TChangeLink*>>& Links() {
  // Created on the first call, so it is ready even for lists used during static initialisation. A
  // list has an entry only while at least one link is registered with it.
  static auto* M = new std::unordered_map<const TCustomImageList*, std::vector<TChangeLink*>>;
  return *M;
}
}  // namespace

// A link belongs to one list at a time: registering with a second list first removes it from the
// old one, and repeating the same registration does nothing, so no link is stored twice.
void RegisterImageListChanges(TCustomImageList* List, TChangeLink* Link) {
  if (!List || !Link || Link->FSender == List) return;
  if (Link->FSender) UnRegisterImageListChanges(Link->FSender, Link);
  Links()[List].push_back(Link);
  // Has to come after the unregistering above, which resets FSender to null.
  Link->FSender = List;
}

// Ignored unless the link is registered with this very list, so a stale call cannot cut a link off
// from its current list.
void UnRegisterImageListChanges(TCustomImageList* List, TChangeLink* Link) {
  if (!Link || Link->FSender != List) return;
  auto It = Links().find(List);
  if (It != Links().end()) {
    std::erase(It->second, Link);
    if (It->second.empty()) Links().erase(It);
  }
  Link->FSender = nullptr;
}

void ImageListChanged(TCustomImageList* List) {
  auto It = Links().find(List);
  if (It == Links().end()) return;
  // A handler may unregister links: walk a copy and skip those gone meanwhile.
  const std::vector<TChangeLink*> Copy = It->second;
  for (TChangeLink* L : Copy) {
    // Looked up anew for each link, since a handler may add or remove entries and so invalidate an
    // iterator. If the list's entry has gone, the walk ends. A deleted link has removed itself in
    // its destructor, so the search compares its pointer without following it. Links added by a
    // handler are not in the copy and wait for the next change.
    auto Now = Links().find(List);
    if (Now == Links().end()) return;
    if (std::find(Now->second.begin(), Now->second.end(), L) != Now->second.end()) L->Change();
  }
}

void ImageListDestroyed(TCustomImageList* List) {
  auto It = Links().find(List);
  if (It == Links().end()) return;
  // FSender is reset directly because UnRegisterImageListChanges would erase from the vector being
  // walked.
  for (TChangeLink* L : It->second) L->FSender = nullptr;
  Links().erase(It);
}

TChangeLink::~TChangeLink() {
  if (FSender) UnRegisterImageListChanges(FSender, this);
}

// The handler receives the list as sender, or null when the link is not registered.
void TChangeLink::Change() {
  if (OnChange) OnChange(FSender);
}

// Only the outermost call notifies, and only if something changed: two nested BeginUpdate calls,
// three additions and two EndUpdate calls give one notification. A surplus call at count zero does
// nothing.
void TCustomImageList::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
    FChanged = false;
    Change();
  }
}

// Copies the fields directly instead of using the setters: SetSize would clear the images just
// copied, and each setter would notify separately. Links, OnChange and the update count stay those
// of this list. Sources that are not image lists go to the base class.
void TCustomImageList::Assign(TPersistent* Source) {
  if (auto* l = dynamic_cast<TCustomImageList*>(Source)) {
    FImages = l->FImages;
    FWidth = l->FWidth;
    FHeight = l->FHeight;
    FBkColor = l->FBkColor;
    FBlendColor = l->FBlendColor;
    FDrawingStyle = l->FDrawingStyle;
    FImageType = l->FImageType;
    FMasked = l->FMasked;
    FAllocBy = l->FAllocBy;
    FColorDepth = l->FColorDepth;
    Change();
    return;
  }
  inherited::Assign(Source);
}

void TCustomImageList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
}

// Cuts a bitmap into list-sized images, left to right, with transparency already stored as alpha.
// Returns an empty vector for a null or empty bitmap, which the Add methods turn into -1.
std::vector<QImage> TCustomImageList::SliceImages(TBitmap* Image, TBitmap* Mask, TColor MaskColor,
                                                  bool UseMaskColor) const {
  std::vector<QImage> out;
  if (!Image || Image->Empty()) return out;
  QImage src = Image->ToImage().convertToFormat(QImage::Format_ARGB32);
  if (Mask && !Mask->Empty()) {
    const QImage m = Mask->ToImage().convertToFormat(QImage::Format_RGB32);
    // White in the mask means transparent. Only the area both bitmaps cover is examined, so pixels
    // beyond a smaller mask keep their own alpha.
    for (int y = 0; y < std::min(src.height(), m.height()); ++y) {
      auto* s = reinterpret_cast<QRgb*>(src.scanLine(y));
      const auto* k = reinterpret_cast<const QRgb*>(m.constScanLine(y));
      for (int x = 0; x < std::min(src.width(), m.width()); ++x)
        if ((k[x] & 0xFFFFFF) == 0xFFFFFF) s[x] = 0;
    }
  }
  if (UseMaskColor && MaskColor != clNone) {
    // clDefault takes the key from the bitmap itself, while clNone skips keying altogether. The
    // comparison ignores alpha, so a pixel of the key colour is cleared whatever its alpha was.
    const TColor key = MaskColor == clDefault ? Image->TransparentColor() : MaskColor;
    const QRgb k = ColorToQColor(key).rgb() & 0xFFFFFF;
    for (int y = 0; y < src.height(); ++y) {
      auto* s = reinterpret_cast<QRgb*>(src.scanLine(y));
      for (int x = 0; x < src.width(); ++x)
        if ((s[x] & 0xFFFFFF) == k) s[x] = 0;
    }
  }
  // With a width of 16, a 50 pixel strip gives 3 images and its last 2 columns are dropped. A 10
  // pixel bitmap still gives one image, whose right part stays transparent. Only the top FHeight
  // rows are used.
  const int n = std::max(1, src.width() / FWidth);
  for (int i = 0; i < n; ++i) {
    QImage part(FWidth, FHeight, QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    QPainter p(&part);
    // Source mode copies pixels together with their alpha instead of blending them over the
    // transparent fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), src, QRect(i * FWidth, 0, FWidth, FHeight));
    p.end();
    out.push_back(part);
  }
  return out;
}

// Returns the index of the first new image: adding a 48 pixel strip to a 16 pixel wide list of 5
// fills indexes 5 to 7 and returns 5.
Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  auto parts = SliceImages(Image, Mask, clNone, false);
  if (parts.empty()) return -1;
  const Integer first = Count();
  for (auto& p : parts) FImages.push_back(p);
  Change();
  return first;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  auto parts = SliceImages(Image, nullptr, MaskColor, true);
  if (parts.empty()) return -1;
  const Integer first = Count();
  for (auto& p : parts) FImages.push_back(p);
  Change();
  return first;
}

// An icon always becomes one image, stretched to the list's size rather than sliced.
Integer TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || Image->Empty()) return -1;
  QImage scaled = Image->ToImage().convertToFormat(QImage::Format_ARGB32);
  if (scaled.size() != QSize(FWidth, FHeight))
    scaled = scaled.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  FImages.push_back(scaled);
  Change();
  return Count() - 1;
}

Integer TCustomImageList::AddImage(TCustomImageList* Value, Integer Index) {
  if (!Value || Index < 0 || Index >= Value->Count()) return -1;
  // A local copy is taken before the push, so Value may be this same list even though push_back
  // can move the storage.
  QImage img = Value->FImages[size_t(Index)];
  if (img.size() != QSize(FWidth, FHeight)) img = img.scaled(FWidth, FHeight);
  FImages.push_back(img);
  Change();
  return Count() - 1;
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
  if (!Value) return;
  // Groups the additions so that listeners get one notification instead of one per image.
  BeginUpdate();
  for (Integer i = 0; i < Value->Count(); ++i) AddImage(Value, i);
  EndUpdate();
}

void TCustomImageList::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
  // Index may equal Count(), which appends; CheckIndex would refuse that, hence the separate test.
  if (Index < 0 || Index > Count()) throw EInvalidOperation("Invalid ImageList Index");
  auto parts = SliceImages(Image, Mask, clNone, false);
  FImages.insert(FImages.begin() + Index, parts.begin(), parts.end());
  Change();
}

void TCustomImageList::InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor) {
  if (Index < 0 || Index > Count()) throw EInvalidOperation("Invalid ImageList Index");
  auto parts = SliceImages(Image, nullptr, MaskColor, true);
  FImages.insert(FImages.begin() + Index, parts.begin(), parts.end());
  Change();
}

// Only the first slice is used, so a wide strip replaces one image and leaves the neighbours
// alone. A bad index throws, but an empty bitmap changes nothing.
void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index);
  auto parts = SliceImages(Image, Mask, clNone, false);
  if (parts.empty()) return;
  FImages[size_t(Index)] = parts.front();
  Change();
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
  CheckIndex(Index);
  auto parts = SliceImages(NewImage, nullptr, MaskColor, true);
  if (parts.empty()) return;
  FImages[size_t(Index)] = parts.front();
  Change();
}

void TCustomImageList::Delete(Integer Index) {
  CheckIndex(Index);
  FImages.erase(FImages.begin() + Index);
  Change();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  if (CurIndex == NewIndex) return;
  QImage img = FImages[size_t(CurIndex)];
  FImages.erase(FImages.begin() + CurIndex);
  // NewIndex is the final position, with no correction for the erased entry. Moving 0 to 2 in A B
  // C D leaves B C D, then inserting at 2 gives B C A D.
  FImages.insert(FImages.begin() + NewIndex, img);
  Change();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Change();
}

QImage TCustomImageList::GetImage(Integer Index) const {
  if (Index < 0 || Index >= Count()) return QImage();
  return FImages[size_t(Index)];
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

// A bad index or missing canvas draws nothing, unlike the editing methods, which throw through
// CheckIndex.
void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  if (!Canvas || Index < 0 || Index >= Count()) return;
  QPainter* p = Canvas->Painter();
  if (!p) return;
  QImage img = FImages[size_t(Index)];
  // Mask drawing shows black for any pixel with nonzero alpha and white for the rest. It returns
  // early, so Enabled, the style and the colours have no effect on it.
  if (AImageType == itMask) {
    QImage m(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
      const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      auto* d = reinterpret_cast<QRgb*>(m.scanLine(y));
      for (int x = 0; x < img.width(); ++x) d[x] = qAlpha(s[x]) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    graphics_detail::BltImage(Canvas, TRect(X, Y, X + m.width(), Y + m.height()), m, TRect(0, 0, m.width(), m.height()),
                              graphics_detail::TBltMode{});
    return;
  }
  // Greying comes before the focus or selection tint, so a disabled selected image still shows the
  // blend colour.
  if (!Enabled) img = Disabled(img);
  const TColor blend = (FBlendColor == clNone || FBlendColor == clDefault) ? clHighlight : FBlendColor;
  if (ADrawingStyle == dsFocus) img = Blended(img, ColorToQColor(blend), 0.25);
  if (ADrawingStyle == dsSelected) img = Blended(img, ColorToQColor(blend), 0.5);
  // The background goes down before the image and only in dsNormal with a real colour set;
  // otherwise the canvas shows through the transparent pixels.
  if (ADrawingStyle == dsNormal && FBkColor != clNone && FBkColor != clDefault)
    graphics_detail::FillBounded(p, QRectF(X, Y, FWidth, FHeight), ColorToQColor(FBkColor));
  graphics_detail::TBltMode over;
  over.Blend = true;
  graphics_detail::BltImage(Canvas, TRect(X, Y, X + img.width(), Y + img.height()), img,
                            TRect(0, 0, img.width(), img.height()), over);
}

bool TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= Count()) return false;
  Image->SetSize(FWidth, FHeight);
  TCanvas* c = Image->Canvas();
  // The target is filled first so that transparent pixels get a defined colour, white if the list
  // has none. The explicit dsNormal and itImage below keep the list's own style settings out of
  // the result.
  c->Brush()->SetColor((FBkColor == clNone || FBkColor == clDefault) ? clWhite : FBkColor);
  c->FillRect(TRect(0, 0, FWidth, FHeight));
  Draw(c, 0, 0, Index, dsNormal, itImage, true);
  return true;
}

bool TCustomImageList::GetIcon(Integer Index, TIcon* Image) {
  if (!Image || Index < 0 || Index >= Count()) return false;
  Image->FromImage(FImages[size_t(Index)]);
  return true;
}

// A real size change empties the list, because the stored images have the old dimensions. Values
// are clamped before the comparison, so asking for width 0 on a list 1 wide keeps its images.
void TCustomImageList::SetSize(Integer AWidth, Integer AHeight) {
  AWidth = std::max(1, AWidth);
  AHeight = std::max(1, AHeight);
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  FImages.clear();
  Change();
}
void TCustomImageList::SetWidth(Integer Value) { SetSize(Value, FHeight); }
void TCustomImageList::SetHeight(Integer Value) { SetSize(FWidth, Value); }

// Like the setters below, it returns early on an equal value so that listeners are not told of a
// change that did not happen.
void TCustomImageList::SetBkColor(TColor Value) {
  if (Value == FBkColor) return;
  FBkColor = Value;
  Change();
}
void TCustomImageList::SetBlendColor(TColor Value) {
  if (Value == FBlendColor) return;
  FBlendColor = Value;
  Change();
}
void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (Value == FDrawingStyle) return;
  FDrawingStyle = Value;
  Change();
}
void TCustomImageList::SetImageType(TImageType Value) {
  if (Value == FImageType) return;
  FImageType = Value;
  Change();
}
void TCustomImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  FMasked = Value;
  Change();
}
void TCustomImageList::SetColorDepth(TColorDepth Value) {
  if (Value == FColorDepth) return;
  FColorDepth = Value;
  Change();
}

// ---- the image-list stream -------------------------------------------------------------------------------
// Header (28 bytes: "IL", version, count, capacity, grow, cx, cy, background, flags, four overlays), the
// images as one BMP four to a row, and with ILC_MASK the mask BMP (white = transparent).
void TCustomImageList::WriteData(TStream* Stream) {
  const int n = Count();
  // Rounds up to whole rows: 5 images need (5 + 3) / 4 = 2. An empty list still gets one row, so
  // the bitmaps never have zero height.
  const int rows = std::max(1, (n + 3) / 4);
  QByteArray head;
  head.append("IL", 2);
  Put16(head, 0x0101);
  Put16(head, quint16(n));
  Put16(head, quint16(n));
  Put16(head, quint16(FAllocBy));
  Put16(head, quint16(FWidth));
  Put16(head, quint16(FHeight));
  // Both clNone and clDefault are stored as CLR_NONE, which ReadData turns into clNone, so
  // clDefault does not survive a round trip.
  Put32(head, FBkColor == clNone || FBkColor == clDefault ? CLR_NONE : COLORREF(ColorToRGB(FBkColor)));
  // The flags are fixed because a 32-bit strip and a mask are written whatever FMasked and
  // FColorDepth hold.
  Put16(head, ILC_MASK | ILC_COLOR32);
  for (int i = 0; i < 4; ++i) Put16(head, 0xFFFF);
  Stream->WriteBuffer(head.constData(), head.size());

  TBitmap strip, mask;
  strip.SetPixelFormat(pf32bit);
  strip.SetAlphaFormat(afDefined);
  strip.SetSize(FWidth * 4, FHeight * rows);
  mask.SetPixelFormat(pf1bit);
  mask.SetSize(FWidth * 4, FHeight * rows);
  QImage& s = strip.ImageForWriting();
  s.fill(0);
  QImage& m = mask.ImageForWriting();
  m.fill(1);  // index 1 = white = transparent
  for (int i = 0; i < n; ++i) {
    const QImage& img = FImages[size_t(i)];
    // Image 5 goes to column 1 of row 1, which is pixel (16, 16) for 16 by 16 images. ReadData
    // computes the same cell.
    const int ox = (i % 4) * FWidth, oy = (i / 4) * FHeight;
    for (int y = 0; y < img.height(); ++y) {
      const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      auto* dst = reinterpret_cast<QRgb*>(s.scanLine(oy + y));
      for (int x = 0; x < img.width(); ++x) {
        dst[ox + x] = src[x];
        // Partly transparent pixels count as visible in the mask; their exact alpha survives only
        // in the strip.
        if (qAlpha(src[x])) m.setPixel(ox + x, oy + y, 0);
      }
    }
  }
  // The strip must precede the mask, since ReadData loads them in that order from the same stream.
  strip.SaveToStream(Stream);
  mask.SaveToStream(Stream);
}

void TCustomImageList::ReadData(TStream* Stream) {
  uchar h[28];
  if (Stream->Read(h, 28) != 28 || h[0] != 'I' || h[1] != 'L') throw EInvalidGraphic("Image list data is not valid");
  auto u16 = [&](int o) { return quint16(h[o] | (h[o + 1] << 8)); };
  // Offsets count from the start of the header: image count at 4, width at 10, height at 12.
  // Capacity and grow, at 6 and 8, are not read, so FAllocBy keeps its value.
  const int count = u16(4), cx = u16(10), cy = u16(12);
  const quint32 bk = quint32(h[14]) | (quint32(h[15]) << 8) | (quint32(h[16]) << 16) | (quint32(h[17]) << 24);
  const quint16 flags = u16(18);
  // Limits the total to 2^26 pixels before anything is allocated: 65535 images of 32 by 32 just
  // fit, 33 by 32 do not. The product is formed in 64 bits because it can exceed an int.
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096 || qint64(count) * cx * cy > (qint64(1) << 26))
    throw EInvalidGraphic("Image list data is not valid");
  TBitmap strip, mask;
  strip.LoadFromStream(Stream);
  const bool hasMask = flags & ILC_MASK;
  if (hasMask) mask.LoadFromStream(Stream);
  const QImage s = strip.Image().convertToFormat(QImage::Format_ARGB32);
  const QImage m = hasMask ? mask.Image().convertToFormat(QImage::Format_RGB32) : QImage();
  // 32-bit strips with any alpha carry their own transparency; others take it from the mask.
  bool alpha = false;
  // The scan stops at the first nonzero alpha: break leaves the row and the outer condition ends
  // the rest.
  if (strip.PixelFormat() == pf32bit)
    for (int y = 0; y < s.height() && !alpha; ++y)
      for (int x = 0; x < s.width(); ++x)
        if (qAlpha(s.pixel(x, y)) != 0) {
          alpha = true;
          break;
        }
  std::vector<QImage> images;
  for (int i = 0; i < count; ++i) {
    const int ox = (i % 4) * cx, oy = (i / 4) * cy;
    QImage img(cx, cy, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) {
        const int sx = ox + x, sy = oy + y;
        // A strip smaller than the header promises leaves the uncovered pixels transparent instead
        // of reading outside it.
        if (sx >= s.width() || sy >= s.height()) continue;
        QRgb c = s.pixel(sx, sy);
        // Without usable alpha every pixel is first made opaque, then cleared where the mask is
        // white. This also restores a list of wholly transparent images, whose strip has no alpha
        // to find.
        if (!alpha) c |= 0xFF000000;
        if (!alpha && hasMask && sx < m.width() && sy < m.height() && (m.pixel(sx, sy) & 0xFFFFFF) == 0xFFFFFF) c = 0;
        img.setPixel(x, y, c);
      }
    images.push_back(img);
  }
  // The list is touched only after both bitmaps have loaded and been cut up, so an exception
  // before this point leaves its old contents in place.
  FWidth = cx;
  FHeight = cy;
  FImages = std::move(images);
  FBkColor = bk == CLR_NONE ? clNone : TColor(bk & 0xFFFFFF);
  Change();
}

void TCustomImageList::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  if (!Filer) return;
  // The pixels travel as one binary block through ReadData and WriteData; the Count() > 0
  // condition lets an empty list go without it.
  Filer->DefineBinaryProperty(
      QStringLiteral("Bitmap"), [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); }, Count() > 0);
}

PUBLISHED_BEGIN(TImageList)
PUBLISH_PROPERTY(AllocBy, &TImageList::AllocBy, &TImageList::SetAllocBy).Default(4);
PUBLISH_PROPERTY(BlendColor, &TImageList::BlendColor, &TImageList::SetBlendColor)
    .Type(TColorTypeInfo())
    .Default(clNone);
PUBLISH_PROPERTY(BkColor, &TImageList::BkColor, &TImageList::SetBkColor).Type(TColorTypeInfo()).Default(clNone);
PUBLISH_PROPERTY(ColorDepth, &TImageList::ColorDepth, &TImageList::SetColorDepth).Default(cdDeviceDependent);
PUBLISH_PROPERTY(DrawingStyle, &TImageList::DrawingStyle, &TImageList::SetDrawingStyle).Default(dsNormal);
PUBLISH_PROPERTY(Height, &TImageList::Height, &TImageList::SetHeight).Default(16);
PUBLISH_PROPERTY(ImageType, &TImageList::ImageType, &TImageList::SetImageType).Default(itImage);
PUBLISH_PROPERTY(Masked, &TImageList::Masked, &TImageList::SetMasked).Default(true);
PUBLISH_PROPERTY(ShareImages, &TImageList::ShareImages, &TImageList::SetShareImages).Default(false);
PUBLISH_PROPERTY(Width, &TImageList::Width, &TImageList::SetWidth).Default(16);
PUBLISH_EVENT(OnChange);
PUBLISHED_END

namespace {
// The variable exists for its initialiser, which registers TImageList by class during static
// initialisation, with no explicit call needed.
const bool ImageListRegistered = [] {
  RegisterClass(TImageList::StaticClass());
  return true;
}();
}  // namespace
