// Internals of the metafile and rich-text units: little-endian record building and bounds-checked record reading.
// Not for use outside framework/graphics.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <cstring>

#include "framework/graphics/Metafile.h"

namespace graphics_detail {

// Builds one record: type, a size placeholder, then the fields; Finish pads to 4 bytes and sets the size.
class TEmfRecordBuilder {
 public:
  explicit TEmfRecordBuilder(DWORD Type) {
    U32(Type);
    U32(0);
  }
  TEmfRecordBuilder& U32(DWORD V) {
    char b[4] = {char(V & 0xFF), char((V >> 8) & 0xFF), char((V >> 16) & 0xFF), char((V >> 24) & 0xFF)};
    FData.append(b, 4);
    return *this;
  }
  TEmfRecordBuilder& I32(Integer V) { return U32(DWORD(V)); }
  TEmfRecordBuilder& U16(Word V) {
    char b[2] = {char(V & 0xFF), char((V >> 8) & 0xFF)};
    FData.append(b, 2);
    return *this;
  }
  TEmfRecordBuilder& I16(SmallInt V) { return U16(Word(V)); }
  TEmfRecordBuilder& U8(Byte V) {
    FData.append(char(V));
    return *this;
  }
  TEmfRecordBuilder& F32(float V) {
    DWORD u;
    std::memcpy(&u, &V, 4);
    return U32(u);
  }
  TEmfRecordBuilder& Rect(const TRect& R) { return I32(R.Left).I32(R.Top).I32(R.Right).I32(R.Bottom); }
  TEmfRecordBuilder& Bytes(const QByteArray& B) {
    FData.append(B);
    return *this;
  }
  TEmfRecordBuilder& Pad() {
    while (FData.size() % 4) FData.append('\0');
    return *this;
  }
  // Current size, i.e. the offset the next field will have.
  DWORD Offset() const { return DWORD(FData.size()); }
  void PatchU32(DWORD At, DWORD V) {
    for (int i = 0; i < 4; ++i) FData[int(At) + i] = char((V >> (8 * i)) & 0xFF);
  }
  QByteArray Finish() {
    Pad();
    PatchU32(4, DWORD(FData.size()));
    return FData;
  }

 private:
  QByteArray FData;
};

// Reads fields of one record; reads outside the record give 0 and mark it short.
class TEmfReader {
 public:
  TEmfReader(const Byte* Data, DWORD Size) : FData(Data), FSize(Size) {}
  // With a limit, signed values are kept within -Limit..Limit: the player reads coordinates that way, so
  // that a damaged record cannot overflow the canvas's arithmetic.
  TEmfReader(const Byte* Data, DWORD Size, Integer Limit) : FData(Data), FSize(Size), FLimit(Limit) {}
  DWORD Size() const { return FSize; }
  bool Has(DWORD Offset, DWORD Count) const { return Offset <= FSize && Count <= FSize - Offset; }
  DWORD U32(DWORD Offset) const {
    if (!Has(Offset, 4)) {
      FShort = true;
      return 0;
    }
    const Byte* p = FData + Offset;
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
  }
  Integer I32(DWORD Offset) const {
    const Integer v = Integer(U32(Offset));
    return FLimit > 0 ? std::clamp(v, -FLimit, FLimit) : v;
  }
  Word U16(DWORD Offset) const {
    if (!Has(Offset, 2)) {
      FShort = true;
      return 0;
    }
    return Word(FData[Offset] | (FData[Offset + 1] << 8));
  }
  SmallInt I16(DWORD Offset) const { return SmallInt(U16(Offset)); }
  Byte U8(DWORD Offset) const {
    if (!Has(Offset, 1)) {
      FShort = true;
      return 0;
    }
    return FData[Offset];
  }
  float F32(DWORD Offset) const {
    const DWORD u = U32(Offset);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  TRect Rect(DWORD Offset) const { return TRect(I32(Offset), I32(Offset + 4), I32(Offset + 8), I32(Offset + 12)); }
  const Byte* Ptr(DWORD Offset) const { return FData + Offset; }
  bool Short() const { return FShort; }

 private:
  const Byte* FData;
  DWORD FSize;
  Integer FLimit = 0;
  mutable bool FShort = false;
};

// Size of the fixed header part we write (base, pixel-format and micrometre extensions).
constexpr DWORD EmfHeaderSize = 108;
constexpr DWORD EmfSignature = 0x464D4520;  // " EMF"
// The largest coordinate the player passes on (far beyond any page at any resolution).
constexpr Integer EmfCoordinateLimit = 1 << 26;

// What a paint device W x H pixels at DpiX x DpiY answers for QPaintDevice::metric (devices that record
// or only measure).
int DeviceMetric(QPaintDevice::PaintDeviceMetric M, int W, int H, int DpiX, int DpiY);

// A device-independent bitmap (BITMAPINFO and bits) as a top-down image; null for data it cannot read.
// Alpha takes the fourth byte of 32-bit pixels as premultiplied alpha. TopDown tells the DIB's row order.
QImage DibToImage(const Byte* Info, DWORD InfoSize, const Byte* Bits, DWORD BitsSize, bool Alpha = false,
                  bool* TopDown = nullptr);
// 24-bit bottom-up DIB (or 32-bit with premultiplied alpha) of an image: BITMAPINFOHEADER and bits.
void ImageToDib(const QImage& Image, bool Alpha, QByteArray& Info, QByteArray& Bits);

}  // namespace graphics_detail
