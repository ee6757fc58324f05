// The Qt backend's accessibility: interfaces for the controls the layer
// paints itself, made from the layer's descriptions of them.
#pragma once

namespace qtbackend {
// Makes Qt ask the layer about every static's client widget; once, at start.
void InstallAccessibility();
}  // namespace qtbackend
