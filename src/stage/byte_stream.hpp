#pragma once
// Buffered little-endian reading and writing of the program's binary files.
// The reader knows how many bytes the file still holds (when the stream can
// tell), so counts taken from a file can be checked against what is there
// before anything is allocated for them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class ByteReader {
 public:
  // Reads from the stream's current position; size is the number of bytes
  // the stream holds from there, or -1 to find it out (regular files) or to
  // leave it unknown (pipes).
  explicit ByteReader(std::FILE* stream, long long size = -1);

  // Each returns false, and stays failed, once the stream ends first. Inline
  // while the buffer holds the bytes: a stage file is read a few bytes at a time.
  bool Bytes(void* out, std::size_t size) {
    if (end_ - pos_ < size || failed_) return Refill(out, size);
    std::memcpy(out, buffer_.data() + pos_, size);
    pos_ += size;
    offset_ += size;
    return true;
  }
  // Appends size bytes to *out in bounded pieces, so that a stream of unknown
  // size that ends early has cost only the memory of what arrived.
  bool Append(std::string* out, std::size_t size);
  bool Skip(std::size_t size);
  bool U16(std::uint16_t* out) {
    std::uint8_t b[2];
    if (!Bytes(b, sizeof b)) return false;
    *out = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(std::uint32_t* out) {
    std::uint8_t b[4];
    if (!Bytes(b, sizeof b)) return false;
    *out = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
    return true;
  }
  bool I32(std::int32_t* out) {
    std::uint32_t v = 0;
    if (!U32(&v)) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
  }

  // Bytes still to come; UINT64_MAX when the size is unknown.
  std::uint64_t Left() const;
  bool SizeKnown() const { return known_; }
  std::uint64_t Offset() const { return offset_; }
  // The size of the read buffer: the file's, up to a limit.
  std::size_t BufferBytes() const { return buffer_.size(); }

  // Another reader of the same regular file, from offset bytes past where
  // this one started; it reads by position, so neither moves the other.
  bool CanFork() const { return regular_; }
  ByteReader Fork(std::uint64_t offset) const;

  ByteReader(ByteReader&&) = default;
  ByteReader& operator=(ByteReader&&) = default;

 private:
  ByteReader() = default;
  bool Fill();
  // The bytes past the end of the buffer: refills on the way (out null: skipped).
  bool Refill(void* out, std::size_t size);

  std::FILE* stream_ = nullptr;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool known_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
  // A regular file: its descriptor, where this reader started in it, and
  // for a forked reader the file position of its next refill.
  bool regular_ = false;
  int fd_ = -1;
  std::uint64_t start_ = 0;
  bool positional_ = false;
  std::uint64_t next_ = 0;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::FILE* stream);
  ~ByteWriter();
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  // A failed write is remembered; Flush reports it.
  void Bytes(const void* data, std::size_t size);
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  // Hands everything to the stream; false when any write failed.
  bool Flush();

 private:
  std::FILE* stream_;
  std::vector<std::uint8_t> buffer_;
  bool failed_ = false;
};
