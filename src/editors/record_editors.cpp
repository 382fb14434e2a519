/*
 * Hands the window registry a factory for each editor window: given the mission document, a
 * factory returns a new editor working on it. The formation editor is left to its own registration
 * function.
 */
#include "editors/record_editors.h"

#include "editors/unit_editor.h"
#include "editors/unit_type_editor.h"
#include "editors/formation_editor.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

namespace brisca {

void RegisterRecordEditors()
{
    using Document = std::shared_ptr<MissionDocument>;
    auto &registry = WindowRegistry::instance();
    registry.registerWindow(windows::Unit, [](const Document &d) { return new UnitEditor(d); });
    registry.registerWindow(windows::UnitTypes, [](const Document &d) { return new UnitTypeEditor(d); });
    RegisterFormationEditor();
}

} // namespace brisca
