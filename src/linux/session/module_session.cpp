/*
 * Puts the C++ session interfaces on top of a table of C functions that a module supplies. One
 * ModuleSession acts as application, dispatch, workspace, alert service and main-loop waits: calls
 * out go through `calls`, which the module fills during open(), and calls back arrive through
 * `host`, whose context leads to the same object. Closures cross as a run and release pair, menus
 * as borrowed structs, texts as C strings or as pointer and length. open() has to succeed before
 * the interfaces are used, since the table is null until then.
 */
#include "linux/session/module_session.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace tvl {

namespace {

// Work handed to the module: run and freed on this side only.
TvlWork handOver(Work work) {
    // The closure moves to the heap and only `release` frees it, so `run` can be called
    // repeatedly, as a timer needs. The holder must call `release` exactly once, after the last
    // run; without it the closure and its captures leak.
    return TvlWork{.run = [](void* context) { (*static_cast<Work*>(context))(); },
                   .release = [](void* context) { delete static_cast<Work*>(context); },
                   .context = new Work{std::move(work)}};
}

// The menu laid out as C structs that borrow the texts of `menu`.
class PlainMenu {
public:
    explicit PlainMenu(const Menu& menu) { root = lay(menu); }
    const TvlMenu* get() const { return &menus[root]; }

private:
    // Lays submenus before their parent, so their indices are known when the parent is stored. For
    // a bar holding two plain menus, the first gets 0, the second 1 and the bar 2, with {0, 1} as
    // the bar's row in `subs`; the root thus comes last.
    std::size_t lay(const Menu& menu) {
        std::vector<TvlMenuItem> row;
        for (const auto& item : menu.items) {
            row.push_back({.separator = item.separator ? 1 : 0,
                           .title = item.title.c_str(),
                           .action = static_cast<int>(item.action),
                           .keyEquivalent = item.keyEquivalent.c_str(),
                           .target = static_cast<int>(item.target),
                           .submenu = nullptr});
        }
        // Indices, not pointers, because `menus` may reallocate while later menus are laid.
        std::vector<std::size_t> submenus(menu.items.size(), kNone);
        for (std::size_t index = 0; index < menu.items.size(); ++index) {
            if (menu.items[index].submenu) submenus[index] = lay(*menu.items[index].submenu);
        }
        items.push_back(std::move(row));
        subs.push_back(std::move(submenus));
        menus.push_back({.title = menu.title.c_str(), .items = nullptr, .itemCount = 0});
        const std::size_t at = menus.size() - 1;
        // Pointers are set once every menu is laid, when no vector grows again.
        link();
        return at;
    }
    // Runs at the end of every lay(), nested ones included. Pointers set by a nested call can go
    // stale as `menus` grows; the outermost call comes after the last push_back and sets them all
    // again.
    void link() {
        for (std::size_t menu = 0; menu < menus.size(); ++menu) {
            menus[menu].items = items[menu].data();
            menus[menu].itemCount = items[menu].size();
            for (std::size_t index = 0; index < items[menu].size(); ++index) {
                items[menu][index].submenu = subs[menu][index] == kNone ? nullptr : &menus[subs[menu][index]];
            }
        }
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The three vectors run in parallel: entry n of each belongs to the same menu, and subs[n][i]
    // is the submenu of items[n][i].
    std::vector<std::vector<TvlMenuItem>> items;
    std::vector<std::vector<std::size_t>> subs;
    std::vector<TvlMenu> menus;
    std::size_t root = 0;
};

class ModuleSession final : public Session,
                            private Application,
                            private Dispatch,
                            private Workspace,
                            private AlertService,
                            private MainLoopWaits {
public:
    ModuleSession(ShownFolders& shown) : shown{shown} {}
    // Not copyable: the host's context is this object's address, and timers, alerts and waits
    // refer to its `calls`.
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;
    // `close` is still null when the module never filled the table, and then there is nothing to
    // close. Timers, alerts and waits call through `calls` when they are destroyed, so they must
    // be gone before the session is.
    ~ModuleSession() override {
        if (calls.close != nullptr) calls.close(calls.session);
    }

    // The pointer array dies when this returns, and the texts belong to `arguments`; a module that
    // needs them later has to copy them.
    bool open(TvlOpenSession& openSession, const std::vector<std::string>& arguments) {
        std::vector<const char*> plain;
        plain.reserve(arguments.size());
        for (const auto& argument : arguments) plain.push_back(argument.c_str());
        // The context is stored as a ModuleSession pointer, the exact type self() casts back to.
        // With several bases, a base pointer stored here could give another address.
        host = TvlSessionHost{.context = this,
                              .didFinishLaunching = didFinishLaunching,
                              .shouldHandleReopen = shouldHandleReopen,
                              .didBecomeActive = didBecomeActive,
                              .menuOpenLast = menuOpenLast,
                              .menuOpenNew = menuOpenNew,
                              .noteShown = noteShown,
                              .noteWindowsAfterShow = noteWindowsAfterShow};
        return openSession(plain.data(), plain.size(), &host, &calls) != 0;
    }

    Application& application() override { return *this; }
    Dispatch& dispatch() override { return *this; }
    Workspace& workspace() override { return *this; }
    AlertService& alerts() override { return *this; }
    MainLoopWaits* mainLoopWaits() override { return this; }

private:
    // The application.
    void setDelegate(ApplicationDelegate& to) override { delegate = &to; }
    int run() override { return calls.run(calls.session); }
    void setMainMenu(const Menu& menu) override {
        // Lives only for this call, so the module must copy whatever it keeps of the menu.
        const PlainMenu plain{menu};
        calls.setMainMenu(calls.session, plain.get());
    }
    void terminate() override { calls.terminate(calls.session); }
    void bringForward() override { calls.bringForward(calls.session); }

    // The queues and the timer.
    class Timer final : public RepeatingTimer {
    public:
        Timer(const TvlSessionCalls& calls, void* handle) : calls{calls}, handle{handle} {}
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;
        // Dropping the last shared pointer stops the timer, so the caller holds on to it for as
        // long as it wants ticks.
        ~Timer() override { calls.stopTimer(calls.session, handle); }

    private:
        const TvlSessionCalls& calls;
        void* handle;
    };
    void async(Work work) override { calls.async(calls.session, handOver(std::move(work))); }
    void asyncAfter(double seconds, Work work) override {
        calls.asyncAfter(calls.session, seconds, handOver(std::move(work)));
    }
    void asyncGlobal(QualityOfService qos, Work work) override {
        // The quality of service crosses as its enumerator's number, as menu actions and targets
        // do, so both sides must agree on the values.
        calls.asyncGlobal(calls.session, static_cast<int>(qos), handOver(std::move(work)));
    }
    std::shared_ptr<RepeatingTimer> scheduledTimer(double interval, Work tick) override {
        return std::make_shared<Timer>(calls, calls.startTimer(calls.session, interval, handOver(std::move(tick))));
    }

    // The workspace.
    void openFolderLocation(const std::string& folderPath, const ActivationToken& token) override {
        // Both C strings are borrowed for the length of the call.
        calls.openFolderLocation(calls.session, folderPath.c_str(), token.text().c_str());
    }
    void openNewWindow(const std::string& folderPath, const ActivationToken& token) override {
        calls.openNewWindow(calls.session, folderPath.c_str(), token.text().c_str());
    }
    void discardToken(const ActivationToken& token) override {
        calls.discardToken(calls.session, token.text().c_str());
    }

    // Notices.
    class ModuleAlert final : public Alert {
    public:
        ModuleAlert(const TvlSessionCalls& calls, void* handle) : calls{calls}, handle{handle} {}
        ModuleAlert(const ModuleAlert&) = delete;
        ModuleAlert& operator=(const ModuleAlert&) = delete;
        ~ModuleAlert() override { calls.releaseAlert(handle); }
        void setMessageText(std::string_view text) override {
            // Passed with its length because a string_view need not end in a null character.
            calls.setAlertMessageText(handle, text.data(), text.size());
        }
        void setInformativeText(std::string_view text) override {
            calls.setAlertInformativeText(handle, text.data(), text.size());
        }
        void addButtonWithTitle(std::string_view title) override {
            calls.addAlertButton(handle, title.data(), title.size());
        }
        void show() override { calls.showAlert(handle); }

    private:
        const TvlSessionCalls& calls;
        void* handle;
    };
    std::unique_ptr<Alert> makeAlert() override {
        return std::make_unique<ModuleAlert>(calls, calls.makeAlert(calls.session));
    }
    bool isModalAlertUp() const override { return calls.isModalAlertUp(calls.session) != 0; }

    // Waits on the main loop.
    class Wait final : public MainLoopWait {
    public:
        Wait(const TvlSessionCalls& calls, void* handle) : calls{calls}, handle{handle} {}
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
        // A callback may drop its own wait, so this can be reached while that wait's closure is
        // still running; the module must not release the closure before it returns.
        ~Wait() override { calls.endWait(calls.session, handle); }

    private:
        const TvlSessionCalls& calls;
        void* handle;
    };
    std::unique_ptr<MainLoopWait> whenReadable(int socket, std::function<void()> readable) override {
        return std::make_unique<Wait>(calls, calls.whenReadable(calls.session, socket, handOver(std::move(readable))));
    }
    std::unique_ptr<MainLoopWait> after(std::chrono::milliseconds timeout, std::function<void()> due) override {
        return std::make_unique<Wait>(
            calls, calls.after(calls.session, static_cast<std::int64_t>(timeout.count()), handOver(std::move(due))));
    }

    // The module's callbacks.
    static ModuleSession& self(void* context) { return *static_cast<ModuleSession*>(context); }
    // Null becomes an empty text, since a std::string cannot be built from a null pointer.
    static std::string textOf(const char* text) { return text != nullptr ? text : ""; }
    static void didFinishLaunching(void* context, int isTrigger, const char* token) {
        // Without a delegate the event is dropped, not kept for one set later; the other delegate
        // callbacks do the same.
        if (auto* to = self(context).delegate) {
            to->applicationDidFinishLaunching({.isTrigger = isTrigger != 0, .token = ActivationToken{textOf(token)}});
        }
    }
    static int shouldHandleReopen(void* context, const char* token) {
        auto* to = self(context).delegate;
        // The && binds tighter than the ?:, so 1 needs both a delegate and its consent; no
        // delegate gives 0.
        return to != nullptr && to->applicationShouldHandleReopen(ActivationToken{textOf(token)}) ? 1 : 0;
    }
    static void didBecomeActive(void* context) {
        if (auto* to = self(context).delegate) to->applicationDidBecomeActive();
    }
    static void menuOpenLast(void* context, const char* token) {
        if (auto* to = self(context).delegate) to->menuOpenLast(ActivationToken{textOf(token)});
    }
    static void menuOpenNew(void* context, const char* token) {
        if (auto* to = self(context).delegate) to->menuOpenNew(ActivationToken{textOf(token)});
    }
    static std::uint64_t noteShown(void* context, const char* uri) {
        return self(context).shown.noteShown(textOf(uri));
    }
    static void noteWindowsAfterShow(void* context, std::uint64_t show, const TvlWindow* windows, std::size_t count) {
        // Copies every id and location, so the module may free its arrays once this returns. A
        // count of zero still passes on an empty list.
        std::vector<FileManagerWindow> taken;
        taken.reserve(count);
        for (std::size_t index = 0; index < count; ++index) {
            FileManagerWindow window{.id = textOf(windows[index].id), .locations = {}};
            for (std::size_t at = 0; at < windows[index].locationCount; ++at) {
                window.locations.push_back(textOf(windows[index].locations[at]));
            }
            taken.push_back(std::move(window));
        }
        self(context).shown.noteWindowsAfterShow(show, std::move(taken));
    }

    // Must outlive the session, as the module's callbacks write to it; LinuxPlatform declares it
    // before the session for that order.
    ShownFolders& shown;
    ApplicationDelegate* delegate = nullptr;
    // A member and not a local of open(), because the module is given its address and may call
    // back through it later.
    TvlSessionHost host{};
    TvlSessionCalls calls{};
};

}  // namespace

std::unique_ptr<Session> openModuleSession(TvlOpenSession& open, const std::vector<std::string>& arguments,
                                           ShownFolders& shown) {
    auto session = std::make_unique<ModuleSession>(shown);
    // On failure the session is destroyed here, and its destructor calls `close` if the module had
    // already set it.
    if (!session->open(open, arguments)) return nullptr;
    return session;
}

}  // namespace tvl
