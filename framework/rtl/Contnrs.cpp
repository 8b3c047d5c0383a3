#include "framework/rtl/Contnrs.h"

IMPLEMENT_CLASS(TOrderedList, TObject)
IMPLEMENT_CLASS(TStack, TOrderedList)
IMPLEMENT_CLASS(TQueue, TOrderedList)
IMPLEMENT_CLASS(TObjectStack, TStack)
IMPLEMENT_CLASS(TObjectQueue, TQueue)

TOrderedList::TOrderedList() : FList(new TList) {}

TOrderedList::~TOrderedList() { delete FList; }

Pointer TOrderedList::Push(Pointer AItem) {
  PushItem(AItem);
  return AItem;
}

Pointer TOrderedList::Pop() { return PopItem(); }

Pointer TOrderedList::Peek() const { return PeekItem(); }

// Both containers take from the end of the list: a stack pushes there, a queue pushes at the front.
Pointer TOrderedList::PopItem() {
  Pointer Result = PeekItem();
  FList->Delete(FList->Count() - 1);
  return Result;
}

Pointer TOrderedList::PeekItem() const { return FList->Items(FList->Count() - 1); }

void TStack::PushItem(Pointer AItem) { List()->Add(AItem); }

void TQueue::PushItem(Pointer AItem) { List()->Insert(0, AItem); }
