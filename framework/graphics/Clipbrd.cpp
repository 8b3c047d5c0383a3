// TClipboard over QClipboard.
#include "framework/graphics/Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QMutex>
#include <QUrl>
#include <cstring>

#include "framework/rtl/Classes.h"

// Reads and writes clipboard content as QMimeData, translating numeric format ids to MIME types
// through a process-wide registry of names. Writers ask Writable for a data object and fill it.
// Outside Open and Close they pass it to Commit at once, while inside it is FPending, which
// gathers the formats until the outermost Close commits it. Readers go through Readable, which
// prefers FPending, so content being built can be read back before it is published. A registered
// format has to be in the registry before it can be written, read or listed.
IMPLEMENT_CLASS(TClipboard, TPersistent)

namespace {
struct TFormatNames {
  QMutex Lock;
  QHash<QString, UINT> Ids;  // lower-case name -> id
  QHash<UINT, QString> Names;
  UINT Next = 0xC000;
};
// The registry is created on first use, so formats can be registered even while other globals are
// being initialised.
TFormatNames& Names() {
  static TFormatNames n;
  return n;
}

const char* const TextMime = "text/plain";

// Depends on the name alone, not on the id, which is handed out per process in order of
// registration. A name such as "My Format" ends in "My%20Format" after the prefix.
QString MimeOfName(const QString& Name) {
  if (Name.compare(QLatin1String("Rich Text Format"), Qt::CaseInsensitive) == 0) return QStringLiteral("text/rtf");
  if (Name.compare(QLatin1String("HTML Format"), Qt::CaseInsensitive) == 0) return QStringLiteral("text/html");
  if (Name.compare(QLatin1String("CSV"), Qt::CaseInsensitive) == 0) return QStringLiteral("text/csv");
  return QStringLiteral("application/x-kez-") +
         QString::fromLatin1(QUrl::toPercentEncoding(Name, QByteArray(), QByteArray(" ")).replace(' ', "%20"));
}

bool IsText(Word F) { return F == CF_TEXT || F == CF_UNICODETEXT || F == CF_OEMTEXT; }
bool IsBitmap(Word F) { return F == CF_BITMAP || F == CF_DIB || F == CF_DIBV5; }

// Gives null unless a QGuiApplication exists, since QClipboard needs one; a plain QCoreApplication
// does not count.
QClipboard* System() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return app ? QGuiApplication::clipboard() : nullptr;
}

// A DIB (no file header) from an image, and back.
QByteArray ImageToDib(const QImage& Image) {
  TBitmap b;
  b.FromImage(Image);
  TMemoryStream m;
  b.SaveToStream(&m);
  // The first 14 bytes are the file header that a DIB goes without; a stream with nothing after
  // them yields an empty array.
  if (m.Size() <= 14) return QByteArray();
  return QByteArray(static_cast<const char*>(m.Memory()) + 14, qsizetype(m.Size() - 14));
}

QImage DibToImage(const QByteArray& Dib) {
  if (Dib.size() < 12) return QImage();
  // Rebuilds the 14-byte file header: 2 bytes of signature, 4 of total size and 8 zero bytes. A
  // DIB of 40 bytes gets the size 54.
  QByteArray file("BM", 2);
  const quint32 size = quint32(Dib.size() + 14);
  file.append(reinterpret_cast<const char*>(&size), 4);
  file.append(QByteArray(4, 0));
  file.append(QByteArray(4, 0));  // pixel offset unknown: the reader derives it
  file.append(Dib);
  TBytesStream s(file);
  TBitmap b;
  try {
    b.LoadFromStream(&s);
  } catch (const EInvalidGraphic&) {
    return QImage();
  }
  return b.ToImage();
}

TClipboard* GlobalClipboard = nullptr;
}  // namespace

UINT RegisterClipboardFormat(const String& Name) {
  if (Name.isEmpty()) return 0;
  TFormatNames& n = Names();
  QMutexLocker g(&n.Lock);
  // Lookup ignores case, but Names keeps the spelling registered first, and the MIME type is built
  // from that one.
  const QString key = Name.toLower();
  auto it = n.Ids.find(key);
  if (it != n.Ids.end()) return it.value();
  const UINT id = n.Next++;
  n.Ids.insert(key, id);
  n.Names.insert(id, Name);
  return id;
}

String GetClipboardFormatName(UINT Format) {
  TFormatNames& n = Names();
  QMutexLocker g(&n.Lock);
  return n.Names.value(Format);
}

TClipboard::TClipboard() = default;

TClipboard::~TClipboard() { delete FPending; }

void TClipboard::Open() { ++FOpenRefCount; }

// Only the outermost Close publishes, and only if something was written or cleared; a surplus
// Close is ignored.
void TClipboard::Close() {
  if (FOpenRefCount == 0) return;
  if (--FOpenRefCount == 0 && FPending) {
    QMimeData* d = FPending;
    FPending = nullptr;
    Commit(d);
  }
}

// Takes ownership of Data: QClipboard owns it after setMimeData, and without a clipboard it is
// deleted here.
void TClipboard::Commit(QMimeData* Data) {
  if (QClipboard* c = System())
    c->setMimeData(Data);
  else
    delete Data;
}

// Outside Open the caller owns the new object and must commit or delete it; inside, it stays owned
// by FPending.
QMimeData* TClipboard::Writable() {
  if (FOpenRefCount > 0) {
    if (!FPending) FPending = new QMimeData;
    return FPending;
  }
  return new QMimeData;
}

// The result is borrowed and may die with the next write, Clear or Close, so callers must not keep
// it.
const QMimeData* TClipboard::Readable() {
  if (FPending) return FPending;
  QClipboard* c = System();
  return c ? c->mimeData() : nullptr;
}

void TClipboard::Clear() {
  if (FOpenRefCount > 0) {
    delete FPending;
    // An empty object rather than null, so that Close still commits and empties the platform
    // clipboard.
    FPending = new QMimeData;
    return;
  }
  if (QClipboard* c = System()) c->clear();
}

bool TClipboard::HasFormat(Word Format) {
  const QMimeData* d = Readable();
  if (!d) return false;
  if (IsText(Format)) return d->hasText();
  if (IsBitmap(Format)) return d->hasImage();
  const String name = GetClipboardFormatName(Format);
  return !name.isEmpty() && d->hasFormat(MimeOfName(name));
}

Integer TClipboard::FormatCount() {
  const QMimeData* d = Readable();
  if (!d) return 0;
  Integer n = 0;
  if (d->hasText()) n += 2;   // CF_TEXT and CF_UNICODETEXT
  if (d->hasImage()) n += 2;  // CF_BITMAP and CF_DIB
  TFormatNames& names = Names();
  // The mutex is not recursive, so GetClipboardFormatName, which locks it too, must not be called
  // while it is held.
  QMutexLocker g(&names.Lock);
  for (auto it = names.Names.cbegin(); it != names.Names.cend(); ++it)
    if (d->hasFormat(MimeOfName(it.value()))) ++n;
  return n;
}

Word TClipboard::Formats(Integer Index) {
  const QMimeData* d = Readable();
  std::vector<Word> list;
  if (d) {
    if (d->hasText()) {
      list.push_back(CF_TEXT);
      list.push_back(CF_UNICODETEXT);
    }
    if (d->hasImage()) {
      list.push_back(CF_BITMAP);
      list.push_back(CF_DIB);
    }
    TFormatNames& names = Names();
    QMutexLocker g(&names.Lock);
    std::vector<UINT> ids;
    for (auto it = names.Names.cbegin(); it != names.Names.cend(); ++it)
      if (d->hasFormat(MimeOfName(it.value()))) ids.push_back(it.key());
    // QHash has no stable order; sorting keeps an index tied to the same format between calls
    // while the content is unchanged.
    std::sort(ids.begin(), ids.end());
    for (UINT id : ids) list.push_back(Word(id));
  }
  if (Index < 0 || Index >= Integer(list.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return list[size_t(Index)];
}

String TClipboard::AsText() {
  const QMimeData* d = Readable();
  return d ? d->text() : String();
}

void TClipboard::SetAsText(const String& Value) {
  QMimeData* d = Writable();
  d->setText(Value);
  if (FOpenRefCount == 0) Commit(d);
}

void TClipboard::SetBuffer(Word Format, const void* Buffer, Integer Size) {
  const QByteArray data = (Buffer && Size > 0) ? QByteArray(static_cast<const char*>(Buffer), Size) : QByteArray();
  QMimeData* d = Writable();
  if (IsText(Format)) {
    // Text buffers are UTF-16 for CF_UNICODETEXT, the ANSI code page otherwise; a terminating zero ends them.
    QString s = Format == CF_UNICODETEXT
                    ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2)
                    : QString::fromLocal8Bit(data);
    // Buffers may be longer than their text: the units H, i, 0, x give "Hi".
    const auto z = s.indexOf(QChar(0));
    if (z >= 0) s.truncate(z);
    d->setText(s);
  } else if (IsBitmap(Format)) {
    d->setImageData(DibToImage(data));
  } else {
    const String name = GetClipboardFormatName(Format);
    if (name.isEmpty()) {
      // Outside Open the object was made for this call and would leak; inside, it holds the
      // formats gathered so far and must survive.
      if (FOpenRefCount == 0) delete d;
      throw EInvalidOperation(QStringLiteral("Unsupported clipboard format %1").arg(Format));
    }
    d->setData(MimeOfName(name), data);
  }
  if (FOpenRefCount == 0) Commit(d);
}

QByteArray TClipboard::GetBuffer(Word Format) {
  const QMimeData* d = Readable();
  if (!d) return QByteArray();
  if (IsText(Format)) {
    if (!d->hasText()) return QByteArray();
    const QString s = d->text();
    // "Hi" gives 6 bytes here and 3 in a single-byte code page below.
    if (Format == CF_UNICODETEXT)
      return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2 + 2);  // with the terminator
    QByteArray a = s.toLocal8Bit();
    a.append('\0');
    return a;
  }
  if (IsBitmap(Format)) {
    if (!d->hasImage()) return QByteArray();
    return ImageToDib(qvariant_cast<QImage>(d->imageData()));
  }
  const String name = GetClipboardFormatName(Format);
  return name.isEmpty() ? QByteArray() : d->data(MimeOfName(name));
}

void TClipboard::Assign(TPersistent* Source) {
  QImage img;
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    if (p->Graphic()) img = p->Graphic()->ToImage();
  } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    img = g->ToImage();
  } else {
    inherited::Assign(Source);
    return;
  }
  // Requested only after the image has been made, so an exception from ToImage leaves no data
  // object behind.
  QMimeData* d = Writable();
  d->setImageData(img);
  if (FOpenRefCount == 0) Commit(d);
}

// The missing picture is reported before Dest is touched, so it keeps its old content.
void TClipboard::AssignTo(TPersistent* Dest) {
  const QMimeData* d = Readable();
  const bool has = d && d->hasImage();
  if (auto* p = dynamic_cast<TPicture*>(Dest)) {
    if (!has) throw EInvalidGraphic("Unsupported clipboard format");
    p->Bitmap()->FromImage(qvariant_cast<QImage>(d->imageData()));
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Dest)) {
    if (!has) throw EInvalidGraphic("Unsupported clipboard format");
    g->FromImage(qvariant_cast<QImage>(d->imageData()));
    return;
  }
  inherited::AssignTo(Dest);
}

// Created on first call, without a lock; after SetClipboard(nullptr) the next call makes a new
// object.
TClipboard* Clipboard() {
  if (!GlobalClipboard) GlobalClipboard = new TClipboard;
  return GlobalClipboard;
}

TClipboard* SetClipboard(TClipboard* NewClipboard) {
  TClipboard* old = GlobalClipboard;
  GlobalClipboard = NewClipboard;
  return old;
}
