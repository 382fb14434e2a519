/*
 * Registers the factories that build the mission, waypoint path and runway editors, each under its
 * window name and over the shared mission document handed to it; nothing is built until a factory
 * is called.
 */
#include "editors/mission_editors.h"

#include "editors/mission_editor.h"
#include "editors/runway_editor.h"
#include "editors/waypoint_path_editor.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

namespace brisca {

void RegisterMissionEditors()
{
    using Document = std::shared_ptr<MissionDocument>;
    auto &registry = WindowRegistry::instance();
    registry.registerWindow(windows::Mission, [](const Document &d) { return new MissionEditor(d); });
    registry.registerWindow(windows::WyptPath, [](const Document &d) { return new WaypointPathEditor(d); });
    registry.registerWindow(windows::Runway, [](const Document &d) { return new RunwayEditor(d); });
}

} // namespace brisca
