// Darwin's <stdio.h> for the calls our code makes that Linux does not share,
// from rename(2): renamex_np and its flag RENAME_EXCL (fail with EEXIST
// where the destination exists, on file systems that support it). Linux's
// renameat2 and RENAME_NOREPLACE, which Darwin lacks, are taken away.
// The flag's value here is a stand-in: the check only compiles.
#pragma once

#define renameat2 tvl_linux_only_renameat2
#include_next <stdio.h>
#undef renameat2
#undef RENAME_NOREPLACE

#define RENAME_EXCL 0x4000U

#ifdef __cplusplus
extern "C" {
#endif
int renamex_np(const char* from, const char* to, unsigned int flags);
#ifdef __cplusplus
}
#endif
