/*
 * Turns Qt drops of local files into WM_DROPFILES messages and answers queries about them.
 * DragAcceptFiles puts one shared event filter on a widget; on a drop, the filter gathers the
 * paths and the point into a local record and sends its address as WParam. The query functions
 * cast that handle back to the record, so they work only until the message handler returns.
 */
#include "framework/controls/ShellApi.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "framework/controls/ControlsInternal.h"

using namespace controls_detail;

namespace {

struct TDropFiles {
  QStringList Files;
  TPoint Point;
};

// Web links and other non-local URLs are left out, so an empty list means there is nothing to
// accept.
QStringList LocalFiles(const QMimeData* Data) {
  QStringList Files;
  if (!Data || !Data->hasUrls()) return Files;
  for (const QUrl& U : Data->urls())
    if (U.isLocalFile() && !U.toLocalFile().isEmpty()) Files << U.toLocalFile();
  return Files;
}

// Turns the drag-and-drop events of a window that accepts files into WM_DROPFILES.
class TFileDropFilter : public QObject {
 public:
  // Install and remove must name the same object, hence the single instance. It holds no state of
  // its own, so any number of widgets can share it.
  static TFileDropFilter* Instance() {
    static TFileDropFilter* F = new TFileDropFilter;
    return F;
  }
  bool eventFilter(QObject* Object, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* E = static_cast<QDropEvent*>(Event);
        // Returning false lets the widget handle drags that carry no local files.
        if (LocalFiles(E->mimeData()).isEmpty()) return false;
        E->setDropAction(Qt::CopyAction);
        E->accept();
        return true;
      }
      case QEvent::Drop: {
        auto* E = static_cast<QDropEvent*>(Event);
        auto* W = static_cast<QWidget*>(Object);
        TDropFiles Drop{LocalFiles(E->mimeData()), {}};
        if (Drop.Files.isEmpty()) return false;
        const QPoint P = E->position().toPoint();
        Drop.Point = TPoint(P.x(), P.y());
        E->setDropAction(Qt::CopyAction);
        E->accept();
        TWindowData* D = FindWindowData(W);
        if (!D || !D->Control) return true;
        TMessage M(WM_DROPFILES, WPARAM(&Drop), 0);
        // The call returns only after the message is handled, which keeps the stack record alive
        // for the handler.
        TBridge::MainWndProc(D->Control, M);
        return true;
      }
      default:
        return false;
    }
  }
};

}  // namespace

void DragAcceptFiles(HWND Wnd, BOOL Accept) {
  TWindowData* D = FindWindowData(Wnd);
  if (!D || !D->Widget) return;
  QWidget* W = D->Widget;
  W->setAcceptDrops(Accept != 0);
  if (Accept)
    W->installEventFilter(TFileDropFilter::Instance());
  else
    W->removeEventFilter(TFileDropFilter::Instance());
}

UINT DragQueryFile(HDROP Drop, UINT Index, String* FileName) {
  auto* D = static_cast<TDropFiles*>(Drop);
  if (!D) return 0;
  // This test must come before the bounds check, which would answer 0 for the special index.
  if (Index == 0xFFFFFFFFu) return UINT(D->Files.size());
  // With three files, index 2 is the last and 3 gives 0.
  if (Index >= UINT(D->Files.size())) return 0;
  const String& Name = D->Files.at(qsizetype(Index));
  if (FileName) *FileName = Name;
  return UINT(Name.size());
}

BOOL DragQueryPoint(HDROP Drop, TPoint* Point) {
  auto* D = static_cast<TDropFiles*>(Drop);
  if (!D || !Point) return 0;
  *Point = D->Point;
  return 1;
}

// The handle belongs to the message that carries it.
void DragFinish(HDROP) {}
