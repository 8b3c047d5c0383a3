/*
 * Wraps window, drawing, text, cursor and data set calls in free functions, most of which forward
 * to one platform or framework call after small conversions or guards. The few pieces of shared
 * state are the first-weekday override and a one-pixel bitmap whose canvas serves for measuring
 * when a caller's canvas has no handle. Text drawing runs from DrawTextInRectEh into
 * DrawTextWithOptionsEh, which turns an options record into DrawTextEx flags. Object references
 * travel through Variants by way of TInterfacedObjectWrapper: RefObjectToVarEh wraps the object
 * and VarToRefObjectEh gets it back through QueryInterface.
 */
#include "grid/base/GridLibVCL.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"

IMPLEMENT_CLASS(TCustomControlEh, TCustomControl)
IMPLEMENT_CLASS(TFieldListEh, TList)
IMPLEMENT_CLASS(TObjectListEh, TObjectList)
IMPLEMENT_CLASS(TMemoryStreamEh, TMemoryStream)
IMPLEMENT_CLASS(TInterfacedObjectWrapper, TInterfacedObject)

namespace {
const char* const SCannotLoadCursor = "Cannot load cursor resource";
const char* const SOutOfMemoryStream = "Out of memory while expanding memory stream";
const char* const SInterfaceNotSupported = "Interface not supported";

// The screen canvas of the library: a measuring canvas of its own (on a one-pixel bitmap), so that
// assigning fonts to it never disturbs the framework's shared screen canvas.
std::unique_ptr<TBitmap>& ScreenCanvasSlot() {
  // A function-local static is built on the first call, so the slot does not depend on the order
  // in which global objects are initialised.
  static std::unique_ptr<TBitmap> Slot;
  return Slot;
}

// Unit start-up and shutdown.
struct TGridLibVCLUnit {
  TGridLibVCLUnit() { NewStyleControls = true; }
  ~TGridLibVCLUnit() { FreeScreenCanvasEh(); }
};
const TGridLibVCLUnit GridLibVCLUnit;
}  // namespace

// ---- base classes ---------------------------------------------------------------------------------------

void TObjectListEh::Sort(const TListSortCompareEh& Compare) {
  // The list stores untyped pointers, so the lambda casts both items back before calling Compare.
  // Capturing Compare by reference avoids a copy of the function object.
  TList::Sort([&Compare](Pointer A, Pointer B) { return Compare(static_cast<TObject*>(A), static_cast<TObject*>(B)); });
}

// Returns the block that matches NewCapacity and reports the rounded capacity back through the
// same parameter.
Pointer TMemoryStreamEh::Realloc(Int64& NewCapacity) {
  const Int64 Delta = Int64(FHalfMemoryDelta) * 2;
  // The mask rounds up correctly only while Delta is a power of two. With the default of 4096,
  // Delta is 8192 and a request for 10000 becomes (10000 + 8191) & ~8191 = 16384. A request equal
  // to the current size is left exact, so the stream can be trimmed to its contents.
  if (NewCapacity > 0 && NewCapacity != FSize && Delta > 0) NewCapacity = (NewCapacity + (Delta - 1)) & ~(Delta - 1);
  if (NewCapacity == Capacity()) return FMemory;
  if (NewCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  // On failure the stream keeps its previous block and capacity.
  Pointer Result = std::realloc(Capacity() == 0 ? nullptr : FMemory, size_t(NewCapacity));
  // When realloc fails it leaves the old block allocated, and throwing here means that no null
  // pointer is returned in its place.
  if (!Result) throw EStreamError(SOutOfMemoryStream);
  return Result;
}

// Offers IObjectRefInterface first, which is what VarToRefObjectEh asks for. Other identifiers,
// and a null Obj, go on to the base class.
HResult TInterfacedObjectWrapper::QueryInterface(const TGUID& IID, void** Obj) {
  if (Obj && GetInterfaceOf<IObjectRefInterface>(this, IID, Obj)) return S_OK;
  return TInterfacedObject::QueryInterface(IID, Obj);
}

// ---- windows and messages ----------------------------------------------------------------------------------

void NoOpProcEh() {}

void FreeObjectEh(TObject* Obj) { delete Obj; }

DWORD SetLayoutEh(HDC DC, DWORD Layout) { return SetLayout(DC, Layout); }

void OutputDebugStringEh(const String& Text) { OutputDebugString(Text); }

LRESULT SendMessageEh(HWND Wnd, UINT Msg, WPARAM WParam, void* LParam) {
  return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(LParam));
}

bool InvalidateRectEh(HWND Wnd, const TRect* Rect, bool Erase) { return InvalidateRect(Wnd, Rect, Erase); }

bool ValidateRectEh(HWND Wnd, const TRect* Rect) { return ValidateRect(Wnd, Rect); }

bool ScrollWindowExEh(HWND Wnd, Integer DX, Integer DY, const TRect* ScrollRect, const TRect* ClipRect,
                      HRGN UpdateRegion, UINT Flags) {
  // ScrollWindowEx returns the kind of region that was uncovered, and 0 means an error, so any
  // other value counts as success.
  return ScrollWindowEx(Wnd, DX, DY, ScrollRect, ClipRect, UpdateRegion, nullptr, Flags) != 0;
}

HWND SetFocusEh(HWND Wnd) { return SetFocus(Wnd); }

bool IsChildEh(HWND Parent, HWND Wnd) { return IsChild(Parent, Wnd); }

void PostQuitMessageEh(Integer ExitCode) { PostQuitMessage(ExitCode); }

LONG GetMessageTimeEh() { return GetMessageTime(); }

TPoint GetCursorPosEh() {
  TPoint P;
  if (!GetCursorPos(&P)) return TPoint(0, 0);
  return P;
}

void RecreateWndEh(TWinControl* Control) {
  if (Control) Control->RecreateWnd();
}

void RemovePendingMessageEh(HWND Wnd, UINT Msg) {
  TMsg M;
  // PeekMessage can hand back WM_QUIT whatever message filter is given. Without posting it again,
  // with its exit code, the message loop would miss the request to end.
  if (PeekMessage(&M, Wnd, Msg, Msg, PM_REMOVE) && M.message == WM_QUIT) PostQuitMessage(Integer(M.wParam));
}

void GetEditSelEh(HWND Wnd, Integer& StartPos, Integer& EndPos) {
  // Both variables start at 0xFFFFFFFF as a marker for "not filled in", which lets the code below
  // tell an edit that wrote the positions from one that did not.
  DWORD S = DWORD(-1), E = DWORD(-1);
  const LRESULT R = SendMessage(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&S), reinterpret_cast<LPARAM>(&E));
  // An edit that answers only through the result packs both positions into it.
  StartPos = S == DWORD(-1) ? Integer(LoWord(UInt64(R))) : Integer(S);
  // In the packed form each position has 16 bits: a result of 0x00070003 means start 3 and end 7.
  EndPos = E == DWORD(-1) ? Integer(HiWord(UInt64(R))) : Integer(E);
}

void SetEditSelEh(TWinControl* Control, Integer StartPos, Integer EndPos) {
  if (Control) SendMessage(Control->Handle(), EM_SETSEL, WPARAM(StartPos), LPARAM(EndPos));
}

// Asks the edit which character lies at the caret point. GetCaretPos reports the caret of the
// calling thread in client coordinates, so the control should be the one holding the caret.
Integer GetCaretCharIndexEh(TWinControl* Control) {
  if (!Control) return 0;
  TPoint P;
  GetCaretPos(&P);
  const LRESULT R = SendMessage(Control->Handle(), EM_CHARFROMPOS, 0, MAKELPARAM(Word(P.X), Word(P.Y)));
  // The low word of the answer is the character index and the high word the line. The signed cast
  // turns 0xFFFF into -1.
  return SmallInt(LoWord(UInt64(R)));
}

Int64 GetTickCountEh() { return Int64(DWORD(GetTickCount())); }

namespace {
// -1 means that no weekday is pinned and the locale decides.
Integer GFirstDayOfWeekOverride = -1;
}  // namespace

Integer GetLocaleFirstDayOfWeekEh() {
  // The user locale is the pinned Russian one unless the program pinned another first weekday.
  return GFirstDayOfWeekOverride >= 0 ? GFirstDayOfWeekOverride : LocaleFirstDayOfWeek();
}

// Values outside 0..6 clear the pin instead of being stored, so 7 has the same effect as -1.
void SetLocaleFirstDayOfWeekEh(Integer Value) { GFirstDayOfWeekOverride = Value >= 0 && Value <= 6 ? Value : -1; }

HCURSOR LoadCursorEh(THandle Instance, const String& Name) {
  HCURSOR Result = LoadCursor(Instance, Name);
  if (!Result) throw EOutOfResources(SCannotLoadCursor);
  return Result;
}

Integer LoadRegisterCursorEh(const String& Name) {
  const HCURSOR DefaultCursor = Screen->Cursors(0);
  for (Integer Index = 1; Index <= 32767; ++Index) {
    // A free index is recognised by its answering with the same cursor as index 0. An entry
    // deliberately set to that default cursor therefore counts as free too.
    if (Screen->Cursors(Index) == DefaultCursor) {
      // The cursor is loaded before the table is changed, so when LoadCursorEh throws, the index
      // stays free.
      Screen->SetCursors(Index, LoadCursorEh(HInstance, Name));
      return Index;
    }
  }
  throw Exception(QStringLiteral("LoadRegisterCursorEh could not register cursor - \"%1\"").arg(Name));
}

HBITMAP LoadBitmapEh(THandle Instance, const String& Name) {
  // The smart pointer deletes the bitmap if loading throws; release() hands it to the caller only
  // after a successful load.
  auto Bitmap = std::make_unique<TBitmap>();
  try {
    Bitmap->LoadFromResourceName(Instance, Name);
  } catch (const Exception&) {
    return nullptr;
  }
  return Bitmap.release();
}

void LoadBitmapFromResourceNameEh(TBitmap* Bitmap, THandle Instance, const String& ResName) {
  Bitmap->LoadFromResourceName(Instance, ResName);
}

TColor RGBEh(Byte Red, Byte Green, Byte Blue) { return TColor(RGB(Red, Green, Blue)); }

void SetDropShadowClassStyleEh(TCustomForm*, TCreateParams& Params, bool DropShadow) {
  if (DropShadow)
    Params.WindowClass.style |= CS_DROPSHADOW;
  else
    Params.WindowClass.style &= ~CS_DROPSHADOW;
}

// ---- rectangles, points and message records ------------------------------------------------------------------

void EmptyRectEh(TRect& Rect) { Rect = TRect(0, 0, 0, 0); }

TRect EmptyRectEh() { return TRect(0, 0, 0, 0); }

// A rectangle with zero or negative width or height is empty: (5, 5, 5, 9) is, because Left is not
// less than Right.
bool IsRectEmptyEh(const TRect& Rect) { return !(Rect.Left < Rect.Right && Rect.Top < Rect.Bottom); }

// The amounts are added to the coordinates, so shrinking needs positive left and top but negative
// right and bottom values: (10, 10, 50, 50) with 1, 1, -1, -1 gives (11, 11, 49, 49).
TRect OffsetRectSidesEh(const TRect& Src, Integer dLeft, Integer dTop, Integer dRight, Integer dBottom) {
  return TRect(Src.Left + dLeft, Src.Top + dTop, Src.Right + dRight, Src.Bottom + dBottom);
}

// Keeps the size and moves the top left corner: (10, 20, 40, 60) moved to (0, 0) becomes (0, 0,
// 30, 40).
void MoveRectToEh(TRect& Rect, Integer X, Integer Y) {
  const Integer W = Rect.Right - Rect.Left;
  const Integer H = Rect.Bottom - Rect.Top;
  Rect = TRect(X, Y, X + W, Y + H);
}

void MoveRectToEh(TRect& Rect, const TPoint& P) { MoveRectToEh(Rect, P.X, P.Y); }

void CopyRectEh(TRect& Dest, const TRect& Source) { Dest = Source; }

void CopyMessageEh(TMessage& Dest, const TMessage& Source) { Dest = Source; }

TPoint SmallPointToPointEh(LongInt Packed) {
  // The SmallInt casts restore negative coordinates, as on monitors left of or above the primary
  // one: 0xFFFE0005 gives X = 5 and Y = -2.
  return TPoint(SmallInt(LoWord(Cardinal(Packed))), SmallInt(HiWord(Cardinal(Packed))));
}

// Casting to Word first keeps the sign bits of a negative X out of the half that holds Y.
// LParamToSmallPointEh reverses the packing.
LPARAM SmallPointToLParamEh(const TSmallPoint& P) { return MAKELPARAM(Word(P.x), Word(P.y)); }

TSmallPoint LParamToSmallPointEh(LPARAM Value) {
  return TSmallPoint{SmallInt(LoWord(UInt64(Value))), SmallInt(HiWord(UInt64(Value)))};
}

NativeInt ObjectToIntPtrEh(TObject* Obj) { return reinterpret_cast<NativeInt>(Obj); }

void RectLPtoDPEh(HDC DC, TRect& Rect) {
  TPoint Points[2] = {TPoint(Rect.Left, Rect.Top), TPoint(Rect.Right, Rect.Bottom)};
  LPtoDP(DC, Points, 2);
  Rect = TRect(Points[0], Points[1]);
}

HRGN CreatePolygonRgnEh(const TPoint* Points, Integer Count, Integer FillMode) {
  // A negative Count is treated as 0, which keeps the end of the copied range from lying before
  // its start.
  std::vector<TPoint> Copy(Points, Points + (Count > 0 ? Count : 0));
  return CreatePolygonRgn(Copy.data(), Integer(Copy.size()), FillMode);
}

// Works before the window exists too: without a handle the control's full width and height stand
// in for the client area. AdjustClientRect then lets the control change the result in both cases.
TRect GetControlClientRectEh(TWinControl* Control) {
  TRect R;
  if (Control->HandleAllocated())
    GetClientRect(Control->Handle(), &R);
  else
    R = TRect(0, 0, Control->Width(), Control->Height());
  Control->AdjustClientRect(R);
  return R;
}

// ---- text, fonts and canvases ----------------------------------------------------------------------------------

TCanvas* GetScreenCanvasEh() {
  // The reference gives access to the slot itself, so the canvas can be created again after
  // FreeScreenCanvasEh has emptied it. Callers should not keep the returned pointer beyond that
  // point.
  auto& Slot = ScreenCanvasSlot();
  if (!Slot) {
    Slot = std::make_unique<TBitmap>();
    Slot->SetSize(1, 1);
    // Painters and fonts must go while the application object still exists.
    AddExitProc(&FreeScreenCanvasEh);
  }
  return Slot->Canvas();
}

void FreeScreenCanvasEh() { ScreenCanvasSlot().reset(); }

Integer GetFontSizeEh(TFont* Font, TCanvas*) { return Font->Size(); }

// A font's Height is negative when it states the character height, so -13 comes back as 13.
Integer GetFontPixelHeightEh(TFont* Font) { return -Font->Height(); }

Integer GetFontTextHeightEh(TCanvas* Canvas, TFont* Font, bool WithExternalLeading) {
  TCanvas* C = (Canvas && Canvas->HandleAllocated()) ? Canvas : GetScreenCanvasEh();
  // The font is assigned to the canvas that does the measuring and is not restored, so a caller's
  // own canvas keeps Font afterwards.
  C->SetFont(Font);
  TTextMetric TM;
  GetTextMetrics(C->Handle(), &TM);
  return WithExternalLeading ? TM.tmHeight + TM.tmExternalLeading : TM.tmHeight;
}

void GetTextMetricsEh(TCanvas* Canvas, TTextMetric& TextMetric) {
  if (Canvas->HandleAllocated()) {
    GetTextMetrics(Canvas->Handle(), &TextMetric);
  } else {
    TCanvas* C = GetScreenCanvasEh();
    // The screen canvas may still carry the font of an earlier measurement, so it has to take over
    // this canvas's font before the metrics are read.
    C->SetFont(Canvas->Font());
    GetTextMetrics(C->Handle(), &TextMetric);
  }
}

void GetTextExtentExPointEh(TCanvas* Canvas, const String& Text, TSize& Size, std::vector<Integer>& Extents) {
  // The API writes one entry per character through the raw pointer, so the vector must have its
  // full length before the call.
  Extents.assign(size_t(Text.size()), 0);
  // Every character gets its extent, also beyond 10000 pixels (no fit count asked): a zero there would
  // make the widths derived from the extents negative and break the line layout of long texts.
  GetTextExtentExPoint(Canvas->Handle(), Text, Integer(Text.size()), 10000, nullptr, Extents.data(), &Size);
}

Integer GetTextCharCountEh(const String& Text) { return Integer(Text.size()); }

// Indexes count UTF-16 units, as GetTextCharCountEh does, so a surrogate pair takes two steps.
Integer NextCharIndexEh(const String&, Integer Index) { return Index + 1; }

Integer DrawTextEh(HDC DC, const String& Text, Integer Count, TRect& Rect, UINT Format) {
  return DrawText(DC, Text, Count, &Rect, Format);
}

Integer DrawTextExEh(HDC DC, const String& Text, TRect& Rect, UINT Format, DRAWTEXTPARAMS* DrawTextParams) {
  return DrawTextEx(DC, Text, Integer(Text.size()), &Rect, Format, DrawTextParams);
}

Integer DrawTextExNoParamsEh(HDC DC, const String& Text, TRect& Rect, UINT Format) {
  return DrawTextEx(DC, Text, Integer(Text.size()), &Rect, Format, nullptr);
}

bool ExtTextOutEh(HDC DC, Integer X, Integer Y, UINT Options, const TRect* Rect, const String& Text, Integer Count) {
  // Clamping matters because a negative count cast to UINT would become a huge length.
  return ExtTextOut(DC, X, Y, Options, Rect, Text, UINT(qMax(Count, 0)), nullptr);
}

void PolyPolylineEh(TCanvas* Canvas, const TPoint* Points, const DWORD* Counts, Integer CountOfCounts) {
  PolyPolyline(Canvas->Handle(), Points, Counts, DWORD(qMax(CountOfCounts, 0)));
}

void DrawTextInRectEh(TCanvas* Canvas, const String& Text, const TRect& Rect) {
  TDrawTextOptionsEh Options;
  // The background is filled only if the canvas has a visible brush; a clear brush gives
  // transparent text.
  Options.Opaque = Canvas->Brush()->Style() != bsClear;
  DrawTextWithOptionsEh(Canvas, Text, Rect, Options, Rect);
}

void DrawTextWithOptionsEh(TCanvas* Canvas, const String& Text, const TRect& Rect, const TDrawTextOptionsEh& Options,
                           const TRect&) {
  // DT_NOPREFIX makes an ampersand print as itself instead of underlining the next character.
  UINT Flags = DT_NOPREFIX | DT_EXPANDTABS;
  if (Options.Alignment == taRightJustify)
    Flags |= DT_RIGHT;
  else if (Options.Alignment == taCenter)
    Flags |= DT_CENTER;
  if (Options.WrapMode == twmWordWrapEh)
    Flags |= DT_WORDBREAK;
  else if (Options.WrapMode == twmSingleLineEh)
    Flags |= DT_SINGLELINE;
  if (Options.RightToLeft) Flags |= DT_RTLREADING;
  if (Options.EndEllipsis) Flags |= DT_END_ELLIPSIS;
  if (!Options.Opaque) Canvas->Brush()->SetStyle(bsClear);
  TRect R = Rect;
  // Vertical placement is computed by hand because DrawTextEx honours its own centre and bottom
  // flags only for single-line text. DT_CALCRECT measures into the copy M without drawing. With
  // Rect from 0 to 40 and a text height of 16, the top becomes 12 when centred and 24 at the
  // bottom. Text taller than Rect starts above its top edge.
  if (Options.Layout != 0) {
    TRect M = Rect;
    DrawTextEx(Canvas->Handle(), Text, Integer(Text.size()), &M, Flags | DT_CALCRECT, nullptr);
    const Integer H = M.Bottom - M.Top;
    if (Options.Layout == 1)
      R.Top = (Rect.Top + Rect.Bottom - H) / 2;
    else
      R.Top = Rect.Bottom - H;
  }
  DrawTextEx(Canvas->Handle(), Text, Integer(Text.size()), &R, Flags, nullptr);
}

Char GetMiddleDotCharEh() { return Char(0x00B7); }

// ---- strings, Variants and data sets -------------------------------------------------------------------------

bool CharInSetEh(Char C, const QByteArray& CharSet) { return C.unicode() < 256 && CharSet.contains(char(C.unicode())); }

// The system code page (CP1251) is a single-byte one: it has no lead bytes.
bool IsLeadByteCharEh(Char) { return false; }

String AnsiUpperCaseEh(const String& S) { return AnsiUpperCase(S); }

String AnsiLowerCaseEh(const String& S) { return AnsiLowerCase(S); }

Integer AnsiCompareStrEh(const String& S1, const String& S2) { return AnsiCompareStr(S1, S2); }

Integer AnsiCompareTextEh(const String& S1, const String& S2) { return AnsiCompareText(S1, S2); }

// Both strings are cut before comparing, so "abcd" and "abxx" are equal at MaxLen 2. A MaxLen of 0
// or less compares them whole, and the result is reduced to its sign.
Integer CompareStringLenEh(const String& S1, const String& S2, Integer MaxLen, bool IgnoreCase) {
  const String A = MaxLen > 0 ? S1.left(MaxLen) : S1;
  const String B = MaxLen > 0 ? S2.left(MaxLen) : S2;
  const Integer R = IgnoreCase ? AnsiCompareText(A, B) : AnsiCompareStr(A, B);
  return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

String PWideCharToStrEh(const char16_t* Buffer) { return Buffer ? QString::fromUtf16(Buffer) : String(); }

char16_t* WideStrCopyEh(char16_t* Dest, const char16_t* Source) {
  size_t N = 0;
  while (Source[N] != 0) ++N;
  // N + 1 units include the terminating zero, and memmove allows the two buffers to overlap.
  // Source must not be null, and Dest must have room for the terminator as well.
  std::memmove(Dest, Source, (N + 1) * sizeof(char16_t));
  return Dest;
}

String VarToWideStrEh(const Variant& V) { return V.IsNull() ? String() : VarToWideStr(V); }

void VarArrayRedimEh(Variant& V, Integer HighBound) { VarArrayRedim(V, HighBound); }

void RefObjectToVarEh(TObject* Obj, Variant& V) {
  IInterface* Intf = static_cast<IObjectRefInterface*>(new TInterfacedObjectWrapper(Obj));
  // This reference belongs to the shared pointer below, whose deleter gives it back with _Release.
  // The wrapper's lifetime thus follows its reference count, and the shared pointer does not
  // delete it directly.
  Intf->_AddRef();
  V = VarFromInterface(std::shared_ptr<IInterface>(Intf, [](IInterface* I) { I->_Release(); }));
}

Variant RefObjectToVarEh(TObject* Obj) {
  Variant V;
  RefObjectToVarEh(Obj, V);
  return V;
}

// Reverses RefObjectToVarEh. The Variant keeps only the wrapper alive, so the caller must know
// that the object itself still exists. A wrapper made for a null object also yields nullptr.
TObject* VarToRefObjectEh(const Variant& V) {
  if (V.IsNull() || V.IsEmpty()) return nullptr;
  std::shared_ptr<IInterface> Intf = VarToInterface<IInterface>(V);
  TInterfacePtr<IObjectRefInterface> Ref;
  if (!Intf || Intf->QueryInterface(IObjectRefInterface::IID, Ref.put()) != S_OK || !Ref)
    throw EInvalidCast(SInterfaceNotSupported);
  return Ref->GetRefObject();
}

Integer DataSetCompareBookmarksEh(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  return DataSet->CompareBookmarks(Bookmark1, Bookmark2);
}

bool DataSetBookmarkValidEh(TDataSet* DataSet, const TBookmark& Bookmark) {
  // An empty bookmark is rejected here, before the data set is asked.
  if (Bookmark.isEmpty()) return false;
  return DataSet->BookmarkValid(Bookmark);
}

TDataSet* GetDataSetOfDataSourcePropEh(TObject* Instance, PPropInfo PropInfo) {
  // The property kind is checked first because GetObjectProp is meant for class-typed properties.
  if (!Instance || !PropInfo || !PropInfo->PropType || PropInfo->PropType->Kind != tkClass) return nullptr;
  try {
    // The cast yields null for an empty property and for an object of another class, and both end
    // as nullptr. Exceptions raised while reading the property end the same way.
    auto* Source = dynamic_cast<TDataSource*>(GetObjectProp(Instance, PropInfo));
    return Source ? Source->DataSet() : nullptr;
  } catch (...) {
    return nullptr;
  }
}
