#pragma once
// The program's version text; versioned data files begin with it.
inline constexpr char AppVersion[] = "443";
