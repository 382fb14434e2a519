#pragma once
// Makes the mission header and waypoint path editors known to the window registry.
namespace brisca {

void RegisterMissionEditors();

} // namespace brisca
