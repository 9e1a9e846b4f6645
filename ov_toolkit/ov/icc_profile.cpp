#include "ov/icc_profile.h"

#include <vector>

namespace ov {

QString icc_profile_info(cmsHPROFILE profile, cmsInfoType kind)
{
    if (profile == nullptr)
        return {};
    // Little CMS fills wchar_t, which is 32 bits here: the first call gives the size in bytes.
    const cmsUInt32Number bytes = cmsGetProfileInfo(profile, kind, "en", "US", nullptr, 0);
    if (bytes == 0)
        return {};
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    cmsGetProfileInfo(profile, kind, "en", "US", text.data(), cmsUInt32Number(text.size() * sizeof(wchar_t)));
    size_t length = 0;
    while (length < text.size() && text[length] != L'\0')
        ++length;
    return QString::fromWCharArray(text.data(), int(length));
}

QString icc_profile_description(cmsHPROFILE profile) { return icc_profile_info(profile, cmsInfoDescription); }

} // namespace ov
