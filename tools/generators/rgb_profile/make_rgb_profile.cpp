// Writes the AdobeRGB (1998) compatible ICC profile that the toolkit carries as a resource. The profile is
// built from the colour space's published definition: D65 white, the three primaries and a pure gamma of
// 563/256, so no third-party profile file is involved.
#include <lcms2.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_rgb_profile <output.icc>\n");
        return 2;
    }
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    if (profile == nullptr)
        return 1;
    cmsSetProfileVersion(profile, 2.1);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "AdobeRGB (1998) compatible");
    cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely");
    const bool tagged = cmsWriteTag(profile, cmsSigProfileDescriptionTag, description) &&
                        cmsWriteTag(profile, cmsSigCopyrightTag, copyright);
    cmsMLUfree(description);
    cmsMLUfree(copyright);
    const bool saved = tagged && cmsSaveProfileToFile(profile, argv[1]);
    cmsCloseProfile(profile);
    return saved ? 0 : 1;
}
