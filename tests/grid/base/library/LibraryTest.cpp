// Pictures placed in cells, graphic providers and blob graphics, the shared bitmaps, the library
// manager and working-time calendar, and the tool unit's start-up and shutdown.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/SysUtils.h"
#include "grid/base/ToolCtrlsEh.h"
#include "tests/common/TestDataSet.h"

namespace {

// The caller owns the result. The bitmap is a local that is gone on return, so the helper counts
// on SetGraphic not keeping a pointer to it.
TPictureEh* PictureOf(Integer W, Integer H) {
  auto* P = new TPictureEh;
  TBitmap B(W, H);
  P->SetGraphic(&B);
  return P;
}

TEST(PictureEh, DestRectFollowsThePlacement) {
  std::unique_ptr<TPictureEh> Wide(PictureOf(200, 100)), Small(PictureOf(20, 10)), Empty(new TPictureEh);
  // A cell of 100 by 100 whose origin is not zero, so a placement that forgets the offset shows
  // up.
  const TRect Cell(10, 20, 110, 120);
  struct Case {
    TPictureEh* Picture;
    TImagePlacementEh Placement;
    TRect Want;
  };
  // Fitting scales 200x100 to 100x50 and centres it: top = 20 + (100 - 50) / 2 = 45. Filling keeps
  // 200x100 and overlaps both sides, left = 10 - 50 = -40. ipReduceFitEh only shrinks, so the
  // 20x10 picture keeps its size and is centred. Tiling reports the first copy, and an empty
  // picture gets the whole cell.
  const Case Cases[] = {
      {Wide.get(), ipFitEh, TRect(10, 45, 110, 95)},
      {Wide.get(), ipFillEh, TRect(-40, 20, 160, 120)},
      {Wide.get(), ipReduceFitEh, TRect(10, 45, 110, 95)},
      {Small.get(), ipReduceFitEh, TRect(50, 65, 70, 75)},
      {Small.get(), ipTopLeftEh, TRect(10, 20, 30, 30)},
      {Small.get(), ipTopRightEh, TRect(90, 20, 110, 30)},
      {Small.get(), ipBottomCenterEh, TRect(50, 110, 70, 120)},
      {Small.get(), ipCenterLeftEh, TRect(10, 65, 30, 75)},
      {Small.get(), ipStretchEh, Cell},
      {Small.get(), ipTileEh, TRect(10, 20, 30, 30)},
      {Empty.get(), ipFitEh, Cell},
      {Empty.get(), ipFillEh, Cell},
  };
  for (const Case& K : Cases)
    EXPECT_EQ(K.Picture->GetDestRect(Cell, K.Placement), K.Want)
        << K.Picture->Width() << "x" << K.Picture->Height() << " placement " << int(K.Placement);
}

TEST(PictureEh, TilingCoversTheRectangle) {
  std::unique_ptr<TPictureEh> P(PictureOf(7, 5));
  P->Graphic();
  // The cast holds because PictureOf put a TBitmap into the picture.
  static_cast<TBitmap*>(P->Graphic())->Canvas()->Brush()->SetColor(clBlue);
  static_cast<TBitmap*>(P->Graphic())->Canvas()->FillRect(TRect(0, 0, 7, 5));
  TBitmap Target(30, 20);
  Target.SetPixelFormat(pf24bit);
  Target.Canvas()->Brush()->SetColor(clWhite);
  Target.Canvas()->FillRect(TRect(0, 0, 30, 20));
  // The target is 23 by 14 and a tile 7 by 5, so neither side is a whole number of tiles: three
  // columns leave 2 pixels and two rows leave 4. Cut copies have to fill the rest.
  P->PaintTo(Target.Canvas(), TRect(2, 3, 25, 17), ipTileEh);
  EXPECT_EQ(Target.Canvas()->Pixels(2, 3), clBlue);
  // Right and bottom are exclusive, which makes (24, 16) the last pixel inside.
  EXPECT_EQ(Target.Canvas()->Pixels(24, 16), clBlue);  // the last copies reach the far corner
  EXPECT_EQ(Target.Canvas()->Pixels(1, 3), clWhite);
}

TEST(GraphicProviders, BitmapsAreRecognisedAndBlobsRead) {
  EXPECT_GE(GraphicProvidersCountEh(), 1);
  const char BM[] = "BM\0\0";
  const char PNG[] = "\x89PNG";
  // The class is chosen from the leading bytes; a signature that no provider claims, or no bytes,
  // gives a null class.
  EXPECT_EQ(GetGraphicClassForStreamEh(BM, 4), TBitmap::StaticClass());
  EXPECT_EQ(GetGraphicClassForStreamEh(PNG, 4), nullptr);
  EXPECT_EQ(GetGraphicClassForStreamEh(nullptr, 0), nullptr);
  const Integer Before = GraphicProvidersCountEh();
  // Registering a class that is already present must not add a second entry.
  RegisterGraphicProviderEh(TBMPGraphicProviderEh::StaticClass());
  EXPECT_EQ(GraphicProvidersCountEh(), Before);

  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.FieldDefs()->Add("pic", ftBlob);
  DS.AddRow({1, Variant()});
  DS.AddRow({2, Variant()});
  DS.Open();
  TBitmap Source(9, 4);
  Source.SetPixelFormat(pf24bit);
  TMemoryStream Bytes;
  Source.SaveToStream(&Bytes);
  auto* Blob = static_cast<TBlobField*>(DS.FieldByName("pic"));
  DS.Edit();
  // Writing left the stream at its end, so it is rewound before the field reads it.
  Bytes.SetPosition(0);
  Blob->LoadFromStream(&Bytes);
  DS.Post();
  // The returned graphic belongs to the caller, here through the unique_ptr.
  std::unique_ptr<TGraphic> G(GetGraphicFromFieldEh(Blob));
  ASSERT_NE(G, nullptr);
  EXPECT_EQ(G->ClassType(), TBitmap::StaticClass());
  EXPECT_EQ(G->Width(), 9);
  EXPECT_EQ(G->Height(), 4);
  std::unique_ptr<TPicture> P(CreatePictureFromFieldEh(Blob));
  EXPECT_EQ(P->Width(), 9);

  // Bytes that are no picture give an empty bitmap, not an error; other fields give nothing.
  DS.Next();
  // Row 2 is current now; Blob is the same field object and works on the current row.
  DS.Edit();
  Blob->SetAsString("not a picture");
  DS.Post();
  std::unique_ptr<TGraphic> Bad(GetGraphicFromFieldEh(Blob));
  ASSERT_NE(Bad, nullptr);
  EXPECT_TRUE(Bad->Empty());
  EXPECT_EQ(GetGraphicFromFieldEh(DS.FieldByName("id")), nullptr);
  EXPECT_EQ(GetGraphicFromFieldEh(nullptr), nullptr);
}

TEST(CacheAlphaBitmap, GrowsCapturesOnceAndDrawsClippedLines) {
  TCacheAlphaBitmapEh* B = GetCacheAlphaBitmapEh(20, 4);
  EXPECT_GE(B->Width(), 20);
  // One bitmap is shared: a smaller request returns the same object at its present size.
  EXPECT_EQ(GetCacheAlphaBitmapEh(5, 2), B);
  EXPECT_GE(B->Width(), 20);  // never shrinks
  // A capture reserves the shared bitmap until Release, and a second one raises instead of handing
  // it out twice.
  B->Capture();
  EXPECT_TRUE(IsCacheAlphaBitmapCapturedEh());
  try {
    B->Capture();
    ADD_FAILURE() << "a second capture must be refused";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "CacheAlphaBitmap have captured");
  }
  EXPECT_TRUE(B->Captured());
  const Integer W = B->Width();
  // Four bytes per pixel; clearing the row sets alpha to 0, so a painted pixel can be told from an
  // untouched one.
  std::memset(B->ScanLine(1), 0, size_t(W) * 4);
  // The last pixel is -3 + 5 = 2 and is painted itself, while x = 3 stays clear. The part left of
  // 0 is cut off.
  B->DrawHorzLine(TPoint(-3, 1), 5, clRed);  // covers x = 0 .. 2
  auto* Row = static_cast<unsigned char*>(B->ScanLine(1));
  // Within a pixel, byte 2 is red and byte 3 is alpha, so this line and the next check an opaque
  // red.
  EXPECT_EQ(Row[2 * 4 + 2], 255);
  EXPECT_EQ(Row[2 * 4 + 3], 255);
  EXPECT_EQ(Row[3 * 4 + 3], 0);
  B->DrawHorzLine(TPoint(0, -1), 5, clRed);  // outside: nothing, no fault
  // Starts two pixels before the right edge and must stop at W - 1, whatever the length says.
  B->DrawHorzLine(TPoint(W - 2, 1), 100, clRed);
  EXPECT_EQ(Row[(W - 1) * 4 + 3], 255);
  B->Release();
  EXPECT_FALSE(IsCacheAlphaBitmapCapturedEh());
}

TEST(GridLibManager, DefaultsWorkdaysAndOneRepaintMessage) {
  TGridLibManager* M = GridLibManager();
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->AltDecimalSeparator, QChar('.'));
  EXPECT_TRUE(M->DateTimeCalendarPickerHighlightHolidays());
  EXPECT_TRUE(M->DateTimeCalendarPickerShowTimeSelectionPage);
  const TDateTime Saturday = EncodeDate(2026, 12, 12), Monday = EncodeDate(2026, 12, 14);
  EXPECT_FALSE(WorkingTimeCalendarEh()->IsWorkday(Saturday));
  EXPECT_TRUE(WorkingTimeCalendarEh()->IsWorkday(Monday));
  TTimeRangesEh Ranges;
  // Working hours are given for a Saturday too: whether a day is a workday and its time ranges are
  // separate questions.
  WorkingTimeCalendarEh()->GetWorkingTime(Saturday, Ranges);
  ASSERT_EQ(Ranges.size(), 1u);
  EXPECT_DOUBLE_EQ(double(Ranges[0].StartTime), double(EncodeTime(8, 0, 0, 0)));
  EXPECT_DOUBLE_EQ(double(Ranges[0].FinishTime), double(EncodeTime(17, 0, 0, 0)));

  // Drain pending theme messages, then two changes queue one message.
  TMsg Msg;
  while (PeekMessage(&Msg, nullptr, WM_THEMECHANGED, WM_THEMECHANGED, PM_REMOVE)) {
  }
  // Adds Saturday to the working week. The calendar must follow at once, as the check after the
  // message count shows.
  M->SetWeekWorkingDays(
      TWeekDaysEh{wwdMondayEh, wwdTuesdayEh, wwdWednesdayEh, wwdThursdayEh, wwdFridayEh, wwdSaturdayEh});
  M->SetDateTimeCalendarPickerHighlightHolidays(false);
  int Queued = 0;
  while (PeekMessage(&Msg, nullptr, WM_THEMECHANGED, WM_THEMECHANGED, PM_REMOVE)) ++Queued;
  // The second change finds the first one's message still queued and adds none.
  EXPECT_EQ(Queued, 1);
  EXPECT_TRUE(WorkingTimeCalendarEh()->IsWorkday(Saturday));

  // Replacing the globals hands back the old objects.
  TGridLibManager* Old = SetGridLibManagerEh(new TGridLibManager);
  EXPECT_EQ(Old, M);
  // The new manager brings its own default week, in which Saturday is free again.
  EXPECT_FALSE(WorkingTimeCalendarEh()->IsWorkday(Saturday));
  // The setter returns the temporary manager, which the caller must delete; Old is in place again
  // for the tests that follow.
  delete SetGridLibManagerEh(Old);
  EXPECT_EQ(GridLibManager(), M);
}

TEST(EditButtonSize, DefaultsFollowTheFontAndTheScrollBar) {
  const Integer W = DefaultEditButtonWidthEh();
  EXPECT_GT(W, 0);
  EXPECT_LE(W, GetSystemMetrics(SM_CXVSCROLL));
  // Below the scroll bar's width the result has a fixed parity: even with themes, odd without. At
  // the limit itself the parity is not checked.
  if (W < GetSystemMetrics(SM_CXVSCROLL)) {
    EXPECT_EQ(W % 2, ThemesEnabledEh() ? 0 : 1);
  }
  // With true the height grows by 5 for both 15 and 16; with false it is taken as it is.
  EXPECT_EQ(DefaultEditButtonHeightEh(15, true), 20);
  EXPECT_EQ(DefaultEditButtonHeightEh(16, true), 21);
  EXPECT_EQ(DefaultEditButtonHeightEh(15, false), 15);
}

TEST(ToolCtrlsUnit, StartsAndShutsDownInOrderAndStartsAgain) {
  ToolCtrlsEhInitialization();
  ASSERT_TRUE(ToolCtrlsEhInitialized());
  // Leaves a cached button bitmap and an open capture behind, so that the shutdown has state to
  // clear.
  ButtonsBitmapCache()->GetButtonBitmap(TButtonBitmapInfoEh{TPoint(5, 5)});
  GetCacheAlphaBitmapEh(10, 10)->Capture();
  TGridLibManager* M = GridLibManager();
  EXPECT_NE(M, nullptr);
  EXPECT_NE(WorkingTimeCalendarEh(), nullptr);
  EXPECT_EQ(GraphicProvidersCountEh(), 1);
  ToolCtrlsEhFinalization();
  EXPECT_FALSE(ToolCtrlsEhInitialized());
  EXPECT_FALSE(IsCacheAlphaBitmapCapturedEh());  // the alpha bitmap went with the unit
  ToolCtrlsEhFinalization();                     // twice does nothing
  // Any use starts the unit again with fresh objects.
  EXPECT_FALSE(GetCacheAlphaBitmapEh(4, 4)->Captured());
  // Asking for the alpha bitmap was enough to start the unit.
  EXPECT_TRUE(ToolCtrlsEhInitialized());
  // The button bitmap cached before the shutdown must not survive it.
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 0);
  // Still exactly one: starting again must not register the bitmap provider twice.
  EXPECT_EQ(GraphicProvidersCountEh(), 1);
  EXPECT_GT(DefaultCheckBoxWidth, 0);
}

}  // namespace
