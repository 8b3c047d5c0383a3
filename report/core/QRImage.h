// The picture printables: TQRImage (a picture kept in the layout), TQRDBImage (a picture read from a blob
// field of the current record) and TQRHTMLImage (an image reference only the HTML export writes). They
// draw on the report printer's canvas at their place, stretched over the control or at the picture's own
// size (optionally centred and clipped to the control), and hand themselves to the export filter.
#pragma once

#include <memory>

#include "report/core/VadidOro.h"

class TField;

// Loads the image held by a blob field into Picture; an empty or unreadable blob empties it. False when
// the field held nothing that reads as a picture.
bool LoadPictureFromField(TPicture* Picture, TField* Field);

// Draws a bitmap into Rect of Canvas through a device-independent copy; colour-on-colour stretching unless
// the bitmap is monochrome.
void PrintBitmapDIB(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap);

class TQRImage : public TQRPrintable {
  DECLARE_CLASS(TQRImage, TQRPrintable)
  PUBLISHED_ACCESS(TQRImage);

 public:
  explicit TQRImage(TComponent* AOwner);
  ~TQRImage() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;

  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  // The picture's bitmap canvas (a bitmap of the control's size is put in an empty picture); nil when the
  // picture holds another kind of graphic.
  TCanvas* Canvas();

 protected:
  virtual void PictureChanged(TObject* Sender);

 private:
  std::unique_ptr<TPicture> FPicture;
  bool FAutoSize = false;
  bool FStretch = false;
  bool FCenter = false;
};

class TQRDBImage : public TQRPrintable {
  DECLARE_CLASS(TQRDBImage, TQRPrintable)
  PUBLISHED_ACCESS(TQRDBImage);

 public:
  explicit TQRDBImage(TComponent* AOwner);
  ~TQRDBImage() override;
  void Prepare() override;
  void UnPrepare() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  void GetExpandedHeight(Extended& NewHeight) override;
  void GetFieldString(String&) override {}
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Reads the field's picture unless one was read already.
  void LoadPicture();

  TField* Field() const { return FField; }
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  const String& DataField() const { return FDataField; }
  void SetDataField(const String& Value) { FDataField = Value; }
  TPicture* Picture() const { return FPicture.get(); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);

 private:
  TField* FField = nullptr;
  TDataSet* FDataSet = nullptr;
  String FDataField;
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
  bool FCenter = true;
  bool FPictureLoaded = false;
};

class TQRHTMLImage : public TQRPrintable {
  DECLARE_CLASS(TQRHTMLImage, TQRPrintable)
  PUBLISHED_ACCESS(TQRHTMLImage);

 public:
  explicit TQRHTMLImage(TComponent* AOwner) : TQRPrintable(AOwner) {}
  // Nothing goes on paper or into the preview; only the HTML export writes the reference.
  void Print(Integer OfsX, Integer OfsY) override;
  const String& ImageURL() const { return FImageURL; }
  void SetImageURL(const String& Value) { FImageURL = Value; }

 private:
  String FImageURL;
};
