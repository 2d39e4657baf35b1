// Darwin's <sys/mman.h> as far as our code can tell it apart from glibc's:
// mmap(2) is there, memfd_create and mremap are not. glibc's are renamed
// out of the way; the rest is glibc's.
#pragma once

#define memfd_create tvl_linux_only_memfd_create
#define mremap tvl_linux_only_mremap
#include_next <sys/mman.h>
#undef memfd_create
#undef mremap
