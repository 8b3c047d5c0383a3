// Preview page items: what each control marked ActiveInPreview printed where, page by page.
#include "framework/rtl/Math.h"
#include "report/core/VadidOro.h"

// Records which items were printed on each report page and turns mouse positions in the preview
// into events about those items. The page list owns its pages and a page owns its items, so
// destroying the outer list frees them all. The report also holds one current page, which belongs
// to the list only once it has been appended; code that replaces or frees that page therefore
// checks the list first.
IMPLEMENT_CLASS(TPageItemRec, TObject)
IMPLEMENT_CLASS(TQRLinkPage, TObject)
IMPLEMENT_CLASS(TQRPageInfoList, TObject)

TQRLinkPage::TQRLinkPage() : Flinkitems(new TList()) {}

TQRLinkPage::~TQRLinkPage() {
  for (Integer I = 0; I < Flinkitems->Count(); ++I) delete static_cast<TPageItemRec*>(Flinkitems->Items(I));
}

TPageItemRec* TQRLinkPage::getItemRec(Integer n) const { return static_cast<TPageItemRec*>(Flinkitems->Items(n)); }

void TQRLinkPage::addItemRec(TPageItemRec* nirec) { Flinkitems->Add(nirec); }

TPageItemRec* TQRLinkPage::HitTest(Integer px, Integer py) const {
  for (Integer I = 0; I < Flinkitems->Count(); ++I) {
    auto* R = static_cast<TPageItemRec*>(Flinkitems->Items(I));
    // The comparisons are strict, so a point on an edge misses: left 10 and width 20 match px 11
    // to 29. Where items overlap, the one added first wins.
    if (R->left < px && px < R->left + R->width && R->top < py && py < R->top + R->height) return R;
  }
  return nullptr;
}

TPageItemRec* TQRLinkPage::FindItemByControlandRecord(const String& contname, Integer recnum) const {
  for (Integer I = 0; I < Flinkitems->Count(); ++I) {
    auto* R = static_cast<TPageItemRec*>(Flinkitems->Items(I));
    if (R->controlname == contname && R->recordnumber == recnum) return R;
  }
  return nullptr;
}

TQRPageInfoList::TQRPageInfoList() : Fpilist(new TList()) {}

TQRPageInfoList::~TQRPageInfoList() {
  for (Integer I = 0; I < Fpilist->Count(); ++I) delete static_cast<TQRLinkPage*>(Fpilist->Items(I));
}

TQRLinkPage* TQRPageInfoList::getPageRec(Integer n) const {
  if (n < 0 || n >= Fpilist->Count()) return nullptr;
  return static_cast<TQRLinkPage*>(Fpilist->Items(n));
}

void TQRPageInfoList::addPageRec(TQRLinkPage* nirec) { Fpilist->Add(nirec); }

void TQRPageInfoList::Initialise() {
  Release(Fpilist->Count() > 0 ? static_cast<TQRLinkPage*>(Fpilist->Last()) : nullptr);
}

// Keep is dropped from the list but not deleted, so ownership of it passes back to the caller.
// With nullptr every page is deleted.
void TQRPageInfoList::Release(TQRLinkPage* Keep) {
  for (Integer I = 0; I < Fpilist->Count(); ++I) {
    auto* P = static_cast<TQRLinkPage*>(Fpilist->Items(I));
    if (P != Keep) delete P;
  }
  Fpilist->Clear();
}

// ---- the report's side ----------------------------------------------------------------------------------------

void TCustomVadidOro::ResetPageLinks() {
  // A page that a cancelled run never appended is still the current one; nothing else survives.
  FPageLinkInfoList->Release(currLinkPage);
}

void TCustomVadidOro::AppendCurrentLinkPage() {
  TList* L = FPageLinkInfoList->pilist();
  if (!currLinkPage) currLinkPage = new TQRLinkPage();
  // The check against the last entry makes a repeated call harmless; a page listed twice would be
  // deleted twice.
  if (L->Count() == 0 || L->Last() != currLinkPage) FPageLinkInfoList->addPageRec(currLinkPage);
}

void TCustomVadidOro::StartLinkPage() {
  // A page already in the list stays alive there; only an unlisted one has no other owner and must
  // be deleted here.
  if (currLinkPage && FPageLinkInfoList->pilist()->IndexOf(currLinkPage) < 0) delete currLinkPage;
  currLinkPage = new TQRLinkPage();
}

void TCustomVadidOro::FreeLinkPages() {
  if (currLinkPage && FPageLinkInfoList->pilist()->IndexOf(currLinkPage) < 0) delete currLinkPage;
  // Cleared before the list goes, since a listed current page is deleted along with it.
  currLinkPage = nullptr;
  FPageLinkInfoList.reset();
}

void QRPreviewLinkMouse(TCustomVadidOro* Report, Integer Page, Integer Zoom, Extended udpifact, Integer X, Integer Y,
                        bool Click) {
  if (!Report || !Report->UsePreviewLinks || !Report->onStandPrevMouseEvent || Zoom <= 0 || udpifact <= 0) return;
  if (!Report->PageLinkInfoList()) return;
  TQRLinkPage* Links = Report->PageLinkInfoList()->getPageRec(Page);
  if (!Links) return;
  // Undoes the preview scaling: X 150 at zoom 50 with factor 1.5 gives 15000 / 75 = 200. The guard
  // above keeps the divisor positive.
  const Integer PX = Integer(Round(X * 100 / (Zoom * udpifact))), PY = Integer(Round(Y * 100 / (Zoom * udpifact)));
  TPageItemRec* Item = Links->HitTest(PX, PY);
  if (Click) {
    // A click beside all items is dropped, whereas a move there still reports meMouseOut with a
    // null item.
    if (Item) Report->onStandPrevMouseEvent(Report, meMouseClick, Item);
  } else {
    Report->onStandPrevMouseEvent(Report, Item ? meMouseOver : meMouseOut, Item);
  }
}
