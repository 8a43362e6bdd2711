/*
 * Forwards presenting calls to the one backend kept in a function-local static. With no backend
 * set, the drawing and full-screen calls do nothing, but GetPresenterBackend dereferences the slot
 * and needs one first.
 */
#include "platform/presenter.hpp"

namespace plat {
namespace {
std::unique_ptr<PresenterBackend>& Slot() {
  static std::unique_ptr<PresenterBackend> backend;
  return backend;
}
}  // namespace

void SetPresenterBackend(std::unique_ptr<PresenterBackend> backend) {
  Slot() = std::move(backend);
}
PresenterBackend& GetPresenterBackend() { return *Slot(); }

void PresentFrame(const std::uint32_t* pixels, int pitchBytes) {
  if (Slot()) Slot()->Present(pixels, pitchBytes);
}
void RepresentLastFrame() {
  if (Slot()) Slot()->Represent();
}
void SetPresenterFullscreen(bool fullscreen) {
  if (Slot()) Slot()->SetFullscreen(fullscreen);
}

}  // namespace plat
