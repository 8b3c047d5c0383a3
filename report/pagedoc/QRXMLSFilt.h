// The page-document filter: writes the finished pages of a report run as an XML page document ("ZUZ") of
// positioned texts, shapes, pictures and bands, either collected and saved at Finish (multi-page mode) or
// handed page by page to a TQRXDocument that shows them while the report runs (single-page mode).
// Numbers are written with a point whatever the locale, so a document written anywhere loads anywhere.
#pragma once

#include <functional>

#include "report/core/QRPrntr.h"

class TQRXDocument;
class TControl;

// Base of the page-document filter: the stream, the font and paper values of Start.
class TQRXAbstractExportFilter : public TQRExportFilter {
  DECLARE_CLASS(TQRXAbstractExportFilter, TQRExportFilter)
 public:
  explicit TQRXAbstractExportFilter(const String& Filename = String());
  ~TQRXAbstractExportFilter() override;
  String Name() const override { return QStringLiteral("QRAbstract"); }
  String Description() const override { return String(); }
  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override {}
  void EndPage() override { ProcessPage(); }
  void Finish() override {}
  void TextOut(Extended, Extended, TFont*, TColor, TAlignment, const String&) override {}
  void AcceptGraphic(Extended, Extended, TControl*) override {}
  void AcceptBand(TControl*, Extended, Extended, Extended) override {}
  virtual void CreateStream(const String& Filename);
  virtual void CloseStream();
  virtual void ProcessPage() { FPageProcessed = true; }
  virtual void PageHook() {}
  // Appends a line to the document unless it is empty.
  void WriteLine(const String& Line);

  // One value for every filter of the process; UTF-8 at start.
  static TTextEncoding TextEncoding();
  static void SetTextEncoding(TTextEncoding Value);
  static TEncoding* EncodingOf(TTextEncoding Value);

  TStream* FStream = nullptr;
  bool FSinglePageMode = false;
  TQRXDocument* FQRXDocument = nullptr;

 protected:
  Extended FCharWidth = 0, FCharHeight = 0, FPaperWidth = 0, FPaperHeight = 0;
  Integer FLineCount = 0, FColCount = 0;
  bool FPageProcessed = false;
  std::unique_ptr<TFont> FFont, FActiveFont;
};

// Asked for every picture: a handler that sets IncludeByRef makes the item refer to ImageURL instead of
// holding the picture data.
using TQRXImageURLNeeded =
    std::function<void(TObject* Sender, TControl* ImageCtrl, String& ImageURL, bool& IncludeByRef)>;

class TQRXDocumentFilter : public TQRXAbstractExportFilter {
  DECLARE_CLASS(TQRXDocumentFilter, TQRXAbstractExportFilter)
 public:
  explicit TQRXDocumentFilter(const String& Filename = String());
  ~TQRXDocumentFilter() override;
  String Name() const override;
  String Description() const override;
  String FileExtension() const override { return QStringLiteral("ZUZ"); }
  bool Streaming() const override { return false; }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override;
  void EndPage() override;
  void Finish() override;
  void EndConcat();
  void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment, const String& Text) override;
  void TextOutRec(const TExportInfoRec& ExportInfo) override;
  void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) override;
  void AcceptBand(TControl* aBand, Extended Xoff, Extended Yoff, Extended Expanded) override;
  void AcceptVector(TStringList* comms);
  void AddToStream(TStringList* xmlInlist);
  void SetDocumentProperties(const String& author, const String& title, const String& copyright);
  void CreateStream(const String& Filename) override;
  void CloseStream() override;

  // The declaration, the style-sheet instruction and the internal DTD, one entry a line.
  void LoadDTD(TStringList* dlist) const;
  // An empty document (header only); PaperWidth and PaperHeight in millimetres.
  void NewDocument(TStringList* doclist, const String& Papername, const String& orient, Extended PaperHeight,
                   Extended PaperWidth);

  // Texts of header elements and text items as the document holds them.
  static String EscapeText(const String& S);
  // A number as the document writes it: Delphi-style format, always with a point.
  static String Num(const char* Fmt, Extended Value);
  static String HexColor(TColor Color);

  bool FreeStream() const { return FFreeStream; }
  void SetFreeStream(bool Value) { FFreeStream = Value; }
  TStream* Stream() const { return FStream; }
  bool Concatenating() const { return FConcatenating; }
  void SetConcatenating(bool Value) { FConcatenating = Value; }
  bool CompressImages() const { return FCompressImages; }
  void SetCompressImages(bool Value) { FCompressImages = Value; }
  bool DoImages() const { return FDoImages; }
  void SetDoImages(bool Value) { FDoImages = Value; }
  Integer Pagenumber() const { return FPagenumber; }

  String DocType, Creator, Title, Author, DocDate, Copyright, Orientation, XLStyleURL, XLEncoding;
  TQRXImageURLNeeded OnImageURLNeeded;
  Extended VertLineAdjust = 0, HorizLineAdjust = 0, LeftMarginAdjust = 0;

 private:
  void WriteHeader(Extended PaperWidth, Extended PaperHeight, TStringList* To) const;
  bool FFreeStream = false;
  Integer FLastRecordNum = 0, FNextPicNum = 0, FPagenumber = 1;
  bool FConcatenating = false, FCompressImages = true, FDoImages = true;
};
