#pragma once

namespace heave {

/// Makes every component type that scene templates may name known to the registry.
void RegisterComponentTypes();

}  // namespace heave
