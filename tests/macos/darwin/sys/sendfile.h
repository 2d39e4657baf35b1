// Linux's alone: Darwin has no <sys/sendfile.h>; its sendfile(2) is
// declared in <sys/socket.h>, with other arguments.
#pragma once
#error "<sys/sendfile.h> is Linux's: Darwin has no such header"
