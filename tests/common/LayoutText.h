// A component's layout as text (the form-file text format) and back, for tests that look at what is streamed.
#pragma once

#include "framework/rtl/Classes.h"
#include "framework/rtl/Filer.h"

inline String LayoutText(TComponent* Root) {
  TMemoryStream Bin;
  Bin.WriteComponent(Root);
  Bin.SetPosition(0);
  TStringStream Text(String(), TEncoding::UTF8());
  ObjectBinaryToText(&Bin, &Text);
  return Text.DataString();
}

// Reads a layout text into an existing component.
inline void ReadLayoutText(const String& Text, TComponent* Component) {
  TStringStream In(Text, TEncoding::UTF8());
  TMemoryStream Bin;
  ObjectTextToBinary(&In, &Bin);
  Bin.SetPosition(0);
  Bin.ReadComponent(Component);
}
