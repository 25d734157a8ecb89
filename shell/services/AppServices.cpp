/*
 * Keeps one set of service pointers, which the accessors read afresh on each call. The pointers
 * are borrowed; nothing here deletes a service.
 */
#include "shell/services/AppServices.h"

namespace kez {

namespace {

AppServices& registered()
{
    static AppServices services;
    return services;
}

}  // namespace

void registerAppServices(const AppServices& services) { registered() = services; }

void withdrawAppServices(const AppServices& services)
{
    // Compares all six pointers, so an application that goes late cannot clear its successor's
    // set.
    if (registered() == services)
        registered() = {};
}

FeatureStack* featureStack() { return registered().features; }
PaneViews* paneViews() { return registered().panes; }
OpenData* openData() { return registered().data; }
ProgramSession* programSession() { return registered().session; }
MainWindowBars* mainWindowBars() { return registered().bars; }
AnnotationDialogs* annotationDialogs() { return registered().annotations; }

}  // namespace kez
