// RTF export: one table, the body built first so that the colour and font tables can precede it; and the
// title level grid of multi-line titles that the XML Spreadsheet export shares.
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/exchange/DBGridEhImpExp.h"
#include "grid/exchange/DBGridEhImpExpInternal.h"

// Turns the grid into an RTF document holding one table, and works out how multi-line titles merge
// across columns and levels. The row and cell methods write into a cache stream, and while they
// do, ColorIndex and FontIndex collect the colours and fonts in use. Only then can ExportToStream
// write the header with both tables, followed by the cached body. A row is written as a head with
// borders, shading and cell edges, then its cell texts, then a closing mark, in that order.
IMPLEMENT_CLASS(TDBGridEhExportAsRTF, TDBGridEhExport)

namespace {

// Pixels become twips, 1440 to the inch, by dividing by this value, so 48 pixels give 720.
constexpr Integer kLogPixelsX = 96;  // the grid canvas's logical resolution

// Backslash and braces are RTF syntax and get a backslash in front. Characters from 128 up are
// written as numbers, so the result stays within ASCII.
QByteArray EscapeRtf(const String& S) {
  QByteArray R;
  R.reserve(S.size() + 8);
  for (QChar c : S) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
      R += '\\';
      R += char(u);
    } else if (u >= 128) {
      R += "\\u" + QByteArray::number(int(u)) + "?";
    } else {
      R += char(u);
    }
  }
  return R;
}

}  // namespace

// ---- title level grid -------------------------------------------------------------------------------------
TTitleLevelsEh BuildTitleLevelsEh(TCustomDBGridEh* Grid, TColumnsEhList* Columns) {
  // Each column starts at its leaf node and climbs towards the root. Level 0 holds the leaves and
  // the last level the topmost titles. A node that covers several columns or levels is repeated in
  // each of those places, which GetTitleCellSpanEh relies on.
  TTitleExpArr Recs(size_t(Columns->Count()));
  for (Integer c = 0; c < Columns->Count(); ++c) {
    Recs[size_t(c)].PTLeafCol = Grid->LeafNode(Columns->Items(c)->Index());
    Recs[size_t(c)].Height = Recs[size_t(c)].PTLeafCol ? Recs[size_t(c)].PTLeafCol->Height() : 0;
  }
  TTitleLevelsEh Levels;
  if (Recs.empty()) return Levels;
  for (;;) {
    // Only the columns with the least height climb in a pass. Take leaf A of height 20 under group
    // G of height 20, beside leaf B of height 40. The first level is A, B; then A moves to G at
    // 40, and the second level is G, B. B thus spans both levels.
    Integer M = Recs[0].Height;
    for (const auto& R : Recs) M = std::min(M, R.Height);
    std::vector<TDBGridMultiTitleNodeEh*> Level;
    // The level is recorded before anything climbs, so it shows the nodes as they stood at height
    // M.
    for (const auto& R : Recs) Level.push_back(R.PTLeafCol);
    bool Moved = false;
    for (auto& R : Recs) {
      if (R.Height != M || !R.PTLeafCol) continue;
      // The root counts as a parent: the pass that reaches it moves, the next one does not.
      TDBGridMultiTitleNodeEh* P = R.PTLeafCol->Parent();
      if (!P) continue;
      R.PTLeafCol = P;
      R.Height += P->Height();
      Moved = true;
    }
    // The last pass finds just the root and moves nothing, so its level is dropped. The first
    // level is kept even when no node has a parent.
    if (Levels.empty() || Moved) Levels.push_back(std::move(Level));
    if (!Moved) break;
  }
  return Levels;
}

// Measures the block of equal nodes that starts at this cell, downwards for rows and to the right
// for columns, then blanks the rest of it. Callers must go from the top level down and from left
// to right, so that the first cell met is the block's top left corner. A blank cell gives 1 by 1.
void GetTitleCellSpanEh(TTitleLevelsEh& Levels, Integer Level, Integer Col, Integer& RowSpan, Integer& ColSpan) {
  RowSpan = 1;
  ColSpan = 1;
  TDBGridMultiTitleNodeEh* N = Levels[size_t(Level)][size_t(Col)];
  if (!N) return;
  for (Integer L = Level - 1; L >= 0 && Levels[size_t(L)][size_t(Col)] == N; --L) ++RowSpan;
  const Integer Width = Integer(Levels[size_t(Level)].size());
  for (Integer c = Col + 1; c < Width && Levels[size_t(Level)][size_t(c)] == N; ++c) ++ColSpan;
  // Only the corner keeps its node; the covered cells turn null, so a later visit does not write
  // the title again.
  for (Integer L = Level; L > Level - RowSpan; --L)
    for (Integer c = Col; c < Col + ColSpan; ++c)
      if (L != Level || c != Col) Levels[size_t(L)][size_t(c)] = nullptr;
}

// ---- RTF ----------------------------------------------------------------------------------------------------
TDBGridEhExportAsRTF::TDBGridEhExportAsRTF() = default;
TDBGridEhExportAsRTF::~TDBGridEhExportAsRTF() = default;

void TDBGridEhExportAsRTF::PutText(const char* S) { WriteToStreamEh(FCacheStream.get(), S, Int64(qstrlen(S))); }
void TDBGridEhExportAsRTF::PutText(const QByteArray& S) { WriteToStreamEh(FCacheStream.get(), S.constData(), S.size()); }

// Returns the colour's place in the table, adding it at first use. The position is the number the
// body refers to, so entries must not be sorted or removed during a run.
Integer TDBGridEhExportAsRTF::ColorIndex(TColor Color) {
  const Cardinal V = Cardinal(ColorToRGB(Color)) & 0xFFFFFF;
  const auto It = FColorIndexes.find(V);
  if (It != FColorIndexes.end()) return It->second;
  // Three characters for each part let ExportToStream cut the text apart at fixed places: white is
  // stored as 255255255, black as three zeros padded with blanks.
  const Integer I = ColorTblList->Add(QString::asprintf("%3u%3u%3u", V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF));
  FColorIndexes.emplace(V, I);
  return I;
}

Integer TDBGridEhExportAsRTF::FontIndex(const String& Name) {
  const auto It = FFontIndexes.find(Name);
  if (It != FFontIndexes.end()) return It->second;
  const Integer I = FontTblList->Add(Name);
  FFontIndexes.emplace(Name, I);
  return I;
}

String TDBGridEhExportAsRTF::CellMargin() const {
  return FDBGridEh->Flat() ? QStringLiteral("12") : QStringLiteral("24");
}

// Writes header and body to AStream in that order, though they are produced the other way round.
// The cache and both tables last for one run, and the guard releases them on an exception too.
void TDBGridEhExportAsRTF::ExportToStream(TStream* AStream, bool IsExportAll) {
  FCacheStream = std::make_unique<TMemoryStreamEh>();
  FCacheStream->SetHalfMemoryDelta(65536);
  ColorTblList = std::make_unique<TStringList>();
  FontTblList = std::make_unique<TStringList>();
  auto release = ScopeGuard([this] {
    FCacheStream.reset();
    ColorTblList.reset();
    FontTblList.reset();
    FColorIndexes.clear();
    FFontIndexes.clear();
  });
  // Black must come first, because the border code \brdrcf0 used in the row heads refers to entry
  // 0.
  ColorIndex(clBlack);
  ColorIndex(clWhite);
  ColorIndex(clBtnFace);
  // The inherited run calls the overridden row and cell methods, which fill the tables read below.
  TDBGridEhExport::ExportToStream(FCacheStream.get(), IsExportAll);
  FStream = AStream;
  // The brace opened here is not closed in the header; EndExport writes its partner at the end of
  // the body.
  QByteArray H = "{\\rtf0\\ansi\r\n{\\colortbl";
  for (Integer i = 0; i < ColorTblList->Count(); ++i) {
    const QByteArray E = ColorTblList->Strings(i).toLatin1();
    H += "\\red" + QByteArray::number(E.mid(0, 3).trimmed().toInt()) + "\\green" +
         QByteArray::number(E.mid(3, 3).trimmed().toInt()) + "\\blue" + QByteArray::number(E.mid(6, 3).trimmed().toInt()) +
         ";";
  }
  H += "}\r\n{\\fonttbl";
  for (Integer i = 0; i < FontTblList->Count(); ++i)
    H += "\\f" + QByteArray::number(i) + "\\fnil " + EscapeRtf(FontTblList->Strings(i)) + ";";
  H += "}\r\n";
  WriteToStreamEh(AStream, H.constData(), H.size());
  if (FCacheStream->Size() > 0) WriteToStreamEh(AStream, FCacheStream->Memory(), FCacheStream->Size());
}

void TDBGridEhExportAsRTF::EndExport() { PutText("}"); }

// Shading needs one entry per column, in column order. The group opened at the end stays open
// until the caller writes the row mark with its closing brace.
void TDBGridEhExportAsRTF::WriteRowHead(TColumnsEhList* Columns, const std::vector<TColor>& Shading) {
  QByteArray R = "\\trowd\\trgaph40\r\n";
  Integer Edge = 0;
  for (Integer i = 0; i < Columns->Count(); ++i) {
    for (const char* B : {"\\clbrdrl", "\\clbrdrt", "\\clbrdrb", "\\clbrdrr"})
      R += QByteArray(B) + "\\brdrs\\brdrcf0\r\n";
    // A cell is described by its right edge, not its width, so widths add up: columns of 96 and 48
    // pixels give 1440 and 2160.
    Edge += Integer(double(Columns->Items(i)->Width()) / kLogPixelsX * 1440);
    R += "\\clshdng10000\\clcfpat" + QByteArray::number(ColorIndex(Shading[size_t(i)])) + "\\cellx" +
         QByteArray::number(Edge) + "\r\n";
  }
  R += "{\\trrh0\r\n";
  PutText(R);
}

void TDBGridEhExportAsRTF::WriteCellText(TAlignment Alignment, const String& Margin, TFont* Font, TColor Background,
                                         const String& Text) {
  QByteArray R = "\\pard\\intbl{";
  R += Alignment == taRightJustify ? "\\qr" : Alignment == taCenter ? "\\qc" : "\\ql";
  if (!Margin.isEmpty()) R += "\\sb" + Margin.toLatin1() + "\\sa" + Margin.toLatin1();
  if (Font) {
    // RTF counts font sizes in half points, so 8 points are written as 16.
    R += "\\fs" + QByteArray::number(Font->Size() * 2);
    if (Font->Style().Contains(fsBold)) R += "\\b";
    if (Font->Style().Contains(fsItalic)) R += "\\i";
    if (Font->Style().Contains(fsStrikeOut)) R += "\\strike";
    if (Font->Style().Contains(fsUnderline)) R += "\\ul";
    // The blank after the last number ends the control word; without it a text starting with a
    // digit would be read as part of that number.
    R += "\\f" + QByteArray::number(FontIndex(Font->Name())) + "\\cf" + QByteArray::number(ColorIndex(Font->Color())) +
         "\\cb" + QByteArray::number(ColorIndex(Background)) + " ";
  }
  R += EscapeRtf(Text) + "\\cell}\r\n";
  PutText(R);
}

// The head states the shading of the whole row before any text, so the backgrounds are gathered in
// a pass of their own.
void TDBGridEhExportAsRTF::ExportDataRow(TColumnsEhList* Columns) {
  std::vector<TColor> Shading;
  TFont Scratch;
  for (Integer i = 0; i < Columns->Count(); ++i) {
    TColumnEh* C = Columns->Items(i);
    TColor Background = C->Color();
    if (FDBGridEh->OnGetCellParams) {
      // The handler may change the font it receives. It works on a copy, renewed for each column,
      // so the column's own font stays as it is.
      Scratch.Assign(C->Font());
      FDBGridEh->OnGetCellParams(FDBGridEh, C, &Scratch, Background, TGridDrawState());
    }
    Shading.push_back(Background);
  }
  WriteRowHead(Columns, Shading);
  TDBGridEhExport::ExportDataRow(Columns);
  PutText("\\pard\\intbl\\row}\r\n");
}

void TDBGridEhExportAsRTF::ExportDataCell(TColumnEh*, TColCellParamsEh* CellParams) {
  WriteCellText(CellParams->FAlignment, CellMargin(), CellParams->FFont, CellParams->FBackground, CellParams->FText);
}

void TDBGridEhExportAsRTF::ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo) {
  std::vector<TColor> Shading;
  TFont Scratch;
  for (Integer i = 0; i < Columns->Count(); ++i) {
    TColor Background;
    TAlignment Alignment;
    String Value;
    // Only the background is used from this pass; the font, alignment and value are filled in
    // because the call returns them together.
    PrepareFooterCell(Columns->Items(i), i, FooterNo, &Scratch, Background, Alignment, Value);
    Shading.push_back(Background);
  }
  WriteRowHead(Columns, Shading);
  TDBGridEhExport::ExportFooterRow(Columns, FooterNo);
  PutText("\\pard\\intbl\\row}\r\n");
}

void TDBGridEhExportAsRTF::ExportFooterCell(Integer, Integer, TColumnEh*, TFont* Font, TColor Background,
                                            TAlignment Alignment, const String& Value) {
  WriteCellText(Alignment, CellMargin(), Font, Background, Value);
}

void TDBGridEhExportAsRTF::ExportTitleRow(TColumnsEhList* Columns) {
  if (Columns->Count() == 0) return;
  if (FDBGridEh->IsUseMultiTitle()) {
    WriteMultiTitle(Columns);
    return;
  }
  std::vector<TColor> Shading;
  for (Integer i = 0; i < Columns->Count(); ++i) Shading.push_back(Columns->Items(i)->Title()->Color());
  WriteRowHead(Columns, Shading);
  for (Integer i = 0; i < Columns->Count(); ++i) {
    TColumnTitleEh* T = Columns->Items(i)->Title();
    WriteCellText(T->Alignment(), CellMargin(), T->Font(), T->Color(), T->Caption());
  }
  PutText("\\pard\\intbl\\row}\r\n");
}

// Writes the levels from the topmost down to the leaves. Merged titles are imitated: the text goes
// into one cell of the block, the others stay empty, and the borders inside the block are left
// out.
void TDBGridEhExportAsRTF::WriteMultiTitle(TColumnsEhList* Columns) {
  TTitleLevelsEh Levels = BuildTitleLevelsEh(FDBGridEh, Columns);
  const Integer NL = Integer(Levels.size()), NC = Columns->Count();
  // A title margin of 5 gives 37.5 twips, less 20 is 17.5, cut to 17. A margin of 0 would give
  // -20, which the absolute value turns into 20.
  const String Margin = QString::number(std::abs(Integer(double(FDBGridEh->VTitleMargin()) / 2 / kLogPixelsX * 1440 - 20)));
  enum { kL = 1, kT = 2, kB = 4, kR = 8 };
  // Holds the borders to leave out for each cell. It must outlive the level loop, since a block
  // found on an upper level also marks the cells below it.
  std::vector<std::vector<int>> Suppressed(size_t(NL), std::vector<int>(size_t(NC), 0));
  for (Integer L = NL - 1; L >= 0; --L) {
    struct CellOut {
      TDBGridMultiTitleNodeEh* Node;
    };
    std::vector<CellOut> Cells;
    QByteArray Head = "\\trowd\\trgaph40\r\n";
    Integer Edge = 0;
    for (Integer c = 0; c < NC; ++c) {
      TDBGridMultiTitleNodeEh* Node = Levels[size_t(L)][size_t(c)];
      if (Node) {
        Integer RowSpan, ColSpan;
        GetTitleCellSpanEh(Levels, L, c, RowSpan, ColSpan);
        for (Integer l = L; l > L - RowSpan; --l)
          for (Integer k = c; k < c + ColSpan; ++k) {
            // Only borders between two cells of the same block are marked, so the outline remains.
            // In a block two columns wide the left cell loses its right border and the right cell
            // its left one.
            int& S = Suppressed[size_t(l)][size_t(k)];
            if (k != c) S |= kL;
            if (k != c + ColSpan - 1) S |= kR;
            if (l != L) S |= kT;
            if (l != L - RowSpan + 1) S |= kB;
          }
      }
      Cells.push_back({Node});
      const int S = Suppressed[size_t(L)][size_t(c)];
      if (!(S & kL)) Head += "\\clbrdrl\\brdrs\\brdrcf0\r\n";
      if (!(S & kT)) Head += "\\clbrdrt\\brdrs\\brdrcf0\r\n";
      if (!(S & kB)) Head += "\\clbrdrb\\brdrs\\brdrcf0\r\n";
      if (!(S & kR)) Head += "\\clbrdrr\\brdrs\\brdrcf0\r\n";
      TColumnEh* Col = Columns->Items(c);
      const TColor Shade = L > 0 ? FDBGridEh->FixedColor() : Col->Title()->Color();
      Edge += Integer(double(Col->Width()) / kLogPixelsX * 1440);
      Head += "\\clshdng10000\\clcfpat" + QByteArray::number(ColorIndex(Shade)) + "\\cellx" + QByteArray::number(Edge) +
              "\r\n";
    }
    Head += "{\\trrh0\r\n";
    PutText(Head);
    for (Integer c = 0; c < NC; ++c) {
      TColumnEh* Col = Columns->Items(c);
      TFont* Font = L > 0 ? FDBGridEh->TitleFont() : Col->Title()->Font();
      const TColor Back = L > 0 ? FDBGridEh->FixedColor() : Col->Title()->Color();
      TDBGridMultiTitleNodeEh* Node = Cells[size_t(c)].Node;
      // The node was saved before the next level is handled; a covered cell has none and gets
      // empty text, but must still be written to keep the row's cell count.
      WriteCellText(taCenter, Node ? Margin : String(), Font, Back, Node ? Node->Text() : String());
    }
    PutText("\\pard\\intbl\\row}\r\n");
  }
}
