/*
 * Loads scaled pictures and keeps finished copies of a stretched nine-part picture, one for each
 * size. Composing happens only in prepare(), which needs a frame; draw() just looks up the copy
 * for its rectangle, so each size has to be prepared before it is drawn.
 */
#include "vexora/controls/bitmaps.h"

namespace ov1 {

using namespace VSTGUI;

COVBitmap::COVBitmap(const CResourceDescription& desc, double scaleFactor) : CBitmap(desc)
{
    if (IPlatformBitmap* pixels = getPlatformBitmap())
        pixels->setScaleFactor(scaleFactor);
}

CCachedNinePartTiledBitmap::CCachedNinePartTiledBitmap(SharedPointer<CNinePartTiledBitmap> source)
    : source(std::move(source))
{
}

SharedPointer<CCachedNinePartTiledBitmap> CCachedNinePartTiledBitmap::create(SharedPointer<CNinePartTiledBitmap> source)
{
    return owned(new CCachedNinePartTiledBitmap(std::move(source)));
}

void CCachedNinePartTiledBitmap::prepare(CFrame* frame, CCoord width, CCoord height)
{
    // The size is compared exactly, so draw() finds this entry only for a rectangle of precisely
    // the same width and height.
    const CPoint key(width, height);
    auto it = cache.find(key);
    if (it != cache.end() && it->second && it->second->getWidth() > 0)
        return;
    SharedPointer<COffscreenContext> offscreen = COffscreenContext::create(frame, width, height, 1.);
    if (!offscreen)
        return;
    offscreen->beginDraw();
    if (source)
        source->draw(offscreen.get(), CRect(0, 0, width, height), CPoint(0, 0), 1.f);
    // Drawing is closed before the bitmap is taken, so the stored picture is complete.
    offscreen->endDraw();
    // The map holds its own reference, which keeps the bitmap alive once the offscreen context is
    // gone.
    if (CBitmap* finished = offscreen->getBitmap())
        cache[key] = SharedPointer<CBitmap>(finished);
}

void CCachedNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    auto it = cache.find(CPoint(rect.getWidth(), rect.getHeight()));
    if (it != cache.end() && it->second) {
        it->second->draw(context, rect, offset, alpha);
        return;
    }
    // Saved and restored so that the fill colour and draw mode set here don't carry over into
    // later drawing.
    context->saveGlobalState();
    context->setFillColor(CColor(255, 0, 255, 255));
    context->setDrawMode(kAntiAliasing);
    context->drawRect(rect, kDrawFilled);
    context->restoreGlobalState();
}

} // namespace ov1
