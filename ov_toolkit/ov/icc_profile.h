#pragma once

#include <lcms2.h>

#include <QString>

namespace ov {

/// The profile's text of one kind (description, manufacturer, model, copyright) in language "en", country
/// "US"; "" for a null profile or a text it does not have.
QString icc_profile_info(cmsHPROFILE profile, cmsInfoType kind);

/// The profile's English description for log lines: icc_profile_info of the description.
QString icc_profile_description(cmsHPROFILE profile);

} // namespace ov
