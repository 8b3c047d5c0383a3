/*
 * Publishes the test classes' members to the streaming system and supplies the hooks it calls
 * while reading and writing. LoadText turns text into binary with ToBinary and reads that into a
 * root; SaveText goes the other way through ToText. Nesting among controls is a two-way link, the
 * child's FParent and the parent's FControls, and both ends must change together. GetChildren on
 * the form and on the controls splits the tree between them, so a nested control is reported by
 * its parent and not again by the form.
 */
#include "tests/framework/streaming/TestComponents.h"

#include <algorithm>

namespace streaming_test {

// The static local is initialised on the first call, so the constants are registered once and
// later calls return the same type pointer.
PTypeInfo TestColorType() {
  static const PTypeInfo t = [] {
    PTypeInfo ti = IntegerTypeInfo("TTestColor");
    // The two callbacks are inverses: "CLRED" matches despite its case and gives 0x0000FF, which
    // maps back to "clRed". An unknown name or number returns false and leaves the output argument
    // untouched.
    RegisterIntegerConsts(
        ti,
        [](const String& Ident, Integer& Int) {
          if (Ident.compare(QLatin1String("clBlack"), Qt::CaseInsensitive) == 0)
            Int = 0;
          else if (Ident.compare(QLatin1String("clRed"), Qt::CaseInsensitive) == 0)
            Int = 0x0000FF;
          else
            return false;
          return true;
        },
        [](Integer Int, String& Ident) {
          if (Int == 0)
            Ident = QStringLiteral("clBlack");
          else if (Int == 0x0000FF)
            Ident = QStringLiteral("clRed");
          else
            return false;
          return true;
        });
    return ti;
  }();
  return t;
}

IMPLEMENT_CLASS(TTestFont, TPersistent)
PUBLISHED_BEGIN(TTestFont)
PUBLISH_PROPERTY(Name, &TTestFont::Name, &TTestFont::SetName);
// The default repeats the FSize initialiser. Keep the two equal: a value skipped as default can
// come back only from construction.
PUBLISH_PROPERTY(Size, &TTestFont::Size, &TTestFont::SetSize).Default(8);
PUBLISH_PROPERTY(Style, &TTestFont::Style, &TTestFont::SetStyle).Default(TTestFontStyles());
PUBLISH_PROPERTY(Color, &TTestFont::Color, &TTestFont::SetColor).Default(0).Type(TestColorType());
PUBLISHED_END

IMPLEMENT_CLASS(TTestPicture, TPersistent)
void TTestPicture::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // The last argument is evaluated on each call, so an empty picture reports that it has no data
  // to write. Both lambdas capture this and need the picture alive when they run.
  Filer->DefineBinaryProperty(
      QStringLiteral("Data"),
      [this](TStream* S) {
        // Sizing the array first gives ReadBuffer room for the whole stream.
        Data.resize(qsizetype(S->Size()));
        S->ReadBuffer(Data.data(), Data.size());
      },
      [this](TStream* S) { S->WriteBuffer(Data.constData(), Data.size()); }, !Data.isEmpty());
}

IMPLEMENT_CLASS(TTestColumn, TCollectionItem)
PUBLISHED_BEGIN(TTestColumn)
PUBLISH_FIELD(Caption, &TTestColumn::Caption);
PUBLISH_FIELD(Width, &TTestColumn::Width).Default(64);
PUBLISH_FIELD(Kind, &TTestColumn::Kind).Default(TColumnKind::ckText);
PUBLISHED_END

IMPLEMENT_CLASS(TTestControl, TComponent)
PUBLISHED_BEGIN(TTestControl)
PUBLISH_PROPERTY(Left, &TTestControl::Left, &TTestControl::SetLeft);
PUBLISH_PROPERTY(Top, &TTestControl::Top, &TTestControl::SetTop);
PUBLISH_PROPERTY(Caption, &TTestControl::Caption, &TTestControl::SetCaption);
PUBLISH_PROPERTY(Align, &TTestControl::Align, &TTestControl::SetAlign).Default(alNone);
PUBLISH_PROPERTY(Anchors, &TTestControl::Anchors, &TTestControl::SetAnchors).Default(TTestAnchors{akLeft, akTop});
PUBLISH_PROPERTY(Visible, &TTestControl::Visible, &TTestControl::SetVisible).Default(true);
PUBLISH_PROPERTY(Font, &TTestControl::Font, &TTestControl::SetFont);
PUBLISH_FIELD(Ratio, &TTestControl::Ratio);
PUBLISH_FIELD(Price, &TTestControl::Price);
PUBLISH_FIELD(Stamp, &TTestControl::Stamp);
PUBLISH_FIELD(Value, &TTestControl::Value);
// Items, Columns and Picture have a getter but no setter, so loading has to fill the objects the
// constructor already made.
PUBLISH_READONLY(Items, &TTestControl::Items);
PUBLISH_READONLY(Columns, &TTestControl::Columns);
PUBLISH_READONLY(Picture, &TTestControl::Picture);
PUBLISH_PROPERTY(Buddy, &TTestControl::Buddy, &TTestControl::SetBuddy);
PUBLISH_PROPERTY(Link, &TTestControl::Link, &TTestControl::SetLink);
PUBLISH_EVENT(OnClick);
PUBLISH_EVENT(OnKey);
PUBLISHED_END

TTestControl::TTestControl(TComponent* AOwner)
    : TComponent(AOwner),
      FFont(new TTestFont),
      FItems(new TStringList),
      FColumns(new TOwnedCollection(this, TTestColumn::StaticClass())),
      FPicture(new TTestPicture) {}

// Leaves the parent's list first, so no dangling pointer stays there. Clearing FParent in the
// children then keeps their own later SetParentComponent from touching this dead FControls; they
// are detached here, not deleted.
TTestControl::~TTestControl() {
  SetParentComponent(nullptr);
  for (TTestControl* c : FControls) c->FParent = nullptr;
  delete FFont;
  delete FItems;
  delete FColumns;
  delete FPicture;
}

void TTestControl::SetCaption(const String& V) {
  FCaption = V;
  // Reflects the latest call, so setting the caption again after loading turns the flag back to
  // false.
  CaptionSetWhileLoading = ComponentState().Contains(csLoading);
}

void TTestControl::SetParentComponent(TComponent* Value) {
  if (FParent) std::erase(FParent->FControls, this);
  // A parent that is not a TTestControl, such as the form, becomes null here. Passing the current
  // parent again moves this control to the end of its list.
  FParent = dynamic_cast<TTestControl*>(Value);
  if (FParent) FParent->FControls.push_back(this);
}

void TTestControl::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TTestControl* c : FControls) Proc(c);
}

// Order is checked against the size before removal, so the last index stays valid. With [a, b, c],
// moving a to 2 erases it to [b, c] and inserts at the end, giving [b, c, a]. An unknown child or
// an order out of range changes nothing.
void TTestControl::SetChildOrder(TComponent* Child, Integer Order) {
  auto it = std::find(FControls.begin(), FControls.end(), Child);
  if (it == FControls.end() || Order < 0 || Order >= Integer(FControls.size())) return;
  // Copied out because erase invalidates the iterator.
  TTestControl* c = *it;
  FControls.erase(it);
  FControls.insert(FControls.begin() + Order, c);
}

void TTestControl::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
}

IMPLEMENT_CLASS(TTestTimer, TComponent)
PUBLISHED_BEGIN(TTestTimer)
PUBLISH_FIELD(Interval, &TTestTimer::Interval).Default(1000);
PUBLISH_FIELD(Enabled, &TTestTimer::Enabled).Stored([](TTestTimer* T) { return T->Interval > 0; });
PUBLISH_FIELD(Priority, &TTestTimer::Priority).Default(0);
PUBLISHED_END

IMPLEMENT_CLASS(TTestForm, TComponent)
PUBLISHED_BEGIN(TTestForm)
PUBLISH_FIELD(Caption, &TTestForm::Caption);
PUBLISH_FIELD(Counter, &TTestForm::Counter);
PUBLISH_FIELD(Hint, &TTestForm::Hint);
PUBLISH_COMPONENT(Panel1);
PUBLISH_COMPONENT(Button1);
PUBLISH_COMPONENT(Edit1);
PUBLISH_COMPONENT(Timer1);
PUBLISH_METHOD(Button1Click);
PUBLISH_METHOD(EditKey);
// Can be looked up by name like the two above, but its Integer parameter fits neither TNotifyEvent
// nor TKeyEvent.
PUBLISH_METHOD(WrongSignature);
PUBLISHED_END

void TTestForm::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // Goes through owned components and skips those with a parent component. A control placed
  // straight on the form has a null FParent and therefore appears here.
  for (TComponent* c : ComponentList())
    if (!c->GetParentComponent()) Proc(c);
}

void TTestForm::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
}

IMPLEMENT_CLASS(TTestBaseForm, TTestForm)
IMPLEMENT_CLASS(TTestDerivedForm, TTestBaseForm)
PUBLISHED_BEGIN(TTestDerivedForm)
PUBLISH_COMPONENT(Extra);
PUBLISHED_END

IMPLEMENT_CLASS(TTestHiddenControl, TTestControl)
PUBLISHED_BEGIN(TTestHiddenControl)
PUBLISH_PROPERTY(Visible, &TTestControl::Visible, &TTestControl::SetVisible).Default(false);
PUBLISH_FIELD(Extra, &TTestHiddenControl::Extra).Default(0);
PUBLISHED_END

String Crlf(const char* Text) { return QString::fromUtf8(Text).replace(u'\n', QLatin1String("\r\n")); }

QByteArray ToBinary(const String& Text) {
  TStringStream in(Text, TEncoding::UTF8());
  TMemoryStream out;
  ObjectTextToBinary(&in, &out);
  // The explicit length keeps zero bytes in the binary data, and the copy outlives the local
  // stream.
  return QByteArray(static_cast<const char*>(out.Memory()), qsizetype(out.Size()));
}

// Format affects just the conversion call; the result is decoded as UTF-8 either way.
String ToText(const QByteArray& Binary, TStreamOriginalFormat Format) {
  TBytesStream in(Binary);
  TMemoryStream out;
  ObjectBinaryToText(&in, &out, Format);
  return QString::fromUtf8(static_cast<const char*>(out.Memory()), qsizetype(out.Size()));
}

void LoadText(TComponent* Root, const String& Text) {
  TBytesStream bin(ToBinary(Text));
  bin.ReadComponent(Root);
}

String SaveText(TComponent* Root) {
  TMemoryStream bin;
  bin.WriteComponent(Root);
  // Takes the buffer by Memory() and Size(), so the stream needs no rewinding after the write.
  return ToText(QByteArray(static_cast<const char*>(bin.Memory()), qsizetype(bin.Size())));
}

}  // namespace streaming_test
