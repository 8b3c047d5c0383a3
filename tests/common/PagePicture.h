// Recorded pages as the user sees them: a page's metafile played onto a white bitmap, and saved as PNG for a
// look at it.
#pragma once

#include <QImage>
#include <QString>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"

// A colour of a picture as a TColor (whose bytes are $BBGGRR).
inline TColor ToTColor(QRgb C) { return TColor(qRed(C) | (qGreen(C) << 8) | (qBlue(C) << 16)); }

// Plays Page onto Bmp, sized to the page and filled white first; false when the metafile does not play.
bool PlayPage(const TMetafile* Page, TBitmap& Bmp);
// Plays Page (a failure to play fails the test) and saves the picture to the PNG file Path; the image read
// back from the file.
QImage SavePagePng(const TMetafile* Page, const QString& Path);
