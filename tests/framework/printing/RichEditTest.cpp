// The rich edit: usable without a window (the print services' hidden editors), its selection and
// attributes, the rich-edit messages, and the same document shown in its window.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextEdit>

#include "framework/controls/ComCtrlsRich.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Metafile.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/printing/PrintingTestUtil.h"

using namespace printing_test;

namespace {
// Reads the RTF file byte for byte as Latin-1, so every byte becomes the character of the same
// value and the RTF escapes reach SetRtfText unchanged. Cyrillic text appears only once the RTF is
// parsed.
QString Fixture() {
  QFile f(TestEnv::DataDir() + QStringLiteral("/printing/libreoffice-invoice.rtf"));
  f.open(QIODevice::ReadOnly);
  return QString::fromLatin1(f.readAll());
}

class TRichForm : public TForm {
  DECLARE_CLASS(TRichForm, TForm)
 public:
  explicit TRichForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};
IMPLEMENT_CLASS(TRichForm, TForm)
}  // namespace

// Works through one editor without a parent or window. The position found for one word is reused
// after each edit, which holds because the edits start at that position and leave the text before
// it alone.
TEST(RichEdit, HiddenEditorSelectionAndAttributes) {
  TRichEdit e(nullptr);
  e.SetRtfText(Fixture());
  ASSERT_EQ(e.Lines()->Count(), 4);
  EXPECT_EQ(e.Lines()->Strings(0), QStringLiteral("Счёт на оплату № 17"));
  // Text() separates paragraphs with CR LF, while positions count a paragraph break as one
  // character, so offsets into this string are not selection positions.
  EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Счёт на оплату № 17\r\nПоставщик")));

  // Find, select, read the attributes; the replacement keeps the formatting it replaces.
  const Integer at = e.FindText(QStringLiteral("истекает"), 0, e.GetTextLen(), TSearchTypes());
  // The word stands in the third paragraph, so neither -1 (not found) nor 0 can be right.
  ASSERT_GT(at, 0);
  EXPECT_EQ(e.FindText(QStringLiteral("ИСТЕКАЕТ"), 0, e.GetTextLen(), TSearchTypes() << stMatchCase), -1);
  EXPECT_EQ(e.FindText(QStringLiteral("истекает"), 0, at, TSearchTypes()), -1);  // outside the range
  e.SetSelStart(at);
  e.SetSelLength(8);
  EXPECT_EQ(e.SelText(), QStringLiteral("истекает"));
  EXPECT_EQ(e.SelAttributes()->Color(), clRed);
  e.SetSelText(QStringLiteral("прошёл"));
  EXPECT_TRUE(e.Lines()->Strings(2).startsWith(QStringLiteral("Срок оплаты прошёл через")));
  // The replacement has 6 letters instead of 8 but begins at the same place, so the old start
  // stays valid and only the length changes.
  e.SetSelStart(at);
  e.SetSelLength(6);
  EXPECT_EQ(e.SelAttributes()->Color(), clRed);
  e.SelAttributes()->SetStyle(TFontStyles() << fsBold << fsUnderline);
  e.SelAttributes()->SetSize(14);
  EXPECT_TRUE(e.SelAttributes()->Style().Contains(fsUnderline));
  EXPECT_EQ(e.SelAttributes()->Size(), 14);

  // Paragraph attributes: alignment of every selected paragraph, indents in points.
  e.SelectAll();
  e.Paragraph()->SetAlignment(taRightJustify);
  e.Paragraph()->SetFirstIndent(36);
  e.Paragraph()->SetLeftIndent(-18);
  e.Paragraph()->SetRightIndent(9);
  // Moves from the whole text to the first paragraph, so the getters below read a single
  // paragraph.
  e.SetSelStart(0);
  EXPECT_EQ(e.Paragraph()->Alignment(), taRightJustify);
  EXPECT_EQ(e.Paragraph()->FirstIndent(), 36);
  EXPECT_EQ(e.Paragraph()->LeftIndent(), -18);
  EXPECT_EQ(e.Paragraph()->RightIndent(), 9);
  e.Paragraph()->SetNumbering(nsBullet);
  EXPECT_EQ(e.Paragraph()->Numbering(), nsBullet);

  // Everything survives the RTF: another editor reads the same text and formats.
  TRichEdit copy(nullptr);
  // Writes the RTF and parses it again. The positions used below carry over only because the texts
  // are first shown to be equal.
  copy.SetRtfText(e.RtfText());
  EXPECT_EQ(copy.Text(), e.Text());
  copy.SetSelStart(at);
  copy.SetSelLength(6);
  EXPECT_EQ(copy.SelAttributes()->Color(), clRed);
  EXPECT_EQ(copy.SelAttributes()->Size(), 14);
  EXPECT_TRUE(copy.SelAttributes()->Style().Contains(fsBold));
  copy.SetSelStart(0);
  EXPECT_EQ(copy.Paragraph()->Alignment(), taRightJustify);
  EXPECT_EQ(copy.Paragraph()->FirstIndent(), 36);

  // Text without the signature is plain text.
  copy.SetRtfText(QStringLiteral("просто {текст}"));
  EXPECT_EQ(copy.Text(), QStringLiteral("просто {текст}"));
}

TEST(RichEdit, MessagesAndStreams) {
  TRichEdit e(nullptr);
  e.SetRtfText(Fixture());
  const Integer n = e.GetTextLen();
  TGetTextLengthEx g{GTL_NUMCHARS, 1200};
  EXPECT_EQ(e.Perform(EM_GETTEXTLENGTHEX, WPARAM(&g), 0), n);
  g.flags = GTL_USECRLF;
  // GTL_USECRLF counts each paragraph break as two characters: four paragraphs have three breaks,
  // hence n + 3.
  EXPECT_EQ(e.Perform(EM_GETTEXTLENGTHEX, WPARAM(&g), 0), n + 3);
  e.Perform(EM_EXLIMITTEXT, 0, 0x7FFFFFF0);
  EXPECT_EQ(e.MaxLength(), 0x7FFFFFF0);
  EXPECT_EQ(e.Perform(EM_SETTARGETDEVICE, 0, 0), 1);

  WideChar buf[16];
  // The range is half open, so 0 to 4 copies four characters. The buffer must also have room for
  // the terminating null, which the QString built from it relies on.
  TTextRange tr{TCharRange{0, 4}, buf};
  EXPECT_EQ(e.Perform(EM_GETTEXTRANGE, 0, LPARAM(&tr)), 4);
  EXPECT_EQ(QString(buf), QStringLiteral("Счёт"));
  TCharRange sel{5, 7};
  e.Perform(EM_EXSETSEL, 0, LPARAM(&sel));
  EXPECT_EQ(e.SelText(), QStringLiteral("на"));

  // Format ranges on a canvas, measured and drawn, until the text is out.
  TFakePrinterCanvas ref;
  TMetafile page;
  {
    TMetafileCanvas c(&page, ref.Handle());
    TFormatRange fr;
    fr.hdc = fr.hdcTarget = c.Handle();
    // Format rectangles are in twips, 1440 to the inch, so this is 4 by 3 inches (5760 by 4320)
    // whatever the device's resolution.
    fr.rc = fr.rcPage = TRect(0, 0, 1440 * 4, 1440 * 3);
    fr.chrg = TCharRange{0, -1};
    // WParam 0 only measures. The answer is the position after the last character that fits; n
    // means the whole text fitted.
    EXPECT_EQ(e.Perform(EM_FORMATRANGE, 0, LPARAM(&fr)), n);
    EXPECT_GT(fr.rc.Bottom, 0);
    EXPECT_LT(fr.rc.Bottom, 1440 * 3);
    // Measuring shrank the rectangle's bottom to the height used, so the full rectangle must be
    // set again before drawing.
    fr.rc = TRect(0, 0, 1440 * 4, 1440 * 3);
    EXPECT_EQ(e.Perform(EM_FORMATRANGE, 1, LPARAM(&fr)), n);
    // A null LParam draws nothing and releases what the editor cached for formatting.
    e.Perform(EM_FORMATRANGE, 0, 0);
  }
  ASSERT_FALSE(page.Texts().empty());
  EXPECT_EQ(page.Texts()[0].Text, QStringLiteral("Счёт на оплату № 17"));

  // Streams out as RTF and back in through the callbacks.
  QByteArray out;
  TEditStream es;
  // The editor hands over its RTF in pieces of Cb bytes. Reporting the same count in Pcb accepts
  // the piece, and returning 0 lets the streaming go on.
  es.pfnCallback = [&out](NativeUInt, Byte* Buff, Integer Cb, Integer* Pcb) {
    out.append(reinterpret_cast<const char*>(Buff), Cb);
    *Pcb = Cb;
    return DWORD(0);
  };
  e.Perform(EM_STREAMOUT, SF_RTF, LPARAM(&es));
  EXPECT_TRUE(IsRtfText(out));
  TRichEdit in(nullptr);
  Integer at = 0;
  TEditStream is;
  is.pfnCallback = [&out, &at](NativeUInt, Byte* Buff, Integer Cb, Integer* Pcb) {
    // Gives out no more than is asked for or left. With 10 bytes left and Cb of 4 the calls yield
    // 4, 4, 2 and then 0, and the 0 ends the input.
    const Integer k = std::min<Integer>(Cb, Integer(out.size()) - at);
    std::memcpy(Buff, out.constData() + at, size_t(k));
    at += k;
    *Pcb = k;
    return DWORD(0);
  };
  in.Perform(EM_STREAMIN, SF_RTF, LPARAM(&is));
  EXPECT_EQ(in.Text(), e.Text());

  // Lines stream RTF unless PlainText.
  TMemoryStream ms;
  e.Lines()->SaveToStream(&ms);
  // Saving leaves the position at the end, so loading needs the stream rewound.
  ms.SetPosition(0);
  TRichEdit fromLines(nullptr);
  fromLines.Lines()->LoadFromStream(&ms);
  EXPECT_EQ(fromLines.Text(), e.Text());
  fromLines.SetPlainText(true);
  TMemoryStream plain;
  fromLines.Lines()->SaveToStream(&plain);
  EXPECT_FALSE(IsRtfText(QByteArray(static_cast<const char*>(plain.Memory()), int(plain.Size()))));
}

TEST(RichEdit, WindowShowsTheSameDocument) {
  auto* form = new TRichForm(nullptr);
  // The form owns the editor, so deleting the form at the end frees both.
  auto* e = new TRichEdit(form);
  e->SetParent(form);
  e->SetBounds(10, 10, 300, 200);
  e->SetRtfText(Fixture());
  // Text and selection are set before the form is shown, so the checks below prove that they reach
  // the window.
  e->SetSelStart(4);
  form->Show();
  ASSERT_TRUE(e->HandleAllocated());
  auto* widget = dynamic_cast<QTextEdit*>(reinterpret_cast<QWidget*>(e->Handle()));
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->toPlainText().startsWith(QStringLiteral("Счёт на оплату")));
  EXPECT_EQ(e->SelStart(), 4);
  // Inserts through the widget itself, as typing would, at position 4 right after the first word.
  // The control must see the edit and count as modified.
  widget->textCursor().insertText(QStringLiteral("!"));
  EXPECT_TRUE(e->Text().startsWith(QStringLiteral("Счёт!")));
  EXPECT_TRUE(e->Modified());
  delete form;
}

namespace {
// A descendant that decides about format changes, as the data-aware editors do.
class TGuardedRichEdit : public TRichEdit {
 public:
  explicit TGuardedRichEdit(TComponent* AOwner) : TRichEdit(AOwner) {}
  bool Allow = false;
  int Asked = 0;
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(EM_SETCHARFORMAT, TMessage, EMSetFormat)
  MESSAGE_HANDLER(EM_SETPARAFORMAT, TMessage, EMSetFormat)
  END_MESSAGE_MAP(TRichEdit)
  void EMSetFormat(TMessage& M) {
    ++Asked;
    // Calls the base class's Dispatch by name; the overridden one would lead back into this
    // handler. When Allow is false the message stops here and the format stays as it was.
    if (Allow) TRichEdit::Dispatch(&M);
  }
};
}  // namespace

TEST(RichEdit, FormatChangesPassThroughMessagesAndNotificationsFollowTheEventMask) {
  TGuardedRichEdit e(nullptr);
  e.SetRtfText(Fixture());
  int changes = 0;
  e.OnChange = [&changes](TObject*) { ++changes; };
  e.SelectAll();
  // Refused: neither characters nor paragraphs change.
  e.SelAttributes()->SetStyle(TFontStyles() << fsStrikeOut);
  e.Paragraph()->SetAlignment(taCenter);
  e.Paragraph()->SetNumbering(nsBullet);
  // Each of the three setters sends exactly one message, whichever of the two kinds it is.
  EXPECT_EQ(e.Asked, 3);
  // The title has 19 characters, so position 30 lies in the second paragraph and shows whether the
  // change went beyond the first.
  e.SetSelStart(30);
  EXPECT_FALSE(e.SelAttributes()->Style().Contains(fsStrikeOut));
  EXPECT_EQ(e.Paragraph()->Alignment(), taLeftJustify);
  EXPECT_EQ(e.Paragraph()->Numbering(), nsNone);
  EXPECT_EQ(changes, 0);
  // Allowed: the same calls change the text and notify.
  e.Allow = true;
  // Reading at position 30 gave up the full selection, so it is made again.
  e.SelectAll();
  e.SelAttributes()->SetStyle(TFontStyles() << fsStrikeOut);
  e.Paragraph()->SetAlignment(taCenter);
  e.SetSelStart(30);
  EXPECT_TRUE(e.SelAttributes()->Style().Contains(fsStrikeOut));
  EXPECT_EQ(e.Paragraph()->Alignment(), taCenter);
  EXPECT_GT(changes, 0);

  // With ENM_CHANGE off, edits do not notify; the previous mask is answered.
  const LRESULT old = e.Perform(EM_SETEVENTMASK, 0, LPARAM(ENM_SELCHANGE));
  EXPECT_TRUE(old & ENM_CHANGE);
  EXPECT_EQ(e.Perform(EM_GETEVENTMASK, 0, 0), LRESULT(ENM_SELCHANGE));
  changes = 0;
  e.SetSelText(QStringLiteral("x"));
  EXPECT_EQ(changes, 0);
  e.Perform(EM_SETEVENTMASK, 0, LPARAM(old));
  e.SetSelText(QStringLiteral("y"));
  // Restoring the old mask brings notification back, exactly once for this edit.
  EXPECT_EQ(changes, 1);
}

TEST(RichEdit, LinesCaretFormattingRectAndClipboard) {
  TRichEdit e(nullptr);
  e.SetRtfText(Fixture());
  const Integer line2 = e.Lines()->Strings(0).size() + 1;  // first character of the second paragraph
  struct TCase {
    Cardinal Msg;
    WPARAM W;
    LPARAM L;
    LRESULT Result;
  } cases[] = {
      {EM_EXLINEFROMCHAR, 0, 0, 0},
      {EM_EXLINEFROMCHAR, 0, LPARAM(line2), 1},
      {EM_EXLINEFROMCHAR, 0, LPARAM(line2 - 1), 0},  // the paragraph break belongs to its line
      {EM_LINEFROMCHAR, WPARAM(line2 + 3), 0, 1},
      {EM_LINEINDEX, 1, 0, LRESULT(line2)},
      {EM_LINEINDEX, 9, 0, -1},
      {EM_LINELENGTH, WPARAM(line2), 0, LRESULT(e.Lines()->Strings(1).size())},
      {EM_GETLINECOUNT, 0, 0, 4},
  };
  // Lines and characters count from 0. EM_LINEINDEX takes a line number and answers -1 past the
  // last line, while EM_LINELENGTH takes a character position within the line.
  for (const TCase& c : cases) EXPECT_EQ(e.Perform(c.Msg, c.W, c.L), c.Result) << c.Msg << " " << c.W << " " << c.L;
  e.SetSelStart(line2 + 5);
  EXPECT_EQ(e.CaretPos(), TPoint(5, 1));
  // A position of -1 asks for the line holding the caret.
  EXPECT_EQ(e.Perform(EM_LINEFROMCHAR, WPARAM(-1), 0), 1);
  e.SetCaretPos(TPoint(2, 3));
  EXPECT_EQ(e.SelStart(), e.Perform(EM_LINEINDEX, 3, 0) + 2);

  // The formatting rectangle is kept and answered; without one it is the client area.
  TRect r;
  e.Perform(EM_GETRECT, 0, &r);
  EXPECT_EQ(r, e.ClientRect());
  const TRect inner(6, 0, e.ClientWidth() - 6, e.ClientHeight());
  e.Perform(EM_SETRECT, 0, &inner);
  e.Perform(EM_GETRECT, 0, &r);
  EXPECT_EQ(r, inner);

  // Copy and paste between two hidden editors keeps the formatting; cut removes the text.
  const Integer at = e.FindText(QStringLiteral("истекает"), 0, -1, TSearchTypes());
  e.SetSelStart(at);
  e.SetSelLength(8);
  e.CopyToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("истекает"));
  TRichEdit other(nullptr);
  other.SetRtfText(QStringLiteral("[]"));
  other.SetSelStart(1);
  other.PasteFromClipboard();
  EXPECT_EQ(other.Text(), QStringLiteral("[истекает]"));
  // The pasted word fills positions 1 to 8, so 3 is inside it and clear of the unformatted
  // brackets.
  other.SetSelStart(3);
  EXPECT_EQ(other.SelAttributes()->Color(), clRed);
  e.CutToClipboard();
  EXPECT_FALSE(e.Text().contains(QStringLiteral("истекает")));
  // The cut word is still on the clipboard, so only the read-only state keeps the paste from
  // bringing it back.
  e.SetReadOnly(true);
  e.PasteFromClipboard();
  EXPECT_FALSE(e.Text().contains(QStringLiteral("истекает")));
}
