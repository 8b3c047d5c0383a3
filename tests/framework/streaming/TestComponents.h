// Small component classes for the streaming tests: a form-like root, a control that nests, a non-visual
// component, a font-like sub-object, a picture with binary data and a collection.
#pragma once

#include <ostream>
#include <vector>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/TypInfo.h"
#include "framework/rtl/Variants.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in QString's global
// namespace and not move into streaming_test.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }

namespace streaming_test {

enum TTestAlign { alNone, alTop, alBottom, alClient };
// The enumerators are listed a second time for the type info, so a new one must be added in both
// places.
ENUM_TYPEINFO(TTestAlign, alNone, alTop, alBottom, alClient)
enum TTestAnchorKind { akLeft, akTop, akRight, akBottom };
ENUM_TYPEINFO(TTestAnchorKind, akLeft, akTop, akRight, akBottom)
using TTestAnchors = TSet<TTestAnchorKind, 8>;
enum TTestFontStyle { fsBold, fsItalic, fsUnderline };
ENUM_TYPEINFO(TTestFontStyle, fsBold, fsItalic, fsUnderline)
using TTestFontStyles = TSet<TTestFontStyle, 8>;
enum class TColumnKind { ckText, ckNumber };
// A scoped enum, so its enumerators need the qualified form here, unlike the unscoped enums above.
ENUM_TYPEINFO(TColumnKind, TColumnKind::ckText, TColumnKind::ckNumber)

using TKeyEvent = std::function<void(TObject* Sender, Word& Key)>;

// Registers "TTestColor" constants (clBlack, clRed) once.
PTypeInfo TestColorType();

// Sub-object held by a control and streamed through its own published properties.
class TTestFont : public TPersistent {
  DECLARE_CLASS(TTestFont, TPersistent)
 public:
  String Name() const { return FName; }
  void SetName(const String& V) { FName = V; }
  Integer Size() const { return FSize; }
  void SetSize(Integer V) { FSize = V; }
  TTestFontStyles Style() const { return FStyle; }
  void SetStyle(TTestFontStyles V) { FStyle = V; }
  Integer Color() const { return FColor; }
  void SetColor(Integer V) { FColor = V; }

 private:
  // Published without a Default, although it starts with a value; Size, Style and Color do declare
  // one.
  String FName = QStringLiteral("Tahoma");
  Integer FSize = 8;
  TTestFontStyles FStyle;
  Integer FColor = 0;
};

// Publishes no properties; its content travels solely through the binary property set up in
// DefineProperties.
class TTestPicture : public TPersistent {
  DECLARE_CLASS(TTestPicture, TPersistent)
 public:
  QByteArray Data;
  void DefineProperties(TFiler* Filer) override;
};

class TTestColumn : public TCollectionItem {
  DECLARE_CLASS(TTestColumn, TCollectionItem)
 public:
  // The default argument lets a column be built without a collection; otherwise the base class
  // receives the collection.
  explicit TTestColumn(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  String Caption;
  Integer Width = 64;
  TColumnKind Kind = TColumnKind::ckText;
};

// Keeps ownership and nesting apart: AOwner goes to TComponent, while the visual parent is set
// later through SetParentComponent. A control can thus be owned by the form yet listed under a
// panel.
class TTestControl : public TComponent {
  DECLARE_CLASS(TTestControl, TComponent)
 public:
  explicit TTestControl(TComponent* AOwner);
  ~TTestControl() override;

  Integer Left() const { return FLeft; }
  void SetLeft(Integer V) { FLeft = V; }
  Integer Top() const { return FTop; }
  void SetTop(Integer V) { FTop = V; }
  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  TTestAlign Align() const { return FAlign; }
  void SetAlign(TTestAlign V) { FAlign = V; }
  TTestAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TTestAnchors V) { FAnchors = V; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool V) { FVisible = V; }
  TTestFont* Font() const { return FFont; }
  // Copies from V and keeps the existing FFont, so the caller still owns V. V is dereferenced and
  // must not be null.
  void SetFont(TTestFont* V) { FFont->SetName(V->Name()); }
  TStringList* Items() const { return FItems; }
  TOwnedCollection* Columns() const { return FColumns; }
  TTestPicture* Picture() const { return FPicture; }
  TTestControl* Buddy() const { return FBuddy; }
  void SetBuddy(TTestControl* V) { FBuddy = V; }
  TComponent* Link() const { return FLink; }
  void SetLink(TComponent* V) { FLink = V; }

  double Ratio = 0;
  Currency Price;
  TDateTime Stamp;
  Variant Value;
  TNotifyEvent OnClick;
  TKeyEvent OnKey;

  TTestControl* ParentControl() const { return FParent; }
  const std::vector<TTestControl*>& Controls() const { return FControls; }
  // Constant for the class, even while GetParentComponent returns null, as it does for a control
  // that sits directly on a form.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void Loaded() override;

  // Goes up by one on each Loaded call, so a repeated notification shows as 2.
  int LoadedCount = 0;
  bool CaptionSetWhileLoading = false;

 private:
  Integer FLeft = 0;
  Integer FTop = 0;
  String FCaption;
  TTestAlign FAlign = alNone;
  // Must equal the published default for Anchors. An empty set differs from it and so counts as a
  // changed value.
  TTestAnchors FAnchors{akLeft, akTop};
  bool FVisible = true;
  // This and the next three are created in the constructor, deleted in the destructor and not
  // replaced in between, so their getters return the same objects throughout the control's life.
  TTestFont* FFont;
  TStringList* FItems;
  TOwnedCollection* FColumns;
  TTestPicture* FPicture;
  // Buddy and Link are plain references: the destructor does not delete what they point to.
  TTestControl* FBuddy = nullptr;
  TComponent* FLink = nullptr;
  TTestControl* FParent = nullptr;
  // Children in streaming order, not owned. Each entry's FParent points back here;
  // SetParentComponent and the destructor maintain that, and SetChildOrder changes just the
  // sequence.
  std::vector<TTestControl*> FControls;
};

// Does not override the parent functions as TTestControl does, so the form lists it among its own
// children.
class TTestTimer : public TComponent {
  DECLARE_CLASS(TTestTimer, TComponent)
 public:
  explicit TTestTimer(TComponent* AOwner) : TComponent(AOwner) {}
  // Matches the published default of 1000. The value also decides whether Enabled is stored: at 0
  // it is left out whether true or false.
  Integer Interval = 1000;
  bool Enabled = true;  // stored only while Interval > 0
  Word Priority = 0;
};

// A root: owns everything, lists its top-level controls and non-visual components as children.
class TTestForm : public TComponent {
  DECLARE_CLASS(TTestForm, TComponent)
 public:
  explicit TTestForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;

  String Caption;
  Int64 Counter = 0;
  String Hint;

  // Null until something assigns them. The form declares no destructor that deletes them; their
  // lifetime follows component ownership.
  TTestControl* Panel1 = nullptr;
  TTestControl* Button1 = nullptr;
  TTestControl* Edit1 = nullptr;
  TTestTimer* Timer1 = nullptr;

  // Leaves a trace of each call, so a test can tell that the event was connected and which object
  // sent it.
  void Button1Click(TObject* Sender) {
    ++Clicks;
    LastSender = Sender;
  }
  // Key is a reference, so the caller sees the change: a key passed in as 13 comes back as 0.
  void EditKey(TObject*, Word& Key) { Key = 0; }
  void WrongSignature(TObject*, Integer) {}

  int Clicks = 0;
  TObject* LastSender = nullptr;
  int LoadedCount = 0;
};

// A form with a base layout and a derived one ("inherited").
class TTestBaseForm : public TTestForm {
  DECLARE_CLASS(TTestBaseForm, TTestForm)
 public:
  using TTestForm::TTestForm;
};
class TTestDerivedForm : public TTestBaseForm {
  DECLARE_CLASS(TTestDerivedForm, TTestBaseForm)
 public:
  using TTestBaseForm::TTestBaseForm;
  // The one component field added to those inherited from TTestForm.
  TTestControl* Extra = nullptr;
};

// A control that redeclares Visible with another default and adds a property.
class TTestHiddenControl : public TTestControl {
  DECLARE_CLASS(TTestHiddenControl, TTestControl)
 public:
  // The base constructor leaves Visible true, so it is turned off afterwards to agree with the
  // false default this class publishes. Without the call, a fresh object would differ from its own
  // default.
  explicit TTestHiddenControl(TComponent* AOwner) : TTestControl(AOwner) { SetVisible(false); }
  Integer Extra = 0;
};

// Text with "\n" line ends as the writer's "\r\n".
String Crlf(const char* Text);
QByteArray ToBinary(const String& Text);
// SaveText relies on the default sofText; pass another format to choose a different output.
String ToText(const QByteArray& Binary, TStreamOriginalFormat Format = sofText);
// Text -> binary -> read into Root.
void LoadText(TComponent* Root, const String& Text);
// Root -> binary -> text.
String SaveText(TComponent* Root);

}  // namespace streaming_test
