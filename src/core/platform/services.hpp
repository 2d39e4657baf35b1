/*
 * Bundles references to the platform's services, so a copy passed by value still reaches the same
 * objects and owns none of them.
 */
#pragma once

#include "platform/alert.hpp"
#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/dispatch.hpp"
#include "platform/file_system.hpp"
#include "platform/preferred_languages.hpp"
#include "platform/process.hpp"
#include "platform/front_folder.hpp"
#include "platform/workspace.hpp"

namespace tvl {

// What the core is given; every service outlives the delegate.
struct Services {
    // Reference members must all be bound when the struct is created, and rule out assigning to it
    // later.
    FileSystem& files;
    Process& process;
    Workspace& workspace;
    FrontFolderService& frontFolder;
    PreferredLanguages& languages;
    Clock& clock;
    Dispatch& dispatch;
    Application& application;
    AlertService& alerts;
};

}  // namespace tvl
