// The image edit over a bytea column: a bitmap loaded from a file, copied, pasted, zoomed and saved; what
// is stored is read by an independent image library; blobs that are not bitmaps; the picture editor.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include "framework/graphics/Clipbrd.h"
#include "grid/editors/DBCtrlsEhImage.h"
#include "grid/editors/PictureEditorEh.h"
#include "tests/grid/editors/dbctrls2/Fixture.h"

namespace {

// "<format> <width> <height>" of an image file as python3-pil reads it.
QString PilInfo(const QString& File) {
  for (const QString& Py : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
    QProcess P;
    P.start(Py, {"-c", "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                       "print(im.format, im.size[0], im.size[1])",
                 File});
    if (!P.waitForFinished(60000) || P.exitCode() != 0) continue;
    return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
  }
  return QStringLiteral("python3-pil missing");
}

QString TempFile(const char* Name) {
  return QDir::temp().filePath(QString("kez_dbctrls2_%1_%2").arg(QCoreApplication::applicationPid()).arg(Name));
}

// A 40 x 30 bitmap: red left half, blue right half, a black diagonal.
QString MakeBmp() {
  TBitmap B;
  B.SetPixelFormat(pf24bit);
  B.SetSize(40, 30);
  B.Canvas()->Brush()->SetColor(clRed);
  B.Canvas()->FillRect(TRect(0, 0, 20, 30));
  B.Canvas()->Brush()->SetColor(clBlue);
  B.Canvas()->FillRect(TRect(20, 0, 40, 30));
  B.Canvas()->MoveTo(0, 0);
  B.Canvas()->LineTo(40, 30);
  const QString F = TempFile("source.bmp");
  B.SaveToFile(F);
  return F;
}

class ImageEdit : public ControlsDb {
 protected:
  TDBImageEh* Bound() {
    auto* I = Place<TDBImageEh>(10, 10, 200, 160);
    I->SetDataSource(Source);
    I->SetDataField("photo");
    return I;
  }
  // The stored bytes, less the graphic header where there is one, in a file.
  QString StoredBytes(Integer Id) {
    const QByteArray Hex = Psql(QStringLiteral("select encode(photo, 'hex') from %1 where id = %2").arg(Table).arg(Id))
                               .toLatin1();
    QByteArray Bytes = QByteArray::fromHex(Hex);
    if (Bytes.size() >= 8 && Bytes.at(0) == 1 && Bytes.at(1) == 0 && Bytes.at(2) == 0 && Bytes.at(3) == 1)
      Bytes.remove(0, 8);
    const QString F = TempFile("stored.bmp");
    QFile Out(F);
    EXPECT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Bytes);
    return F;
  }
  void SetBlob(Integer Id, const QByteArray& Bytes) {
    Psql(QStringLiteral("update %1 set photo = decode('%2', 'hex') where id = %3")
             .arg(Table, QString::fromLatin1(Bytes.toHex()))
             .arg(Id));
  }
};

TEST_F(ImageEdit, LoadCopyPasteZoomSaveAndTheStoredBitmap) {
  const QString Source = MakeBmp();
  auto* I = Bound();
  EXPECT_TRUE(I->IsEmpty());
  Driver->Focus(I);
  Driver->ExpectFileDialog(Source);
  I->MenuItemLoad(nullptr);
  ASSERT_FALSE(I->IsEmpty());
  EXPECT_EQ(I->Picture()->Width(), 40);
  Post();
  EXPECT_EQ(PilInfo(StoredBytes(1)), "BMP 40 30");

  // Copied here, pasted into the second row.
  I->CopyToClipboard();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB));
  Data->Next();
  EXPECT_TRUE(I->IsEmpty());
  Driver->KeyClick('V', TShiftState{ssCtrl});
  EXPECT_EQ(I->Picture()->Height(), 30);
  Leave();
  Post();
  EXPECT_EQ(PilInfo(StoredBytes(2)), "BMP 40 30");

  // The wheel zooms by 10 %; Escape resets; the picture is drawn placed and scaled.
  Driver->Focus(I);
  const TRect At100 = I->PictureDrawRect();
  EXPECT_EQ(At100.Width(), 40);  // smaller than the client area: centred at its size
  for (int K = 0; K < 5; ++K) Driver->Wheel(I, 120);
  EXPECT_EQ(I->Zoom(), 150);
  EXPECT_TRUE(I->ZoomIsTemporary());
  EXPECT_EQ(I->PictureDrawRect().Width(), 60);
  EXPECT_EQ(I->PictureDrawRect().Left, At100.Left);
  Png("image_zoomed");
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(I->Zoom(), 100);
  for (int K = 0; K < 12; ++K) Driver->Wheel(I, -120);
  EXPECT_EQ(I->Zoom(), 0);  // never below 0

  // Saved to a file that an independent reader takes for the same bitmap.
  const QString Saved = TempFile("saved.bmp");
  Driver->ExpectFileDialog(Saved);
  I->MenuItemSave(nullptr);
  EXPECT_EQ(PilInfo(Saved), "BMP 40 30");
  EXPECT_TRUE(Driver->AllExpectationsMet());
}

TEST_F(ImageEdit, APngLoadedFromAFileIsStoredAsABitmapThatShowsAgain) {
  TPicture Png;
  Png.LoadFromFile(MakeBmp());
  const QString File = TempFile("source.png");
  Png.SaveToFile(File);
  ASSERT_EQ(PilInfo(File), "PNG 40 30");
  auto* I = Bound();
  Driver->Focus(I);
  I->LoadPictureFromFile(File);
  EXPECT_FALSE(dynamic_cast<TBitmap*>(I->Picture()->Graphic()));  // held as a PNG
  Post();
  EXPECT_EQ(PilInfo(StoredBytes(1)), "BMP 40 30");
  Reopen();
  EXPECT_EQ(I->Picture()->Width(), 40);
}

TEST_F(ImageEdit, BlobsThatAreNotBitmapsShowEmptyAndStayAsTheyWere) {
  QFile Bmp(MakeBmp());
  ASSERT_TRUE(Bmp.open(QIODevice::ReadOnly));
  const QByteArray Whole = Bmp.readAll();
  QByteArray Random(300, 0);
  for (auto& C : Random) C = char(QRandomGenerator::global()->bounded(256));
  const QByteArray Cases[] = {Whole.left(Whole.size() / 2), Random, QByteArray("BM"), QByteArray("\xFF\xD8\xFF\xE0", 4)};
  for (const QByteArray& Bytes : Cases) {
    SetBlob(1, Bytes);
    Reopen();
    auto* I = Bound();
    EXPECT_TRUE(I->IsEmpty());
    Png("image_bad_blob");
    // Leaving and posting without a change writes nothing.
    Driver->Focus(I);
    Leave();
    Post();
    EXPECT_EQ(Psql(QStringLiteral("select encode(photo, 'hex') from %1 where id = 1").arg(Table)),
              QString::fromLatin1(Bytes.toHex()));
    delete I;
  }
  // A bitmap behind the 8-byte graphic header shows.
  QByteArray Headed("\x01\x00\x00\x01", 4);
  const quint32 Size = quint32(Whole.size());
  Headed.append(reinterpret_cast<const char*>(&Size), 4);
  Headed.append(Whole);
  SetBlob(1, Headed);
  Reopen();
  auto* I = Bound();
  EXPECT_EQ(I->Picture()->Width(), 40);

  // Without AutoDisplay the field's label shows until Enter loads the picture.
  I->SetAutoDisplay(false);
  Data->Next();
  Data->First();
  EXPECT_FALSE(I->PictureLoaded());
  Png("image_not_loaded");
  Driver->Focus(I);
  Driver->KeyClick(VK_RETURN);
  EXPECT_TRUE(I->PictureLoaded());
  EXPECT_EQ(I->Picture()->Width(), 40);
}

// A picture pasted into a box that shows no picture yet (no AutoDisplay) is shown and stored.
TEST_F(ImageEdit, APicturePastedBeforeAnyWasShownIsShownAndStored) {
  TBitmap B;
  B.LoadFromFile(MakeBmp());
  auto* I = Bound();
  I->SetAutoDisplay(false);
  Data->Next();
  ASSERT_FALSE(I->PictureLoaded());
  Clipboard()->Assign(&B);
  Driver->Focus(I);
  Driver->KeyClick('V', TShiftState{ssCtrl});
  EXPECT_TRUE(I->PictureLoaded());
  EXPECT_EQ(I->Picture()->Width(), 40);
  EXPECT_EQ(I->PictureDrawRect().Width(), 40);
  Leave();
  Post();
  EXPECT_EQ(PilInfo(StoredBytes(2)), "BMP 40 30");
}

// The edit messages a window's Edit menu sends: copy puts the picture on the clipboard, cut takes it away, paste
// brings it into another record.
TEST_F(ImageEdit, TheCopyCutAndPasteMessagesMoveThePicture) {
  auto* I = Bound();
  Driver->ExpectFileDialog(MakeBmp());
  I->MenuItemLoad(nullptr);
  Post();
  Clipboard()->SetAsText("нет картинки");
  I->Perform(WM_COPY, 0, 0);
  ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB));
  TBitmap Copied;
  Copied.Assign(Clipboard());
  EXPECT_EQ(Copied.Width(), 40);
  Clipboard()->SetAsText("нет картинки");
  I->Perform(WM_CUT, 0, 0);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB));
  EXPECT_TRUE(I->IsEmpty());
  Post();
  EXPECT_EQ(Row("photo is null", 1), "t");
  Data->Next();
  I->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(I->Picture()->Width(), 40);
  Post();
  EXPECT_EQ(PilInfo(StoredBytes(2)), "BMP 40 30");
}

TEST_F(ImageEdit, MenuFollowsWhatCanBeDone) {
  auto* I = Bound();
  auto Captions = [&] {
    QStringList L;
    TPopupMenu* M = I->FormPopupMenu();
    for (Integer K = 0; K < M->Items()->Count(); ++K) L << M->Items()->Items(K)->Caption();
    return L.join(u'|');
  };
  Clipboard()->SetAsText("x");
  EXPECT_EQ(Captions(), "Вырезать|Скопировать|&Очистить|-|&Из файла...|-|Исх. разм. (Esc)");
  I->SetReadOnly(true);
  EXPECT_EQ(Captions(), "Скопировать|-|-|Исх. разм. (Esc)");

  // The drop-down button opens the same menu: its copy puts the picture on the clipboard.
  I->SetReadOnly(false);
  I->Picture()->LoadFromFile(MakeBmp());
  I->EditButton()->SetStyle(ebsDropDownEh);
  I->EditButton()->SetVisible(true);
  Clipboard()->SetAsText("x");
  Driver->WhileModal([&] { Driver->ChoosePopupItem("Скопировать"); });
  Driver->Click(I->EditButtonControl());
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB));

  // The context menu opens where it was asked for: at the box's top left corner from the keyboard.
  auto PoppedAt = [&](LPARAM Where) {
    TPoint At(-100, -100);
    TPopupMenu* M = I->FormPopupMenu();  // the box's one menu, filled again when it pops up
    Driver->WhileModal([&] {
      if (!M->IsOpen()) return;
      At = M->PopupPoint();
      M->CloseMenu();
    });
    I->Perform(WM_CONTEXTMENU, WPARAM(I->Handle()), Where);
    Driver->ProcessEvents(5);
    return At;
  };
  EXPECT_EQ(PoppedAt(LPARAM(MAKELPARAM(Word(-1), Word(-1)))), I->ClientToScreen(TPoint(0, 0)));
  EXPECT_EQ(PoppedAt(LPARAM(MAKELPARAM(Word(300), Word(200)))), TPoint(300, 200));
}

TEST_F(ImageEdit, PictureEditorOkTakesTheEditedPictureCancelDoesNot) {
  const QString Source = MakeBmp();
  auto* I = Bound();
  I->EditButton()->SetStyle(ebsEllipsisEh);
  I->EditButton()->SetVisible(true);
  // Cancel: the loaded picture is dropped.
  Driver->WhileModal([&] {
    auto* D = Driver->FindForm<TPictureEditorDialog>();
    ASSERT_TRUE(D);
    EXPECT_EQ(D->Caption(), "Редактор изображений");
    Driver->ExpectFileDialog(Source);
    Driver->Click(D->Load);
    EXPECT_TRUE(D->Save->Enabled());
    Png("picture_editor", D);
    Driver->Click(D->CancelButton);
  });
  Driver->Click(I->EditButtonControl());
  EXPECT_TRUE(I->IsEmpty());
  EXPECT_EQ(Data->State(), dsBrowse);

  // OK: the picture goes to the field at once.
  Driver->WhileModal([&] {
    auto* D = Driver->FindForm<TPictureEditorDialog>();
    ASSERT_TRUE(D);
    Driver->ExpectFileDialog(Source);
    Driver->Click(D->Load);
    Driver->Click(D->bZoomIn);
    EXPECT_EQ(D->Image->Zoom(), 110);
    Driver->Click(D->OKButton);
  });
  Driver->Click(I->EditButtonControl());
  EXPECT_EQ(I->Picture()->Width(), 40);
  Post();
  EXPECT_EQ(PilInfo(StoredBytes(1)), "BMP 40 30");
  Png("image_edit");
}

}  // namespace
