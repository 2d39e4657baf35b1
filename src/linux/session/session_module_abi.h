/* What crosses between the program and the session module it loads: plain C
   types and function pointers only. The program links the C++ runtime
   statically and the module the shared one, so no C++ object, allocation or
   exception may pass from one to the other; each side frees what it made. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Work handed across: `run` with `context` once (each time, for a repeating
   one), then `release` with `context` exactly once, when it will not run
   again. Both are the handing side's own functions. */
typedef struct TvlWork {
    void (*run)(void* context);
    void (*release)(void* context);
    void* context;
} TvlWork;

/* The menu, as the core describes it (actions and targets by number). */
typedef struct TvlMenu TvlMenu;
typedef struct TvlMenuItem {
    int separator;
    const char* title;
    int action;
    const char* keyEquivalent;
    int target;
    const TvlMenu* submenu; /* NULL when it has none */
} TvlMenuItem;
struct TvlMenu {
    const char* title;
    const TvlMenuItem* items;
    size_t itemCount;
};

/* A file-manager window: its id and the locations it shows. */
typedef struct TvlWindow {
    const char* id;
    const char* const* locations;
    size_t locationCount;
} TvlWindow;

/* The program's side: the delegate's callbacks (main thread) and the record of
   the folders shown (any thread). Tokens are empty strings when there are none. */
typedef struct TvlSessionHost {
    void* context;
    void (*didFinishLaunching)(void* context, int isTrigger, const char* token);
    int (*shouldHandleReopen)(void* context, const char* token);
    void (*didBecomeActive)(void* context);
    void (*menuOpenLast)(void* context, const char* token);
    void (*menuOpenNew)(void* context, const char* token);
    uint64_t (*noteShown)(void* context, const char* uri);
    void (*noteWindowsAfterShow)(void* context, uint64_t show, const TvlWindow* windows, size_t windowCount);
} TvlSessionHost;

/* The module's side. `session` is its own, handed back with every call; the
   handles the calls answer (timers, alerts, waits) are ended with the call
   named for them, once. */
typedef struct TvlSessionCalls {
    void* session;
    void (*close)(void* session);
    /* The application. */
    int (*run)(void* session);
    void (*setMainMenu)(void* session, const TvlMenu* menu);
    void (*terminate)(void* session);
    void (*bringForward)(void* session);
    /* The queues and the timer; qualityOfService is the core's by number. */
    void (*async)(void* session, TvlWork work);
    void (*asyncAfter)(void* session, double seconds, TvlWork work);
    void (*asyncGlobal)(void* session, int qualityOfService, TvlWork work);
    void* (*startTimer)(void* session, double interval, TvlWork tick);
    void (*stopTimer)(void* session, void* timer);
    /* The workspace. */
    void (*openFolderLocation)(void* session, const char* path, const char* token);
    void (*openNewWindow)(void* session, const char* path, const char* token);
    void (*discardToken)(void* session, const char* token);
    /* Notices. */
    void* (*makeAlert)(void* session);
    void (*setAlertMessageText)(void* alert, const char* text, size_t length);
    void (*setAlertInformativeText)(void* alert, const char* text, size_t length);
    void (*addAlertButton)(void* alert, const char* title, size_t length);
    void (*showAlert)(void* alert);
    void (*releaseAlert)(void* alert);
    int (*isModalAlertUp)(void* session);
    /* Waits on the main loop: `readable` each time the socket can be read, `due` once. */
    void* (*whenReadable)(void* session, int socket, TvlWork readable);
    void* (*after)(void* session, int64_t milliseconds, TvlWork due);
    void (*endWait)(void* session, void* wait);
} TvlSessionCalls;

/* The module's one entry point: fills `calls` and answers nonzero, or answers
   zero and leaves them. `arguments` holds `argumentCount` texts. */
typedef int TvlOpenSession(const char* const* arguments, size_t argumentCount, const TvlSessionHost* host,
                           TvlSessionCalls* calls);
#define TVL_OPEN_SESSION_SYMBOL "tovelinOpenGlibSession"

#ifdef __cplusplus
}
#endif
