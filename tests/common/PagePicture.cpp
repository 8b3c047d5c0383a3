/*
 * Renders a metafile at its own size over white, so areas the page leaves unpainted come out
 * white, and saves the result through TPicture.
 */
#include "tests/common/PagePicture.h"

#include <gtest/gtest.h>

bool PlayPage(const TMetafile* Page, TBitmap& Bmp) {
  const TRect R(0, 0, Page->Width(), Page->Height());
  Bmp.SetSize(R.Width(), R.Height());
  Bmp.Canvas()->Brush()->SetColor(clWhite);
  Bmp.Canvas()->FillRect(R);
  return PlayEnhMetaFile(Bmp.Canvas(), Page, R);
}

QImage SavePagePng(const TMetafile* Page, const QString& Path) {
  TBitmap Bmp;
  // Non-fatal: the bitmap is still saved after a failed play.
  EXPECT_TRUE(PlayPage(Page, Bmp)) << Path.toStdString();
  TPicture Pic;
  Pic.SetGraphic(&Bmp);
  Pic.SaveToFile(Path);
  return QImage(Path);
}
