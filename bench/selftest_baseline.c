/* The same file work as the self-test, with nothing else: the floor that
 * "tovelin --self-test" is compared against. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Makes a scratch folder under /tmp and checks that a lookup tells it from a missing path. With
   TVL_DATA_DIR set and not empty, it also saves the folder's path there, reads it back, then saves
   a path that must not exist. The checks stop at the first failure, which makes the exit status 1. */
static int is_dir(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

static int save(const char* dir, const char* text) {
    char tmp[4096], target[4096], atomic[4096];
    snprintf(tmp, sizeof tmp, "%s/last-folder.tmp", dir);
    snprintf(target, sizeof target, "%s/last-folder.txt", dir);
    snprintf(atomic, sizeof atomic, "%s.XXXXXX", tmp);
    /* An existing directory is fine; if none can be made, mkstemp fails next. */
    mkdir(dir, 0777);
    int fd = mkstemp(atomic);
    if (fd < 0) return 0;
    size_t length = strlen(text);
    /* Synced before the renames, so the final name never refers to unwritten data. */
    int ok = write(fd, text, length) == (ssize_t)length && write(fd, "\n", 1) == 1 && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(atomic, tmp) != 0) return 0;
    return rename(tmp, target) == 0;
}

static int load_equals(const char* dir, const char* text) {
    char target[4096], buffer[4096];
    snprintf(target, sizeof target, "%s/last-folder.txt", dir);
    int fd = open(target, O_RDONLY);
    if (fd < 0) return 0;
    ssize_t count = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (count <= 0) return 0;
    buffer[count] = '\0';
    /* Drops the newline save() adds: "/tmp/x/A\n" compares as "/tmp/x/A". */
    if (buffer[count - 1] == '\n') buffer[count - 1] = '\0';
    return strcmp(buffer, text) == 0;
}

int main(void) {
    char scratch[256], a[300];
    snprintf(scratch, sizeof scratch, "/tmp/tvl-baseline-%ld", (long)getpid());
    snprintf(a, sizeof a, "%s/A", scratch);
    mkdir(scratch, 0777);
    mkdir(a, 0777);
    int ok = is_dir(a) && !is_dir("/missing") && is_dir(a);
    const char* data = getenv("TVL_DATA_DIR");
    if (ok && data != NULL && data[0] != '\0') {
        ok = save(data, a) && load_equals(data, a) && save(data, "/missing-path-tvl") && !is_dir("/missing-path-tvl");
    }
    puts(ok ? "TVL SELF TEST OK" : "TVL SELF TEST FAILED");
    /* Inner folder first: rmdir removes only empty directories. */
    rmdir(a);
    rmdir(scratch);
    return ok ? 0 : 1;
}
