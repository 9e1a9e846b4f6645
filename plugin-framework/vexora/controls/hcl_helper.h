#pragma once

// The plug-in side's HCL double-cone model: hue in radians (0 … 2π), chroma and luminance in percent, channels
// as doubles 0 … 255. The integer steps work in thousandths and scale 256 per 100 % (not 255), so results keep
// three decimals and a round trip may lift a channel slightly; the editor's numbers and the looks made with the
// effect's skin-tone and global passes (skin_tone.cpp) depend on exactly that.
namespace ov1 {

class CHCLSliderBase;

/// The colour a slider's row holds, in both models.
class HCLHelper {
public:
    static void rgb_to_hcl(double red, double green, double blue, double& hue, double& chroma, double& luminance);
    /// The chroma is cut to the cone at the given luminance; any hue wraps into one turn.
    static void hcl_to_rgb(double hue, double chroma, double luminance, double& red, double& green, double& blue);

    double red = 0;
    double green = 0;
    double blue = 0;
    double hue = 0;
    double chroma = 0;
    double luminance = 0;
};

/// One slider's component as held for the two other sliders of its row; negative means none is held.
class HCLSaver {
public:
    double savedValue = -1.0;
    HCLSaver* siblingA = nullptr; ///< the first other component, in the order hue, chroma, luminance
    HCLSaver* siblingB = nullptr; ///< the second
    CHCLSliderBase* owner = nullptr; ///< the slider this saver belongs to (its value draws the siblings' strips)

    /// The held value, or `fallback` while none is held.
    double held_or(double fallback) const { return savedValue < 0 ? fallback : savedValue; }
};

} // namespace ov1
