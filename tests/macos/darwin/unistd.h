// Darwin's <unistd.h> as far as our code can tell it apart from glibc's:
// Darwin declares getentropy only in <sys/random.h> (getentropy(2)), so a
// file that calls it with <unistd.h> alone does not build on a Mac; and
// pipe(2) and dup2(2) have no pipe2 or dup3 there. glibc's declarations are
// renamed out of the way; the rest is glibc's.
#pragma once

#define getentropy tvl_glibc_only_getentropy
#define pipe2 tvl_linux_only_pipe2
#define dup3 tvl_linux_only_dup3
#include_next <unistd.h>
#undef getentropy
#undef pipe2
#undef dup3
