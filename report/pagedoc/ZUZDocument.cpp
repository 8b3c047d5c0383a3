// The page document: loading, the page model, hit tests, the text index and the view operations.
#include "report/pagedoc/ZUZDocument.h"

#include <cmath>

#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/pagedoc/QRXMLSFilt.h"
#include "report/pagedoc/ZUZBrowser.h"

// Keeps a paged report as an XML tree and serves a preview from it. Text, files and streams are
// parsed and then pass ReadHeader, and the document counts as loaded when both succeed. A running
// report instead starts from an empty document made by InitialiseDoc, and its pages are added
// through acceptPage. The view operations open a preview, publish it in the global
// CurrentXMLPreview for as long as they run, and clear that pointer before the preview is
// released. Hit tests and text search work on string lists whose attached objects belong to the
// document.
IMPLEMENT_CLASS(TPageItem, TObject)
IMPLEMENT_CLASS(THintItem, TObject)
IMPLEMENT_CLASS(TQRXMLPreviewInterface, TComponent)
IMPLEMENT_CLASS(TQRXDocument, TComponent)

TQRXMLPreviewInterfaceFactory XMLPreviewInterfaceClass = [] {
  // The null owner leaves the object to the caller: OpenPreview puts it in a unique_ptr, and a
  // component owner would be a second one to delete it.
  return static_cast<TQRXMLPreviewInterface*>(new TQRXMLStandardPreviewInterface(nullptr));
};
// Borrowed, not owned: OpenPreview sets it, the scope guards of the view operations clear it, and
// acceptPage and FinishReport test it for null because pages can also arrive with no preview open.
TQRXMLPreviewInterface* CurrentXMLPreview = nullptr;
// Shared by all documents, and set back to the screen's value whenever a document is constructed.
double DevicePixelsPerMM = ScreenPixelsPerMM;

namespace {
// The lists hold raw pointers and do not delete them. Clearing after the deletes leaves no entry
// pointing at a freed object, so the list can be filled again.
void FreeObjects(TStringList* L) {
  for (Integer I = 0; I < L->Count(); ++I) delete L->Objects(I);
  L->Clear();
}
}  // namespace

// Accepts a comma or a point as the decimal sign: "210,5" gives 210.5, while "1.234,5" turns into
// "1.234.5" and is refused. On failure Value keeps what the caller put there, so a default set
// beforehand survives. Qt also reads "inf" and "nan" as numbers, which is why callers check the
// range themselves.
bool ZUZReadNumber(const String& S, Extended& Value) {
  String T = S.trimmed();
  T.replace(u',', u'.');
  bool Ok = false;
  const double D = T.toDouble(&Ok);
  if (Ok) Value = D;
  return Ok;
}

TQRXDocument::TQRXDocument(TComponent* AOwner)
    : TComponent(AOwner),
      FDomDocument(new TXMLDOMDocument()),
      FPageItems(new TStringList()),
      FPageBands(new TStringList()),
      FHintlist(new TStringList()),
      FTextindex(new TStringList()) {
  // Control names are matched without regard to case when GetHint looks them up.
  FHintlist->SetCaseSensitive(false);
  DevicePixelsPerMM = ScreenPixelsPerMM;
  CurrentXMLPreview = nullptr;
}

TQRXDocument::~TQRXDocument() {
  FreeObjects(FPageItems.get());
  FreeObjects(FPageBands.get());
  FreeObjects(FHintlist.get());
  FreeObjects(FTextindex.get());
  // The report may outlive the document and must not notify a freed object. An own report held in
  // FOwnReport is destroyed after this body, so it too has to be unregistered by then.
  if (FCurrentQR) FCurrentQR->RemoveFreeNotification(this);
}

void TQRXDocument::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // A report destroyed before the document drops out here; FireEvent then finds null and does
  // nothing.
  if (Operation == opRemove && AComponent == FCurrentQR) FCurrentQR = nullptr;
}

// Null is refused before anything changes, so the previous report stays in place when this throws.
void TQRXDocument::SetVadidoro(TCustomVadidOro* Value) {
  if (!Value) throw Exception(QStringLiteral("Cannot assign a nil Vadidoro property"));
  // The old report must stop notifying this document, unless it is the one being assigned again.
  if (FCurrentQR && FCurrentQR != Value) FCurrentQR->RemoveFreeNotification(this);
  FCurrentQR = Value;
  Value->FreeNotification(this);
}

void TQRXDocument::SetOrientation(TPrinterOrientation Value) {
  FPOrientation = Value;
  // The same orientation as a number, 1 for landscape and 0 for portrait; set both through this
  // method so that they agree.
  FOrientation = Value == poLandscape ? 1 : 0;
}

// ---- loading ------------------------------------------------------------------------------------------------

bool TQRXDocument::ReadHeader() {
  // A failure before the numbers are read leaves zero here, and ZoomToWidth and ZoomToHeight do
  // nothing for a zero size.
  FPagewidth = FPageheight = 0;
  // Each defect found below is thrown and caught in this same method, which turns it into
  // FLoadError and a false result; callers need no handler for these.
  try {
    const TXMLDOMNode Root = FDomDocument->documentElement();
    if (!Root.Assigned()) throw Exception(FDomDocument->parseError().isEmpty() ? QStringLiteral("no document element")
                                                                               : FDomDocument->parseError());
    const TXMLDOMNode Header = Root.getElementsByTagName(QStringLiteral("Header")).item(0);
    if (!Header.Assigned()) throw Exception(QStringLiteral("header missing"));
    bool Has = false;
    String V = Header.getAttribute(QStringLiteral("Pagewidth"), &Has);
    if (!Has) throw Exception(QStringLiteral("page width missing"));
    if (!ZUZReadNumber(V, FPagewidth)) throw Exception(QStringLiteral("page width is not a number"));
    V = Header.getAttribute(QStringLiteral("Pageheight"), &Has);
    if (!Has) throw Exception(QStringLiteral("page height missing"));
    if (!ZUZReadNumber(V, FPageheight)) throw Exception(QStringLiteral("page height is not a number"));
    // Pages are drawn as bitmaps of their size: a size no paper has is refused rather than allocated.
    if (!(FPagewidth > 0 && FPagewidth <= 5000 && FPageheight > 0 && FPageheight <= 5000))
      throw Exception(QStringLiteral("page size out of range"));
    FPapername = Header.getAttribute(QStringLiteral("PaperName"), &Has);
    if (!Has) FPapername = QStringLiteral("Unknown");
    const TXMLDOMNode O = Root.getElementsByTagName(QStringLiteral("Orientation")).item(0);
    // Without an Orientation element the previous orientation stays. Any text other than
    // "portrait", in whatever case, counts as landscape.
    if (O.Assigned()) SetOrientation(O.text().toLower() == QStringLiteral("portrait") ? poPortrait : poLandscape);
    FPagecount = Pagecount();
    FDocumentLoaded = true;
    // The page range is reset to the whole document and counts from 1; a document without pages
    // gets 1 to 0, an empty range.
    FirstPage = 1;
    LastPage = FPagecount;
    FLoadError.clear();
  } catch (const Exception& E) {
    FDocumentLoaded = false;
    FLoadError = E.Message();
  }
  return FDocumentLoaded;
}

bool TQRXDocument::LoadFromText(const String& Text) {
  if (!FDomDocument->loadXML(Text)) {
    FDocumentLoaded = false;
    FLoadError = FDomDocument->parseError();
    return false;
  }
  return ReadHeader();
}

void TQRXDocument::LoadFromFile(const String& filename) {
  if (!FDomDocument->load(filename)) {
    FDocumentLoaded = false;
    FLoadError = FDomDocument->parseError();
  } else {
    ReadHeader();
  }
  // After a failed load no file name is kept, so CurrentFile does not name a file whose content is
  // not shown.
  CurrentFile = FDocumentLoaded ? filename : String();
}

void TQRXDocument::LoadFromStream(TStream* instream) {
  if (!instream) return;
  std::unique_ptr<TStringList> L(new TStringList());
  try {
    // A stream that has just been written stands at its end, and reading from there would give an
    // empty text.
    instream->SetPosition(0);
    L->LoadFromStream(instream);
  } catch (const Exception& E) {
    FDocumentLoaded = false;
    FLoadError = E.Message();
    return;
  }
  LoadFromText(L->Text());
}

void TQRXDocument::ExternalLoadFromFile(const String& filename) {
  LoadFromFile(filename);
  if (!FDocumentLoaded) return;
  // On a second call this destroys the earlier own report. Its removal notification sets
  // FCurrentQR to null, so SetVadidoro does not touch the freed object.
  FOwnReport.reset(new TVadidOro(nullptr));
  SetVadidoro(FOwnReport.get());
}

void TQRXDocument::SetDocumentFile(const String& Value) {
  // At design time the name is merely stored. At run time it is stored even if the file did not
  // load, so FDocumentLoaded tells the outcome, not the name.
  if (!ComponentState().Contains(csDesigning)) {
    LoadFromFile(Value);
    if (FDocumentLoaded) RenderPage(FCurrentPage);
  }
  FDocumentFile = Value;
}

void TQRXDocument::InitialiseDoc(const String& title, const String&, const String& stylesheetURI, const String&,
                                 Extended pageheight, Extended pagewidth) {
  TQRXDocumentFilter F;
  F.XLStyleURL = stylesheetURI;
  F.Title = title;
  std::unique_ptr<TStringList> L(new TStringList());
  // The empty document is written as text and then parsed, so its page size passes the same checks
  // in ReadHeader as that of a loaded file. Height comes before width in both calls.
  F.NewDocument(L.get(), String(), String(), pageheight, pagewidth);
  LoadFromText(L->Text());
}

void TQRXDocument::acceptPage(TStringList* plist) {
  if (!plist || !FDocumentLoaded) return;
  // The page is parsed under the document's DTD, so that its items take the same defaults as a loaded file.
  TQRXDocumentFilter F;
  std::unique_ptr<TStringList> L(new TStringList());
  F.LoadDTD(L.get());
  L->Delete(1);  // no style sheet for a fragment
  L->AddStrings(plist);
  TXMLDOMDocument PageDoc;
  if (!PageDoc.loadXML(L->Text())) return;
  const TXMLDOMNode Page = PageDoc.documentElement();
  if (!Page.Assigned() || Page.nodeName() != QStringLiteral("Page")) return;
  TXMLDOMNode Root = FDomDocument->documentElement();
  // The node belongs to PageDoc, which ends with this method, so it is imported into the
  // document's own tree before being appended.
  Root.appendChild(FDomDocument->importNode(Page));
  ++FPagecount;
  // The page is already in the tree and counted when the preview hears of it. The preview gets a
  // number from 1 and the index one from 0: the third page is newpage(3) and IndexOnePage(2).
  if (CurrentXMLPreview) CurrentXMLPreview->newpage(FPagecount);
  IndexOnePage(FPagecount - 1);
}

void TQRXDocument::FinishReport() {
  if (CurrentXMLPreview) CurrentXMLPreview->ReportCompleted(-1);
  // ReportWorker tests this flag after the export, so that a report already finished is not
  // reported as completed twice.
  FDisplayFinished = true;
}

// Unlike acceptPage this neither tells the preview nor indexes the page; its text is found by a
// search after MakeTextIndex or IndexOnePage has run.
void TQRXDocument::AddPage(const TXMLDOMNode& pagenode) {
  if (!FDocumentLoaded || !pagenode.Assigned()) return;
  TXMLDOMNode Root = FDomDocument->documentElement();
  Root.appendChild(FDomDocument->importNode(pagenode));
  ++FPagecount;
}

// Counts the Page elements directly under the root by walking them, so the result follows the tree
// and not FPagecount.
Integer TQRXDocument::Pagecount() const {
  const TXMLDOMNode Root = FDomDocument->documentElement();
  if (!Root.Assigned()) return 0;
  Integer N = 0;
  for (QDomElement E = Root.Handle().firstChildElement(QStringLiteral("Page")); !E.isNull();
       E = E.nextSiblingElement(QStringLiteral("Page")))
    ++N;
  return N;
}

// Pagenum counts from 0: a document of three pages answers 0 to 2, and any other number gives an
// unassigned node.
TXMLDOMNode TQRXDocument::PageElement(Integer Pagenum) const {
  const TXMLDOMNode Root = FDomDocument->documentElement();
  if (!Root.Assigned() || Pagenum < 0) return TXMLDOMNode();
  Integer N = 0;
  for (QDomElement E = Root.Handle().firstChildElement(QStringLiteral("Page")); !E.isNull();
       E = E.nextSiblingElement(QStringLiteral("Page")), ++N)
    if (N == Pagenum) return TXMLDOMNode(E);
  return TXMLDOMNode();
}

TXMLDOMNode TQRXDocument::GetPage(Integer Pagenum) {
  // Brings the stored count back in step with the tree as a side effect.
  FPagecount = Pagecount();
  return PageElement(Pagenum);
}

// ---- saving -------------------------------------------------------------------------------------------------

// The DOM would write its tree without the internal DTD; the file keeps it, so that it stays valid and its
// defaults hold for whoever reads it.
void TQRXDocument::SaveToFile(const String& filename) {
  if (!FDocumentLoaded) return;
  TQRXDocumentFilter F;
  std::unique_ptr<TStringList> L(new TStringList());
  F.LoadDTD(L.get());
  L->Add(FDomDocument->documentElement().xml());
  L->SaveToFile(filename, TEncoding::UTF8());
}

// UTF-8 with its byte-order mark: the text has no declaration, so any XML reader takes it as UTF-8, and the
// ANSI code page would turn the characters it lacks (the rouble sign) into question marks. LoadFromStream
// still reads the ANSI streams of older writers, which have no mark.
void TQRXDocument::SaveToStream(TStream* outstr) {
  if (!FDocumentLoaded || !outstr) return;
  std::unique_ptr<TStringList> L(new TStringList());
  // Just the root element goes out, without the DTD that SaveToFile puts in front.
  L->SetText(FDomDocument->documentElement().xml());
  L->SaveToStream(outstr, TEncoding::UTF8());
}

void TQRXDocument::SaveReportAsXML(TCustomVadidOro* QReport, const String& fileName) {
  if (!QReport) return;
  std::unique_ptr<TQRXDocumentFilter> F(new TQRXDocumentFilter(String()));
  F->SetCompressImages(true);
  QReport->SetShowProgress(ShowProgress);
  QReport->ExportToFilter(F.get());
  // The export replaces whatever this document held, and the file is written from the reloaded
  // tree; if the export does not load, no file is written.
  LoadFromStream(F->Stream());
  if (FDocumentLoaded) SaveToFile(fileName);
}

// Loads the changed text and, if it does not parse or its header is refused, goes back to the text
// before the change. That second load clears FLoadError, so the reason is saved first and put
// back: a loaded document with an error text means that the change was turned down.
void TQRXDocument::LoadChangedText(const String& Prologue, const String& Before, const String& After) {
  if (LoadFromText(Prologue + After)) return;
  const String Why = FLoadError;
  LoadFromText(Prologue + Before);
  FLoadError = Why;
}

// The replacement is a text of the pages: its markup characters go in as references, so that "A & B" stays
// a text instead of ending the document.
void TQRXDocument::ReplaceToken(const String& token, const String& replacement) {
  if (!FDocumentLoaded) return;
  TQRXDocumentFilter F;
  std::unique_ptr<TStringList> L(new TStringList());
  F.LoadDTD(L.get());
  const String Before = FDomDocument->documentElement().xml();
  String Body = Before;
  // The token is compared with the serialised XML, case included, so it has to be given as it
  // appears there and should occur nowhere but in page text.
  if (!token.isEmpty()) Body.replace(token, TQRXDocumentFilter::EscapeText(replacement));
  LoadChangedText(L->Text(), Before, Body);
}

void TQRXDocument::ReNumberpages(const String& pagetoken, const String& counttoken) {
  if (!FDocumentLoaded) return;
  String Body = FDomDocument->documentElement().xml();
  if (!Body.endsWith(u'\n')) Body += u'\n';
  const Integer Count = Pagecount();
  // Start offsets of the pages in the text. Each part runs from its own offset to the next one,
  // the last to the end; what precedes the first page is copied unchanged. With three pages, the
  // second part gets 2 for the page token and 3 for the count token.
  std::vector<qsizetype> Cuts;
  qsizetype From = 0;
  for (Integer I = 0; I < Count; ++I) {
    const qsizetype P = Body.indexOf(QStringLiteral("<Page"), From);
    if (P < 0) break;
    Cuts.push_back(P);
    // Steps over the five characters of "<Page" so that the next search does not find the same tag
    // again.
    From = P + 5;
  }
  String Out = Cuts.empty() ? Body : Body.left(Cuts.front());
  for (size_t I = 0; I < Cuts.size(); ++I) {
    const qsizetype End = I + 1 < Cuts.size() ? Cuts[I + 1] : Body.size();
    String Part = Body.mid(Cuts[I], End - Cuts[I]);
    // The page token is replaced first, so the count token must not contain it, or it would be
    // broken up before its own turn.
    if (!pagetoken.isEmpty()) Part.replace(pagetoken, IntToStr(Integer(I + 1)));
    if (!counttoken.isEmpty()) Part.replace(counttoken, IntToStr(Count));
    Out += Part;
  }
  if (Out.endsWith(u'\n')) Out.chop(1);
  TQRXDocumentFilter F;
  std::unique_ptr<TStringList> L(new TStringList());
  F.LoadDTD(L.get());
  LoadChangedText(L->Text(), Body, Out);
}

// ---- page model ---------------------------------------------------------------------------------------------

void TQRXDocument::SetCurrentPage(Integer Value) {
  // Setting the page already shown does not draw it again, and at design time the number is just
  // stored. The flag and the number are set before RenderPage so that drawing sees the new page.
  if (Value != FCurrentPage && !ComponentState().Contains(csDesigning)) {
    PageHasChanged = true;
    FCurrentPage = Value;
    RenderPage(Value);
  }
  FCurrentPage = Value;
}

void TQRXDocument::SetZoomFactor(Extended Value) {
  FZoomfactor = Value;
  RenderPage(FCurrentPage);
}

void TQRXDocument::ZoomToWidth(Integer reqWidth) {
  // The factor is a percentage of the page's width in pixels at full size. With 4 pixels per
  // millimetre a page of 210 mm is 840 pixels wide, so a request for 420 gives 50. The test avoids
  // dividing by zero.
  if (FPagewidth > 0) SetZoomFactor(reqWidth * 100.0 / (FPagewidth * DevicePixelsPerMM));
}

void TQRXDocument::ZoomToHeight(Integer reqHeight) {
  if (FPageheight > 0) SetZoomFactor(reqHeight * 100.0 / (FPageheight * DevicePixelsPerMM));
}

// ---- hints, events, hit tests -------------------------------------------------------------------------------

void TQRXDocument::AddHint(const String& controlName, const String& hintText) {
  auto* H = new THintItem();
  H->controlID = controlName;
  H->hint = hintText;
  // The list now owns the hint object; the destructor frees it.
  FHintlist->AddObject(controlName, H);
}

String TQRXDocument::GetHint(const String& cName) const {
  const Integer I = FHintlist->IndexOf(cName);
  return I >= 0 ? static_cast<THintItem*>(FHintlist->Objects(I))->hint : String();
}

void TQRXDocument::FireEvent(TPrevEventType eventNum, const String& cName, const String& CText, Integer rec) {
  if (FCurrentQR && FCurrentQR->OnPrevXEvent) {
    // The handler is called from a copy, so it may replace or clear OnPrevXEvent while it runs.
    TQRPreviewXEvent Handler = FCurrentQR->OnPrevXEvent;
    Handler(this, eventNum, cName, CText, rec);
  }
}

void TQRXDocument::GetControlFromPosition(Integer x, Integer y, String& controlID, Integer& DBRecordNum,
                                          String& cText) const {
  Integer Hit = -1;
  // Searched from the end, so where items overlap the one added last wins. The edges do not count:
  // an item at 10 with width 50 is hit from 11 to 59.
  for (Integer I = FPageItems->Count() - 1; I >= 0; --I) {
    const auto* P = static_cast<TPageItem*>(FPageItems->Objects(I));
    if (P->xpos < x && x < P->xpos + P->width && P->ypos < y && y < P->ypos + P->height) {
      Hit = I;
      break;
    }
  }
  if (Hit < 0) {
    controlID.clear();
    // On a miss just controlID is cleared; the text and record number keep the caller's values, so
    // look at controlID first.
    return;
  }
  const auto* H = static_cast<TPageItem*>(FPageItems->Objects(Hit));
  // Items can share a corner, and the one hit may have no control name. From the hit onwards the
  // first named item at the same corner supplies the answer; if none has a name, the last of them
  // leaves its text and record number with an empty controlID.
  for (Integer I = Hit; I < FPageItems->Count(); ++I) {
    const auto* P = static_cast<TPageItem*>(FPageItems->Objects(I));
    if (P->xpos != H->xpos || P->ypos != H->ypos) continue;
    controlID = P->controlID;
    cText = P->cText;
    DBRecordNum = P->DBRecord;
    if (!controlID.isEmpty()) break;
  }
}

void TQRXDocument::GetBandFromPosition(Integer x, Integer y, String& controlID, Integer& DBRecordNum,
                                       String& cText) const {
  for (Integer I = FPageBands->Count() - 1; I >= 0; --I) {
    const auto* P = static_cast<TPageItem*>(FPageBands->Objects(I));
    // A band's ypos is its lower edge, unlike that of a page item: a band at 100 with height 30 is
    // hit from 71 to 99.
    if (P->xpos < x && x < P->xpos + P->width && P->ypos - P->height < y && y < P->ypos) {
      controlID = P->controlID;
      cText = QStringLiteral("band");
      DBRecordNum = P->DBRecord;
      return;
    }
  }
  controlID.clear();
}

void TQRXDocument::ClearHitLists() {
  FreeObjects(FPageItems.get());
  FreeObjects(FPageBands.get());
}

// ---- text index and search ----------------------------------------------------------------------------------

void TQRXDocument::MakeTextIndex() {
  // Frees the entries that earlier FindText results point to, so such a result list must not be
  // used after this.
  FreeObjects(FTextindex.get());
  const Integer N = Pagecount();
  for (Integer P = 0; P < N; ++P) IndexOnePage(P);
}

// Adds the page's texts to the index without looking for earlier entries, so indexing a page twice
// lists its texts twice. The page number counts from 0.
void TQRXDocument::IndexOnePage(Integer pn) {
  if (!FDocumentLoaded) return;
  const TXMLDOMNode Page = PageElement(pn);
  if (!Page.Assigned()) return;
  // Positions are stored in pixels at the zoom of this moment: at 50 percent and 4 pixels per
  // millimetre, with no printer offset, a text at 20 mm is stored at 40.
  const Extended Z = FZoomfactor / 100;
  for (QDomElement E = Page.Handle().firstChildElement(); !E.isNull(); E = E.nextSiblingElement()) {
    if (E.attribute(QStringLiteral("Type")).toLower() != QStringLiteral("text")) continue;
    const TXMLDOMNode Item(E);
    Extended X = 0, Y = 0;
    // A missing or unreadable coordinate leaves the 0 set above, so the text is still indexed.
    ZUZReadNumber(E.attribute(QStringLiteral("X")), X);
    ZUZReadNumber(E.attribute(QStringLiteral("Y")), Y);
    // A position no page can have (a damaged number) leaves the text out, as drawing the page leaves it out.
    const Extended XPos = (X + FPrinterOffsetX) * Z * DevicePixelsPerMM;
    const Extended YPos = (Y + FPrinterOffsetY) * Z * DevicePixelsPerMM;
    // Keeps the conversion to Integer within 32 bits after rounding: 2147483646.8 still becomes
    // 2147483647, the largest value that fits.
    auto Placeable = [](Extended V) { return std::isfinite(V) && V > -2147483648.0L && V < 2147483647.0L; };
    if (!Placeable(XPos) || !Placeable(YPos)) continue;
    auto* P = new TPageItem();
    P->cText = Item.text();
    // In the index this field holds the page number from 0, not a database record.
    P->DBRecord = pn;
    P->xpos = Integer(Round(XPos));
    P->ypos = Integer(Round(YPos));
    FTextindex->AddObject(P->cText, P);
  }
}

// Matches are appended, so the caller empties the list for a new search. Their objects still
// belong to the text index and must not be freed by the caller.
void TQRXDocument::FindText(const String& cText, bool matchCase, TStrings* resList) {
  if (cText.isEmpty() || !resList) return;
  const Qt::CaseSensitivity CS = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (Integer I = 0; I < FTextindex->Count(); ++I)
    if (FTextindex->Strings(I).contains(cText, CS)) resList->AddObject(FTextindex->Strings(I), FTextindex->Objects(I));
}

// ---- viewing ------------------------------------------------------------------------------------------------

void TQRXDocument::ReportWorker(TCustomVadidOro* QReport, bool Modal) {
  SetVadidoro(QReport);
  ReportTitle = QReport->ReportTitle();
  FDisplayFinished = false;
  std::unique_ptr<TQRXMLPreviewInterface> Preview = OpenPreview();
  // Declared after Preview and therefore run before Preview is destroyed, also when the export
  // throws; the global pointer never outlasts its object.
  auto Done = ScopeGuard([] { CurrentXMLPreview = nullptr; });
  std::unique_ptr<TQRXDocumentFilter> F(new TQRXDocumentFilter(String()));
  F->FQRXDocument = this;
  F->SetCompressImages(true);
  TQRXAbstractExportFilter::SetTextEncoding(UTF8Encoding);
  TQRPage* Pg = QReport->Page();
  // The page object answers in the report's units; the document holds millimetres.
  auto MM = [Pg](Extended V) {
    // Native units are tenths of a millimetre, so 2970 gives 297; 11 inches give 279.4. A unit not
    // listed is taken as millimetres already.
    switch (Pg->Units()) {
      case Native:
        return V / 10;
      case Inches:
        return V * 25.4;
      case Pixels:
        return V / ScreenPixelsPerMM;
      default:
        return V;
    }
  };
  InitialiseDoc(ReportTitle, QStringLiteral("paper"), String(), QStringLiteral("portrait"), MM(Pg->Length()),
                MM(Pg->Width()));
  // acceptPage counts up from here, so the first page of the report is number 1.
  FPagecount = 0;
  // The preview is given the document once its page size is known and shown before the export, so
  // that pages can appear while the report still runs.
  Preview->SetDocument(this);
  Preview->Show();
  F->FSinglePageMode = true;
  QReport->SetShowProgress(ShowProgress);
  QReport->ExportToFilter(F.get());
  if (!FDisplayFinished) FinishReport();
  // Waiting starts after the export has ended; until then even a modal view is shown without
  // blocking.
  if (Modal) Preview->ShowModal();
}

void TQRXDocument::ViewReport(TCustomVadidOro* QReport) {
  if (!QReport) return;
  FLoadedFromFile = false;
  ReportWorker(QReport, false);
}

void TQRXDocument::ViewReportModal(TCustomVadidOro* QReport) {
  if (!QReport) return;
  FLoadedFromFile = false;
  ReportWorker(QReport, true);
}

// The caller owns the result and has to clear CurrentXMLPreview before releasing it, which each
// view operation does with a scope guard.
std::unique_ptr<TQRXMLPreviewInterface> TQRXDocument::OpenPreview() {
  std::unique_ptr<TQRXMLPreviewInterface> Preview(XMLPreviewInterfaceClass());
  CurrentXMLPreview = Preview.get();
  SetSearchText(String());
  FImageControl = Preview->GetImageControl();
  return Preview;
}

void TQRXDocument::ShowFinished(TQRXMLPreviewInterface* Preview, bool Modal) {
  FDisplayFinished = true;
  Preview->SetDocument(this);
  RenderPage(FCurrentPage);  // a preview of the program's own draws nothing itself
  // Must come before showing, because ShowModal returns once the preview has been closed.
  Preview->ReportCompleted(Pagecount());
  if (Modal)
    Preview->ShowModal();
  else
    Preview->Show();
}

void TQRXDocument::ViewCompositeReport(TQRCompositeReport* CReport) {
  if (!CReport) return;
  FLoadedFromFile = false;
  // The first report stands for the whole composite, so its OnPrevXEvent gets the events of the
  // other reports' pages too. An empty composite leaves the earlier report assigned.
  if (CReport->Reports()->Count() > 0) SetVadidoro(static_cast<TCustomVadidOro*>(CReport->Reports()->Items(0)));
  ReportTitle = CReport->ReportTitle();
  std::unique_ptr<TQRXMLPreviewInterface> Preview = OpenPreview();
  auto Done = ScopeGuard([] { CurrentXMLPreview = nullptr; });
  std::unique_ptr<TQRXDocumentFilter> F(new TQRXDocumentFilter(String()));
  F->SetCompressImages(true);
  CReport->ExportToFilter(F.get());
  LoadFromStream(F->Stream());
  if (FDocumentLoaded) ShowFinished(Preview.get(), false);
}

void TQRXDocument::ViewDocument(bool modal) {
  // Tested before a preview is created, so nothing opens for a document that is not loaded.
  if (!FDocumentLoaded) return;
  std::unique_ptr<TQRXMLPreviewInterface> Preview = OpenPreview();
  auto Done = ScopeGuard([] { CurrentXMLPreview = nullptr; });
  ShowFinished(Preview.get(), modal);
}

void TQRXDocument::LoadAndViewXML(const String& filename, TStream* inStream, bool modal) {
  std::unique_ptr<TQRXMLPreviewInterface> Preview = OpenPreview();
  // FLoadedFromFile is true just while ShowFinished runs; without modal that ends as soon as Show
  // returns.
  auto Done = ScopeGuard([this] {
    CurrentXMLPreview = nullptr;
    FLoadedFromFile = false;
  });
  // A stream takes precedence over the file name. With neither a stream nor an existing file the
  // document stays as it was, and the preview is released without being shown.
  if (inStream)
    LoadFromStream(inStream);
  else if (FileExists(filename))
    LoadFromFile(filename);
  else
    return;
  if (!FDocumentLoaded) return;
  FLoadedFromFile = true;
  ShowFinished(Preview.get(), modal);
}
