#pragma once

#include "platform/services.hpp"
#include "support/effect_log.hpp"
#include "support/fake_alert_service.hpp"
#include "support/fake_application.hpp"
#include "support/fake_front_folder.hpp"
#include "support/fake_languages.hpp"
#include "support/fake_process.hpp"
#include "support/fake_workspace.hpp"
#include "support/manual_clock.hpp"
#include "support/manual_dispatch.hpp"
#include "support/recording_file_system.hpp"

namespace tvl::test {

// The whole platform as a test sees it: real files, everything else scripted and recorded.
struct TestPlatform {
    EffectLog effects;
    RecordingFileSystem files{effects};
    FakeProcess process;
    FakeWorkspace workspace{effects};
    FakeFrontFolder frontFolder{effects};
    FakeLanguages languages;
    ManualClock clock;
    ManualDispatch dispatch{clock};
    FakeApplication application{effects};
    FakeAlertService alerts{effects, clock};

    Services services() {
        return {files, process, workspace, frontFolder, languages, clock, dispatch, application, alerts};
    }
};

}  // namespace tvl::test
