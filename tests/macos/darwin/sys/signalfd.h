// Linux's alone: Darwin has no <sys/signalfd.h>, and no signalfd; kqueue's EVFILT_SIGNAL is Darwin's.
#pragma once
#error "<sys/signalfd.h> is Linux's: Darwin has no such header"
