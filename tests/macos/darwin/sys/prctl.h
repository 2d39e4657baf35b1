// Linux's alone: Darwin has no <sys/prctl.h>, and no prctl.
#pragma once
#error "<sys/prctl.h> is Linux's: Darwin has no such header"
