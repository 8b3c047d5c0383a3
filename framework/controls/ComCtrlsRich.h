// The rich edit: a windowed control over the shared rich-text document (RichText.h), edited through a
// QTextEdit when its window exists and fully usable without one (hidden rich edits of the print
// services). Lines load and save RTF unless PlainText is set; the selection, its character attributes and
// the paragraph attributes work on the document; the rich-edit messages the libraries send are answered
// (EM_FORMATRANGE, EM_GETTEXTLENGTHEX, EM_EXLIMITTEXT, EM_SETTARGETDEVICE, EM_GETTEXTRANGE, EM_EXGETSEL,
// EM_EXSETSEL, EM_STREAMIN, EM_STREAMOUT, EM_SETCHARFORMAT, EM_SETPARAFORMAT, EM_SETEVENTMASK, the line
// messages, EM_SETRECT). Character positions count a paragraph break as one; a line is a paragraph.
// The attribute objects change formats only through EM_SETCHARFORMAT and EM_SETPARAFORMAT, so a
// descendant that handles those messages decides whether a change happens (data-aware editors first put
// their data set into edit state).
#pragma once

#include <QTextFormat>
#include <functional>
#include <memory>

#include "framework/controls/Controls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/RichText.h"

class QTextEdit;
class QTextCursor;
class TCustomRichEdit;

// ---- rich-edit messages and records ------------------------------------------------------------------------
constexpr Cardinal EM_CANPASTE = WM_USER + 50;
constexpr Cardinal EM_EXGETSEL = WM_USER + 52;
constexpr Cardinal EM_EXLIMITTEXT = WM_USER + 53;
constexpr Cardinal EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr Cardinal EM_EXSETSEL = WM_USER + 55;
constexpr Cardinal EM_FORMATRANGE = WM_USER + 57;
constexpr Cardinal EM_GETEVENTMASK = WM_USER + 59;
constexpr Cardinal EM_GETSELTEXT = WM_USER + 62;
constexpr Cardinal EM_HIDESELECTION = WM_USER + 63;
constexpr Cardinal EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr Cardinal EM_SETCHARFORMAT = WM_USER + 68;
constexpr Cardinal EM_SETEVENTMASK = WM_USER + 69;
constexpr Cardinal EM_SETPARAFORMAT = WM_USER + 71;
constexpr Cardinal EM_SETTARGETDEVICE = WM_USER + 72;
constexpr Cardinal EM_STREAMIN = WM_USER + 73;
constexpr Cardinal EM_STREAMOUT = WM_USER + 74;
constexpr Cardinal EM_GETTEXTRANGE = WM_USER + 75;
constexpr Cardinal EM_GETTEXTLENGTHEX = WM_USER + 95;

struct TCharRange {
  Integer cpMin = 0;
  Integer cpMax = 0;  // -1: to the end
};
using CHARRANGE = TCharRange;

// EM_FORMATRANGE (WParam 0 measures, 1 draws; LParam 0 frees the layout kept between calls). Rectangles
// are twips of hdc's logical units.
struct TFormatRange {
  HDC hdc = nullptr;
  HDC hdcTarget = nullptr;
  TRect rc;
  TRect rcPage;
  TCharRange chrg;
};
using FORMATRANGE = TFormatRange;

constexpr DWORD GTL_DEFAULT = 0;
constexpr DWORD GTL_USECRLF = 1;
constexpr DWORD GTL_PRECISE = 2;
constexpr DWORD GTL_CLOSE = 4;
constexpr DWORD GTL_NUMCHARS = 8;
constexpr DWORD GTL_NUMBYTES = 16;
struct TGetTextLengthEx {
  DWORD flags = GTL_DEFAULT;
  UINT codepage = 1200;
};
using GETTEXTLENGTHEX = TGetTextLengthEx;

// EM_GETTEXTRANGE: lpstrText receives the characters and a terminating zero (room for cpMax - cpMin + 1).
struct TTextRange {
  TCharRange chrg;
  WideChar* lpstrText = nullptr;
};
using TEXTRANGE = TTextRange;

// EM_STREAMIN / EM_STREAMOUT formats and the stream record: the callback moves up to Cb bytes through
// Buff and reports the count in Pcb; a non-zero result stops the transfer.
constexpr DWORD SF_TEXT = 0x0001;
constexpr DWORD SF_RTF = 0x0002;
constexpr DWORD SF_UNICODE = 0x0010;
constexpr DWORD SFF_SELECTION = 0x8000;
using TEditStreamCallBack = std::function<DWORD(NativeUInt Cookie, Byte* Buff, Integer Cb, Integer* Pcb)>;
struct TEditStream {
  NativeUInt dwCookie = 0;
  DWORD dwError = 0;
  TEditStreamCallBack pfnCallback;
};
using EDITSTREAM = TEditStream;

// EM_SETEVENTMASK / EM_GETEVENTMASK: the notifications the control sends (OnChange with ENM_CHANGE,
// OnSelectionChange with ENM_SELCHANGE). EM_SETEVENTMASK answers the previous mask.
constexpr DWORD ENM_NONE = 0;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;

// EM_SETCHARFORMAT (WParam SCF_SELECTION or SCF_DEFAULT) merges Format into the selection or into the
// format of new text; EM_SETPARAFORMAT applies Change (and Numbering) to every paragraph the selection
// touches. Both answer 1.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
struct TCharFormat2 {
  QTextCharFormat Format;
};
using CHARFORMAT2 = TCharFormat2;
struct TParaFormat2 {
  std::function<void(QTextBlockFormat&)> Change;  // may be empty
  Integer Numbering = -1;                         // a TNumberingStyle, -1: unchanged
};
using PARAFORMAT2 = TParaFormat2;

// ---- attributes -------------------------------------------------------------------------------------------
enum TAttributeType { atSelected, atDefaultText };
enum TNumberingStyle { nsNone, nsBullet };
ENUM_TYPEINFO(TNumberingStyle, nsNone, nsBullet)
enum TSearchType { stWholeWord, stMatchCase };
using TSearchTypes = TSet<TSearchType, 8>;

// Character attributes of the selection (atSelected) or of new text (atDefaultText).
class TTextAttributes : public TPersistent {
  DECLARE_CLASS(TTextAttributes, TPersistent)
 public:
  TTextAttributes(TCustomRichEdit* AOwner = nullptr, TAttributeType AType = atSelected)
      : FRichEdit(AOwner), FType(AType) {}
  // From a TFont or other text attributes.
  void Assign(TPersistent* Source) override;
  TFontCharset Charset() const;
  void SetCharset(TFontCharset Value);
  TColor Color() const;
  void SetColor(TColor Value);
  String Name() const;
  void SetName(const String& Value);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch Value);
  // Points.
  Integer Size() const;
  void SetSize(Integer Value);
  // Pixels at the screen's 96 dpi (negative: character height, as fonts give it).
  Integer Height() const;
  void SetHeight(Integer Value);
  TFontStyles Style() const;
  void SetStyle(const TFontStyles& Value);

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  QTextCharFormat Format() const;
  void Merge(const QTextCharFormat& Format);
  TCustomRichEdit* FRichEdit;
  TAttributeType FType;
};

// Paragraph attributes of the paragraphs in the selection. Indents in points: FirstIndent is the first
// line's, LeftIndent the other lines' relative to the first.
class TParaAttributes : public TPersistent {
  DECLARE_CLASS(TParaAttributes, TPersistent)
 public:
  explicit TParaAttributes(TCustomRichEdit* AOwner = nullptr) : FRichEdit(AOwner) {}
  void Assign(TPersistent* Source) override;
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  Integer FirstIndent() const;
  void SetFirstIndent(Integer Value);
  Integer LeftIndent() const;
  void SetLeftIndent(Integer Value);
  Integer RightIndent() const;
  void SetRightIndent(Integer Value);
  TNumberingStyle Numbering() const;
  void SetNumbering(TNumberingStyle Value);
  // Tab stops in points.
  Integer Tab(Byte Index) const;
  void SetTab(Byte Index, Integer Value);
  Integer TabCount() const;
  void SetTabCount(Integer Value);

 private:
  QTextBlockFormat Format() const;
  void Apply(const std::function<void(QTextBlockFormat&)>& Change);
  TCustomRichEdit* FRichEdit;
};

// ---- the control -------------------------------------------------------------------------------------------
class TCustomRichEdit : public TWinControl {
  DECLARE_CLASS(TCustomRichEdit, TWinControl)
  PUBLISHED_ACCESS(TCustomRichEdit);

 public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  // One string per paragraph. LoadFromStream/SaveToStream move RTF unless PlainText is set (a stream
  // without the RTF signature loads as text).
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value);
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
  void SetSelAttributes(TTextAttributes* Value) { FSelAttributes->Assign(Value); }
  TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
  void SetDefAttributes(TTextAttributes* Value) { FDefAttributes->Assign(Value); }
  TParaAttributes* Paragraph() const { return FParagraph.get(); }

  // The whole content as RTF, and loaded from RTF or plain text.
  String RtfText() const;
  void SetRtfText(const String& Value);
  TRichTextDocument* RichDocument() const { return FRich.get(); }

  Integer SelStart() const;
  void SetSelStart(Integer Value);
  Integer SelLength() const;
  void SetSelLength(Integer Value);
  // Paragraph breaks as CR.
  String SelText() const;
  // Replaces the selection; the new text takes the formatting of what it replaces.
  void SetSelText(const String& Value);
  void SelectAll();
  void ClearSelection();
  void Clear();
  // The caret as (column, line), lines being paragraphs (EM_EXLINEFROMCHAR, EM_LINEINDEX).
  TPoint CaretPos() const;
  void SetCaretPos(const TPoint& Value);
  // Position of SearchStr in StartPos..StartPos+Length, or -1.
  Integer FindText(const String& SearchStr, Integer StartPos, Integer Length, const TSearchTypes& Options);
  Integer GetTextLen() const { return FRich->TextLength(); }
  // The selection goes to the clipboard as RTF and as text; pasting takes RTF when it is there. Works with
  // or without a window.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool CanUndo() const;
  // Prints the content on the global printer, page after page, with Caption as the job's title.
  void Print(const String& Caption);

  bool Modified() const;
  void SetModified(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // 0: no limit (EM_EXLIMITTEXT).
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value) { FMaxLength = std::max(0, Value); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value) { FHideSelection = Value; }
  bool HideScrollBars() const { return FHideScrollBars; }
  void SetHideScrollBars(bool Value) { FHideScrollBars = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnProtectChange;
  TNotifyEvent OnResizeRequest;
  TNotifyEvent OnSaveClipboard;

  void DefaultHandler(void* Message) override;

  // The selection cursor (the widget's when the window exists).
  QTextCursor Cursor() const;
  void SetCursor(const QTextCursor& C);

 protected:
  virtual void Change();
  virtual void SelectionChange();
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void SetTextValue(const String& Value) override;
  void FontChanged() override;
  QTextEdit* TextEdit() const { return FEdit; }

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  END_MESSAGE_MAP(TWinControl)
  void WMGetDlgCode(TWMGetDlgCode& Message);

 private:
  friend class TTextAttributes;
  friend class TParaAttributes;
  friend class TRichEditStrings;
  void ApplyState();
  void ApplyDefaultFont();
  void DocumentChanged();
  bool EditMessage(TMessage& M);
  bool LineMessage(TMessage& M);
  void ApplyCharFormat(bool Selection, const QTextCharFormat& F);
  void ApplyParaFormat(const TParaFormat2& Format);
  void NotifyChange();
  void ApplyFormatRect();
  std::unique_ptr<TRichTextDocument> FRich;
  std::unique_ptr<QTextCursor> FCursor;  // the selection while there is no window
  std::unique_ptr<TStrings> FLines;
  std::unique_ptr<TTextAttributes> FSelAttributes;
  std::unique_ptr<TTextAttributes> FDefAttributes;
  std::unique_ptr<TParaAttributes> FParagraph;
  QTextEdit* FEdit = nullptr;
  bool FPlainText = false;
  bool FReadOnly = false;
  Integer FMaxLength = 0;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
  bool FHideSelection = true;
  bool FHideScrollBars = true;
  bool FWantTabs = false;
  bool FWantReturns = true;
  TAlignment FAlignment = taLeftJustify;
  TBorderStyle FBorderStyle = bsSingle;
  DWORD FEventMask = ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED;
  TRect FFormatRect;  // EM_SETRECT in client coordinates; empty: the whole client area
  Integer FSyncing = 0;
};

class TRichEdit : public TCustomRichEdit {
  DECLARE_CLASS(TRichEdit, TCustomRichEdit)
 public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};
