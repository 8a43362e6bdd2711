#include "stage/byte_stream.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Large enough that a 512 x 512 stage is read in a few hundred refills.
constexpr std::size_t kBufferBytes = 256 * 1024;
// The step in which a text from the file grows.
constexpr std::size_t kTextPieceBytes = 64 * 1024;
}  // namespace

// ---- ByteReader

ByteReader::ByteReader(std::FILE* stream, long long size) : stream_(stream) {
  if (size >= 0) {
    known_ = true;
    size_ = static_cast<std::uint64_t>(size);
  } else {
    struct stat st {};
    if (stream_ && ::fstat(::fileno(stream_), &st) == 0 && S_ISREG(st.st_mode)) {
      const long at = std::ftell(stream_);
      if (at >= 0 && st.st_size >= at) {
        known_ = true;
        size_ = static_cast<std::uint64_t>(st.st_size - at);
      }
    }
  }
  // A small file gets a buffer of its own size, not the large one.
  std::size_t bytes = kBufferBytes;
  if (known_ && size_ < bytes) bytes = std::max<std::size_t>(1, static_cast<std::size_t>(size_));
  buffer_.resize(bytes);
}

bool ByteReader::Fill() {
  if (failed_ || !stream_) return false;
  pos_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
  return end_ > 0;
}

bool ByteReader::Bytes(void* out, std::size_t size) {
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
  return !failed_;
}

bool ByteReader::Append(std::string* out, std::size_t size) {
  while (size > 0) {
    const std::size_t piece = std::min(size, kTextPieceBytes);
    const std::size_t at = out->size();
    out->resize(at + piece);
    if (!Bytes(out->data() + at, piece)) return false;
    size -= piece;
  }
  return true;
}

bool ByteReader::Skip(std::size_t size) { return Bytes(nullptr, size); }

bool ByteReader::U16(std::uint16_t* out) {
  std::uint8_t b[2];
  if (!Bytes(b, sizeof b)) return false;
  *out = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool ByteReader::U32(std::uint32_t* out) {
  std::uint8_t b[4];
  if (!Bytes(b, sizeof b)) return false;
  *out = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
  return true;
}

bool ByteReader::I32(std::int32_t* out) {
  std::uint32_t v = 0;
  if (!U32(&v)) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

std::uint64_t ByteReader::Left() const {
  if (!known_) return std::numeric_limits<std::uint64_t>::max();
  return offset_ >= size_ ? 0 : size_ - offset_;
}

// ---- ByteWriter

ByteWriter::ByteWriter(std::FILE* stream) : stream_(stream) { buffer_.reserve(kBufferBytes); }

ByteWriter::~ByteWriter() { Flush(); }

void ByteWriter::Bytes(const void* data, std::size_t size) {
  if (failed_) return;
  if (buffer_.size() + size > kBufferBytes) {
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
  buffer_.clear();
  return !failed_;
}
