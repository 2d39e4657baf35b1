// Darwin's <time.h> as far as our code can tell it apart from glibc's:
// clock_gettime(3) has CLOCK_REALTIME, CLOCK_MONOTONIC, CLOCK_MONOTONIC_RAW
// and the CPU-time clocks, not Linux's CLOCK_BOOTTIME (Darwin's closest is
// CLOCK_MONOTONIC, which counts sleep), the coarse clocks or CLOCK_TAI; and
// there are no timer_create timers. glibc's are taken away; the rest is
// glibc's.
#pragma once

#define timer_create tvl_linux_only_timer_create
#include_next <time.h>
#undef timer_create
#undef CLOCK_BOOTTIME
#undef CLOCK_BOOTTIME_ALARM
#undef CLOCK_REALTIME_ALARM
#undef CLOCK_REALTIME_COARSE
#undef CLOCK_MONOTONIC_COARSE
#undef CLOCK_TAI
