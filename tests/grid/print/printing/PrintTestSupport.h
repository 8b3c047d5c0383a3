// Fixtures of the grid printing tests: a printer of any page size that records its pages as metafiles (so a
// page body can be made exactly 1000 x 1000 units), and a print service over the grid engine's axes that
// prints "R<row>C<col>" into every cell and logs what it draws.
#pragma once

#include <QDir>
#include <memory>
#include <vector>

#include "framework/graphics/Metafile.h"
#include "framework/graphics/WinGdi.h"
#include "grid/engine/GridsEh.h"
#include "grid/print/PrintUtilsEh.h"

namespace grid_print_test {

class TPageDevice : public TCanvas {
 public:
  Integer W = 1000, H = 1000, Dpi = 600;
  Integer GetDeviceCaps(Integer Index) override {
    switch (Index) {
      case LOGPIXELSX:
      case LOGPIXELSY:
        return Dpi;
      case HORZRES:
        return W;
      case VERTRES:
        return H;
      case PHYSICALOFFSETX:
      case PHYSICALOFFSETY:
        return 0;
      default:
        return TCanvas::GetDeviceCaps(Index);
    }
  }
};

// A printer of W x H printable pixels at 600 dpi with no unprintable margin, recording every page.
class TPagePrinter : public TVirtualPrinter {
 public:
  TPagePrinter(Integer W = 1000, Integer H = 1000) {
    Dev.W = W;
    Dev.H = H;
    Names.Add("Test printer");
  }
  bool Aborted() override { return FAborted; }
  TCanvas* Canvas() override { return FCanvas ? static_cast<TCanvas*>(FCanvas.get()) : &Dev; }
  HDC Handle() override { return &Dev; }
  TPrinterOrientation Orientation() override { return FOrientation; }
  void SetOrientation(TPrinterOrientation V) override { FOrientation = V; }
  Integer PageHeight() override { return Dev.H; }
  Integer PageWidth() override { return Dev.W; }
  Integer PageNumber() override { return FPrinting ? Integer(Pages.size()) : 0; }
  bool Printing() override { return FPrinting; }
  Integer FullPageWidth() override { return Dev.W; }
  Integer FullPageHeight() override { return Dev.H; }
  TStrings* Printers() override { return &Names; }
  void Abort() override {
    FAborted = true;
    FCanvas.reset();
    FPrinting = false;
  }
  void BeginDoc() override {
    if (FPrinting) throw EPrinter("Printing in progress");
    Pages.clear();
    FAborted = false;
    FPrinting = true;
    ++Jobs;
    Start();
  }
  void NewPage() override {
    if (!FPrinting) throw EPrinter("Printer is not currently printing");
    FCanvas.reset();
    Start();
  }
  void EndDoc() override {
    if (!FPrinting) throw EPrinter("Printer is not currently printing");
    FCanvas.reset();
    FPrinting = false;
  }
  // All texts of a page, in recording order, separated by Separator.
  String PageText(size_t Page, const String& Separator = "|") const {
    QStringList parts;
    for (const TMetafileText& t : Pages[Page]->Texts()) parts << t.Text;
    return parts.join(Separator);
  }

  TPageDevice Dev;
  TStringList Names;
  std::vector<std::unique_ptr<TMetafile>> Pages;
  int Jobs = 0;

 private:
  void Start() {
    Pages.push_back(std::make_unique<TMetafile>());
    FCanvas = std::make_unique<TMetafileCanvas>(Pages.back().get(), &Dev);
  }
  std::unique_ptr<TMetafileCanvas> FCanvas;
  TPrinterOrientation FOrientation = poPortrait;
  bool FPrinting = false;
  bool FAborted = false;
};

struct TLine {
  TPoint P, Q;
  Integer Width;
  bool Horizontal;
};

// The print service of the tests: sizes from the arrays it is given, or from a grid engine's axes (pixels
// of the 96-dpi screen taken to printer units); every cell gets its "R<row>C<col>" text.
class TTestGridPrintService : public TBaseGridPrintServiceEh {
 public:
  explicit TTestGridPrintService(TComponent* AOwner = nullptr) : TBaseGridPrintServiceEh(AOwner) {}
  std::vector<Integer> Cols, Rows;
  TCustomGridEh* Grid = nullptr;
  bool CellTexts = true;
  bool LogLines = false;
  std::vector<TLine> Lines;
  std::vector<TRect> ColontitleRects;
  std::function<bool(Integer, Integer, TGridCellBorderTypeEh, TColor&)> Border;

  using TBaseGridPrintServiceEh::CalcPageLayout;
  using TBaseGridPrintServiceEh::CalcPrinterMetrics;
  using TBaseGridPrintServiceEh::DrawCellBottomRightBorders;
  using TBaseGridPrintServiceEh::InitPageData;

  void SetPrinterForTest(TVirtualPrinter* P) { FPrinter = P; }

 protected:
  void FillColRowSizes() override {
    if (Grid) {
      ColWidths.resize(size_t(Grid->ColCount()));
      RowHeights.resize(size_t(Grid->RowCount()));
      for (Integer i = 0; i < Grid->ColCount(); ++i) ColWidths[size_t(i)] = Integer(Grid->ColWidths(i) * ScaleX());
      for (Integer i = 0; i < Grid->RowCount(); ++i) RowHeights[size_t(i)] = Integer(Grid->RowHeights(i) * ScaleY());
    } else {
      ColWidths = Cols;
      RowHeights = Rows;
    }
  }
  bool GetCellBorderParams(Integer ACol, Integer ARow, Integer& Width, TColor& Color,
                           TGridCellBorderTypeEh Side) override {
    Width = PenW();
    Color = clBlack;
    return Border ? Border(ACol, ARow, Side, Color) : true;
  }
  void PrintCellContent(Integer ACol, Integer ARow, const TRect& Rect) override {
    if (!CellTexts) return;
    TCanvas* c = Canvas();
    // Sizes in points at the printer's resolution (the canvas keeps a font's pixel height otherwise).
    if (c->Font()->Size() != 8) c->Font()->SetSize(8);
    c->Brush()->SetStyle(bsClear);
    c->TextRect(Rect, Rect.Left + 4, Rect.Top + 2, QStringLiteral("R%1C%2").arg(ARow).arg(ACol));
    c->Brush()->SetStyle(bsSolid);
  }
  void FillBorderLine(const TPoint& P, const TPoint& Q, Integer Width, bool Horizontal) override {
    if (LogLines) Lines.push_back({P, Q, Width, Horizontal});
    TBaseGridPrintServiceEh::FillBorderLine(P, Q, Width, Horizontal);
  }
  void PrintColontitle(TPageColontitleEh* C, const TRect& R, bool IsHeader) override {
    ColontitleRects.push_back(R);
    TBaseGridPrintServiceEh::PrintColontitle(C, R, IsHeader);
  }
};

// Margins of zero: the page body is the whole printable page.
inline void NoMargins(TBasePrintServiceComponentEh* S) {
  TPageMarginsEh* m = S->PageMargins();
  m->SetLeft(Currency(0));
  m->SetRight(Currency(0));
  m->SetTop(Currency(0));
  m->SetBottom(Currency(0));
}

inline QString Png(const char* Name) { return QDir::temp().filePath(QString::fromLatin1(Name)); }

}  // namespace grid_print_test
