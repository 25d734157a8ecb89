#pragma once
// Where the shell's folders find the application's services. The application object registers
// the services it implements when it is made and withdraws them when it goes; pages, controls,
// features and dialogs ask here instead of reaching for the application object itself. Every
// answer is null while no application runs (tools, and tests without one).

namespace kez {

class AnnotationDialogs;
class FeatureStack;
class MainWindowBars;
class OpenData;
class PaneViews;
class ProgramSession;

struct AppServices {
    FeatureStack* features = nullptr;
    PaneViews* panes = nullptr;
    OpenData* data = nullptr;
    ProgramSession* session = nullptr;
    MainWindowBars* bars = nullptr;
    AnnotationDialogs* annotations = nullptr;

    bool operator==(const AppServices&) const = default;
};

// Makes `services` the ones answered below, in place of any registered before.
void registerAppServices(const AppServices& services);
// Withdraws `services` when they are still the ones registered; others registered since stay.
void withdrawAppServices(const AppServices& services);

FeatureStack* featureStack();
PaneViews* paneViews();
OpenData* openData();
ProgramSession* programSession();
MainWindowBars* mainWindowBars();
AnnotationDialogs* annotationDialogs();

}  // namespace kez
