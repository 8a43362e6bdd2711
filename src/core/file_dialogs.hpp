#pragma once
// The program's open and save file choosers: the chooser record is filled
// the same way everywhere. Callers switch the display into dialog mode
// around them (DDSetDialogMode 1 before, 0 after).
#include <cstddef>

#include "platform/types.hpp"

// The file buffer a caller passes holds this many bytes.
inline constexpr std::size_t kFileDialogBufferSize = 260;

// True when a file was chosen; its path (absolute, as the chooser gives it)
// is then in file. The filter is pairs of a description and a pattern list,
// each ended by a NUL, with one more NUL at the end. The buffer is cleared
// first; a cancelled chooser leaves it empty.
bool OpenFileDialog(plat::Handle owner, char* file, const char* initialDir, const char* title,
                    const char* filter, const char* defaultExtension);
// The same for saving: with keepName 1 the buffer's text is offered as the
// name, with 0 the buffer is cleared first. Choosing an existing file asks
// before it is replaced.
bool SaveFileDialog(plat::Handle owner, char* file, const char* initialDir, const char* title,
                    const char* filter, const char* defaultExtension, int keepName);

// The refusal of a file on another drive than the program's.
extern const char OtherDriveMessage[];
// MakeRelativePath on a chosen path; when the path lies on another drive the
// refusal is shown and false returned, the path unchanged.
bool MakeRelativeOrRefuse(char* path);
