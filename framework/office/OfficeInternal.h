// Streams of the office layer: a TStream over a Qt device, and a buffered writer that keeps the many small
// pieces of a sheet's XML from turning into as many writes.
#pragma once

#include <QIODevice>

#include "framework/rtl/Classes.h"
#include "framework/rtl/SysUtils.h"

// Lets code written against TStream work on a Qt device. The device is not owned and has to
// outlive the stream; the position is the device's own, so moving one moves the other.
class TDeviceStream : public TStream {
  DECLARE_CLASS(TDeviceStream, TStream)
 public:
  explicit TDeviceStream(QIODevice* Device) : FDevice(Device) {}
  using TStream::Read;
  using TStream::Write;
  Integer Read(void* Buffer, Integer Count) override {
    const qint64 n = FDevice->read(static_cast<char*>(Buffer), Count);
    // Qt reports an error as -1, which is passed on as zero bytes, the same as the end of the
    // data.
    return n < 0 ? 0 : Integer(n);
  }
  Integer Write(const void* Buffer, Integer Count) override {
    const qint64 n = FDevice->write(static_cast<const char*>(Buffer), Count);
    return n < 0 ? 0 : Integer(n);
  }
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
    Int64 base = 0;
    if (Origin == soCurrent) base = FDevice->pos();
    if (Origin == soEnd) base = FDevice->size();
    // Seek(0, soCurrent) only asks for the position, so the device is not moved.
    if (Origin != soCurrent || Offset != 0) FDevice->seek(base + Offset);
    return FDevice->pos();
  }

 protected:
  Int64 GetSize() override { return FDevice->size(); }

 private:
  QIODevice* FDevice;
};

class TBufferedWriter {
 public:
  explicit TBufferedWriter(TStream* Out) : FOut(Out) { FBuffer.reserve(Chunk + 4096); }
  TBufferedWriter& operator<<(const char* S) { return Append(QByteArray::fromRawData(S, qsizetype(strlen(S)))); }
  TBufferedWriter& operator<<(const QByteArray& S) { return Append(S); }
  // Nothing is flushed on destruction: the last call has to be this one, or the tail shorter than
  // a chunk is lost.
  void Flush() {
    if (!FBuffer.isEmpty()) FOut->WriteBuffer(FBuffer.constData(), FBuffer.size());
    // Unlike clear, this keeps the allocated memory for the next chunk.
    FBuffer.resize(0);
  }

 private:
  static constexpr qsizetype Chunk = 1 << 16;
  TBufferedWriter& Append(const QByteArray& S) {
    FBuffer += S;
    if (FBuffer.size() >= Chunk) Flush();
    return *this;
  }
  TStream* FOut;
  QByteArray FBuffer;
};
