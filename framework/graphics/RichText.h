// The shared rich-text component: a formatted document (Qt's text document underneath) read from and
// written to RTF, with plain text in and out, and laid out range by range into rectangles of any canvas
// (the platform's format-range service): each call answers the first character that did not fit, so a
// long text prints over several rectangles with no character lost or repeated. The rich-edit controls,
// the report's rich-text printable and the grid print service's headers and footers use it.
//
// Character positions count a paragraph break as one character, as the platform's rich edit does.
// Indents, spacing and tab stops are kept in the document in 96-dpi pixels (twips / 15).
#pragma once

#include <QByteArray>
#include <memory>

#include "framework/graphics/Graphics.h"

class QTextDocument;
class QTextCursor;

// True for a text that starts with "{\rtf" or "{urtf".
bool IsRtfText(const String& Text);
bool IsRtfText(const QByteArray& Data);

// Reads RTF into the document at the cursor (replacing the selection). Malformed input gives the content
// read so far; nothing raises. Bytes above 127 in Data are code-page bytes of the document's \ansicpg.
void InsertRtf(QTextCursor& Cursor, const QByteArray& Data);
// The same for RTF held in a string: characters above 127 are taken as they are.
void InsertRtf(QTextCursor& Cursor, const String& Text);
// Writes the characters From..To (-1: to the end) of a document as RTF (7-bit: other characters as
// \uN with a CP1251 fallback).
QByteArray DocumentToRtf(const QTextDocument* Document, Integer From = 0, Integer To = -1);

class TRichTextDocument {
 public:
  TRichTextDocument();
  ~TRichTextDocument();
  TRichTextDocument(const TRichTextDocument&) = delete;
  TRichTextDocument& operator=(const TRichTextDocument&) = delete;

  QTextDocument* Document() const { return FDocument.get(); }

  // Replaces the content.
  void LoadRtf(const QByteArray& Data);
  void LoadRtf(const String& Text);
  QByteArray SaveRtf() const;
  // Paragraphs separated by CR LF.
  String PlainText() const;
  void SetPlainText(const String& Text);
  // RTF when the text has the RTF signature, plain text otherwise.
  void LoadText(const String& Text);
  // Characters (a paragraph break counts one).
  Integer TextLength() const;
  // Characters From..To (-1: to the end), a paragraph break given as CR.
  String TextRange(Integer From, Integer To) const;

  // Lays out characters CpMin..CpMax (CpMax -1: to the end) from the top of Rect (twips of Canvas:
  // logical units x 1440 / the canvas's LOGPIXELSX/Y) and, when Render, draws them on Canvas. Returns
  // the first character that did not fit (TextLength when all did); at least one line is placed when
  // Rect starts at the top of Page. Used receives Rect with its bottom where the placed lines end.
  Integer FormatRange(TCanvas* Canvas, const TRect& Rect, const TRect& Page, Integer CpMin, Integer CpMax, bool Render,
                      TRect* Used = nullptr);
  // Drops the layout kept between FormatRange calls.
  void FreeFormatCache();

 private:
  struct TLayoutCache;
  std::unique_ptr<QTextDocument> FDocument;
  std::unique_ptr<TLayoutCache> FCache;
};
