// The data-grid unit's start-up (shared objects, image lists, key settings, class registrations), the
// property-storage interceptors of stored column widths and column order, and the published interface that
// layouts stream.
#include "framework/controls/AppExit.h"
#include "framework/controls/Menus.h"
#include "framework/controls/ShownTexts.h"
#include "framework/controls/StyleHooks.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhImages.h"

// Draws the grid's small glyphs in code and keeps them in two shared image lists, next to a marker
// font and two reusable parameter objects. InitDBGridEhUnit and FinalizeDBGridEhUnit work as a
// counted pair: the first call sets up the shared state, the last matching one tears it down. A
// glyph goes from LoadGridBitmapResourceEh through AddResource into a list, where its place in the
// loading order is its image index. The getters build a freed list again while the count is above
// zero. The interceptors turn a stored width or column order into calls on the live columns, and
// the published blocks give streaming its names, accessors and defaults.
IMPLEMENT_CLASS(TColumnEhPropertyInterceptor, TStoragePropertyInterceptor)
IMPLEMENT_CLASS(TColumnsEhPropertyInterceptor, TStoragePropertyInterceptor)

TShortCut DBGridEhIncSearchShortCut = 0;
// Like the search shortcut above, these stay zero until the first InitDBGridEhUnit call, which
// overwrites whatever was put in them earlier. A program that wants other keys has to set them
// after that call.
TShortCut DBGridEhIncSearchNextShortCut = 0;
TShortCut DBGridEhIncSearchPriorShortCut = 0;
TShortCut DBGridEhPrevRecordValueShortCut = 0;
TShortCut DBGridEhFindDialogShortCut = 0;
TShortCut DBGridEhTitleFilterShortCut = 0;
Integer DBGridEhIncSearchTimeOut = 0;
// The colour is baked into an indicator image when the list is built. A change made later reaches
// that image only through BuildSearchArrowIndicatorImageEh or a full reload of the lists.
TColor DBGridEhInplaceSearchColor = clNone;
TColor DBGridEhInplaceSearchTextColor = clNone;

namespace {
// Layouts name these classes before any grid is made.
const bool DBGridEhUnitRegistered = [] {
  // Runs during static initialisation, so it does not wait for InitDBGridEhUnit; the constant
  // exists only to have an initialiser that makes the call.
  RegisterClasses({TDBGridEh::StaticClass(), TRowDetailPanelControlEh::StaticClass()});
  return true;
}();

// Number of InitDBGridEhUnit calls not yet matched by FinalizeDBGridEhUnit. The image list getters
// read it too: at zero they do not build a missing list and return null.
Integer UnitInitCount = 0;
// These three are made on demand by their getters as well as by InitDBGridEhUnit, and released by
// the last FinalizeDBGridEhUnit. A pointer taken from a getter must not outlive that call.
std::unique_ptr<TColCellParamsEh> RowHeightParams;
std::unique_ptr<TColCellParamsEh> TextValueParams;
std::unique_ptr<TFont> SortMarkerFont;
// Plain pointers, not static owners: the lists hold images of the application object's time and are freed with
// the unit or when the application object goes (FreeGridImageListsEh), never by the exit's static destructors.
TCustomImageList* IndicatorImages = nullptr;
// Image order: 0 and 1 are the flat down and up triangles, 2 the drop-down mark, 3 and 4 the
// classic down and up triangles.
TCustomImageList* SortMarkerImages = nullptr;

// ---- the unit's bitmap resources ----------------------------------------------------------------------------
// Pixel rows and columns, ends included.
void HLine(TCanvas* C, Integer X1, Integer X2, Integer Y, TColor Color) {
  // FillRect leaves out the right and bottom edges, hence the + 1 on both: X1 = 1, X2 = 8 fills
  // eight pixels. The brush keeps Color afterwards, so a caller that goes on filling must set its
  // own.
  C->Brush()->SetColor(Color);
  C->FillRect(TRect(X1, Y, X2 + 1, Y + 1));
}
void VLine(TCanvas* C, Integer X, Integer Y1, Integer Y2, TColor Color) {
  C->Brush()->SetColor(Color);
  C->FillRect(TRect(X, Y1, X + 1, Y2 + 1));
}
// Sizes the bitmap and floods it with Background, which later serves as the mask colour, so it
// must differ from the colours of the glyph's visible parts. The returned canvas belongs to B and
// is usable only while B lives.
TCanvas* Start(TBitmap* B, Integer W, Integer H, TColor Background) {
  B->SetSize(W, H);
  TCanvas* C = B->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Background);
  C->FillRect(TRect(0, 0, W, H));
  return C;
}

// The current-row arrow: a triangle pointing right, 5 wide and 9 high, its tip at (5, 5). Outlined draws its
// edges in Edge and its inside in Fill.
void Arrow(TCanvas* C, Integer Left, TColor Edge, TColor Fill, bool Outlined) {
  // Each column is one pixel shorter at both ends than the one before: rows 1 to 9, then 2 to 8,
  // down to row 5 alone. In the outlined form the middle three columns are filled first and their
  // end pixels then painted over in Edge, so that order matters; the first column and the tip are
  // solid Edge.
  for (Integer I = 0; I < 5; ++I) {
    const Integer X = Left + I, Y1 = 1 + I, Y2 = 9 - I;
    VLine(C, X, Y1, Y2, Outlined && I > 0 && I < 4 ? Fill : Edge);
    if (Outlined && I > 0 && I < 4) {
      HLine(C, X, X, Y1, Edge);
      HLine(C, X, X, Y2, Edge);
    }
  }
}

// Sort triangles, 8 wide at the base and 5 high: Down puts the base at the top.
void SortTriangle(TCanvas* C, bool Down, TColor Color) {
  // Each row loses a pixel at both ends on the way to the tip. With Down, row 2 covers x 1 to 8,
  // row 3 covers 2 to 7, row 4 covers 3 to 6 and row 5 covers 4 to 5; without it the rows run
  // upwards from row 6.
  for (Integer I = 0; I < 5; ++I) HLine(C, 1 + I, 8 - I, Down ? 2 + I : 6 - I, Color);
}

// The raised classic marker: its shadow side dark, its lit side white.
void ClassicTriangle(TCanvas* C, bool Down) {
  // Only the outline is drawn; the inside keeps the background colour and so turns transparent
  // with it. The sides move in one pixel for every two rows. With Down, the base is row 1, the
  // left side takes x = 2 in rows 2 and 3, x = 3 in rows 4 and 5, x = 4 in rows 6 and 7, and the
  // tip is row 8. Up mirrors this from row 7 to row 0, which just fits the 9-pixel bitmap.
  const Integer Base = Down ? 1 : 7, Step = Down ? 1 : -1;
  HLine(C, 1, 8, Base, Down ? clGray : clWhite);
  for (Integer I = 1; I < 4; ++I) {
    const Integer Y = Base + Step * 2 * I;
    // Y - Step is the row nearer the base. It lies above Y when Down and below it otherwise, so
    // min and max put the ends in the order VLine needs; reversed ends would give it no proper
    // rectangle to fill.
    VLine(C, 1 + I, std::min(Y, Y - Step), std::max(Y, Y - Step), clGray);
    VLine(C, 8 - I, std::min(Y, Y - Step), std::max(Y, Y - Step), clWhite);
  }
  HLine(C, 4, 4, Base + Step * 7, clGray);
  HLine(C, 5, 5, Base + Step * 7, clWhite);
}
}  // namespace

namespace {
// Black blocks of the glyphs drawn on white: left, top, right, bottom, ends included.
struct TBlock {
  Integer X1, Y1, X2, Y2;
};
// The initializer_list does not own its blocks. They last as long as the table below because that
// is a namespace-scope object initialised in place; a glyph made in a function and returned by
// value would refer to blocks that are gone.
struct TBlockGlyph {
  const char* Name;
  Integer Width, Height;
  std::initializer_list<TBlock> Blocks;
};
// Names must be in upper case, because the lookup converts the requested name before comparing.
// Glyphs that go into one image list need the same size: 6 by 11 for the indicators, 10 by 9 for
// the drop-down mark among the sort markers.
const TBlockGlyph BlockGlyphs[] = {
    // An I-beam.
    {"DBEDITEH", 6, 11, {{1, 1, 4, 1}, {1, 9, 4, 9}, {2, 2, 3, 8}}},
    // An asterisk.
    {"DBINSERTEH",
     6,
     11,
     {{1, 5, 5, 5}, {3, 3, 3, 7}, {1, 3, 1, 3}, {2, 4, 2, 4}, {4, 6, 4, 6}, {5, 7, 5, 7}, {5, 3, 5, 3}, {4, 4, 4, 4},
      {2, 6, 2, 6}, {1, 7, 1, 7}}},
    {"DBMULTIDOTEH", 6, 11, {{2, 4, 3, 4}, {1, 5, 4, 6}, {2, 7, 3, 7}}},
    // A small arrow before a dot.
    {"DBMULTIARROWEH", 6, 11, {{0, 3, 0, 7}, {1, 4, 1, 6}, {2, 5, 2, 5}, {4, 5, 5, 6}}},
    {"DROPDOWNEH", 10, 9, {{2, 3, 7, 3}, {3, 4, 6, 4}, {4, 5, 5, 5}}},
};
}  // namespace

// Draws the named glyph into Bitmap, replacing its size and content. The name is matched without
// regard to case. An unknown name returns false and leaves Bitmap as it was.
bool LoadGridBitmapResourceEh(TBitmap* Bitmap, const String& Name) {
  const String N = Name.toUpper();
  for (const TBlockGlyph& G : BlockGlyphs)
    if (N == QLatin1String(G.Name)) {
      TCanvas* C = Start(Bitmap, G.Width, G.Height, clWhite);
      C->Brush()->SetColor(clBlack);
      // The blocks' ends are included while FillRect stops short of them, so {1, 1, 4, 1} becomes
      // the rectangle (1, 1, 5, 2), four pixels wide and one high.
      for (const TBlock& B : G.Blocks) C->FillRect(TRect(B.X1, B.Y1, B.X2 + 1, B.Y2 + 1));
      return true;
    }
  // The background differs with the glyph's own colours. Plain black shapes can stand on white,
  // but the outlined arrow and the classic triangles contain white that has to survive masking, so
  // they stand on teal and fuchsia. A caller that masks one of these bitmaps must pass the
  // matching colour.
  if (N == "DBGARROWEH")
    Arrow(Start(Bitmap, 6, 11, clWhite), 1, clBlack, clBlack, false);
  else if (N == "DBGARROWEHW")
    Arrow(Start(Bitmap, 6, 11, clTeal), 1, clBlack, clWhite, true);
  else if (N == "DBSMDOWNEH" || N == "DBSMUPEH")
    SortTriangle(Start(Bitmap, 10, 9, clFuchsia), N == "DBSMDOWNEH", clGray);
  else if (N == "DBSMDOWNEH_1" || N == "DBSMUPEH_1")
    ClassicTriangle(Start(Bitmap, 10, 9, clFuchsia), N == "DBSMDOWNEH_1");
  else
    return false;
  return true;
}

namespace {
// Adds a bitmap resource; an empty list takes the bitmap's size first.
void AddResource(TCustomImageList*& List, const char* Name, TColor MaskColor) {
  TBitmap B;
  LoadGridBitmapResourceEh(&B, QString::fromLatin1(Name));
  // List is a reference to the caller's pointer, so the new list lands directly in IndicatorImages
  // or SortMarkerImages. The first glyph fixes the image size for those added after it.
  if (!List) List = new TCustomImageList(B.Width(), B.Height());
  // Pixels of MaskColor become transparent, so it must be the background the glyph was drawn on.
  List->AddMasked(&B, MaskColor);
}
}  // namespace

// Lists freed with an application object are built again for the next one.
TCustomImageList* GridIndicatorImagesEh() {
  // Can still return null, namely before the first InitDBGridEhUnit or after the last
  // FinalizeDBGridEhUnit. The unit owns the list and a reload replaces it, so ask for it again
  // instead of keeping the pointer.
  if (!IndicatorImages && UnitInitCount > 0) LoadGridImageListsEh();
  return IndicatorImages;
}
TCustomImageList* GridSortMarkerImagesEh() {
  // The reload builds both lists, not just the missing one, so an indicator list that still stands
  // is replaced along with it.
  if (!SortMarkerImages && UnitInitCount > 0) LoadGridImageListsEh();
  return SortMarkerImages;
}

// Setting the pointers to null makes a repeated call harmless, which matters because a reload, the
// unit's end and the application's exit all come here. It is also the sign by which the getters
// know that a list has to be built again.
void FreeGridImageListsEh() {
  delete IndicatorImages;
  IndicatorImages = nullptr;
  delete SortMarkerImages;
  SortMarkerImages = nullptr;
}

// Starts from empty lists, since AddResource appends and a second load would otherwise double the
// images. The order of the calls below fixes the image indices, so a new glyph put in the middle
// shifts those behind it.
void LoadGridImageListsEh() {
  FreeGridImageListsEh();
  // These take indices 0 to 4 of the indicator list; the outlined arrow that follows gets 5 and
  // the search arrow 6.
  for (const char* N : {"DBGARROWEH", "DBEDITEH", "DBINSERTEH", "DBMULTIDOTEH", "DBMULTIARROWEH"})
    AddResource(IndicatorImages, N, clWhite);
  AddResource(IndicatorImages, "DBGARROWEHW", clTeal);
  // Must come after the six images above: it appends, and later replaces, the image at index 6.
  BuildSearchArrowIndicatorImageEh();
  AddResource(SortMarkerImages, "DBSMDOWNEH", clFuchsia);
  AddResource(SortMarkerImages, "DBSMUPEH", clFuchsia);
  AddResource(SortMarkerImages, "DROPDOWNEH", clWhite);
  AddResource(SortMarkerImages, "DBSMDOWNEH_1", clFuchsia);
  AddResource(SortMarkerImages, "DBSMUPEH_1", clFuchsia);
  // Every load registers the callback, so lists built again for a later application object are
  // released with that one too. Running it more than once does no damage, as the pointers are null
  // after the first run.
  controls_detail::AtApplicationExit(FreeGridImageListsEh);
}

// Makes the search-mode arrow by filling the inside of the outlined arrow with the search colour.
// It can be called again after a colour change and then replaces the earlier image; without an
// indicator list it does nothing.
void BuildSearchArrowIndicatorImageEh() {
  if (!IndicatorImages) return;
  TBitmap B;
  LoadGridBitmapResourceEh(&B, QStringLiteral("DBGARROWEHW"));
  // Teal is the image's own mask colour, so a teal search colour is taken a shade darker.
  const TColor Back = DBGridEhInplaceSearchColor == clTeal ? TColor(0x7F7F00) : DBGridEhInplaceSearchColor;
  TCustomImageList Single(B.Width(), B.Height());
  // Two maskings follow each other. Here white is the mask, so the arrow's inside becomes
  // transparent and GetBitmap renders it over Back, while the teal surroundings stay opaque. The
  // result then goes into the indicator list with teal as the mask, which leaves a black outline
  // filled with the search colour.
  Single.SetBkColor(Back);
  Single.AddMasked(&B, clWhite);
  Single.GetBitmap(0, &B);
  // On the first build the list holds six images and the new one becomes index 6. On a rebuild it
  // holds seven, so the old one is removed first and the new one gets index 6 again. This holds
  // only while the search arrow is the last image.
  if (IndicatorImages->Count() >= 7) IndicatorImages->Delete(6);
  IndicatorImages->AddMasked(&B, clTeal);
}

TFont* DBGridEhSortMarkerFont() {
  if (!SortMarkerFont) {
    SortMarkerFont = std::make_unique<TFont>();
    SortMarkerFont->SetName("Arial");
    TBitmap Marker;
    LoadGridBitmapResourceEh(&Marker, QStringLiteral("DBSMDOWNEH"));
    // The size follows the sort marker: its bitmap is 9 pixels high, which gives 1 - 9 = -8. A
    // negative height sets the height of the characters themselves, without the internal leading.
    SortMarkerFont->SetHeight(1 - Marker.Height());
  }
  return SortMarkerFont.get();
}

// Only the call that raises the count from zero does the work; later ones just count. Each call
// needs its own FinalizeDBGridEhUnit, or the shared objects stay.
void InitDBGridEhUnit() {
  if (UnitInitCount++ > 0) return;
  TCustomStyleEngine::RegisterStyleHook(TRowDetailPanelControlEh::StaticClass(),
                                        &CreateStyleHook<TScrollBoxStyleHook>);
  RegisterStoragePropertyInterceptor(TColumnEh::StaticClass(), TColumnEhPropertyInterceptor::StaticClass());
  RegisterStoragePropertyInterceptor(TDBGridColumnsEh::StaticClass(), TColumnsEhPropertyInterceptor::StaticClass());
  DBGridEhDefaultStyle();
  DBGridEhSortMarkerFont();
  const TShiftState Ctrl{ssCtrl};
  DBGridEhIncSearchShortCut = ShortCut(Word('F'), Ctrl);
  DBGridEhIncSearchNextShortCut = ShortCut(VK_RETURN, Ctrl);
  DBGridEhIncSearchPriorShortCut = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
  DBGridEhPrevRecordValueShortCut = ShortCut(222, Ctrl);
  // The same key as DBGridEhIncSearchShortCut, so the shortcut value alone cannot tell the two
  // commands apart.
  DBGridEhFindDialogShortCut = ShortCut(Word('F'), Ctrl);
  DBGridEhTitleFilterShortCut = ShortCut(Word('T'), Ctrl);
  DBGridEhIncSearchTimeOut = 1500;
  // Has to be set before LoadGridImageListsEh below, which paints the search arrow in this colour.
  DBGridEhInplaceSearchColor = clYellow;
  DBGridEhInplaceSearchTextColor = clBlack;
  LoadGridImageListsEh();
  RowHeightParams = std::make_unique<TColCellParamsEh>();
  RegisterClass(TRowDetailPanelControlEh::StaticClass());
  TextValueParams = std::make_unique<TColCellParamsEh>();
}

// A call without a matching InitDBGridEhUnit returns at once and leaves the count at zero instead
// of taking it negative. With two users, the first call only lowers the count from 2 to 1 and the
// second one tears down.
void FinalizeDBGridEhUnit() {
  if (UnitInitCount == 0 || --UnitInitCount > 0) return;
  // The count is already zero here, so a getter called during the rest of the teardown does not
  // bring the lists back.
  FreeGridImageListsEh();
  RowHeightParams.reset();
  TextValueParams.reset();
  SortMarkerFont.reset();
  FreeDBGridEhRes();
  // Each pair of classes must be the one registered in InitDBGridEhUnit; an interceptor added
  // there needs its counterpart here.
  UnregisterStoragePropertyInterceptor(TColumnEh::StaticClass(), TColumnEhPropertyInterceptor::StaticClass());
  UnregisterStoragePropertyInterceptor(TDBGridColumnsEh::StaticClass(),
                                       TColumnsEhPropertyInterceptor::StaticClass());
  TCustomStyleEngine::UnRegisterStyleHook(TRowDetailPanelControlEh::StaticClass(),
                                          &CreateStyleHook<TScrollBoxStyleHook>);
}

// Returns one shared object and makes it if needed, so the result is not null even before the unit
// is initialised. Values left by one user are still there for the next, and a nested use
// overwrites those of the outer one.
TColCellParamsEh* DBGridEhRowHeightCellParams() {
  if (!RowHeightParams) RowHeightParams = std::make_unique<TColCellParamsEh>();
  return RowHeightParams.get();
}

// A separate object from the row-height one, so that filling one set of parameters does not
// disturb the other. The same sharing rules hold.
TColCellParamsEh* DBGridEhTextValueCellParams() {
  if (!TextValueParams) TextValueParams = std::make_unique<TColCellParamsEh>();
  return TextValueParams.get();
}

// ---- interceptors ---------------------------------------------------------------------------------------------
void TColumnEhPropertyInterceptor::SetWidth(Integer Value) {
  // A target of another class is ignored. A column without a grid takes the last branch and gets
  // the plain width.
  auto* C = dynamic_cast<TColumnEh*>(Target());
  if (!C) return;
  TCustomDBGridEh* G = C->GetGrid();
  // Under automatic fitting a stored width is the weight the next fit scales from.
  if (G && G->AutoFitColWidths())
    C->SetInitWidth(Value);
  else
    C->SetWidth(Value);
}

// Lists the field names in the columns' present order, each in quotes, so that a name with a space
// or comma stays one item when SetColumnsIndex splits the text. Columns ID and UNIT PRICE give
// "ID","UNIT PRICE"; no columns, or a target of another class, give an empty string.
String TColumnsEhPropertyInterceptor::GetColumnsIndex() const {
  auto* Cols = dynamic_cast<TDBGridColumnsEh*>(Target());
  if (!Cols) return String();
  String S;
  for (Integer I = 0; I < Cols->Count(); ++I) {
    if (I > 0) S += ",";
    S += "\"" + Cols->Items(I)->FieldName() + "\"";
  }
  return S;
}

// Moves the named columns to the front in the order of the names; those not named follow. A name
// without a column is skipped and uses up no position. With columns A, B, C, D and the names D, X,
// B, D goes to 0 (D, A, B, C), X finds nothing and B goes to 1, which leaves D, B, A, C.
void TColumnsEhPropertyInterceptor::SetColumnsIndex(const String& Value) {
  ColumnsIndex = Value;
  auto* Cols = dynamic_cast<TDBGridColumnsEh*>(Target());
  if (!Cols) return;
  TStringList Names;
  Names.SetCommaText(Value);
  // Brackets the moves into one update of the collection. The guard calls EndUpdate on an
  // exception too, so the collection cannot be left locked.
  Cols->BeginUpdate();
  auto End = ScopeGuard([&] { Cols->EndUpdate(); });
  Integer Pos = 0;
  for (Integer I = 0; I < Names.Count(); ++I) {
    for (Integer J = 0; J < Cols->Count(); ++J)
      if (AnsiCompareStrEh(Cols->Items(J)->FieldName(), Names.Strings(I)) == 0) {
        // Pos counts matches, and a repeated name can give more matches than there are columns, so
        // it is capped at the last index. The qualified call runs the base collection item's
        // version even where the column class has its own.
        Cols->Items(J)->TCollectionItem::SetIndex(std::min(Pos, Cols->Count() - 1));
        ++Pos;
        break;
      }
  }
}

PUBLISHED_BEGIN(TColumnEhPropertyInterceptor)
  PUBLISH_PROPERTY(Width, &TColumnEhPropertyInterceptor::Width, &TColumnEhPropertyInterceptor::SetWidth)
      .Stored(false);
PUBLISHED_END

PUBLISHED_BEGIN(TColumnsEhPropertyInterceptor)
  PUBLISH_PROPERTY(ColumnsIndex, &TColumnsEhPropertyInterceptor::GetColumnsIndex,
                   &TColumnsEhPropertyInterceptor::SetColumnsIndex);
PUBLISHED_END

// ---- published interface --------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TRowDetailPanelEh)
  PUBLISH_PROPERTY(Active, &TRowDetailPanelEh::Active, &TRowDetailPanelEh::SetActive).Default(false);
  // A default is the value streaming leaves out, so it has to equal what a newly made panel holds.
  // If the two differed, a panel saved with the default value would come back with the
  // constructor's.
  PUBLISH_PROPERTY(Width, &TRowDetailPanelEh::Width, &TRowDetailPanelEh::SetWidth).Default(0);
  PUBLISH_PROPERTY(Height, &TRowDetailPanelEh::Height, &TRowDetailPanelEh::SetHeight).Default(120);
  PUBLISH_PROPERTY(ActiveControl, &TRowDetailPanelEh::ActiveControl, &TRowDetailPanelEh::SetActiveControl);
  PUBLISH_PROPERTY(BevelEdges, &TRowDetailPanelEh::BevelEdges, &TRowDetailPanelEh::SetBevelEdges)
      .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
  PUBLISH_PROPERTY(BevelInner, &TRowDetailPanelEh::BevelInner, &TRowDetailPanelEh::SetBevelInner).Default(bvRaised);
  PUBLISH_PROPERTY(BevelOuter, &TRowDetailPanelEh::BevelOuter, &TRowDetailPanelEh::SetBevelOuter).Default(bvLowered);
  PUBLISH_PROPERTY(BevelKind, &TRowDetailPanelEh::BevelKind, &TRowDetailPanelEh::SetBevelKind).Default(bkNone);
  PUBLISH_PROPERTY(BevelWidth, &TRowDetailPanelEh::BevelWidth, &TRowDetailPanelEh::SetBevelWidth).Default(1);
  PUBLISH_PROPERTY(BorderStyle, &TRowDetailPanelEh::BorderStyle, &TRowDetailPanelEh::SetBorderStyle)
      .Default(bsSingle);
  // Has no fixed default: IsColorStored decides for each panel whether the colour is written.
  PUBLISH_PROPERTY(Color, &TRowDetailPanelEh::Color, &TRowDetailPanelEh::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TRowDetailPanelEh::IsColorStored);
  PUBLISH_PROPERTY(ParentColor, &TRowDetailPanelEh::ParentColor, &TRowDetailPanelEh::SetParentColor).Default(false);
  PUBLISH_PROPERTY(ParentPopupMenu, &TRowDetailPanelEh::ParentPopupMenu, &TRowDetailPanelEh::SetParentPopupMenu)
      .Default(true);
  PUBLISH_PROPERTY(VertSizing, &TRowDetailPanelEh::VertSizing, &TRowDetailPanelEh::SetVertSizing).Default(false);
  PUBLISH_PROPERTY(MinHeight, &TRowDetailPanelEh::MinHeight, &TRowDetailPanelEh::SetMinHeight).Default(1);
  PUBLISH_PROPERTY(MaxHeight, &TRowDetailPanelEh::MaxHeight, &TRowDetailPanelEh::SetMaxHeight).Default(0);
  PUBLISH_PROPERTY(SizingBarBeveled, &TRowDetailPanelEh::SizingBarBeveled, &TRowDetailPanelEh::SetSizingBarBeveled)
      .Default(true);
  PUBLISH_PROPERTY(SizingBarHeight, &TRowDetailPanelEh::SizingBarHeight, &TRowDetailPanelEh::SetSizingBarHeight)
      .Default(8);
PUBLISHED_END

namespace {
// These free functions stand in for member accessors in the published block below. They take the
// base class, so the same function serves for a TDBGridEh.
TDBGridOptions GetOptions(TCustomDBGridEh* G) { return G->Options(); }
TImeMode GetImeMode(TCustomDBGridEh* G) { return G->ImeMode(); }
void SetImeModeP(TCustomDBGridEh* G, TImeMode V) { G->SetImeMode(V); }
String GetImeName(TCustomDBGridEh* G) { return G->ImeName(); }
void SetImeNameP(TCustomDBGridEh* G, String V) { G->SetImeName(V); }
void SetOptionsP(TCustomDBGridEh* G, TDBGridOptions V) { G->SetOptions(V); }
// A row colour equal to the grid's own is not written, so a layout holds it only where it differs.
// The comparison uses the present Color, which means that changing Color can change whether this
// one is stored.
bool EvenRowColorStored(TCustomDBGridEh* G) { return G->EvenRowColor() != G->Color(); }
bool OddRowColorStored(TCustomDBGridEh* G) { return G->OddRowColor() != G->Color(); }
// This setter and the three after it copy the values into the object the grid already has. The
// grid does not take over V, which remains the caller's.
void SetSelectionDrawParamsP(TCustomDBGridEh* G, TGridSelectionDrawParamsEh* V) { G->SelectionDrawParams()->Assign(V); }
void SetHorzScrollBarP(TCustomDBGridEh* G, THorzDBGridEhScrollBar* V) { G->HorzScrollBar()->Assign(V); }
void SetVertScrollBarP(TCustomDBGridEh* G, TVertDBGridEhScrollBar* V) { G->VertScrollBar()->Assign(V); }
void SetBackgroundDataP(TCustomDBGridEh* G, TDBGridBackgroundDataEh* V) { G->BackgroundData()->Assign(V); }
// The images belong to TitleParams; this pair only gives them a second name on the grid. The
// property is published as not stored.
TCustomImageList* GetTitleImages(TCustomDBGridEh* G) { return G->TitleParams()->Images(); }
void SetTitleImagesP(TCustomDBGridEh* G, TCustomImageList* V) { G->TitleParams()->SetImages(V); }
TIncludeImageModulesEh GetIncludeImageModules(TCustomDBGridEh* G) { return G->IncludeImageModules(); }
void SetIncludeImageModulesP(TCustomDBGridEh* G, TIncludeImageModulesEh V) { G->SetIncludeImageModules(V); }
}  // namespace

namespace {
// The titles a data grid shows, for the tests' view of the texts each window shows.
const bool ShownColumnTitles = [] {
  // The cast is unchecked and relies on the callback being registered for TCustomDBGridEh.
  // Captions are appended, so texts already in the list stay.
  RegisterShownTexts(TCustomDBGridEh::StaticClass(), [](TControl* Control, QStringList& Texts) {
    auto* Grid = static_cast<TCustomDBGridEh*>(Control);
    // Without the title row no caption is on screen, so nothing is reported; likewise the loop
    // goes through the visible columns only.
    if (!Grid->Options().Contains(DBGridEh::dgTitles)) return;
    TColumnsEhList* Columns = Grid->VisibleColumns();
    for (Integer I = 0; I < Columns->Count(); ++I) Texts << Columns->Items(I)->Title()->Caption();
  });
  return true;
}();
}  // namespace

// Deliberately empty block for the base grid: the properties are listed for TDBGridEh, so another
// class derived from this one does not get them from here.
PUBLISHED_BEGIN(TCustomDBGridEh)
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridEh)
  PUBLISH_PROPERTY(PopupMenuParams, &TDBGridEh::PopupMenuParams, &TDBGridEh::SetPopupMenuParams);
  // The default is a whole set, and the value counts as default only if it matches exactly: a grid
  // that lacks just alopDeleteEh has its set written out.
  PUBLISH_PROPERTY(AllowedOperations, &TDBGridEh::AllowedOperations, &TDBGridEh::SetAllowedOperations)
      .Default(TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
  PUBLISH_PROPERTY(AllowedSelections, &TDBGridEh::AllowedSelections, &TDBGridEh::SetAllowedSelections)
      .Default(TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
  PUBLISH_PROPERTY(AutoFitColWidths, &TDBGridEh::AutoFitColWidths, &TDBGridEh::SetAutoFitColWidths).Default(false);
  PUBLISH_PROPERTY(Border, &TDBGridEh::Border, &TDBGridEh::SetBorder);
  PUBLISH_PROPERTY(BorderStyle, &TDBGridEh::BorderStyle, &TDBGridEh::SetBorderStyle).Default(bsSingle);
  PUBLISH_PROPERTY(ImeMode, &GetImeMode, &SetImeModeP).Default(imDontCare);
  PUBLISH_PROPERTY(ImeName, &GetImeName, &SetImeNameP);
  PUBLISH_PROPERTY(IncludeImageModules, &GetIncludeImageModules, &SetIncludeImageModulesP)
      .Default(TIncludeImageModulesEh{});
  PUBLISH_PROPERTY(ColumnDefValues, &TDBGridEh::ColumnDefValues, &TDBGridEh::SetColumnDefValues);
  PUBLISH_PROPERTY(ContraColCount, &TDBGridEh::ContraColCountProp, &TDBGridEh::SetContraColCountProp).Default(0);
  PUBLISH_PROPERTY(DataSource, &TDBGridEh::DataSource, &TDBGridEh::SetDataSource);
  PUBLISH_PROPERTY(DefaultDrawing, &TDBGridEh::DefaultDrawing, &TDBGridEh::SetDefaultDrawing).Default(true);
  PUBLISH_PROPERTY(DrawGraphicData, &TDBGridEh::DrawGraphicData, &TDBGridEh::SetDrawGraphicData).Default(false);
  PUBLISH_PROPERTY(DrawMemoText, &TDBGridEh::DrawMemoText, &TDBGridEh::SetDrawMemoText).Default(false);
  PUBLISH_PROPERTY(DynProps, &TDBGridEh::DynProps, &TDBGridEh::SetDynProps);
  PUBLISH_PROPERTY(EditActions, &TDBGridEh::EditActions, &TDBGridEh::SetEditActions).Default(TGridEditActionsEh{});
  // Both row colours use a function in place of a fixed default, because the value they are
  // compared with is the grid's current colour.
  PUBLISH_PROPERTY(EvenRowColor, &TDBGridEh::EvenRowColor, &TDBGridEh::SetEvenRowColor)
      .Type(TColorTypeInfo())
      .Stored(&EvenRowColorStored);
  PUBLISH_PROPERTY(OddRowColor, &TDBGridEh::OddRowColor, &TDBGridEh::SetOddRowColor)
      .Type(TColorTypeInfo())
      .Stored(&OddRowColorStored);
  PUBLISH_PROPERTY(FixedColor, &TDBGridEh::FixedColor, &TDBGridEh::SetFixedColor)
      .Type(TColorTypeInfo())
      .Default(clBtnFace);
  PUBLISH_PROPERTY(Flat, &TDBGridEh::Flat, &TDBGridEh::SetFlat).Default(false);
  PUBLISH_PROPERTY(FooterFont, &TDBGridEh::FooterFont, &TDBGridEh::SetFooterFont).Stored(false);
  PUBLISH_PROPERTY(FooterRowCount, &TDBGridEh::FooterRowCount, &TDBGridEh::SetFooterRowCount).Default(0);
  PUBLISH_PROPERTY(FooterParams, &TDBGridEh::FooterParams, &TDBGridEh::SetFooterParams);
  PUBLISH_PROPERTY(SumList, &TDBGridEh::SumList, &TDBGridEh::SetSumList);
  PUBLISH_PROPERTY(FrozenCols, &TDBGridEh::FrozenCols, &TDBGridEh::SetFrozenCols).Default(0);
  PUBLISH_PROPERTY(GridLineParams, &TDBGridEh::GridLineParams, &TDBGridEh::SetGridLineParams);
  PUBLISH_PROPERTY(HorzScrollBar, &TDBGridEh::HorzScrollBar, &SetHorzScrollBarP);
  PUBLISH_PROPERTY(VertScrollBar, &TDBGridEh::VertScrollBar, &SetVertScrollBarP);
  PUBLISH_PROPERTY(IndicatorOptions, &TDBGridEh::IndicatorOptions, &TDBGridEh::SetIndicatorOptions)
      .Default(TDBGridEhIndicatorOptions{gioShowRowIndicatorEh});
  PUBLISH_PROPERTY(IndicatorParams, &TDBGridEh::IndicatorParams, &TDBGridEh::SetIndicatorParams);
  PUBLISH_PROPERTY(IndicatorTitle, &TDBGridEh::IndicatorTitle, &TDBGridEh::SetIndicatorTitle);
  PUBLISH_PROPERTY(MinAutoFitWidth, &TDBGridEh::MinAutoFitWidth, &TDBGridEh::SetMinAutoFitWidth).Default(0);
  PUBLISH_PROPERTY(EmptyDataInfo, &TDBGridEh::EmptyDataInfo, &TDBGridEh::SetEmptyDataInfo);
  PUBLISH_PROPERTY(BackgroundData, &TDBGridEh::BackgroundData, &SetBackgroundDataP);
  // Must stay equal to the set a new grid starts with. An option added there but not here would
  // make untouched grids write the property, and one saved with exactly this set would load with
  // the extra option.
  PUBLISH_PROPERTY(Options, &GetOptions, &SetOptionsP)
      .Default(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                              dgConfirmDelete, dgCancelOnExit});
  PUBLISH_PROPERTY(OptionsEh, &TDBGridEh::OptionsEh, &TDBGridEh::SetOptionsEh)
      .Default(TDBGridEhOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind, dghColumnResize,
                                dghColumnMove, dghExtendVertLines});
  PUBLISH_PROPERTY(ReadOnly, &TDBGridEh::ReadOnly, &TDBGridEh::SetReadOnly).Default(false);
  PUBLISH_PROPERTY(RowDetailPanel, &TDBGridEh::RowDetailPanel, &TDBGridEh::SetRowDetailPanel);
  PUBLISH_PROPERTY(STFilter, &TDBGridEh::STFilter, &TDBGridEh::SetSTFilter);
  PUBLISH_PROPERTY(RowHeight, &TDBGridEh::RowHeight, &TDBGridEh::SetRowHeight).Default(0);
  PUBLISH_PROPERTY(RowPanel, &TDBGridEh::RowPanel, &TDBGridEh::SetRowPanel);
  PUBLISH_PROPERTY(RowLines, &TDBGridEh::RowLines, &TDBGridEh::SetRowLines).Default(0);
  PUBLISH_PROPERTY(RowSizingAllowed, &TDBGridEh::RowSizingAllowed, &TDBGridEh::SetRowSizingAllowed).Default(false);
  PUBLISH_PROPERTY(SelectionDrawParams, &TDBGridEh::SelectionDrawParams, &SetSelectionDrawParamsP);
  PUBLISH_PROPERTY(EditButtonsShowOptions, &TDBGridEh::EditButtonsShowOptions, &TDBGridEh::SetEditButtonsShowOptions)
      .Default(TEditButtonsShowOptionsEh{});
  PUBLISH_PROPERTY(SortLocal, &TDBGridEh::SortLocal, &TDBGridEh::SetSortLocal).Default(false);
  PUBLISH_PROPERTY(TitleFont, &TDBGridEh::TitleFont, &TDBGridEh::SetTitleFont).Stored(false);
  PUBLISH_PROPERTY(TitleImages, &GetTitleImages, &SetTitleImagesP).Stored(false);
  PUBLISH_PROPERTY(TitleParams, &TDBGridEh::TitleParams, &TDBGridEh::SetTitleParams);
  PUBLISH_PROPERTY(TreeViewParams, &TDBGridEh::TreeViewParams, &TDBGridEh::SetTreeViewParams);
  // Layouts refer to events, like properties, by the published name, so renaming one breaks the
  // layouts that already assign it.
  PUBLISH_EVENT(OnActiveGroupingStructChanged);
  PUBLISH_EVENT(OnAdvDrawDataCell);
  PUBLISH_EVENT(OnApplyFilter);
  PUBLISH_EVENT(OnBuildIndicatorTitleMenu);
  PUBLISH_EVENT(OnCellClick);
  PUBLISH_EVENT(OnCellMouseClick);
  PUBLISH_EVENT(OnCheckButton);
  PUBLISH_EVENT(OnCheckRowHaveDetailPanel);
  PUBLISH_EVENT(OnColEnter);
  PUBLISH_EVENT(OnColExit);
  PUBLISH_EVENT(OnColumnMoved);
  PUBLISH_EVENT(OnColWidthsChanged);
  PUBLISH_EVENT(OnDataGroupFooterAggregateValue);
  PUBLISH_EVENT(OnDataGroupFooterFinalizeValue);
  PUBLISH_EVENT(OnDataGroupFooterToDisplayText);
  PUBLISH_EVENT(OnDataGroupGetRowText);
  PUBLISH_EVENT(OnDataGroupGetRowParams);
  PUBLISH_EVENT(OnDataGroupGetFooterParams);
  PUBLISH_EVENT(OnDrawColumnCell);
  PUBLISH_EVENT(OnDrawDataCell);
  PUBLISH_EVENT(OnDrawFooterCell);
  PUBLISH_EVENT(OnDataHintShow);
  PUBLISH_EVENT(OnDrawTitleCell);
  PUBLISH_EVENT(OnEditButtonClick);
  PUBLISH_EVENT(OnFillSTFilterListValues);
  PUBLISH_EVENT(OnGetBtnParams);
  PUBLISH_EVENT(OnGetCellParams);
  PUBLISH_EVENT(OnGetFooterParams);
  PUBLISH_EVENT(OnGetRowHeight);
  PUBLISH_EVENT(OnGetTitleParams);
  PUBLISH_EVENT(OnIndicatorTitleMouseDown);
  PUBLISH_EVENT(OnMoveRecords);
  PUBLISH_EVENT(OnNavigatorPanelButtonClick);
  PUBLISH_EVENT(OnSelectionChanged);
  PUBLISH_EVENT(OnHintShowPause);
  PUBLISH_EVENT(OnRowDetailPanelHide);
  PUBLISH_EVENT(OnRowDetailPanelShow);
  PUBLISH_EVENT(OnSortMarkingChanged);
  PUBLISH_EVENT(OnSumListAfterRecalcAll);
  PUBLISH_EVENT(OnSumListRecalcAll);
  PUBLISH_EVENT(OnTitleBtnClick);
  PUBLISH_EVENT(OnTitleClick);
  PUBLISH_EVENT(OnSelectedRowsItemChanged);
PUBLISHED_END
