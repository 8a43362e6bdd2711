#pragma once
// Bitmaps read from BMP files, as a device-independent bitmap holds them, and
// device contexts: drawing targets over pixel memory into which bitmaps are
// copied with format conversion.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct RgbQuad {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
};

// Rows are stored bottom-up (DIB order), `stride` bytes each (a multiple of 4).
struct Bitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 1, 4, 8, 16, 24 or 32
  int stride = 0;
  std::vector<RgbQuad> colors;  // 2^bits entries for 1 to 8 bits, else empty
  std::uint32_t redMask = 0;    // 16 and 32 bits
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  std::vector<std::uint8_t> bits;

  // Row 0 is the bottom row of the picture.
  const std::uint8_t* DibRow(int row) const;
  std::uint8_t* DibRow(int row);
  // Row 0 is the top row.
  const std::uint8_t* PictureRow(int y) const { return DibRow(height - 1 - y); }
  // The colour-table index of a pixel (1 to 8 bits; 0 otherwise); y from the top.
  int IndexAt(int x, int y) const;
  // The colour of a pixel as 0x00RRGGBB; y from the top.
  std::uint32_t ColorAt(int x, int y) const;

  // An empty picture of the given size with zeroed bits; an 8-bit one gets a
  // zeroed 256-entry colour table.
  static Bitmap Make(int width, int height, int bitsPerPixel);
};

// Files beyond these sizes are refused before anything is allocated for them.
constexpr int kMaxBitmapSide = 16384;
constexpr std::int64_t kMaxBitmapPixels = 64ll * 1024 * 1024;
constexpr std::size_t kMaxBitmapFileBytes = 300u << 20;

// Reads a BMP file by the program's path. False when the file cannot be read,
// is not an uncompressed (or bit-field) BMP, or its header does not agree with
// its size.
bool LoadBitmapFile(const char* path, Bitmap* out);
bool DecodeBitmap(const std::uint8_t* data, std::size_t size, Bitmap* out);
// An uncompressed BMP file of the bitmap (bit fields for 16 bits other than 555).
std::vector<std::uint8_t> EncodeBitmap(const Bitmap& bitmap);

// The memory a device context draws into.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes per row; rows top-down
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 8, 16, 24 or 32
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  // 8 bits: the colours the indices stand for, for matching colours (may be null).
  const RgbQuad* palette = nullptr;
};

class DeviceContext {
 public:
  explicit DeviceContext(const PixelTarget& target) : target_(target) {}
  const PixelTarget& Target() const { return target_; }

  // Copies (sx, sy, w, h) of the bitmap (y from the top) to (x, y).
  bool BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy);
  // Scales to the nearest pixel; a negative width or height mirrors, the
  // destination then running left (up) from x (y).
  bool StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh);
  void SetPixel(int x, int y, std::uint32_t rgb);
  std::uint32_t GetPixel(int x, int y) const;  // 0x00RRGGBB

 private:
  void Store(int x, int y, const Bitmap& src, int sx, int sy);
  PixelTarget target_;
};

// The raw pixel value of an 0x00RRGGBB colour in a target's format.
std::uint32_t PackColor(const PixelTarget& target, std::uint32_t rgb);

}  // namespace plat
