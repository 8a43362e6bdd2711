#pragma once
// A flag of a play object whose changes are counted, all objects together:
// whoever keeps a list of the objects that have it set can tell, from the
// count alone, that no object has gained or lost it since the list was made,
// and so need not look at every object again. Making, copying, assigning and
// destroying a set flag all count.
#include <cstdint>

class CountedFlag {
 public:
  CountedFlag() = default;
  CountedFlag(const CountedFlag& other) : value_(other.value_) { Count(); }
  CountedFlag& operator=(const CountedFlag& other) { return *this = other.value_; }
  CountedFlag& operator=(std::int32_t value) {
    if (value != value_) {
      value_ = value;
      ++changes_;
    }
    return *this;
  }
  ~CountedFlag() { Count(); }

  operator std::int32_t() const { return value_; }

  // Changes of every counted flag so far.
  static std::uint64_t Changes() { return changes_; }

 private:
  void Count() {
    if (value_ != 0) ++changes_;
  }

  std::int32_t value_ = 0;
  inline static std::uint64_t changes_ = 0;
};
