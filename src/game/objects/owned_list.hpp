#pragma once
// A list a play object owns on the heap. A copy of the object starts without
// one: probe copies and the copies made into a container never share or
// duplicate it; the owner builds its own.
#include <memory>
#include <new>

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
