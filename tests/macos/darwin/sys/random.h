// Darwin's <sys/random.h>, from getentropy(2): up to 256 bytes a call; 0 on
// success, else -1 with errno set. Nothing of glibc's (getrandom is Linux's).
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
int getentropy(void* buffer, size_t size);
#ifdef __cplusplus
}
#endif
