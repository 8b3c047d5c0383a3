// A small XML DOM in place of the platform's DOM document object: load from text or file, save, the
// document element, tag searches, attributes, text and markup of a node, deep copies. It sits on QtXml's
// DOM, which applies the attribute defaults of a document's internal DTD and drops the white space between
// elements; element text keeps its own characters, only the line breaks around it are taken off.
#pragma once

#include <QtXml/QDomDocument>

#include "framework/rtl/System.h"

class TXMLDOMNode;

// The result of getElementsByTagName and childNodes: a live list of the tree's nodes.
class TXMLDOMNodeList {
 public:
  TXMLDOMNodeList() = default;
  explicit TXMLDOMNodeList(const QDomNodeList& L) : FList(L) {}
  Integer length() const { return Integer(FList.length()); }
  TXMLDOMNode item(Integer Index) const;

 private:
  QDomNodeList FList;
};

class TXMLDOMNode {
 public:
  TXMLDOMNode() = default;
  explicit TXMLDOMNode(const QDomNode& N) : FNode(N) {}
  bool Assigned() const { return !FNode.isNull(); }
  bool IsElement() const { return FNode.isElement(); }
  String nodeName() const { return FNode.nodeName(); }
  TXMLDOMNodeList getElementsByTagName(const String& Name) const {
    return TXMLDOMNodeList(FNode.toElement().elementsByTagName(Name));
  }
  TXMLDOMNodeList childNodes() const { return TXMLDOMNodeList(FNode.childNodes()); }
  // The value of the attribute Name; Present tells whether the element has it (or its DTD default).
  String getAttribute(const String& Name, bool* Present = nullptr) const;
  bool hasAttribute(const String& Name) const { return FNode.toElement().hasAttribute(Name); }
  // The concatenated character content without the line breaks that open and close it.
  String text() const;
  // The node's markup.
  String xml() const;
  TXMLDOMNode appendChild(const TXMLDOMNode& Child) { return TXMLDOMNode(FNode.appendChild(Child.FNode)); }
  TXMLDOMNode cloneNode(bool Deep) const { return TXMLDOMNode(FNode.cloneNode(Deep)); }
  const QDomNode& Handle() const { return FNode; }

 private:
  QDomNode FNode;
};

class TXMLDOMDocument {
 public:
  // False for a text that is not well-formed (parseError then says where); the document is then empty.
  bool loadXML(const String& Text);
  bool loadXML(const QByteArray& Bytes);
  bool load(const String& FileName);
  // Raises EFCreateError-like Exception when the file cannot be written.
  void save(const String& FileName) const;
  TXMLDOMNode documentElement() const { return TXMLDOMNode(FDoc.documentElement()); }
  // A deep copy of a node of another document, owned by this one (not yet in the tree).
  TXMLDOMNode importNode(const TXMLDOMNode& Node) { return TXMLDOMNode(FDoc.importNode(Node.Handle(), true)); }
  const String& parseError() const { return FError; }
  void clear() {
    FDoc.clear();
    FError.clear();
  }

 private:
  QDomDocument FDoc;
  String FError;
};
