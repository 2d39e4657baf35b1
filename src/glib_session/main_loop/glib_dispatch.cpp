#include "glib_session/main_loop/glib_dispatch.hpp"

#include <utility>

#include "glib_session/main_loop/glib_repeating_timer.hpp"

namespace tvl {

GlibDispatch::GlibDispatch(GMainContext* mainContext) : context{mainContext}, mainQueue{mainContext} {}

void GlibDispatch::async(Work work) { mainQueue.async(std::move(work)); }

void GlibDispatch::asyncAfter(double seconds, Work work) { mainQueue.asyncAfter(seconds, std::move(work)); }

void GlibDispatch::asyncGlobal(QualityOfService qos, Work work) {
    switch (qos) {
        case QualityOfService::userInitiated:
            userInitiated.submit(std::move(work));
            return;
        case QualityOfService::utility:
            utility.submit(std::move(work));
            return;
    }
}

std::shared_ptr<RepeatingTimer> GlibDispatch::scheduledTimer(double interval, Work tick) {
    return std::make_shared<GlibRepeatingTimer>(interval, std::move(tick), context);
}

}  // namespace tvl
