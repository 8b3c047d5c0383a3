// Test stand-in for the text highlighter the finder calls: Hilitor(id, tag, hits) marks every match of a
// text inside the element id with the tag and collects the marking elements in hits.
function Hilitor(id, tag, hits) {
  var root = document.getElementById(id) || document.body;
  var matchType = "open";
  this.setMatchType = function (t) { matchType = t; };
  this.apply = function (text) {
    var needle = String(text);
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null);
    var nodes = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    nodes.forEach(function (node) {
      var at = node.nodeValue.indexOf(needle);
      if (at < 0) return;
      var match = node.splitText(at);
      match.splitText(needle.length);
      var mark = document.createElement(tag);
      match.parentNode.replaceChild(mark, match);
      mark.appendChild(match);
      hits.push(mark);
    });
  };
}
