// The HTML export filter: every text, rule, shape, picture and web control of a report run becomes an
// absolutely positioned element of an HTML page. All pages go into one file stacked below each other, or
// (MultiPage) each into a file of its own with links to its neighbours. With JavaScript enabled the page
// head carries a script block: the fixed page functions, then the lines the web controls collected, then
// the load function "formLoaded"; extra style rules go into the head's style block.
//
// Texts of the report and of designer properties reach the page escaped for their place (element text,
// attribute or script string); only an HTML label's caption is mark-up by design. Pages are UTF-8 with a
// matching meta line unless another encoding is set.
#pragma once

#include <memory>
#include <set>

#include "report/core/QRPrntr.h"

class TCustomVadidOro;
class TQRHTMLLabel;

// ---- helpers shared by the HTML writers ----------------------------------------------------------------------
// "&", "<", ">", "'", the double quote and "£" as entities: text fit for element content and attributes.
String HTMLEscape(const String& Text);
// A text as the inside of a double-quoted script string: backslashes, quotes, line breaks and "<" escaped,
// so that no "</script>" can end the block early.
String JSString(const String& Text);
// "#rrggbb" in lower case (system colours resolved).
String ColorToHTML(TColor Color);
// The name up to its first "."; the whole name without one.
String FileBaseName(const String& Name);
// "font-style:italic;", "font-weight:bold;" as set, then "color:#rrggbb;".
String FontStyleCSS(TFont* Font);
// Exactly "#" and six hexadecimal digits.
bool IsWebColor(const String& Value);
TColor WebColorToColor(const String& Value);

// A filter that collects text lines in finalDoc and saves them with the process's text encoding.
class TQRGAbstractExportFilter : public TQRExportFilter {
  DECLARE_CLASS(TQRGAbstractExportFilter, TQRExportFilter)
 public:
  explicit TQRGAbstractExportFilter(const String& Filename = String());
  ~TQRGAbstractExportFilter() override;
  String Name() const override { return QStringLiteral("QRAbstract"); }
  String Description() const override { return String(); }
  String FileExtension() const override { return String(); }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override;
  void EndPage() override;
  void Finish() override;
  void AcceptGraphic(Extended, Extended, TControl*) override {}
  void TextOut(Extended, Extended, TFont*, TColor, TAlignment, const String&) override {}

  virtual void CreateStream(const String& Name);
  virtual void CloseStream();
  virtual void ProcessPage();
  virtual void StorePage() {}

  void WriteLine(const String& Text);
  void WriteText(const String& Text);

  TStream* Stream() const { return FStream; }
  void SetStream(TStream* Value) { FStream = Value; }
  Extended PaperWidth() const { return FPaperWidth; }
  Extended PaperHeight() const { return FPaperHeight; }

  // One value for the process; UTF-8 until set otherwise.
  static TTextEncoding TextEncoding();
  static void SetTextEncoding(TTextEncoding Value);

 protected:
  // Saves finalDoc to FileName (or to Stream when it is empty) in the chosen encoding.
  void SaveDocument(const String& FileName);

  TStream* FStream = nullptr;
  Extended FCharWidth = 0, FCharHeight = 0;
  Extended FPaperWidth = 0, FPaperHeight = 0;
  Integer FLineCount = 0, FColCount = 0;
  bool FPageProcessed = false;
  std::unique_ptr<TFont> FFont, FActiveFont;
  String FControlName;
};

class TQRGHTMLDocumentFilter : public TQRGAbstractExportFilter {
  DECLARE_CLASS(TQRGHTMLDocumentFilter, TQRGAbstractExportFilter)
 public:
  explicit TQRGHTMLDocumentFilter(const String& Filename = String());
  ~TQRGHTMLDocumentFilter() override;

  String Name() const override;
  String Description() const override;
  String FileExtension() const override { return QStringLiteral("HTM"); }
  TKind Kind() const override { return fkHTML; }
  bool Streaming() const override { return false; }

  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override;
  void EndPage() override;
  void Finish() override;
  void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
               const String& Text) override;
  void TextOutRec(const TExportInfoRec& ExportInfo) override;
  // X and Y in device units (pixels) of the report printer.
  void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) override;
  void acceptImageURL(TControl* Image, Integer OfsX, Integer OfsY) override;
  void CreateStream(const String& Name) override;
  void CloseStream() override;
  void ProcessPage() override;

  // A band's hidden element; every "!xx!" becomes the absolute top y + the page offset.
  void acceptHTMLTag(const String& Tag, Integer Y);
  void AcceptBandElement(const String& BandName, const TRect& Frame) override;
  // A web printable's element and scripts (pixels; the page offset is added to the top).
  void AcceptControl(TControl* GControl, Extended X, Extended Y);
  void EnableJavascript(TCustomVadidOro* Report);
  // Scripts on for every HTML filter of the process, and this one enabled for Report.
  bool StartWebForm(TCustomVadidOro* Report) override;
  void SetHTMLBody(TColor BodyCol, const String& BGPic, const String& BExtra);
  void EndConcat();

  // Used by the web controls while they write themselves.
  void AddScript(const String& Line) { javalist->Add(Line); }
  void AddLoadStatement(const String& Line) { FDropDownsToLoad->Add(Line); }
  void AddStyle(const String& Line) { FStylesheet->Add(Line); }
  TStringList* ScriptLines() const { return javalist.get(); }
  TStringList* LoadStatements() const { return FDropDownsToLoad.get(); }
  TStringList* StyleRules() const { return FStylesheet.get(); }
  TStringList* SplittersToClose() const { return FSplittersToClose.get(); }
  TCustomVadidOro* ParentReport() const { return parentreport; }
  bool JavascriptEnabled() const { return FEnableJavascript; }
  Integer PageNumber() const { return FPageNumber; }
  Integer PageOffset() const;
  void SetSearchCode() { SearchCode = true; }
  void SetIndexCode() { IndexCode = true; }
  // Functions written once per document (the page extractor's and the cross tab's shared parts).
  bool ExtractPageWritten = false;
  // True the first time a control's scripts are asked for in this document (a control printed on every
  // page writes its functions once).
  bool FirstScriptsOf(const String& ControlName) { return FWrittenScripts.insert(ControlName).second; }
  bool XtabWritten = false;

  Integer PageLength() const { return FPageLength; }
  void SetPageLength(Integer Value) { FPageLength = Value; }
  bool FreeStream() const { return FFreeStream; }
  void SetFreeStream(bool Value) { FFreeStream = Value; }

  // Settings held once per process, reset by every construction (FirstLastLinks excepted).
  static bool TransparentTextBG();
  static void SetTransparentTextBG(bool Value);
  static String PictureDir();
  static void SetPictureDir(const String& Value);
  static bool MultiPage();
  static void SetMultiPage(bool Value);
  static bool PageLinks();
  static void SetPageLinks(bool Value);
  static Integer FinalPage();
  static void SetFinalPage(Integer Value);
  static bool FirstLastLinks();
  static void SetFirstLastLinks(bool Value);
  static bool Concat();
  static void SetConcat(bool Value);
  static Integer ConcatCount();
  static void SetConcatCount(Integer Value);
  static Integer LinkFontSize();
  static void SetLinkFontSize(Integer Value);
  static String LinkFontName();
  static void SetLinkFontName(const String& Value);
  // The JavaScript switch ExportWebForm turns on.
  static bool JavascriptSwitch();
  static void SetJavascriptSwitch(bool Value);

 private:
  String BodyAttributes() const;
  void WriteScriptHead();
  // Sets the optional script flags from the web controls on the report's first band.
  void ScanWebControls();
  void WriteHintBox();
  static String PageLinksMarker();
  // Saves the page kept back in multi-page mode with its link bar (no "Next page" link on the last page).
  void SavePendingPage(bool Last);
  void WriteLoadFunction();
  void MergeScriptsAndStyles();
  String PageFileName(Integer Page) const;
  // The picture element of a picture control (its JPEG written when it has a picture).
  void WritePicture(TControl* GControl, Integer Left, Integer Top);
  String RuleLine(Integer Left, Integer Top, Integer Width, Integer PenWidth, const String& PenColor) const;
  void WriteShape(Integer Kind, TPen* Pen, TBrush* Brush, Integer VertAdjust, bool PDFShape, Integer Left, Integer Top,
                  Integer Width, Integer Height);

  bool FFreeStream = false;
  Integer FPageLength = 2500;
  TColor FBodyColor = 0xFFFFFF;
  String FBackgroundPic, FExtraBody;
  Integer FPageNumber = 1;
  Integer FNextPicnum = 0;
  Integer FPageMaxY = 0;
  bool HTMFirstPage = true;
  bool HTMLastPage = false;
  std::unique_ptr<TStringList> FSplittersToClose, FDropDownsToLoad, FStylesheet, javalist;
  bool SearchCode = false, IndexCode = false, PostCode = false, GetCode = false;
  bool FEnableJavascript = false;
  TCustomVadidOro* parentreport = nullptr;
  bool doneHintBox = false;
  Integer ReportNumber = 1;
  bool FOwnsStream = false;
  std::set<String> FWrittenScripts;
  std::unique_ptr<TStringList> FPending;
  Integer FPendingNumber = 0, FPendingMaxY = 0;
};

// The fixed part of the page script (functions the control scripts call); the optional sections by the flags.
void WritePageScript(TStrings* Out, bool GetCode, bool PostCode, bool IndexCode);
