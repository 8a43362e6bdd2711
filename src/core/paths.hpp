#pragma once
// Editing of the program's own paths: backslash-separated CP932 text in
// buffers of kPathSize bytes. Scans step over two-byte characters, whose
// second byte may be 0x5C ("ソ"), so only a real backslash separates.
//
// Every function writes at most kPathSize bytes and, when a result would not
// fit, fails with its output untouched. Input and output may be the same
// buffer.
#include <cstddef>

inline constexpr std::size_t kPathSize = 260;

// Rewrites path relative to the current directory: a file below it becomes
// ".\\" and the rest, one elsewhere gets "..\\" steps; a relative path is
// taken as lying in the current directory. False, path unchanged, when the
// current directory cannot be read or the path lies on another drive (any
// "X:" or "\\\\server" path: this host has no drives).
bool MakeRelativePath(char* path);

// Keeps the text after the last backslash; no backslash, no change.
void StripDirectory(char* path);

// out := in, then at the last dot (a dot in a folder name counts when the
// file name has none) the text after it becomes extension, or with a null
// extension the dot and everything after it are cut. False with out = the
// copy when there is no dot.
bool ReplaceExtension(char* out, const char* in, const char* extension);

// out := the text after the last dot; false, out untouched, when there is none.
bool GetExtension(char* out, const char* path);

// out := in with "_", the digits a and b inserted before the last dot
// ("s.rplkx443" with 0, 7 -> "s_07.rplkx443"). False with out = the copy
// when there is no dot.
bool MakeNumberedName(char* out, const char* in, int a, int b);
