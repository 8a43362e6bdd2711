// placeholder
#include "platform/backends.hpp"
namespace plat {
namespace {
class NoDialogs : public DialogBackend {
 public:
  int ShowMessageBox(Handle, const std::string&, const std::string&, unsigned) override { return IDOK; }
  void RunDialog(DialogEngine&) override {}
  void SetCursor(Point) override {}
  Point Cursor() override { return {}; }
};
std::unique_ptr<DialogBackend> g;
}
std::unique_ptr<DialogBackend> MakeImGuiDialogs() { return std::make_unique<NoDialogs>(); }
namespace fake { std::unique_ptr<DialogBackend> MakeDialogs() { return std::make_unique<NoDialogs>(); } }
void SetDialogBackend(std::unique_ptr<DialogBackend> b) { g = std::move(b); }
DialogBackend& GetDialogBackend() { return *g; }
int MessageBox(Handle o, const char* t, const char* c, unsigned ty) { return g->ShowMessageBox(o, t, c, ty); }
}
