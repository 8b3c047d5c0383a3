// TMetafile: the EMF bytes with their header, validation, record enumeration, the text records, DIB
// conversions shared by the recorder and the player, and the clipboard.
#include <QPainter>
#include <cmath>

#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/MetafileInternal.h"
#include "framework/rtl/SysUtils.h"

using namespace graphics_detail;

// Checks EMF bytes before a metafile takes them over, and plays them back for drawing. Streams go
// through LoadFromStream to SetData, which checks the header, walks all records and only then
// calls Adopt to store the bytes and derive the sizes. Sizes are kept in hundredths of a
// millimetre, with a pixel factor for each axis; the FTemp sizes serve while no such size is set.
// Drawing and ToImage play FData, and Texts enumerates it. The DIB helpers translate between the
// bitmap layout inside records and QImage.
IMPLEMENT_CLASS(TMetafile, TGraphic)

namespace {

const char* const InvalidMetafile = "Metafile is not valid";

// Registers the format with pictures (by extension and by the header record's first bytes).
const bool MetafileRegistered = [] {
  // Runs during static initialisation, so the format is known without any explicit call.
  TPicture::RegisterFileFormat(QStringLiteral("emf"), QStringLiteral("Enhanced Metafiles"), TMetafile::StaticClass());
  RegisterGraphicSignature(TMetafile::StaticClass(), [](const QByteArray& H) {
    // Only the first eight bytes are needed: the record type and its size. The size limits keep
    // other data that happens to start with the same type value from being taken for a metafile.
    if (H.size() < 8) return false;
    TEmfReader r(reinterpret_cast<const Byte*>(H.constData()), DWORD(H.size()));
    const DWORD size = r.U32(4);
    return r.U32(0) == EMR_HEADER && size >= 88 && size % 4 == 0 && size < 0x10000;
  });
  return true;
}();

// Walks the records of Data (whose size is Bytes); stops at EMR_EOF. Returns true when the records are
// well formed up to and including EMR_EOF.
bool WalkRecords(const QByteArray& Data, const std::function<bool(const TEnhMetaRecord&)>& Proc, bool* Stopped) {
  const Byte* p = reinterpret_cast<const Byte*>(Data.constData());
  const DWORD total = DWORD(Data.size());
  DWORD pos = 0;
  if (Stopped) *Stopped = false;
  while (pos + 8 <= total) {
    TEmfReader r(p + pos, total - pos);
    const DWORD type = r.U32(0);
    const DWORD size = r.U32(4);
    // A size below 8 could not cover the type and size fields, and 0 would keep the loop in place
    // forever. Comparing with total - pos avoids the overflow that pos + size could cause.
    if (size < 8 || size % 4 != 0 || size > total - pos) return false;
    if (pos == 0 && type != EMR_HEADER) return false;
    TEnhMetaRecord rec{type, p + pos, size};
    // The record points into Data and is handed over before later records are checked, so Proc may
    // have seen several records when the walk returns false.
    if (Proc && !Proc(rec)) {
      if (Stopped) *Stopped = true;
      // An early stop by Proc counts as success, although the rest was not looked at; Stopped
      // tells the two cases apart.
      return true;
    }
    pos += size;
    // Bytes after EMR_EOF are ignored.
    if (type == EMR_EOF) return true;
  }
  return false;
}

// Pixels per 0.01 mm, from the device size in the header. 1920 pixels over 508000 micrometres give
// 1920 * 10 / 508000 = 0.0378, which is 96 dpi. Micrometres are preferred as the finer unit;
// without usable sizes 96 dpi is assumed.
double PixelsPerHundredthMM(Integer Pixels, Integer Micrometers, Integer Millimeters) {
  if (Pixels > 0 && Micrometers > 0) return double(Pixels) * 10.0 / Micrometers;
  if (Pixels > 0 && Millimeters > 0) return double(Pixels) / (Millimeters * 100.0);
  return 96.0 / 2540.0;
}

}  // namespace

// ---- header, enumeration, text ------------------------------------------------------------------------
bool ReadEnhMetaHeader(const QByteArray& Data, TEnhMetaHeader& Header) {
  if (Data.size() < 88) return false;
  TEmfReader r(reinterpret_cast<const Byte*>(Data.constData()), DWORD(Data.size()));
  const DWORD size = r.U32(4);
  // The header record must lie wholly inside Data, so later offsets need checking only against
  // size.
  if (r.U32(0) != EMR_HEADER || size < 88 || size % 4 != 0 || size > DWORD(Data.size())) return false;
  if (r.U32(40) != EmfSignature) return false;
  // Header is reset only once the signature has matched; on an earlier return the caller's value
  // is unchanged.
  Header = TEnhMetaHeader();
  Header.Bounds = r.Rect(8);
  Header.Frame = r.Rect(24);
  Header.Bytes = r.U32(48);
  Header.Records = r.U32(52);
  Header.Handles = r.U16(56);
  const DWORD nDesc = r.U32(60), offDesc = r.U32(64);
  Header.Device = TSize(r.I32(72), r.I32(76));
  Header.Millimeters = TSize(r.I32(80), r.I32(84));
  // The micrometre extension is there when the record is long enough and the description (if any)
  // starts after it.
  if (size >= EmfHeaderSize && (offDesc == 0 || offDesc >= EmfHeaderSize))
    Header.Micrometers = TSize(r.I32(100), r.I32(104));
  // nDesc counts UTF-16 units, so the room is halved: with size 148 and offDesc 108, at most 20
  // fit. Dividing the room instead of doubling nDesc avoids overflow.
  if (nDesc > 0 && offDesc >= 88 && offDesc < size && nDesc <= (size - offDesc) / 2) {
    QString all(int(nDesc), QChar(0));
    for (DWORD i = 0; i < nDesc; ++i) all[int(i)] = QChar(r.U16(offDesc + 2 * i));
    // The text is the creator, a null, the description and closing nulls, so the first two parts
    // are the ones wanted.
    const QStringList parts = all.split(QChar(0));
    if (!parts.isEmpty()) Header.CreatedBy = parts.value(0);
    if (parts.size() > 1) Header.Description = parts.value(1);
  }
  return true;
}

// The header is checked first, so Proc is not called at all for data that is no metafile. True
// also when Proc ended the walk itself.
bool EnumEnhMetaFile(const QByteArray& Data, const std::function<bool(const TEnhMetaRecord&)>& Proc) {
  TEnhMetaHeader h;
  if (!ReadEnhMetaHeader(Data, h)) return false;
  return WalkRecords(Data, Proc, nullptr);
}

bool MetafileRecordText(const TEnhMetaRecord& Record, TMetafileText& Text) {
  if (Record.Type != EMR_EXTTEXTOUTW && Record.Type != EMR_EXTTEXTOUTA) return false;
  TEmfReader r(Record.Data, Record.Size);
  // rclBounds (8), graphics mode and scales (24), then the EMRTEXT at 36.
  const Integer x = r.I32(36), y = r.I32(40);
  const DWORD nChars = r.U32(44), offString = r.U32(48);
  // Asked after the fixed fields are read and before any of them is used.
  if (r.Short()) return false;
  // Set before the string is checked, so Text may be partly filled when the result is false.
  Text.Position = TPoint(x, y);
  if (Record.Type == EMR_EXTTEXTOUTW) {
    // offString counts from the start of the record. It is compared first so that the subtraction
    // cannot wrap, and the room is halved because each character takes two bytes.
    if (offString > Record.Size || nChars > (Record.Size - offString) / 2) return false;
    QString s(int(nChars), QChar(0));
    for (DWORD i = 0; i < nChars; ++i) s[int(i)] = QChar(r.U16(offString + 2 * i));
    Text.Text = s;
  } else {
    if (offString > Record.Size || nChars > Record.Size - offString) return false;
    Text.Text = AnsiString::FromBytes(QByteArray(reinterpret_cast<const char*>(r.Ptr(offString)), int(nChars)));
  }
  return true;
}

// ---- DIBs ------------------------------------------------------------------------------------------------
namespace graphics_detail {

// Answers Qt's metric queries for a paint device of W x H pixels. Millimetres follow from the
// resolution: 960 pixels at 96 dpi are 960 * 25.4 / 96 = 254 mm. DpiX and DpiY must not be 0.
int DeviceMetric(QPaintDevice::PaintDeviceMetric M, int W, int H, int DpiX, int DpiY) {
  switch (M) {
    case QPaintDevice::PdmWidth:
      return W;
    case QPaintDevice::PdmHeight:
      return H;
    case QPaintDevice::PdmWidthMM:
      return int(std::lround(W * 25.4 / DpiX));
    case QPaintDevice::PdmHeightMM:
      return int(std::lround(H * 25.4 / DpiY));
    case QPaintDevice::PdmNumColors:
      return INT_MAX;
    case QPaintDevice::PdmDepth:
      return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmPhysicalDpiX:
      return DpiX;
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiY:
      return DpiY;
    case QPaintDevice::PdmDevicePixelRatio:
      return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
      // Qt expects the pixel ratio multiplied by this scale, so the bare scale means a ratio of 1.
      return int(QPaintDevice::devicePixelRatioFScale());
    default:
      return 0;
  }
}

// Returns a null image for whatever it cannot read. The result has its top row first whichever way
// the DIB is stored; TopDown reports the stored order and is left unset if the header is refused.
QImage DibToImage(const Byte* Info, DWORD InfoSize, const Byte* Bits, DWORD BitsSize, bool Alpha, bool* TopDown) {
  if (!Info || InfoSize < 40) return QImage();
  TEmfReader h(Info, InfoSize);
  const DWORD hdrSize = h.U32(0);
  const Integer width = h.I32(4);
  const Integer rawHeight = h.I32(8);
  const Word bitCount = h.U16(14);
  const DWORD compression = h.U32(16);
  DWORD clrUsed = h.U32(32);
  // INT32_MIN is refused because the height is negated below and this value has no positive
  // counterpart.
  if (hdrSize < 40 || hdrSize > InfoSize || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return QImage();
  const bool topDown = rawHeight < 0;
  const Integer height = topDown ? -rawHeight : rawHeight;
  if (TopDown) *TopDown = topDown;
  // Refuse absurd sizes rather than allocating them.
  if (width > 32768 || height > 32768 || Int64(width) * height > (Int64(1) << 27)) return QImage();
  if (compression != 0 && compression != 3) return QImage();  // BI_RGB and BI_BITFIELDS only
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return QImage();
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, rounded up to 96, so 12 bytes.
  const Int64 stride = ((Int64(width) * bitCount + 31) / 32) * 4;
  // Compared in 64 bits, since stride times height can exceed 32 bits within the size limits
  // above. After this check every row lies inside Bits.
  if (!Bits || stride * height > Int64(BitsSize)) return QImage();

  // Colour masks (BI_BITFIELDS: after a 40-byte header, or inside a larger one).
  DWORD masks[3] = {0, 0, 0};
  if (compression == 3) {
    // Right after a 40-byte header, or inside a larger one: at the same offset either way.
    for (int i = 0; i < 3; ++i) masks[i] = h.U32(40 + 4 * DWORD(i));
  } else if (bitCount == 16) {
    // Without explicit masks, 16-bit pixels hold five bits for each colour.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bitCount == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  std::vector<QRgb> palette;
  if (bitCount <= 8) {
    // Zero means a full table, and a larger count than the pixels can address is cut down to it.
    if (clrUsed == 0 || clrUsed > (1u << bitCount)) clrUsed = 1u << bitCount;
    // With a 40-byte header the three masks take 12 bytes between header and palette.
    const DWORD palAt = hdrSize + (compression == 3 && hdrSize == 40 ? 12 : 0);
    for (DWORD i = 0; i < clrUsed; ++i) {
      const DWORD at = palAt + 4 * i;
      // A table that is cut short is accepted; the missing entries become black below, so any
      // pixel value has an entry. With 16 colours given, an 8-bit pixel of 200 is black.
      if (!h.Has(at, 4)) break;
      palette.push_back(qRgb(h.U8(at + 2), h.U8(at + 1), h.U8(at)));
    }
    while (palette.size() < (size_t(1) << bitCount)) palette.push_back(qRgb(0, 0, 0));
  }
  // Picks out the masked bits and stretches them to 0..255. For mask 0x7C00 the shift is 10 and
  // the maximum 31, so a value of 16 becomes 16 * 255 / 31 = 131. A zero mask gives 0 and must
  // return early, as the shift loop would not end.
  auto channel = [](DWORD V, DWORD Mask) -> int {
    if (!Mask) return 0;
    int shift = 0;
    while (!((Mask >> shift) & 1)) ++shift;
    const DWORD m = Mask >> shift;
    const DWORD v = (V >> shift) & m;
    return m ? int(v * 255 / m) : 0;
  };
  // The fourth byte is used as alpha only when the caller asks and the pixels are plain 32-bit;
  // otherwise the image is opaque.
  const bool alpha = Alpha && bitCount == 32 && compression == 0;
  QImage img(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  for (Integer y = 0; y < height; ++y) {
    // Bottom-up data stores the last row first: in an image 10 rows high, output row 0 comes from
    // stored row 9.
    const Byte* row = Bits + (topDown ? y : height - 1 - y) * stride;
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (Integer x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
          out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          // Two pixels share a byte, the even one in the high half: x = 5 is the low half of byte
          // 2.
          out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
          break;
        case 8:
          out[x] = palette[row[x]];
          break;
        case 16: {
          const DWORD v = DWORD(row[2 * x]) | (DWORD(row[2 * x + 1]) << 8);
          out[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
          break;
        }
        case 24:
          out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
          break;
        default: {
          const Byte* q = row + 4 * x;
          const DWORD v = DWORD(q[0]) | (DWORD(q[1]) << 8) | (DWORD(q[2]) << 16) | (DWORD(q[3]) << 24);
          if (alpha) {
            // Premultiplied: no channel may exceed the alpha.
            const int a = q[3];
            out[x] = qRgba(std::min<int>(q[2], a), std::min<int>(q[1], a), std::min<int>(q[0], a), a);
          } else {
            out[x] = compression == 3 ? qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]))
                                      : qRgb(q[2], q[1], q[0]);
          }
          break;
        }
      }
    }
  }
  return img;
}

// The reverse of DibToImage: Info receives a 40-byte header without a palette, Bits the rows. With
// Alpha the pixels are 32-bit premultiplied, otherwise 24-bit and opaque.
void ImageToDib(const QImage& Image, bool Alpha, QByteArray& Info, QByteArray& Bits) {
  const QImage src = Image.convertToFormat(Alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  const int bpp = Alpha ? 32 : 24;
  const int stride = ((w * bpp + 31) / 32) * 4;
  Info.clear();
  // Values are appended byte by byte, lowest first, so the layout does not depend on the machine's
  // byte order.
  auto u32 = [&Info](DWORD V) {
    for (int i = 0; i < 4; ++i) Info.append(char((V >> (8 * i)) & 0xFF));
  };
  auto u16 = [&Info](Word V) {
    Info.append(char(V & 0xFF));
    Info.append(char(V >> 8));
  };
  u32(40);
  u32(DWORD(w));
  u32(DWORD(h));  // bottom-up
  u16(1);
  u16(Word(bpp));
  u32(0);  // BI_RGB
  u32(DWORD(stride * h));
  // Pixels per metre, across and down: 96 dpi is 96 / 0.0254 = 3779.5, rounded up.
  u32(3780);
  u32(3780);
  u32(0);
  u32(0);
  // Zero-filled because the pixel loop does not touch the padding at the end of 24-bit rows.
  Bits = QByteArray(stride * h, '\0');
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    // Writes from the last row upwards, to agree with the positive height in the header.
    char* out = Bits.data() + (h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const QRgb c = in[x];
      if (Alpha) {
        out[4 * x] = char(qBlue(c));
        out[4 * x + 1] = char(qGreen(c));
        out[4 * x + 2] = char(qRed(c));
        out[4 * x + 3] = char(qAlpha(c));
      } else {
        out[3 * x] = char(qBlue(c));
        out[3 * x + 1] = char(qGreen(c));
        out[3 * x + 2] = char(qRed(c));
      }
    }
  }
}

}  // namespace graphics_detail

// ---- TMetafile -------------------------------------------------------------------------------------------
TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// Another metafile is copied with its records and sizes. Any other graphic is turned into pixels
// and recorded as one image, and null clears.
void TMetafile::Assign(TPersistent* Source) {
  if (auto* m = dynamic_cast<TMetafile*>(Source)) {
    if (m == this) return;
    FData = m->FData;
    FMMWidth = m->FMMWidth;
    FMMHeight = m->FMMHeight;
    FDpiX = m->FDpiX;
    FDpiY = m->FDpiY;
    FPxX = m->FPxX;
    FPxY = m->FPxY;
    FTempWidth = m->FTempWidth;
    FTempHeight = m->FTempHeight;
    FEnhanced = m->FEnhanced;
    FInch = m->FInch;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    FromImage(g->ToImage());
    return;
  }
  if (!Source) {
    Clear();
    return;
  }
  inherited::Assign(Source);
}

// Also puts the pixel factors back to 96 dpi, so the size setters have a nonzero divisor on an
// empty metafile.
void TMetafile::Clear() {
  FData.clear();
  FMMWidth = FMMHeight = 0;
  FTempWidth = FTempHeight = 0;
  FDpiX = FDpiY = 96;
  FPxX = FPxY = 96.0 / 2540.0;
  Changed();
}

Integer TMetafile::Width() const {
  // No physical size is set yet, so the pixel size given by SetWidth or FromImage is used.
  if (FMMWidth == 0) return FTempWidth;
  // At 96 dpi a width of 2540, which is one inch, gives 2540 * 96 / 2540 = 96 pixels.
  return Integer(std::lround(FMMWidth * FPxX));
}

Integer TMetafile::Height() const {
  if (FMMHeight == 0) return FTempHeight;
  return Integer(std::lround(FMMHeight * FPxY));
}

void TMetafile::SetWidth(Integer Value) {
  // Pixels are kept as they are only while there is neither data nor a physical width. Otherwise
  // they are converted: 192 pixels at 96 dpi are stored as 5080. The records are not changed; the
  // picture is stretched when played.
  if (FData.isEmpty() && FMMWidth == 0) {
    FTempWidth = Value;
  } else {
    FMMWidth = Integer(std::lround(Value / FPxX));
  }
  Changed();
}

void TMetafile::SetHeight(Integer Value) {
  if (FData.isEmpty() && FMMHeight == 0) {
    FTempHeight = Value;
  } else {
    FMMHeight = Integer(std::lround(Value / FPxY));
  }
  Changed();
}

void TMetafile::SetMMWidth(Integer Value) {
  FMMWidth = Value;
  Changed();
}

void TMetafile::SetMMHeight(Integer Value) {
  FMMHeight = Value;
  Changed();
}

String TMetafile::CreatedBy() const {
  TEnhMetaHeader h;
  return ReadEnhMetaHeader(FData, h) ? h.CreatedBy : String();
}

String TMetafile::Description() const {
  TEnhMetaHeader h;
  return ReadEnhMetaHeader(FData, h) ? h.Description : String();
}

// Expects bytes and header that were already checked, and derives everything from the header:
// pixel factors, resolution and size. The FTemp sizes are dropped because the frame now decides.
void TMetafile::Adopt(const QByteArray& Bytes, const TEnhMetaHeader& Header) {
  FData = Bytes;
  FPxX = PixelsPerHundredthMM(Header.Device.cx, Header.Micrometers.cx, Header.Millimeters.cx);
  FPxY = PixelsPerHundredthMM(Header.Device.cy, Header.Micrometers.cy, Header.Millimeters.cy);
  // There are 2540 hundredths of a millimetre in an inch. At least 1, so that a tiny factor cannot
  // round to a resolution of 0.
  FDpiX = std::max(1, Integer(std::lround(FPxX * 2540)));
  FDpiY = std::max(1, Integer(std::lround(FPxY * 2540)));
  // A damaged frame must not overflow: the size is kept within what an Integer holds.
  const auto span = [](Integer A, Integer B) {
    // The difference is taken in 64 bits and then limited. A reversed frame stays negative here;
    // ToImage treats it as empty.
    return Integer(std::clamp<Int64>(Int64(B) - A, -INT32_MAX, INT32_MAX));
  };
  FMMWidth = span(Header.Frame.Left, Header.Frame.Right);
  FMMHeight = span(Header.Frame.Top, Header.Frame.Bottom);
  FTempWidth = FTempHeight = 0;
  Changed();
}

// Every check comes before Adopt, so a throw leaves the present picture as it was.
void TMetafile::SetData(const QByteArray& Bytes) {
  if (Bytes.isEmpty()) {
    Clear();
    return;
  }
  TEnhMetaHeader h;
  if (!ReadEnhMetaHeader(Bytes, h) || h.Bytes < 88 || h.Bytes > DWORD(Bytes.size()))
    throw EInvalidGraphic(InvalidMetafile);
  // Cuts off whatever follows the length stated in the header. The walk then has to find EMR_EOF
  // within that length.
  const QByteArray data = Bytes.left(int(h.Bytes));
  if (!WalkRecords(data, nullptr, nullptr)) throw EInvalidGraphic(InvalidMetafile);
  Adopt(data, h);
}

void TMetafile::LoadFromStream(TStream* Stream) {
  if (!Stream) throw EInvalidGraphic(InvalidMetafile);
  QByteArray head(88, '\0');
  // 88 bytes are the smallest header and include the signature and the total length, which is all
  // that is needed to size the rest.
  if (Stream->Read(head.data(), 88) != 88) throw EInvalidGraphic(InvalidMetafile);
  TEmfReader r(reinterpret_cast<const Byte*>(head.constData()), 88);
  const DWORD nBytes = r.U32(48);
  if (r.U32(0) != EMR_HEADER || r.U32(40) != EmfSignature || nBytes < 88) throw EInvalidGraphic(InvalidMetafile);
  // Never allocate more than the stream can hold.
  const Int64 remaining = Stream->Size() - Stream->Position();
  // The position is already past the header, so only the other nBytes - 88 bytes must still be
  // there.
  if (Int64(nBytes) - 88 > remaining) throw EInvalidGraphic(InvalidMetafile);
  QByteArray data = head;
  data.resize(int(nBytes));
  if (nBytes > 88 && Stream->Read(data.data() + 88, Integer(nBytes - 88)) != Integer(nBytes - 88))
    throw EInvalidGraphic(InvalidMetafile);
  // The stream is left right after the metafile, and SetData does the full check of header and
  // records.
  SetData(data);
}

void TMetafile::SaveToStream(TStream* Stream) {
  if (!Stream || FData.isEmpty()) return;
  Stream->WriteBuffer(FData.constData(), FData.size());
}

std::vector<TMetafileText> TMetafile::Texts() const {
  std::vector<TMetafileText> out;
  // The walk's result is not used: texts found before a malformed record are still returned.
  EnumEnhMetaFile(FData, [&out](const TEnhMetaRecord& R) {
    TMetafileText t;
    if (MetafileRecordText(R, t)) out.push_back(t);
    return true;
  });
  return out;
}

QImage TMetafile::ToImage() const {
  const int w = std::max(0, Width()), h = std::max(0, Height());
  // Beyond 2^28 pixels, for instance more than 16384 x 16384, a null image is returned instead of
  // allocating it, so callers must test for null.
  if (w == 0 || h == 0 || FData.isEmpty() || Int64(w) * h > (Int64(1) << 28)) return QImage();
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, and whatever the records do not paint has to stay
  // transparent.
  img.fill(Qt::transparent);
  TCanvas c;
  c.SetDevice(&img);
  PlayEnhMetaFile(&c, FData, TRect(0, 0, w, h));
  // Detaches the canvas before the image it paints on is returned.
  c.SetDevice(nullptr);
  return img;
}

void TMetafile::FromImage(const QImage& Image) {
  Clear();
  if (Image.isNull()) return;
  // Clear has set the physical size to 0, so Width and Height report these values when the canvas
  // is created on this metafile.
  FTempWidth = Image.width();
  FTempHeight = Image.height();
  {
    // The canvas lives only in this inner block, so it is destroyed before the method returns.
    TMetafileCanvas c(this, nullptr);
    TBltMode over;
    over.Blend = true;
    BltImage(&c, TRect(0, 0, Image.width(), Image.height()), Image, TRect(0, 0, Image.width(), Image.height()), over);
  }
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || FData.isEmpty()) return;
  PlayEnhMetaFile(ACanvas, FData, Rect);
}

void TMetafile::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) {
  // Full opacity plays the records straight onto the canvas; other values go to the inherited
  // method.
  if (Opacity == 255) {
    Draw(ACanvas, Rect);
    return;
  }
  inherited::DrawTransparent(ACanvas, Rect, Opacity);
}

bool PlayEnhMetaFile(TCanvas* Canvas, const TMetafile* Metafile, const TRect& Rect) {
  return Metafile && PlayEnhMetaFile(Canvas, Metafile->Data(), Rect);
}

UINT CF_KEZ_ENHMETAFILE() {
  // Registered at the first call; later calls return the same id.
  static const UINT id = RegisterClipboardFormat(QStringLiteral("Enhanced Metafile"));
  return id;
}

void CopyMetafileToClipboard(TMetafile* Metafile, TClipboard* AClipboard) {
  if (!Metafile || Metafile->Empty()) return;
  TClipboard* cb = AClipboard ? AClipboard : Clipboard();
  // Rendered before the clipboard is opened, so it is not held during playback. The image may be
  // null for a zero or very large size, and then the metafile is offered alone.
  QImage img = Metafile->ToImage();
  if (!img.isNull()) {
    QImage onWhite(img.size(), QImage::Format_RGB32);
    // The bitmap format has no alpha, so transparent parts are laid on white.
    onWhite.fill(Qt::white);
    QPainter p(&onWhite);
    p.drawImage(0, 0, img);
    p.end();
    img = onWhite;
  }
  // Outside the try block: Close is called only if Open has returned. Bitmap and metafile are both
  // placed within this one open period.
  cb->Open();
  try {
    cb->Clear();
    if (!img.isNull()) {
      TBitmap bmp;
      bmp.FromImage(img);
      cb->Assign(&bmp);
    }
    cb->SetBuffer(Word(CF_KEZ_ENHMETAFILE()), Metafile->Data());
  } catch (...) {
    // Balances Open before the exception goes on to the caller.
    cb->Close();
    throw;
  }
  cb->Close();
}
