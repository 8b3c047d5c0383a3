// Small helpers the test programs share: running an independent tool and finding a colour on a rendered page.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace TestTools {
// Runs Program with Args (up to three minutes) and returns what it wrote to stdout and stderr; its exit
// code in *Exit when asked.
QString RunTool(const QString& Program, const QStringList& Args, int* Exit = nullptr);
// The box of the pixels within Tolerance of Colour in each channel; empty when there are none.
QRect ColourBox(const QImage& Image, QRgb Colour, int Tolerance = 40);
}  // namespace TestTools
