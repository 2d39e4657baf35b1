// Darwin's struct stat, from stat(2) (the 64-bit-inode form every build for
// macOS 10.15 and later gets): the times are st_atimespec, st_mtimespec,
// st_ctimespec and st_birthtimespec, and there is no st_atim, st_mtim or
// st_ctim. st_atime, st_mtime, st_ctime and st_birthtime name the seconds.
// glibc's own declaration is kept out by its include guard, and its statx,
// which Darwin lacks, is taken away; the calls on a struct stat (stat, lstat,
// fstat, fstatat, utimensat, ...) are glibc's, as Darwin has them too. The
// layout is a stand-in: the check only compiles.
#pragma once

#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#define _BITS_STRUCT_STAT_H 1

struct stat {
    dev_t st_dev;
    mode_t st_mode;
    nlink_t st_nlink;
    ino_t st_ino;
    uid_t st_uid;
    gid_t st_gid;
    dev_t st_rdev;
    struct timespec st_atimespec;
    struct timespec st_mtimespec;
    struct timespec st_ctimespec;
    struct timespec st_birthtimespec;
    off_t st_size;
    blkcnt_t st_blocks;
    blksize_t st_blksize;
    uint32_t st_flags;
    uint32_t st_gen;
    int32_t st_lspare;
    int64_t st_qspare[2];
};

#define st_atime st_atimespec.tv_sec
#define st_mtime st_mtimespec.tv_sec
#define st_ctime st_ctimespec.tv_sec
#define st_birthtime st_birthtimespec.tv_sec

#define statx tvl_linux_only_statx
#include_next <sys/stat.h>
#undef statx
