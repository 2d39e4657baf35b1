/* The floor of a program that wakes every 2 s: a repeating timer that does
 * nothing else. Idle tracking is measured against it.
 *   tovelin_timer_baseline */
#include <stdint.h>
#include <sys/timerfd.h>
#include <unistd.h>

int main(void) {
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0) return 1;
    const struct itimerspec every = {.it_interval = {.tv_sec = 2, .tv_nsec = 0},
                                     .it_value = {.tv_sec = 2, .tv_nsec = 0}};
    if (timerfd_settime(timer, 0, &every, NULL) != 0) return 1;
    for (;;) {
        uint64_t expirations = 0;
        if (read(timer, &expirations, sizeof expirations) != (ssize_t)sizeof expirations) return 1;
    }
}
