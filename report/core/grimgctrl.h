// Graphic printables for documents exported to PDF and HTML: the horizontal rule TQRHRule, the shape
// TQRPDFShape, the pictures TQRGrImage and TQRGrDBImage with a fit mode, and the HTML label. They draw on the
// report printer's canvas like the engine's own printables and hand themselves only to the filters that know
// them (the rule to the PDF and HTML filters, the PDF shape to the PDF filter, pictures to every filter, the
// HTML label's placeholder to the HTML filter, which puts the caption in as mark-up).
#pragma once

#include <memory>

#include "report/core/QRImage.h"
#include "report/core/VadidOro.h"

class TQRHRule : public TQRPrintable {
  DECLARE_CLASS(TQRHRule, TQRPrintable)
  PUBLISHED_ACCESS(TQRHRule);

 public:
  explicit TQRHRule(TComponent* AOwner);
  ~TQRHRule() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  Integer VertAdjust() const { return FVertAdjust; }
  void SetVertAdjust(Integer Value) { FVertAdjust = Value; }

 protected:
  // True when the report exports through a filter that takes this control.
  virtual bool FilterTakes(TQRExportFilter* Filter) const;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  Integer FVertAdjust = 0;
};

class TQRPDFShape : public TQRHRule {
  DECLARE_CLASS(TQRPDFShape, TQRHRule)
  PUBLISHED_ACCESS(TQRPDFShape);

 public:
  explicit TQRPDFShape(TComponent* AOwner) : TQRHRule(AOwner) {}
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  TQRShapeType ShapeType() const { return FShapeType; }
  void SetShapeType(TQRShapeType Value);

 protected:
  bool FilterTakes(TQRExportFilter* Filter) const override;

 private:
  TQRShapeType FShapeType = qrsRectangle;
};

// How a picture whose proportions differ from the control's is fitted when it is not stretched.
enum TFitMode { fmProportional, fmKeepWidth, fmKeepHeight, fmInsideProp };
ENUM_TYPEINFO(TFitMode, fmProportional, fmKeepWidth, fmKeepHeight, fmInsideProp)

// The fit settings both picture controls add.
struct TQRPictureFit {
  bool ClipImage() const { return FClipImage; }
  void SetClipImage(bool Value) { FClipImage = Value; }
  TFitMode FitMode() const { return FFitMode; }
  void SetFitMode(TFitMode Value) { FFitMode = Value; }

 protected:
  bool FClipImage = false;
  TFitMode FFitMode = fmProportional;
};

class TQRGrImage : public TQRImage, public TQRPictureFit {
  DECLARE_CLASS(TQRGrImage, TQRImage)
  PUBLISHED_ACCESS(TQRGrImage);

 public:
  explicit TQRGrImage(TComponent* AOwner) : TQRImage(AOwner) {}
  void Print(Integer OfsX, Integer OfsY) override;
};

class TQRGrDBImage : public TQRDBImage, public TQRPictureFit {
  DECLARE_CLASS(TQRGrDBImage, TQRDBImage)
  PUBLISHED_ACCESS(TQRGrDBImage);

 public:
  explicit TQRGrDBImage(TComponent* AOwner) : TQRDBImage(AOwner) {}
  void Print(Integer OfsX, Integer OfsY) override;
};

// The device rectangle a picture of GW x GH pixels is drawn into for a control at (X, Y) (0.1 mm) with the
// fit mode (the stretched case excluded).
TRect FittedPictureRect(TQRPrinter* P, TQRPrintable* C, Extended X, Extended Y, Integer GW, Integer GH, bool Center,
                        TFitMode Fit);

enum TLinkDef { ldHTTPJump, ldNameJump, ldNameLabel };
ENUM_TYPEINFO(TLinkDef, ldHTTPJump, ldNameJump, ldNameLabel)

// A label whose caption is HTML mark-up. On paper it prints the caption as plain text in one line; the
// HTML export receives a placeholder "%!" + name + "!%" that the filter replaces by the caption.
class TQRCustomHTMLLabel : public TQRPrintable {
  DECLARE_CLASS(TQRCustomHTMLLabel, TQRPrintable)
  PUBLISHED_ACCESS(TQRCustomHTMLLabel);

 public:
  explicit TQRCustomHTMLLabel(TComponent* AOwner);
  ~TQRCustomHTMLLabel() override;
  virtual bool GetCaptionBased() const { return FCaptionBased; }
  // Lengths in 0.1 mm.
  virtual void PrintAt(TCanvas* Canvas, bool AutoStretch, Extended LineHeight, Extended AHeight, Extended AWidth,
                       Extended ATop, Extended ALeft) {
    (void)Canvas, (void)AutoStretch, (void)LineHeight, (void)AHeight, (void)AWidth, (void)ATop, (void)ALeft;
  }
  virtual void FormatLines();

  void Loaded() override;
  void Prepare() override;
  void UnPrepare() override;
  void Paint() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void SetName(const String& NewName) override;
  void SetParent(TWinControl* AParent) override;
  void SetAlignment(TAlignment Value) override;

  bool CaptionBased() const { return FCaptionBased; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool AutoStretch() const { return FAutoStretch; }
  void SetAutoStretch(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool ShowOnDocs() const { return FShowOnDocs; }
  void SetShowOnDocs(bool Value) { FShowOnDocs = Value; }
  TStrings* FormattedLines() const { return FFormattedLines.get(); }
  Integer StoredFontSize() const { return FFontSize; }
  void SetStoredFontSize(Integer Value) { FFontSize = Value; }

  std::function<void(TObject* Sender, String& Value)> OnPrint;

 protected:
  void FormatText(const String& Text, TCanvas* Measure);
  bool FCaptionBased = true;
  bool DoneFormat = false;
  bool FAutoSize = true;
  bool FAutoStretch = false;
  String FCaption, FPrintCaption;
  Integer FFontSize = 0;
  std::unique_ptr<TStringList> FFormattedLines, FLines;
  bool FWordWrap = true;
  bool FShowOnDocs = true;
  bool UpdatingBounds = false;
};

class TQRHTMLLabel : public TQRCustomHTMLLabel {
  DECLARE_CLASS(TQRHTMLLabel, TQRCustomHTMLLabel)
  PUBLISHED_ACCESS(TQRHTMLLabel);

 public:
  explicit TQRHTMLLabel(TComponent* AOwner) : TQRCustomHTMLLabel(AOwner) {}
  void PrintAt(TCanvas* Canvas, bool AutoStretch, Extended LineHeight, Extended AHeight, Extended AWidth, Extended ATop,
               Extended ALeft) override;
  TColor Flashcolor() const { return FFlashcolor; }
  void SetFlashcolor(TColor Value) { FFlashcolor = Value; }
  const String& LinkText() const { return FLinkText; }
  void SetLinkText(const String& Value) { FLinkText = Value; }
  TLinkDef LinkType() const { return FLinkType; }
  void SetLinkType(TLinkDef Value) { FLinkType = Value; }

 private:
  TColor FFlashcolor = clWhite;
  String FLinkText;
  TLinkDef FLinkType = ldHTTPJump;
};
