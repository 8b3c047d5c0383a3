// Pictures placed in rectangles, graphic providers and blob graphics, the shared alpha and text
// bitmaps, the library manager, the working-time calendar, the default edit-button size and the unit's
// start-up and shutdown.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/Math.h"
#include "grid/base/ToolCtrlsEh.h"

// Holds the unit's shared objects in one static record that starts on first use and is torn down
// by ToolCtrlsEhFinalization or, failing that, by the record's destructor. Accessors for
// providers, the manager, the calendar and the alpha bitmap call EnsureStarted first, so callers
// need no explicit start-up. Blob fields become graphics by asking the registered providers which
// class fits the bytes, with TBitmap as the fallback. Picture placement computes a size and then
// an offset, and PaintTo draws the result.
IMPLEMENT_CLASS(TPictureEh, TPicture)
IMPLEMENT_CLASS(TGraphicProviderEh, TPersistent)
IMPLEMENT_CLASS(TBMPGraphicProviderEh, TGraphicProviderEh)
IMPLEMENT_CLASS(TCacheAlphaBitmapEh, TBitmap)
IMPLEMENT_CLASS(TGridLibManager, TPersistent)
IMPLEMENT_CLASS(TWorkingTimeCalendarEh, TComponent)

namespace toolctrls_detail {
void CreateButtonsBitmapCache();
void FreeButtonsBitmapCache();
void FreePopupListEh();
}  // namespace toolctrls_detail

namespace {
// The unit's shared objects; start-up creates them, shutdown frees them.
struct TToolCtrlsUnit {
  bool Started = false;
  std::vector<std::unique_ptr<TGraphicProviderEh>> Providers;  // newest first
  bool ProvidersCreated = false;
  std::unique_ptr<TCacheAlphaBitmapEh> AlphaBitmap;
  std::unique_ptr<TBitmap> TextBitmap;
  // Counts the holders of TextBitmap, which exists while this is above zero.
  Integer TextBitmapRefs = 0;
  bool HoldsTextBitmap = false;
  std::unique_ptr<TGridLibManager> Manager;
  std::unique_ptr<TWorkingTimeCalendarEh> Calendar;
  ~TToolCtrlsUnit();
};
TToolCtrlsUnit Unit;

void FinalizeUnit(bool AtExit);

// At exit the windows layer may be gone already: the popup list (a window) is left to the process end.
TToolCtrlsUnit::~TToolCtrlsUnit() { FinalizeUnit(true); }

void EnsureStarted() {
  if (!Unit.Started) ToolCtrlsEhInitialization();
}
}  // namespace

// ---- TPictureEh -------------------------------------------------------------------------------------------

TRect TPictureEh::GetDestRect(const TRect& SrcRect, TImagePlacementEh Placement) const {
  const Integer A = Width(), B = Height();
  const Integer W = SrcRect.Width(), H = SrcRect.Height();
  // Resolved before both switches, so they see a plain fit or centre. A 200x100 picture in a
  // 100x100 rectangle is fitted, while a 50x50 one keeps its size and is centred.
  if (Placement == ipReduceFitEh) Placement = (W < A || H < B) ? ipFitEh : ipCenterCenterEh;
  Integer AW = A, BH = B;
  switch (Placement) {
    case ipFillEh:
      // An empty picture takes the whole rectangle, which also avoids dividing by zero.
      if (A <= 0 || B <= 0) {
        AW = W;
        BH = H;
      } else {
        const double Ratio = double(B) / A;
        AW = Trunc(H / Ratio);
        BH = H;
        // Fill covers the rectangle and lets one side overflow. A 200x100 picture in 90x90 has
        // ratio 0.5 and becomes 180x90; a 100x200 one would be 45 wide, so it is redone as 90x180.
        if (AW < W) {
          BH = Trunc(Ratio * W);
          AW = W;
        }
      }
      break;
    case ipFitEh:
      if (A <= 0 || B <= 0) {
        AW = W;
        BH = H;
      } else {
        const double Ratio = double(A) / B;
        AW = W;
        BH = Trunc(W / Ratio);
        // Fit keeps the whole picture inside, enlarging small ones as well. A 200x100 picture in
        // 100x100 becomes 100x50; had the height come out above H, the height would set the scale
        // instead.
        if (H < BH) {
          AW = Trunc(H * Ratio);
          BH = H;
        }
      }
      break;
    case ipStretchEh:
      AW = W;
      BH = H;
      break;
    default:
      break;
  }
  TRect R(SrcRect.Left, SrcRect.Top, SrcRect.Left + AW, SrcRect.Top + BH);
  // These turn negative when the picture is larger than the rectangle. A width of 150 in 100 gives
  // DX -50, and centring then shifts it left by 25, so both sides overflow equally.
  const Integer DX = W - AW, DY = H - BH;
  TPoint Off(0, 0);
  switch (Placement) {
    case ipTopCenterEh:
      Off = TPoint(DX / 2, 0);
      break;
    case ipTopRightEh:
      Off = TPoint(DX, 0);
      break;
    case ipCenterLeftEh:
      Off = TPoint(0, DY / 2);
      break;
    case ipCenterCenterEh:
      Off = TPoint(DX / 2, DY / 2);
      break;
    case ipCenterRightEh:
      Off = TPoint(DX, DY / 2);
      break;
    case ipBottomLeftEh:
      Off = TPoint(0, DY);
      break;
    case ipBottomCenterEh:
      Off = TPoint(DX / 2, DY);
      break;
    case ipBottomRightEh:
      Off = TPoint(DX, DY);
      break;
    case ipFillEh:
      // Just the side that differs from the rectangle is centred: 180x90 in 90x90 moves left by
      // 45.
      Off = BH != H ? TPoint(0, DY / 2) : TPoint(DX / 2, 0);
      break;
    case ipFitEh:
      Off = AW == W ? TPoint(0, DY / 2) : TPoint(DX / 2, 0);
      break;
    default:
      break;
  }
  OffsetRect(R, Off.X, Off.Y);
  return R;
}

void TPictureEh::PaintTo(TCanvas* Canvas, const TRect& DestRect, TImagePlacementEh Placement) {
  if (!Graphic()) return;
  TRect R = GetDestRect(DestRect, Placement);
  // The size test also guarantees that both loops advance; a zero width or height would repeat
  // forever.
  if (Placement == ipTileEh && Width() > 0 && Height() > 0) {
    const Integer Left = R.Left;
    while (R.Top < DestRect.Bottom) {
      while (R.Left < DestRect.Right) {
        Canvas->StretchDraw(R, Graphic());
        OffsetRect(R, Width(), 0);
      }
      // Goes back to the first column and down one picture height. With a width of 30 over 0 to
      // 100, columns start at 0, 30, 60 and 90.
      OffsetRect(R, Left - R.Left, Height());
    }
    return;
  }
  Canvas->StretchDraw(R, Graphic());
}

// ---- graphic providers ----------------------------------------------------------------------------------

TGraphicClass TGraphicProviderEh::GetImageClassForStream(const void* Start, Integer Size) const {
  (void)Start;
  (void)Size;
  return nullptr;
}

TGraphicClass TBMPGraphicProviderEh::GetImageClassForStream(const void* Start, Integer Size) const {
  if (!Start || Size < 2) return nullptr;
  const auto* P = static_cast<const unsigned char*>(Start);
  // The bytes are joined low byte first, so a stream starting with 0x42, 0x4D ("BM") matches
  // whatever the processor's byte order.
  return (P[0] | (P[1] << 8)) == 0x4D42 ? TBitmap::StaticClass() : nullptr;
}

void RegisterGraphicProviderEh(TGraphicProviderClassEh ProviderClass) {
  EnsureStarted();
  if (!ProviderClass || !ProviderClass->InheritsFrom(TGraphicProviderEh::StaticClass())) return;
  // A class registered twice keeps its single provider and its place in the order.
  for (auto& P : Unit.Providers)
    if (P->ClassType() == ProviderClass) return;
  std::unique_ptr<TGraphicProviderEh> P(static_cast<TGraphicProviderEh*>(ProviderClass->CreateInstance(nullptr)));
  // Inserted at the front, so a later provider is asked before the built-in bitmap one and can
  // override it.
  Unit.Providers.insert(Unit.Providers.begin(), std::move(P));
}

TGraphicClass GetGraphicClassForStreamEh(const void* Start, Integer Size) {
  EnsureStarted();
  for (auto& P : Unit.Providers)
    if (TGraphicClass C = P->GetImageClassForStream(Start, Size)) return C;
  return nullptr;
}

Integer GraphicProvidersCountEh() {
  EnsureStarted();
  return Integer(Unit.Providers.size());
}

// Returns a new graphic that the caller owns, or null when the field is not a blob. An empty or
// unreadable blob still gives a graphic object, so null does not mean "no picture data".
TGraphic* GetGraphicFromFieldEh(TField* Field) {
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob || !Field->IsBlob()) return nullptr;
  TMemoryStream Stream;
  Blob->SaveToStream(&Stream);
  Stream.SetPosition(0);
  TGraphicClass Class = nullptr;
  if (GraphicProvidersCountEh() > 0) {
    const auto* Data = static_cast<const unsigned char*>(Stream.Memory());
    Int64 Start = 0;
    // The framework's graphic blob header: count 1, type $0100, the size of the rest.
    if (Stream.Size() >= 8) {
      quint16 Count, Type;
      quint32 Size;
      std::memcpy(&Count, Data, 2);
      std::memcpy(&Type, Data + 2, 2);
      std::memcpy(&Size, Data + 4, 4);
      // All three fields must agree before the header is skipped. A 108-byte blob qualifies when
      // its size field says 100; otherwise the data is taken to start at byte 0.
      if (Count == 1 && Type == 0x0100 && Int64(Size) == Stream.Size() - 8) Start = 8;
    }
    // LoadFromStream below reads from this position, so it must match the start the providers were
    // shown.
    Stream.SetPosition(Start);
    Class = GetGraphicClassForStreamEh(Data + Start, Integer(Stream.Size() - Start));
  }
  if (!Class) Class = TBitmap::StaticClass();
  std::unique_ptr<TGraphic> G(static_cast<TGraphic*>(Class->CreateInstance(nullptr)));
  try {
    G->LoadFromStream(&Stream);
  } catch (const EInvalidGraphic&) {
    // Bytes that no class reads leave an empty graphic.
  }
  return G.release();
}

void AssignPictureFromFieldEh(TField* Field, TPicture* Picture) {
  std::unique_ptr<TGraphic> G(GetGraphicFromFieldEh(Field));
  // G frees the graphic on return, so this relies on SetGraphic not keeping the pointer. A field
  // that is no blob passes null.
  Picture->SetGraphic(G.get());
}

TPicture* CreatePictureFromFieldEh(TField* Field) {
  auto P = std::make_unique<TPicture>();
  AssignPictureFromFieldEh(Field, P.get());
  return P.release();
}

// ---- shared bitmaps ---------------------------------------------------------------------------------------

void TCacheAlphaBitmapEh::Capture() {
  // One user at a time may hold the bitmap; IsCacheAlphaBitmapCapturedEh lets callers ask before
  // capturing.
  if (FCapture) throw Exception("CacheAlphaBitmap have captured");
  FCapture = true;
}

void TCacheAlphaBitmapEh::DrawHorzLine(const TPoint& Start, Integer Length, TColor Color) {
  const COLORREF C = COLORREF(ColorToRGB(Color));
  // Rows outside the bitmap are rejected before ScanLine is asked for them.
  if (Start.Y < 0 || Start.Y > Height() - 1 || Start.X >= Width()) return;
  const Integer From = std::max<Integer>(Start.X, 0);
  const Integer To = std::clamp<Integer>(Start.X + Length, 0, Width() - 1);
  if (To < From) return;
  auto* Row = static_cast<unsigned char*>(ScanLine(Start.Y));
  for (Integer X = From; X <= To; ++X) {
    // Needs the 32-bit format set by GetCacheAlphaBitmapEh: four bytes per pixel in blue, green,
    // red, alpha order. Alpha 255 makes the line opaque.
    unsigned char* P = Row + 4 * X;
    P[0] = GetBValue(C);
    P[1] = GetGValue(C);
    P[2] = GetRValue(C);
    P[3] = 255;
  }
}

TCacheAlphaBitmapEh* GetCacheAlphaBitmapEh(Integer Width, Integer Height) {
  EnsureStarted();
  if (!Unit.AlphaBitmap) {
    Unit.AlphaBitmap = std::make_unique<TCacheAlphaBitmapEh>();
    Unit.AlphaBitmap->SetPixelFormat(pf32bit);
    Unit.AlphaBitmap->SetAlphaFormat(afDefined);
    SetBkMode(Unit.AlphaBitmap->Canvas()->Handle(), TRANSPARENT);
  }
  TCacheAlphaBitmapEh* B = Unit.AlphaBitmap.get();
  // The bitmap grows and does not shrink here: after requests for 100x20 and 50x40 it is 100x40.
  // Callers must therefore use their own size, not the bitmap's, and should not expect it to be
  // blank.
  if (B->Width() < Width || B->Height() < Height)
    B->SetSize(std::max(B->Width(), Width), std::max(B->Height(), Height));
  return B;
}

// Does not start the unit; without a bitmap the answer is simply false.
bool IsCacheAlphaBitmapCapturedEh() { return Unit.AlphaBitmap && Unit.AlphaBitmap->Captured(); }

// Each call must be paired with ReleaseSharedTextBitmapEh. The first holder creates the bitmap and
// the last release frees it, so the pointer must not be kept past the release.
TBitmap* AcquireSharedTextBitmapEh() {
  if (Unit.TextBitmapRefs++ == 0) Unit.TextBitmap = std::make_unique<TBitmap>();
  return Unit.TextBitmap.get();
}

void ReleaseSharedTextBitmapEh() {
  if (Unit.TextBitmapRefs <= 0) return;
  if (--Unit.TextBitmapRefs == 0) Unit.TextBitmap.reset();
}

// ---- manager and calendar ---------------------------------------------------------------------------------

TGridLibManager::TGridLibManager() {
  FWeekWorkingDays = TWeekDaysEh{wwdMondayEh, wwdTuesdayEh, wwdWednesdayEh, wwdThursdayEh, wwdFridayEh};
  // Read once at construction; a later theme change does not update it here.
  UseAlphaFormatInAlphaBlend = ThemesEnabledEh();
}

void TGridLibManager::SetDateTimeCalendarPickerHighlightHolidays(bool Value) {
  // An unchanged value returns early, so no needless WM_THEMECHANGED is posted.
  if (FDateTimeCalendarPickerHighlightHolidays == Value) return;
  FDateTimeCalendarPickerHighlightHolidays = Value;
  PostMessageOnceEh(WM_THEMECHANGED, 0, 0);
}

void TGridLibManager::SetWeekWorkingDays(TWeekDaysEh Value) {
  if (FWeekWorkingDays == Value) return;
  FWeekWorkingDays = Value;
  PostMessageOnceEh(WM_THEMECHANGED, 0, 0);
}

bool TWorkingTimeCalendarEh::IsWorkday(TDateTime ADate) {
  // DayOfTheWeek counts Monday as 1 to Sunday as 7, while the enum value is taken from zero:
  // Wednesday, 3, becomes 2.
  const auto Day = TWeekDayEh(DayOfTheWeek(ADate) - 1);
  return GridLibManager()->WeekWorkingDays().Contains(Day);
}

void TWorkingTimeCalendarEh::GetWorkingTime(TDateTime ADate, TTimeRangesEh& ATimeRanges) {
  (void)ADate;
  // Replaces whatever the caller's list held with one range, 8:00 to 17:00. The date plays no
  // part, so a Sunday gets the same range; IsWorkday has to be asked separately.
  ATimeRanges = {TTimeRangeEh{EncodeTime(8, 0, 0, 0), EncodeTime(17, 0, 0, 0)}};
}

TGridLibManager* GridLibManager() {
  EnsureStarted();
  return Unit.Manager.get();
}

namespace {
// Puts Value in the unit's slot and hands the previous object to the caller.
template <class T>
T* ReplaceUnitObject(std::unique_ptr<T>& Slot, T* Value) {
  // Start-up fills the slots itself, so it must run before the swap or it would later replace
  // Value with a default object.
  EnsureStarted();
  // Ownership crosses here: the unit now owns Value, and the caller must free the returned object.
  // After a null Value the accessor returns null, since the unit counts as started.
  T* Old = Slot.release();
  Slot.reset(Value);
  return Old;
}
}  // namespace

TGridLibManager* SetGridLibManagerEh(TGridLibManager* Manager) { return ReplaceUnitObject(Unit.Manager, Manager); }

TWorkingTimeCalendarEh* WorkingTimeCalendarEh() {
  EnsureStarted();
  return Unit.Calendar.get();
}

TWorkingTimeCalendarEh* SetWorkingTimeCalendarEh(TWorkingTimeCalendarEh* Calendar) {
  return ReplaceUnitObject(Unit.Calendar, Calendar);
}

// ---- edit-button size -------------------------------------------------------------------------------------

Integer DefaultEditButtonWidthEh() {
  HDC DC = GetDC(0);
  TTextMetric TM;
  GetTextMetrics(DC, &TM);
  ReleaseDC(0, DC);
  Integer W = Integer(Round(Extended(TM.tmHeight) * 2 / 3));
  // Themed buttons get an even width and unthemed ones an odd width. A text height of 16 gives
  // 10.67, rounded to 11, which becomes 12 with themes and stays 11 without.
  if (ThemesEnabledEh()) {
    if (W % 2 != 0) ++W;
  } else if (W % 2 == 0) {
    ++W;
  }
  // The cap comes after the parity step, so a width limited by the scroll bar may have either
  // parity.
  return std::min(W, GetSystemMetrics(SM_CXVSCROLL));
}

Integer DefaultEditButtonHeightEh(Integer ButtonWidth, bool Flat) {
  // A flat button is a third taller than it is wide, so a width of 12 gives 16; otherwise it is
  // square.
  return Flat ? Integer(Round(Extended(ButtonWidth) * 4 / 3)) : ButtonWidth;
}

// ---- start-up and shutdown ------------------------------------------------------------------------------

void ToolCtrlsEhInitialization() {
  if (Unit.Started) return;
  // Set before the steps below, because RegisterGraphicProviderEh calls EnsureStarted and would
  // otherwise start the unit again without end.
  Unit.Started = true;
  // 1. the edit-button bitmap cache and the check-box metrics
  toolctrls_detail::CreateButtonsBitmapCache();
  InitCheckBoxMetricsEh();
  // 2. the provider list (the popup list with its hook is made when the first library menu needs it);
  //    bitmaps are known
  Unit.ProvidersCreated = true;
  RegisterGraphicProviderEh(TBMPGraphicProviderEh::StaticClass());
  // 3. a reference to the shared text bitmap
  AcquireSharedTextBitmapEh();
  // Records the unit's own reference, which keeps the text bitmap alive between short uses and is
  // given back once at shutdown.
  Unit.HoldsTextBitmap = true;
  // 5. the manager and the working-time calendar
  Unit.Manager = std::make_unique<TGridLibManager>();
  Unit.Calendar = std::make_unique<TWorkingTimeCalendarEh>(nullptr);
}

void ToolCtrlsEhFinalization() { FinalizeUnit(false); }

namespace {
void FinalizeUnit(bool AtExit) {
  // Makes a second call harmless, as when the record's destructor runs after an explicit shutdown.
  if (!Unit.Started) return;
  toolctrls_detail::FreeButtonsBitmapCache();
  if (!AtExit) toolctrls_detail::FreePopupListEh();
  Unit.Providers.clear();
  Unit.ProvidersCreated = false;
  // Drops the unit's reference alone; the bitmap survives while another holder has not released
  // it.
  if (Unit.HoldsTextBitmap) ReleaseSharedTextBitmapEh();
  Unit.HoldsTextBitmap = false;
  Unit.AlphaBitmap.reset();
  Unit.Manager.reset();
  Unit.Calendar.reset();
  // Cleared last, so an accessor called while the objects above are being freed does not start the
  // unit again. A call after this point does.
  Unit.Started = false;
}
}  // namespace

bool ToolCtrlsEhInitialized() { return Unit.Started; }
