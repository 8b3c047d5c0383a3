// libFuzzer target for the layout reader: text and binary layouts into a small component tree, and the
// conversions between the two forms. Any input must end in a result or one of the framework's exceptions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/TypInfo.h"
#include "framework/rtl/Variants.h"

namespace fuzz_layout {

enum TFuzzAlign { alNone, alTop, alBottom, alClient };
ENUM_TYPEINFO(TFuzzAlign, alNone, alTop, alBottom, alClient)
enum TFuzzStyle { fsBold, fsItalic };
ENUM_TYPEINFO(TFuzzStyle, fsBold, fsItalic)

class TFuzzFont : public TPersistent {
  DECLARE_CLASS(TFuzzFont, TPersistent)
 public:
  String Name;
  Integer Size = 8;
  TSet<TFuzzStyle, 8> Style;
};
IMPLEMENT_CLASS(TFuzzFont, TPersistent)
PUBLISHED_BEGIN(TFuzzFont)
PUBLISH_FIELD(Name, &TFuzzFont::Name);
// The declared default repeats the field's initial value of 8; change both together. The same
// pairing holds for Width, Align and Visible below.
PUBLISH_FIELD(Size, &TFuzzFont::Size).Default(8);
PUBLISH_FIELD(Style, &TFuzzFont::Style);
PUBLISHED_END

class TFuzzItem : public TCollectionItem {
  DECLARE_CLASS(TFuzzItem, TCollectionItem)
 public:
  explicit TFuzzItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  String Caption;
  Integer Width = 64;
};
IMPLEMENT_CLASS(TFuzzItem, TCollectionItem)
PUBLISHED_BEGIN(TFuzzItem)
PUBLISH_FIELD(Caption, &TFuzzItem::Caption);
PUBLISH_FIELD(Width, &TFuzzItem::Width).Default(64);
PUBLISHED_END

class TFuzzControl : public TComponent {
  // A control stands in two relations: the owner passed to TComponent, and the visual tree of
  // Parent and Controls. SetParentComponent keeps both ends of the tree in step, so change Parent
  // through it.
  DECLARE_CLASS(TFuzzControl, TComponent)
 public:
  explicit TFuzzControl(TComponent* AOwner)
      : TComponent(AOwner), Items(new TStringList), Columns(new TOwnedCollection(this, TFuzzItem::StaticClass())) {}
  ~TFuzzControl() override {
    // Takes this control out of its parent's list, which would otherwise keep a dangling pointer.
    SetParentComponent(nullptr);
    // Children are not deleted here. Clearing their Parent stops their own destructors from
    // reaching into this control's list once it is gone.
    for (TFuzzControl* c : Controls) c->Parent = nullptr;
    delete Items;
    delete Columns;
  }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return Parent; }
  void SetParentComponent(TComponent* Value) override {
    if (Parent) std::erase(Parent->Controls, this);
    // A null Value or one that is not a TFuzzControl gives null, and the control is left without a
    // parent. The old link was removed first, so setting the same parent again only moves the
    // control to the end of the list.
    Parent = dynamic_cast<TFuzzControl*>(Value);
    if (Parent) Parent->Controls.push_back(this);
  }
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (TFuzzControl* c : Controls) Proc(c);
  }
  void DefineProperties(TFiler* Filer) override {
    TComponent::DefineProperties(Filer);
    // Data has no published field; it travels as a binary block through these two callbacks. The
    // last argument says there is something to write only when Data is not empty.
    Filer->DefineBinaryProperty(
        "Data",
        [this](TStream* S) {
          // Sized from the stream before the read, so earlier content is replaced, not appended
          // to.
          Data.resize(qsizetype(S->Size()));
          S->ReadBuffer(Data.data(), Data.size());
        },
        [this](TStream* S) { S->WriteBuffer(Data.constData(), Data.size()); }, !Data.isEmpty());
  }

  Integer Left = 0;
  String Caption;
  TFuzzAlign Align = alNone;
  bool Visible = true;
  double Ratio = 0;
  Currency Price;
  TDateTime Stamp;
  Int64 Big = 0;
  QChar Accel;
  Variant Value;
  TFuzzFont Font;
  TStringList* Items;
  TOwnedCollection* Columns;
  TFuzzControl* Buddy = nullptr;
  TNotifyEvent OnClick;
  QByteArray Data;
  TFuzzControl* Parent = nullptr;
  std::vector<TFuzzControl*> Controls;
};
IMPLEMENT_CLASS(TFuzzControl, TComponent)
PUBLISHED_BEGIN(TFuzzControl)
PUBLISH_FIELD(Left, &TFuzzControl::Left);
PUBLISH_FIELD(Caption, &TFuzzControl::Caption);
PUBLISH_FIELD(Align, &TFuzzControl::Align).Default(alNone);
PUBLISH_FIELD(Visible, &TFuzzControl::Visible).Default(true);
PUBLISH_FIELD(Ratio, &TFuzzControl::Ratio);
PUBLISH_FIELD(Price, &TFuzzControl::Price);
PUBLISH_FIELD(Stamp, &TFuzzControl::Stamp);
PUBLISH_FIELD(Big, &TFuzzControl::Big);
PUBLISH_FIELD(Accel, &TFuzzControl::Accel);
PUBLISH_FIELD(Value, &TFuzzControl::Value);
// Font, Items and Columns are published without a setter: the getters hand out the objects the
// control already holds, so reading fills them in place and their ownership stays put.
PUBLISH_READONLY(Font, [](TFuzzControl* C) { return &C->Font; });
PUBLISH_READONLY(Items, [](TFuzzControl* C) { return C->Items; });
PUBLISH_READONLY(Columns, [](TFuzzControl* C) { return C->Columns; });
PUBLISH_FIELD(Buddy, &TFuzzControl::Buddy);
PUBLISH_EVENT(OnClick);
PUBLISHED_END

class TFuzzForm : public TComponent {
  DECLARE_CLASS(TFuzzForm, TComponent)
 public:
  explicit TFuzzForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    // Offers only owned components without a parent. A parented control is offered by its parent's
    // GetChildren, and listing it here too would write it twice.
    for (TComponent* c : ComponentList())
      if (!c->GetParentComponent()) Proc(c);
  }
  // Does nothing when called; being published, it gives the OnClick event a method to refer to.
  void Button1Click(TObject*) {}
  TFuzzControl* Button1 = nullptr;
};
IMPLEMENT_CLASS(TFuzzForm, TComponent)
PUBLISHED_BEGIN(TFuzzForm)
PUBLISH_COMPONENT(Button1);
PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void Run(const uint8_t* Data, size_t Size) {
  const QByteArray input(reinterpret_cast<const char*>(Data), qsizetype(Size));
  TBytesStream in(input);
  const TStreamOriginalFormat fmt = TestStreamFormat(&in);
  // One try spans all the steps, so a framework exception from any of them ends the input quietly,
  // while anything else escapes to the fuzzer.
  try {
    TMemoryStream bin;
    if (fmt == sofText || fmt == sofUTF8Text) {
      ObjectTextToBinary(&in, &bin);
    } else {
      // Input not recognised as text, damaged or foreign data included, goes to the binary reader
      // as it is.
      bin.WriteBuffer(input.constData(), input.size());
    }
    // Filling the stream left its position at the end.
    bin.SetPosition(0);
    {
      // The inner block destroys the form and its streams before the second conversion starts.
      TFuzzForm form;
      bin.ReadComponent(&form);
      // What was read must write and convert again.
      TMemoryStream again;
      again.WriteComponent(&form);
      again.SetPosition(0);
      TMemoryStream text;
      ObjectBinaryToText(&again, &text);
    }
    bin.SetPosition(0);
    TMemoryStream text;
    // Converts the binary form of the input itself, not the rewritten one, so this path also sees
    // data that writing the form again would have normalised.
    ObjectBinaryToText(&bin, &text, sofUTF8Text);
  } catch (const Exception&) {
  }
}

}  // namespace fuzz_layout

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // A static initialiser runs once per process, so the classes are registered before the first
  // input and not again for later ones.
  static const bool registered = [] {
    RegisterClasses({fuzz_layout::TFuzzForm::StaticClass(), fuzz_layout::TFuzzControl::StaticClass()});
    return true;
  }();
  (void)registered;
  fuzz_layout::Run(Data, Size);
  return 0;
}
