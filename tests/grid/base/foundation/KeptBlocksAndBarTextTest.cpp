// Two limits a caller meets: the memory a thread keeps for its next sort after large ones, and a progress bar's
// text exactly as wide as the bar, drawn whole.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "framework/graphics/Graphics.h"
#include "grid/base/SortKeysEh.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {

// The process's resident memory in bytes.
size_t ResidentBytes() {
  std::ifstream F("/proc/self/status");
  std::string Line;
  while (std::getline(F, Line))
    if (Line.rfind("VmRSS:", 0) == 0) return size_t(std::stoull(Line.substr(6))) * 1024;
  return 0;
}

// Two blocks of 136 MB used by a sort and given back: the thread keeps at most 256 MB of them for its next sort,
// the rest goes back to the system (a fresh thread, so that no block of another test is kept).
TEST(KeptSortBlocks, AtMost256MbStayAfterLargeSorts) {
  constexpr size_t Block = size_t(136) << 20, Cap = size_t(256) << 20;
  size_t Before = 0, Kept = 0;
  std::thread T([&] {
    Before = ResidentBytes();
    void* A = TakeSortBlockEh(Block);
    void* B = TakeSortBlockEh(Block);
    std::memset(A, 1, Block);
    std::memset(B, 2, Block);
    GiveSortBlockEh(A);
    GiveSortBlockEh(B);
    Kept = ResidentBytes() - std::min(Before, ResidentBytes());
    // What is kept is handed out again: a block as large comes back without growing the process.
    void* C = TakeSortBlockEh(Block);
    std::memset(C, 3, Block);
    EXPECT_LE(ResidentBytes(), Before + Kept + (size_t(8) << 20));
    GiveSortBlockEh(C);
  });
  T.join();
  ASSERT_GT(Before, 0u);
  EXPECT_GE(Kept, Block - (size_t(8) << 20)) << "one block is kept for the next sort";
  EXPECT_LE(Kept, Cap) << Kept / (1 << 20) << " MB kept";
}

// A bar exactly as wide as its text ("50%", centred) shows the text whole from its left edge: the same pixels as
// the text written at the left of a blank bitmap.
TEST(ProgressBarText, ATextAsWideAsTheBarIsDrawnWhole) {
  auto Blank = [](Integer W, Integer H) {
    auto B = std::make_unique<TBitmap>(W, H);
    B->SetPixelFormat(pf24bit);
    B->Canvas()->Brush()->SetColor(clWhite);
    B->Canvas()->FillRect(TRect(0, 0, W, H));
    B->Canvas()->Font()->SetName("DejaVu Sans");
    B->Canvas()->Font()->SetSize(9);
    B->Canvas()->Font()->SetColor(clBlack);
    return B;
  };
  const Integer H = 24;
  auto Probe = Blank(10, H);
  const Integer TW = Probe->Canvas()->TextWidth("50%"), TH = Probe->Canvas()->TextHeight("50%");
  ASSERT_GT(TW, 8);
  TProgressBarParamsEh P;
  P.ShowText = true;
  P.TextType = pbttAsPercent;
  P.TextAlignment = taCenter;
  P.FontName = "DejaVu Sans";
  P.FontSize = 9;
  P.FontColor = clBlack;
  auto Bar = Blank(TW, H);
  // Bar, frame and background all white: only the text shows.
  DrawProgressBarEh(Bar->Canvas(), TRect(0, 0, TW, H), clWhite, &P, clWhite, clWhite, 100, 0, 50);
  auto Ref = Blank(TW, H);
  Ref->Canvas()->Brush()->SetStyle(bsClear);
  Ref->Canvas()->TextOut(0, H / 2 - TH / 2, "50%");
  const QImage Got = Bar->ToImage().convertToFormat(QImage::Format_RGB32);
  const QImage Want = Ref->ToImage().convertToFormat(QImage::Format_RGB32);
  Integer Ink = 0, Differ = 0;
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < TW; ++X) {
      Ink += Want.pixel(X, Y) != qRgb(255, 255, 255);
      Differ += Got.pixel(X, Y) != Want.pixel(X, Y);
    }
  ASSERT_GT(Ink, 20);
  EXPECT_EQ(Differ, 0);
}

}  // namespace
