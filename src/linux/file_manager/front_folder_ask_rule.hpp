#pragma once

#include <chrono>
#include <optional>

namespace tvl {

// One full read at least this often, whatever the signals: it covers one
// lost on the way (a full queue, a match rule the bus dropped).
inline constexpr std::chrono::seconds kFullReadInterval{60};

// What a tracking pass does about the source the query reads.
enum class FrontFolderPass {
    // Nothing changed since the last look: the last answer stands.
    askNothing,
    // A change came with the new value, which the pass takes as it is.
    takeValue,
    // The source is asked.
    ask,
};

// Whether a tracking pass must ask the file manager, from the signals that came
// since the last pass. Until the source is followed (its changes subscribed
// to, from its current owner), every pass asks; after that, a pass asks
// when a change came without its value, after the owner changed, after the
// program showed a folder (the file manager may only raise a window, and
// announce nothing), when the front window may have changed, and once every
// kFullReadInterval. A source not known to announce its changes is asked
// every pass until it has sent one. Pure: the caller brings the time.
class FrontFolderAskRule {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Its changes are subscribed to from now on; the next pass asks, so that
    // nothing changed before the subscription took effect is missed.
    void following(bool announcesChanges);
    // No longer followed (the connection went, signals were lost): every pass asks.
    void lost();
    // What came since the last pass.
    void changedWithValue();
    void changedWithoutValue();
    // A change that came before a full read: it shows the source announces,
    // and the read has its value.
    void changedBeforeRead();
    void ownerChanged();
    void frontWindowMayHaveChanged();

    FrontFolderPass decide(TimePoint now, bool folderShownSince) const;
    // The pass asked, and read the source in full; or took the value that came.
    void asked(TimePoint now);
    void tookValue();

    bool isFollowing() const { return followed; }

private:
    bool followed = false;
    bool announces = false;
    bool hasAnnounced = false;
    bool mustAsk = true;
    bool valueCame = false;
    std::optional<TimePoint> lastFullRead;
};

}  // namespace tvl
