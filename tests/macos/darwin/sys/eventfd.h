// Linux's alone: Darwin has no <sys/eventfd.h>, and no eventfd; a pipe or kqueue's EVFILT_USER is Darwin's.
#pragma once
#error "<sys/eventfd.h> is Linux's: Darwin has no such header"
