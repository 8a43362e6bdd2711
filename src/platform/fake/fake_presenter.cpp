/*
 * Copies each presented picture into a tightly packed buffer that outlives the caller's pixels,
 * and counts the presents.
 */
#include "platform/fake/fake_presenter.hpp"

#include <cstring>

#include "platform/backends.hpp"

namespace plat::fake {

void FakePresenter::Present(const std::uint32_t* pixels, int pitchBytes) {
  frame.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    // Rows go one at a time because pitchBytes is the distance between rows in bytes and may be
    // more than the 2560 bytes (640 x 4) a row holds.
    std::memcpy(&frame[static_cast<std::size_t>(y) * kFrameWidth],
                reinterpret_cast<const std::uint8_t*>(pixels) +
                    static_cast<std::ptrdiff_t>(y) * pitchBytes,
                kFrameWidth * sizeof(std::uint32_t));
  }
  ++presents;
}

FakePresenter& Presenter() { return dynamic_cast<FakePresenter&>(GetPresenterBackend()); }

std::unique_ptr<PresenterBackend> MakePresenter() { return std::make_unique<FakePresenter>(); }

}  // namespace plat::fake
