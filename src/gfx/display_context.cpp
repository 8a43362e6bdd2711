#include "gfx/display_context.hpp"

DTCon* lpDTCon = nullptr;
DDCon* lpDDCon = nullptr;
