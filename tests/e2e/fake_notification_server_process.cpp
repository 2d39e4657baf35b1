#include "e2e/fake_notification_server_process.hpp"

#include <csignal>

#include "e2e/programs.hpp"
#include "e2e/wait.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl::e2e {

namespace {

std::vector<std::string> strings(GVariant* array) {
    std::vector<std::string> texts;
    for (gsize index = 0; index < g_variant_n_children(array); ++index) {
        const auto text = GlibRef<GVariant>::adopt(g_variant_get_child_value(array, index));
        texts.emplace_back(g_variant_get_string(text.get(), nullptr));
    }
    return texts;
}

std::string child(GVariant* tuple, gsize index) {
    const auto value = GlibRef<GVariant>::adopt(g_variant_get_child_value(tuple, index));
    return g_variant_get_string(value.get(), nullptr);
}

bool answer(ScriptedFake& fake, int signal) {
    const auto answered = fake.said("pressed");
    fake.process().sendSignal(signal);
    return waitFor([&] { return fake.said("pressed") > answered; }, 10s);
}

}  // namespace

FakeNotificationServerProcess::FakeNotificationServerProcess(const SessionBus& bus, const std::string& control)
    : fake{kFakeNotificationServerProgram, bus, control} {}

std::vector<ReceivedNotification> FakeNotificationServerProcess::notifications() const {
    std::vector<ReceivedNotification> received;
    for (const auto& record : fake.records()) {
        const auto call = GlibRef<GVariant>::adopt(
            g_variant_parse(G_VARIANT_TYPE("(susssasa{sv}i)"), record.c_str(), nullptr, nullptr, nullptr));
        if (!call) break;
        ReceivedNotification notification;
        notification.appName = child(call.get(), 0);
        g_variant_get_child(call.get(), 1, "u", &notification.replacesId);
        notification.appIcon = child(call.get(), 2);
        notification.summary = child(call.get(), 3);
        notification.body = child(call.get(), 4);
        const auto actions = GlibRef<GVariant>::adopt(g_variant_get_child_value(call.get(), 5));
        notification.actions = strings(actions.get());
        const auto hints = GlibRef<GVariant>::adopt(g_variant_get_child_value(call.get(), 6));
        for (gsize index = 0; index < g_variant_n_children(hints.get()); ++index) {
            const auto entry = GlibRef<GVariant>::adopt(g_variant_get_child_value(hints.get(), index));
            const auto value = GlibRef<GVariant>::adopt(g_variant_get_child_value(entry.get(), 1));
            const GlibString printed{g_variant_print(value.get(), FALSE)};
            notification.hints.emplace_back(child(entry.get(), 0), printed.get());
        }
        g_variant_get_child(call.get(), 7, "i", &notification.expireTimeout);
        received.push_back(std::move(notification));
    }
    return received;
}

bool FakeNotificationServerProcess::pressNewest() { return answer(fake, SIGUSR1); }

bool FakeNotificationServerProcess::clickNewest() { return answer(fake, SIGUSR2); }

}  // namespace tvl::e2e
