// Layout loading: a form-sized text layout (300 components) read into objects, and the conversions
// between the text and the binary form.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/TypInfo.h"

namespace {

// Times loading a form from layout text and from binary, writing it back, and converting between
// the two formats. The published tables connect property names in the layout to members of the
// classes. FormText builds the layout, and Fixture registers the classes and converts that text
// once, so the benchmarks share one text and one binary. The form's component list is flat; the
// nesting is held by the Parent and Controls links of TBenchControl, which GetChildren follows.
enum TBenchAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
ENUM_TYPEINFO(TBenchAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
enum TBenchAnchor { akLeft, akTop, akRight, akBottom };
ENUM_TYPEINFO(TBenchAnchor, akLeft, akTop, akRight, akBottom)
enum TBenchFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
ENUM_TYPEINFO(TBenchFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TBenchAnchors = TSet<TBenchAnchor, 8>;

// The type information is made and its names registered on the first call, and later calls return
// the same pointer. The two functions are inverses and must list the same pairs: clWindow reads as
// 0xFF000005, and that number writes back as clWindow. For anything else they return false and
// leave the output argument as it was.
PTypeInfo ColorType() {
  static const PTypeInfo t = [] {
    PTypeInfo ti = IntegerTypeInfo("TBenchColor");
    RegisterIntegerConsts(
        ti,
        [](const String& Ident, Integer& Int) {
          if (Ident == QLatin1String("clWindow"))
            Int = Integer(0xFF000005);
          else if (Ident == QLatin1String("clBtnFace"))
            Int = Integer(0xFF00000F);
          else
            return false;
          return true;
        },
        [](Integer Int, String& Ident) {
          if (Int == Integer(0xFF000005))
            Ident = QStringLiteral("clWindow");
          else if (Int == Integer(0xFF00000F))
            Ident = QStringLiteral("clBtnFace");
          else
            return false;
          return true;
        });
    return ti;
  }();
  return t;
}

class TBenchFont : public TPersistent {
  DECLARE_CLASS(TBenchFont, TPersistent)
 public:
  String Name = QStringLiteral("Tahoma");
  Integer Size = 8;
  TSet<TBenchFontStyle, 8> Style;
};
IMPLEMENT_CLASS(TBenchFont, TPersistent)
PUBLISHED_BEGIN(TBenchFont)
PUBLISH_FIELD(Name, &TBenchFont::Name);
// The default repeats the member's initialiser and has to change with it: a layout that leaves
// Size out keeps the constructor's 8.
PUBLISH_FIELD(Size, &TBenchFont::Size).Default(8);
PUBLISH_FIELD(Style, &TBenchFont::Style).Default(TSet<TBenchFontStyle, 8>());
PUBLISHED_END

class TBenchControl : public TComponent {
  DECLARE_CLASS(TBenchControl, TComponent)
 public:
  explicit TBenchControl(TComponent* AOwner) : TComponent(AOwner) {}
  // Cuts the links both ways, because parent and child may be destroyed in either order. The loop
  // clears the children's Parent so that their own destructors do not reach into a list that is
  // gone. It does not delete them, as Parent is not ownership.
  ~TBenchControl() override {
    SetParentComponent(nullptr);
    for (TBenchControl* c : Controls) c->Parent = nullptr;
  }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return Parent; }
  // Leaves the old parent's list before joining the new one, so a control is in one list at most.
  // A value that is not a TBenchControl, such as the form, becomes null through the cast; a panel
  // placed directly on the form therefore has no Parent.
  void SetParentComponent(TComponent* Value) override {
    if (Parent) std::erase(Parent->Controls, this);
    Parent = dynamic_cast<TBenchControl*>(Value);
    if (Parent) Parent->Controls.push_back(this);
  }
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (TBenchControl* c : Controls) Proc(c);
  }
  // Returns the address of the member, so dotted names such as Font.Name change this object in
  // place. The caller must not delete it.
  TBenchFont* GetFont() { return &Font; }

  Integer Left = 0, Top = 0, Width = 75, Height = 25, TabOrder = 0;
  String Caption;
  TBenchAlign Align = alNone;
  TBenchAnchors Anchors{akLeft, akTop};
  Integer Color = Integer(0xFF00000F);
  bool Visible = true;
  TBenchFont Font;
  TComponent* DataSource = nullptr;
  TNotifyEvent OnClick;
  TNotifyEvent OnChange;
  TBenchControl* Parent = nullptr;
  std::vector<TBenchControl*> Controls;
};
IMPLEMENT_CLASS(TBenchControl, TComponent)
PUBLISHED_BEGIN(TBenchControl)
PUBLISH_FIELD(Left, &TBenchControl::Left);
PUBLISH_FIELD(Top, &TBenchControl::Top);
PUBLISH_FIELD(Width, &TBenchControl::Width);
PUBLISH_FIELD(Height, &TBenchControl::Height);
PUBLISH_FIELD(Caption, &TBenchControl::Caption);
PUBLISH_FIELD(Align, &TBenchControl::Align).Default(alNone);
PUBLISH_FIELD(Anchors, &TBenchControl::Anchors).Default(TBenchAnchors{akLeft, akTop});
PUBLISH_FIELD(Color, &TBenchControl::Color).Default(Integer(0xFF00000F)).Type(ColorType());
PUBLISH_READONLY(Font, &TBenchControl::GetFont);
PUBLISH_FIELD(TabOrder, &TBenchControl::TabOrder).Default(0);
PUBLISH_FIELD(Visible, &TBenchControl::Visible).Default(true);
PUBLISH_FIELD(DataSource, &TBenchControl::DataSource);
PUBLISH_EVENT(OnClick);
PUBLISH_EVENT(OnChange);
PUBLISHED_END

class TBenchLabel : public TBenchControl {
  DECLARE_CLASS(TBenchLabel, TBenchControl)
 public:
  using TBenchControl::TBenchControl;
};
IMPLEMENT_CLASS(TBenchLabel, TBenchControl)
class TBenchEdit : public TBenchControl {
  DECLARE_CLASS(TBenchEdit, TBenchControl)
 public:
  using TBenchControl::TBenchControl;
};
IMPLEMENT_CLASS(TBenchEdit, TBenchControl)
class TBenchSource : public TComponent {
  DECLARE_CLASS(TBenchSource, TComponent)
 public:
  using TComponent::TComponent;
};
IMPLEMENT_CLASS(TBenchSource, TComponent)

class TBenchForm : public TComponent {
  DECLARE_CLASS(TBenchForm, TComponent)
 public:
  explicit TBenchForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // Passes on only components without a parent: in the benchmark form these are Source1 and the 20
  // panels. The 280 labels and edits are reached through their panels' GetChildren, and without
  // this test they would be passed twice.
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (TComponent* c : ComponentList())
      if (!c->GetParentComponent()) Proc(c);
  }
  void ItemClick(TObject*) {}
  void ItemChange(TObject*) {}
  String Caption;
};
IMPLEMENT_CLASS(TBenchForm, TComponent)
PUBLISHED_BEGIN(TBenchForm)
PUBLISH_FIELD(Caption, &TBenchForm::Caption);
PUBLISH_METHOD(ItemClick);
PUBLISH_METHOD(ItemChange);
PUBLISHED_END

// 20 panels of 7 labels and 7 edits each, plus a data source: 301 components.
String FormText() {
  String s = QStringLiteral("object BenchForm: TBenchForm\r\n  Caption = 'Benchmark form'\r\n");
  s += QStringLiteral("  object Source1: TBenchSource\r\n  end\r\n");
  for (int p = 0; p < 20; ++p) {
    // Each arg call fills the lowest-numbered marker left, wherever it occurs. For p = 3 this
    // gives Panel3 with Top = 600 and TabOrder = 3.
    s += QStringLiteral(
             "  object Panel%1: TBenchControl\r\n    Left = 0\r\n    Top = %2\r\n    Width = 600\r\n"
             "    Height = 200\r\n    Caption = 'Panel %1'\r\n    Align = alTop\r\n"
             "    Anchors = [akLeft, akTop, akRight]\r\n    Font.Name = 'Tahoma'\r\n"
             "    TabOrder = %1\r\n")
             .arg(p)
             .arg(p * 200);
    for (int i = 0; i < 7; ++i) {
      // Rows are 26 apart, so for i = 6 the label has Top = 164 and the edit Top = 160, ending at
      // 181 inside the 200-high panel.
      s += QStringLiteral(
               "    object Label%1_%2: TBenchLabel\r\n      Left = 8\r\n      Top = %3\r\n"
               "      Width = 120\r\n      Height = 13\r\n      Caption = #1055#1086#1083#1077' %2'\r\n"
               "      Font.Name = 'Tahoma'\r\n      Font.Style = [fsBold]\r\n    end\r\n")
               .arg(p)
               .arg(i)
               .arg(8 + i * 26);
      s += QStringLiteral(
               "    object Edit%1_%2: TBenchEdit\r\n      Left = 136\r\n      Top = %3\r\n"
               "      Width = 300\r\n      Height = 21\r\n      Color = clWindow\r\n"
               "      Font.Name = 'Tahoma'\r\n      TabOrder = %2\r\n      DataSource = Source1\r\n"
               "      OnChange = ItemChange\r\n      OnClick = ItemClick\r\n    end\r\n")
               .arg(p)
               .arg(i)
               .arg(4 + i * 26);
    }
    s += QStringLiteral("  end\r\n");
  }
  s += QStringLiteral("end\r\n");
  return s;
}

struct Fixture {
  QByteArray Text;
  QByteArray Binary;
  Fixture() {
    RegisterClasses({TBenchForm::StaticClass(), TBenchControl::StaticClass(), TBenchLabel::StaticClass(),
                     TBenchEdit::StaticClass(), TBenchSource::StaticClass()});
    Text = FormText().toUtf8();
    TBytesStream in(Text);
    TMemoryStream out;
    ObjectTextToBinary(&in, &out);
    // Copies the bytes, since the stream's memory goes away with the stream at the end of the
    // constructor.
    Binary = QByteArray(static_cast<const char*>(out.Memory()), qsizetype(out.Size()));
  }
};
// Built on the first call. The benchmarks call it before their timed loops, so the setup is not
// measured and each of them can run alone.
const Fixture& Data() {
  static const Fixture f;
  return f;
}

// Measures the whole path from text through binary to objects. Creating and destroying the form
// happen inside the loop and count too.
void BM_LoadFormFromText(benchmark::State& State) {
  const Fixture& d = Data();
  for (auto _ : State) {
    TBenchForm form;
    TBytesStream text(d.Text);
    TMemoryStream bin;
    ObjectTextToBinary(&text, &bin);
    // The conversion leaves the position behind the last byte written, so reading has to start
    // over from 0.
    bin.SetPosition(0);
    bin.ReadComponent(&form);
    benchmark::DoNotOptimize(form.ComponentCount());
  }
  State.SetItemsProcessed(State.iterations() * 301);
  State.SetBytesProcessed(State.iterations() * d.Text.size());
}
BENCHMARK(BM_LoadFormFromText)->Unit(benchmark::kMicrosecond);

void BM_LoadFormFromBinary(benchmark::State& State) {
  const Fixture& d = Data();
  for (auto _ : State) {
    TBenchForm form;
    TBytesStream bin(d.Binary);
    bin.ReadComponent(&form);
    benchmark::DoNotOptimize(form.ComponentCount());
  }
  State.SetItemsProcessed(State.iterations() * 301);
}
BENCHMARK(BM_LoadFormFromBinary)->Unit(benchmark::kMicrosecond);

void BM_TextToBinary(benchmark::State& State) {
  const Fixture& d = Data();
  for (auto _ : State) {
    TBytesStream text(d.Text);
    TMemoryStream bin;
    ObjectTextToBinary(&text, &bin);
    benchmark::DoNotOptimize(bin.Size());
  }
  State.SetBytesProcessed(State.iterations() * d.Text.size());
}
BENCHMARK(BM_TextToBinary)->Unit(benchmark::kMicrosecond);

void BM_BinaryToText(benchmark::State& State) {
  const Fixture& d = Data();
  for (auto _ : State) {
    TBytesStream bin(d.Binary);
    TMemoryStream text;
    ObjectBinaryToText(&bin, &text);
    benchmark::DoNotOptimize(text.Size());
  }
  // Throughput here counts binary bytes, while BM_TextToBinary counts text bytes, so the two rates
  // have different bases. The counters give both sizes for converting between them.
  State.SetBytesProcessed(State.iterations() * d.Binary.size());
  State.counters["binary_bytes"] = double(d.Binary.size());
  State.counters["text_bytes"] = double(d.Text.size());
}
BENCHMARK(BM_BinaryToText)->Unit(benchmark::kMicrosecond);

void BM_WriteForm(benchmark::State& State) {
  const Fixture& d = Data();
  TBenchForm form;
  TBytesStream bin(d.Binary);
  // Loaded once, outside the loop, so only writing is timed. Each iteration writes to a new
  // stream, which keeps the output from piling up.
  bin.ReadComponent(&form);
  for (auto _ : State) {
    TMemoryStream out;
    out.WriteComponent(&form);
    benchmark::DoNotOptimize(out.Size());
  }
  State.SetItemsProcessed(State.iterations() * 301);
}
BENCHMARK(BM_WriteForm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
