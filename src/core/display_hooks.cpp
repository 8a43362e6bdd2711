#include "core/display_hooks.hpp"

namespace {
// Constant-initialised, so an install made while the program loads sticks.
constinit DisplayHooks Hooks{};
}  // namespace

void InstallDisplayHooks(const DisplayHooks& hooks) { Hooks = hooks; }

const DisplayHooks& InstalledDisplayHooks() { return Hooks; }
