// Darwin's <fcntl.h> adds, from fcntl(2), F_FULLFSYNC: what fsync does, then
// the drive is asked to write its cache out to permanent storage; file
// systems that cannot do that refuse it. Its value here is a stand-in: the
// check only compiles.
#pragma once

#include_next <fcntl.h>

#define F_FULLFSYNC 0x7F51
