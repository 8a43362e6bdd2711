#pragma once
// Shows the finished 640 x 480 frame in the main window, in a window or in
// desktop full screen (scaled, aspect kept).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.hpp"

namespace plat {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// pixels: 640 x 480 pixels of 0x00RRGGBB; pitch in bytes.
void PresentFrame(const std::uint32_t* pixels, int pitchBytes);
// Shows the last presented frame again (after a dialog closed, on expose).
void RepresentLastFrame();
void SetPresenterFullscreen(bool fullscreen);

class PresenterBackend {
 public:
  virtual ~PresenterBackend() = default;
  virtual void Present(const std::uint32_t* pixels, int pitchBytes) = 0;
  virtual void Represent() = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
};

void SetPresenterBackend(std::unique_ptr<PresenterBackend> backend);
PresenterBackend& GetPresenterBackend();

}  // namespace plat
