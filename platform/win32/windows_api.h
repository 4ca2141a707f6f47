// <windows.h> as the Win32 platform uses it: the W functions only, no min
// and max macros, and no DeleteFile macro, which would rename any function
// of that name in every file that sees it.

#ifndef QUILVARDEN_PLATFORM_WIN32_WINDOWS_API_H_
#define QUILVARDEN_PLATFORM_WIN32_WINDOWS_API_H_

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#undef DeleteFile

#endif  // QUILVARDEN_PLATFORM_WIN32_WINDOWS_API_H_
