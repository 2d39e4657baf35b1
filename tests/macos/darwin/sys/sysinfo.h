// Linux's alone: Darwin has no <sys/sysinfo.h>, and no sysinfo; sysctl(3) is Darwin's.
#pragma once
#error "<sys/sysinfo.h> is Linux's: Darwin has no such header"
