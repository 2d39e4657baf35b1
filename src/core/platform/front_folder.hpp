#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tvl {

// What the file manager said about its front window's folder.
struct FrontFolderAnswer {
    // Its own text for the folder, untrimmed; absent when it named none.
    std::optional<std::string> folder;
    // The user has not allowed the program to control the file manager.
    bool refused = false;

    friend bool operator==(const FrontFolderAnswer&, const FrontFolderAnswer&) = default;
};

// Safe to use from several threads at once.
class FrontFolderService {
public:
    virtual ~FrontFolderService() = default;
    // Asks the file manager once, blocking the calling thread until it has
    // answered or failed; every failure is an answer without a folder.
    virtual FrontFolderAnswer askFrontFolder() = 0;

    // Where the platform can wait for the answer on the main loop itself,
    // the question is asked from the main thread without holding it:
    // `answered` runs on the main thread, within the call where the answer
    // is already known, else later. Elsewhere the caller asks on a
    // background thread.
    virtual bool asksOnMainLoop() const { return false; }
    virtual void askFrontFolderOnMainLoop(std::function<void(FrontFolderAnswer)> answered) {
        static_cast<void>(answered);
    }
};

}  // namespace tvl
