// Darwin's <unistd.h> as far as our code can tell it apart from glibc's:
// Darwin declares getentropy only in <sys/random.h> (getentropy(2)), so a
// file that calls it with <unistd.h> alone does not build on a Mac. glibc's
// declaration is renamed out of the way; the rest is glibc's.
#pragma once

#define getentropy tvl_glibc_only_getentropy
#include_next <unistd.h>
#undef getentropy
