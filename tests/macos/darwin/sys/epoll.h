// Linux's alone: Darwin has no <sys/epoll.h>, and no epoll_create, epoll_ctl and epoll_wait; kqueue(2) is Darwin's.
#pragma once
#error "<sys/epoll.h> is Linux's: Darwin has no such header"
