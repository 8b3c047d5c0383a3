// Colours of rich text: a character's colour and its background name entries of the document's colour table;
// the first entry and numbers past the table are the automatic colour, whatever the first entry holds.
#include <gtest/gtest.h>

#include "tests/framework/graphics/RichTextRuns.h"

namespace {

// The format of the first run whose text is Text.
QTextCharFormat FormatOf(const QByteArray& Rtf, const QString& Text) {
  TRichTextDocument d;
  d.LoadRtf(Rtf);
  return FirstRunFormat(d, Text, [&Text](const QString& Run) { return Run.trimmed() == Text; });
}

}  // namespace

TEST(RichTextColours, IndexesNameTableEntriesAndTheRestIsAutomatic) {
  // A table whose first entry is written out, as some editors do.
  const QByteArray Table = "{\\colortbl\\red9\\green9\\blue9;\\red200\\green0\\blue7;\\red0\\green0\\blue255;}";
  struct TCase {
    const char* Words;
    QColor Fore, Back;  // invalid: automatic
  } cases[] = {
      {"", QColor(), QColor()},
      {"\\cf0\\cb0", QColor(), QColor()},
      {"\\cf1\\cb2", QColor(200, 0, 7), QColor(0, 0, 255)},
      {"\\cf2\\highlight1", QColor(0, 0, 255), QColor(200, 0, 7)},
      {"\\cf3\\cb3", QColor(), QColor()},
      {"\\cf99\\cb1000", QColor(), QColor()},
  };
  for (const TCase& c : cases) {
    const QByteArray Rtf = "{\\rtf1" + Table + c.Words + " x\\par}";
    SCOPED_TRACE(Rtf.toStdString());
    const QTextCharFormat F = FormatOf(Rtf, QStringLiteral("x"));
    EXPECT_EQ(F.hasProperty(QTextFormat::ForegroundBrush) ? F.foreground().color() : QColor(), c.Fore);
    EXPECT_EQ(F.hasProperty(QTextFormat::BackgroundBrush) ? F.background().color() : QColor(), c.Back);
  }
}
