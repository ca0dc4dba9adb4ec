// Visibility of the library's exported functions: a .def file names them on Windows;
// on Linux everything else stays hidden.
#pragma once

#if defined(_WIN32)
#define VA_EXPORT
#else
#define VA_EXPORT __attribute__((visibility("default")))
#endif
