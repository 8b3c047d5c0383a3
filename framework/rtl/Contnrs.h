// Ordered containers: stacks and queues of pointers and of objects.
#pragma once

#include "framework/rtl/Classes.h"

// Base of stacks and queues; Pop and Peek on an empty container raise EListError.
class TOrderedList : public TObject {
  DECLARE_CLASS(TOrderedList, TObject)
 public:
  TOrderedList();
  ~TOrderedList() override;
  Integer Count() const { return FList->Count(); }
  bool AtLeast(Integer ACount) const { return Count() >= ACount; }
  Pointer Push(Pointer AItem);
  Pointer Pop();
  Pointer Peek() const;

 protected:
  virtual void PushItem(Pointer AItem) = 0;
  virtual Pointer PopItem();
  virtual Pointer PeekItem() const;
  TList* List() const { return FList; }

 private:
  TList* FList;
};

// Last in, first out.
class TStack : public TOrderedList {
  DECLARE_CLASS(TStack, TOrderedList)
 protected:
  void PushItem(Pointer AItem) override;
};

// First in, first out.
class TQueue : public TOrderedList {
  DECLARE_CLASS(TQueue, TOrderedList)
 protected:
  void PushItem(Pointer AItem) override;
};

class TObjectStack : public TStack {
  DECLARE_CLASS(TObjectStack, TStack)
 public:
  TObject* Push(TObject* AObject) { return static_cast<TObject*>(TStack::Push(AObject)); }
  TObject* Pop() { return static_cast<TObject*>(TStack::Pop()); }
  TObject* Peek() const { return static_cast<TObject*>(TStack::Peek()); }
};

class TObjectQueue : public TQueue {
  DECLARE_CLASS(TObjectQueue, TQueue)
 public:
  TObject* Push(TObject* AObject) { return static_cast<TObject*>(TQueue::Push(AObject)); }
  TObject* Pop() { return static_cast<TObject*>(TQueue::Pop()); }
  TObject* Peek() const { return static_cast<TObject*>(TQueue::Peek()); }
};
