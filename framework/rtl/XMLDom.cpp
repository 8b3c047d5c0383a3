/*
 * Wraps Qt's DOM nodes and documents as value types and parses and writes the markup. load hands
 * the file's bytes to loadXML, whose two overloads end in SetContent; that keeps tree and message
 * in step, so a failed parse leaves an empty tree with FError set, and a good one clears FError.
 */
#include "framework/rtl/XMLDom.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include "framework/rtl/SysUtils.h"

TXMLDOMNode TXMLDOMNodeList::item(Integer Index) const { return TXMLDOMNode(FList.item(Index)); }

String TXMLDOMNode::getAttribute(const String& Name, bool* Present) const {
  const QDomElement E = FNode.toElement();
  const bool Has = E.hasAttribute(Name);
  if (Present) *Present = Has;
  return Has ? E.attribute(Name) : String();
}

String TXMLDOMNode::text() const {
  // A text node converts to a null element and gives its own value; an element has none, so its
  // descendants' text is joined.
  String T = FNode.toElement().isNull() ? FNode.nodeValue() : FNode.toElement().text();
  // The writer puts an item's text on a line of its own; the line breaks are not part of it.
  qsizetype B = 0, E = T.size();
  while (B < E && (T[B] == u'\r' || T[B] == u'\n')) ++B;
  while (E > B && (T[E - 1] == u'\r' || T[E - 1] == u'\n')) --E;
  // For "\r\nab\r\n", B is 2 and E is 4, giving "ab"; a text of line breaks only ends with B equal
  // to E and gives an empty string.
  return (B == 0 && E == T.size()) ? T : T.mid(B, E - B);
}

String TXMLDOMNode::xml() const {
  String S;
  QTextStream Out(&S);
  FNode.save(Out, 1);
  return S;
}

namespace {
template <class T>
bool SetContent(QDomDocument& Doc, const T& Data, String& Error) {
  Doc.clear();
  QString Msg;
  int Line = 0, Column = 0;
  if (Doc.setContent(Data, false, &Msg, &Line, &Column)) {
    Error.clear();
    return true;
  }
  Error = QStringLiteral("%1 (line %2, column %3)").arg(Msg).arg(Line).arg(Column);
  Doc.clear();
  return false;
}
}  // namespace

bool TXMLDOMDocument::loadXML(const String& Text) { return SetContent(FDoc, Text, FError); }
// Undecoded bytes let the parser take the encoding from the byte order mark or XML declaration.
bool TXMLDOMDocument::loadXML(const QByteArray& Bytes) { return SetContent(FDoc, Bytes, FError); }

bool TXMLDOMDocument::load(const String& FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) {
    FDoc.clear();
    FError = F.errorString();
    return false;
  }
  return loadXML(F.readAll());
}

void TXMLDOMDocument::save(const String& FileName) const {
  QFile F(FileName);
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
  const QByteArray B = FDoc.toByteArray(1);
  if (F.write(B) != B.size()) throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, F.errorString()));
}
