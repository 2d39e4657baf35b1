// Darwin's <fcntl.h> adds, from fcntl(2), F_FULLFSYNC: what fsync does, then
// the drive is asked to write its cache out to permanent storage; file
// systems that cannot do that refuse it. Its value here is a stand-in: the
// check only compiles. The flags open(2) has only on Linux are taken away.
#pragma once

// glibc's <fcntl.h> brings its own struct stat: Darwin's comes first.
#include <sys/stat.h>

#include_next <fcntl.h>

#undef O_PATH
#undef O_TMPFILE
#undef O_DIRECT
#undef O_NOATIME
#undef O_LARGEFILE
#undef F_SETPIPE_SZ
#undef F_GETPIPE_SZ
#undef F_ADD_SEALS
#undef F_GET_SEALS

#define F_FULLFSYNC 0x7F51
