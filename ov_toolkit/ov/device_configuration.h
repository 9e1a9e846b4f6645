#pragma once

namespace ov {

/// When the folder named by the environment variable "PUBLIC" holds "<organisation>/<application>.ini",
/// makes every default-constructed QSettings use INI files under that folder from then on. Call after the
/// organisation and application names are set and before the first QSettings is made. GUI thread.
void use_device_global_configuration();

} // namespace ov
