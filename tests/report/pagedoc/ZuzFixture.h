// Shared pieces of the page-document tests: a three-page report with texts (rotated and Cyrillic), every
// shape kind, pictures and bands, exported into a page document; tools run on the files it makes.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>

#include "report/core/QRImage.h"
#include "report/core/QRLabels.h"
#include "report/pagedoc/QRXMLSFilt.h"
#include "report/core/VadidOro.h"
#include "report/pagedoc/ZUZDocument.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestTools.h"

namespace zuz {

using TestTools::RunTool;

// A fresh folder of this process for the files of one test.
inline QString TempDir(const QString& Name) {
  // The process id keeps parallel runs apart, but the same Name within one process gives the same
  // folder, so a second call wipes the files of the first.
  const QString D = QDir::tempPath() + QStringLiteral("/kez-zuz-%1-").arg(QCoreApplication::applicationPid()) + Name;
  QDir(D).removeRecursively();
  QDir().mkpath(D);
  return D;
}

template <class T>
T* Put(TComponent* Owner, TQRCustomBand* Band, Extended Left, Extended Top, Extended Width, Extended Height,
       const char* Name) {
  // Positions and sizes are in millimetres. Name passes through Latin-1, so Cyrillic component
  // names would come out garbled.
  return PutPrintable<T>(Owner, Band, MM, Left, Top, Width, Height, QString::fromLatin1(Name));
}

// Three records, one page each.
struct TThreePageReport {
  // Owns the data set and the report, so the raw pointers below are good only while this struct
  // lives.
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TTestDataSet* DS;
  TVadidOro* R;
  TQRBand* Detail;

  // Three named records, then Extra more: one page each.
  explicit TThreePageReport(int Extra = 0) {
    TComponent* O = Owner.get();
    DS = new TTestDataSet(O);
    DS->SetName(QStringLiteral("People"));
    DS->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 40);
    DS->AddRow({Variant(QStringLiteral("Иванов Пётр"))});
    DS->AddRow({Variant(QStringLiteral("Сидорова Анна"))});
    DS->AddRow({Variant(QStringLiteral("Ёлкин Семён итого"))});
    // Numbering goes on after the three named records: Extra = 2 adds "Запись 4" and "Запись 5".
    for (int I = 0; I < Extra; ++I) DS->AddRow({Variant(QStringLiteral("Запись %1").arg(I + 4))});
    DS->Open();
    R = new TVadidOro(O);
    R->SetName(QStringLiteral("Report1"));
    R->SetDataSet(DS);
    R->SetShowProgress(false);
    R->SetReportTitle(QStringLiteral("Ведомость <b>"));
    Detail = R->CreateBand(rbDetail);
    Detail->SetName(QStringLiteral("DetailBand1"));
    Detail->Size()->SetUnits(MM);
    // Two such bands need 400 mm, more than the 297 mm of an A4 page, so each record starts a new
    // page.
    Detail->Size()->SetHeight(200);
    auto* Title = Put<TQRLabel>(O, Detail, 10, 2, 120, 8, "Title");
    // The ampersand and the tags let the HTML conversion test prove that texts are escaped.
    Title->SetCaption(QStringLiteral("Ведомость выпуска & <b>x</b>"));
    Title->Font()->SetName(QStringLiteral("Arial"));
    Title->Font()->SetSize(14);
    Title->Font()->SetStyle(TFontStyles() << fsBold << fsItalic);
    auto* Name = Put<TQRDBText>(O, Detail, 10, 12, 100, 6, "NameText");
    Name->SetDataSet(DS);
    Name->SetDataField(QStringLiteral("name"));
    auto* Rotated = Put<TQRLabel>(O, Detail, 180, 60, 8, 60, "Rotated");
    Rotated->SetCaption(QStringLiteral("Повёрнуто"));
    // The angle is in tenths of a degree, so 900 is a quarter turn; hence the narrow, tall box.
    Rotated->Font()->SetOrientation(900);
    auto* Right = Put<TQRLabel>(O, Detail, 100, 20, 60, 6, "RightText");
    Right->SetAutoSize(false);
    Right->SetAlignment(taRightJustify);
    Right->SetCaption(QStringLiteral("Справа"));
    const TQRShapeType Kinds[] = {qrsRectangle,    qrsCircle,       qrsVertLine,   qrsHorLine,      qrsTopAndBottom,
                                  qrsRightAndLeft, qrsRoundRect,    qrsLeftDiagonal, qrsRightDiagonal};
    // The bound must match the length of Kinds.
    for (int I = 0; I < 9; ++I) {
      // Three columns 40 mm apart, rows 30 mm apart: I = 5 lands at left 90, top 70. The last row
      // ends at 120, above the pictures at 140.
      auto* S = Put<TQRShape>(O, Detail, 10 + (I % 3) * 40, 40 + (I / 3) * 30, 30, 20,
                              QStringLiteral("Shape%1").arg(I).toLatin1().constData());
      S->SetShape(Kinds[I]);
      // Only the rectangle is red, since the drawing tests find it by that colour.
      S->Brush()->SetColor(I == 0 ? clRed : clYellow);
      S->Brush()->SetStyle(I == 1 ? bsClear : bsSolid);
      S->Pen()->SetColor(clBlue);
      S->Pen()->SetWidth(2);
    }
    SetLimeFuchsiaPicture(Put<TQRImage>(O, Detail, 10, 140, 40, 20, "Picture"));
    // With two pictures on each of three pages, the HTML test expects Image0 to Image5.
    auto* Plain = Put<TQRImage>(O, Detail, 60, 140, 30, 30, "PlainPicture");
    TBitmap Pic2(20, 20);
    Pic2.Canvas()->Brush()->SetColor(clNavy);
    Pic2.Canvas()->FillRect(TRect(0, 0, 20, 20));
    Plain->Picture()->SetGraphic(&Pic2);
  }

  // The report exported into a document file; Compress picks the pictures' coding.
  void Export(const QString& File, bool Compress = true, const std::function<void(TQRXDocumentFilter&)>& Extra = {}) {
    TQRXDocumentFilter F(File);
    F.SetCompressImages(Compress);
    F.Title = QStringLiteral("Ведомость");
    // Runs after the settings above, so a caller's hook can override them; an empty one is
    // skipped.
    if (Extra) Extra(F);
    R->ExportToFilter(&F);
  }
};

}  // namespace zuz
