// The runs of a rich-text document as the tests look them up.
#pragma once

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "framework/graphics/RichText.h"

// The format of the first run Matches takes (it is given the run's text); a failure, and an empty format, when
// none does.
template <class F>
QTextCharFormat FirstRunFormat(const TRichTextDocument& D, const QString& What, F&& Matches) {
  for (QTextBlock b = D.Document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (Matches(it.fragment().text())) return it.fragment().charFormat();
  ADD_FAILURE() << "no run " << What.toStdString();
  return QTextCharFormat();
}
