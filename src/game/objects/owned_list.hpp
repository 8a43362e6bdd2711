#pragma once
// A list a play object owns on the heap. A copy of the object starts without
// one: probe copies and the copies made into a container never share or
// duplicate it; the owner builds its own.
#include <memory>
#include <new>
#include <utility>

template <typename List>
class OwnedList {
 public:
  OwnedList() = default;
  OwnedList(const OwnedList&) {}
  OwnedList& operator=(const OwnedList& other) {
    if (this != &other) list_.reset();
    return *this;
  }
  OwnedList(OwnedList&&) noexcept = default;
  OwnedList& operator=(OwnedList&&) noexcept = default;
  ~OwnedList() = default;

  // Replaces the list by a new empty one; false when memory ran out (the
  // object then has none).
  bool Create() {
    list_.reset(new (std::nothrow) List());
    return list_ != nullptr;
  }
  void Free() { list_.reset(); }

  List* get() const { return list_.get(); }
  List* operator->() const { return list_.get(); }
  List& operator*() const { return *list_; }
  explicit operator bool() const { return list_ != nullptr; }

 private:
  std::unique_ptr<List> list_;
};

// The same rules with the list held in the object itself: reading whether it
// has entries touches no other memory, which matters for lists that are
// looked at for every object every substep and are nearly always empty.
template <typename List>
class InlineOwnedList {
 public:
  InlineOwnedList() = default;
  InlineOwnedList(const InlineOwnedList&) {}
  InlineOwnedList& operator=(const InlineOwnedList& other) {
    if (this != &other) Free();
    return *this;
  }
  InlineOwnedList(InlineOwnedList&& other) noexcept
      : list_(std::move(other.list_)), present_(other.present_) {
    other.list_.clear();
    other.present_ = false;
  }
  InlineOwnedList& operator=(InlineOwnedList&& other) noexcept {
    if (this != &other) {
      list_ = std::move(other.list_);
      present_ = other.present_;
      other.list_.clear();
      other.present_ = false;
    }
    return *this;
  }
  ~InlineOwnedList() = default;

  // Starts a new empty list; it always succeeds, the list needing no
  // storage until it holds something.
  bool Create() {
    list_.clear();
    present_ = true;
    return true;
  }
  void Free() {
    List().swap(list_);
    present_ = false;
  }

  List* get() const { return present_ ? &list_ : nullptr; }
  List* operator->() const { return get(); }
  List& operator*() const { return list_; }
  explicit operator bool() const { return present_; }

 private:
  mutable List list_;  // a const holder gives the list as the pointer did
  bool present_ = false;
};
