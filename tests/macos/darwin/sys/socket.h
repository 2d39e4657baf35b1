// Darwin's <sys/socket.h> as far as our code can tell it apart from glibc's:
// socket(2) takes no SOCK_CLOEXEC or SOCK_NONBLOCK (the descriptor's flags
// are set with fcntl afterwards), there is no accept4, send(2) knows no
// MSG_NOSIGNAL (a socket is kept from raising SIGPIPE with SO_NOSIGPIPE),
// and a peer's credentials come from getpeereid, not SO_PEERCRED. glibc's
// are renamed or taken away; the rest is glibc's.
#pragma once

#define accept4 tvl_linux_only_accept4
#define SOCK_CLOEXEC tvl_linux_only_SOCK_CLOEXEC
#define SOCK_NONBLOCK tvl_linux_only_SOCK_NONBLOCK
#define MSG_NOSIGNAL tvl_linux_only_MSG_NOSIGNAL
#include_next <sys/socket.h>
#undef accept4
#undef SOCK_CLOEXEC
#undef SOCK_NONBLOCK
#undef MSG_NOSIGNAL
#undef SO_PEERCRED
