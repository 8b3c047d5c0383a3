// The printables that put text on report pages: labels (a fixed caption), memos (lines), data texts (a field's
// current value) and expressions (often an aggregate such as "sum(summa)" under the mask "#0.00"), and the
// system-data printable (page number, date, time, report title). They share one engine that breaks text into
// lines to fit the control's width, grows the band when a stretching control needs more lines (continuing in
// the next column or page), draws the lines on the printer canvas and hands them to the export filter.
#pragma once

#include "report/core/VadidOro.h"

enum TWrapStyle { BreakOnSpaces, BreakAnywhere };
ENUM_TYPEINFO(TWrapStyle, BreakOnSpaces, BreakAnywhere)

using TQRLabelOnPrintEvent = std::function<void(TObject* Sender, String& Value)>;

class TQRCustomLabel : public TQRPrintable {
  DECLARE_CLASS(TQRCustomLabel, TQRPrintable)
  PUBLISHED_ACCESS(TQRCustomLabel);

 public:
  explicit TQRCustomLabel(TComponent* AOwner);
  ~TQRCustomLabel() override;

  virtual bool IsCaptionBased() const { return FCaptionBased; }
  virtual void BuildFormattedLines();

  void Prepare() override;
  void UnPrepare() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void GetExpandedHeight(Extended& NewHeight) override;
  bool StretchesBand() const override { return FAutoStretch; }
  void SetName(const String& NewName) override;
  void Paint() override;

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
  TWrapStyle WrapStyle() const { return FWrapStyle; }
  void SetWrapStyle(TWrapStyle Value);
  bool FullJustify() const { return FFullJustify; }
  void SetFullJustify(bool Value) { FFullJustify = Value; }
  Integer MaxBreakChars() const { return FMaxBreakChars; }
  void SetMaxBreakChars(Integer Value) { FMaxBreakChars = Value; }
  TTextLayout VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TTextLayout Value) { FVerticalAlignment = Value; }
  const String& Widecaption() const { return FWidecaption; }
  void SetWidecaption(const String& Value) { FWidecaption = Value; }
  TStrings* FormattedLines() const { return FFormattedLines.get(); }
  const String& PrintCaption() const { return FPrintCaption; }

  TQRLabelOnPrintEvent OnPrint;

 protected:
  // Lines of one text for the current width (the formatting engine).
  void FormatText(const String& Text);
  void PrintLines(TCanvas* ACanvas, bool Stretch, Extended LineHeight, Extended AHeight, Extended AWidth, Extended ATop,
                  Extended ALeft);
  Integer LineWidth(const String& Line);
  void FontChanged();

  bool FCaptionBased = true;
  bool DoneFormat = false;
  bool FAutoSize = true;
  bool FAutoStretch = false;
  String FCaption;
  String FWidecaption;
  TWrapStyle FWrapStyle = BreakOnSpaces;
  Integer FCurrentLine = 0;
  String FPrintCaption;
  std::unique_ptr<TStringList> FFormattedLines;
  std::unique_ptr<TStringList> FLines;
  bool FWordWrap = true;
  bool FFullJustify = false;
  Integer FMaxBreakChars = 5;
  TTextLayout FVerticalAlignment = tlTop;
  bool UpdatingBounds = false;
  // The print caption is a value (a number, a date): it prints whole on one line from its anchor, past the
  // control's edge when it is wider, because a figure cut or wrapped in a band that cannot grow reads as another
  // figure. Captions and texts keep their word wrap.
  bool FWholeValue = false;

 private:
  void AddWord(String Word, String& Line, bool& Stop);
  void PrintJustifiedLine(TCanvas* C, const String& Line, Integer AnchorX, Extended& Y, Extended LineHeight,
                          Extended Width);
};

class TQRLabel : public TQRCustomLabel {
  DECLARE_CLASS(TQRLabel, TQRCustomLabel)
 public:
  explicit TQRLabel(TComponent* AOwner) : TQRCustomLabel(AOwner) {}
};

class TQRMemo : public TQRCustomLabel {
  DECLARE_CLASS(TQRMemo, TQRCustomLabel)
 public:
  explicit TQRMemo(TComponent* AOwner);
  bool IsCaptionBased() const override { return false; }
  void Print(Integer OfsX, Integer OfsY) override;
};

class TQRDBText : public TQRCustomLabel {
  DECLARE_CLASS(TQRDBText, TQRCustomLabel)
  PUBLISHED_ACCESS(TQRDBText);

 public:
  explicit TQRDBText(TComponent* AOwner);
  bool IsCaptionBased() const override { return !IsMemo; }
  void Prepare() override;
  void UnPrepare() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void GetFieldString(String& DataStr) override;
  void GetExpandedHeight(Extended& NewHeight) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  const String& DataField() const { return FDataField; }
  void SetDataField(const String& Value);
  const String& Mask() const { return FMask; }
  void SetMask(const String& Value) { FMask = Value; }

 private:
  TField* CurrentField() const;
  TField* Field = nullptr;
  Integer FieldNo = -1;
  bool FieldOK = false;
  TDataSet* FDataSet = nullptr;
  String FDataField;
  String FMask;
  bool IsMemo = false;
};

class TQRExpr : public TQRCustomLabel {
  DECLARE_CLASS(TQRExpr, TQRCustomLabel)
  PUBLISHED_ACCESS(TQRExpr);

 public:
  explicit TQRExpr(TComponent* AOwner);
  ~TQRExpr() override;
  void Prepare() override;
  void UnPrepare() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void QRNotification(TObject* Sender, Byte Operation) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value);
  const String& Mask() const { return FMask; }
  void SetMask(const String& Value);
  TComponent* Master() const { return FMaster; }
  void SetMaster(TComponent* Value);
  bool ResetAfterPrint() const { return FResetAfterPrint; }
  void SetResetAfterPrint(bool Value) { FResetAfterPrint = Value; }
  TQREvResult Value() const;
  void Reset();

 private:
  std::unique_ptr<TQREvaluator> Evaluator;
  String FExpression;
  String FMask;
  TComponent* FMaster = nullptr;
  bool FResetAfterPrint = false;
};

// Text of a value under a mask, as expression and data-text printables print it.
String QRFormatValue(const TQREvResult& Value, const String& Mask);

enum TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo };
ENUM_TYPEINFO(TQRSysDataType, qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo)

// System data: a text the report knows while it runs (page number, date, time, title, record numbers),
// printed after the fixed Text.
class TQRSysData : public TQRCustomLabel {
  DECLARE_CLASS(TQRSysData, TQRCustomLabel)
  PUBLISHED_ACCESS(TQRSysData);

 public:
  explicit TQRSysData(TComponent* AOwner);
  void Print(Integer OfsX, Integer OfsY) override;
  TQRSysDataType Data() const { return FData; }
  void SetData(TQRSysDataType Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value);

 private:
  String DataText() const;
  TQRSysDataType FData = qrsTime;
  String FText;
};
