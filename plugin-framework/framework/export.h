#pragma once

/// Marks a symbol a plug-in module exports (its entry points, the component factory, resources a host reads);
/// everything else on the plug-in side stays hidden inside its module.
#define OV1_EXPORT __attribute__((visibility("default")))
