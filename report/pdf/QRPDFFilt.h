// The PDF export filter: turns the texts and graphic controls of a report run into a PDF 1.3 file. Every
// call becomes an item that is rendered at once into the current page's content lines; the whole file is
// assembled at Finish, with byte offsets counted as the lines are added.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "report/core/QRPrntr.h"
#include "report/pdf/pdfconst.h"

class TCustomVadidOro;
namespace pdf_detail {
struct TDocBuilder;
}
class TVadidOro;

enum TFontHandling { fhSubstitute, fhAutoEmbed, fhNoEmbedding };

// Base of the page-oriented filters that write to a file or a stream.
class TQRPAbstractExportFilter : public TQRExportFilter {
  DECLARE_CLASS(TQRPAbstractExportFilter, TQRExportFilter)
 public:
  explicit TQRPAbstractExportFilter(const String& Filename = String());
  String Name() const override { return QStringLiteral("QRAbstract"); }
  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void Finish() override;
  void NewPage() override {}
  void EndPage() override {}
  void TextOut(Extended, Extended, TFont*, TColor, TAlignment, const String&) override {}
  void AcceptGraphic(Extended, Extended, TControl*) override {}
  virtual void CreateStream(const String& Filename);
  virtual void CloseStream();
  virtual void ProcessPage();
  virtual void StorePage();

  // Held once per process.
  static bool SuppressDateTime();
  static void SetSuppressDateTime(bool Value);
  // The code page of text in fonts of the default character set; the system's ANSI code page at start.
  static String Codepage();
  static void SetCodepage(const String& Value);
  // The code page the file is written in: Codepage as a number (1252 when it is none).
  static Integer FileCodePage();
  static TTextEncoding TextEncoding();
  static void SetTextEncoding(TTextEncoding Value);

 protected:
  TStream* FStream = nullptr;
  Extended FCharWidth = 0, FCharHeight = 0, FPaperWidth = 0, FPaperHeight = 0;
  Integer FLineCount = 0, FColCount = 0;
  bool FPageProcessed = false;
  Extended BGHFactor = 1.0;
};

// The glyph widths and outline metrics of one TrueType font, in units of a 1000-unit em.
struct TTFontrec {
  Integer FirstChar = 0, LastChar = 255, CapHeight = 0, ItalicA = 0, StemV = 0, StemH = 0, XHeight = 0, Flags = 32,
          NumMetrics = 256, MapMode = 0;
  int16_t Ascent = 0, Descent = 0;
  uint32_t FileLength = 0;
  Integer BBox[4] = {0, 0, 0, 0};
  std::vector<Integer> Metrics;
};

class TQRPDFDocumentFilter : public TQRPAbstractExportFilter {
  DECLARE_CLASS(TQRPDFDocumentFilter, TQRPAbstractExportFilter)
 public:
  explicit TQRPDFDocumentFilter(const String& Filename = String());
  ~TQRPDFDocumentFilter() override;

  String Description() const override { return QStringLiteral("PDF document filter"); }
  String FileExtension() const override { return QStringLiteral("PDF"); }
  String Name() const override { return QStringLiteral("PDF document"); }
  TKind Kind() const override { return fkPDF; }
  bool Streaming() const override { return false; }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override;
  void EndPage() override {}
  void Finish() override;
  void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment, const String& Text) override;
  // The report engine hands every label's text over as a record; the filter writes it as TextOut does.
  void TextOutRec(const TExportInfoRec& ExportInfo) override;
  void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) override;
  void CreateStream(const String& Filename) override;
  void CloseStream() override {}
  void ProcessPage() override;
  void StorePage() override {}

  void EndConcat();
  void SetMargins(Integer TopMarg, Integer Leftmarg);
  void SetDocumentInfo(const String& Creator, const String& Author, const String& Title, const String& Subject);
  void SetPageParams(Extended w, Extended h, Extended tm, Extended tma, Extended lma);
  bool pageInRange() const;

  // Fonts.
  void AddFontMap(const String& ssmap);
  void AddTTFont(const String& FontName);
  void AddCustomWidths(const String& FontName, const String& widthstr);
  void AddCustomEncoding(const String& FontName, const String& encodingstr);

  Integer PageLength() const { return FPageLength; }
  void SetPageLength(Integer Value) { FPageLength = Value; }
  TStream* Stream() const { return FStream; }
  void SetStream(TStream* Value) { FStream = Value; }
  bool FreeStream() const { return FFreeStream; }
  void SetFreeStream(bool Value) { FFreeStream = Value; }
  bool TextOnTop() const { return FPDFTextOnTop; }
  void SetTextOnTop(bool Value) { FPDFTextOnTop = Value; }
  bool Concatenating() const { return FPDFConcatenating; }
  void SetConcatenating(bool Value) { FPDFConcatenating = Value; }
  Integer TopMargin() const { return FTopMargin; }
  void SetTopMargin(Integer Value) { FTopMargin = Value; }
  Integer leftMargin() const { return FLeftMargin; }
  void SetleftMargin(Integer Value) { FLeftMargin = Value; }
  bool CompressionOn() const { return FPDFCompressionOn; }
  void SetCompressionOn(bool Value) { FPDFCompressionOn = Value; }
  TFontHandling FontHandling() const { return FFontHandling; }
  void SetFontHandling(TFontHandling Value) { FFontHandling = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  static TStringList* MetaData();
  static void SetMetaData(TStrings* Value);
  TCustomVadidOro* ParentReport() const { return FParentReport; }
  void SetParentReport(TCustomVadidOro* Value);
  Integer PageCount() const { return Integer(FPages.size()); }
  TStringList* ReportFonts() const { return FReportFonts; }
  TStringList* SubstitutedFonts() const { return FSubstitutedFonts; }

  // Image encoding (also used by the page document): RGB samples, LZW when asked, then ASCII85.
  static QByteArray ASCII85Encode(const QByteArray& Data);

 private:
  // The lines of a page's block, each ended by CR LF, in one buffer.
  struct TLines {
    QByteArray Data;
    void push_back(const QByteArray& L) {
      Data += L;
      Data += "\r\n";
    }
  };
  struct TPage {
    Extended PageWidth = 0, PageHeight = 0;
    TLines TextLines, GraphicsLines;
  };
  void WriteItem(TPDFItemRec& Item);
  void RenderText(const TPDFItemRec& Item);
  void RenderGraphic(const TPDFItemRec& Item);
  void RenderImage(const TPDFItemRec& Item);
  void BeginPDFPage();
  void EndPDFPage();
  void EnsureFirstPage();
  void ComputeFactors();
  Integer FontIndex(const String& FaceName, bool B, bool I, Integer Charset);
  Integer CodePageOfCharset(Integer Charset) const;
  Integer FontCodePage(Integer n) const;
  // The character of every code of font n's encoding: its code page's, and at the free codes the characters
  // the text gave them.
  std::vector<char32_t> FontChars(Integer n) const;
  // Text in font n as runs of codes, each run in one font of n's family.
  struct TTextRun {
    Integer Font;
    QByteArray Bytes;
  };
  std::vector<TTextRun> EncodeText(Integer n, const String& Text);
  // Writes the file; the fonts are made first, so that a font error writes nothing.
  void WriteDocument(const std::function<TStream*()>& Open);
  // Font objects of font n: appends its lines to the document builder; returns the number of objects.
  void WriteFont(pdf_detail::TDocBuilder& D, Integer n);
  void WriteStandardFont(pdf_detail::TDocBuilder& D, Integer n, const QStringList& Key);
  void WriteTrueTypeFont(pdf_detail::TDocBuilder& D, Integer n, const QStringList& Key);
  Integer FontObjectCount(Integer n) const;
  void ShapeItems(Extended Xoff, Extended Yoff, TControl* GControl, TPDFShapeType Shape, TPen* Pen, TBrush* Brush,
                  Extended W, Extended H);
  void ImageItem(Extended Xoff, Extended Yoff, TControl* GControl);
  // A data-bound picture: the record's image fitted into the control unless stretched.
  void DBImageItem(Extended Xoff, Extended Yoff, TControl* GControl);
  // Samples Bmp and writes the image item; m and h are the box in screen pixels.
  void WriteImageItem(Extended Xoff, Extended Yoff, TBitmap& Bmp, Integer m, Integer h, double xscale, double yscale,
                      bool OwnScale);

  bool FFreeStream = false;
  TColor FBodyColor = clWhite;
  bool FFirstPage = true;
  Integer FPageLength = 2500;
  Integer FPageNumber = 0;
  Integer FLeftMargin = 0, FTopMargin = 0;
  bool FPDFConcatenating = false;
  bool FPDFTextOnTop = true;
  TFontHandling FFontHandling = fhNoEmbedding;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FMadeFirstPageFiles = false;
  bool FTextFirst = false;
  String FDocSubject, FDocCreator, FDocTitle, FDocAuthor;
  std::unique_ptr<TDictionary> FCustomWidths, FCustomEncodings;
  bool FPDFCompressionOn = true;
  std::vector<TPage> FPages;
  TStringList* FReportFonts;
  TStringList* FEmbedFonts;
  TStringList* FSubstitutedFonts;
  Extended FPageWidth = 0, FPageHeight = 0;
  Extended FExtTopMargin = 0;
  Extended FAdjustTM = 0, FAdjustLM = 0;
  Integer FVertAdjust = 0;
  TCustomVadidOro* FParentReport = nullptr;
  Integer FPDFFirstPage = 0, FPDFLastPage = 0;
  bool FReportFinished = false;
  bool FPageEnded = false;
  // Characters outside a font's code page, in the order they took its free codes, per font number.
  std::map<Integer, std::vector<char32_t>> FExtraChars;
  // A font and its companions: the same face whose encodings give further free codes once the font's are used.
  std::map<Integer, std::vector<Integer>> FFontFamilies;
  // Points per device unit of the report printer, horizontally and vertically, and device units per screen
  // pixel.
  Extended FXpt = 72.0 / 96, FYpt = 72.0 / 96, FR = 1;
};
