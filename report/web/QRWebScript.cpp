// The fixed part of an exported page's script: page-wide variables and the functions the control scripts
// call to read and set element texts, find the report's pages, show hints and status texts, fetch content
// and build a text index.
#include "report/web/QRWebFilt.h"

namespace {
void AddLines(TStrings* Out, const char* Text) {
  for (const String& L : QString::fromUtf8(Text).split(QLatin1Char('\n'))) Out->Add(L);
}

// plist and Target_num_pages have no useful value until getDivContents has run, so code that walks
// the pages must call it first, and again after Target_Control changes.
const char* const Head = R"JS(var Target_num_pages=0;
var Target_Control="";
var CurrentPage=1;
var CurrentZoom=1.0;
var plist;
var indexPending=true;
var searchPending=false;)JS";

// ReportCont holds the id of the element that receives fetched content. The answer handler reads
// it when the answer arrives, not when the request is sent, so it must still be right at that
// time.
const char* const GetVars = R"JS(var xmlhttp;
var ReportCont;
var qresponseText;)JS";

// makeIndex fills these. indNames and indYs run in parallel in document order, while sindNames is
// the sorted copy shown to the user, so a position in sindNames cannot be used to look up indYs.
const char* const IndexVars = R"JS(var indNames=[];
var sindNames=[];
var indYs=[];
var indexElems=[];
var indexCount=0;
var selIndex=0;
var selIndexobj=0;)JS";

// Pages are the "pagemarker" anchors of the target element; without one, the page's own.
const char* const Functions = R"JS(function getDivContents(){
  var t=document.getElementById(Target_Control);
  if(t){plist=t.getElementsByClassName("pagemarker");}
  else{plist=document.querySelectorAll("body > .pagemarker");}
  Target_num_pages=plist.length;
}
function setInputValue(cname, cvalue){
  var e=document.getElementById(cname);
  if(e){e.value=cvalue;}
}
function getInputValue(cname){
  var e=document.getElementById(cname);
  if(!e){return 0;}
  if(e.value!==undefined){return e.value;}
  return getText(cname);
}
function getContText( contt){
  if(document.body.innerText!==undefined){return contt.innerText;}
  return contt.textContent;
}
function setText( cname, ctext){
  var e=document.getElementById(cname);
  if(!e){return 0;}
  if(document.body.innerText!==undefined){e.innerText=ctext;}else{e.textContent=ctext;}
  return 1;
}
function getText( cname){
  var e=document.getElementById(cname);
  if(!e){return 0;}
  return getContText(e);
}
function showMessage( msgtext){
  var w=window.open("", "MsgWindow", "left=300,top=200, width=500, height=250");
  if(w&&w.document&&w.document.body){
    var p=w.document.createElement("p");
    p.textContent=msgtext;
    w.document.body.appendChild(p);
  }
  return w;
}
function showHint( atControl, htext){
  var c=document.getElementById(atControl);
  var h=document.getElementById("hintbox");
  if(!c||!h){return 0;}
  h.style.height="26px";
  h.style.width="240px";
  var n=String(htext).length;
  if(n<30){h.style.width=(n*8)+"px";}
  h.style.height=((Math.floor(n/30)+1)*22)+"px";
  var sx=numericStyleVal(c.style.left), sy=numericStyleVal(c.style.top), sw=numericStyleVal(c.style.width);
  var hw=numericStyleVal(h.style.width), hh=numericStyleVal(h.style.height);
  if(sx-hw<10){h.style.left=(sx+sw)+"px";}else{h.style.left=(sx-hw)+"px";}
  h.style.top=(sy-hh/2)+"px";
  h.style.visibility="visible";
  setStatus("hintbox", htext);
  return 1;
}
function hideHint(){
  var h=document.getElementById("hintbox");
  if(h){h.style.visibility="hidden";}
})JS";

// initHTTPRequest must run before SetRequestContent, which uses the xmlhttp object created there.
// The target element changes only on a finished request with status 200; with another status it
// keeps its old content.
const char* const GetFunctions = R"JS(function initHTTPRequest(){
  if(window.XMLHttpRequest){xmlhttp=new XMLHttpRequest();}else{xmlhttp=new ActiveXObject("Microsoft.XMLHTTP");}
  xmlhttp.onreadystatechange=function(){
    if(xmlhttp.readyState==4&&xmlhttp.status==200){
      var e=document.getElementById(ReportCont);
      if(e){e.innerHTML=xmlhttp.responseText;}
    }
  };
}
function SetRequestContent( reqUrl, contID){
  xmlhttp.open("GET", reqUrl, true);
  xmlhttp.setRequestHeader('Content-Type', 'utf8');
  xmlhttp.send();
})JS";

// The callback gets no result passed to it and has to read the global xmlhttp. The caller must
// pass sendstr already form-encoded. "Posted" appears as soon as the request is handed over,
// before an answer is there.
const char* const PostFunctions = R"JS(function makePost(url, sendstr, callBackfn){
  if(window.XMLHttpRequest){xmlhttp=new XMLHttpRequest();}else{xmlhttp=new ActiveXObject("Microsoft.XMLHTTP");}
  xmlhttp.onreadystatechange=callBackfn;
  xmlhttp.open("POST", url, true);
  xmlhttp.setRequestHeader("Content-type", "application/x-www-form-urlencoded");
  xmlhttp.send(sendstr);
  setStatus("statuslabel", "Posted");
})JS";

// numericStyleVal cuts off the last two characters, so it suits units of two letters: "120px"
// gives 120, and an unset style gives 0. The scale functions read a percentage from an input: 200
// at 150 gives "300px", and 10 at 125 gives "13pt" after rounding.
const char* const StyleFunctions = R"JS(function numericStyleVal( ststr){
  var v=parseInt(String(ststr).substring(0, String(ststr).length-2));
  if(isNaN(v)){return 0;}
  return v;
}
function scaleV( oldv, inputName ){
  return Math.round(oldv*parseFloat(getInputValue(inputName))/100.0)+"px";
}
function scaleF( oldv, inputName ){
  return Math.round(oldv*parseFloat(getInputValue(inputName))/100.0)+"pt";
})JS";

// Index entries are built as elements with text, never from page text parsed as mark-up.
const char* const IndexFunctions = R"JS(
function getHits( tnode, yval){
  var last=null;
  for(var i=0;i<indexElems.length;i++){
    if(indexElems[i].offsetTop==0){continue;}
    if(indexElems[i].offsetTop>yval){
      selIndex=i-1;
      if(selIndex<0){selIndex=0;}
      return indexElems[selIndex];
    }
    last=indexElems[i];
  }
  selIndex=indexElems.length-1;
  return indexElems[selIndex];
}
function makeIndex( dcont, indcont, contc, scrolltotop){
  var d=document.getElementById(dcont);
  var ind=document.getElementById(indcont);
  if(!d||!ind){return 0;}
  while(ind.firstChild){ind.removeChild(ind.firstChild);}
  indNames=[];
  sindNames=[];
  indYs=[];
  var kids=d.childNodes;
  for(var i=0;i<kids.length;i++){
    if(kids[i].id==contc){
      var t=getContText(kids[i]);
      indNames.push(t);
      sindNames.push(t);
      indYs.push(kids[i].style.top);
    }
  }
  indexCount=indNames.length;
  sindNames.sort();
  for(var j=0;j<sindNames.length;j++){
    var e=document.createElement("div");
    e.textContent="\u00a0"+sindNames[j];
    ind.appendChild(e);
  }
  indexElems=ind.getElementsByTagName("div");
  if(indexElems.length>0&&scrolltotop){d.scrollTop=0;}
  ind.appendChild(document.createTextNode("Done index. "+indexCount));
  ind.appendChild(document.createElement("br"));
  return 1;
})JS";

// Both showHint and makePost report through setStatus, so this section is needed whatever the
// flags are. A page without the named element gets 0 back instead of a script error.
const char* const Tail = R"JS(function setStatus( cname, ctext){
  var e=document.getElementById(cname);
  if(!e){return 0;}
  return setText(cname, ctext);
}
function elemClick(id){}
function elemMouseEnter(id){}
function elemMouseLeave(id){})JS";
}  // namespace

// Appends to Out without clearing it. Function declarations are known throughout a script block,
// so the functions may call each other across sections; the variable sections come early because
// their starting values are assigned in order.
void WritePageScript(TStrings* Out, bool GetCode, bool PostCode, bool IndexCode) {
  AddLines(Out, Head);
  // Goes together with GetFunctions below under the same flag, since the answer handler there
  // reads ReportCont.
  if (GetCode) AddLines(Out, GetVars);
  if (IndexCode) AddLines(Out, IndexVars);
  AddLines(Out, Functions);
  if (GetCode) AddLines(Out, GetFunctions);
  if (PostCode) AddLines(Out, PostFunctions);
  // Written without a flag because showHint, which is always present, calls numericStyleVal.
  AddLines(Out, StyleFunctions);
  if (IndexCode) AddLines(Out, IndexFunctions);
  AddLines(Out, Tail);
}
