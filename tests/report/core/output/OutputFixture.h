// Documents drawn straight on a report printer, for the output tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

#include "report/core/QRPrntr.h"

namespace OutputTest {

// Draws a page's texts: "Страница n" and a few lines, one of them naming the page's word.
inline void DrawPage(TQRPrinter& P, Integer N, Integer Lines = 8) {
  TCanvas* C = P.Canvas();
  C->Font()->SetName(QStringLiteral("DejaVu Sans"));
  C->Font()->SetSize(12);
  C->TextOut(P.XPos(200), P.YPos(200), QStringLiteral("Страница %1").arg(N));
  for (Integer L = 0; L < Lines; ++L)
    C->TextOut(P.XPos(200), P.YPos(300 + L * 60),
               QStringLiteral("Строка %1 страницы %2: станок, деталь, смена").arg(L + 1).arg(N));
  if (N % 97 == 0) C->TextOut(P.XPos(200), P.YPos(2800), QStringLiteral("фрезеровка"));
}

// A finished document of Pages pages on P.
inline void MakeDocument(TQRPrinter& P, Integer Pages, bool Compressed = false, Integer Lines = 8) {
  P.SetCompression(Compressed);
  P.BeginDoc();
  for (Integer N = 1; N <= Pages; ++N) {
    P.NewPage();
    DrawPage(P, N, Lines);
  }
  P.EndDoc();
}

// The bytes of every page.
inline std::vector<QByteArray> PageBytes(TQRPrinter& P) {
  std::vector<QByteArray> Out;
  for (Integer N = 1; N <= P.PageCount(); ++N) {
    std::unique_ptr<TMetafile> M(P.GetPage(N));
    Out.push_back(M ? M->Data() : QByteArray());
  }
  return Out;
}

inline QByteArray FileBytes(const QString& Name) {
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

inline void WriteFile(const QString& Name, const QByteArray& Bytes) {
  QFile F(Name);
  F.open(QIODevice::WriteOnly | QIODevice::Truncate);
  F.write(Bytes);
}

}  // namespace OutputTest
