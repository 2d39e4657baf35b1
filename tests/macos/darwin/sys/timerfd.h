// Linux's alone: Darwin has no <sys/timerfd.h>, and no timerfd_create and timerfd_settime; kqueue's EVFILT_TIMER is Darwin's.
#pragma once
#error "<sys/timerfd.h> is Linux's: Darwin has no such header"
