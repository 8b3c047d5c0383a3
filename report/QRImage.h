// The picture printable: draws its picture at its place on the page, stretched over the control or at its
// own size, and hands itself to the export filter while the report exports.
#pragma once

#include <memory>

#include "report/VadidOro.h"

class TQRImage : public TQRPrintable {
  DECLARE_CLASS(TQRImage, TQRPrintable)
 public:
  explicit TQRImage(TComponent* AOwner);
  ~TQRImage() override;
  void Print(Integer OfsX, Integer OfsY) override;
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value) { FStretch = Value; }

 private:
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
};
