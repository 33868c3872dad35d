#pragma once
// The desktop shell: opening a document or an address with the program the user chose for it.
#include <cstdint>

using HWND = void*;
using HINSTANCE = void*;
using WCHAR = char16_t;  // UTF-16, as GS::UniString::ToUStr gives it
using LPCWSTR = const WCHAR*;
using INT = int;

constexpr INT SW_SHOWNORMAL = 1;

// Values above 32 mean the shell took the request; 32 and below are its error codes.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);
