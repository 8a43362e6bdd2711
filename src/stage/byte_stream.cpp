/*
 * Reads and writes binary files through buffers. The reader's inline calls copy straight from the
 * buffer; when it runs short, Refill takes what is left and has Fill fetch more, from the stream
 * or, in a forked reader, with pread at its own position. pos_ and end_ bound the unread bytes,
 * and offset_ counts those consumed. The writer gathers bytes until they no longer fit, and both
 * sides remember a failure.
 */
#include "stage/byte_stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Large enough that a 512 x 512 stage is read in a few hundred refills.
constexpr std::size_t kBufferBytes = 256 * 1024;
// The step in which a text from the file grows.
constexpr std::size_t kTextPieceBytes = 64 * 1024;

// A small file gets a buffer of its own size, not the large one.
std::size_t BufferFor(bool known, std::uint64_t size) {
  // A size of 0 still gets one byte, so the buffer is never empty.
  if (known && size < kBufferBytes) return std::max<std::size_t>(1, static_cast<std::size_t>(size));
  return kBufferBytes;
}
}  // namespace

// ---- ByteReader

ByteReader::ByteReader(std::FILE* stream, long long size) : stream_(stream) {
  struct stat st {};
  const bool regular = stream_ && ::fstat(::fileno(stream_), &st) == 0 && S_ISREG(st.st_mode);
  const long at = regular ? std::ftell(stream_) : -1;
  // A position beyond the end is refused, since st_size - at would go negative and turn into a
  // huge unsigned size. A 100-byte file at position 40 leaves 60.
  if (regular && at >= 0 && st.st_size >= at) {
    regular_ = true;
    fd_ = ::fileno(stream_);
    start_ = static_cast<std::uint64_t>(at);
  }
  if (size >= 0) {
    known_ = true;
    size_ = static_cast<std::uint64_t>(size);
  } else if (regular_) {
    known_ = true;
    size_ = static_cast<std::uint64_t>(st.st_size - at);
  }
  buffer_.resize(BufferFor(known_, size_));
}

// Needs CanFork. The offset counts from where this reader started, not from what it has read: with
// size 100, offset 30 leaves 70. The descriptor is shared, so the stream must stay open while the
// fork is used.
ByteReader ByteReader::Fork(std::uint64_t offset) const {
  ByteReader r;
  r.known_ = true;
  r.size_ = offset <= size_ ? size_ - offset : 0;
  r.buffer_.resize(BufferFor(true, r.size_));
  r.regular_ = regular_;
  r.fd_ = fd_;
  r.start_ = start_ + offset;
  r.positional_ = true;
  r.next_ = r.start_;
  return r;
}

bool ByteReader::Fill() {
  if (failed_) return false;
  pos_ = 0;
  if (positional_) {
    // Never past the size this reader was given.
    const std::uint64_t room = size_ > offset_ ? size_ - offset_ : 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), room));
    const ssize_t got = want > 0 ? ::pread(fd_, buffer_.data(), want, static_cast<off_t>(next_)) : 0;
    end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    next_ += end_;
    return end_ > 0;
  }
  if (!stream_) return false;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
  return end_ > 0;
}

// A read may span refills: 10 bytes with 4 buffered copies 4, fills, then copies 6. On failure the
// part already copied stays in out.
bool ByteReader::Refill(void* out, std::size_t size) {
  auto* dst = static_cast<std::uint8_t*>(out);
  while (size > 0) {
    if (pos_ == end_ && !Fill()) {
      failed_ = true;
      return false;
    }
    const std::size_t n = std::min(size, end_ - pos_);
    if (dst) {
      std::memcpy(dst, buffer_.data() + pos_, n);
      dst += n;
    }
    pos_ += n;
    offset_ += n;
    size -= n;
  }
  // A request for 0 bytes skips the loop, yet must still fail on a failed reader.
  return !failed_;
}

bool ByteReader::Append(std::string* out, std::size_t size) {
  while (size > 0) {
    const std::size_t piece = std::min(size, kTextPieceBytes);
    const std::size_t at = out->size();
    // 150 KiB grows as 64, 64 and 22. When a piece fails, *out keeps its grown length, so its
    // contents count only on true.
    out->resize(at + piece);
    if (!Bytes(out->data() + at, piece)) return false;
    size -= piece;
  }
  return true;
}

bool ByteReader::Skip(std::size_t size) { return Refill(nullptr, size); }

std::uint64_t ByteReader::Left() const {
  if (!known_) return std::numeric_limits<std::uint64_t>::max();
  return offset_ >= size_ ? 0 : size_ - offset_;
}

// ---- ByteWriter

ByteWriter::ByteWriter(std::FILE* stream) : stream_(stream) { buffer_.reserve(kBufferBytes); }

// The result is lost here, so call Flush first to learn of a failure; the stream must still be
// open.
ByteWriter::~ByteWriter() { Flush(); }

void ByteWriter::Bytes(const void* data, std::size_t size) {
  if (failed_) return;
  if (buffer_.size() + size > kBufferBytes) {
    // Earlier bytes go out first to keep the order; a block of 256 KiB or more then bypasses the
    // buffer.
    Flush();
    if (size >= kBufferBytes) {
      if (!stream_ || std::fwrite(data, 1, size, stream_) != size) failed_ = true;
      return;
    }
  }
  const auto* src = static_cast<const std::uint8_t*>(data);
  buffer_.insert(buffer_.end(), src, src + size);
}

void ByteWriter::U16(std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  Bytes(b, sizeof b);
}

void ByteWriter::U32(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  Bytes(b, sizeof b);
}

bool ByteWriter::Flush() {
  if (!buffer_.empty() && !failed_) {
    if (!stream_ || std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size()) {
      failed_ = true;
    }
  }
  // Cleared after a failure too: the bytes are dropped, not retried. The FILE may still hold
  // accepted bytes in its own buffer.
  buffer_.clear();
  return !failed_;
}
