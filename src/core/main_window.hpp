#pragma once
// The main window's handles, for every layer that posts to it or owns a box
// or a chooser by it.
#include "platform/types.hpp"

extern plat::Handle MainWindow;
// The same window, kept while the program runs its frames; fatal paths post
// their close request here.
extern plat::Handle MainWindowLive;
