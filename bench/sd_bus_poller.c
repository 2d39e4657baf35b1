// The baselines a tracking pass is measured against: a single-threaded
// sd-bus client that reads the file manager's OpenWindowsWithLocations every
// 2 s and walks every window's locations, or with --minimal takes the reply
// and walks nothing: the least a poller can do.
//
//   tovelin_sd_bus_poller [--minimal]
//
// It runs until it is killed and prints nothing; the bench reads its CPU time.
#include <stdio.h>
#include <string.h>
#include <systemd/sd-bus.h>
#include <time.h>

static void takeReply(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = NULL;
    sd_bus_get_property(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                        "org.freedesktop.FileManager1", "OpenWindowsWithLocations", &error, &reply, "a{sas}");
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
}

static int readWindows(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = NULL;
    int locations = 0;
    int result =
        sd_bus_get_property(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                            "org.freedesktop.FileManager1", "OpenWindowsWithLocations", &error, &reply, "a{sas}");
    if (result >= 0) result = sd_bus_message_enter_container(reply, 'a', "{sas}");
    while (result > 0 && (result = sd_bus_message_enter_container(reply, 'e', "sas")) > 0) {
        const char* text = NULL;
        if (sd_bus_message_read(reply, "s", &text) < 0 || sd_bus_message_enter_container(reply, 'a', "s") < 0) break;
        while (sd_bus_message_read(reply, "s", &text) > 0) ++locations;
        sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return locations;
}

int main(int argc, char** argv) {
    const int minimal = argc > 1 && strcmp(argv[1], "--minimal") == 0;
    sd_bus* bus = NULL;
    if (sd_bus_open_user(&bus) < 0) {
        fputs("tovelin_sd_bus_poller: no session bus\n", stderr);
        return 1;
    }
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        if (minimal) {
            takeReply(bus);
        } else {
            readWindows(bus);
        }
        next.tv_sec += 2;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL) != 0) {}
    }
}
