// The export-filter base and the filter library: registration, lookup by extension and the save-dialog text.
#include <gtest/gtest.h>

#include "report/core/QRPrntr.h"

namespace {

// The extension is in capitals so that the lookup of "xlsx" below shows that case is ignored.
class TFilterA : public TQRExportFilter {
  DECLARE_CLASS(TFilterA, TQRExportFilter)
 public:
  using TQRExportFilter::TQRExportFilter;
  String Name() const override { return QStringLiteral("Таблица"); }
  String FileExtension() const override { return QStringLiteral("XLSX"); }
};
IMPLEMENT_CLASS(TFilterA, TQRExportFilter)

// Another class under the same filter name.
class TFilterB : public TFilterA {
  // The class needs its own declaration to have a class reference distinct from TFilterA's; Name
  // is inherited, which gives the two filters one name.
  DECLARE_CLASS(TFilterB, TFilterA)
 public:
  using TFilterA::TFilterA;
  String FileExtension() const override { return QStringLiteral("xls"); }
};
IMPLEMENT_CLASS(TFilterB, TFilterA)

TEST(ReportExportFilter, LibraryRegistersLooksUpAndRemoves) {
  TQRExportFilterLibrary L;
  // The report's own format heads the dialog text even in an empty library, but it is not an
  // entry, so the lookup finds nothing.
  EXPECT_EQ(L.SaveDialogFilterString(), QStringLiteral("VadidOro report file (*.QRP)|*.QRP"));
  EXPECT_EQ(L.GetFilterByExtension(QStringLiteral("QRP")), nullptr);

  L.AddFilter(QRExportFilterClassOf<TFilterA>());
  // Registering the same class twice keeps one entry. TFilterB is still accepted, because a shared
  // name does not make it a duplicate.
  L.AddFilter(QRExportFilterClassOf<TFilterA>());
  EXPECT_EQ(L.Count(), 1);
  L.AddFilter(QRExportFilterClassOf<TFilterB>());
  ASSERT_EQ(L.Count(), 2);

  TQRExportFilterLibraryEntry* E = L.GetFilterByExtension(QStringLiteral("xlsx"));
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->ExportFilterClass(), QRExportFilterClassOf<TFilterA>());
  EXPECT_EQ(E->FilterName(), QStringLiteral("Таблица"));
  // The entries follow in the order of registration, each with its extension spelled as the filter
  // gives it.
  EXPECT_EQ(L.SaveDialogFilterString(),
            QStringLiteral("VadidOro report file (*.QRP)|*.QRP|Таблица (*.XLSX)|*.XLSX|Таблица (*.xls)|*.xls"));

  // The filter is made through its class reference, with the file name.
  std::unique_ptr<TQRExportFilter> F(E->ExportFilterClass()->Create(QStringLiteral("/tmp/x.xlsx")));
  EXPECT_EQ(F->Filename(), QStringLiteral("/tmp/x.xlsx"));
  EXPECT_TRUE(F->InheritsFrom(TFilterA::StaticClass()));

  // Removal goes by the filter's name: the first entry of that name goes.
  L.RemoveFilter(QRExportFilterClassOf<TFilterB>());
  ASSERT_EQ(L.Count(), 1);
  // Passing TFilterB removed TFilterA's entry, which was registered first under the shared name,
  // so the xls entry is the one left.
  EXPECT_EQ(L.Entries(0)->Extension(), QStringLiteral("xls"));
}

TEST(ReportExportFilter, BaseIsActiveOnlyBetweenStartAndFinish) {
  TQRExportFilter F(QStringLiteral("out"));
  EXPECT_EQ(F.Name(), QStringLiteral("Abstract filter"));
  EXPECT_EQ(F.Description(), QStringLiteral("Abstract non-working export filter"));
  EXPECT_FALSE(F.Streaming());
  EXPECT_EQ(F.Owner(), nullptr);
  EXPECT_FALSE(F.Active());
  TFont Font;
  F.Start(2100, 2970, &Font);
  EXPECT_TRUE(F.Active());
  // The base class accepts the whole page sequence without error but produces no output, so the
  // final document stays empty.
  F.NewPage();
  F.TextOut(10, 10, &Font, clWhite, taLeftJustify, QStringLiteral("x"));
  F.EndPage();
  F.Finish();
  EXPECT_FALSE(F.Active());
  EXPECT_EQ(F.finalDoc()->Count(), 0);

  // The base encoding has harmless defaults for sizes and preamble, while GetBytes raises
  // EAbstractError: a derived encoding has to override it before text can be converted.
  TQRTextEncoding Enc;
  EXPECT_EQ(Enc.GetMaxByteCount(10), 0);
  EXPECT_EQ(Enc.GetMaxCharCount(7), 7);
  EXPECT_TRUE(Enc.GetPreamble().isEmpty());
  EXPECT_THROW(Enc.GetBytes(QStringLiteral("a")), EAbstractError);
}

}  // namespace
