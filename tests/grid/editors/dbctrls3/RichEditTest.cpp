// The rich-text memo without a database: content kept before the window exists, the default action of its
// buttons, and the display of a field that is not loaded automatically.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/editors/DBCtrlsEhRich.h"
#include "grid/editors/RichEditWinEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TestDriver.h"

namespace {

class RichEdit : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(100, 100, 420, 260);
  }
  TDBRichEditEh* Place() { return TFormTest::Place<TDBRichEditEh>(10, 10, 300, 120); }
};

TEST_F(RichEdit, ContentAssignedBeforeTheWindowIsShownOnceItExists) {
  TDBRichEditEh* R = Place();
  EXPECT_FALSE(R->HandleAllocated());
  R->SetRtfText("{\\rtf1\\ansi {\\b жирный} обычный}");
  Form->Show();
  Driver->ProcessEvents(10);
  ASSERT_TRUE(R->HandleAllocated());
  EXPECT_EQ(R->RichDocument()->PlainText(), "жирный обычный");
  R->SetSelStart(0);
  R->SetSelLength(3);
  EXPECT_TRUE(R->SelAttributes()->Style().Contains(fsBold));
  // A plain text is taken as text, and reads back as RTF.
  R->SetRtfText("<не RTF> {\\b}");
  EXPECT_EQ(R->RichDocument()->PlainText(), "<не RTF> {\\b}");
  EXPECT_TRUE(IsRtfText(R->RtfText()));
}

TEST_F(RichEdit, OnlyTheFirstButtonWithoutHandlersOpensTheEditor) {
  TDBRichEditEh* R = Place();
  TEditButtonEh* A = R->EditButtons()->Add();
  A->SetStyle(ebsEllipsisEh);
  A->SetVisible(true);
  TEditButtonEh* B = R->EditButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetVisible(true);
  Form->Show();
  Driver->ProcessEvents(10);
  EXPECT_TRUE(A->DefaultAction());
  EXPECT_FALSE(B->DefaultAction());
  R->SetRtfText("текст");
  // The ellipsis opens the editor window modally; OK brings its content back as RTF.
  Driver->WhileModal([&] {
    TRichEditWinEh* W = TRichEditWinEh::GetGlobalRefEh();
    EXPECT_EQ(W->Editor->RichDocument()->PlainText(), "текст");
    W->Editor->SelectAll();
    W->Editor->SetSelText("новый текст");
    Driver->Click(W->OKButton);
  });
  Driver->Click(R->ButtonsBox()->BtnCtlList()[0].EditButtonControl);
  Driver->ProcessEvents(10);
  EXPECT_EQ(R->RichDocument()->PlainText(), "новый текст");
}

TEST_F(RichEdit, WithoutAutoDisplayTheLabelIsShownUntilLoaded) {
  auto* T = new TMemTableEh(Form);
  T->FieldDefs()->Add("Notes", ftMemo);
  T->CreateDataSet();
  T->Append();
  T->Fields()->Fields(0)->SetAsString("{\\rtf1 заметка}");
  T->Post();
  auto* S = new TDataSource(Form);
  S->SetDataSet(T);
  TDBRichEditEh* R = Place();
  R->SetAutoDisplay(false);
  R->SetDataSource(S);
  R->SetDataField("Notes");
  Form->Show();
  Driver->ProcessEvents(10);
  EXPECT_FALSE(R->MemoLoaded());
  EXPECT_EQ(R->RichDocument()->PlainText(), "(Notes)");
  Driver->DblClick(R);
  Driver->ProcessEvents(5);
  EXPECT_TRUE(R->MemoLoaded());
  EXPECT_EQ(R->RichDocument()->PlainText(), "заметка");
  EXPECT_EQ(T->State(), dsBrowse);
}

}  // namespace

// Files dropped on the editor window open the first of them; the window's menu (not shown as its menu bar)
// carries the same commands and follows the selection as the tool bar does.
TEST_F(RichEdit, DroppedFilesOpenTheFirstOneAndTheMenuFollowsTheSelection) {
  QTemporaryDir Dir;
  const QString Rtf = Dir.filePath("first.rtf");
  const QString Txt = Dir.filePath("second.txt");
  {
    QFile F(Rtf);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("{\\rtf1\\ansi {\\b Bold} first}");
    QFile G(Txt);
    ASSERT_TRUE(G.open(QIODevice::WriteOnly));
    G.write("second");
  }
  TRichEditWinEh* Seen = nullptr;
  Driver->WhileModal([&] {
    TRichEditWinEh* W = TRichEditWinEh::GetGlobalRefEh();
    Seen = W;
    EXPECT_EQ(W->Menu(), nullptr) << "the menu is not the form's";
    EXPECT_EQ(W->FileSaveItem->ShortCut(), ShortCut('S', TShiftState{ssCtrl}));
    EXPECT_EQ(W->EditPasteItem->ShortCut(), ShortCut('V', TShiftState{ssCtrl}));
    // Two files dropped over the editor: the first one opens, as RTF.
    QMimeData Mime;
    Mime.setUrls({QUrl::fromLocalFile(Rtf), QUrl::fromLocalFile(Txt)});
    auto* Window = static_cast<QWidget*>(W->Handle());
    const QPointF At(W->Editor->Left() + 20, W->Editor->Top() + 20);
    QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Window, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent Drop(At, Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Window, &Drop);
    EXPECT_EQ(W->Editor->RichDocument()->PlainText().trimmed(), "Bold first");
    W->Editor->SetSelStart(0);
    W->Editor->SetSelLength(2);
    EXPECT_TRUE(W->Editor->SelAttributes()->Style().Contains(fsBold));
    EXPECT_FALSE(W->Editor->Modified());
    W->Editor->SelectAll();
    W->UpdateCursorPos();
    EXPECT_TRUE(W->EditCutItem->Enabled());
    EXPECT_TRUE(W->EditCopyItem->Enabled());
    W->Editor->SetSelLength(0);
    W->UpdateCursorPos();
    EXPECT_FALSE(W->EditCutItem->Enabled());
    EXPECT_FALSE(W->EditCopyItem->Enabled());
    // A drag of something that is not a file is not taken.
    QMimeData TextOnly;
    TextOnly.setText("text");
    QDragEnterEvent Other(At.toPoint(), Qt::CopyAction, &TextOnly, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Window, &Other);
    EXPECT_FALSE(Other.isAccepted());
    Driver->Click(W->CancelButton);
  });
  TDBRichEditEh* E = Place();
  TEditButtonEh* B = E->EditButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetVisible(true);
  Form->Show();
  Driver->ProcessEvents(10);
  Driver->Click(E->ButtonsBox()->BtnCtlList()[0].EditButtonControl);
  EXPECT_NE(Seen, nullptr);
}
