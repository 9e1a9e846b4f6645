#pragma once

#include <lcms2.h>

#include <QString>

namespace ov {

/// The profile's English description for log lines; "" for a null profile or an unreadable description.
QString icc_profile_description(cmsHPROFILE profile);

} // namespace ov
