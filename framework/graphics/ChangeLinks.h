// Change links of image lists: an owner that shows a list's images registers a link with the list and hears every
// change of it. A list that goes away lets go of its links; a link that goes away unregisters itself.
#pragma once

#include "framework/graphics/ImgList.h"

class TChangeLink : public TObject {
  DECLARE_CLASS(TChangeLink, TObject)
 public:
  TChangeLink() = default;
  ~TChangeLink() override;
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  // The list the link is registered with, if any.
  TCustomImageList* Sender() const { return FSender; }
  virtual void Change();
  TNotifyEvent OnChange;

 private:
  friend void RegisterImageListChanges(TCustomImageList* List, TChangeLink* Link);
  friend void UnRegisterImageListChanges(TCustomImageList* List, TChangeLink* Link);
  friend void ImageListChanged(TCustomImageList* List);
  friend void ImageListDestroyed(TCustomImageList* List);
  TCustomImageList* FSender = nullptr;
};

// A link is registered with one list at a time; registering it again is harmless.
void RegisterImageListChanges(TCustomImageList* List, TChangeLink* Link);
void UnRegisterImageListChanges(TCustomImageList* List, TChangeLink* Link);
// Called by the image list itself.
void ImageListChanged(TCustomImageList* List);
void ImageListDestroyed(TCustomImageList* List);
