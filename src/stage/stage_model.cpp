/*
 * Implements the item texts, the index rule and the text helpers for stage cells. Each ItemText
 * owns at most one heap block, and g_liveTexts counts these blocks: it changes where one is gained
 * or released, but not where it moves to another owner. The text helpers end in ItemText::Reset or
 * Assign, so the count stays right for whole grids.
 */
#include "stage/stage_model.hpp"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/logs.hpp"

const char OutOfRangeMessage[] = "||||||||||||||||||||||| 配列外参照 |||||||||||||||||||||||";

// ---- ItemText

namespace {
// Texts are also made on the stage-loading thread.
std::atomic<long> g_liveTexts{0};
}  // namespace

long ItemText::LiveCount() { return g_liveTexts.load(); }

ItemText::~ItemText() { Reset(); }

ItemText::ItemText(const ItemText& other) { Assign(other.Get(), other.Size()); }

ItemText& ItemText::operator=(const ItemText& other) {
  if (this != &other) {
    // The copy is made before the old text is released, so a failed allocation leaves this one
    // unchanged.
    ItemText copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ItemText::ItemText(ItemText&& other) noexcept
    : data_(std::move(other.data_)), size_(other.size_) {
  other.size_ = 0;
}

ItemText& ItemText::operator=(ItemText&& other) noexcept {
  if (this != &other) {
    Reset();
    data_ = std::move(other.data_);
    size_ = other.size_;
    other.size_ = 0;
  }
  return *this;
}

void ItemText::Assign(const char* bytes, std::size_t size) {
  if (!bytes || size == 0) {
    Reset();
    return;
  }
  // The new block is complete before Reset, so bytes may point into the present text and a failed
  // allocation keeps it.
  std::unique_ptr<char[]> block(new char[size]);
  std::memcpy(block.get(), bytes, size);
  block[size - 1] = '\0';
  Reset();
  data_ = std::move(block);
  size_ = size;
  ++g_liveTexts;
}

char* ItemText::Allocate(std::size_t size) {
  std::unique_ptr<char[]> block(new char[size]);
  block[size - 1] = '\0';
  Reset();
  data_ = std::move(block);
  size_ = size;
  ++g_liveTexts;
  return data_.get();
}

void ItemText::Reset() noexcept {
  if (data_) --g_liveTexts;
  data_.reset();
  size_ = 0;
}

bool ItemText::operator==(const ItemText& other) const {
  if (size_ != other.size_) return false;
  if (size_ == 0) return true;
  return std::memcmp(data_.get(), other.data_.get(), size_) == 0;
}

// ---- index rule

namespace {

template <class Cells>
auto& CellAtImpl(Cells& cells, long long index) {
  if (cells.empty()) {
    DebugLog(OutOfRangeMessage);
    throw std::out_of_range("stage cell vector is empty");
  }
  if (index < 0 || static_cast<unsigned long long>(index) >= cells.size()) {
    DebugLog(OutOfRangeMessage);
    // Cell 0 is returned by reference, so a write through a wrong index changes the grid's first
    // cell.
    return cells[0];
  }
  return cells[static_cast<std::size_t>(index)];
}

}  // namespace

StageCell& CellAt(CellVector& cells, long long index) { return CellAtImpl(cells, index); }

const StageCell& CellAt(const CellVector& cells, long long index) {
  return CellAtImpl(cells, index);
}

// ---- texts

void FreeItemText(ItemData& item) { item.Text.Reset(); }

void FreeCellTexts(CellVector& cells, int emptyVector) {
  for (StageCell& cell : cells) FreeItemText(cell.Item);
  if (emptyVector) {
    cells.clear();
    // clear() keeps the capacity; this asks for the memory back.
    cells.shrink_to_fit();
  }
}

void FreeCellItemText(StageCell& cell) { FreeItemText(cell.Item); }

void SetItemText(ItemData& item, const char* text) {
  if (!text) {
    item.Text.Reset();
    item.TextLength = 0;
    return;
  }
  // The NUL is counted: "abc" gives 4, and an empty string still gives a text of size 1.
  std::size_t size = std::strlen(text) + 1;
  item.Text.Assign(text, size);
  item.TextLength = static_cast<std::int32_t>(size);
}
