// Graphic printables for documents exported to PDF and HTML: the horizontal rule TQRHRule and the shape
// TQRPDFShape. They draw on the report printer's canvas like the engine's shape and hand themselves only to
// the filters that know them (the rule to the PDF and HTML filters, the PDF shape to the PDF filter).
#pragma once

#include <memory>

#include "report/VadidOro.h"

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
