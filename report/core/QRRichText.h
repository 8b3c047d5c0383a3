// The rich-text printable: formatted text laid out by the framework's rich-text component straight onto the
// report printer's canvas, one character range at a time. A text longer than its band grows the band (with
// AutoStretch) and continues in the next column or page at the first character that did not fit. While the
// report exports, each printed range goes to the filter as a metafile picture.
#pragma once

#include <memory>

#include "framework/controls/ComCtrlsRich.h"
#include "report/core/VadidOro.h"

class TQRRichEdit : public TCustomRichEdit {
  DECLARE_CLASS(TQRRichEdit, TCustomRichEdit)
 public:
  explicit TQRRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}

 protected:
  void CreateParams(TCreateParams& Params) override;
};

class TQRCustomRichText : public TQRPrintable {
  DECLARE_CLASS(TQRCustomRichText, TQRPrintable)
  PUBLISHED_ACCESS(TQRCustomRichText);

 public:
  explicit TQRCustomRichText(TComponent* AOwner);
  ~TQRCustomRichText() override;

  void Print(Integer OfsX, Integer OfsY) override;
  void GetExpandedHeight(Extended& NewHeight) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetAlignment(TAlignment Value) override;

  bool AutoStretch() const { return FAutoStretch; }
  void SetAutoStretch(bool Value) { FAutoStretch = Value; }
  bool HiresExport() const { return FHiresExport; }
  void SetHiresExport(bool Value) { FHiresExport = Value; }
  Integer YIncrement() const { return FYIncrement; }
  void SetYIncrement(Integer Value) { FYIncrement = Value; }
  // One setting for every rich-text printable of the process.
  bool Transparent() const;
  void SetTransparent(bool Value);
  // The control whose document prints instead of the inner one, when set.
  TCustomRichEdit* ParentRichEdit() const { return FParentRichEdit; }
  void SetParentRichEdit(TCustomRichEdit* Value);
  TQRRichEdit* RichEdit() const { return FRichEdit; }
  // The character the next print starts at.
  Integer LastChar = 0;

  // Counts the images made for export, process-wide.
  static Integer ExportImageCount();

 protected:
  void FontChanged() override;
  void ColorChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TCustomRichEdit* Source() const { return FParentRichEdit ? FParentRichEdit : FRichEdit; }

 private:
  void ExportRange(Integer OfsX, Integer OfsY, const TRect& DeviceRect, Integer From, Integer To);
  bool FAutoStretch = false;
  TCustomRichEdit* FParentRichEdit = nullptr;
  TQRRichEdit* FRichEdit = nullptr;
  bool FHiresExport = false;
  Integer FYIncrement = 50;
};

class TQRRichText : public TQRCustomRichText {
  DECLARE_CLASS(TQRRichText, TQRCustomRichText)
 public:
  explicit TQRRichText(TComponent* AOwner) : TQRCustomRichText(AOwner) {}
};
