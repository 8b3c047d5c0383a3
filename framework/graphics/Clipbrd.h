// The clipboard: text, pictures and binary data per format over the platform clipboard. Registered
// formats travel as MIME type "application/x-kez-<name>" (a few well-known names as their standard types).
#pragma once

#include <QByteArray>

#include "framework/graphics/Graphics.h"

class QMimeData;

constexpr Word CF_TEXT = 1;
constexpr Word CF_BITMAP = 2;
constexpr Word CF_METAFILEPICT = 3;
constexpr Word CF_OEMTEXT = 7;
constexpr Word CF_DIB = 8;
constexpr Word CF_UNICODETEXT = 13;
constexpr Word CF_ENHMETAFILE = 14;
constexpr Word CF_HDROP = 15;
constexpr Word CF_LOCALE = 16;
constexpr Word CF_DIBV5 = 17;

// Id of a named format (0xC000 and up; the same name, in any case, gives the same id); 0 for an empty name.
UINT RegisterClipboardFormat(const String& Name);
// The name of a registered format ("" for a standard or unknown one).
String GetClipboardFormatName(UINT Format);

class TClipboard : public TPersistent {
  DECLARE_CLASS(TClipboard, TPersistent)
 public:
  TClipboard();
  ~TClipboard() override;

  // Between Open and Close the formats written make up one clipboard content (the first write empties
  // it); outside, every write replaces the content.
  void Open();
  void Close();
  void Clear();
  bool HasFormat(Word Format);
  Integer FormatCount();
  Word Formats(Integer Index);

  String AsText();
  void SetAsText(const String& Value);
  // Binary data of a format (CF_DIB: a device-independent bitmap without the file header).
  void SetBuffer(Word Format, const void* Buffer, Integer Size);
  void SetBuffer(Word Format, const QByteArray& Data) { SetBuffer(Format, Data.constData(), Integer(Data.size())); }
  QByteArray GetBuffer(Word Format);

  // Copies a bitmap, picture or graphic to the clipboard.
  void Assign(TPersistent* Source) override;

 protected:
  // Pastes into a bitmap, picture or graphic; EInvalidGraphic "Unsupported clipboard format" without a picture.
  void AssignTo(TPersistent* Dest) override;

 private:
  QMimeData* Writable();
  const QMimeData* Readable();
  void Commit(QMimeData* Data);
  Integer FOpenRefCount = 0;
  QMimeData* FPending = nullptr;
};

TClipboard* Clipboard();
// Replaces the global clipboard object; returns the previous one (the caller owns it).
TClipboard* SetClipboard(TClipboard* NewClipboard);
