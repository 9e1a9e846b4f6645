#pragma once

// The preview of the host's processed frame: the content of the preview scroll view. Each image is copied in;
// the editor's loop step turns the copy into a bitmap (through the host's display conversion when it has one)
// that fills the view with its aspect ratio kept.
#include "framework/component.h"
#include "framework/image.h"
#include "vexora/controls/scroll_view.h"

#include <memory>

namespace ov1 {

/// The factor that fits a w × h picture into a W × H area.
double fitScale(double w, double h, double W, double H);

class image_preview : public VSTGUI::CView, public COVScrollViewContentView {
public:
    /// The format of the stored image before the first one arrives.
    static constexpr uint32_t no_image = 0xFFFFFFFF;

    image_preview(const VSTGUI::CRect& size, std::weak_ptr<icomponent_v1> owner);
    /// Copies the pixels too.
    image_preview(const image_preview& other);

    /// Keeps a copy and sets the first zoom of the scroll view. An image of an unknown format, without pixels,
    /// with rows shorter than its width, or that cannot be copied is dropped: the previous picture stays.
    virtual void setImage(const image& source);
    /// Builds the shown bitmap from the last image, when one waits and the view can be seen.
    virtual void updateBitmap();

    VSTGUI::CRect getContentRect() override;
    void setDisplayTransform(bool on) override;
    void draw(VSTGUI::CDrawContext* context) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override;

    bool displayTransform = true;
    bool bitmapDirty = false;
    ov1::image image;
    std::weak_ptr<icomponent_v1> owner;
};

/// The preview as the editor view `View` makes it; it behaves the same for any view.
template <class View>
class COVImagePreview : public image_preview {
public:
    using image_preview::image_preview;
    VSTGUI::CBaseObject* newCopy() const override { return new COVImagePreview(*this); }
};

} // namespace ov1
