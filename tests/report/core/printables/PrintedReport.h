// A report over a PostgreSQL query on native units (0.1 mm) with helpers that put bands, data texts and expressions
// on it: the printed-values tests of the engine and of the preview's search.
#pragma once

#include <memory>

#include "framework/ado/ADODB.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDb.h"

namespace PrintedTest {

struct TReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TADOQuery* Q = nullptr;
  TVadidOro* R = nullptr;

  explicit TReport(const String& Sql) {
    TADOConnection* C = TestDb::Connect(Owner.get());
    Q = TestDb::OpenQuery(Owner.get(), C, Sql);
    R = new TVadidOro(Owner.get());
    R->SetName(QStringLiteral("Printed"));
    R->SetDataSet(Q);
    NativePage(R, 100, 0);
  }
  TQRBand* Band(TQRBandType T, Extended Height) {
    TQRBand* B = R->CreateBand(T);
    B->Size()->SetUnits(Native);
    B->Size()->SetHeight(Height);
    return B;
  }
  template <class T>
  T* Put(TQRCustomBand* B, Extended Left, Extended Width, TAlignment Align = taRightJustify) {
    auto* C = PutPrintable<T>(Owner.get(), B, Native, Left, 2, Width, 40);
    C->SetAutoSize(false);
    C->SetAlignment(Align);
    return C;
  }
  TQRDBText* Field(TQRCustomBand* B, const char* Name, Extended Left, Extended Width, const char* Mask = "") {
    auto* T = Put<TQRDBText>(B, Left, Width);
    T->SetDataSet(Q);
    T->SetDataField(QString::fromLatin1(Name));
    T->SetMask(QString::fromLatin1(Mask));
    return T;
  }
  TQRExpr* Expr(TQRCustomBand* B, const String& Expression, Extended Left, Extended Width, const char* Mask = "") {
    auto* E = Put<TQRExpr>(B, Left, Width);
    E->SetExpression(Expression);
    E->SetMask(QString::fromLatin1(Mask));
    return E;
  }
};

}  // namespace PrintedTest
