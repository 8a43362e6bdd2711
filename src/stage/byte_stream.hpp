#pragma once
// Buffered little-endian reading and writing of the program's binary files.
// The reader knows how many bytes the file still holds (when the stream can
// tell), so counts taken from a file can be checked against what is there
// before anything is allocated for them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ByteReader {
 public:
  // Reads from the stream's current position; size is the number of bytes
  // the stream holds from there, or -1 to find it out (regular files) or to
  // leave it unknown (pipes).
  explicit ByteReader(std::FILE* stream, long long size = -1);

  // Each returns false, and stays failed, once the stream ends first.
  bool Bytes(void* out, std::size_t size);
  // Appends size bytes to *out in bounded pieces, so that a stream of unknown
  // size that ends early has cost only the memory of what arrived.
  bool Append(std::string* out, std::size_t size);
  bool Skip(std::size_t size);
  bool U16(std::uint16_t* out);
  bool U32(std::uint32_t* out);
  bool I32(std::int32_t* out);

  // Bytes still to come; UINT64_MAX when the size is unknown.
  std::uint64_t Left() const;
  bool SizeKnown() const { return known_; }
  std::uint64_t Offset() const { return offset_; }
  // The size of the read buffer: the file's, up to a limit.
  std::size_t BufferBytes() const { return buffer_.size(); }

 private:
  bool Fill();

  std::FILE* stream_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool known_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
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
