#pragma once
// Keeps the last presented frame for tests to look at.
#include <vector>

#include "platform/presenter.hpp"

namespace plat::fake {

class FakePresenter : public PresenterBackend {
 public:
  void Present(const std::uint32_t* pixels, int pitchBytes) override;
  void Represent() override { ++represents; }
  void SetFullscreen(bool on) override { fullscreen = on; }

  std::vector<std::uint32_t> frame;  // 640 x 480, empty until the first present
  int presents = 0;
  int represents = 0;
  bool fullscreen = false;
};

FakePresenter& Presenter();

}  // namespace plat::fake
