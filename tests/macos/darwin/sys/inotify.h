// Linux's alone: Darwin has no <sys/inotify.h>, and no inotify; FSEvents or kqueue's EVFILT_VNODE is Darwin's.
#pragma once
#error "<sys/inotify.h> is Linux's: Darwin has no such header"
